#include "camera/kvucamera.h"

#include "base/i18n.h"
#include "base/sdkbinding.h"
#include "base/shellcodes.h"
#include "camera/framehelpers.h"
#include "camera/kvcamerahost.h"
#include "camera/kvdfc.h"

#include <QTimerEvent>

#include <algorithm>
#include <cstring>
#include <functional>

namespace {

constexpr int viewImage = 1;

// A bound entry, or E_NOTIMPL when the library lacks it.
template <typename Fn, typename... Args> SdkResult call(Fn fn, Args... args)
{
    return fn ? fn(args...) : E_NOTIMPL;
}

const SdkBinding &lib()
{
    static const SdkBinding none;
    return sdkBinding ? *sdkBinding : none;
}

struct ParamDefault
{
    int index;
    int64_t value, min, max;
    bool valid;
};

// The block before the device is probed; entries not listed are 0, 0, 0, invalid.
const ParamDefault paramDefaults[] = {
    {ParamResPre, 0, 0, 0, true},   // max: the preview count
    {ParamResSnap, 0, 0, 0, false}, // max: the still count
    {ParamAexp, 1, 0, 1, true},
    {ParamExpTgt, 120, 16, 220, true},
    {ParamExpComp, 0, 0, 2147483647, false},
    {ParamExpTime, 0, 0, 0, true},
    {ParamExpTimeEdit, 0, 0, 0, true},
    {ParamExpGain, 0, 0, 0, true},
    {ParamWbTemp, 6503, 2000, 15000, true},
    {ParamWbTint, 1000, 200, 2500, true},
    {ParamAwb, 0, 0, 1, false},
    {ParamWbR, 0, -127, 127, false},
    {ParamWbG, 0, -127, 127, false},
    {ParamWbB, 0, -127, 127, false},
    {ParamSharpness, 0x20000, 0x10000, 0xFF0A01F4, false},
    {ParamDenoise, 0, 0, 100, false},
    {ParamSaturation, 128, 0, 255, true},
    {ParamGamma, 100, 20, 180, true},
    {ParamContrast, 0, -255, 255, true},
    {ParamBrightness, 0, -255, 255, true},
    {ParamHue, 0, -180, 180, true},
    {ParamHz, 2, 0, 2, true},
    {ParamBitDepth, 0, 0, 1, false},
    {ParamFrameRate, 0, 0, 0, true}, // value and max: the highest speed level
    {ParamHFlip, 0, 0, 1, true},
    {ParamVFlip, 0, 0, 1, true},
    {ParamColor, 0, 0, 1, true},
    {ParamSampling, 0, 0, 1, false},
    {ParamTecOn, 0, 0, 1, false},
    {ParamFanSpeed, 0, 0, 1, false},
    {ParamHeat, 0, 0, 1, false},
    {ParamLowNoise, 0, 0, 1, false},
    {ParamAntiShutter, 0, 0, 1, false},
    {ParamGlobalReset, 0, 0, 1, false},
    {ParamTrigger, 0, 0, 1, false},
    {ParamDebayer, 0, 0, 3, false},
    {ParamToneMapping, 0, 0, 2, false},
    {ParamTriggerSource, 0, 0, 5, false},
    {ParamTriggerNum, 1, 1, 65534, false},
    {ParamTriggerIO, 0, 0, 1, false}, // valid: the model has IO lines
    {ParamGain, 0, 0, 2, false},
    {ParamPreciseFramerate, int64_t(1) << 32, 0, int64_t(0xFFFFF) << 32, false},
    {ParamBandWidth, 100, 1, 100, false},
    {ParamPixelFormat, 0, 0, 20, false},
    {ParamBlackBalanceR, 0, 0, 65535, false},
    {ParamBlackBalanceG, 0, 0, 65535, false},
    {ParamBlackBalanceB, 0, 0, 65535, false},
};

// Entries a monochrome sensor lacks.
const int colourEntries[] = {ParamColor,  ParamHue,    ParamSaturation,       ParamBrightness,
                             ParamWbTemp, ParamWbTint, ParamColorBlackBalance};

// Image bytes of a frame: padded rows of the bit count.
uint32_t imageBytes(int width, int height, int bits)
{
    if (width <= 0 || height <= 0)
        return 0;
    return uint32_t(frameRowBytes(width, bits) * height);
}

QSize recordSize(const SdkImageRecord &image)
{
    return image.size ? QSize(image.size->width, image.size->height) : QSize();
}

// Binning value texts are "%dx%d". The device's counts are bounded by this, so a
// bogus count cannot make open read texts for ever.
constexpr int maxBinningTexts = 64;

} // namespace

KvUCamera::KvUCamera(const SdkDeviceRecord &device)
{
    std::memcpy(&record, &device, sizeof(record));
    std::memset(&displayed, 0, sizeof(displayed));
    std::memset(&previous, 0, sizeof(previous));
    bbRect = wbRect = aeRect = SdkRect{0, 0, -1, -1};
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
    if (code < 0 || code >= KELVO_PIXEL_FORMAT_COUNT)
        return 8;
    return kelvoPixelFormatBits[code];
}

bool KvUCamera::isSameDevice(const SdkDeviceRecord &a, const SdkDeviceRecord &b)
{
    return std::memcmp(a.displayName, b.displayName, sizeof(a.displayName)) == 0 &&
           std::memcmp(a.id, b.id, sizeof(a.id)) == 0;
}

bool KvUCamera::hasIoLines() const
{
    return record.model && record.model->ioLineCount > 0;
}

int KvUCamera::softwareSource() const
{
    return hasIoLines() ? KELVO_TRIGGER_SOURCE_SOFTWARE_IO : 0;
}

bool KvUCamera::snapAtPreviewResolution() const
{
    return currentParams[ParamResSnap].value == currentParams[ParamResPre].value;
}

void KvUCamera::resetStreamCounters()
{
    frameCount = 0;
    statusTicks = 0;
}

void KvUCamera::updateFrameGeometry()
{
    frameHeader.biSizeImage =
        imageBytes(frameHeader.biWidth, frameHeader.biHeight, frameHeader.biBitCount);
}

void KvUCamera::readBitCount(int *bits, int *code, bool *pixelFormatMode)
{
    int v = 0;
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

QString KvUCamera::title()
{
    int n = 0;
    while (n < KELVO_DEVICE_TEXT && record.displayName[n])
        ++n;
    return i18nText("ids_video") + QStringLiteral("[") +
           QString::fromUtf16(reinterpret_cast<const ushort *>(record.displayName), n) +
           QStringLiteral("]");
}

QString KvUCamera::statusText()
{
    if (!handle)
        return KvCamera::statusText();
    unsigned frames = 0, ms = 0, total = 0;
    call(lib().kelvo_get_FrameRate, handle, &frames, &ms, &total);
    frameCount = total;
    frameRate = ms == 0 ? 0.0f : float(double(frames) * 1000.0 / double(ms));
    ++statusTicks;
    // The video writer's rate: frames since the stream (re)started over its clock.
    const qint64 elapsed = streamClock.isValid() ? streamClock.elapsed() : 0;
    meanFrameRate = elapsed > 0 ? float(double(frameCount) * 1000.0 / double(elapsed)) : 0.0f;
    QString text = KvCamera::statusText();
    if (triggerMode && triggerCommand == TriggerSequence &&
        currentParams[ParamTriggerSource].value == softwareSource()) {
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
    close();
    if (!lib().kelvo_Open)
        return E_FAIL;

    // "<id>;fake=" in a zeroed buffer of 256 bytes; the id is copied up to its
    // terminator and never beyond the record's 64 code units.
    char16_t text[KELVO_OPEN_TEXT_BYTES / sizeof(char16_t)] = {};
    static const char16_t suffix[] = u";fake=";
    const int room = int(sizeof(text) / sizeof(text[0])) - int(sizeof(suffix) / sizeof(suffix[0]));
    int n = 0;
    while (n < KELVO_DEVICE_TEXT && n < room && record.id[n]) {
        text[n] = record.id[n];
        ++n;
    }
    std::memcpy(text + n, suffix, sizeof(suffix));
    handle = lib().kelvo_Open(text);
    if (!handle)
        return E_FAIL;

    call(lib().kelvo_put_Option, handle, unsigned(KelvoOptionTestPattern), 0);
    call(lib().kelvo_put_Option, handle, unsigned(KelvoOptionNoFrameTimeout), 0);
    call(lib().kelvo_put_Option, handle, unsigned(KelvoOptionCallbackThread), 1);

    pCameraParam block = loadParamsCfg();
    if (block) {
        currentParams = *block;
        applyParams(block);
    }
    for (int i = 0; i < 3; ++i)
        blackBalance[i] = uint16_t(currentParams[ParamBlackBalanceR + i].value);

    int w = 0, h = 0;
    call(lib().kelvo_get_FinalSize, handle, &w, &h);
    frameHeader.biWidth = w;
    frameHeader.biHeight = h;
    int bits = 8, code = 0;
    bool formatMode = false;
    readBitCount(&bits, &code, &formatMode);
    updateFrameGeometry();
    call(lib().kelvo_put_Option, handle, unsigned(KelvoOptionFrameRateLimit), frameRateLimit(w, h));

    const SdkResult started = call(lib().kelvo_StartPullModeWithCallback, handle,
                                   &KvUCamera::sdkEventCallback, static_cast<void *>(this));
    if (started < 0)
        return started;
    // Queued even if the library ever reported from inside one of its calls on this
    // thread: events are always handled after the call that raised them returned.
    connect(this, &KvCamera::eventOccurred, this, &KvCamera::onEventCome,
            Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection));

    readResolutions();
    readBinningModes();
    streamClock.start();
    emit getBitdepth(bits, code, formatMode);
    return 0;
}

void KvUCamera::close()
{
    if (!handle)
        return;
    returnFrameBuffer(&displayed);
    returnFrameBuffer(&previous);
    std::memset(&displayed, 0, sizeof(displayed));
    std::memset(&previous, 0, sizeof(previous));
    frameData = nullptr;
    picture16 = nullptr;
    call(lib().kelvo_Stop, handle);
    stopTriggerTimer();
    if (recording)
        stopRecording();
    if (isStitchOrEdfActive())
        stopStitchEdf();
    saveParamsCfg();
    if (lib().kelvo_Close)
        lib().kelvo_Close(handle);
    handle = nullptr;
    resetStreamCounters();
}

void KvUCamera::returnFrameBuffer(SdkImageRecord *image)
{
    if (handle && image->ticket != 0)
        call(lib().kelvo_PushImagePtr, handle, image->ticket);
    image->ticket = 0;
}

// ---- parameter block (the part open needs) -----------------------------------

pCameraParam KvUCamera::loadParamsCfg()
{
    if (!handle)
        return nullptr;
    auto *block = new CameraParamBlock;
    for (const ParamDefault &d : paramDefaults)
        (*block)[d.index] = CameraParamEntry{d.value, d.min, d.max, d.valid};
    const SdkModelRecord *model = record.model;
    const uint64_t flags = model ? model->flags : 0;
    if (model) {
        (*block)[ParamResPre].max = model->previewCount;
        (*block)[ParamResSnap].max = model->stillCount;
        (*block)[ParamFrameRate].value = model->maxSpeedLevel;
        (*block)[ParamFrameRate].max = model->maxSpeedLevel;
    }
    (*block)[ParamTriggerIO].valid = hasIoLines();

    int index = 0;
    if (call(lib().kelvo_get_eSize, handle, &index) != E_NOTIMPL)
        (*block)[ParamResPre].value = index;
    uint32_t expMin = 0, expMax = 0, expDef = 0;
    if (call(lib().kelvo_get_ExpTimeRange, handle, &expMin, &expMax, &expDef) != E_NOTIMPL) {
        (*block)[ParamExpTime] = CameraParamEntry{expDef, expMin, expMax, true};
    } else {
        expMin = expMax = expDef = 0;
    }
    uint16_t gainMin = 0, gainMax = 0, gainDef = 0;
    if (call(lib().kelvo_get_ExpoAGainRange, handle, &gainMin, &gainMax, &gainDef) != E_NOTIMPL &&
        gainMax > gainMin)
        (*block)[ParamExpGain] = CameraParamEntry{gainDef, gainMin, gainMax, true};
    else
        (*block)[ParamExpGain] = CameraParamEntry{100, 100, 100, false};
    const SdkResult maxBits = call(lib().kelvo_get_MaxBitDepth, handle);

    const SdkResult formatCount =
        call(lib().kelvo_get_PixelFormatSupport, handle, KELVO_PIXEL_FORMAT_QUERY_COUNT);
    // A failed count query (negative) is no count: the camera stays in bit-depth mode.
    if (formatCount >= 0 && formatCount != 2) {
        pixelFormats.clear();
        CameraParamEntry &format = (*block)[ParamPixelFormat];
        format.valid = true;
        format.max = 0;
        for (int i = 0; i < int(formatCount) && i < 256; ++i) {
            const int codeAt = int(call(lib().kelvo_get_PixelFormatSupport, handle, i));
            if (codeAt < 0)
                continue; // a refused index names no format
            pixelFormats.append(codeAt);
            format.max = std::max<int64_t>(format.max, codeAt);
        }
        int v = 0;
        call(lib().kelvo_get_Option, handle, unsigned(KelvoOptionPixelFormat), &v);
        format.value = v;
    }
    int depth = 0;
    if (call(lib().kelvo_get_Option, handle, unsigned(KelvoOptionBitDepth), &depth) != E_NOTIMPL &&
        formatCount == 2)
        (*block)[ParamBitDepth] =
            CameraParamEntry{depth, 0, maxBits > 0 ? int64_t(maxBits) : 8, true};

    if (flags & KELVO_FLAG_MONO)
        for (int i : colourEntries)
            (*block)[i].valid = false;
    if (flags & KELVO_FLAG_BLACK_LEVEL)
        (*block)[ParamBlackLevel].valid = true;
    int mono = 0;
    if (call(lib().kelvo_get_Chrome, handle, &mono) != E_NOTIMPL)
        (*block)[ParamColor].value = mono;

    // Trigger entries: capability 1 software, 2 external, 3 both.
    const int capability = KELVO_TRIGGER_CAPABILITY(flags);
    (*block)[ParamTriggerSource].max = hasIoLines() ? 5 : 1;
    if (capability != 0) {
        (*block)[ParamTrigger] = CameraParamEntry{expDef, expMin, expMax, true};
        (*block)[ParamTriggerSource].valid = true;
        (*block)[ParamTriggerSource].value =
            capability == 2 && !hasIoLines() ? 1 : softwareSource();
    }
    if (!(flags & KELVO_FLAG_NO_BURST))
        (*block)[ParamTriggerNum].valid = true;
    (*block)[ParamTriggerIO].value = int64_t(flags);

    const SdkResult binnings = call(lib().kelvo_get_BinningNumber, handle);
    if (binnings > 0) {
        const int values = int(std::min<SdkResult>(binnings, maxBinningTexts));
        (*block)[ParamHBinningValue] = CameraParamEntry{0, 0, values - 1, true};
        int methods = 0;
        const char *textAt = nullptr;
        while (methods < maxBinningTexts &&
               call(lib().kelvo_get_BinningMethod, handle, methods, &textAt) >= 0)
            ++methods;
        (*block)[ParamHBinningMethod] =
            CameraParamEntry{0, 0, std::max(methods - 1, 0), methods > 0};
    }
    uint16_t bb[3] = {0, 0, 0};
    if (call(lib().kelvo_get_BlackBalance, handle, bb) != E_NOTIMPL)
        for (int i = 0; i < 3; ++i)
            (*block)[ParamBlackBalanceR + i] = CameraParamEntry{bb[i], 0, 65535, true};

    defaultParams = *block;
    // The stored settings of the camera's group overlay the probed block here
    // (loadParamsFromSettings) once parameter persistence is in place.
    int nameLength = 0;
    while (nameLength < KELVO_DEVICE_TEXT && record.displayName[nameLength])
        ++nameLength;
    loadParamsFromSettings(
        QString::fromUtf16(reinterpret_cast<const ushort *>(record.displayName), nameLength),
        block);
    resolutionCountsEqual = model && model->stillCount == model->previewCount;
    if (!resolutionCountsEqual)
        (*block)[ParamResSnap].value = (*block)[ParamResPre].value;
    return block;
}

void KvUCamera::applyParams(pCameraParam params)
{
    std::unique_ptr<CameraParamBlock> block(params);
    if (!handle || !block)
        return;
    const CameraParamBlock &b = *block;
    auto differs = [&](int i) { return b[i].valid && b[i].value != defaultParams[i].value; };
    if (differs(ParamResPre))
        call(lib().kelvo_put_eSize, handle, int(b[ParamResPre].value));
    if (differs(ParamAexp))
        call(lib().kelvo_put_AutoExpoEnable, handle, int(b[ParamAexp].value));
    if (differs(ParamExpTgt))
        call(lib().kelvo_put_AutoExpoTarget, handle, uint16_t(b[ParamExpTgt].value));
    if (differs(ParamExpTime))
        call(lib().kelvo_put_ExpoTime, handle, uint32_t(b[ParamExpTime].value));
    if (differs(ParamExpGain))
        call(lib().kelvo_put_ExpoAGain, handle, uint16_t(b[ParamExpGain].value));
    if (differs(ParamBitDepth))
        call(lib().kelvo_put_Option, handle, unsigned(KelvoOptionBitDepth),
             int(b[ParamBitDepth].value));
    if (differs(ParamPixelFormat))
        call(lib().kelvo_put_Option, handle, unsigned(KelvoOptionPixelFormat),
             int(b[ParamPixelFormat].value));
    // The remaining compared and unconditional writes come with the full block.
}

void KvUCamera::saveParamsCfg()
{
    // Reading the device's values back and storing them under the camera's group
    // comes with parameter persistence.
}

void KvUCamera::readResolutions()
{
    resolutions.clear();
    const SdkModelRecord *model = record.model;
    if (!model)
        return;
    const uint32_t n = std::min<uint32_t>(model->previewCount, KELVO_MAX_RESOLUTIONS);
    for (uint32_t i = 0; i < n; ++i)
        resolutions.append(
            qMakePair(int(model->resolutions[i].width), int(model->resolutions[i].height)));
}

void KvUCamera::readBinningModes()
{
    binningValues.clear();
    binningMethods.clear();
    if (!handle)
        return;
    const char *text = nullptr;
    if (defaultParams[ParamHBinningValue].valid)
        for (int i = 0; i <= defaultParams[ParamHBinningValue].max; ++i)
            binningValues.append(call(lib().kelvo_get_BinningValue, handle, i, &text) >= 0 && text
                                     ? QString::fromLatin1(text)
                                     : QString());
    if (defaultParams[ParamHBinningMethod].valid)
        for (int i = 0; i <= defaultParams[ParamHBinningMethod].max; ++i)
            binningMethods.append(call(lib().kelvo_get_BinningMethod, handle, i, &text) >= 0 && text
                                      ? QString::fromLatin1(text)
                                      : QString());
}

double KvUCamera::resolutionRatio(int index)
{
    int a = 0, b = 0;
    if (!handle || call(lib().kelvo_get_ResolutionRatio, handle, index, &a, &b) != 0 || a == 0)
        return 1.0; // a ratio with a zero denominator from the device means "unknown"
    return double(b) / double(a);
}

float KvUCamera::temperature()
{
    int16_t tenths = 0;
    if (!handle || call(lib().kelvo_get_Temperature, handle, &tenths) < 0)
        return -999.0f;
    return float(tenths) / 10.0f;
}

int KvUCamera::pixelFormatIndex(int code)
{
    return pixelFormats.indexOf(code);
}

int KvUCamera::exportConfig(const char *fileName)
{
    if (!handle)
        return E_NOTIMPL;
    return call(lib().kelvo_export_Cfg, handle, fileName);
}

bool KvUCamera::hasWhiteBalance()
{
    return handle && currentParams[ParamColor].valid;
}

bool KvUCamera::hasWbRoi()
{
    return true;
}

bool KvUCamera::hasAeRoi()
{
    return true;
}

void KvUCamera::setHistogramCallback(SdkHistogramCallback callback, void *context)
{
    if (!handle)
        return;
    call(lib().kelvo_put_Option, handle, unsigned(KelvoOptionHistogram), callback ? 1 : 0);
    call(lib().kelvo_GetHistogram, handle, callback, context);
}

// ---- events ------------------------------------------------------------------

void KvUCamera::onEventCome(uint event, uint)
{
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
        {KelvoEventError, &KvUCamera::onDeviceError},
        // Black balance (8) and the correction progress events (9, 15) are handled
        // with the corrections.
    };
    for (const auto &h : handlers)
        if (h.code == event) {
            (this->*h.handler)();
            return;
        }
}

void KvUCamera::onExposureEvent()
{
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
    int temperature = 6503, tint = 1000;
    call(lib().kelvo_get_TempTint, handle, &temperature, &tint);
    emit sendEvent(EventTint, tint);
    emit sendEvent(EventTemperature, temperature);
}

void KvUCamera::onDeviceError()
{
    // The control panel keeps camera-library cameras open on errors; it reports.
    emit sendEvent(EventError, ErrorDevice);
}

void KvUCamera::onLiveFrame()
{
    if (call(lib().kelvo_PullImagePtr, handle, 0, &previous) < 0)
        return; // nothing was lent, nothing is given back
    std::swap(displayed, previous);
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
    if (frameData && !isStitchOrEdfActive())
        writeVideoFrame(frameData, w, h);

    KvCameraHost *host = cameraHost();
    const int view = host->currentViewType();
    if (view >= 0 && view != viewImage)
        host->showSdkImage(&displayed);

    // A frame of another size (one already under way when the size changed) is
    // shown and given back.
    if (!frameData) {
        returnFrameBuffer(&previous);
        return;
    }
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
    if (wide && (sequence || (snapAtPreviewResolution() && (snapPending || capturePending))))
        scaleToBitDepth(picture16, w, h, pixelFormatBits(displayed.formatCode), 48);
    const void *picture = wide ? static_cast<const void *>(picture16) : frameData;
    const QImage::Format format = wide ? QImage::Format_RGBX64 : QImage::Format_RGB888;
    if (snapAtPreviewResolution()) {
        saveSnapFrame(picture, w, h, format);
        emitCapturedImage(picture, w, h, format);
    }
    if (triggerMode) {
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
    SdkImageRecord still;
    std::memset(&still, 0, sizeof(still));
    if (call(lib().kelvo_PullImagePtr, handle, 1, &still) < 0)
        return;
    const QSize size = recordSize(still);
    const bool wide = frameHeader.biBitCount > 24 && still.picture16;
    if (wide)
        scaleToBitDepth(const_cast<uint16_t *>(still.picture16), size.width(), size.height(),
                        pixelFormatBits(still.formatCode), 48);
    if (!snapAtPreviewResolution()) {
        const void *picture = wide ? static_cast<const void *>(still.picture16) : still.picture8;
        const QImage::Format format = wide ? QImage::Format_RGBX64 : QImage::Format_RGB888;
        saveSnapFrame(picture, size.width(), size.height(), format);
        emitCapturedImage(picture, size.width(), size.height(), format);
    }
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
    const QSize size = recordSize(displayed);
    if (frameHeader.biBitCount > 24 && displayed.picture16)
        return frameToImage(displayed.picture16, size.width(), size.height(),
                            QImage::Format_RGBX64);
    return heldPicture8();
}

void KvUCamera::requestStill(std::atomic<bool> &pending)
{
    pending = true;
    if (snapAtPreviewResolution())
        return; // the next live frame serves it
    const SdkResult status =
        call(lib().kelvo_SnapV2, handle, int(currentParams[ParamResSnap].value), 1,
             frameHeader.biBitCount > 24 ? 1 : 0, 0);
    if (status < 0) {
        pending = false;
        emit sendEvent(EventError, ErrorSnapshot);
    }
}

void KvUCamera::snap(int)
{
    if (!handle)
        return;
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
    if (host->currentViewType() != 0)
        return;
    const QImage image = heldPicture8();
    host->showFrame(image.constBits(), image.width(), image.height());
    host->fitCurrentView();
}

void KvUCamera::rewriteTriggerIo()
{
    // Models with IO lines that trigger externally lose these across a restart.
    if (!hasIoLines() || !(record.model->flags & KELVO_FLAG_TRIGGER_EXT))
        return;
    call(lib().kelvo_IoControl, handle, 0u, unsigned(KelvoIoTriggerSource),
         int(currentParams[ParamTriggerSource].value), static_cast<int *>(nullptr));
    call(lib().kelvo_IoControl, handle, 0u, unsigned(KelvoIoBurstCount),
         int(currentParams[ParamTriggerNum].value), static_cast<int *>(nullptr));
    call(lib().kelvo_put_ExpoTime, handle, uint32_t(currentParams[ParamTrigger].value));
}

bool KvUCamera::stopAndResize(const std::function<SdkResult()> &change)
{
    if (call(lib().kelvo_Stop, handle) != 0) {
        emit sendEvent(EventError, ErrorStreamRestart);
        return false;
    }
    resetStreamCounters();
    int w = 0, h = 0;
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
    call(lib().kelvo_put_Option, handle, unsigned(KelvoOptionFrameRateLimit),
         triggerMode ? 0 : frameRateLimit(frameHeader.biWidth, frameHeader.biHeight));
    updateFrameGeometry();
    if (dfc) {
        // The dark frame belongs to the old size.
        emit sendEvent(EventDfcReset, 0);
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
    if (triggerMode) {
        showHeldPictureInView();
        rewriteTriggerIo();
    }
    streamClock.start();
}

void KvUCamera::onCurPreviewResIndexChanged(int index)
{
    if (!handle || index < 0 || index == currentParams[ParamResPre].value)
        return;
    currentParams[ParamResPre].value = index;
    if (!resolutionCountsEqual)
        currentParams[ParamResSnap].value = index;
    if (!stopAndResize([&] { return call(lib().kelvo_put_eSize, handle, index); }))
        return;
    emit sendEvent(EventStreamStarted, 0);
    if (!restartResized())
        return;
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
    if (valueIndex >= binningValues.size() || methodIndex >= binningMethods.size())
        return;
    const QByteArray value = binningValues.at(valueIndex).toLatin1();
    const QByteArray method = binningMethods.at(methodIndex).toLatin1();
    if (!stopAndResize([&] {
            return call(lib().kelvo_put_Binning, handle, value.constData(), method.constData());
        }))
        return;
    currentParams[ParamHBinningValue].value = valueIndex;
    currentParams[ParamHBinningMethod].value = methodIndex;
    if (!restartResized())
        return;
    emit sendEvent(EventStreamStarted, 0);
    resumeAfterRestart();
}

// ---- trigger mode ------------------------------------------------------------

void KvUCamera::stopTriggerTimer()
{
    if (triggerTimerId != 0)
        killTimer(triggerTimerId);
    triggerTimerId = 0;
}

void KvUCamera::onCaptureModeChanged(bool videoMode)
{
    if (!handle || !currentParams[ParamTrigger].valid)
        return;
    frameCount = 0;
    triggeredFrames = 0;
    if (videoMode) {
        triggerMode = 0;
        stopTriggerTimer();
        call(lib().kelvo_put_Option, handle, unsigned(KelvoOptionFrameRateLimit),
             frameRateLimit(frameHeader.biWidth, frameHeader.biHeight));
        call(lib().kelvo_put_Option, handle, unsigned(KelvoOptionTrigger), 0);
        call(lib().kelvo_put_ExpoTime, handle, uint32_t(currentParams[ParamExpTime].value));
        call(lib().kelvo_put_AutoExpoEnable, handle, int(currentParams[ParamAexp].value));
        return;
    }
    triggerMode = 1;
    call(lib().kelvo_put_Option, handle, unsigned(KelvoOptionFrameRateLimit), 0);
    call(lib().kelvo_put_AutoExpoEnable, handle, 0);
    const bool external = hasIoLines() ? (record.model->flags & KELVO_FLAG_TRIGGER_EXT) != 0
                                       : currentParams[ParamTriggerSource].value != 0;
    const int mode = external ? 2 : 1;
    call(lib().kelvo_put_Option, handle, unsigned(KelvoOptionTrigger), mode);
    // The IO-line options of the trigger dialog are written here once trigger and
    // IO control are in place.
    if (hasIoLines() && mode == 2) {
        call(lib().kelvo_IoControl, handle, 0u, unsigned(KelvoIoTriggerSource),
             int(currentParams[ParamTriggerSource].value), static_cast<int *>(nullptr));
        call(lib().kelvo_IoControl, handle, 0u, unsigned(KelvoIoBurstCount),
             int(currentParams[ParamTriggerNum].value), static_cast<int *>(nullptr));
        call(lib().kelvo_put_ExpoTime, handle, uint32_t(currentParams[ParamTrigger].value));
    }
}

void KvUCamera::onEventTrigger(eTriggerType type)
{
    if (!handle || !triggerMode || !currentParams[ParamTrigger].valid ||
        currentParams[ParamTrigger].value == 0)
        return;
    triggerCommand = type;
    stopTriggerTimer();
    const uint32_t exposure = uint32_t(currentParams[ParamTrigger].value);
    const bool burst = currentParams[ParamTriggerNum].valid;
    switch (type) {
    case TriggerStop:
        call(lib().kelvo_Trigger, handle, uint16_t(0));
        return;
    case TriggerSingle:
        call(lib().kelvo_put_ExpoTime, handle, exposure);
        call(lib().kelvo_Trigger, handle, uint16_t(1));
        return;
    case TriggerSequence:
        call(lib().kelvo_put_ExpoTime, handle, exposure);
        triggeredFrames = 0;
        if (burst)
            call(lib().kelvo_Trigger, handle, uint16_t(currentParams[ParamTriggerNum].value));
        break;
    case TriggerLoop:
        call(lib().kelvo_put_ExpoTime, handle, exposure);
        if (burst)
            call(lib().kelvo_Trigger, handle, uint16_t(KELVO_TRIGGER_CONTINUOUS));
        break;
    }
    if (!burst) {
        // The camera cannot give a burst itself: trigger one frame per tick.
        triggerTimerId = startTimer(int(exposure / 1000 + 500));
        call(lib().kelvo_Trigger, handle, uint16_t(1));
    }
}

void KvUCamera::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != triggerTimerId || triggerTimerId == 0) {
        KvCamera::timerEvent(event);
        return;
    }
    if (triggerCommand != TriggerSequence && triggerCommand != TriggerLoop)
        return;
    if (call(lib().kelvo_Trigger, handle, uint16_t(1)) < 0) {
        stopTriggerTimer();
        emit sendEvent(EventTriggerDone, 0);
    }
}

void KvUCamera::onTriggerTimeChanged(qulonglong microseconds)
{
    CameraParamEntry &trigger = currentParams[ParamTrigger];
    if (!handle || !triggerMode || !trigger.valid)
        return;
    int mode = 0;
    call(lib().kelvo_get_Option, handle, unsigned(KelvoOptionTrigger), &mode);
    const bool external = hasIoLines() ? mode == 2 : currentParams[ParamTriggerSource].value != 0;
    const bool outside = qint64(microseconds) < trigger.min || qint64(microseconds) > trigger.max;
    if (external && outside) {
        emit sendEvent(EventWarning, WarningExposureRange);
        return;
    }
    trigger.value = qint64(microseconds);
    if (currentParams[ParamTriggerSource].value != softwareSource())
        call(lib().kelvo_put_ExpoTime, handle, uint32_t(microseconds));
}

void KvUCamera::onTriggerSourceChanged(int index)
{
    if (!handle || !triggerMode || !currentParams[ParamTriggerSource].valid)
        return;
    stopTriggerTimer();
    currentParams[ParamTriggerSource].value = index;
    if (hasIoLines()) {
        int mode = 0;
        call(lib().kelvo_get_Option, handle, unsigned(KelvoOptionTrigger), &mode);
        if (mode == 2)
            call(lib().kelvo_IoControl, handle, 0u, unsigned(KelvoIoTriggerSource), index,
                 static_cast<int *>(nullptr));
    } else {
        call(lib().kelvo_put_Option, handle, unsigned(KelvoOptionTrigger), index != 0 ? 2 : 1);
    }
}

void KvUCamera::onTriggerNumberChanged(int frames)
{
    if (!handle || !triggerMode)
        return;
    CameraParamEntry &num = currentParams[ParamTriggerNum];
    num.value = std::clamp<int64_t>(frames, num.min, num.max);
    if (currentParams[ParamTriggerSource].value != softwareSource())
        call(lib().kelvo_IoControl, handle, 0u, unsigned(KelvoIoBurstCount), int(num.value),
             static_cast<int *>(nullptr));
}
