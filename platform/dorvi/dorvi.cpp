// The network-camera library: for now it finds no network camera, opens none and
// supports neither recording, the video writer nor the decoder. Every entry the
// program binds is exported so that binding succeeds.
#include "dorvi.h"

#include <cstring>
#include <type_traits>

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
SDK_EXPORT void DORVI_NAME(CloseVideo)(DorviWriterHandle) {}
SDK_EXPORT DorviWriterHandle DORVI_NAME(OpenVideo)(int, int, int, int, int, const char *,
                                                   const char *)
{
    return nullptr;
}
SDK_EXPORT SdkResult DORVI_NAME(WriteVideo)(DorviWriterHandle, const uint8_t *, uint32_t)
{
    return E_NOTIMPL;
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

SDK_EXPORT DorviDecoderHandle MJPGDecoderOpen(uint32_t, int, int)
{
    return nullptr;
}
SDK_EXPORT SdkResult MJPGDecoderDecode(DorviDecoderHandle, const void *, int, void *)
{
    return E_NOTIMPL;
}
SDK_EXPORT void MJPGDecoderClose(DorviDecoderHandle) {}

} // extern "C"

// Every bound entry has exactly the type the program binds it as.
#define DORVI_CHECK_PREFIXED(suffix)                                                               \
    static_assert(std::is_same<decltype(&DORVI_NAME(suffix)), PFN_dorvi_##suffix>::value, #suffix);
#define DORVI_CHECK_PLAIN(name)                                                                    \
    static_assert(std::is_same<decltype(&name), PFN_##name>::value, #name);
DORVI_PREFIXED_ENTRIES(DORVI_CHECK_PREFIXED)
DORVI_PLAIN_ENTRIES(DORVI_CHECK_PLAIN)
static_assert(std::is_same<decltype(&DllPrefix), PFN_DllPrefix>::value, "DllPrefix");
