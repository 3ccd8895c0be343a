#include "canvas/kvstitchview.h"

#include "canvas/hvistrastitchwrapper.h"
#include "canvas/kvcanvasmath.h"
#include "canvas/kvcanvasservices.h"
#include "canvas/kvmeasuremanager.h"
#include "canvas/kvstitchwidget.h"

#include <QHBoxLayout>
#include <QScrollBar>
#include <QUndoStack>

#include <cmath>

KvStitchView::KvStitchView(QWidget *parent) : KvProView(parent), m_canvas(new KvStitchWidget(this))
{
    canvasRow()->insertWidget(0, m_canvas, 1);
    connect(m_canvas, &KvWidget::postCustomMsg, this, &KvView::customMeasureMsg);
    connect(m_canvas, qOverload<int *, int, bool>(&KvWidget::postProMsg), this,
            &KvView::profileMsg);
    if (QUndoStack *stack = m_canvas->undoStack())
        connect(stack, &QUndoStack::canUndoChanged, this, &KvView::canUndoChanged);
    connect(m_canvas, &KvStitchWidget::canvasSizeChanged, this, &KvStitchView::onCanvasSizeChanged);
    connect(m_canvas, &KvStitchWidget::trackModeChanged, this, &KvStitchView::onTrackModeChanged);
    connect(m_canvas, &KvStitchWidget::changeVerScrollValue, verticalBar(), &QScrollBar::setValue);
    connect(m_canvas, &KvStitchWidget::changeHorScrollValue, horizontalBar(),
            &QScrollBar::setValue);
    m_canvas->setTrackMode(true);
}

KvStitchView::~KvStitchView()
{
    delete m_canvas;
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
    // Tracking moves the view itself: the bars only follow it.
    verticalBar()->setHidden(bTrack);
    horizontalBar()->setHidden(bTrack);
    verticalBar()->setEnabled(!bTrack);
    horizontalBar()->setEnabled(!bTrack);
}

void KvStitchView::initCanvas(int width, int height, int)
{
    m_canvas->setCanvasSize(width, height);
    m_canvas->update();
}

void KvStitchView::syncImageSize()
{
    m_canvas->syncImageSize();
}

KvMeasureManager *KvStitchView::measureManager()
{
    return m_canvas->measureManager();
}

QPointF KvStitchView::viewCenter()
{
    return m_canvas->viewCenter();
}

QString KvStitchView::resolutionText()
{
    return managerResolutionText(m_canvas->measureManager());
}

bool KvStitchView::isModified()
{
    QUndoStack *stack = m_canvas->undoStack();
    return (stack && stack->canUndo()) || !m_saved;
}

void KvStitchView::setRunning(bool running)
{
    m_running = running;
    if (running)
        return;
    m_canvas->finishStitch();
    KvCanvasServices::instance().resetAdvBar(true);
}

double KvStitchView::zoom()
{
    return m_canvas->zoom();
}

void KvStitchView::showSdkImage(ZenoImagePtr record)
{
    m_canvas->showSdkImage(record);
}

void KvStitchView::showFrame(void *data, int width, int height)
{
    m_canvas->showFrame(data, width, height);
}

QImage KvStitchView::image()
{
    return m_canvas->imageCopy();
}

void KvStitchView::setWatermark(const QString &text)
{
    m_canvas->setOverlayText(text);
}

QString KvStitchView::watermark()
{
    return m_canvas->overlayText();
}

void KvStitchView::setZoom(const double &z)
{
    if (std::fabs(m_canvas->zoom() - z) > 0.000001)
        m_canvas->setZoom(z);
    m_canvas->viewChanged();
}

QSize KvStitchView::viewportSize()
{
    return m_canvas->size();
}

QSize KvStitchView::imageSize()
{
    return m_canvas->imageSize();
}

QSize KvStitchView::contentSize()
{
    const QSize s = m_canvas->imageSize();
    if (!m_running)
        return s;
    return QSize(int(KvCanvasMath::roundHalfUp(s.width() * 0.25)),
                 int(KvCanvasMath::roundHalfUp(s.height() * 0.25)));
}

bool KvStitchView::save(const QString &path, const bool &withLayer)
{
    if (!m_canvas->save(path, withLayer))
        return false;
    m_saved = true;
    return true;
}

void KvStitchView::setVerticalOffset(const int &y)
{
    m_canvas->setVerticalOffset(y);
    m_canvas->viewChanged();
}

void KvStitchView::setHorizontalOffset(const int &x)
{
    m_canvas->setHorizontalOffset(x);
    m_canvas->viewChanged();
}

QPoint KvStitchView::scrollOffset()
{
    return m_canvas->scrollOffset();
}
