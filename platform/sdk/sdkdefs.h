/* Common C declarations of the platform layers: status codes with their Windows
 * values, the bitmap header and rectangle records, and the export macro. No Qt. */
#ifndef OSTREL_SDKDEFS_H
#define OSTREL_SDKDEFS_H

#include <stdint.h>

#ifdef __cplusplus
#define SDK_EXTERN_C extern "C"
#else
#define SDK_EXTERN_C
#endif
#define SDK_EXPORT SDK_EXTERN_C __attribute__((visibility("default")))

/* HRESULT-style status: negative is failure. */
typedef int32_t SdkResult;
#define SDK_HR(x) ((int32_t)(uint32_t)(x))
#ifndef S_OK
#define S_OK SDK_HR(0x00000000)
#define S_FALSE SDK_HR(0x00000001)
#define E_NOTIMPL SDK_HR(0x80004001)
#define E_POINTER SDK_HR(0x80004003)
#define E_FAIL SDK_HR(0x80004005)
#define E_UNEXPECTED SDK_HR(0x8000FFFF)
#define E_ACCESSDENIED SDK_HR(0x80070005)
#define E_OUTOFMEMORY SDK_HR(0x8007000E)
#define E_INVALIDARG SDK_HR(0x80070057)
#endif
#define SDK_E_BUSY SDK_HR(0x800700AA)    /* ERROR_BUSY: the device is busy */
#define SDK_E_TIMEOUT SDK_HR(0x8001011F) /* RPC_E_TIMEOUT: an awaited answer did not arrive */
#define SDK_SUCCEEDED(hr) ((int32_t)(hr) >= 0)
#define SDK_FAILED(hr) ((int32_t)(hr) < 0)

#pragma pack(push, 2)
typedef struct SdkBitmapInfoHeader {
    uint32_t biSize;
    int32_t biWidth;
    int32_t biHeight;
    uint16_t biPlanes;
    uint16_t biBitCount;
    uint32_t biCompression;
    uint32_t biSizeImage;
    int32_t biXPelsPerMeter;
    int32_t biYPelsPerMeter;
    uint32_t biClrUsed;
    uint32_t biClrImportant;
} SdkBitmapInfoHeader;
#pragma pack(pop)
typedef SdkBitmapInfoHeader BITMAPINFOHEADER;

typedef struct SdkRect {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
} SdkRect;
typedef SdkRect RECT;

/* Row size in bytes of a bottom-up or top-down DIB row: 4-byte aligned. */
#define SDK_DIB_ROW_BYTES(width, bits) ((((int64_t)(width) * (bits) + 31) >> 3) & ~(int64_t)3)

#ifdef __cplusplus
static_assert(sizeof(SdkBitmapInfoHeader) == 40, "BITMAPINFOHEADER is 40 bytes");
static_assert(sizeof(SdkRect) == 16, "RECT is 16 bytes");
#endif

#endif
