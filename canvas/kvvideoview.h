#pragma once

#include "canvas/kvauxrect.h"
#include "canvas/kvview.h"

#include <QColor>
#include <QHash>

class KvPresentWidget;

// The one live view of an open camera: a canvas with the six region rectangles.
// showFrame may be called on a camera's delivery thread; the canvas serialises.
class KvVideoView : public KvView
{
    Q_OBJECT
public:
    explicit KvVideoView(QWidget *parent = nullptr);
    ~KvVideoView() override;

    KvPresentWidget *canvas() const { return m_canvas; }

    void initCanvas(int width, int height, int format) override;
    bool isLive() override { return true; }
    void showSdkImage(ZenoImagePtr record) override;
    void showFrame(void *data, int width, int height) override;
    bool showSharedFrame(const QImage &frame) override;
    eViewType viewType() override { return ViewVideo; }
    // Emits close(ViewVideo); the live view is never saved.
    bool closeView(bool save) override;
    // The region rectangles follow a changed zoom.
    void setZoom(const double &zoom) override;

    void setAuxRectHidden(eAuxRectType kind, bool hidden);
    // The same under the name the control panel uses.
    void setAuxRectVisible(eAuxRectType kind, bool hidden) { setAuxRectHidden(kind, hidden); }
    void setAuxRect(eAuxRectType kind, QRect rect);
    void setAuxRectText(eAuxRectType kind, QString text);
    void setPredictClasses(eAuxRectType kind, const QHash<QString, QColor> &classes);

signals:
    void auxRectChanged(QRect newRect, eAuxRectType type);
    void auxRectChangedFini(QRect newRect, eAuxRectType type);

private:
    KvPresentWidget *m_canvas;
};
