#pragma once

#include "canvas/measuretypes.h"

#include <QImage>
#include <QMetaType>
#include <QPointF>
#include <QSize>
#include <QString>
#include <QWidget>

class KvMeasureManager;
class KvWidget;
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
// save dialog and the save command. Once a concrete view has attached its canvas,
// the base forwards the canvas operations every view shares (size, zoom, scroll
// offset, watermark, manager) to it; without a canvas they give neutral answers.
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
    // A frame the view may keep by sharing it; false: use showFrame (the default).
    virtual bool showSharedFrame(const QImage &frame);
    virtual eViewType viewType() = 0;
    virtual QImage image();
    virtual bool canKeepLayers();
    // Tears the view down, saving first when asked (in the base: saveImage, with
    // the dialog unless savePath knows the file). Returns false when a requested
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
    // Puts the canvas at position 0 of the canvas row and passes its measurement,
    // profile and undo-state signals on as the view's own.
    void attachCanvas(KvWidget *canvas);
    // Deletes the attached canvas; the concrete view's destructor calls it, so the
    // canvas goes while the view is still whole.
    void deleteCanvas();
    KvWidget *attachedCanvas() const { return m_canvas; }
    // Repaints the canvas after a zoom or scroll change.
    virtual void canvasViewChanged();
    // Whether the canvas's measurement history holds a step to undo.
    bool canvasCanUndo() const;
    bool m_running = false;

private:
    void applyFit(double ratio, bool toWindow, bool exact);

    KvWidget *m_canvas = nullptr;

    QScrollBar *m_verticalBar = nullptr;
    QScrollBar *m_horizontalBar = nullptr;
    QHBoxLayout *m_canvasRow = nullptr;
    bool m_fittedToWindow = false;
};
