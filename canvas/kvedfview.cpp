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

void KvEdfView::sessionStopped()
{
    m_canvas->setAdditionHidden(true);
}

void KvEdfView::showSdkImage(ZenoImagePtr record)
{
    m_canvas->presentSdkImage(record);
}

void KvEdfView::showFrame(void *data, int width, int height)
{
    m_canvas->presentFrame(data, width, height);
}
