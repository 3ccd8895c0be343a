#include "canvas/kvproview.h"

#include "canvas/kvcanvasservices.h"

KvProView::KvProView(QWidget *parent) : KvView(parent) {}

bool KvProView::isModified()
{
    return !m_saved;
}

bool KvProView::closeView(bool save)
{
    setRunning(false);
    if (!save)
        return true;
    return !saveImage(false, KvCanvasServices::instance().measureWithLayer()).isEmpty();
}
