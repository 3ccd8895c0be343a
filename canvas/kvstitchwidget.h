#pragma once

#include "canvas/kvwidget.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRect>

#include <atomic>
#include <memory>
#include <mutex>

class HVistraStitchWrapper;
class KvView;
typedef struct SdkImageRecord *ZenoImagePtr;

// The canvas of the live-stitching view. While the session runs it holds no
// panorama of its own: each progress report reads the part of the panorama
// that fits the widget, already scaled to the zoom, and the current camera
// frame is drawn over it at its place, framed in the colour of its match with a
// sharpness bar. In track mode the visible part follows the frame, otherwise
// the scroll bars. When the session ends the canvas reads the cropped panorama
// once, at full size, into its image and becomes a still canvas.
//
// Progress reports, finishStitch, painting and the mouse run on the GUI thread;
// camera frames may arrive on a delivery thread and are copied under the canvas
// mutex, which also guards the started flag and the visible region they read.
class KvStitchWidget : public KvWidget
{
    Q_OBJECT
public:
    explicit KvStitchWidget(KvView *parent = nullptr);
    ~KvStitchWidget() override;

    void setTrackMode(bool track);
    bool trackMode() const { return m_trackMode; }
    // The panorama size (the view's initCanvas); no pixels are allocated.
    void setCanvasSize(int width, int height);
    void setStitchSession(std::shared_ptr<HVistraStitchWrapper> session);
    bool hasSession() const { return m_session != nullptr; }

    void onStitchProgress(void *outData, int outW, int outH, int curW, int curH, int posX, int posY,
                          int quality, float sharpness, int bupdate, int bsize);
    void showSdkImage(ZenoImagePtr record);
    void showFrame(const void *data, int width, int height);
    // Ends the session on the canvas: the cropped panorama becomes the image.
    void finishStitch();

    void setExpandWarning(bool on);
    bool expandWarning() const { return m_expandWarning; }
    bool started() const;
    bool needRead() const { return m_needRead; }
    // The view's zoom and scroll changes: a read at the next report while
    // started, else a repaint.
    void viewChanged();

    QRect visibleRegion() const;
    QColor frameColor() const { return m_frameColor; }
    float sharpness() const { return m_sharpness; }
    QImage preview() const { return m_preview; }
    QImage imageCopy() const override;

    // The visible part of a panorama of size W x H for a widget of that size at
    // that zoom, centred on the frame (track) or on the panorama centre moved
    // by the scroll offset.
    static QRect visibleRegionFor(QSize widget, double zoom, QSize panorama, bool track,
                                  QPoint framePos, QSize frameSize, QPoint scroll);

signals:
    void canvasSizeChanged(double scale);
    void trackModeChanged(bool track);
    void changeVerScrollValue(int value);
    void changeHorScrollValue(int value);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void replaceImage(const QImage &image) override;

private:
    void readVisible();
    void requestRepaint();
    void paintLiveFrame(QPainter &painter, const QPoint &centre);

    QImage m_liveFrame; // guarded by m_mutex
    QImage m_preview;
    QPoint m_curPos;
    QSize m_curSize = QSize(-1, -1);
    QRect m_visible; // written under m_mutex
    QColor m_frameColor = QColor(0, 255, 0);
    QFont m_warnFont;
    mutable std::mutex m_mutex;
    bool m_trackMode = false;
    bool m_needRead = false;
    bool m_started = false; // written under m_mutex
    bool m_expandWarning = false;
    float m_sharpness = 0.0f;
    std::shared_ptr<HVistraStitchWrapper> m_session;
    std::atomic<bool> m_repaintPending{false};
};
