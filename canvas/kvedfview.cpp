#include "canvas/kvedfview.h"

#include "canvas/kvcanvasservices.h"
#include "canvas/kvedfwidget.h"
#include "canvas/kvmeasuremanager.h"

#include <QHBoxLayout>
#include <QUndoStack>

#include <cmath>

KvEdfView::KvEdfView(QWidget *parent, int corner)
    : KvProView(parent), m_canvas(new KvEdfWidget(this, corner))
{
    canvasRow()->insertWidget(0, m_canvas, 1);
    connect(m_canvas, &KvWidget::postCustomMsg, this, &KvView::customMeasureMsg);
    connect(m_canvas, qOverload<int *, int, bool>(&KvWidget::postProMsg), this,
            &KvView::profileMsg);
    if (QUndoStack *stack = m_canvas->undoStack())
        connect(stack, &QUndoStack::canUndoChanged, this, &KvView::canUndoChanged);
}

KvEdfView::~KvEdfView()
{
    delete m_canvas;
}

void KvEdfView::showEdfImage(void *data, int width, int height)
{
    m_canvas->showFrame(data, width, height);
}

void KvEdfView::initCanvas(int width, int height, int)
{
    m_canvas->initCanvas(width, height, QImage::Format_RGB888);
    m_canvas->update();
}

void KvEdfView::syncImageSize()
{
    m_canvas->syncImageSize();
}

KvMeasureManager *KvEdfView::measureManager()
{
    return m_canvas->measureManager();
}

QPointF KvEdfView::viewCenter()
{
    return m_canvas->viewCenter();
}

QString KvEdfView::resolutionText()
{
    return managerResolutionText(m_canvas->measureManager());
}

bool KvEdfView::isModified()
{
    QUndoStack *stack = m_canvas->undoStack();
    return (stack && stack->canUndo()) || !m_saved;
}

void KvEdfView::setRunning(bool running)
{
    m_running = running;
    if (running)
        return;
    // No live frames follow: the side view goes, and so does the history of
    // measurements drawn on the running result.
    m_canvas->setAdditionHidden(true);
    KvCanvasServices::instance().resetAdvBar(true);
}

double KvEdfView::zoom()
{
    return m_canvas->zoom();
}

void KvEdfView::showSdkImage(ZenoImagePtr record)
{
    m_canvas->presentSdkImage(record);
}

void KvEdfView::showFrame(void *data, int width, int height)
{
    m_canvas->presentFrame(data, width, height);
}

QImage KvEdfView::image()
{
    return m_canvas->imageCopy();
}

void KvEdfView::setWatermark(const QString &text)
{
    m_canvas->setWatermark(text);
}

QString KvEdfView::watermark()
{
    return m_canvas->overlayText();
}

void KvEdfView::setZoom(const double &z)
{
    if (std::fabs(m_canvas->zoom() - z) > 0.000001)
        m_canvas->setZoom(z);
    m_canvas->update();
}

QSize KvEdfView::viewportSize()
{
    return m_canvas->size();
}

QSize KvEdfView::imageSize()
{
    return m_canvas->imageSize();
}

bool KvEdfView::save(const QString &path, const bool &withLayer)
{
    if (!m_canvas->save(path, withLayer))
        return false;
    m_saved = true;
    return true;
}

void KvEdfView::setVerticalOffset(const int &y)
{
    m_canvas->setVerticalOffset(y);
    m_canvas->update();
}

void KvEdfView::setHorizontalOffset(const int &x)
{
    m_canvas->setHorizontalOffset(x);
    m_canvas->update();
}

QPoint KvEdfView::scrollOffset()
{
    return m_canvas->scrollOffset();
}
