// The camera-library camera's trigger and IO side: video or trigger mode, software
// triggers (with a repeat timer for cameras that cannot give a burst themselves), the
// IO-line options, flat-field and fixed-pattern-noise captures, the one-shot white and
// black balance, the histogram and its level range, and the configuration export.
//
// In trigger mode the current command moves stop / single / sequence / loop; the
// repeat timer lives only for a sequence or loop on a camera without its own burst and
// stops on a new command, a source change, the end of a software sequence or a refused
// tick.
#include "camera/kvucamera.h"

#include "base/shellcodes.h"
#include "camera/kvcamerahost.h"
#include "camera/kvucamerasdk.h"

#include <QTimerEvent>

#include <algorithm>

using kvu::call;
using kvu::getOption;
using kvu::lib;
using kvu::putOption;

namespace {

// Trigger mode of option 11.
constexpr int modeVideo = 0;
constexpr int modeSoftware = 1;
constexpr int modeExternal = 2;

// The IO options in the order they are written, each with the line it applies to
// (the selected one, or line 0) and the field it takes.
const struct IoWrite
{
    KelvoIoControl type;
    bool selectedLine;
    // Null for the debouncer, whose value applyIoControl picks from two fields.
    int32_t TriggerIoOptions::*field;
} ioWrites[] = {
    {KelvoIoGpioMode, true, &TriggerIoOptions::gpioMode},
    {KelvoIoOutputInverter, true, &TriggerIoOptions::outputInverter},
    {KelvoIoInputActivation, true, &TriggerIoOptions::inputActivation},
    {KelvoIoStrobeDuration, false, &TriggerIoOptions::strobeDuration},
    {KelvoIoDebouncer, true, nullptr}, // by the kind of the selected line
    {KelvoIoCounterSource, true, &TriggerIoOptions::counterSource},
    {KelvoIoCounterValue, false, &TriggerIoOptions::counterValue},
    {KelvoIoOutputMode, true, &TriggerIoOptions::outputMode},
    {KelvoIoUserValue, false, &TriggerIoOptions::userValue},
    {KelvoIoStrobeDelayMode, false, &TriggerIoOptions::strobeDelayMode},
    {KelvoIoStrobeDelay, false, &TriggerIoOptions::strobeDelay},
    {KelvoIoTriggerDelay, false, &TriggerIoOptions::triggerDelay},
    {KelvoIoPsSelect, true, &TriggerIoOptions::psSelect},
};

// Line 2 is the GPIO line; the others are isolated inputs.
constexpr int gpioLine = 2;

// Writes one IO option. A library without the entry gives E_NOTIMPL through call, and the callers
// here go on without looking at the result.
SdkResult ioControl(KelvoHandle h, int line, KelvoIoControl type, int value)
{
    return call(lib().kelvo_IoControl, h, unsigned(line), unsigned(type), value,
                static_cast<int *>(nullptr));
}

// The device's exposure takes 32 bits of microseconds.
uint32_t exposureBits(int64_t microseconds)
{
    // Clamping before the cast keeps a long exposure long: 5000000000 becomes 4294967295, where a
    // bare cast would wrap it to 705032704. Negative values become 0.
    return uint32_t(std::clamp<int64_t>(microseconds, 0, UINT32_MAX));
}

} // namespace

// ---- video and trigger mode --------------------------------------------------

void KvUCamera::stopTriggerTimer()
{
    // Id 0 stands for no timer, so a call with none running does nothing.
    if (triggerTimerId != 0)
        killTimer(triggerTimerId);
    triggerTimerId = 0;
}

// Without IO lines the stored source decides, and an index other than 0 is external. With IO lines
// the device is asked for its trigger mode, since there the mode comes from a model flag and not
// from the source.
bool KvUCamera::externalTrigger()
{
    if (!hasIoLines())
        return currentParams[ParamTriggerSource].value != 0;
    // Starting from video mode makes the answer false when the library has no option entry, as the
    // read then leaves mode alone.
    int mode = modeVideo;
    getOption(handle, KelvoOptionTrigger, &mode);
    return mode == modeExternal;
}

// The two modes keep separate exposures, ParamExpTime for video and ParamTrigger for triggered
// frames, so the return to video has to write the video exposure and the auto-exposure setting
// again. A camera without a valid ParamTrigger is left as it is.
void KvUCamera::onCaptureModeChanged(bool videoMode)
{
    if (!handle || !currentParams[ParamTrigger].valid)
        return;
    frameCount = 0;
    triggeredFrames = 0;
    if (videoMode) {
        triggerMode = 0;
        // A running repeat timer would go on triggering in video mode, since timerEvent does not
        // look at triggerMode.
        stopTriggerTimer();
        putOption(handle, KelvoOptionFrameRateLimit,
                  frameRateLimit(frameHeader.biWidth, frameHeader.biHeight));
        putOption(handle, KelvoOptionTrigger, modeVideo);
        call(lib().kelvo_put_ExpoTime, handle, exposureBits(currentParams[ParamExpTime].value));
        call(lib().kelvo_put_AutoExpoEnable, handle, int(currentParams[ParamAexp].value));
        return;
    }
    triggerMode = 1;
    putOption(handle, KelvoOptionFrameRateLimit, 0);
    // Auto exposure would otherwise alter the exposure time that the trigger commands write.
    call(lib().kelvo_put_AutoExpoEnable, handle, 0);
    // With IO lines the model's external-trigger flag picks the mode, and rewriteTriggerIo sends
    // the source index separately. Without them the source index itself picks the mode.
    const bool external = hasIoLines() ? (modelFlags() & KELVO_FLAG_TRIGGER_EXT) != 0
                                       : currentParams[ParamTriggerSource].value != 0;
    const int mode = external ? modeExternal : modeSoftware;
    putOption(handle, KelvoOptionTrigger, mode);
    // The host's IO options go out first, then the source, burst count and exposure, which are not
    // in the ioWrites table.
    applyIoControl(cameraHost()->triggerIoOptions());
    if (hasIoLines() && mode == modeExternal)
        rewriteTriggerIo();
}

// Sends the stored source, burst count and trigger exposure on entering external mode, since the
// change handlers can store these values without writing them.
void KvUCamera::rewriteTriggerIo()
{
    ioControl(handle, 0, KelvoIoTriggerSource, int(currentParams[ParamTriggerSource].value));
    ioControl(handle, 0, KelvoIoBurstCount, int(currentParams[ParamTriggerNum].value));
    call(lib().kelvo_put_ExpoTime, handle, exposureBits(currentParams[ParamTrigger].value));
}

// Runs a trigger command. A camera with a valid ParamTriggerNum makes a sequence or loop itself
// from one kelvo_Trigger call; otherwise the break out of the switch leads to a timer that asks
// for one frame per tick. Stop and single return earlier and start no timer. In video mode, or
// with a trigger exposure of 0, the command is ignored.
void KvUCamera::onEventTrigger(eTriggerType type)
{
    if (!handle || !triggerMode || !currentParams[ParamTrigger].valid ||
        currentParams[ParamTrigger].value == 0)
        return;
    triggerCommand = type;
    // The old timer ends before the new command, so an earlier loop cannot run on beside it.
    stopTriggerTimer();
    const uint32_t exposure = exposureBits(currentParams[ParamTrigger].value);
    const bool burst = currentParams[ParamTriggerNum].valid;
    switch (type) {
    case TriggerStop:
        // Count 0 ends a burst that the camera is making itself; the repeat timer has already been
        // stopped above.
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
    // The interval is the exposure in milliseconds plus 500, which leaves time for a frame to
    // finish before the next trigger: 20000 microseconds give 520 ms.
    if (!burst) {
        // The camera cannot give a burst itself: trigger one frame per tick.
        triggerTimerId = startTimer(int(exposure / 1000 + 500));
        // The first frame is asked for at once, as the timer's first tick comes a whole interval
        // later.
        call(lib().kelvo_Trigger, handle, uint16_t(1));
    }
}

void KvUCamera::timerEvent(QTimerEvent *event)
{
    // Ticks of other timers on this object must still reach the base class.
    if (event->timerId() != triggerTimerId || triggerTimerId == 0) {
        KvCamera::timerEvent(event);
        return;
    }
    if (triggerCommand != TriggerSequence && triggerCommand != TriggerLoop)
        return;
    // A negative result, which includes E_NOTIMPL from a library without the entry, ends the
    // repeat and reports the run as done.
    if (call(lib().kelvo_Trigger, handle, uint16_t(1)) < 0) {
        stopTriggerTimer();
        emit sendEvent(EventTriggerDone, 0);
    }
}

// Stores the new trigger exposure and writes it at once unless the source is software. In that
// case onEventTrigger writes it with the next single, sequence or loop command.
void KvUCamera::onTriggerTimeChanged(qulonglong microseconds)
{
    CameraParamEntry &trigger = currentParams[ParamTrigger];
    if (!handle || !triggerMode || !trigger.valid)
        return;
    // Beyond 32 bits the device's exposure would wrap round.
    const int64_t us = int64_t(std::min<qulonglong>(microseconds, UINT32_MAX));
    // The range is checked for an external trigger alone. An exposure outside it is refused with a
    // warning, and the old value stays.
    if (externalTrigger() && (us < trigger.min || us > trigger.max)) {
        emit sendEvent(EventWarning, WarningExposureRange);
        return;
    }
    trigger.value = us;
    if (currentParams[ParamTriggerSource].value != softwareSource())
        call(lib().kelvo_put_ExpoTime, handle, uint32_t(us));
}

// Stops a running repeat, then stores the source. With IO lines the mode stays as it is, and the
// index goes to the device if that mode is external. Without them the index changes the mode
// itself: 0 is software, other values are external.
void KvUCamera::onTriggerSourceChanged(int index)
{
    if (!handle || !triggerMode || !currentParams[ParamTriggerSource].valid)
        return;
    stopTriggerTimer();
    currentParams[ParamTriggerSource].value = index;
    if (hasIoLines()) {
        int mode = modeVideo;
        getOption(handle, KelvoOptionTrigger, &mode);
        if (mode == modeExternal)
            ioControl(handle, 0, KelvoIoTriggerSource, index);
    } else {
        putOption(handle, KelvoOptionTrigger, index != 0 ? modeExternal : modeSoftware);
    }
}

// Holds the count within the parameter's range, so with a range of 1 to 100 a request for 500 is
// kept as 100. The device gets it here unless the source is software; a burst sequence reads it
// from ParamTriggerNum when the command is given.
void KvUCamera::onTriggerNumberChanged(int frames)
{
    if (!handle || !triggerMode)
        return;
    CameraParamEntry &num = currentParams[ParamTriggerNum];
    num.value = std::clamp<int64_t>(frames, num.min, num.max);
    if (currentParams[ParamTriggerSource].value != softwareSource())
        ioControl(handle, 0, KelvoIoBurstCount, int(num.value));
}

// ---- IO lines ----------------------------------------------------------------

void KvUCamera::applyIoControl(const TriggerIoOptions &options)
{
    if (!handle || !hasIoLines())
        return;
    // Each write stands alone: a refused option does not keep the later ones from being sent.
    for (const IoWrite &w : ioWrites) {
        int value = 0;
        if (w.field)
            value = options.*w.field;
        else
            value = options.lineSelector == gpioLine ? options.debouncerGpio : options.debouncerIso;
        if (w.type == KelvoIoGpioMode)
            value = value != 0 ? 1 : 0;
        ioControl(handle, w.selectedLine ? options.lineSelector : 0, w.type, value);
    }
}

void KvUCamera::resetIoCounter()
{
    if (handle)
        ioControl(handle, 0, KelvoIoCounterReset, 0);
}

// ---- corrections -------------------------------------------------------------

void KvUCamera::onCaptureFfc(int frames)
{
    if (!handle)
        return;
    // The frame count and the arm flag share one option value, which has to be in place before
    // kelvo_FfcOnce starts the capture.
    putOption(handle, KelvoOptionFfc, int(uint32_t(frames) | KELVO_CORRECTION_ARM));
    call(lib().kelvo_FfcOnce, handle);
}

// Uses the same option as the capture, here as a plain on or off value.
void KvUCamera::onFfcEnabled(bool on)
{
    if (handle)
        putOption(handle, KelvoOptionFfc, on ? 1 : 0);
}

void KvUCamera::onCaptureFpnc(int frames)
{
    if (!handle)
        return;
    // As for the flat field: count and arm flag first, then the capture.
    putOption(handle, KelvoOptionFpnc, int(uint32_t(frames) | KELVO_CORRECTION_ARM));
    call(lib().kelvo_FpncOnce, handle);
}

void KvUCamera::onFpncEnabled(bool on)
{
    if (handle)
        putOption(handle, KelvoOptionFpnc, on ? 1 : 0);
}

// Reads how far a capture has come. The option gives step and total packed in one integer, which
// the two macros take apart. On failure the outputs stay untouched and the event handlers emit
// nothing.
bool KvUCamera::correctionProgress(unsigned option, int *step, int *total)
{
    int progress = -1;
    if (getOption(handle, option, &progress) < 0)
        return false;
    *step = KELVO_PROGRESS_STEP(progress);
    *total = KELVO_PROGRESS_TOTAL(progress);
    return true;
}

// The event brings no numbers with it, so step and total are read back from the option.
void KvUCamera::onFfcEvent()
{
    int step = 0, total = 0;
    if (correctionProgress(KelvoOptionFfc, &step, &total))
        emit ffcCapture(step, total);
}

void KvUCamera::onFpncEvent()
{
    int step = 0, total = 0;
    if (correctionProgress(KelvoOptionFpnc, &step, &total))
        emit fpncCapture(step, total);
}

// ---- one-shot white and black balance ----------------------------------------

void KvUCamera::onWBClicked(bool)
{
    // The library hands this pointer back to awbCallback as its context, which is how the static
    // function finds the camera.
    if (handle)
        call(lib().kelvo_AwbOnce, handle, &KvUCamera::awbCallback, static_cast<void *>(this));
}

void KvUCamera::awbCallback(int temperature, int tint, void *context)
{
    // Library thread: the values go to the GUI thread, where the block is kept and
    // the panels are told. A camera deleted meanwhile drops the call.
    auto *camera = static_cast<KvUCamera *>(context);
    if (!camera)
        return;
    QMetaObject::invokeMethod(
        camera,
        [camera, temperature, tint] { camera->applyOneShotWhiteBalance(temperature, tint); },
        Qt::QueuedConnection);
}

// Runs some time after the callback, so the handle is tested again: the camera may have been
// closed in between. Both values are stored before the events, so a listener that reads the
// parameters finds the new pair.
void KvUCamera::applyOneShotWhiteBalance(int temperature, int tint)
{
    if (!handle)
        return;
    currentParams[ParamWbTint].value = tint;
    currentParams[ParamWbTemp].value = temperature;
    emit sendEvent(EventTint, tint);
    emit sendEvent(EventTemperature, temperature);
}

void KvUCamera::onBBClicked(bool)
{
    // No callback is given for the black balance; onBlackBalanceEvent reads the result from the
    // device.
    if (handle)
        call(lib().kelvo_AbbOnce, handle, static_cast<SdkBlackBalanceCallback>(nullptr),
             static_cast<void *>(this));
}

void KvUCamera::onBlackBalanceEvent()
{
    // Reading into a local copy keeps a failed read from changing blackBalance.
    uint16_t rgb[3] = {blackBalance[0], blackBalance[1], blackBalance[2]};
    if (call(lib().kelvo_get_BlackBalance, handle, rgb) < 0)
        return; // the old values stay
    for (int i = 0; i < 3; ++i) {
        blackBalance[i] = rgb[i];
        // Relies on the red, green and blue entries standing next to each other, in that order,
        // among the parameter indexes.
        currentParams[ParamBlackBalanceR + i].value = rgb[i];
    }
    emit setBbVal(blackBalance);
}

// ---- histogram ---------------------------------------------------------------

void KvUCamera::setHistogramCallback(SdkHistogramCallback callback, void *context)
{
    if (!handle)
        return;
    // A null callback switches the histogram option off, a set one switches it on; either is then
    // passed to the library with its context.
    putOption(handle, KelvoOptionHistogram, callback ? 1 : 0);
    call(lib().kelvo_GetHistogram, handle, callback, context);
}

// Takes four low and four high levels, so both arrays must hold at least four items. They are
// copied to the members first, and the device is given the members.
void KvUCamera::onLevelChanged(ushort *low, ushort *high)
{
    if (!handle || !low || !high)
        return;
    std::copy_n(low, 4, levelLows);
    std::copy_n(high, 4, levelHighs);
    call(lib().kelvo_put_LevelRange, handle, static_cast<const uint16_t *>(levelLows),
         static_cast<const uint16_t *>(levelHighs));
}

// Puts all levels back to the full range 0 to 255, tells the listeners and then writes the same
// levels to the device.
void KvUCamera::onHistDftClicked(bool)
{
    if (!handle)
        return;
    std::fill(std::begin(levelLows), std::end(levelLows), ushort(0));
    std::fill(std::begin(levelHighs), std::end(levelHighs), ushort(255));
    emit histLevelChanged(levelLows, levelHighs);
    call(lib().kelvo_put_LevelRange, handle, static_cast<const uint16_t *>(levelLows),
         static_cast<const uint16_t *>(levelHighs));
}

void KvUCamera::onHistAutoClicked(bool)
{
    if (!handle)
        return;
    call(lib().kelvo_LevelRangeAuto, handle);
    // The fill comes before the read, so a library without the read entry gives the listeners the
    // full range and not the levels of an earlier setting.
    std::fill(std::begin(levelLows), std::end(levelLows), ushort(0));
    std::fill(std::begin(levelHighs), std::end(levelHighs), ushort(255));
    call(lib().kelvo_get_LevelRange, handle, static_cast<uint16_t *>(levelLows),
         static_cast<uint16_t *>(levelHighs));
    emit histLevelChanged(levelLows, levelHighs);
}

// A grey picture is reported as channel 4 whatever index came in: index 1 stays 1 in colour, but
// becomes 4 when the chrome state is on or the model is mono.
void KvUCamera::onCurHistChanneltIndexChanged(int channel)
{
    if (!handle || channel < 0)
        return;
    int mono = 0;
    // If the chrome state cannot be read, the model's mono flag alone decides.
    if (call(lib().kelvo_get_Chrome, handle, &mono) < 0)
        mono = 0;
    const bool grey = mono != 0 || (modelFlags() & KELVO_FLAG_MONO);
    emit sendEvent(EventHistChannel, grey ? 4 : channel);
}

// ---- configuration export ----------------------------------------------------

int KvUCamera::exportConfig(const char *fileName)
{
    // No open camera gives E_INVALIDARG, a library without the export entry E_NOTIMPL; otherwise
    // the library's own result is returned.
    if (!handle)
        return E_INVALIDARG;
    return call(lib().kelvo_export_Cfg, handle, fileName);
}
