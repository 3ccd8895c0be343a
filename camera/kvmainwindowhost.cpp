/*
 * Passes the camera's requests on to the main window and to whichever view is current at the time
 * of the call. The view is looked up afresh on each call and no pointer to it is kept, so a tab
 * change takes effect with the next call. Without a main window or view, drawing requests do
 * nothing and queries return a fixed fallback. Saving a snapshot is the one longer path: watermark
 * first, then shapes burned in or noted beside the picture, as the caller chooses.
 */
#include "camera/kvmainwindowhost.h"

#include "app/mainwindow.h"
#include "canvas/kvcanvasservices.h"
#include "canvas/kvmeasuremanager.h"
#include "canvas/kvvideoview.h"
#include "canvas/kvview.h"

namespace {

KvView *view()
{
    return mainWindow ? mainWindow->currentView : nullptr;
}

// Null when the current view is of another type, so auxiliary rectangles meant for video are then
// dropped.
KvVideoView *videoView()
{
    KvView *v = view();
    return v && v->viewType() == ViewVideo ? qobject_cast<KvVideoView *>(v) : nullptr;
}

} // namespace

// -1 stands for no view.
int KvMainWindowHost::currentViewType() const
{
    KvView *v = view();
    return v ? int(v->viewType()) : -1;
}

void KvMainWindowHost::showFrame(const void *pixels, int width, int height)
{
    if (KvView *v = view())
        v->showFrame(const_cast<void *>(pixels), width, height);
}

void KvMainWindowHost::showSdkImage(const SdkImageRecord *record)
{
    if (KvView *v = view())
        v->showSdkImage(const_cast<SdkImageRecord *>(record));
}

void KvMainWindowHost::fitCurrentView()
{
    if (KvView *v = view())
        v->fitWindow();
}

void KvMainWindowHost::setAuxRect(int kind, const QRect &rect)
{
    if (KvVideoView *v = videoView())
        v->setAuxRect(eAuxRectType(kind), rect);
}

void KvMainWindowHost::setAuxRectHidden(int kind, bool hidden)
{
    if (KvVideoView *v = videoView())
        v->setAuxRectHidden(eAuxRectType(kind), hidden);
}

QString KvMainWindowHost::makeSavePath(bool video)
{
    return mainWindow ? mainWindow->makeSavePath(video) : QString();
}

double KvMainWindowHost::autoCaptureInterval() const
{
    return mainWindow ? mainWindow->autoCaptureInterval() : 0.0;
}

int KvMainWindowHost::autoCaptureCount() const
{
    return mainWindow ? mainWindow->autoCaptureCount() : 0;
}

int KvMainWindowHost::autoCaptureTotalTime() const
{
    return mainWindow ? mainWindow->autoCaptureTotalTime() : 0;
}

// Falls back to -1.0, not 0.0 as the interval does, so a caller can tell a missing window from a
// reading of zero.
double KvMainWindowHost::autoCaptureLightValue() const
{
    return mainWindow ? double(mainWindow->autoCaptureLightValue()) : -1.0;
}

double KvMainWindowHost::currentResolution() const
{
    return mainWindow ? mainWindow->currentResolution() : 0.0;
}

bool KvMainWindowHost::measureWithLayer() const
{
    return mainWindow ? mainWindow->measureWithLayer : true;
}

bool KvMainWindowHost::saveSnapshot(const QString &path, const QImage &image, SnapshotShapes shapes,
                                    double resolution)
{
    KvView *v = view();
    if (!v)
        return false;
    KvCanvasServices &services = KvCanvasServices::instance();
    // Shares its pixels with image until something draws on it; Qt then detaches the copy, leaving
    // the caller's picture unchanged.
    QImage out = image;
    if (!v->watermark().isEmpty() && services.burnWatermark)
        services.burnWatermark(v->watermark(), out);
    const QList<KvShape *> viewShapes =
        v->measureManager() ? v->measureManager()->shapes() : QList<KvShape *>();
    switch (shapes) {
    case SnapshotShapes::Layer:
        // The format follows the path's suffix, at quality 100. The note is written only once the
        // picture is saved, and a failure of either returns false; with no note writer set, the
        // picture alone decides.
        return out.save(path, nullptr, 100) &&
               (!services.writeMeasureNote ||
                services.writeMeasureNote(path, resolution, viewShapes));
    case SnapshotShapes::Burned:
        if (services.burnShapes)
            services.burnShapes(viewShapes, out);
        return out.save(path, nullptr, 100);
    case SnapshotShapes::ResolutionOnly:
        // The empty shape list leaves the note with the resolution alone.
        return out.save(path, nullptr, 100) &&
               (!services.writeMeasureNote || services.writeMeasureNote(path, resolution, {}));
    }
    return false;
}
