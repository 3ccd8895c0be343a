/*
 * Supplies the fallback answers a camera gets when no shell is present, and picks the host that
 * answers. The notifications do nothing and the queries return neutral values, so an overriding
 * host needs to replace just the calls it supports. Two file-level pointers hold the hosts set
 * from outside, and each lookup reads them afresh.
 */
#include "camera/kvcamerahost.h"

KvCameraHost::~KvCameraHost() = default;

int KvCameraHost::currentViewType() const
{
    return -1;
}

void KvCameraHost::showFrame(const void *, int, int) {}

void KvCameraHost::showSdkImage(const SdkImageRecord *) {}

bool KvCameraHost::showSharedFrame(const QImage &)
{
    return false;
}

void KvCameraHost::fitCurrentView() {}

void KvCameraHost::setAuxRect(int, const QRect &) {}

void KvCameraHost::setAuxRectHidden(int, bool) {}

// The empty path makes nextVideoPath send its warning and startRecording return before a writer is
// opened.
QString KvCameraHost::makeSavePath(bool)
{
    return QString();
}

double KvCameraHost::autoCaptureInterval() const
{
    return 0.0;
}

int KvCameraHost::autoCaptureCount() const
{
    return 0;
}

int KvCameraHost::autoCaptureTotalTime() const
{
    return 0;
}

// Negative because 0 would be a valid lead of zero seconds.
double KvCameraHost::autoCaptureLightValue() const
{
    return -1.0;
}

double KvCameraHost::currentResolution() const
{
    return 0.0;
}

bool KvCameraHost::measureWithLayer() const
{
    return true;
}

TriggerIoOptions KvCameraHost::triggerIoOptions() const
{
    return TriggerIoOptions();
}

// The null format lets Qt choose the encoder from the path's suffix; an unknown suffix makes the
// save return false. Shapes and resolution are ignored here.
bool KvCameraHost::saveSnapshot(const QString &path, const QImage &image, SnapshotShapes, double)
{
    return image.save(path, nullptr, 100);
}

void KvCameraHost::reportSaveFailed(const QString &) {}

KvEdfView *KvCameraHost::newEdfView(int)
{
    return nullptr;
}

KvStitchView *KvCameraHost::newStitchView()
{
    return nullptr;
}

bool KvCameraHost::addViewTab(KvView *, const QString &, int, int, double, bool, int)
{
    return false;
}

KvView *KvCameraHost::currentView()
{
    return nullptr;
}

KvView *KvCameraHost::activeProcessView()
{
    return nullptr;
}

void KvCameraHost::finishProcessView() {}

Calibration KvCameraHost::currentCalibration()
{
    return Calibration();
}

void KvCameraHost::resetAdvBar(bool) {}

StitchSettings KvCameraHost::stitchSettings() const
{
    return StitchSettings();
}

bool KvCameraHost::isStageConnected() const
{
    return false;
}

QWidget *KvCameraHost::messageParent()
{
    return nullptr;
}

void *KvCameraHost::networkEventContext()
{
    return nullptr;
}

namespace {
KvCameraHost plainHost;
// Not owned: a host must be replaced or reset to null here before it is destroyed.
KvCameraHost *defaultHost = nullptr;
KvCameraHost *installedHost = nullptr;
} // namespace

KvCameraHost *cameraHost()
{
    if (installedHost)
        return installedHost;
    return defaultHost ? defaultHost : &plainHost;
}

void setDefaultCameraHost(KvCameraHost *host)
{
    defaultHost = host;
}

void setCameraHost(KvCameraHost *host)
{
    installedHost = host;
}
