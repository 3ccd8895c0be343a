// The network camera's device life: open and close, the events of the library,
// the frame road, the stream recording and the restart after a resolution change.
#include "camera/kvncamera.h"

#include "base/i18n.h"
#include "base/sdkbinding.h"
#include "base/shellcodes.h"
#include "camera/framehelpers.h"
#include "camera/kvcamerahost.h"

#include <QMutexLocker>

#include <algorithm>
#include <cstring>

namespace {

const SdkBinding &lib()
{
    return *sdkBinding;
}

QString fieldText(const char *field, size_t capacity)
{
    return QString::fromUtf8(field, int(strnlen(field, capacity)));
}

} // namespace

KvNCamera::KvNCamera(const NetDeviceRecord &device)
{
    std::memcpy(&record, &device, sizeof(record));
    restartTimer.setSingleShot(true);
    connect(&restartTimer, &QTimer::timeout, this, &KvNCamera::reopen);
}

KvNCamera::~KvNCamera() = default;

QString KvNCamera::deviceName() const
{
    return fieldText(record.name, sizeof(record.name));
}

QString KvNCamera::deviceId() const
{
    return fieldText(record.id, sizeof(record.id));
}

int KvNCamera::cameraType()
{
    return 2;
}

QString KvNCamera::title()
{
    return i18nText("ids_video") + QStringLiteral("[") + deviceName() + QStringLiteral("]");
}

bool KvNCamera::hasWhiteBalance()
{
    return handle && currentParams[ParamColor].valid;
}

bool KvNCamera::hasWbRoi()
{
    return (record.flags & NET_FLAG_WB_ROI) != 0;
}

bool KvNCamera::hasAeRoi()
{
    return false;
}

// ---- open and close --------------------------------------------------------------

bool KvNCamera::sizeBuffers()
{
    int w = 0, h = 0;
    lib().dorvi_get_Size(handle, &w, &h);
    if (w <= 0 || h <= 0)
        return false; // a device without a frame size cannot stream
    frameHeader.biWidth = w;
    frameHeader.biHeight = h;
    frameHeader.biBitCount = 24;
    frameHeader.biSizeImage = uint32_t(frameRowBytes(w, 24) * h);
    for (QImage &image : frameImages) {
        image = QImage(w, h, QImage::Format_RGB888);
        if (image.isNull() || image.sizeInBytes() != qsizetype(frameHeader.biSizeImage))
            return false;
        image.fill(0);
    }
    frameImageIndex = 0;
    pullBuffer.assign(frameHeader.biSizeImage, 0);
    frameData = frameImages[0].bits();
    return true;
}

int KvNCamera::open()
{
    close();
    if (!sdkBinding)
        return -1;
    handle = lib().dorvi_Open(&record);
    if (!handle)
        return -1;
    delete loadParamsCfg(); // the blocks are kept; the copy is ours
    if (!sizeBuffers())
        return -1;
    if (lib().dorvi_StartPullModeWithCallback(handle, cameraHost()->networkEventContext()) != 0)
        return -1; // the caller's close releases the handle and the buffers
    connect(this, &KvCamera::eventOccurred, this, &KvNCamera::onEventCome, Qt::UniqueConnection);
    readResolutions();
    loadAuxRects();
    clock.start();
    streamClock.start();
    return 0;
}

void KvNCamera::close()
{
    restartTimer.stop();
    if (!handle)
        return;
    if (isRecording())
        stopRecording();
    // The device finishes the file; it must be complete before the handle goes.
    waitForVideoFiles();
    // A session must not outlive the camera it reports to.
    if (isStitchOrEdfActive())
        stopStitchEdf();
    lib().dorvi_Close(handle);
    handle = nullptr;
    frameData = nullptr;
    for (QImage &image : frameImages)
        image = QImage();
    std::vector<uint8_t>().swap(pullBuffer);
    frameCount = 0;
}

void KvNCamera::readResolutions()
{
    resolutions.clear();
    int sizes[2 * NET_RESOLUTION_SLOTS] = {};
    const int n = std::clamp(lib().dorvi_get_Resolution(&record, sizes), 0, NET_RESOLUTION_SLOTS);
    for (int i = 0; i < n; ++i)
        resolutions.append({sizes[i], sizes[NET_RESOLUTION_SLOTS + i]});
}

// ---- events and frames -------------------------------------------------------------

void KvNCamera::onEventCome(uint event, uint value)
{
    if (!handle)
        return;
    switch (event) {
    case DorviEventParamChanged:
        onParamChanged(int(value));
        break;
    case DorviEventImage:
        onFrame();
        break;
    case DorviEventError:
        emit sendEvent(EventError, ErrorDevice);
        break;
    default:
        break;
    }
}

void KvNCamera::onFrame()
{
    int w = 0, h = 0;
    if (lib().dorvi_PullImage(handle, pullBuffer.data(), 24, &w, &h) < 0)
        return;
    // A frame of another size than the buffers (a change the device made before it
    // told us) is not handed on.
    if (w != frameHeader.biWidth || h != frameHeader.biHeight)
        return;
    ++frameCount;
    const qint64 ms = clock.elapsed();
    const float rate = ms > 0 ? float(double(frameCount) * 1000.0 / double(ms)) : 0.0f;
    frameRate = rate;
    meanFrameRate = rate;
    // Bottom-up B, G, R to top-down R, G, B in one pass, into an image the live view
    // can keep without a copy of its own.
    QImage &image = nextFrameImage();
    frameData = image.bits();
    bgrDibToRgb(pullBuffer.data(), frameData, w, h, false, false);
    showFrameImageInView(image);
    if (timedCaptureOn && !autoCaptureTimer)
        autoCaptureFrame();
    if (isStitchOrEdfActive()) {
        pushStitchFrame(frameData, w, h, 8);
        return;
    }
    emitCapturedImage(frameData, w, h);
    saveSnapFrame(frameData, w, h);
    saveRoiImage(frameData, saveRoi, roiClassName);
}

QImage &KvNCamera::nextFrameImage()
{
    // The view shares the image it shows; of the two, one no one else holds is
    // taken (the other first, so the view's is left alone), and a fresh one is made
    // when both are held (a capture still in flight).
    for (int turn = 1; turn <= 2; ++turn) {
        const int i = frameImageIndex ^ (turn & 1);
        if (frameImages[i].isDetached()) {
            frameImageIndex = i;
            return frameImages[i];
        }
    }
    frameImageIndex ^= 1;
    frameImages[frameImageIndex] =
        QImage(frameHeader.biWidth, frameHeader.biHeight, QImage::Format_RGB888);
    return frameImages[frameImageIndex];
}

// ---- recording ---------------------------------------------------------------------

void KvNCamera::onRecordVideoClicked(bool)
{
    if (!handle)
        return;
    int w = 0, h = 0;
    lib().dorvi_get_Size(handle, &w, &h);
    startRecording(w, h);
    emit sendEvent(EventPanelRefresh, 0);
}

// The device records its own stream; the size is the device's.
void KvNCamera::startRecording(int, int)
{
    if (!handle)
        return;
    if (isRecording()) {
        stopRecording();
        return;
    }
    const QString path = nextVideoPath();
    if (path.isEmpty())
        return;
    const QByteArray file = path.toUtf8();
    // A file still being finished is finished first: the device's stop of the
    // old recording would otherwise end this one.
    waitForVideoFiles();
    // A recording the device refuses (a folder it cannot write) did not start.
    if (lib().dorvi_Record(handle, file.constData()) < 0) {
        emit startedRecVideo(1);
        return;
    }
    {
        QMutexLocker lock(&recordMutex);
        recording = true;
        videoPath = path;
    }
    recordStart = recordClockMs();
    emit startedRecVideo(0);
}

void KvNCamera::stopRecording()
{
    QString path;
    {
        QMutexLocker lock(&recordMutex);
        if (!recording)
            return;
        recording = false;
        path = videoPath;
    }
    // The device finishes its file off the GUI thread; close waits for it
    // before the handle goes.
    if (handle) {
        const PFN_dorvi_Record record = lib().dorvi_Record;
        DorviHandle device = handle;
        finishVideoFile(path, 0, [record, device] { record(device, nullptr); });
    } else {
        finishVideoFile(path, 0, [] {});
    }
}

// ---- resolution ----------------------------------------------------------------------

// A restart only for another resolution than the one streaming: the control panel
// sets its resolution combo (which reports) each time it shows the camera's values.
void KvNCamera::onCurPreviewResIndexChanged(int index)
{
    if (!handle || index < 0)
        return;
    if (index == currentParams[ParamResPre].value && index == currentParams[ParamResSnap].value)
        return;
    currentParams[ParamResPre].value = index;
    currentParams[ParamResSnap].value = index;
    putPara(39, index);
    restartStream();
}

void KvNCamera::restartStream()
{
    close();
    // The device restarts at its new resolution; it is opened again after that
    // time, without holding up the GUI thread meanwhile.
    restartTimer.start(std::max(0, restartDelayMs));
}

void KvNCamera::reopen()
{
    if (handle || !sdkBinding)
        return;
    handle = lib().dorvi_Open(&record);
    if (!handle) {
        emit sendEvent(EventError, ErrorStreamRestart);
        return;
    }
    if (!sizeBuffers() ||
        lib().dorvi_StartPullModeWithCallback(handle, cameraHost()->networkEventContext()) != 0) {
        // No half-open camera: every later call sees a null handle and does nothing.
        lib().dorvi_Close(handle);
        handle = nullptr;
        frameData = nullptr;
        emit sendEvent(EventError, ErrorStreamRestart);
        return;
    }
    frameCount = 0;
    refreshAuxRects();
    putPara(128, int(currentParams[ParamColor].value));
    emit sendEvent(EventStreamStarted, 0);
    clock.start();
    streamClock.start();
}
