// The C entries of the network-camera library. Each looks its handle up in the
// table of its kind (a closed or foreign handle is refused) and hands the call to
// the object behind it: the video writer, the frame decoder, or (for now) no
// network camera.
#include "dorvi.h"

#include "framedecoder.h"
#include "handletable.h"
#include "videowriter.h"

extern "C" {
#include <libavutil/log.h>
}

#include <cstring>
#include <type_traits>

namespace {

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

SDK_EXPORT int DORVI_NAME(Enum)(NetDeviceRecord *, int)
{
    return 0;
}
SDK_EXPORT SdkResult DORVI_NAME(Init)(DorviEventCallback, void *)
{
    return S_OK;
}
SDK_EXPORT SdkResult DORVI_NAME(Fini)(void)
{
    return S_OK;
}
SDK_EXPORT void DORVI_NAME(Close)(DorviHandle) {}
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
        case VideoWriter::DiskFull:
            return DORVI_E_DISK_FULL;
        default:
            return E_FAIL;
        }
    });
}
SDK_EXPORT DorviHandle DORVI_NAME(Open)(const NetDeviceRecord *)
{
    return nullptr;
}
SDK_EXPORT SdkResult DORVI_NAME(StartPullModeWithCallback)(DorviHandle, void *)
{
    return E_FAIL;
}
SDK_EXPORT SdkResult DORVI_NAME(Stop)(DorviHandle)
{
    return E_FAIL;
}
SDK_EXPORT SdkResult DORVI_NAME(get_Para)(DorviHandle, int, int *value)
{
    if (value)
        *value = 0;
    return E_NOTIMPL;
}
SDK_EXPORT SdkResult DORVI_NAME(put_Para)(DorviHandle, int, int)
{
    return E_NOTIMPL;
}
SDK_EXPORT SdkResult DORVI_NAME(get_Device)(DorviHandle, NetDeviceRecord *)
{
    return E_FAIL;
}
SDK_EXPORT SdkResult DORVI_NAME(get_Size)(DorviHandle, int *width, int *height)
{
    if (width)
        *width = 0;
    if (height)
        *height = 0;
    return E_FAIL;
}
SDK_EXPORT int DORVI_NAME(get_Resolution)(const NetDeviceRecord *, int *)
{
    return 0;
}
SDK_EXPORT SdkResult DORVI_NAME(PullImage)(DorviHandle, void *, int, int *, int *)
{
    return E_FAIL;
}
SDK_EXPORT SdkResult DORVI_NAME(PriFlag)(int, int)
{
    return S_OK;
}
SDK_EXPORT SdkResult DORVI_NAME(Record)(DorviHandle, const char *)
{
    return E_NOTIMPL;
}
SDK_EXPORT SdkResult DORVI_NAME(get_CapSize)(DorviHandle h, int *width, int *height)
{
    return DORVI_NAME(get_Size)(h, width, height);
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
