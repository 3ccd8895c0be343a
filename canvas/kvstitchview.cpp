/*
 * Joins a stitching canvas to the scrolling view around it. Images, camera frames and progress
 * reports handed to the view go straight on to the canvas. The canvas's signals come back the
 * other way, to refit or move the scroll bars and to disable them while it tracks.
 */
#include "canvas/kvstitchview.h"

#include "canvas/hvistrastitchwrapper.h"
#include "canvas/kvcanvasmath.h"
#include "canvas/kvstitchwidget.h"

#include <QScrollBar>

KvStitchView::KvStitchView(QWidget *parent) : KvProView(parent), m_canvas(new KvStitchWidget(this))
{
    attachCanvas(m_canvas);
    connect(m_canvas, &KvStitchWidget::canvasSizeChanged, this, &KvStitchView::onCanvasSizeChanged);
    connect(m_canvas, &KvStitchWidget::trackModeChanged, this, &KvStitchView::onTrackModeChanged);
    // The canvas sends these two values when it reads its visible part in track mode, in steps of
    // ten panorama pixels, so the bars follow the frame.
    connect(m_canvas, &KvStitchWidget::changeVerScrollValue, verticalBar(), &QScrollBar::setValue);
    connect(m_canvas, &KvStitchWidget::changeHorScrollValue, horizontalBar(),
            &QScrollBar::setValue);
    // Comes after the connections, so that its trackModeChanged signal already reaches
    // onTrackModeChanged and both bars start out disabled.
    m_canvas->setTrackMode(true);
}

KvStitchView::~KvStitchView()
{
    deleteCanvas();
}

void KvStitchView::setStitchSession(std::shared_ptr<HVistraStitchWrapper> session)
{
    m_canvas->setStitchSession(std::move(session));
}

void KvStitchView::showStitchProgress(void *outData, int outW, int outH, int curW, int curH,
                                      int posX, int posY, int quality, float sharpness, int bupdate,
                                      int bsize)
{
    m_canvas->onStitchProgress(outData, outW, outH, curW, curH, posX, posY, quality, sharpness,
                               bupdate, bsize);
}

void KvStitchView::onCanvasSizeChanged(double scale)
{
    updateScrollBars(scale);
    emit canvChanged();
}

void KvStitchView::onTrackModeChanged(bool bTrack)
{
    // Tracking moves the view itself: the bars only follow it, disabled. Whether
    // they are shown stays with the panorama's size at the zoom (updateScrollBars).
    verticalBar()->setEnabled(!bTrack);
    horizontalBar()->setEnabled(!bTrack);
}

void KvStitchView::initCanvas(int width, int height, int)
{
    m_canvas->setCanvasSize(width, height);
    m_canvas->update();
}

void KvStitchView::sessionStopped()
{
    m_canvas->finishStitch();
}

void KvStitchView::canvasViewChanged()
{
    m_canvas->viewChanged();
}

void KvStitchView::showSdkImage(ZenoImagePtr record)
{
    m_canvas->showSdkImage(record);
}

void KvStitchView::showFrame(void *data, int width, int height)
{
    m_canvas->showFrame(data, width, height);
}

QSize KvStitchView::contentSize()
{
    const QSize s = m_canvas->imageSize();
    // A running session counts as a quarter of its panorama per side, so 4000 x 3000 pixels give
    // 1000 x 750; when not running, the canvas's full size counts.
    if (!m_running)
        return s;
    return QSize(int(KvCanvasMath::roundHalfUp(s.width() * 0.25)),
                 int(KvCanvasMath::roundHalfUp(s.height() * 0.25)));
}
