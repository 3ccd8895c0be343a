/*
 * Answers the camera library's entry calls in process from the state of one FakeKelvo object. The
 * constructor fills one table with the fake functions below and a second, which sdkBinding then
 * points to, with generated wrappers that log a call and pass it to its behaviour. Both reach the
 * object through FakeKelvo::current, since the entries are plain functions. Starting stores the
 * callback, fire() calls it from another thread, and pulled frames stay in maps by ticket until
 * they are pushed back.
 */
#include "fakekelvo.h"

#include "kelvotrace.h"

#include <cstring>
#include <string>
#include <thread>

FakeKelvo *FakeKelvo::current = nullptr;

namespace {

// Requires a living FakeKelvo, since current is null before the first one and after its
// destruction.
FakeKelvo &fk()
{
    return *FakeKelvo::current;
}

// Entries called from the callback log on the thread that fire() starts, hence the mutex. The
// option functions take the same non-recursive mutex, so nothing may log while holding it.
void logCall(const std::string &line)
{
    std::lock_guard<std::mutex> guard(fk().lock);
    fk().calls.append(QString::fromStdString(line));
}

// What an entry the fake does not answer gives.
template <typename R> R unsupported()
{
    // The constexpr branches let one template serve every return type: a void entry compiles with
    // no return statement, and types other than SdkResult give their zero value.
    if constexpr (std::is_same_v<R, SdkResult>)
        return E_NOTIMPL;
    else if constexpr (!std::is_void_v<R>)
        return R{};
}

// Every entry: logged as the simulated library traces it, then answered by the
// fake's behaviour for it (when it has one).
#define FAKE_LOGGED_PREFIXED(ret, suffix, params, args)                                            \
    ret logged_##suffix params                                                                     \
    {                                                                                              \
        const auto fn = fk().behaviour.kelvo_##suffix;                                             \
        return kelvotrace::traced<ret>(                                                            \
            #suffix, true, [&]() -> ret { return fn ? fn args : unsupported<ret>(); }, logCall,    \
            KELVO_TRACE_ARGS args);                                                                \
    }
#define FAKE_LOGGED_PLAIN(ret, name, params, args)                                                 \
    ret logged_##name params                                                                       \
    {                                                                                              \
        const auto fn = fk().behaviour.name;                                                       \
        return kelvotrace::traced<ret>(                                                            \
            #name, true, [&]() -> ret { return fn ? fn args : unsupported<ret>(); }, logCall,      \
            KELVO_TRACE_ARGS args);                                                                \
    }
// Expands to one logged_ function per entry. Each reads its behaviour anew at every call, so a
// test can replace a behaviour at any time without rebinding.
KELVO_ENTRIES(FAKE_LOGGED_PREFIXED, FAKE_LOGGED_PLAIN)
#undef FAKE_LOGGED_PREFIXED
#undef FAKE_LOGGED_PLAIN

KelvoHandle fakeOpen(const char16_t *)
{
    return fk().openFails ? nullptr : FakeKelvo::handle();
}

void fakeClose(KelvoHandle)
{
    // Clearing the callback is enough to make fire() do nothing; the streaming flag keeps its
    // value.
    fk().callback = nullptr;
}

SdkResult fakeStart(KelvoHandle, SdkEventCallback cb, void *ctx)
{
    // A negative status leaves the callback, context and flag untouched; zero or a positive status
    // starts streaming and is passed back.
    if (fk().startStatus < 0)
        return fk().startStatus;
    fk().callback = cb;
    fk().context = ctx;
    fk().streaming = true;
    return fk().startStatus;
}

SdkResult fakeStop(KelvoHandle)
{
    fk().streaming = false;
    return 0;
}

SdkResult fakePull(KelvoHandle, int still, SdkImageRecord *image)
{
    if (fk().pullFails)
        return E_FAIL;
    FakeKelvo &f = fk();
    const uint32_t ticket = f.nextTicket++;
    // Rows of 24-bit pixels take a multiple of 4 bytes: a width of 7 gives (168 + 31) >> 3 = 24,
    // so 21 bytes of pixels and 3 of padding.
    const int row = int(((f.width * 24 + 31) >> 3) & ~3);
    // The map owns the buffer that the image record points into. Adding other tickets does not
    // move it, so several frames can be lent at once.
    std::vector<uint8_t> &p8 = f.lent8[ticket];
    p8.assign(size_t(row * f.height), 0);
    ++f.frameNumber;
    // The pattern moves on by one per frame and wraps at 256, so consecutive frames differ in
    // every byte: frame 1 begins 1, 2, 3 and frame 2 begins 2, 3, 4.
    for (size_t i = 0; i < p8.size(); ++i)
        p8[i] = uint8_t(i + f.frameNumber);
    std::memset(image, 0, sizeof(*image));
    image->ticket = ticket;
    image->formatCode = f.formatCode;
    image->frameNumber = f.frameNumber;
    // Shared by all lent frames, not copied for each. fakeFinalSize writes it, so a later size
    // query also changes what records already lent show.
    image->size = &f.size;
    image->picture8 = p8.data();
    if (f.wide) {
        // Three samples per pixel without row padding, unlike the 8-bit picture: 7 by 5 gives 105
        // values.
        std::vector<uint16_t> &p16 = f.lent16[ticket];
        p16.assign(size_t(f.width * f.height * 3), uint16_t(0x0ABC));
        image->picture16 = p16.data();
    }
    ++f.lentTotal;
    return 0;
}

SdkResult fakePush(KelvoHandle, uint32_t ticket)
{
    FakeKelvo &f = fk();
    // erase returns how many entries it removed, so a ticket given back twice counts as unknown
    // the second time. returnedTotal rises either way.
    if (f.lent8.erase(ticket) == 0)
        ++f.unknownReturns;
    f.lent16.erase(ticket);
    ++f.returnedTotal;
    return 0;
}

SdkResult fakeSnapV2(KelvoHandle, int index, int, int high, int)
{
    return fk().snapStatus;
}

SdkResult fakeFinalSize(KelvoHandle, int *w, int *h)
{
    *w = fk().width;
    *h = fk().height;
    fk().size = KelvoFrameSize{fk().width, fk().height};
    return 0;
}

SdkResult fakeGetESize(KelvoHandle, int *index)
{
    *index = fk().eSize;
    return 0;
}

SdkResult fakePutESize(KelvoHandle, int index)
{
    fk().eSize = index;
    return 0;
}

SdkResult fakePutBinning(KelvoHandle, const char *value, const char *method)
{
    return fk().binningStatus;
}

SdkResult fakeBinningNumber(KelvoHandle)
{
    return fk().binningCount;
}

// Values "1x1", "2x2", ...; two methods.
SdkResult fakeBinningText(bool method, int index, const char **text)
{
    static const char *const methods[] = {"sum", "average"};
    static std::vector<std::string> values;
    if (index < 0 || (method && index >= 2))
        return E_INVALIDARG;
    if (method) {
        *text = methods[index];
        return 0;
    }
    // Filled once and not changed again, because callers receive pointers into these strings.
    // Indexes 0 to 63 answer whatever binningCount says.
    if (values.empty())
        for (int i = 1; i <= 64; ++i)
            values.push_back(std::to_string(i) + "x" + std::to_string(i));
    if (index >= int(values.size()))
        return E_INVALIDARG;
    *text = values[size_t(index)].c_str();
    return 0;
}

SdkResult fakeBinningValue(KelvoHandle, int index, const char **text)
{
    return fakeBinningText(false, index, text);
}

SdkResult fakeBinningMethod(KelvoHandle, int index, const char **text)
{
    return fakeBinningText(true, index, text);
}

SdkResult fakePutOption(KelvoHandle, unsigned option, int value)
{
    std::lock_guard<std::mutex> guard(fk().lock);
    // Only options the test has listed keep a written value; a write to another is dropped but
    // still reports success.
    if (fk().options.count(option))
        fk().options[option] = value;
    return 0;
}

SdkResult fakeGetOption(KelvoHandle, unsigned option, int *value)
{
    {
        std::lock_guard<std::mutex> guard(fk().lock);
        const auto it = fk().options.find(option);
        if (it != fk().options.end()) {
            *value = it->second;
            return 0;
        }
    }
    // Reached only for options the test has not listed, so a listed value overrides these
    // defaults.
    if (option == KelvoOptionBitDepth) {
        *value = fk().wide ? 1 : 0;
        return 0;
    }
    *value = 0;
    return option == KelvoOptionTrigger ? 0 : E_NOTIMPL;
}

SdkResult fakeExpRange(KelvoHandle, uint32_t *mn, uint32_t *mx, uint32_t *def)
{
    *mn = 100;
    *mx = 2000000;
    *def = 10000;
    return 0;
}

SdkResult fakeMaxBitDepth(KelvoHandle)
{
    return fk().wide ? 12 : 8;
}

SdkResult fakePixelFormatSupport(KelvoHandle, int index)
{
    if (index == KELVO_PIXEL_FORMAT_QUERY_COUNT)
        return fk().formatCount;
    return index == 1 ? E_INVALIDARG : index * 2; // index 1 refused
}

SdkResult fakeRatio(KelvoHandle, int, int *a, int *b)
{
    *a = fk().resolutionRatioA;
    *b = fk().resolutionRatioB;
    return 0;
}

SdkResult fakeTrigger(KelvoHandle, uint16_t count)
{
    // Counted even when triggerStatus makes the call fail.
    ++fk().triggers;
    return fk().triggerStatus;
}

SdkResult fakeFrameRate(KelvoHandle, unsigned *frames, unsigned *ms, unsigned *total)
{
    *frames = 12;
    *ms = 0; // a device that reports no time must not be divided by
    *total = fk().frameNumber;
    return 0;
}

} // namespace

FakeKelvo::FakeKelvo()
{
    current = this;
    model.flags = KELVO_FLAG_TRIGGER_SOFT;
    model.maxSpeedLevel = 3;
    model.previewCount = 2;
    model.stillCount = 2;
    model.resolutions[0] = KelvoResolution{7, 5};
    model.resolutions[1] = KelvoResolution{3, 2};
    const char16_t name[] = u"Sim Cam";
    const char16_t id[] = u"sim-7";
    // sizeof includes the terminating zero, so the copied strings are terminated.
    std::memcpy(device.displayName, name, sizeof(name));
    std::memcpy(device.id, id, sizeof(id));
    device.model = &model;
    behaviour.kelvo_Open = fakeOpen;
    behaviour.kelvo_Close = fakeClose;
    behaviour.kelvo_StartPullModeWithCallback = fakeStart;
    behaviour.kelvo_Stop = fakeStop;
    behaviour.kelvo_PullImagePtr = fakePull;
    behaviour.kelvo_PushImagePtr = fakePush;
    behaviour.kelvo_SnapV2 = fakeSnapV2;
    behaviour.kelvo_get_FinalSize = fakeFinalSize;
    behaviour.kelvo_get_eSize = fakeGetESize;
    behaviour.kelvo_put_eSize = fakePutESize;
    behaviour.kelvo_put_Binning = fakePutBinning;
    behaviour.kelvo_get_BinningNumber = fakeBinningNumber;
    behaviour.kelvo_get_BinningValue = fakeBinningValue;
    behaviour.kelvo_get_BinningMethod = fakeBinningMethod;
    behaviour.kelvo_put_Option = fakePutOption;
    behaviour.kelvo_get_Option = fakeGetOption;
    behaviour.kelvo_get_ExpTimeRange = fakeExpRange;
    behaviour.kelvo_get_MaxBitDepth = fakeMaxBitDepth;
    behaviour.kelvo_get_PixelFormatSupport = fakePixelFormatSupport;
    behaviour.kelvo_get_ResolutionRatio = fakeRatio;
    behaviour.kelvo_Trigger = fakeTrigger;
    behaviour.kelvo_get_FrameRate = fakeFrameRate;
#define FAKE_BIND_PREFIXED(ret, suffix, params, args) binding.kelvo_##suffix = logged_##suffix;
#define FAKE_BIND_PLAIN(ret, name, params, args) binding.name = logged_##name;
    // Every entry gets a wrapper, so one without a behaviour can still be called and is logged.
    KELVO_ENTRIES(FAKE_BIND_PREFIXED, FAKE_BIND_PLAIN)
#undef FAKE_BIND_PREFIXED
#undef FAKE_BIND_PLAIN
    savedBinding = sdkBinding;
    sdkBinding = &binding;
}

FakeKelvo::~FakeKelvo()
{
    // The earlier binding returns, but current becomes null rather than an earlier fake, so fakes
    // must not be nested.
    sdkBinding = savedBinding;
    current = nullptr;
}

void FakeKelvo::fire(unsigned event)
{
    SdkEventCallback cb = callback;
    void *ctx = context;
    if (!cb || !streaming)
        return;
    // Joining at once makes fire() return only after the callback has finished, so a test can
    // check the results directly. The caller must not hold lock here, because entries called by
    // the callback need it to log.
    std::thread([cb, ctx, event] { cb(event, ctx); }).join();
}

int FakeKelvo::indexOf(const QString &text) const
{
    // Matches the start of the line, so a text that also begins a longer entry name can find that
    // entry first.
    for (int i = 0; i < calls.size(); ++i)
        if (calls.at(i).startsWith(text))
            return i;
    return -1;
}
