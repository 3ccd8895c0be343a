/*
 * Runs one camera through the vendor library's C interface, from opening it to streaming, stills,
 * triggered captures and closing. The library's thread only emits a signal; the queued onEventCome
 * picks a handler from a table, and the frame handlers borrow picture buffers that must be given
 * back by ticket. The newest live frame stays borrowed in displayed, where snapshots, timed
 * capture and the view find it. A null handle means closed, and events that arrive then are
 * dropped. Changes of resolution or binning run through stopAndResize, restartResized and
 * resumeAfterRestart in that order, which keeps frameHeader, the frame pointer and the counters in
 * step with the stream.
 */
#include "camera/kvucamera.h"

#include "base/i18n.h"
#include "base/shellcodes.h"
#include "camera/framehelpers.h"
#include "camera/kvcamerahost.h"
#include "camera/kvdfc.h"
#include "camera/kvucamerasdk.h"

#include <QTimerEvent>

#include <algorithm>
#include <cstring>
#include <functional>

using kvu::call;
using kvu::lib;

namespace {

// Image bytes of a frame: padded rows of the bit count.
uint32_t imageBytes(int width, int height, int bits)
{
    // A size that is not positive, as after a failed size query, gives 0 rather than a negative
    // product turned into a huge unsigned number.
    if (width <= 0 || height <= 0)
        return 0;
    return uint32_t(frameRowBytes(width, bits) * height);
}

QSize recordSize(const SdkImageRecord &image)
{
    // Without a size pointer the result is QSize(), which is -1 by -1 and so cannot match the
    // header in onLiveFrame.
    return image.size ? QSize(image.size->width, image.size->height) : QSize();
}

} // namespace

KvUCamera::KvUCamera(const SdkDeviceRecord &device)
{
    // Both image records start zeroed because ticket 0 means that nothing is borrowed;
    // returnFrameBuffer relies on it.
    std::memcpy(&record, &device, sizeof(record));
    std::memset(&displayed, 0, sizeof(displayed));
    std::memset(&previous, 0, sizeof(previous));
}

KvUCamera::~KvUCamera()
{
    // The owner closes first; a camera deleted while open would leave the library
    // calling back into freed memory, so it is closed here as a last resort.
    if (handle)
        close();
}

// ---- small helpers -----------------------------------------------------------

void KvUCamera::sdkEventCallback(unsigned event, void *context)
{
    // Library thread: nothing but the signal, which is queued to the GUI thread.
    if (context)
        emit static_cast<KvUCamera *>(context)->eventOccurred(event, 0);
}

int KvUCamera::frameRateLimit(int width, int height)
{
    // Multiplied in 64 bits so that large sizes cannot overflow. The bounds belong to the slower
    // step: 1920 x 1080 gives 50, 2560 x 1922 is exactly 4920320 and gives 35, and 4000 x 3000 is
    // exactly 12000000 and gives 25.
    const int64_t pixels = int64_t(width) * int64_t(height);
    if (pixels < 4920320)
        return 50;
    if (pixels < 12000000)
        return 35;
    if (pixels < 15200000)
        return 25;
    return 15;
}

int KvUCamera::pixelFormatBits(int code)
{
    // A code outside the table, negative ones included, counts as 8 bits instead of reading past
    // the array.
    if (code < 0 || code >= KELVO_PIXEL_FORMAT_COUNT)
        return 8;
    return kelvoPixelFormatBits[code];
}

bool KvUCamera::isSameDevice(const SdkDeviceRecord &a, const SdkDeviceRecord &b)
{
    // The whole fixed arrays are compared, including what follows the terminator, so two records
    // match only if those bytes agree as well.
    return std::memcmp(a.displayName, b.displayName, sizeof(a.displayName)) == 0 &&
           std::memcmp(a.id, b.id, sizeof(a.id)) == 0;
}

bool KvUCamera::hasIoLines() const
{
    return record.model && record.model->ioLineCount > 0;
}

uint64_t KvUCamera::modelFlags() const
{
    return record.model ? record.model->flags : 0;
}

int KvUCamera::softwareSource() const
{
    // The value that ParamTriggerSource holds for software triggering depends on the model: the
    // constant with IO lines, 0 without. Compare against this method and not against a fixed
    // number.
    return hasIoLines() ? KELVO_TRIGGER_SOURCE_SOFTWARE_IO : 0;
}

bool KvUCamera::snapAtPreviewResolution() const
{
    // Decides who serves a snapshot: the next live frame when the two indices agree, a separate
    // still frame otherwise.
    return currentParams[ParamResSnap].value == currentParams[ParamResPre].value;
}

void KvUCamera::resetStreamCounters()
{
    frameCount = 0;
    statusTicks = 0;
}

void KvUCamera::updateFrameGeometry()
{
    // Has to run again after a change to the header's width, height or bit count.
    frameHeader.biSizeImage =
        imageBytes(frameHeader.biWidth, frameHeader.biHeight, frameHeader.biBitCount);
}

void KvUCamera::readBitCount(int *bits, int *code, bool *pixelFormatMode)
{
    int v = 0;
    // Cameras with a valid pixel format entry answer with a format code, the others with a depth
    // switch that is 0 for 8 bits. In both cases the header ends up at 24 bits per pixel, or at 64
    // for deeper pictures: a 12-bit format gives 64 and reports 12 bits.
    const bool formatMode = currentParams[ParamPixelFormat].valid;
    call(lib().kelvo_get_Option, handle,
         unsigned(formatMode ? KelvoOptionPixelFormat : KelvoOptionBitDepth), &v);
    if (formatMode)
        frameHeader.biBitCount = pixelFormatBits(v) > 8 ? 64 : 24;
    else
        frameHeader.biBitCount = v != 0 ? 64 : 24;
    if (bits) {
        if (formatMode) {
            *bits = pixelFormatBits(v);
        } else {
            // The switch says only whether the depth is high, so the number of bits comes from the
            // camera's maximum. A failed call or 0 falls back to 8.
            const SdkResult maxBits = call(lib().kelvo_get_MaxBitDepth, handle);
            *bits = maxBits > 0 ? int(maxBits) : 8;
        }
    }
    if (code)
        *code = v;
    if (pixelFormatMode)
        *pixelFormatMode = formatMode;
}

// ---- identity and texts ------------------------------------------------------

int KvUCamera::cameraType()
{
    return 1;
}

QString KvUCamera::deviceName() const
{
    // The scan is bounded because a name that fills the whole field has no terminator.
    int n = 0;
    while (n < KELVO_DEVICE_TEXT && record.displayName[n])
        ++n;
    return QString::fromUtf16(reinterpret_cast<const ushort *>(record.displayName), n);
}

QString KvUCamera::title()
{
    return i18nText("ids_video") + QStringLiteral("[") + deviceName() + QStringLiteral("]");
}

QString KvUCamera::statusText()
{
    if (!handle)
        return KvCamera::statusText();
    unsigned frames = 0, ms = 0, total = 0;
    call(lib().kelvo_get_FrameRate, handle, &frames, &ms, &total);
    frameCount = total;
    // 90 frames in 3000 ms give 30 frames per second; an empty interval gives 0 instead of a
    // division by zero.
    frameRate = ms == 0 ? 0.0f : float(double(frames) * 1000.0 / double(ms));
    ++statusTicks;
    // The video writer's rate: frames since the stream (re)started over its clock.
    const qint64 elapsed = streamClock.isValid() ? streamClock.elapsed() : 0;
    meanFrameRate = elapsed > 0 ? float(double(frameCount) * 1000.0 / double(elapsed)) : 0.0f;
    QString text = KvCamera::statusText();
    // Progress is shown only while a software-triggered sequence is selected.
    if (triggerMode && triggerCommand == TriggerSequence &&
        currentParams[ParamTriggerSource].value == softwareSource()) {
        // Inserted behind the first colon and the character after it: "a: b" becomes "a: 3 / 10,
        // b". A text without a colon stays as it is.
        const int colon = text.indexOf(QLatin1Char(':'));
        if (colon >= 0)
            text.insert(colon + 2, QStringLiteral("%1 / %2, ")
                                       .arg(triggeredFrames)
                                       .arg(currentParams[ParamTriggerNum].value));
    }
    return text;
}

// ---- open and close ------------------------------------------------------------

int KvUCamera::open()
{
    // Opening an open camera first closes it, which also gives back its buffers and saves its
    // parameters.
    close();
    if (!lib().kelvo_Open)
        return E_FAIL;

    // "<id>;fake=" in a zeroed buffer of 256 bytes; the id is copied up to its
    // terminator and never beyond the record's 64 code units.
    char16_t text[KELVO_OPEN_TEXT_BYTES / sizeof(char16_t)] = {};
    static const char16_t suffix[] = u";fake=";
    // The suffix size counts its terminator, 7 code units in all, so of the 128 units 121 are left
    // for the id.
    const int room = int(sizeof(text) / sizeof(text[0])) - int(sizeof(suffix) / sizeof(suffix[0]));
    int n = 0;
    while (n < KELVO_DEVICE_TEXT && n < room && record.id[n]) {
        text[n] = record.id[n];
        ++n;
    }
    // Copies the terminator along with the suffix.
    std::memcpy(text + n, suffix, sizeof(suffix));
    handle = lib().kelvo_Open(text);
    if (!handle)
        return E_FAIL;

    kvu::putOption(handle, KelvoOptionTestPattern, 0);
    kvu::putOption(handle, KelvoOptionNoFrameTimeout, 0);
    kvu::putOption(handle, KelvoOptionCallbackThread, 1);

    pCameraParam block = loadParamsCfg();
    // The block is copied into currentParams before it is handed to applyParams and is not touched
    // afterwards.
    if (block) {
        currentParams = *block;
        applyParams(block);
    }
    // Relies on the two indices after ParamBlackBalanceR being those of the other channels.
    for (int i = 0; i < 3; ++i)
        blackBalance[i] = uint16_t(currentParams[ParamBlackBalanceR + i].value);

    // Size and bit count are read after the parameters are applied, so the header describes the
    // stream that is about to start.
    int w = 0, h = 0;
    call(lib().kelvo_get_FinalSize, handle, &w, &h);
    frameHeader.biWidth = w;
    frameHeader.biHeight = h;
    int bits = 8, code = 0;
    bool formatMode = false;
    readBitCount(&bits, &code, &formatMode);
    updateFrameGeometry();
    call(lib().kelvo_put_Option, handle, unsigned(KelvoOptionFrameRateLimit), frameRateLimit(w, h));

    // Only a negative result counts as failure. The handle then stays set, and the next open() or
    // the destructor closes it. The connection made below is unique, so opening again does not
    // deliver each event twice.
    const SdkResult started = call(lib().kelvo_StartPullModeWithCallback, handle,
                                   &KvUCamera::sdkEventCallback, static_cast<void *>(this));
    if (started < 0)
        return started;
    // Queued even if the library ever reported from inside one of its calls on this
    // thread: events are always handled after the call that raised them returned.
    connect(this, &KvCamera::eventOccurred, this, &KvCamera::onEventCome,
            Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection));

    if (modelFlags() & KELVO_FLAG_PRECISE_FRAMERATE)
        setUpPreciseFrameRate();
    int sharpening = 0;
    // Only E_NOTIMPL means that the model has no sharpening; after any other result the setup
    // runs.
    if (kvu::getOption(handle, KelvoOptionSharpening, &sharpening) != E_NOTIMPL)
        setUpSharpening(sharpening);
    readResolutions();
    readBinningModes();
    loadAuxRects();
    streamClock.start();
    emit getBitdepth(bits, code, formatMode);
    return 0;
}

void KvUCamera::close()
{
    if (!handle)
        return;
    // The buffers go back while the handle is still valid, since returnFrameBuffer does nothing
    // for the library without one.
    returnFrameBuffer(&displayed);
    returnFrameBuffer(&previous);
    std::memset(&displayed, 0, sizeof(displayed));
    std::memset(&previous, 0, sizeof(previous));
    // These pointed into the borrowed buffers just given back, so they must not outlive them.
    frameData = nullptr;
    picture16 = nullptr;
    call(lib().kelvo_Stop, handle);
    stopTriggerTimer();
    if (isRecording())
        stopRecording();
    waitForVideoFiles(); // the files are complete before the camera goes
    if (isStitchOrEdfActive())
        stopStitchEdf();
    // Saved while the camera is still open, before the handle is released.
    saveParamsCfg();
    if (lib().kelvo_Close)
        lib().kelvo_Close(handle);
    // Events already queued when the camera closes reach onEventCome later and are dropped there
    // because of this null.
    handle = nullptr;
    resetStreamCounters();
}

void KvUCamera::returnFrameBuffer(SdkImageRecord *image)
{
    // Clearing the ticket makes a second call harmless, so a buffer is not given back twice.
    if (handle && image->ticket != 0)
        call(lib().kelvo_PushImagePtr, handle, image->ticket);
    image->ticket = 0;
}

// ---- events ------------------------------------------------------------------

void KvUCamera::onEventCome(uint event, uint)
{
    // The signal is queued, so an event may arrive after close().
    if (!handle)
        return;
    using Handler = void (KvUCamera::*)();
    static const struct
    {
        uint code;
        Handler handler;
    } handlers[] = {
        {KelvoEventExposure, &KvUCamera::onExposureEvent},
        {KelvoEventTempTint, &KvUCamera::onTempTintEvent},
        {KelvoEventImage, &KvUCamera::onLiveFrame},
        {KelvoEventStillImage, &KvUCamera::onStillFrame},
        {KelvoEventBlackBalance, &KvUCamera::onBlackBalanceEvent},
        {KelvoEventFfc, &KvUCamera::onFfcEvent},
        {KelvoEventFpnc, &KvUCamera::onFpncEvent},
        {KelvoEventError, &KvUCamera::onDeviceError},
    };
    // An event that is not in the table is ignored.
    for (const auto &h : handlers)
        if (h.code == event) {
            (this->*h.handler)();
            return;
        }
}

void KvUCamera::onExposureEvent()
{
    // With manual exposure or triggering, the panel keeps the numbers the user set.
    if (triggerMode || currentParams[ParamAexp].value == 0)
        return;
    uint16_t gain = 0;
    call(lib().kelvo_get_ExpoAGain, handle, &gain);
    emit sendEvent(EventGain, gain);
    uint32_t time = 0;
    call(lib().kelvo_get_ExpoTime, handle, &time);
    currentParams[ParamExpTime].value = time;
    emit sendEvent(EventExposureTime, int(time));
}

void KvUCamera::onTempTintEvent()
{
    // These starting values are what gets reported if the call fails without writing them.
    int temperature = 6503, tint = 1000;
    call(lib().kelvo_get_TempTint, handle, &temperature, &tint);
    emit sendEvent(EventTint, tint);
    emit sendEvent(EventTemperature, temperature);
}

void KvUCamera::onDeviceError()
{
    // The device stopped: a recording ends here and its file is finished, so
    // that it plays even if nothing else happens before the user reacts. The
    // control panel keeps camera-library cameras open on errors; it reports.
    if (isRecording())
        stopRecording();
    emit sendEvent(EventError, ErrorDevice);
}

void KvUCamera::onLiveFrame()
{
    // The new frame is pulled into the spare record and swapped in, so displayed is the new
    // picture and previous the old one. The old buffer stays borrowed until the view has been
    // handed the new one, and each way out below returns it. A new early return must do the same,
    // or the library is left short of a buffer.
    if (call(lib().kelvo_PullImagePtr, handle, 0, &previous) < 0)
        return; // nothing was lent, nothing is given back
    std::swap(displayed, previous);
    // A fresh frame still has its original sample range, whatever was done to the last one.
    displayedScaled = false;
    picture16 = const_cast<uint16_t *>(displayed.picture16);
    const QSize size = recordSize(displayed);
    const int w = size.width();
    const int h = size.height();
    // frameData is read at the frame header's size, also by the timed-capture timer
    // between frames: it points only at a frame of that size.
    const bool fits = w == frameHeader.biWidth && h == frameHeader.biHeight;
    frameData = fits ? const_cast<uint8_t *>(displayed.picture8) : nullptr;
    // The 8-bit picture is dark-field corrected in place (unless a run collects
    // it) and recorded before the view sees it.
    if (frameData && dfc && dfc->accumulate(frameData, w, h))
        dfc->apply(frameData, w, h);
    // The frame's own time stamp (the exposure start in stream time) paces the file.
    if (frameData && !isStitchOrEdfActive())
        writeVideoFrame(frameData, w, h, qint64(displayed.timestampUs / 1000));

    KvCameraHost *host = cameraHost();
    // A negative type means there is no view to show the frame in.
    const int view = host->currentViewType();
    if (view >= 0 && view != kvu::viewImage)
        host->showSdkImage(&displayed);

    // A frame of another size (one already under way when the size changed) is
    // shown and given back.
    if (!frameData) {
        returnFrameBuffer(&previous);
        return;
    }
    // Without a timer, timed capture takes each frame that reaches this point.
    if (timedCaptureOn && !autoCaptureTimer)
        autoCaptureFrame();
    if (isStitchOrEdfActive()) {
        // The frame goes to the open session (stitching and depth of field).
        pushStitchFrame(frameData, w, h, 8);
        returnFrameBuffer(&previous);
        return;
    }
    const bool wide = frameHeader.biBitCount > 24 && picture16;
    const bool sequence = triggerMode && triggerCommand == TriggerSequence;
    // The 16-bit samples are shifted in place and only when a capture or sequence needs them. The
    // flag keeps autoCaptureImage from shifting the same frame again.
    if (wide && (sequence || (snapAtPreviewResolution() && (snapPending || capturePending)))) {
        scaleToBitDepth(picture16, w, h, pixelFormatBits(displayed.formatCode), 48);
        displayedScaled = true;
    }
    const void *picture = wide ? static_cast<const void *>(picture16) : frameData;
    const QImage::Format format = wide ? QImage::Format_RGBX64 : QImage::Format_RGB888;
    if (snapAtPreviewResolution()) {
        saveSnapFrame(picture, w, h, format);
        emitCapturedImage(picture, w, h, format);
    }
    if (triggerMode) {
        // With a count of 3, the third frame stops the timer and reports the end. A sequence from
        // another source goes on counting without that event. A loop reports nothing, and a single
        // trigger reports after its frame.
        if (triggerCommand == TriggerSequence) {
            ++triggeredFrames;
            emit multiTriggerd(frameToImage(picture, w, h, format));
            if (triggeredFrames >= currentParams[ParamTriggerNum].value &&
                currentParams[ParamTriggerSource].value == softwareSource()) {
                stopTriggerTimer();
                emit sendEvent(EventTriggerDone, 0);
            }
        } else if (triggerCommand != TriggerLoop) {
            emit sendEvent(EventTriggerDone, 0);
        }
    }
    saveRoiImage(frameData, saveRoi, roiClassName);
    returnFrameBuffer(&previous);
}

void KvUCamera::onStillFrame()
{
    // Zeroed so that the ticket is 0 if the library lends nothing.
    SdkImageRecord still;
    std::memset(&still, 0, sizeof(still));
    if (call(lib().kelvo_PullImagePtr, handle, 1, &still) < 0)
        return;
    const QSize size = recordSize(still);
    const bool wide = frameHeader.biBitCount > 24 && still.picture16;
    if (wide)
        scaleToBitDepth(const_cast<uint16_t *>(still.picture16), size.width(), size.height(),
                        pixelFormatBits(still.formatCode), 48);
    // With equal indices the live frame serves the snapshot, so the still is only given back.
    if (!snapAtPreviewResolution()) {
        const void *picture = wide ? static_cast<const void *>(still.picture16) : still.picture8;
        const QImage::Format format = wide ? QImage::Format_RGBX64 : QImage::Format_RGB888;
        saveSnapFrame(picture, size.width(), size.height(), format);
        emitCapturedImage(picture, size.width(), size.height(), format);
    }
    // Given back last, because the picture saved above lies in this buffer.
    if (still.ticket != 0)
        call(lib().kelvo_PushImagePtr, handle, still.ticket);
}

// ---- snapshots and captures --------------------------------------------------

QImage KvUCamera::heldPicture8() const
{
    const QSize size = recordSize(displayed);
    return frameToImage(displayed.picture8, size.width(), size.height(), QImage::Format_RGB888);
}

QImage KvUCamera::heldPictureForCapture() const
{
    // Prefers the 16-bit picture at a high bit depth, and falls back to the 8-bit one if the frame
    // has none.
    const QSize size = recordSize(displayed);
    if (frameHeader.biBitCount > 24 && displayed.picture16)
        return frameToImage(displayed.picture16, size.width(), size.height(),
                            QImage::Format_RGBX64);
    return heldPicture8();
}

// At a high bit depth timed capture saves the 16-bit picture, shifted up to fill
// 16 bits as the other captures are; the 8-bit one otherwise.
QImage KvUCamera::autoCaptureImage() const
{
    // A null frameData means the size changed since the held frame arrived; the base class decides
    // then, as it does for 8-bit streams.
    const QSize size = recordSize(displayed);
    if (frameHeader.biBitCount <= 24 || !displayed.picture16 || !frameData ||
        size != QSize(frameHeader.biWidth, frameHeader.biHeight))
        return KvCamera::autoCaptureImage();
    QImage image =
        frameToImage(displayed.picture16, size.width(), size.height(), QImage::Format_RGBX64);
    // A row must be exactly 8 bytes per pixel, 800 for 100 pixels, since the scaling gets no row
    // length and would run over padding. A frame already shifted by onLiveFrame is left as it is.
    if (!displayedScaled && !image.isNull() && image.bytesPerLine() == size.width() * 8)
        scaleToBitDepth(reinterpret_cast<uint16_t *>(image.bits()), size.width(), size.height(),
                        pixelFormatBits(displayed.formatCode), 64);
    return image;
}

void KvUCamera::requestStill(std::atomic<bool> &pending)
{
    // Set before anything else, so that the frame which serves the request finds the flag.
    pending = true;
    if (snapAtPreviewResolution())
        return; // the next live frame serves it
    const SdkResult status =
        call(lib().kelvo_SnapV2, handle, int(currentParams[ParamResSnap].value), 1,
             frameHeader.biBitCount > 24 ? 1 : 0, 0);
    // Cleared on failure; otherwise a later, unrelated frame could be taken for the requested one.
    if (status < 0) {
        pending = false;
        emit sendEvent(EventError, ErrorSnapshot);
    }
}

void KvUCamera::snap(int)
{
    if (!handle)
        return;
    // In trigger mode the next frame may not come until another trigger, so the held picture is
    // saved at once. If none has arrived yet, nothing happens.
    if (triggerMode) {
        if (displayed.picture8)
            saveImage(heldPicture8());
        return;
    }
    requestStill(snapPending);
}

void KvUCamera::onCaptureImageClicked(bool)
{
    if (!handle)
        return;
    if (triggerMode) {
        if (displayed.picture8 || displayed.picture16)
            emit imageCaptured(heldPictureForCapture());
        return;
    }
    requestStill(capturePending);
}

// ---- stream restarts ---------------------------------------------------------

void KvUCamera::showHeldPictureInView()
{
    if (!displayed.picture8)
        return;
    KvCameraHost *host = cameraHost();
    if (host->currentViewType() != kvu::viewVideo)
        return;
    const QImage image = heldPicture8();
    host->showFrame(image.constBits(), image.width(), image.height());
    host->fitCurrentView();
}

bool KvUCamera::stopAndResize(const std::function<SdkResult()> &change)
{
    // The change runs only once the stream has stopped. Any result other than 0 counts as failure
    // here; the stream then stays stopped, and callers must not go on to restartResized.
    if (call(lib().kelvo_Stop, handle) != 0) {
        emit sendEvent(EventError, ErrorStreamRestart);
        return false;
    }
    resetStreamCounters();
    int w = 0, h = 0;
    // The size is asked for after the change because the camera decides the final one.
    if (change() != 0 || call(lib().kelvo_get_FinalSize, handle, &w, &h) != 0) {
        emit sendEvent(EventError, ErrorStreamRestart);
        return false;
    }
    frameHeader.biWidth = w;
    frameHeader.biHeight = h;
    // The held frame has the old size; the sinks read frameData at the new one.
    frameData = nullptr;
    return true;
}

bool KvUCamera::restartResized()
{
    // Trigger mode puts 0 instead of the size's limit.
    call(lib().kelvo_put_Option, handle, unsigned(KelvoOptionFrameRateLimit),
         triggerMode ? 0 : frameRateLimit(frameHeader.biWidth, frameHeader.biHeight));
    updateFrameGeometry();
    if (dfc) {
        // The dark frame belongs to the old size.
        emit sendEvent(EventDfcReset, 0);
        // The null matters: onLiveFrame tests this pointer before correcting a frame.
        delete dfc;
        dfc = nullptr;
    }
    if (call(lib().kelvo_StartPullModeWithCallback, handle, &KvUCamera::sdkEventCallback,
             static_cast<void *>(this)) != 0) {
        emit sendEvent(EventError, ErrorStreamRestart);
        return false;
    }
    return true;
}

void KvUCamera::resumeAfterRestart()
{
    // A triggered stream may send no frame for a while after the restart, so the view gets the
    // held picture back.
    if (triggerMode) {
        showHeldPictureInView();
        // Models with IO lines that trigger externally lose these across a restart.
        if (hasIoLines() && (modelFlags() & KELVO_FLAG_TRIGGER_EXT))
            rewriteTriggerIo();
    }
    // Restarted together with the counters that stopAndResize cleared; an older start would make
    // the mean rate in statusText too low.
    streamClock.start();
}

void KvUCamera::onCurPreviewResIndexChanged(int index)
{
    if (!handle || index < 0 || index == currentParams[ParamResPre].value)
        return;
    currentParams[ParamResPre].value = index;
    // Where the two resolution lists differ in length, the snapshot index follows the preview, so
    // snapshots come from live frames. onCurSnapResIndexChanged refuses changes in that case.
    if (!resolutionCountsEqual)
        currentParams[ParamResSnap].value = index;
    if (!stopAndResize([&] { return call(lib().kelvo_put_eSize, handle, index); }))
        return;
    emit sendEvent(EventStreamStarted, 0);
    if (!restartResized())
        return;
    refreshAuxRects();
    refreshPreciseFrameRate();
    resumeAfterRestart();
}

void KvUCamera::onCurSnapResIndexChanged(int index)
{
    if (!handle || index < 0 || !resolutionCountsEqual)
        return;
    currentParams[ParamResSnap].value = index;
}

void KvUCamera::onHBinningChanged(int valueIndex, int methodIndex)
{
    if (!handle || valueIndex < 0 || methodIndex < 0)
        return;
    if (valueIndex == currentParams[ParamHBinningValue].value &&
        methodIndex == currentParams[ParamHBinningMethod].value)
        return;
    // The indices come from the panel and are checked before at() is called, which requires a
    // valid position.
    if (valueIndex >= binningValues.size() || methodIndex >= binningMethods.size())
        return;
    // Kept in named arrays because the call takes plain character pointers, which have to stay
    // valid until it returns.
    const QByteArray value = binningValues.at(valueIndex).toLatin1();
    const QByteArray method = binningMethods.at(methodIndex).toLatin1();
    if (!stopAndResize([&] {
            return call(lib().kelvo_put_Binning, handle, value.constData(), method.constData());
        }))
        return;
    // Stored only after the camera accepted the change, so after a failure the same choice can be
    // tried again.
    currentParams[ParamHBinningValue].value = valueIndex;
    currentParams[ParamHBinningMethod].value = methodIndex;
    if (!restartResized())
        return;
    refreshPreciseFrameRate();
    refreshAuxRects();
    emit sendEvent(EventStreamStarted, 0);
    resumeAfterRestart();
}
