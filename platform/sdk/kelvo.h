/* C interface of the camera library kelvo: device and model records, the lent
 * image record, model capability flags, option codes, events, IO control types,
 * callbacks and one function-pointer type per entry point (PFN_kelvo_<suffix>
 * for the prefixed entries, PFN_<name> for the plain ones). Every prefixed entry
 * is exported as the text returned by DllPrefix followed by its suffix; the list
 * of entries is KELVO_ENTRIES in kelvo_entries.h. Plain C, no Qt.
 *
 * Statuses are HRESULT-style (sdkdefs.h): negative is failure, E_NOTIMPL means
 * "not supported". Texts of the device record are UTF-16. */
#ifndef OSTREL_KELVO_H
#define OSTREL_KELVO_H

#include <stdint.h>
#ifndef __cplusplus
#include <uchar.h>
#endif

#include "sdkdefs.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Opaque handle of an open camera, owned by the caller until _Close. */
typedef struct KelvoDevice *KelvoHandle;

#define KELVO_MAX_DEVICES 128   /* capacity of the table given to DllEnumCamera */
#define KELVO_DEVICE_TEXT 64    /* UTF-16 code units of each device record text */
#define KELVO_MAX_RESOLUTIONS 16
#define KELVO_OPEN_TEXT_BYTES 256 /* the buffer the program builds the _Open text in */
#define KELVO_FOCUS_INTS 7
#define KELVO_HIST_BINS 256
#define KELVO_PIXEL_FORMAT_COUNT 21
#define KELVO_PIXEL_FORMAT_QUERY_COUNT 255 /* _get_PixelFormatSupport index giving the count */

typedef struct KelvoResolution {
    uint32_t width;
    uint32_t height;
} KelvoResolution;

/* Capabilities of one camera model; owned by the library, read only. */
typedef struct SdkModelRecord {
    const char *name;          /* 0: model name, 8-bit */
    uint64_t flags;            /* 8: KELVO_FLAG_* bits */
    uint32_t maxSpeedLevel;    /* 16: highest frame-speed level */
    uint32_t previewCount;     /* 20: number of preview resolutions */
    uint32_t stillCount;       /* 24: number of still resolutions (the first of the list) */
    uint32_t maxFanLevel;      /* 28 */
    uint32_t ioLineCount;      /* 32: 0 = no trigger and IO control */
    float pixelPitchX;         /* 36: sensor pixel pitch in micrometres */
    float pixelPitchY;         /* 40 */
    KelvoResolution resolutions[KELVO_MAX_RESOLUTIONS]; /* 44: one per preview resolution */
} SdkModelRecord;

/* One camera as DllEnumCamera reports it (264 bytes). */
typedef struct SdkDeviceRecord {
    char16_t displayName[KELVO_DEVICE_TEXT]; /* 0: zero-terminated */
    char16_t id[KELVO_DEVICE_TEXT];          /* 128: zero-terminated, passed to _Open */
    const SdkModelRecord *model;             /* 256 */
} SdkDeviceRecord;

typedef struct KelvoFrameSize {
    int32_t width;
    int32_t height;
} KelvoFrameSize;

/* A frame lent by _PullImagePtr (56 bytes). The buffers stay valid and unchanged
 * until the ticket is given back with _PushImagePtr. */
typedef struct SdkImageRecord {
    uint32_t ticket;              /* 0: non-zero while lent */
    uint8_t formatCode;           /* 4: index into the pixel-format bit table */
    uint8_t reserved0[3];         /* 5 */
    uint32_t frameNumber;         /* 8: counts frames since the stream started, from 1 */
    uint32_t flags;               /* 12: KELVO_IMAGE_* bits */
    const KelvoFrameSize *size;   /* 16 */
    uint64_t timestampUs;         /* 24: stream time of the exposure start */
    const void *reserved1;        /* 32 */
    const uint8_t *picture8;      /* 40: RGB, 8 bits per sample, top-down, rows padded to 4 */
    const uint16_t *picture16;    /* 48: RGB, 16 bits per sample, no padding; null when none */
} SdkImageRecord;

#define KELVO_IMAGE_STILL 0x1u     /* the frame is a still (from _SnapV2) */
#define KELVO_IMAGE_TRIGGERED 0x2u /* the frame answers a trigger */

/* Focus motor record of _get_FocusMotor (seven ints). */
typedef struct KelvoFocusMotor {
    int32_t maxPosition;  /* 0 */
    int32_t minPosition;  /* 1 */
    int32_t position;     /* 2 */
    int32_t inFocus;      /* 3: position of the sharpest picture */
    int32_t stepSize;     /* 4 */
    int32_t reserved[2];
} KelvoFocusMotor;

/* Model capability flags (SdkModelRecord.flags). */
#define KELVO_FLAG(bit) ((uint64_t)1 << (bit))
#define KELVO_FLAG_MONO KELVO_FLAG(4)            /* monochrome sensor */
#define KELVO_FLAG_SAMPLING KELVO_FLAG(5)        /* bin or skip sampling selectable */
#define KELVO_FLAG_TEC_TARGET KELVO_FLAG(7)      /* cooler with target temperature */
#define KELVO_FLAG_FAN KELVO_FLAG(16)
#define KELVO_FLAG_TEC_SWITCH KELVO_FLAG(17)     /* cooler on/off (with TEC_TARGET) */
#define KELVO_FLAG_TRIGGER_SOFT KELVO_FLAG(19)   /* trigger capability, low bit */
#define KELVO_FLAG_TRIGGER_EXT KELVO_FLAG(20)    /* trigger capability, high bit; external trigger at trigger start */
#define KELVO_FLAG_NO_BURST KELVO_FLAG(21)       /* the camera cannot give N frames per trigger */
#define KELVO_FLAG_BLACK_LEVEL KELVO_FLAG(22)
#define KELVO_FLAG_AUTO_FOCUS KELVO_FLAG(23)
#define KELVO_FLAG_CONV_GAIN KELVO_FLAG(26)      /* conversion gain (option 25) */
#define KELVO_FLAG_CONV_GAIN_HCG KELVO_FLAG(35)  /* conversion gain of the two-step kind */
#define KELVO_FLAG_GLOBAL_SHUTTER KELVO_FLAG(36) /* global shutter, else rolling */
#define KELVO_FLAG_FOCUS_MOTOR KELVO_FLAG(37)
#define KELVO_FLAG_PRECISE_FRAMERATE KELVO_FLAG(38) /* precise frame rate and bandwidth */
#define KELVO_FLAG_HEATER KELVO_FLAG(39)
#define KELVO_FLAG_LOW_NOISE KELVO_FLAG(40)
#define KELVO_FLAG_LIGHT_SOURCE KELVO_FLAG(43)
#define KELVO_FLAG_CONV_GAIN_HDR KELVO_FLAG(56)  /* conversion gain of the three-step kind */
/* Trigger capability 0..3 of a flags word. */
#define KELVO_TRIGGER_CAPABILITY(flags) ((int)(((flags) >> 19) & 3u))

/* Events of SdkEventCallback. */
enum KelvoEvent {
    KelvoEventExposure = 1,     /* auto exposure changed exposure time or gain */
    KelvoEventTempTint = 2,     /* white balance changed */
    KelvoEventImage = 4,        /* a live frame is ready for _PullImagePtr(h, 0, ...) */
    KelvoEventStillImage = 5,   /* a still is ready for _PullImagePtr(h, 1, ...) */
    KelvoEventBlackBalance = 8, /* black balance changed */
    KelvoEventFfc = 9,          /* flat-field capture progress */
    KelvoEventFpnc = 15,        /* fixed-pattern-noise capture progress */
    KelvoEventError = 128       /* device error; the stream has stopped */
};

/* Option codes of _put_Option / _get_Option. */
enum KelvoOption {
    KelvoOptionHistogram = 5,     /* 1: histogram callback runs */
    KelvoOptionBitDepth = 6,      /* 0: 8 bits, 1: the model's high bit depth */
    KelvoOptionFan = 7,           /* fan level */
    KelvoOptionTec = 8,           /* cooler on */
    KelvoOptionToneMapping = 10,  /* 0..2 */
    KelvoOptionTrigger = 11,      /* 0 video, 1 software trigger, 2 external trigger */
    KelvoOptionTecTarget = 15,    /* cooler target, tenths of a degree */
    KelvoOptionFrameRateLimit = 17, /* frames per second, 0 = none */
    KelvoOptionDemosaic = 18,
    KelvoOptionBlackLevel = 21,
    KelvoOptionConvGain = 25,
    KelvoOptionPixelFormat = 26,  /* pixel-format code */
    KelvoOptionFfc = 27,          /* n | 0xFF000000 arms, 0/1 off/on; read: progress */
    KelvoOptionSharpening = 30,   /* packed: strength | radius << 16 | threshold << 24 */
    KelvoOptionNoFrameTimeout = 35,
    KelvoOptionFocusPosition = 36,
    KelvoOptionTestPattern = 42,
    KelvoOptionPreciseMax = 44,   /* precise frame rate maximum, tenths of fps */
    KelvoOptionPrecise = 45,      /* precise frame rate, tenths of fps */
    KelvoOptionBandwidth = 46,    /* percent 1..100; E_FAIL when refused */
    KelvoOptionPreciseMin = 50,
    KelvoOptionDenoise = 53,
    KelvoOptionHeatMax = 54,
    KelvoOptionHeat = 55,
    KelvoOptionLowNoise = 56,
    KelvoOptionShutter = 58,      /* 0 rolling, 1 global reset */
    KelvoOptionLightMax = 66,
    KelvoOptionLight = 67,
    KelvoOptionAntiShutter = 75,
    KelvoOptionFpnc = 103,        /* as KelvoOptionFfc */
    KelvoOptionTecRange = 109,    /* low 16 bits signed minimum, high 16 bits signed maximum */
    KelvoOptionCallbackThread = 150
};

/* Option 27 / 103 arming word and progress fields. */
#define KELVO_CORRECTION_ARM 0xFF000000u
#define KELVO_PROGRESS_STEP(v) ((int)(((uint32_t)(v) >> 8) & 0xFFu))
#define KELVO_PROGRESS_TOTAL(v) ((int)(((uint32_t)(v) >> 16) & 0xFFu))

/* _IoControl types (set calls pass a null out pointer). */
enum KelvoIoControl {
    KelvoIoGpioMode = 4,
    KelvoIoOutputInverter = 8,
    KelvoIoInputActivation = 10,
    KelvoIoDebouncer = 12,
    KelvoIoTriggerSourceGet = 13, /* read into out */
    KelvoIoTriggerSource = 14,
    KelvoIoTriggerDelay = 16,
    KelvoIoBurstCount = 18,
    KelvoIoCounterSource = 20,
    KelvoIoCounterValue = 22,
    KelvoIoCounterReset = 24,
    KelvoIoPsSelect = 30,
    KelvoIoOutputMode = 32,
    KelvoIoStrobeDelayMode = 34,
    KelvoIoStrobeDelay = 36,
    KelvoIoStrobeDuration = 38,
    KelvoIoUserValue = 40
};
#define KELVO_TRIGGER_SOURCE_SOFTWARE_IO 5 /* software source on models with IO lines */
#define KELVO_TRIGGER_CONTINUOUS 0xFFFFu   /* _Trigger: until _Trigger(0) */

/* Callbacks. Each runs on a thread of the library; none runs after _Stop (event
 * callback) or _Close (all of a handle) returns. */
typedef void (*SdkEventCallback)(unsigned event, void *context);
typedef void (*SdkWhiteBalanceCallback)(int temperature, int tint, void *context);
typedef void (*SdkBlackBalanceCallback)(const uint16_t values[3], void *context);
/* Four histograms of 256 bins, in the order gray, blue, green, red; valid only
 * during the call. */
typedef void (*SdkHistogramCallback)(const uint32_t *gray, const uint32_t *blue,
                                     const uint32_t *green, const uint32_t *red, void *context);
/* The device list changed (a camera arrived or left). */
typedef void (*SdkHotPlugCallback)(void *context);

/* The entry prefix (8-bit text, owned by the library), exported as "DllPrefix". */
typedef const char *(*PFN_DllPrefix)(void);

#ifdef __cplusplus
}
#endif

/* One function-pointer type per entry of the list. */
#include "kelvo_entries.h"

#define KELVO_PFN_PREFIXED(ret, suffix, params, args) typedef ret(*PFN_kelvo_##suffix) params;
#define KELVO_PFN_PLAIN(ret, name, params, args) typedef ret(*PFN_##name) params;
#ifdef __cplusplus
extern "C" {
#endif
KELVO_ENTRIES(KELVO_PFN_PREFIXED, KELVO_PFN_PLAIN)
#ifdef __cplusplus
}
#endif
#undef KELVO_PFN_PREFIXED
#undef KELVO_PFN_PLAIN

/* Significant bits per channel of each pixel-format code. */
static const uint8_t kelvoPixelFormatBits[KELVO_PIXEL_FORMAT_COUNT] = {
    8, 10, 12, 14, 16, 8, 8, 8, 8, 8, 12, 8, 12, 11, 16, 16, 16, 16, 16, 10, 14};

#ifdef __cplusplus
#include <cstddef>
static_assert(sizeof(char16_t) == 2, "UTF-16 code units");
static_assert(sizeof(void *) == 8, "the records assume a 64-bit ABI");
static_assert(offsetof(SdkDeviceRecord, displayName) == 0, "displayName at 0");
static_assert(offsetof(SdkDeviceRecord, id) == 128, "id at 128");
static_assert(offsetof(SdkDeviceRecord, model) == 256, "model at 256");
static_assert(sizeof(SdkDeviceRecord) == 264, "SdkDeviceRecord is 264 bytes");
static_assert(offsetof(SdkModelRecord, flags) == 8, "flags at 8");
static_assert(offsetof(SdkModelRecord, maxSpeedLevel) == 16, "speed level at 16");
static_assert(offsetof(SdkModelRecord, previewCount) == 20, "preview count at 20");
static_assert(offsetof(SdkModelRecord, stillCount) == 24, "still count at 24");
static_assert(offsetof(SdkModelRecord, ioLineCount) == 32, "IO line count at 32");
static_assert(offsetof(SdkModelRecord, resolutions) == 44, "resolutions at 44");
static_assert(sizeof(KelvoResolution) == 8, "resolution pairs 8 bytes apart");
static_assert(offsetof(SdkImageRecord, ticket) == 0, "ticket at 0");
static_assert(offsetof(SdkImageRecord, formatCode) == 4, "format code at 4");
static_assert(offsetof(SdkImageRecord, size) == 16, "size at 16");
static_assert(offsetof(SdkImageRecord, picture8) == 40, "8-bit picture at 40");
static_assert(offsetof(SdkImageRecord, picture16) == 48, "16-bit picture at 48");
static_assert(sizeof(SdkImageRecord) == 56, "SdkImageRecord is 56 bytes");
static_assert(sizeof(KelvoFrameSize) == 8, "{int width, int height}");
static_assert(sizeof(KelvoFocusMotor) == KELVO_FOCUS_INTS * 4, "seven ints");
#endif

#endif
