#pragma once

#include "canvas/kvauxrect.h"
#include "canvas/kvcanvasservices.h"
#include "canvas/kvshapelayer.h"
#include "canvas/kvwidget.h"

#include "vistra.h"

#include <QColor>
#include <QFutureWatcher>
#include <QHash>
#include <QImage>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

class KvView;

// The camera library's lent frame record; the canvas reads its frame size and its
// 8-bit picture and keeps nothing of it after the call.
typedef struct SdkImageRecord *ZenoImagePtr;

// The canvas of the live view and of the still-image views. Frames may arrive on a
// camera's delivery thread: each is checked against the display-rate cap and the
// canvas image's size and format, copied under the canvas mutex, and the repaint
// is requested on the GUI thread. Painting draws the image (scaled once per frame
// when zoomed out), the region rectangles, the measurement shapes and the overlay
// text.
class KvPresentWidget : public KvWidget
{
    Q_OBJECT
public:
    using Clock = std::function<qint64()>;
    // How much earlier than due a frame may come and still be shown.
    static constexpr qint64 kDisplayCapToleranceMs = 2;

    KvPresentWidget(bool withRegionRects, KvView *parent);
    ~KvPresentWidget() override;

    bool hasRegionRects() const { return m_withRegions; }

    // A new grey image of that size and format; resets the scroll offset, sets the
    // shared image size (and the region bounds) and the display-rate cap.
    void initCanvas(int width, int height, QImage::Format format);

    // Frame intake, from any thread. data holds top-down 8-bit RGB rows of
    // ((w * 24 + 31) >> 3) & ~3 bytes. A frame of another size, or arriving while
    // the canvas image is not 8-bit RGB, is dropped.
    void showFrame(const void *data, int width, int height);
    void showSdkImage(ZenoImagePtr record);
    // showFrame for a frame held in an image: the canvas keeps a shared reference
    // instead of a copy (the sender writes its next frame elsewhere). Same rules.
    void showSharedFrame(const QImage &frame);
    // A still image: re-creates the canvas image when the size differs.
    void setImage(const QImage &image);
    void setWatermark(const QString &text) { setOverlayText(text); }

    QImage imageCopy() const override;
    QRgb pixelAt(int x, int y) const;

    int maxDisplayFps() const;
    // The pictures of the shapes outside the selection that paints blit.
    const KvShapeLayer &shapeLayer() const { return m_shapeLayer; }
    // Frames accepted and dropped since construction (any thread).
    quint64 acceptedFrames() const { return m_accepted.load(); }
    quint64 droppedFrames() const { return m_dropped.load(); }
    // Milliseconds clock of the display-rate cap; the default is the wall clock.
    void setClock(Clock clock);

    KvAuxRect *auxRect(int kind) const;
    KvAuxRect *activeRect() const { return m_activeRect; }
    KvAuxRect *regionRectAt(const QPointF &p) const;
    void setPredictClasses(int kind, const QHash<QString, QColor> &classes);

    // Edge snapping of pressed points: p moved to the strongest edge within the
    // settings' radius, or unchanged while snapping is off (the edge detector is
    // then released) or no detector can be made. Any thread; the detector and
    // the image are used under the canvas mutex.
    QPointF snapToEdge(const QPointF &p);
    QPointF snapToEdgeWith(const QPointF &p, const AutoEdgeSettings &settings);
    bool hasEdgeDetector() const;
    QPointF edgePoint() const { return m_edgePoint; }
    // Background task after every accepted frame, started on the GUI thread: the
    // predicted snap point under the cursor and the classification of the
    // prediction rectangle (when a classifier is bound). What it needs of the
    // widget is read here, before it starts; its result is applied on the GUI
    // thread.
    void startClassification();
    bool classifying() const { return m_classifying; }
    // Classifies the prediction rectangle's pixels (clipped to the image) with the
    // bound classifier; false when it did not run (no classifier, a hidden or
    // empty rectangle, a pixel format it does not take). Any thread.
    bool classifyPredictRegion(const QRect &region, const KvCanvasServices::Classifier &classify,
                               QString *text);

signals:
    void mousePress(QPointF newPos);
    void auxRectChanged(QRect newRect, eAuxRectType type);
    void auxRectChangedFini(QRect newRect, eAuxRectType type);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;
    void replaceImage(const QImage &image) override;

private:
    // The cap check: true when the frame may be shown; restarts the interval.
    bool passesCap();
    // initCanvas with the canvas mutex already held.
    void initCanvasLocked(int width, int height, QImage::Format format);
    // Copies a frame into the canvas image, the canvas mutex held; false when it
    // does not match the image.
    bool copyFrameLocked(const uchar *data, int width, int height);
    void frameAccepted();
    void requestRepaint();
    bool managerCreating() const;
    void drawImage(QPainter &painter, const QRect &target);
    void paintCanvas(QPaintEvent *event);
    void pressCanvas(QMouseEvent *event);

    struct TaskResult
    {
        bool moved = false;
        QPointF edgePoint;
        bool classified = false;
        QString text;
    };
    void taskFinished();
    // The detector of the image's size and format (made on demand), with the
    // bits it searches; null when none can be made. Canvas mutex held.
    HVistraEdge edgeDetectorLocked(int radius, const uchar **bits);
    void releaseEdgeDetectorLocked();

    bool m_withRegions;
    bool m_dragging = false;
    bool m_classifying = false;
    int m_maxDisplayFps = 25;
    // When the next frame is due by the display-rate cap (milliseconds of the
    // clock; -1 before the first frame).
    qint64 m_nextDue = -1;
    KvAuxRect *m_rects[6] = {};
    KvAuxRect *m_activeRect = nullptr;
    QPointF m_edgePoint;
    Clock m_clock;

    // The canvas mutex. Guards the image pixels and their replacement, the
    // display-cap state and the frame serial: frame intake (any thread), setImage,
    // initCanvas, painting of the image and pixelAt. Not recursive; no path takes
    // it twice. A standard mutex, so thread checkers see the hand-over.
    mutable std::mutex m_mutex;
    quint64 m_frameSerial = 0;
    HVistraEdge m_edge = nullptr;
    QSize m_edgeSize;
    int m_edgeFormat = -1;
    // Images of other formats are searched in an 8-bit RGB copy of this frame.
    QImage m_edgeCopy;
    quint64 m_edgeCopySerial = ~quint64(0);
    std::vector<uchar> m_classBuffer; // grows only; the task's
    QFutureWatcher<TaskResult> *m_watcher = nullptr;
    // The image scaled to the zoom, made at most once per frame (GUI thread only).
    QImage m_scaled;
    quint64 m_scaledSerial = ~quint64(0);
    double m_scaledZoom = 0;

    // The shapes outside the selection, drawn once per change, not once per frame.
    KvShapeLayer m_shapeLayer;

    std::atomic<bool> m_repaintPending{false};
    std::atomic<quint64> m_accepted{0};
    std::atomic<quint64> m_dropped{0};
};
