// The C entries of the network-camera library. Each looks its handle up in the
// table of its kind (a closed or foreign handle is refused) and hands the call to
// the object behind it: a simulated network camera, the video writer or the frame
// decoder. The network itself (presence, hot plug, the list-change callback) is
// NetBus's.
#include "dorvi.h"
#include "dorvisim.h"

#include "framedecoder.h"
#include "handletable.h"
#include "netbus.h"
#include "netdevice.h"
#include "netmodel.h"
#include "videowriter.h"

extern "C" {
#include <libavutil/log.h>
}

#include <algorithm>
#include <cstring>
#include <string>
#include <type_traits>

namespace {

HandleTable<NetDevice> &cameras()
{
    static HandleTable<NetDevice> table;
    return table;
}

template <class F> SdkResult onCamera(DorviHandle h, F f)
{
    return cameras().with(h, E_INVALIDARG, f);
}

// A text field of a record from the network, read no further than its end.
std::string recordText(const char (&field)[NET_DEVICE_TEXT])
{
    return std::string(field, strnlen(field, NET_DEVICE_TEXT));
}

HandleTable<VideoWriter> &writers()
{
    static HandleTable<VideoWriter> table;
    return table;
}

HandleTable<FrameDecoder> &decoders()
{
    static HandleTable<FrameDecoder> table;
    return table;
}

// FFmpeg reports only errors; the encoder's chatter would fill the program's output.
const bool quietFfmpeg = [] {
    av_log_set_level(AV_LOG_ERROR);
    return true;
}();

} // namespace

// The exported names are this prefix followed by the entry's suffix.
#define DORVI_NAME(suffix) Dorvi_##suffix

extern "C" {

SDK_EXPORT const char *DllPrefix(void)
{
    return "Dorvi";
}

SDK_EXPORT int DORVI_NAME(Enum)(NetDeviceRecord *devices, int capacity)
{
    return NetBus::instance().enumerate(devices, std::max(0, capacity));
}
SDK_EXPORT SdkResult DORVI_NAME(Init)(DorviEventCallback callback, void *context)
{
    NetBus::instance().setCallback(callback, context);
    return S_OK;
}
SDK_EXPORT SdkResult DORVI_NAME(Fini)(void)
{
    NetBus::instance().setCallback(nullptr, nullptr);
    return S_OK;
}
SDK_EXPORT DorviHandle DORVI_NAME(Open)(const NetDeviceRecord *device)
{
    if (!device)
        return nullptr;
    const std::string id = recordText(device->id);
    NetCameraConfig camera;
    unsigned seed = 1;
    bool noise = true;
    if (!NetBus::instance().claim(id, &camera, &seed, &noise))
        return nullptr;
    std::unique_ptr<FrameSource> source;
    if (!camera.source.empty() && !(source = makeVideoSource(camera.source))) {
        NetBus::instance().release(id, NetBus::instance().storedValues(id));
        return nullptr; // the footage it stands for cannot be read
    }
    return static_cast<DorviHandle>(cameras().add(std::make_unique<NetDevice>(
        camera, seed, noise, std::move(source), NetBus::instance().storedValues(id))));
}
SDK_EXPORT void DORVI_NAME(Close)(DorviHandle h)
{
    if (std::unique_ptr<NetDevice> d = cameras().remove(h)) {
        const std::string id = d->id();
        const std::map<int, int> values = d->values();
        d.reset(); // its thread ends: no callback after this
        NetBus::instance().release(id, values);
    }
}
SDK_EXPORT SdkResult DORVI_NAME(StartPullModeWithCallback)(DorviHandle h, void *context)
{
    return onCamera(h,
                    [&](NetDevice &d) { return d.start(NetBus::instance().callback(), context); });
}
SDK_EXPORT SdkResult DORVI_NAME(Stop)(DorviHandle h)
{
    return onCamera(h, [](NetDevice &d) { return d.stop(); });
}
SDK_EXPORT SdkResult DORVI_NAME(get_Para)(DorviHandle h, int code, int *value)
{
    if (value)
        *value = 0;
    return onCamera(h, [&](NetDevice &d) { return d.get(code, value); });
}
SDK_EXPORT SdkResult DORVI_NAME(put_Para)(DorviHandle h, int code, int value)
{
    return onCamera(h, [&](NetDevice &d) { return d.put(code, value); });
}
SDK_EXPORT SdkResult DORVI_NAME(get_Device)(DorviHandle h, NetDeviceRecord *device)
{
    if (!device)
        return E_POINTER;
    return onCamera(h, [&](NetDevice &d) {
        std::memset(device, 0, sizeof *device);
        std::strncpy(device->id, d.config().id.c_str(), sizeof device->id - 1);
        std::strncpy(device->name, d.config().name.c_str(), sizeof device->name - 1);
        std::strncpy(device->model, d.config().model->name, sizeof device->model - 1);
        d.config().model->describe(*device);
        return S_OK;
    });
}
SDK_EXPORT SdkResult DORVI_NAME(get_Size)(DorviHandle h, int *width, int *height)
{
    if (width)
        *width = 0;
    if (height)
        *height = 0;
    return onCamera(h, [&](NetDevice &d) { return d.size(width, height); });
}
SDK_EXPORT int DORVI_NAME(get_Resolution)(const NetDeviceRecord *device, int *sizes)
{
    NetCameraConfig camera;
    if (!device || !sizes || !NetBus::instance().find(recordText(device->id), &camera))
        return 0;
    const auto &list = camera.model->resolutions;
    const int n = std::min<int>(int(list.size()), NET_RESOLUTION_SLOTS);
    for (int i = 0; i < n; ++i) {
        sizes[i] = list[size_t(i)].first;
        sizes[NET_RESOLUTION_SLOTS + i] = list[size_t(i)].second;
    }
    return n;
}
SDK_EXPORT SdkResult DORVI_NAME(PullImage)(DorviHandle h, void *buffer, int bits, int *width,
                                           int *height)
{
    return onCamera(h, [&](NetDevice &d) { return d.pull(buffer, bits, width, height); });
}
SDK_EXPORT SdkResult DORVI_NAME(PriFlag)(int, int)
{
    return S_OK;
}
SDK_EXPORT SdkResult DORVI_NAME(Record)(DorviHandle h, const char *utf8Path)
{
    if (utf8Path)
        return onCamera(h, [&](NetDevice &d) { return d.record(utf8Path); });
    // Stop: the call returns when the file is complete, without holding the
    // camera meanwhile, so that its frames are pulled on while the file ends.
    std::vector<std::unique_ptr<VideoWriter>> ended;
    const SdkResult r = onCamera(h, [&](NetDevice &d) {
        ended = d.takeRecordings();
        return S_OK;
    });
    for (const auto &w : ended)
        w->close();
    return r;
}
SDK_EXPORT SdkResult DORVI_NAME(get_CapSize)(DorviHandle h, int *width, int *height)
{
    return onCamera(h, [&](NetDevice &d) { return d.captureSize(width, height); });
}

// Test hooks: the simulated clock every camera and the network read.
SDK_EXPORT void DorviSim_SetManualClock(int manual)
{
    SimClock::instance().setManual(manual != 0);
}
SDK_EXPORT void DorviSim_AdvanceClock(uint64_t microseconds)
{
    SimClock::instance().advance(microseconds);
}
SDK_EXPORT uint64_t DorviSim_Now(void)
{
    return SimClock::instance().nowUs();
}
// Test hooks of the video writers: frames taken and not yet encoded, and the
// encoders held (frames then wait, and a full queue leaves frames out).
SDK_EXPORT int DorviSim_WriterBacklog(void)
{
    return VideoWriter::backlog();
}
SDK_EXPORT void DorviSim_HoldEncoders(int hold)
{
    VideoWriter::holdEncoders(hold != 0);
}

SDK_EXPORT void DORVI_NAME(CloseVideo)(DorviWriterHandle writer)
{
    if (std::unique_ptr<VideoWriter> w = writers().remove(writer))
        w->close();
}
SDK_EXPORT DorviWriterHandle DORVI_NAME(OpenVideo)(int width, int height, int frameRate, int,
                                                   int quality, const char *utf8Path,
                                                   const char *codec)
{
    if (!utf8Path || !codec)
        return nullptr;
    VideoWriter::Settings s;
    s.width = width;
    s.height = height;
    s.frameRate = frameRate;
    s.quality = quality;
    s.path = utf8Path;
    s.codec = codec;
    return static_cast<DorviWriterHandle>(writers().add(VideoWriter::open(s)));
}
SDK_EXPORT SdkResult DORVI_NAME(WriteVideo)(DorviWriterHandle writer, const uint8_t *pixels,
                                            uint32_t timeMs)
{
    return writers().with(writer, E_INVALIDARG, [&](VideoWriter &w) -> SdkResult {
        switch (w.write(pixels, timeMs)) {
        case VideoWriter::Written:
            return S_OK;
        case VideoWriter::Dropped:
            return S_FALSE;
        case VideoWriter::DiskFull:
            return DORVI_E_DISK_FULL;
        default:
            return E_FAIL;
        }
    });
}
SDK_EXPORT DorviDecoderHandle MJPGDecoderOpen(uint32_t fourcc, int width, int height)
{
    return static_cast<DorviDecoderHandle>(
        decoders().add(FrameDecoder::open(fourcc, width, height)));
}
SDK_EXPORT SdkResult MJPGDecoderDecode(DorviDecoderHandle decoder, const void *sample, int length,
                                       void *frame)
{
    return decoders().with(decoder, E_INVALIDARG, [&](FrameDecoder &d) -> SdkResult {
        return d.decode(sample, length, static_cast<uint8_t *>(frame));
    });
}
SDK_EXPORT void MJPGDecoderClose(DorviDecoderHandle decoder)
{
    decoders().remove(decoder);
}

} // extern "C"

// Every bound entry has exactly the type the program binds it as.
#define DORVI_CHECK_PREFIXED(suffix)                                                               \
    static_assert(std::is_same<decltype(&DORVI_NAME(suffix)), PFN_dorvi_##suffix>::value, #suffix);
#define DORVI_CHECK_PLAIN(name)                                                                    \
    static_assert(std::is_same<decltype(&name), PFN_##name>::value, #name);
DORVI_PREFIXED_ENTRIES(DORVI_CHECK_PREFIXED)
DORVI_PLAIN_ENTRIES(DORVI_CHECK_PLAIN)
static_assert(std::is_same<decltype(&DllPrefix), PFN_DllPrefix>::value, "DllPrefix");
