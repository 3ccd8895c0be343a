/* C interface of the network-camera library dorvi: network camera enumeration,
 * open, pull-mode streaming and parameters, stream recording, the video file
 * writer and the MJPG/H.264 frame decoder. Every entry but the decoder's is
 * exported as the text returned by DllPrefix followed by the suffix named in
 * DORVI_PREFIXED_ENTRIES. Plain C, no Qt. */
#ifndef OSTREL_DORVI_H
#define OSTREL_DORVI_H

#include <stdint.h>

#include "sdkdefs.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ERROR_DISK_FULL: the video writer found no room left on the disk. */
#define DORVI_E_DISK_FULL SDK_HR(0x80070070)

/* Opaque handles, each owned by the caller until its close entry. */
typedef struct DorviDevice *DorviHandle;
typedef struct DorviVideoWriter *DorviWriterHandle;
typedef struct DorviDecoder *DorviDecoderHandle;

/* Events of the callback given to _Init; value depends on the event. */
enum DorviEvent
{
    DorviEventListChanged = 1,  /* the set of network cameras changed */
    DorviEventParamChanged = 3, /* value: the parameter code that changed */
    DorviEventImage = 4,        /* a frame is ready for _PullImage */
    DorviEventError = 128       /* the device failed */
};
/* Called on the library's own thread. */
typedef void (*DorviEventCallback)(int event, int value, void *context);

/* Range and default of one parameter code; unsupported is 0 when supported. */
typedef struct NetParaDescriptor
{
    int32_t unsupported;
    int32_t min;
    int32_t max;
    int32_t def;
} NetParaDescriptor;

#define NET_DEVICE_TEXT 128
#define NET_PARA_COUNT 64

/* Capability flags of NetDeviceRecord.flags. */
#define NET_FLAG_WB_AUTO_LOWLIGHT 0x20u   /* auto white balance, low-light exposure */
#define NET_FLAG_WB_RGB 0x40u             /* red, green and blue white-balance gains */
#define NET_FLAG_WB_ROI 0x800u            /* white-balance region */
#define NET_FLAG_HZ_AUTO_EXPOSURE 0x4000u /* leaving DC turns auto exposure on */

/* One network camera as _Enum reports it (1672 bytes). Texts are zero-terminated
 * within their arrays when the library fills them; readers must still bound them. */
typedef struct NetDeviceRecord
{
    char id[NET_DEVICE_TEXT];   /* 0: device id */
    char name[NET_DEVICE_TEXT]; /* 128: display name */
    char model[NET_DEVICE_TEXT];
    char address[64];
    uint8_t reserved[196];
    uint32_t flags;                         /* 644 */
    NetParaDescriptor para[NET_PARA_COUNT]; /* 648: one per parameter code 0..63 */
} NetDeviceRecord;

/* Resolution table of _get_Resolution: widths at 0..n-1, heights at 64..64+n-1. */
#define NET_RESOLUTION_SLOTS 64

/* FourCC codes of MJPGDecoderOpen, first character in the lowest byte. */
#define DORVI_FOURCC(a, b, c, d)                                                                   \
    ((uint32_t)(uint8_t)(a) | ((uint32_t)(uint8_t)(b) << 8) | ((uint32_t)(uint8_t)(c) << 16) |     \
     ((uint32_t)(uint8_t)(d) << 24))
#define DORVI_FOURCC_MJPG DORVI_FOURCC('M', 'J', 'P', 'G')
#define DORVI_FOURCC_H264 DORVI_FOURCC('H', '2', '6', '4')

/* The entry prefix (8-bit text, owned by the library); the same type as the
 * camera library's. */
typedef const char *(*PFN_DllPrefix)(void);

/* Fills up to capacity records; returns the number of cameras found. */
typedef int (*PFN_dorvi_Enum)(NetDeviceRecord *devices, int capacity);
typedef SdkResult (*PFN_dorvi_Init)(DorviEventCallback callback, void *context);
typedef SdkResult (*PFN_dorvi_Fini)(void);
typedef void (*PFN_dorvi_Close)(DorviHandle h);
typedef void (*PFN_dorvi_CloseVideo)(DorviWriterHandle writer);
/* The video file writer. codec names the encoder ("libx264": H.264); the file
 * name's extension chooses the container (MP4 when none is known for it).
 * frameRate is the expected rate, a hint (below 1: 25); the pace of the file
 * comes from the frame times. flags: 0. quality: 0 (smallest) to 100 (best).
 * Null when the codec is unknown, the size unusable or the file cannot be made. */
typedef DorviWriterHandle (*PFN_dorvi_OpenVideo)(int width, int height, int frameRate, int flags,
                                                 int quality, const char *utf8Path,
                                                 const char *codec);
/* One frame of the size given at open: rows top first, bytes R, G, B, rows
 * padded to 4 bytes. timeMs counts from the start of streaming; the file starts
 * at the first frame. The frame is copied and encoded on the writer's own
 * thread: the call never waits for the encoder. S_OK when taken; S_FALSE when
 * it was left out because the encoder is behind (later frames may be taken);
 * DORVI_E_DISK_FULL when the disk has no room left, E_FAIL when the writer
 * failed: that frame and every later one are lost, and _CloseVideo still ends
 * the file with what was written. */
typedef SdkResult (*PFN_dorvi_WriteVideo)(DorviWriterHandle writer, const uint8_t *pixels,
                                          uint32_t timeMs);
/* Null when the device does not open. */
typedef DorviHandle (*PFN_dorvi_Open)(const NetDeviceRecord *device);
/* 0 when streaming; the callback of _Init reports frames with this context. */
typedef SdkResult (*PFN_dorvi_StartPullModeWithCallback)(DorviHandle h, void *context);
typedef SdkResult (*PFN_dorvi_Stop)(DorviHandle h);
typedef SdkResult (*PFN_dorvi_get_Para)(DorviHandle h, int code, int *value);
typedef SdkResult (*PFN_dorvi_put_Para)(DorviHandle h, int code, int value);
typedef SdkResult (*PFN_dorvi_get_Device)(DorviHandle h, NetDeviceRecord *device);
typedef SdkResult (*PFN_dorvi_get_Size)(DorviHandle h, int *width, int *height);
/* sizes holds 2 * NET_RESOLUTION_SLOTS ints; returns n <= NET_RESOLUTION_SLOTS. */
typedef int (*PFN_dorvi_get_Resolution)(const NetDeviceRecord *device, int *sizes);
/* Negative: no frame. Otherwise a bottom-up BGR frame of bits per pixel (rows
 * padded to 4 bytes) of at most the last _get_Size, and its size. */
typedef SdkResult (*PFN_dorvi_PullImage)(DorviHandle h, void *buffer, int bits, int *width,
                                         int *height);
typedef SdkResult (*PFN_dorvi_PriFlag)(int flag, int mask);
/* Starts recording the device stream to utf8Path; a null path stops it and
 * returns when the file is complete (the stream goes on meanwhile, and other
 * calls on the camera are not held up). */
typedef SdkResult (*PFN_dorvi_Record)(DorviHandle h, const char *utf8Path);
typedef SdkResult (*PFN_dorvi_get_CapSize)(DorviHandle h, int *width, int *height);
/* fourcc: DORVI_FOURCC_MJPG or DORVI_FOURCC_H264; null for another code. */
typedef DorviDecoderHandle (*PFN_MJPGDecoderOpen)(uint32_t fourcc, int width, int height);
/* One sample: a JPEG picture, or an H.264 access unit in Annex B form. Negative:
 * the sample gave no picture (damaged, of another size, or H.264 needing more).
 * Otherwise frame holds the picture of the size given at open: rows bottom
 * first, bytes B, G, R, rows padded to 4 bytes. */
typedef SdkResult (*PFN_MJPGDecoderDecode)(DorviDecoderHandle decoder, const void *sample,
                                           int length, void *frame);
typedef void (*PFN_MJPGDecoderClose)(DorviDecoderHandle decoder);

/* The prefixed entries in binding order: X(suffix) names PFN_dorvi_<suffix>. */
#define DORVI_PREFIXED_ENTRIES(X)                                                                  \
    X(Enum)                                                                                        \
    X(Init)                                                                                        \
    X(Fini)                                                                                        \
    X(Close)                                                                                       \
    X(CloseVideo)                                                                                  \
    X(OpenVideo)                                                                                   \
    X(WriteVideo)                                                                                  \
    X(Open)                                                                                        \
    X(StartPullModeWithCallback)                                                                   \
    X(Stop)                                                                                        \
    X(get_Para)                                                                                    \
    X(put_Para)                                                                                    \
    X(get_Device)                                                                                  \
    X(get_Size)                                                                                    \
    X(get_Resolution)                                                                              \
    X(PullImage)                                                                                   \
    X(PriFlag)                                                                                     \
    X(Record)                                                                                      \
    X(get_CapSize)
/* The decoder entries, exported by these plain names. */
#define DORVI_PLAIN_ENTRIES(X)                                                                     \
    X(MJPGDecoderOpen)                                                                             \
    X(MJPGDecoderDecode)                                                                           \
    X(MJPGDecoderClose)

#ifdef __cplusplus
}
#include <cstddef>
static_assert(sizeof(NetParaDescriptor) == 16, "NetParaDescriptor is 16 bytes");
static_assert(offsetof(NetDeviceRecord, id) == 0, "id at 0");
static_assert(offsetof(NetDeviceRecord, name) == 128, "name at 128");
static_assert(offsetof(NetDeviceRecord, flags) == 644, "flags at 644");
static_assert(offsetof(NetDeviceRecord, para) == 648, "descriptors at 648");
static_assert(sizeof(NetDeviceRecord) == 1672, "NetDeviceRecord is 1672 bytes");
#endif

#endif
