// C entry points of the simulated camera library: each looks up the handle and
// hands the call to its SimDevice. Handles are checked, so a closed or foreign
// handle gets E_INVALIDARG instead of touching freed memory.
#include "kelvo.h"
#include "kelvosim.h"
#include "simbus.h"
#include "simclock.h"
#include "simdevice.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>

#define KELVO_EXPORT_NAME(suffix) Kelvo_##suffix

namespace {

struct Registry
{
    std::mutex mutex;
    uintptr_t lastHandle = 0; // handles count up, so a closed one never names a new camera
    std::map<KelvoHandle, std::shared_ptr<SimDevice>> devices;

    ~Registry()
    {
        // Library unload with cameras still open: stop their threads first.
        std::map<KelvoHandle, std::shared_ptr<SimDevice>> left;
        {
            std::lock_guard<std::mutex> lock(mutex);
            left.swap(devices);
        }
        for (auto &d : left)
            d.second->close();
    }
};

Registry &registry()
{
    static Registry r;
    return r;
}

std::shared_ptr<SimDevice> device(KelvoHandle h)
{
    Registry &r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    const auto it = r.devices.find(h);
    return it == r.devices.end() ? nullptr : it->second;
}

template <class F> SdkResult with(KelvoHandle h, F &&f)
{
    const std::shared_ptr<SimDevice> d = device(h);
    return d ? f(*d) : E_INVALIDARG;
}

SdkResult getInt(KelvoHandle h, SimParam p, int *v)
{
    return with(h, [&](SimDevice &d) { return d.get(p, v); });
}
SdkResult putInt(KelvoHandle h, SimParam p, int v)
{
    return with(h, [&](SimDevice &d) { return d.put(p, v); });
}
template <class T> SdkResult getAs(KelvoHandle h, SimParam p, T *out)
{
    if (!out)
        return E_POINTER;
    int v = 0;
    const SdkResult hr = getInt(h, p, &v);
    if (SDK_SUCCEEDED(hr))
        *out = T(v);
    return hr;
}

} // namespace

SDK_EXPORT const char *DllPrefix(void)
{
    return "Kelvo";
}

SDK_EXPORT unsigned DllEnumCamera(SdkDeviceRecord *devices)
{
    return SimBus::instance().enumerate(devices);
}

SDK_EXPORT void DllputPrivateFlag(unsigned, unsigned) {}

SDK_EXPORT KelvoHandle Kelvo_Open(const char16_t *idText)
{
    if (!idText)
        return nullptr;
    std::u16string text;
    for (size_t i = 0; idText[i] && i < KELVO_OPEN_TEXT_BYTES / 2; ++i)
        text.push_back(idText[i]);
    SimCameraConfig camera;
    unsigned seed = 1;
    bool noise = true;
    if (!SimBus::instance().claim(text, &camera, &seed, &noise))
        return nullptr;
    auto d = std::make_shared<SimDevice>(camera, seed, noise);
    d->launch();
    Registry &r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    const KelvoHandle h = reinterpret_cast<KelvoHandle>((++r.lastHandle) << 4);
    r.devices[h] = d;
    return h;
}

SDK_EXPORT void Kelvo_Close(KelvoHandle h)
{
    std::shared_ptr<SimDevice> d;
    {
        Registry &r = registry();
        std::lock_guard<std::mutex> lock(r.mutex);
        const auto it = r.devices.find(h);
        if (it == r.devices.end())
            return;
        d = it->second;
        r.devices.erase(it);
    }
    d->close();
}

SDK_EXPORT SdkResult Kelvo_StartPullModeWithCallback(KelvoHandle h, SdkEventCallback callback, void *context)
{
    return with(h, [&](SimDevice &d) { return d.start(callback, context); });
}
SDK_EXPORT SdkResult Kelvo_Stop(KelvoHandle h)
{
    return with(h, [&](SimDevice &d) { return d.stop(); });
}
SDK_EXPORT SdkResult Kelvo_PullImage(KelvoHandle, void *, int, unsigned *, unsigned *)
{
    return E_NOTIMPL;
}
SDK_EXPORT SdkResult Kelvo_PullStillImage(KelvoHandle, void *, int, unsigned *, unsigned *)
{
    return E_NOTIMPL;
}
SDK_EXPORT SdkResult Kelvo_PullStillImageV2(KelvoHandle, void *, int, int, unsigned *, unsigned *)
{
    return E_NOTIMPL;
}
SDK_EXPORT SdkResult Kelvo_PullImagePtr(KelvoHandle h, int still, SdkImageRecord *image)
{
    return with(h, [&](SimDevice &d) { return d.pull(still, image); });
}
SDK_EXPORT SdkResult Kelvo_PushImagePtr(KelvoHandle h, uint32_t ticket)
{
    return with(h, [&](SimDevice &d) { return d.push(ticket); });
}
SDK_EXPORT SdkResult Kelvo_Snap(KelvoHandle h, int resolutionIndex)
{
    return with(h, [&](SimDevice &d) { return d.snap(resolutionIndex, 1, false); });
}
SDK_EXPORT SdkResult Kelvo_SnapV2(KelvoHandle h, int resolutionIndex, int count, int highBitDepth, int)
{
    return with(h, [&](SimDevice &d) { return d.snap(resolutionIndex, count, highBitDepth != 0); });
}
SDK_EXPORT SdkResult Kelvo_put_Size(KelvoHandle h, int width, int height)
{
    return with(h, [&](SimDevice &d) { return d.putSize(width, height); });
}
SDK_EXPORT SdkResult Kelvo_get_Size(KelvoHandle h, int *width, int *height)
{
    return with(h, [&](SimDevice &d) { return d.size(width, height, false); });
}
SDK_EXPORT SdkResult Kelvo_get_FinalSize(KelvoHandle h, int *width, int *height)
{
    return with(h, [&](SimDevice &d) { return d.size(width, height, true); });
}
SDK_EXPORT SdkResult Kelvo_put_eSize(KelvoHandle h, int index)
{
    return putInt(h, SimParam::ResIndex, index);
}
SDK_EXPORT SdkResult Kelvo_get_eSize(KelvoHandle h, int *index)
{
    return getInt(h, SimParam::ResIndex, index);
}
SDK_EXPORT SdkResult Kelvo_get_ResolutionRatio(KelvoHandle h, int index, int *denominator, int *numerator)
{
    return with(h, [&](SimDevice &d) { return d.resolutionRatio(index, denominator, numerator); });
}
SDK_EXPORT SdkResult Kelvo_get_AutoExpoEnable(KelvoHandle h, int *enable)
{
    return getInt(h, SimParam::AutoExpo, enable);
}
SDK_EXPORT SdkResult Kelvo_put_AutoExpoEnable(KelvoHandle h, int enable)
{
    return putInt(h, SimParam::AutoExpo, enable ? 1 : 0);
}
SDK_EXPORT SdkResult Kelvo_get_AutoExpoTarget(KelvoHandle h, uint16_t *target)
{
    return getAs(h, SimParam::AutoExpoTarget, target);
}
SDK_EXPORT SdkResult Kelvo_put_AutoExpoTarget(KelvoHandle h, uint16_t target)
{
    return putInt(h, SimParam::AutoExpoTarget, target);
}
SDK_EXPORT SdkResult Kelvo_get_ExpoTime(KelvoHandle h, uint32_t *microseconds)
{
    return getAs(h, SimParam::ExpoTime, microseconds);
}
SDK_EXPORT SdkResult Kelvo_put_ExpoTime(KelvoHandle h, uint32_t microseconds)
{
    return microseconds > 0x7FFFFFFFu ? E_INVALIDARG : putInt(h, SimParam::ExpoTime, int(microseconds));
}
SDK_EXPORT SdkResult Kelvo_get_ExpTimeRange(KelvoHandle h, uint32_t *mn, uint32_t *mx, uint32_t *def)
{
    return with(h, [&](SimDevice &d) { return d.exposureRange(mn, mx, def); });
}
SDK_EXPORT SdkResult Kelvo_get_ExpoAGain(KelvoHandle h, uint16_t *gain)
{
    return getAs(h, SimParam::ExpoGain, gain);
}
SDK_EXPORT SdkResult Kelvo_put_ExpoAGain(KelvoHandle h, uint16_t gain)
{
    return putInt(h, SimParam::ExpoGain, gain);
}
SDK_EXPORT SdkResult Kelvo_get_ExpoAGainRange(KelvoHandle h, uint16_t *mn, uint16_t *mx, uint16_t *def)
{
    return with(h, [&](SimDevice &d) { return d.gainRange(mn, mx, def); });
}
SDK_EXPORT SdkResult Kelvo_AwbOnce(KelvoHandle h, SdkWhiteBalanceCallback callback, void *context)
{
    return with(h, [&](SimDevice &d) { return d.awbOnce(callback, context); });
}
SDK_EXPORT SdkResult Kelvo_AbbOnce(KelvoHandle h, SdkBlackBalanceCallback callback, void *context)
{
    return with(h, [&](SimDevice &d) { return d.abbOnce(callback, context); });
}
SDK_EXPORT SdkResult Kelvo_put_TempTint(KelvoHandle h, int temperature, int tint)
{
    return with(h, [&](SimDevice &d) {
        int oldTemp = 0;
        SdkResult hr = d.get(SimParam::Temp, &oldTemp);
        if (SDK_FAILED(hr) || SDK_FAILED(hr = d.put(SimParam::Temp, temperature)))
            return hr;
        hr = d.put(SimParam::Tint, tint);
        if (SDK_FAILED(hr))
            d.put(SimParam::Temp, oldTemp); // both or neither
        return hr;
    });
}
SDK_EXPORT SdkResult Kelvo_get_TempTint(KelvoHandle h, int *temperature, int *tint)
{
    const SdkResult hr = getInt(h, SimParam::Temp, temperature);
    return SDK_FAILED(hr) ? hr : getInt(h, SimParam::Tint, tint);
}
SDK_EXPORT SdkResult Kelvo_put_BlackBalance(KelvoHandle h, const uint16_t *rgb)
{
    return with(h, [&](SimDevice &d) { return d.putBlackBalance(rgb); });
}
SDK_EXPORT SdkResult Kelvo_get_BlackBalance(KelvoHandle h, uint16_t *rgb)
{
    return with(h, [&](SimDevice &d) { return d.getBlackBalance(rgb); });
}

#define KELVO_INT_PROPERTY(name, param)                                                                 \
    SDK_EXPORT SdkResult Kelvo_put_##name(KelvoHandle h, int value) { return putInt(h, param, value); }  \
    SDK_EXPORT SdkResult Kelvo_get_##name(KelvoHandle h, int *value) { return getInt(h, param, value); }
KELVO_INT_PROPERTY(Hue, SimParam::Hue)
KELVO_INT_PROPERTY(Saturation, SimParam::Saturation)
KELVO_INT_PROPERTY(Brightness, SimParam::Brightness)
KELVO_INT_PROPERTY(Contrast, SimParam::Contrast)
KELVO_INT_PROPERTY(Gamma, SimParam::Gamma)
KELVO_INT_PROPERTY(Chrome, SimParam::Chrome)
KELVO_INT_PROPERTY(VFlip, SimParam::VFlip)
KELVO_INT_PROPERTY(HFlip, SimParam::HFlip)
KELVO_INT_PROPERTY(HZ, SimParam::Hz)
KELVO_INT_PROPERTY(Mode, SimParam::Mode)
#undef KELVO_INT_PROPERTY

SDK_EXPORT SdkResult Kelvo_put_Speed(KelvoHandle h, uint16_t level)
{
    return putInt(h, SimParam::Speed, level);
}
SDK_EXPORT SdkResult Kelvo_get_Speed(KelvoHandle h, uint16_t *level)
{
    return getAs(h, SimParam::Speed, level);
}
SDK_EXPORT SdkResult Kelvo_get_FanMaxSpeed(KelvoHandle h)
{
    return with(h, [&](SimDevice &d) {
        return d.model().hasFlag(KELVO_FLAG_FAN) ? SdkResult(d.model().record.maxFanLevel) : E_NOTIMPL;
    });
}
SDK_EXPORT SdkResult Kelvo_get_MaxSpeed(KelvoHandle h)
{
    return with(h, [&](SimDevice &d) { return SdkResult(d.model().record.maxSpeedLevel); });
}
SDK_EXPORT SdkResult Kelvo_get_MaxBitDepth(KelvoHandle h)
{
    return with(h, [&](SimDevice &d) { return SdkResult(d.model().maxBitDepth); });
}
SDK_EXPORT SdkResult Kelvo_get_PixelFormatSupport(KelvoHandle h, int index)
{
    return with(h, [&](SimDevice &d) { return d.pixelFormatSupport(index); });
}
SDK_EXPORT const char *Kelvo_get_PixelFormatName(int code)
{
    return simPixelFormatName(code);
}

#define KELVO_RECT_ENTRIES(name, which)                                                          \
    SDK_EXPORT SdkResult Kelvo_put_##name(KelvoHandle h, const SdkRect *rect)                    \
    {                                                                                            \
        return with(h, [&](SimDevice &d) { return d.putRect(which, rect); });                    \
    }                                                                                            \
    SDK_EXPORT SdkResult Kelvo_get_##name(KelvoHandle h, SdkRect *rect)                          \
    {                                                                                            \
        return with(h, [&](SimDevice &d) { return d.getRect(which, rect); });                    \
    }
KELVO_RECT_ENTRIES(AWBAuxRect, 0)
KELVO_RECT_ENTRIES(ABBAuxRect, 1)
KELVO_RECT_ENTRIES(AEAuxRect, 2)
#undef KELVO_RECT_ENTRIES

SDK_EXPORT SdkResult Kelvo_put_Temperature(KelvoHandle h, int16_t tenths)
{
    return with(h, [&](SimDevice &d) { return d.putTemperature(tenths); });
}
SDK_EXPORT SdkResult Kelvo_get_Temperature(KelvoHandle h, int16_t *tenths)
{
    return with(h, [&](SimDevice &d) { return d.getTemperature(tenths); });
}
SDK_EXPORT SdkResult Kelvo_put_LevelRange(KelvoHandle h, const uint16_t *lows, const uint16_t *highs)
{
    return with(h, [&](SimDevice &d) { return d.putLevels(lows, highs); });
}
SDK_EXPORT SdkResult Kelvo_get_LevelRange(KelvoHandle h, uint16_t *lows, uint16_t *highs)
{
    return with(h, [&](SimDevice &d) { return d.getLevels(lows, highs); });
}
SDK_EXPORT SdkResult Kelvo_LevelRangeAuto(KelvoHandle h)
{
    return with(h, [&](SimDevice &d) { return d.autoLevels(); });
}
SDK_EXPORT SdkResult Kelvo_GetHistogram(KelvoHandle h, SdkHistogramCallback callback, void *context)
{
    return with(h, [&](SimDevice &d) { return d.setHistogramCallback(callback, context); });
}
SDK_EXPORT SdkResult Kelvo_put_Option(KelvoHandle h, unsigned option, int value)
{
    return with(h, [&](SimDevice &d) { return d.putOption(option, value); });
}
SDK_EXPORT SdkResult Kelvo_get_Option(KelvoHandle h, unsigned option, int *value)
{
    return with(h, [&](SimDevice &d) { return d.getOption(option, value); });
}
SDK_EXPORT SdkResult Kelvo_put_Roi(KelvoHandle, unsigned, unsigned, unsigned, unsigned)
{
    return E_NOTIMPL;
}
SDK_EXPORT SdkResult Kelvo_get_Roi(KelvoHandle, unsigned *, unsigned *, unsigned *, unsigned *)
{
    return E_NOTIMPL;
}
SDK_EXPORT SdkResult Kelvo_Trigger(KelvoHandle h, uint16_t count)
{
    return with(h, [&](SimDevice &d) { return d.trigger(count); });
}
SDK_EXPORT SdkResult Kelvo_IoControl(KelvoHandle h, unsigned line, unsigned type, int value, int *out)
{
    return with(h, [&](SimDevice &d) { return d.ioControl(line, type, value, out); });
}
SDK_EXPORT SdkResult Kelvo_GigeEnable(SdkHotPlugCallback callback, void *context)
{
    SimBus::instance().setHotPlug(0, callback, context);
    return S_OK;
}
SDK_EXPORT SdkResult Kelvo_CtiEnable(SdkHotPlugCallback callback, void *context, int)
{
    SimBus::instance().setHotPlug(1, callback, context);
    return S_OK;
}
SDK_EXPORT SdkResult Kelvo_FfcOnce(KelvoHandle h)
{
    return with(h, [&](SimDevice &d) { return d.correctionOnce(false); });
}
SDK_EXPORT SdkResult Kelvo_FpncOnce(KelvoHandle h)
{
    return with(h, [&](SimDevice &d) { return d.correctionOnce(true); });
}
SDK_EXPORT SdkResult Kelvo_get_FrameRate(KelvoHandle h, unsigned *frames, unsigned *ms, unsigned *total)
{
    return with(h, [&](SimDevice &d) { return d.frameRate(frames, ms, total); });
}
SDK_EXPORT SdkResult Kelvo_get_FocusMotor(KelvoHandle h, KelvoFocusMotor *motor)
{
    return with(h, [&](SimDevice &d) { return d.focusMotor(motor); });
}
SDK_EXPORT SdkResult Kelvo_put_Binning(KelvoHandle h, const char *value, const char *method)
{
    return with(h, [&](SimDevice &d) { return d.putBinning(value, method); });
}
SDK_EXPORT SdkResult Kelvo_get_Binning(KelvoHandle h, const char **value, const char **method)
{
    return with(h, [&](SimDevice &d) { return d.binning(value, method); });
}
SDK_EXPORT SdkResult Kelvo_get_BinningNumber(KelvoHandle h)
{
    return with(h, [&](SimDevice &d) { return d.binningCount(); });
}
SDK_EXPORT SdkResult Kelvo_get_BinningValue(KelvoHandle h, int index, const char **text)
{
    return with(h, [&](SimDevice &d) { return d.binningText(false, index, text); });
}
SDK_EXPORT SdkResult Kelvo_get_BinningMethod(KelvoHandle h, int index, const char **text)
{
    return with(h, [&](SimDevice &d) { return d.binningText(true, index, text); });
}
SDK_EXPORT SdkResult Kelvo_export_Cfg(KelvoHandle h, const char *path)
{
    return with(h, [&](SimDevice &d) { return d.exportConfig(path); });
}

// Test hooks.
SDK_EXPORT void KelvoSim_SetManualClock(int manual)
{
    SimClock::instance().setManual(manual != 0);
}
SDK_EXPORT void KelvoSim_AdvanceClock(uint64_t microseconds)
{
    SimClock::instance().advance(microseconds);
}
SDK_EXPORT uint64_t KelvoSim_Now(void)
{
    return SimClock::instance().nowUs();
}

// Every entry of the list exists with the type the program binds.
#define KELVO_CHECK_PREFIXED(ret, suffix, params)                                                       \
    static_assert(std::is_same<decltype(&KELVO_EXPORT_NAME(suffix)), PFN_kelvo_##suffix>::value, #suffix);
#define KELVO_CHECK_PLAIN(ret, name, params) static_assert(std::is_same<decltype(&name), PFN_##name>::value, #name);
KELVO_ENTRIES(KELVO_CHECK_PREFIXED, KELVO_CHECK_PLAIN)
static_assert(std::is_same<decltype(&DllPrefix), PFN_DllPrefix>::value, "DllPrefix");

namespace {
#define KELVO_COUNT_ONE(ret, name, params) +1
constexpr int entryCount = 0 KELVO_ENTRIES(KELVO_COUNT_ONE, KELVO_COUNT_ONE);
#undef KELVO_COUNT_ONE
static_assert(entryCount == KELVO_ENTRY_COUNT, "every bound entry is listed once");
} // namespace
