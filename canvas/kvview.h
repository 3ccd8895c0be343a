#pragma once

#include "canvas/measuretypes.h"

#include <QImage>
#include <QMetaType>
#include <QPointF>
#include <QSize>
#include <QString>
#include <QWidget>

class KvMeasureManager;
class QHBoxLayout;
class QScrollBar;

typedef struct SdkImageRecord *ZenoImagePtr;

// Kinds of view: the live camera view, a still image, a processing result.
enum eViewType
{
    ViewVideo = 0,
    ViewImage = 1,
    ViewProcess = 2,
};
Q_DECLARE_METATYPE(eViewType)

// One page of the main window's tab widget: a canvas between two scroll bars. The
// base owns the scroll bars and their mapping to the canvas's scroll offset (a bar
// value is a tenth of the offset), the zoom steps and fit rules, the wheel, the
// save dialog and the save command; the concrete views forward the rest to their
// canvas.
class KvView : public QWidget
{
    Q_OBJECT
public:
    explicit KvView(QWidget *parent = nullptr);
    ~KvView() override;

    virtual void initCanvas(int width, int height, int format);
    virtual void syncImageSize();
    virtual KvMeasureManager *measureManager();
    virtual QPointF viewCenter();
    virtual double visibleImageWidth();
    virtual QString sizeText();
    virtual QString resolutionText();
    virtual bool isModified();
    virtual bool isLive();
    virtual void setRunning(bool running);
    virtual double zoom();
    virtual void showSdkImage(ZenoImagePtr record) = 0;
    virtual void showFrame(void *data, int width, int height) = 0;
    virtual eViewType viewType() = 0;
    virtual QImage image();
    virtual bool canKeepLayers();
    // Tears the view down, saving first when asked. Returns false when a requested
    // save failed or was cancelled, so the caller keeps the view and its work.
    virtual bool closeView(bool save);
    virtual void setWatermark(const QString &text);
    virtual QString watermark();
    virtual QString savePath();
    virtual void setZoom(const double &zoom);
    virtual QSize viewportSize();
    virtual QSize imageSize();
    virtual QSize contentSize();
    virtual bool save(const QString &path, const bool &withLayer);
    virtual void setVerticalOffset(const int &y);
    virtual void setHorizontalOffset(const int &x);
    virtual QPoint scrollOffset();

    void fitWindow();
    void fitWidth();
    void fitHeight();
    void setZoomPercent(const int &percent);
    int zoomIndex();
    void updateScrollBars(const double &zoom);
    // Saves to the next automatic name (quick) or to a name asked with the save
    // dialog. Returns the path (quick) or the bare file name; empty when nothing
    // was saved, a failed write included.
    QString saveImage(bool quick, bool withLayer);

    bool fittedToWindow() const { return m_fittedToWindow; }
    bool running() const { return m_running; }
    QScrollBar *verticalBar() const { return m_verticalBar; }
    QScrollBar *horizontalBar() const { return m_horizontalBar; }

signals:
    void mousePress(QPointF newPos);
    void customMeasureMsg(eMMsg msg, int value);
    void profileMsg(int *data, int row, bool gray);
    void close(eViewType type);
    void scaleIndexChanged(int index);
    void scaleValueChanged(int val);
    void canvChanged();
    void canUndoChanged(bool bchanged);
    void zoomWheel(int delta);
    void valueWheel(int delta);

public slots:
    void onVerScrollBarChanged(int y);
    void onHorScrollBarChanged(int x);

protected:
    // "Resolution: <value> <unit>" from a canvas manager's resolution ("NA" for none).
    static QString managerResolutionText(const KvMeasureManager *manager);
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    // Concrete views insert their canvas at position 0 of this row.
    QHBoxLayout *canvasRow() const { return m_canvasRow; }
    bool m_running = false;

private:
    void applyFit(double ratio, bool toWindow, bool exact);

    QScrollBar *m_verticalBar = nullptr;
    QScrollBar *m_horizontalBar = nullptr;
    QHBoxLayout *m_canvasRow = nullptr;
    bool m_fittedToWindow = false;
};
