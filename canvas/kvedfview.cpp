#include "canvas/kvedfview.h"

#include "canvas/kvedfwidget.h"

KvEdfView::KvEdfView(QWidget *parent, int corner)
    : KvProView(parent), m_canvas(new KvEdfWidget(this, corner))
{
    attachCanvas(m_canvas);
}

KvEdfView::~KvEdfView()
{
    deleteCanvas();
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

// The side view stays in sight with the last live frame beside the result; the
// result's undo history starts afresh.
void KvEdfView::sessionStopped()
{
    m_canvas->setAdditionHidden(false);
}

void KvEdfView::showSdkImage(ZenoImagePtr record)
{
    m_canvas->presentSdkImage(record);
}

void KvEdfView::showFrame(void *data, int width, int height)
{
    m_canvas->presentFrame(data, width, height);
}
