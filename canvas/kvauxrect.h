#pragma once

#include <QColor>
#include <QHash>
#include <QObject>
#include <QPen>
#include <QPointF>
#include <QRect>
#include <QString>

#include "base/kvcameraevents.h"

class KvPresentWidget;
class QPainter;

// One region rectangle drawn over the live picture, in image pixels. It is moved
// with the mouse and, when resizable, resized by eight handles; every accepted
// drag step is reported by sizeChanged, the end of a drag by sizeChangedFini.
class KvAuxRect : public QObject
{
    Q_OBJECT
public:
    // Handle codes of hitCode: -1 none, 0 inside, 1..8 the handles
    // top-left, top, top-right, left, right, bottom-left, bottom, bottom-right.
    enum
    {
        HitNone = -1,
        HitInside = 0
    };

    KvAuxRect(const QString &caption, const QColor &color, eAuxRectType kind,
              KvPresentWidget *owner);

    eAuxRectType kind() const { return m_kind; }
    QString caption() const { return m_caption; }
    QString statusText() const { return m_statusText; }
    void setStatusText(const QString &text) { m_statusText = text; }
    bool isHidden() const { return m_hidden; }
    void setHidden(bool hidden) { m_hidden = hidden; }
    bool isResizable() const { return m_resizable; }
    QRect rect() const { return m_rect; }
    void setRect(const QRect &rect) { m_rect = rect; }
    int grabbedHandle() const { return m_grabbed; }
    QPointF pressPoint() const { return m_pressPoint; }
    QHash<QString, QColor> classColors() const { return m_classColors; }
    void setClassColors(const QHash<QString, QColor> &colors) { m_classColors = colors; }

    int hitCode(const QPointF &p, const QRect &r) const;
    int handleAt(const QPointF &p) const;
    bool hitTest(const QPointF &p);
    void setPressPoint(const QPointF &p) { m_pressPoint = p; }
    void dragTo(const QPointF &p);
    void finishDrag();
    void paint(QPainter *painter, const QPoint &imageCentre) const;

    // The zoom of the canvas that carries region rectangles (fonts, handles and
    // the top margin keep their size on screen) and that canvas's image size, the
    // bounds of every drag. GUI thread only.
    static double liveZoom();
    static void setLiveZoom(double zoom);
    static QSize regionBounds();
    static void setRegionBounds(const QSize &bounds);

signals:
    void sizeChanged(QRect newRect, eAuxRectType type);
    void sizeChangedFini(QRect newRect, eAuxRectType type);

private:
    void paintHandles(QPainter *painter, const QRect &local, const QPoint &centre) const;

    eAuxRectType m_kind;
    QString m_caption;
    QString m_statusText;
    int m_grabbed = HitNone;
    bool m_hidden = true;
    bool m_resizable;
    QRect m_rect;
    QPointF m_pressPoint;
    QPen m_pen;
    KvPresentWidget *m_owner;
    QHash<QString, QColor> m_classColors;
};
