#include "fakekelvo.h"

#include <cstring>
#include <thread>

FakeKelvo *FakeKelvo::current = nullptr;

namespace {

FakeKelvo &fk()
{
    return *FakeKelvo::current;
}

void logCall(const QString &text)
{
    std::lock_guard<std::mutex> guard(fk().lock);
    fk().calls.append(text);
}

KelvoHandle fakeOpen(const char16_t *text)
{
    int n = 0;
    while (text[n])
        ++n;
    logCall(QStringLiteral("Open ") +
            QString::fromUtf16(reinterpret_cast<const ushort *>(text), n));
    return fk().openFails ? nullptr : reinterpret_cast<KelvoHandle>(&fk());
}

void fakeClose(KelvoHandle)
{
    logCall(QStringLiteral("Close"));
    fk().callback = nullptr;
}

SdkResult fakeStart(KelvoHandle, SdkEventCallback cb, void *ctx)
{
    logCall(QStringLiteral("Start"));
    if (fk().startStatus < 0)
        return fk().startStatus;
    fk().callback = cb;
    fk().context = ctx;
    fk().streaming = true;
    return fk().startStatus;
}

SdkResult fakeStop(KelvoHandle)
{
    logCall(QStringLiteral("Stop"));
    fk().streaming = false;
    return 0;
}

SdkResult fakePull(KelvoHandle, int still, SdkImageRecord *image)
{
    logCall(QStringLiteral("Pull %1").arg(still));
    if (fk().pullFails)
        return E_FAIL;
    FakeKelvo &f = fk();
    const uint32_t ticket = f.nextTicket++;
    const int row = int(((f.width * 24 + 31) >> 3) & ~3);
    std::vector<uint8_t> &p8 = f.lent8[ticket];
    p8.assign(size_t(row * f.height), 0);
    ++f.frameNumber;
    for (size_t i = 0; i < p8.size(); ++i)
        p8[i] = uint8_t(i + f.frameNumber);
    std::memset(image, 0, sizeof(*image));
    image->ticket = ticket;
    image->formatCode = f.formatCode;
    image->frameNumber = f.frameNumber;
    image->size = &f.size;
    image->picture8 = p8.data();
    if (f.wide) {
        std::vector<uint16_t> &p16 = f.lent16[ticket];
        p16.assign(size_t(f.width * f.height * 3), uint16_t(0x0ABC));
        image->picture16 = p16.data();
    }
    ++f.lentTotal;
    return 0;
}

SdkResult fakePush(KelvoHandle, uint32_t ticket)
{
    logCall(QStringLiteral("Push %1").arg(ticket));
    FakeKelvo &f = fk();
    if (f.lent8.erase(ticket) == 0)
        ++f.unknownReturns;
    f.lent16.erase(ticket);
    ++f.returnedTotal;
    return 0;
}

SdkResult fakeSnapV2(KelvoHandle, int index, int, int high, int)
{
    logCall(QStringLiteral("SnapV2 %1 %2").arg(index).arg(high));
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
    logCall(QStringLiteral("put_eSize %1").arg(index));
    fk().eSize = index;
    return 0;
}

SdkResult fakePutBinning(KelvoHandle, const char *value, const char *method)
{
    logCall(QStringLiteral("put_Binning %1 %2").arg(QLatin1String(value), QLatin1String(method)));
    return fk().binningStatus;
}

SdkResult fakePutOption(KelvoHandle, unsigned option, int value)
{
    logCall(QStringLiteral("put_Option %1=%2").arg(option).arg(value));
    return 0;
}

SdkResult fakeGetOption(KelvoHandle, unsigned option, int *value)
{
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
    logCall(QStringLiteral("Trigger %1").arg(count));
    ++fk().triggers;
    return 0;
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
    std::memcpy(device.displayName, name, sizeof(name));
    std::memcpy(device.id, id, sizeof(id));
    device.model = &model;
    binding.kelvo_Open = fakeOpen;
    binding.kelvo_Close = fakeClose;
    binding.kelvo_StartPullModeWithCallback = fakeStart;
    binding.kelvo_Stop = fakeStop;
    binding.kelvo_PullImagePtr = fakePull;
    binding.kelvo_PushImagePtr = fakePush;
    binding.kelvo_SnapV2 = fakeSnapV2;
    binding.kelvo_get_FinalSize = fakeFinalSize;
    binding.kelvo_get_eSize = fakeGetESize;
    binding.kelvo_put_eSize = fakePutESize;
    binding.kelvo_put_Binning = fakePutBinning;
    binding.kelvo_put_Option = fakePutOption;
    binding.kelvo_get_Option = fakeGetOption;
    binding.kelvo_get_ExpTimeRange = fakeExpRange;
    binding.kelvo_get_MaxBitDepth = fakeMaxBitDepth;
    binding.kelvo_get_PixelFormatSupport = fakePixelFormatSupport;
    binding.kelvo_get_ResolutionRatio = fakeRatio;
    binding.kelvo_Trigger = fakeTrigger;
    binding.kelvo_get_FrameRate = fakeFrameRate;
    savedBinding = sdkBinding;
    sdkBinding = &binding;
}

FakeKelvo::~FakeKelvo()
{
    sdkBinding = savedBinding;
    current = nullptr;
}

void FakeKelvo::fire(unsigned event)
{
    SdkEventCallback cb = callback;
    void *ctx = context;
    if (!cb || !streaming)
        return;
    std::thread([cb, ctx, event] { cb(event, ctx); }).join();
}

int FakeKelvo::indexOf(const QString &text) const
{
    for (int i = 0; i < calls.size(); ++i)
        if (calls.at(i).startsWith(text))
            return i;
    return -1;
}
