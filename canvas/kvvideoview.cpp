#include "canvas/kvvideoview.h"

#include "canvas/kvpresentwidget.h"

#include <QHBoxLayout>
#include <QUndoStack>

#include <cmath>

KvVideoView::KvVideoView(QWidget *parent)
    : KvView(parent), m_canvas(new KvPresentWidget(true, this))
{
    canvasRow()->insertWidget(0, m_canvas, 1);
    connect(m_canvas, &KvPresentWidget::mousePress, this, &KvView::mousePress);
    connect(m_canvas, &KvWidget::postCustomMsg, this, &KvView::customMeasureMsg);
    connect(m_canvas, qOverload<int *, int, bool>(&KvWidget::postProMsg), this,
            &KvView::profileMsg);
    connect(m_canvas, &KvPresentWidget::auxRectChanged, this, &KvVideoView::auxRectChanged);
    connect(m_canvas, &KvPresentWidget::auxRectChangedFini, this, &KvVideoView::auxRectChangedFini);
    if (QUndoStack *stack = m_canvas->undoStack())
        connect(stack, &QUndoStack::canUndoChanged, this, &KvView::canUndoChanged);
}

KvVideoView::~KvVideoView()
{
    delete m_canvas;
}

void KvVideoView::initCanvas(int width, int height, int format)
{
    m_canvas->initCanvas(width, height, QImage::Format(format));
    m_canvas->update();
}

void KvVideoView::syncImageSize()
{
    m_canvas->syncImageSize();
}
KvMeasureManager *KvVideoView::measureManager()
{
    return m_canvas->measureManager();
}
QPointF KvVideoView::viewCenter()
{
    return m_canvas->viewCenter();
}
double KvVideoView::zoom()
{
    return m_canvas->zoom();
}

void KvVideoView::showSdkImage(ZenoImagePtr record)
{
    m_canvas->showSdkImage(record);
}

void KvVideoView::showFrame(void *data, int width, int height)
{
    m_canvas->showFrame(data, width, height);
}

bool KvVideoView::closeView(bool)
{
    emit close(viewType());
    return true;
}

void KvVideoView::setWatermark(const QString &text)
{
    m_canvas->setWatermark(text);
}
QString KvVideoView::watermark()
{
    return m_canvas->overlayText();
}

void KvVideoView::setZoom(const double &z)
{
    if (std::fabs(m_canvas->zoom() - z) > 0.000001) {
        m_canvas->setZoom(z);
        if (m_canvas->hasRegionRects())
            KvAuxRect::setLiveZoom(z);
    }
    m_canvas->update();
}

QSize KvVideoView::viewportSize()
{
    return m_canvas->size();
}
QSize KvVideoView::imageSize()
{
    return m_canvas->imageSize();
}

void KvVideoView::setVerticalOffset(const int &y)
{
    m_canvas->setVerticalOffset(y);
    m_canvas->update();
}

void KvVideoView::setHorizontalOffset(const int &x)
{
    m_canvas->setHorizontalOffset(x);
    m_canvas->update();
}

QPoint KvVideoView::scrollOffset()
{
    return m_canvas->scrollOffset();
}

void KvVideoView::setAuxRectHidden(eAuxRectType kind, bool hidden)
{
    if (!m_canvas->hasRegionRects())
        return;
    if (KvAuxRect *rect = m_canvas->auxRect(kind))
        rect->setHidden(hidden);
    m_canvas->update();
}

void KvVideoView::setAuxRect(eAuxRectType kind, QRect rect)
{
    if (!m_canvas->hasRegionRects())
        return;
    if (KvAuxRect *r = m_canvas->auxRect(kind))
        r->setRect(rect);
    m_canvas->update();
}

void KvVideoView::setAuxRectText(eAuxRectType kind, QString text)
{
    if (KvAuxRect *r = m_canvas->auxRect(kind))
        r->setStatusText(text);
}

void KvVideoView::setPredictClasses(eAuxRectType kind, const QHash<QString, QColor> &classes)
{
    m_canvas->setPredictClasses(kind, classes);
}
