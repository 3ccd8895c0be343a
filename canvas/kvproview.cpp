/*
 * Answers the view's queries from the attached canvas and the measure manager and tracks whether
 * the result was saved; without a canvas, image() is null and save() fails.
 */
#include "canvas/kvproview.h"

#include "canvas/kvcanvasservices.h"
#include "canvas/kvwidget.h"

KvProView::KvProView(QWidget *parent) : KvView(parent) {}

bool KvProView::isModified()
{
    return canvasCanUndo() || !m_saved;
}

QString KvProView::resolutionText()
{
    return managerResolutionText(measureManager());
}

QImage KvProView::image()
{
    return attachedCanvas() ? attachedCanvas()->imageCopy() : QImage();
}

bool KvProView::save(const QString &path, const bool &withLayer)
{
    if (!attachedCanvas() || !attachedCanvas()->save(path, withLayer))
        return false;
    m_saved = true;
    return true;
}

void KvProView::setRunning(bool running)
{
    KvView::setRunning(running);
    if (running)
        return;
    // Runs on every stop: closeView() passes false whether or not a session is running, so
    // sessionStopped() has to bear repeated calls.
    sessionStopped();
    KvCanvasServices::instance().resetAdvBar(true);
}

bool KvProView::closeView(bool save)
{
    setRunning(false);
    return KvView::closeView(save);
}
