/*
 * Shows live video on a KvPresentWidget and passes frames, region rectangles and prediction
 * classes on to it. The canvas's mouse and rectangle signals are sent on as the view's own.
 * Settings for the region rectangles reach them through the canvas, and most are skipped when it
 * has none.
 */
#include "canvas/kvvideoview.h"

#include "canvas/kvpresentwidget.h"

#include <cmath>

KvVideoView::KvVideoView(QWidget *parent)
    : KvView(parent), m_canvas(new KvPresentWidget(true, this))
{
    attachCanvas(m_canvas);
    connect(m_canvas, &KvPresentWidget::mousePress, this, &KvView::mousePress);
    connect(m_canvas, &KvPresentWidget::auxRectChanged, this, &KvVideoView::auxRectChanged);
    connect(m_canvas, &KvPresentWidget::auxRectChangedFini, this, &KvVideoView::auxRectChangedFini);
}

KvVideoView::~KvVideoView()
{
    deleteCanvas();
}

void KvVideoView::initCanvas(int width, int height, int format)
{
    // The integer is cast unchecked, so callers must pass a QImage::Format value.
    m_canvas->initCanvas(width, height, QImage::Format(format));
    m_canvas->update();
}

void KvVideoView::showSdkImage(ZenoImagePtr record)
{
    m_canvas->showSdkImage(record);
}

void KvVideoView::showFrame(void *data, int width, int height)
{
    m_canvas->showFrame(data, width, height);
}

bool KvVideoView::showSharedFrame(const QImage &frame)
{
    m_canvas->showSharedFrame(frame);
    return true;
}

bool KvVideoView::closeView(bool)
{
    // Nothing is saved, whatever the argument. A receiver may delete the view during the signal,
    // so no member is touched after it.
    emit close(viewType());
    return true;
}

void KvVideoView::setZoom(const double &z)
{
    // Compared before KvView::setZoom runs, against the zoom the canvas has so far; differences up
    // to 0.000001 count as no change.
    if (m_canvas->hasRegionRects() && std::fabs(m_canvas->zoom() - z) > 0.000001)
        KvAuxRect::setLiveZoom(z);
    KvView::setZoom(z);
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
