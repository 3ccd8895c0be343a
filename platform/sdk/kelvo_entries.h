/* Every entry of the camera library kelvo that the program binds, in binding
 * order. KELVO_ENTRIES(X, P) expands X(return type, suffix, (parameters),
 * (argument names)) for each entry exported as DllPrefix() + "_" + suffix, and
 * P(return type, name, (parameters), (argument names)) for each entry exported by
 * its plain name. The program's binding and the library both expand this one
 * list. Include kelvo.h. */
#ifndef OSTREL_KELVO_ENTRIES_H
#define OSTREL_KELVO_ENTRIES_H

/* clang-format off */
#define KELVO_ENTRIES(X, P) \
    X(KelvoHandle, Open, (const char16_t *idText), (idText)) \
    X(void, Close, (KelvoHandle h), (h)) \
    P(unsigned, DllEnumCamera, (SdkDeviceRecord *devices), (devices)) \
    X(SdkResult, StartPullModeWithCallback, (KelvoHandle h, SdkEventCallback callback, void *context), (h, callback, context)) \
    X(SdkResult, PullImage, (KelvoHandle h, void *buffer, int bits, unsigned *width, unsigned *height), (h, buffer, bits, width, height)) \
    X(SdkResult, PullStillImage, (KelvoHandle h, void *buffer, int bits, unsigned *width, unsigned *height), (h, buffer, bits, width, height)) \
    X(SdkResult, PullStillImageV2, (KelvoHandle h, void *buffer, int bits, int rowPitch, unsigned *width, unsigned *height), (h, buffer, bits, rowPitch, width, height)) \
    X(SdkResult, PullImagePtr, (KelvoHandle h, int still, SdkImageRecord *image), (h, still, image)) \
    X(SdkResult, PushImagePtr, (KelvoHandle h, uint32_t ticket), (h, ticket)) \
    X(SdkResult, Stop, (KelvoHandle h), (h)) \
    X(SdkResult, Snap, (KelvoHandle h, int resolutionIndex), (h, resolutionIndex)) \
    X(SdkResult, SnapV2, (KelvoHandle h, int resolutionIndex, int count, int highBitDepth, int reserved), (h, resolutionIndex, count, highBitDepth, reserved)) \
    X(SdkResult, put_Size, (KelvoHandle h, int width, int height), (h, width, height)) \
    X(SdkResult, get_Size, (KelvoHandle h, int *width, int *height), (h, width, height)) \
    X(SdkResult, get_FinalSize, (KelvoHandle h, int *width, int *height), (h, width, height)) \
    X(SdkResult, put_eSize, (KelvoHandle h, int index), (h, index)) \
    X(SdkResult, get_eSize, (KelvoHandle h, int *index), (h, index)) \
    X(SdkResult, get_ResolutionRatio, (KelvoHandle h, int index, int *denominator, int *numerator), (h, index, denominator, numerator)) \
    X(SdkResult, get_AutoExpoEnable, (KelvoHandle h, int *enable), (h, enable)) \
    X(SdkResult, put_AutoExpoEnable, (KelvoHandle h, int enable), (h, enable)) \
    X(SdkResult, get_AutoExpoTarget, (KelvoHandle h, uint16_t *target), (h, target)) \
    X(SdkResult, put_AutoExpoTarget, (KelvoHandle h, uint16_t target), (h, target)) \
    X(SdkResult, get_ExpoTime, (KelvoHandle h, uint32_t *microseconds), (h, microseconds)) \
    X(SdkResult, put_ExpoTime, (KelvoHandle h, uint32_t microseconds), (h, microseconds)) \
    X(SdkResult, get_ExpTimeRange, (KelvoHandle h, uint32_t *minimum, uint32_t *maximum, uint32_t *defaultValue), (h, minimum, maximum, defaultValue)) \
    X(SdkResult, get_ExpoAGain, (KelvoHandle h, uint16_t *gain), (h, gain)) \
    X(SdkResult, put_ExpoAGain, (KelvoHandle h, uint16_t gain), (h, gain)) \
    X(SdkResult, get_ExpoAGainRange, (KelvoHandle h, uint16_t *minimum, uint16_t *maximum, uint16_t *defaultValue), (h, minimum, maximum, defaultValue)) \
    X(SdkResult, AwbOnce, (KelvoHandle h, SdkWhiteBalanceCallback callback, void *context), (h, callback, context)) \
    X(SdkResult, AbbOnce, (KelvoHandle h, SdkBlackBalanceCallback callback, void *context), (h, callback, context)) \
    X(SdkResult, put_TempTint, (KelvoHandle h, int temperature, int tint), (h, temperature, tint)) \
    X(SdkResult, get_TempTint, (KelvoHandle h, int *temperature, int *tint), (h, temperature, tint)) \
    X(SdkResult, put_BlackBalance, (KelvoHandle h, const uint16_t *rgb), (h, rgb)) \
    X(SdkResult, get_BlackBalance, (KelvoHandle h, uint16_t *rgb), (h, rgb)) \
    X(SdkResult, put_Hue, (KelvoHandle h, int value), (h, value)) \
    X(SdkResult, get_Hue, (KelvoHandle h, int *value), (h, value)) \
    X(SdkResult, put_Saturation, (KelvoHandle h, int value), (h, value)) \
    X(SdkResult, get_Saturation, (KelvoHandle h, int *value), (h, value)) \
    X(SdkResult, put_Brightness, (KelvoHandle h, int value), (h, value)) \
    X(SdkResult, get_Brightness, (KelvoHandle h, int *value), (h, value)) \
    X(SdkResult, get_Contrast, (KelvoHandle h, int *value), (h, value)) \
    X(SdkResult, put_Contrast, (KelvoHandle h, int value), (h, value)) \
    X(SdkResult, get_Gamma, (KelvoHandle h, int *value), (h, value)) \
    X(SdkResult, put_Gamma, (KelvoHandle h, int value), (h, value)) \
    X(SdkResult, get_Chrome, (KelvoHandle h, int *monochrome), (h, monochrome)) \
    X(SdkResult, put_Chrome, (KelvoHandle h, int monochrome), (h, monochrome)) \
    X(SdkResult, get_VFlip, (KelvoHandle h, int *flip), (h, flip)) \
    X(SdkResult, put_VFlip, (KelvoHandle h, int flip), (h, flip)) \
    X(SdkResult, get_HFlip, (KelvoHandle h, int *flip), (h, flip)) \
    X(SdkResult, put_HFlip, (KelvoHandle h, int flip), (h, flip)) \
    X(SdkResult, put_Speed, (KelvoHandle h, uint16_t level), (h, level)) \
    X(SdkResult, get_Speed, (KelvoHandle h, uint16_t *level), (h, level)) \
    X(SdkResult, get_FanMaxSpeed, (KelvoHandle h), (h)) \
    X(SdkResult, get_MaxSpeed, (KelvoHandle h), (h)) \
    X(SdkResult, get_MaxBitDepth, (KelvoHandle h), (h)) \
    X(SdkResult, get_PixelFormatSupport, (KelvoHandle h, int index), (h, index)) \
    X(const char *, get_PixelFormatName, (int code), (code)) \
    X(SdkResult, put_HZ, (KelvoHandle h, int mode), (h, mode)) \
    X(SdkResult, get_HZ, (KelvoHandle h, int *mode), (h, mode)) \
    X(SdkResult, put_Mode, (KelvoHandle h, int skip), (h, skip)) \
    X(SdkResult, get_Mode, (KelvoHandle h, int *skip), (h, skip)) \
    X(SdkResult, put_AWBAuxRect, (KelvoHandle h, const SdkRect *rect), (h, rect)) \
    X(SdkResult, get_AWBAuxRect, (KelvoHandle h, SdkRect *rect), (h, rect)) \
    X(SdkResult, put_ABBAuxRect, (KelvoHandle h, const SdkRect *rect), (h, rect)) \
    X(SdkResult, get_ABBAuxRect, (KelvoHandle h, SdkRect *rect), (h, rect)) \
    X(SdkResult, put_AEAuxRect, (KelvoHandle h, const SdkRect *rect), (h, rect)) \
    X(SdkResult, get_AEAuxRect, (KelvoHandle h, SdkRect *rect), (h, rect)) \
    X(SdkResult, put_Temperature, (KelvoHandle h, int16_t tenthsCelsius), (h, tenthsCelsius)) \
    X(SdkResult, get_Temperature, (KelvoHandle h, int16_t *tenthsCelsius), (h, tenthsCelsius)) \
    X(SdkResult, put_LevelRange, (KelvoHandle h, const uint16_t *lows, const uint16_t *highs), (h, lows, highs)) \
    X(SdkResult, get_LevelRange, (KelvoHandle h, uint16_t *lows, uint16_t *highs), (h, lows, highs)) \
    X(SdkResult, LevelRangeAuto, (KelvoHandle h), (h)) \
    X(SdkResult, GetHistogram, (KelvoHandle h, SdkHistogramCallback callback, void *context), (h, callback, context)) \
    X(SdkResult, put_Option, (KelvoHandle h, unsigned option, int value), (h, option, value)) \
    X(SdkResult, get_Option, (KelvoHandle h, unsigned option, int *value), (h, option, value)) \
    X(SdkResult, put_Roi, (KelvoHandle h, unsigned x, unsigned y, unsigned width, unsigned height), (h, x, y, width, height)) \
    X(SdkResult, get_Roi, (KelvoHandle h, unsigned *x, unsigned *y, unsigned *width, unsigned *height), (h, x, y, width, height)) \
    X(SdkResult, Trigger, (KelvoHandle h, uint16_t count), (h, count)) \
    X(SdkResult, IoControl, (KelvoHandle h, unsigned line, unsigned type, int value, int *out), (h, line, type, value, out)) \
    X(SdkResult, GigeEnable, (SdkHotPlugCallback callback, void *context), (callback, context)) \
    X(SdkResult, CtiEnable, (SdkHotPlugCallback callback, void *context, int reserved), (callback, context, reserved)) \
    X(SdkResult, FfcOnce, (KelvoHandle h), (h)) \
    X(SdkResult, FpncOnce, (KelvoHandle h), (h)) \
    X(SdkResult, get_FrameRate, (KelvoHandle h, unsigned *frames, unsigned *milliseconds, unsigned *total), (h, frames, milliseconds, total)) \
    X(SdkResult, get_FocusMotor, (KelvoHandle h, KelvoFocusMotor *motor), (h, motor)) \
    X(SdkResult, put_Binning, (KelvoHandle h, const char *value, const char *method), (h, value, method)) \
    X(SdkResult, get_Binning, (KelvoHandle h, const char **value, const char **method), (h, value, method)) \
    X(SdkResult, get_BinningNumber, (KelvoHandle h), (h)) \
    X(SdkResult, get_BinningValue, (KelvoHandle h, int index, const char **text), (h, index, text)) \
    X(SdkResult, get_BinningMethod, (KelvoHandle h, int index, const char **text), (h, index, text)) \
    X(SdkResult, export_Cfg, (KelvoHandle h, const char *path), (h, path)) \
    P(void, DllputPrivateFlag, (unsigned flag, unsigned mask), (flag, mask))
/* clang-format on */

#define KELVO_ENTRY_COUNT 92

#include "kelvo.h"

#endif
