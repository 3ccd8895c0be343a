// C entry points of the simulated camera library: each looks up the handle and
// hands the call to its SimDevice. Handles are checked, so a closed or foreign
// handle gets E_INVALIDARG instead of touching freed memory. With the environment
// variable KELVO_TRACE naming a file, every entry call appends one line to it.
#include "kelvo.h"
#include "kelvosim.h"
#include "kelvotrace.h"
#include "simbus.h"
#include "simclock.h"
#include "simdevice.h"
#include "simtrace.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>

// Turns an entry's suffix into its exported name, Open into Kelvo_Open. The export macro and the
// type check below both go through it, so they cannot disagree on a name.
#define KELVO_EXPORT_NAME(suffix) Kelvo_##suffix

namespace {

// The open cameras by handle. The mutex guards the map and the counter only; it is not held while
// a camera does its work. The map owns one reference to each camera, and a running call holds
// another.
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
            // The map is emptied under the lock and the cameras are closed after it is released,
            // so an entry call made meanwhile finds no camera instead of waiting for the mutex.
            left.swap(devices);
        }
        for (auto &d : left)
            d.second->close();
    }
};

// Created on first use, which C++ makes thread-safe, and destroyed at unload, which is when the
// destructor closes what is left.
Registry &registry()
{
    static Registry r;
    return r;
}

// Returns a counted reference, or null for a handle that is not in the map. The copy is made under
// the lock, so the camera stays alive for the caller even if Close() erases its entry right
// afterwards.
std::shared_ptr<SimDevice> device(KelvoHandle h)
{
    Registry &r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    const auto it = r.devices.find(h);
    return it == r.devices.end() ? nullptr : it->second;
}

// The road of nearly every entry to its camera: look up, then run f on it. The registry lock is
// already released when f runs, so a slow call does not hold up other cameras and f may lead back
// into another entry. It also means that f can still be running while Close() closes the same
// camera.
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
// Reads a parameter for entries whose output is not an int. A null output gives E_POINTER before
// the handle is looked at, and a failed read leaves the output untouched. The cast does not check
// the range, so the parameter's values must fit T.
template <class T> SdkResult getAs(KelvoHandle h, SimParam p, T *out)
{
    if (!out)
        return E_POINTER;
    // The device writes a whole int, so it gets a local one; writing through a uint16_t pointer
    // would run over the two bytes behind it.
    int v = 0;
    const SdkResult hr = getInt(h, p, &v);
    if (SDK_SUCCEEDED(hr))
        *out = T(v);
    return hr;
}

} // namespace

// Stands outside KELVO_ENTRIES: it is not traced, and its type has a check of its own at the end.
SDK_EXPORT const char *DllPrefix(void)
{
    return "Kelvo";
}

// The entries' bodies; the exported entries below call them, tracing each call.
namespace impl {

unsigned DllEnumCamera(SdkDeviceRecord *devices)
{
    return SimBus::instance().enumerate(devices);
}

// Accepted and ignored; it has no effect on the bus or on a camera.
void DllputPrivateFlag(unsigned, unsigned) {}

// Claims the camera on the bus, builds a SimDevice from the configuration, seed and noise setting
// that claim() hands back, launches it and registers it. Null text or a refused claim gives a null
// handle, and nothing is registered.
KelvoHandle Open(const char16_t *idText)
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
    // Launched before it is registered, and outside the lock: no other thread can reach the camera
    // through a handle until launch() has returned.
    d->launch();
    Registry &r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    // The counter is raised before it is used, so the first handle is 0x10 and the second 0x20.
    // Zero is never given out by the first step, which matters because null means that Open
    // failed.
    const KelvoHandle h = reinterpret_cast<KelvoHandle>((++r.lastHandle) << 4);
    r.devices[h] = d;
    return h;
}

// Takes the entry out under the lock and closes the camera after it. An unknown or already closed
// handle is ignored, and when two threads close the same handle only one of them finds the entry.
void Close(KelvoHandle h)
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
    // Must stay outside the lock: close() stops the camera's threads, and holding the mutex
    // meanwhile would block every entry that looks up a handle. The object itself is freed when
    // the last call still using it lets go of its reference.
    d->close();
}

SdkResult StartPullModeWithCallback(KelvoHandle h, SdkEventCallback callback, void *context)
{
    return with(h, [&](SimDevice &d) { return d.start(callback, context); });
}
// The handle stays registered, so later calls still reach the camera; only Close() takes it out of
// the map.
SdkResult Stop(KelvoHandle h)
{
    return with(h, [&](SimDevice &d) { return d.stop(); });
}
// This entry and the two after it answer E_NOTIMPL without looking up the handle, so even a closed
// one gets that answer. PullImagePtr is the pull that reaches the device.
SdkResult PullImage(KelvoHandle, void *, int, unsigned *, unsigned *)
{
    return E_NOTIMPL;
}
SdkResult PullStillImage(KelvoHandle, void *, int, unsigned *, unsigned *)
{
    return E_NOTIMPL;
}
SdkResult PullStillImageV2(KelvoHandle, void *, int, int, unsigned *, unsigned *)
{
    return E_NOTIMPL;
}
SdkResult PullImagePtr(KelvoHandle h, int still, SdkImageRecord *image)
{
    return with(h, [&](SimDevice &d) { return d.pull(still, image); });
}
SdkResult PushImagePtr(KelvoHandle h, uint32_t ticket)
{
    return with(h, [&](SimDevice &d) { return d.push(ticket); });
}
// The same as SnapV2 with a count of 1 and highBitDepth 0.
SdkResult Snap(KelvoHandle h, int resolutionIndex)
{
    return with(h, [&](SimDevice &d) { return d.snap(resolutionIndex, 1, false); });
}
// Any highBitDepth other than 0 counts as on; the last argument is ignored.
SdkResult SnapV2(KelvoHandle h, int resolutionIndex, int count, int highBitDepth, int)
{
    return with(h, [&](SimDevice &d) { return d.snap(resolutionIndex, count, highBitDepth != 0); });
}
SdkResult put_Size(KelvoHandle h, int width, int height)
{
    return with(h, [&](SimDevice &d) { return d.putSize(width, height); });
}
SdkResult get_Size(KelvoHandle h, int *width, int *height)
{
    return with(h, [&](SimDevice &d) { return d.size(width, height, false); });
}
// Shares size() with get_Size; only the last flag tells the two apart.
SdkResult get_FinalSize(KelvoHandle h, int *width, int *height)
{
    return with(h, [&](SimDevice &d) { return d.size(width, height, true); });
}
// Selects by index through the ResIndex parameter, where put_Size passes a width and height to the
// device.
SdkResult put_eSize(KelvoHandle h, int index)
{
    return putInt(h, SimParam::ResIndex, index);
}
SdkResult get_eSize(KelvoHandle h, int *index)
{
    return getInt(h, SimParam::ResIndex, index);
}
SdkResult get_ResolutionRatio(KelvoHandle h, int index, int *denominator, int *numerator)
{
    return with(h, [&](SimDevice &d) { return d.resolutionRatio(index, denominator, numerator); });
}
SdkResult get_AutoExpoEnable(KelvoHandle h, int *enable)
{
    return getInt(h, SimParam::AutoExpo, enable);
}
// Any non-zero value is stored as 1, so 2 and -1 both switch it on.
SdkResult put_AutoExpoEnable(KelvoHandle h, int enable)
{
    return putInt(h, SimParam::AutoExpo, enable ? 1 : 0);
}
SdkResult get_AutoExpoTarget(KelvoHandle h, uint16_t *target)
{
    return getAs(h, SimParam::AutoExpoTarget, target);
}
SdkResult put_AutoExpoTarget(KelvoHandle h, uint16_t target)
{
    return putInt(h, SimParam::AutoExpoTarget, target);
}
SdkResult get_ExpoTime(KelvoHandle h, uint32_t *microseconds)
{
    return getAs(h, SimParam::ExpoTime, microseconds);
}
SdkResult put_ExpoTime(KelvoHandle h, uint32_t microseconds)
{
    // Parameters are ints: 0x80000000 would turn negative in the cast. The longest time let
    // through is 2147483647 microseconds, about 35.8 minutes, and a longer one is refused before
    // the handle is looked up.
    return microseconds > 0x7FFFFFFFu ? E_INVALIDARG
                                      : putInt(h, SimParam::ExpoTime, int(microseconds));
}
SdkResult get_ExpTimeRange(KelvoHandle h, uint32_t *mn, uint32_t *mx, uint32_t *def)
{
    return with(h, [&](SimDevice &d) { return d.exposureRange(mn, mx, def); });
}
SdkResult get_ExpoAGain(KelvoHandle h, uint16_t *gain)
{
    return getAs(h, SimParam::ExpoGain, gain);
}
SdkResult put_ExpoAGain(KelvoHandle h, uint16_t gain)
{
    return putInt(h, SimParam::ExpoGain, gain);
}
SdkResult get_ExpoAGainRange(KelvoHandle h, uint16_t *mn, uint16_t *mx, uint16_t *def)
{
    return with(h, [&](SimDevice &d) { return d.gainRange(mn, mx, def); });
}
SdkResult AwbOnce(KelvoHandle h, SdkWhiteBalanceCallback callback, void *context)
{
    return with(h, [&](SimDevice &d) { return d.awbOnce(callback, context); });
}
SdkResult AbbOnce(KelvoHandle h, SdkBlackBalanceCallback callback, void *context)
{
    return with(h, [&](SimDevice &d) { return d.abbOnce(callback, context); });
}
// Sets two parameters as one change. With 6500 stored, a call for 5000 and a tint the device
// refuses first stores 5000, then puts 6500 back and returns the tint's error. One with() covers
// all the steps, so they act on the same camera, but no lock here keeps another thread's call from
// coming in between.
SdkResult put_TempTint(KelvoHandle h, int temperature, int tint)
{
    return with(h, [&](SimDevice &d) {
        int oldTemp = 0;
        SdkResult hr = d.get(SimParam::Temp, &oldTemp);
        // The old value must be read before the new one is stored, and a failure of either step
        // returns before the tint is touched.
        if (SDK_FAILED(hr) || SDK_FAILED(hr = d.put(SimParam::Temp, temperature)))
            return hr;
        hr = d.put(SimParam::Tint, tint);
        if (SDK_FAILED(hr))
            d.put(SimParam::Temp, oldTemp); // both or neither
        return hr;
    });
}
// Two separate reads: when the second fails, for example because the camera was closed in between,
// the temperature may already be written.
SdkResult get_TempTint(KelvoHandle h, int *temperature, int *tint)
{
    const SdkResult hr = getInt(h, SimParam::Temp, temperature);
    return SDK_FAILED(hr) ? hr : getInt(h, SimParam::Tint, tint);
}
SdkResult put_BlackBalance(KelvoHandle h, const uint16_t *rgb)
{
    return with(h, [&](SimDevice &d) { return d.putBlackBalance(rgb); });
}
SdkResult get_BlackBalance(KelvoHandle h, uint16_t *rgb)
{
    return with(h, [&](SimDevice &d) { return d.getBlackBalance(rgb); });
}

// Makes a put and get pair that passes the int on unchanged; a range check, if wanted, belongs in
// the device. Name and parameter are separate arguments because they can differ, as HZ and
// SimParam::Hz do.
#define KELVO_INT_PROPERTY(name, param)                                                            \
    SdkResult put_##name(KelvoHandle h, int value)                                                 \
    {                                                                                              \
        return putInt(h, param, value);                                                            \
    }                                                                                              \
    SdkResult get_##name(KelvoHandle h, int *value)                                                \
    {                                                                                              \
        return getInt(h, param, value);                                                            \
    }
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

SdkResult put_Speed(KelvoHandle h, uint16_t level)
{
    return putInt(h, SimParam::Speed, level);
}
SdkResult get_Speed(KelvoHandle h, uint16_t *level)
{
    return getAs(h, SimParam::Speed, level);
}
// The level travels in the return value itself, so a caller tells it from an error by the result
// code. A model without the fan flag gives E_NOTIMPL.
SdkResult get_FanMaxSpeed(KelvoHandle h)
{
    return with(h, [&](SimDevice &d) {
        return d.model().hasFlag(KELVO_FLAG_FAN) ? SdkResult(d.model().record.maxFanLevel)
                                                 : E_NOTIMPL;
    });
}
// Returned in the result like the fan level, but without asking for a model flag.
SdkResult get_MaxSpeed(KelvoHandle h)
{
    return with(h, [&](SimDevice &d) { return SdkResult(d.model().record.maxSpeedLevel); });
}
SdkResult get_MaxBitDepth(KelvoHandle h)
{
    return with(h, [&](SimDevice &d) { return SdkResult(d.model().maxBitDepth); });
}
SdkResult get_PixelFormatSupport(KelvoHandle h, int index)
{
    return with(h, [&](SimDevice &d) { return d.pixelFormatSupport(index); });
}
// Needs no handle, so it works with no camera open.
const char *get_PixelFormatName(int code)
{
    return simPixelFormatName(code);
}

// The number chooses the rectangle inside SimDevice: 0 for AWBAuxRect, 1 for ABBAuxRect, 2 for
// AEAuxRect. It has to match what putRect() and getRect() expect, since the compiler cannot catch
// a mix-up.
#define KELVO_RECT_ENTRIES(name, which)                                                            \
    SdkResult put_##name(KelvoHandle h, const SdkRect *rect)                                       \
    {                                                                                              \
        return with(h, [&](SimDevice &d) { return d.putRect(which, rect); });                      \
    }                                                                                              \
    SdkResult get_##name(KelvoHandle h, SdkRect *rect)                                             \
    {                                                                                              \
        return with(h, [&](SimDevice &d) { return d.getRect(which, rect); });                      \
    }
KELVO_RECT_ENTRIES(AWBAuxRect, 0)
KELVO_RECT_ENTRIES(ABBAuxRect, 1)
KELVO_RECT_ENTRIES(AEAuxRect, 2)
#undef KELVO_RECT_ENTRIES

SdkResult put_Temperature(KelvoHandle h, int16_t tenths)
{
    return with(h, [&](SimDevice &d) { return d.putTemperature(tenths); });
}
SdkResult get_Temperature(KelvoHandle h, int16_t *tenths)
{
    return with(h, [&](SimDevice &d) { return d.getTemperature(tenths); });
}
SdkResult put_LevelRange(KelvoHandle h, const uint16_t *lows, const uint16_t *highs)
{
    return with(h, [&](SimDevice &d) { return d.putLevels(lows, highs); });
}
SdkResult get_LevelRange(KelvoHandle h, uint16_t *lows, uint16_t *highs)
{
    return with(h, [&](SimDevice &d) { return d.getLevels(lows, highs); });
}
SdkResult LevelRangeAuto(KelvoHandle h)
{
    return with(h, [&](SimDevice &d) { return d.autoLevels(); });
}
SdkResult GetHistogram(KelvoHandle h, SdkHistogramCallback callback, void *context)
{
    return with(h, [&](SimDevice &d) { return d.setHistogramCallback(callback, context); });
}
SdkResult put_Option(KelvoHandle h, unsigned option, int value)
{
    return with(h, [&](SimDevice &d) { return d.putOption(option, value); });
}
SdkResult get_Option(KelvoHandle h, unsigned option, int *value)
{
    return with(h, [&](SimDevice &d) { return d.getOption(option, value); });
}
// Like PullImage, both Roi entries answer without checking the handle.
SdkResult put_Roi(KelvoHandle, unsigned, unsigned, unsigned, unsigned)
{
    return E_NOTIMPL;
}
SdkResult get_Roi(KelvoHandle, unsigned *, unsigned *, unsigned *, unsigned *)
{
    return E_NOTIMPL;
}
SdkResult Trigger(KelvoHandle h, uint16_t count)
{
    return with(h, [&](SimDevice &d) { return d.trigger(count); });
}
SdkResult IoControl(KelvoHandle h, unsigned line, unsigned type, int value, int *out)
{
    return with(h, [&](SimDevice &d) { return d.ioControl(line, type, value, out); });
}
// Hot-plug callbacks belong to the bus and not to a camera, so this works before any Open. The
// first argument, 0 here and 1 in CtiEnable, tells the two registrations apart.
SdkResult GigeEnable(SdkHotPlugCallback callback, void *context)
{
    SimBus::instance().setHotPlug(0, callback, context);
    return S_OK;
}
// The last argument is ignored, and the result is S_OK whatever is passed.
SdkResult CtiEnable(SdkHotPlugCallback callback, void *context, int)
{
    SimBus::instance().setHotPlug(1, callback, context);
    return S_OK;
}
SdkResult FfcOnce(KelvoHandle h)
{
    return with(h, [&](SimDevice &d) { return d.correctionOnce(false); });
}
// The same device call as FfcOnce, with the flag choosing the other correction.
SdkResult FpncOnce(KelvoHandle h)
{
    return with(h, [&](SimDevice &d) { return d.correctionOnce(true); });
}
SdkResult get_FrameRate(KelvoHandle h, unsigned *frames, unsigned *ms, unsigned *total)
{
    return with(h, [&](SimDevice &d) { return d.frameRate(frames, ms, total); });
}
SdkResult get_FocusMotor(KelvoHandle h, KelvoFocusMotor *motor)
{
    return with(h, [&](SimDevice &d) { return d.focusMotor(motor); });
}
SdkResult put_Binning(KelvoHandle h, const char *value, const char *method)
{
    return with(h, [&](SimDevice &d) { return d.putBinning(value, method); });
}
SdkResult get_Binning(KelvoHandle h, const char **value, const char **method)
{
    return with(h, [&](SimDevice &d) { return d.binning(value, method); });
}
// The count comes back as the result, as in get_MaxSpeed.
SdkResult get_BinningNumber(KelvoHandle h)
{
    return with(h, [&](SimDevice &d) { return d.binningCount(); });
}
SdkResult get_BinningValue(KelvoHandle h, int index, const char **text)
{
    return with(h, [&](SimDevice &d) { return d.binningText(false, index, text); });
}
// Shares binningText() with get_BinningValue: false asks for a value's text, true for a method's.
SdkResult get_BinningMethod(KelvoHandle h, int index, const char **text)
{
    return with(h, [&](SimDevice &d) { return d.binningText(true, index, text); });
}
SdkResult export_Cfg(KelvoHandle h, const char *path)
{
    return with(h, [&](SimDevice &d) { return d.exportConfig(path); });
}

} // namespace impl

// Every entry of the list, exported by its name: the call, traced when KELVO_TRACE
// names a file.
#define KELVO_EXPORT_PREFIXED(ret, suffix, params, args)                                           \
    SDK_EXPORT ret KELVO_EXPORT_NAME(suffix) params                                                \
    {                                                                                              \
        return kelvotrace::traced<ret>(                                                            \
            #suffix, KelvoTrace::enabled(), [&] { return impl::suffix args; }, KelvoTrace::write,  \
            KELVO_TRACE_ARGS args);                                                                \
    }
// For entries exported under their plain name. args brings its own parentheses, so impl::name args
// is a complete call, wrapped in a lambda for traced() to run. The impl:: is essential: without it
// the exported function would call itself.
#define KELVO_EXPORT_PLAIN(ret, name, params, args)                                                \
    SDK_EXPORT ret name params                                                                     \
    {                                                                                              \
        return kelvotrace::traced<ret>(                                                            \
            #name, KelvoTrace::enabled(), [&] { return impl::name args; }, KelvoTrace::write,      \
            KELVO_TRACE_ARGS args);                                                                \
    }
// The list applies the first macro to prefixed entries and the second to plain ones. An entry in
// the list without a body in impl stops the build here.
KELVO_ENTRIES(KELVO_EXPORT_PREFIXED, KELVO_EXPORT_PLAIN)
#undef KELVO_EXPORT_PREFIXED
#undef KELVO_EXPORT_PLAIN

// Test hooks.
SDK_EXPORT void KelvoSim_SetManualClock(int manual)
{
    // The clock is one object for the whole library, so this reaches every open camera. The hooks
    // are not in KELVO_ENTRIES and are therefore not traced.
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
#define KELVO_CHECK_PREFIXED(ret, suffix, params, args)                                            \
    static_assert(std::is_same<decltype(&KELVO_EXPORT_NAME(suffix)), PFN_kelvo_##suffix>::value,   \
                  #suffix);
// Compares the full function pointer type, so a changed parameter or return type on one side only
// stops the build, with the entry's name as the message.
#define KELVO_CHECK_PLAIN(ret, name, params, args)                                                 \
    static_assert(std::is_same<decltype(&name), PFN_##name>::value, #name);
// Expands the same list again, this time into static_asserts only, which add nothing to the
// library.
KELVO_ENTRIES(KELVO_CHECK_PREFIXED, KELVO_CHECK_PLAIN)
static_assert(std::is_same<decltype(&DllPrefix), PFN_DllPrefix>::value, "DllPrefix");

namespace {
// Each entry becomes +1 whatever its arguments, so a list of three expands to 0 +1 +1 +1, which is
// 3. The leading 0 keeps the expression valid for an empty list.
#define KELVO_COUNT_ONE(ret, name, params, args) +1
constexpr int entryCount = 0 KELVO_ENTRIES(KELVO_COUNT_ONE, KELVO_COUNT_ONE);
#undef KELVO_COUNT_ONE
// Fails when the list and KELVO_ENTRY_COUNT disagree, for instance when only one of them gains an
// entry. A name listed twice already fails above as a redefinition.
static_assert(entryCount == KELVO_ENTRY_COUNT, "every bound entry is listed once");
} // namespace
