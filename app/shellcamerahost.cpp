/*
 * Forwards calls from the camera side to the main window or its current view. The target is looked
 * up afresh on each call, so a change of view takes effect at once and no pointer is held here.
 * Without a window or a fitting view, the drawing calls do nothing and the queries return fixed
 * fallbacks.
 */
#include "app/shellcamerahost.h"

#include "app/mainwindow.h"
#include "canvas/kvvideoview.h"

namespace {
KvView *view()
{
    return mainWindow ? mainWindow->currentView : nullptr;
}

// Null also when the current view is of another class, so the rectangle calls are dropped there;
// qobject_cast accepts null.
KvVideoView *videoView()
{
    return qobject_cast<KvVideoView *>(view());
}
} // namespace

int ShellCameraHost::currentViewType() const
{
    KvView *v = view();
    return v ? int(v->viewType()) : -1;
}

void ShellCameraHost::showFrame(const void *pixels, int width, int height)
{
    if (KvView *v = view())
        v->showFrame(const_cast<void *>(pixels), width, height);
}

void ShellCameraHost::showSdkImage(const SdkImageRecord *record)
{
    if (KvView *v = view())
        v->showSdkImage(const_cast<SdkImageRecord *>(record));
}

void ShellCameraHost::setAuxRect(int kind, const QRect &rect)
{
    if (KvVideoView *v = videoView())
        v->setAuxRect(eAuxRectType(kind), rect);
}

void ShellCameraHost::setAuxRectHidden(int kind, bool hidden)
{
    if (KvVideoView *v = videoView())
        v->setAuxRectHidden(eAuxRectType(kind), hidden);
}

QString ShellCameraHost::makeSavePath(bool video)
{
    return mainWindow ? mainWindow->makeSavePath(video) : QString();
}

double ShellCameraHost::autoCaptureInterval() const
{
    return mainWindow ? mainWindow->autoCaptureInterval() : 0.0;
}

int ShellCameraHost::autoCaptureCount() const
{
    return mainWindow ? mainWindow->autoCaptureCount() : 0;
}

int ShellCameraHost::autoCaptureTotalTime() const
{
    return mainWindow ? mainWindow->autoCaptureTotalTime() : 0;
}

double ShellCameraHost::autoCaptureLightValue() const
{
    // Here the fallback is -1 rather than 0, which keeps a missing window apart from a light value
    // of 0.
    return mainWindow ? double(mainWindow->autoCaptureLightValue()) : -1.0;
}

double ShellCameraHost::currentResolution() const
{
    return mainWindow ? mainWindow->currentResolution() : 0.0;
}

bool ShellCameraHost::measureWithLayer() const
{
    return mainWindow ? mainWindow->measureWithLayer : true;
}
