/* C interface of the accessory library auxdrive: the XY stage (xy_*) and the LED
 * light controller (light_*) on USB serial ports, behind opaque handles.
 * Plain C, no Qt. Status codes are HRESULT-style int32_t values (negative is
 * failure) from sdkdefs.h plus the two below. */
#ifndef OSTREL_AUXDRIVE_H
#define OSTREL_AUXDRIVE_H

#include <stdint.h>

#include "sdkdefs.h"

/* A stage reset or homing result is still pending (the HRESULT form of busy). */
#define XY_E_BUSY SDK_E_BUSY
/* Event status only: a reset or homing result did not arrive in time, or the
 * stage reported its own time-out. */
#ifndef RPC_E_TIMEOUT
#define RPC_E_TIMEOUT SDK_E_TIMEOUT
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Opaque handles, owned by the caller and freed only by xy_Close / light_Close. */
typedef struct XyStage *XyHandle;
typedef struct LightController *LightHandle;

/* Axis ids of the stage. */
enum XyAxis
{
    XyAxisX = 0,
    XyAxisY = 1
};

/* Parameter ids 1 to 15 per axis (xy_Get, xy_Set, xy_Range). */
enum XyParamId
{
    XyParamSubdivision = 1,
    XyParamLowerLimit = 3,
    XyParamUpperLimit = 4,
    XyParamResetSpan = 10,
    XyParamHomePosition = 11,
    XyParamRelativeMove = 12, /* write only: move by the signed value */
    XyParamPosition = 13,     /* writing moves the axis to the value */
    XyParamHomed = 14,        /* read only */
    XyParamMotionState = 15,  /* read only: 0 stopped, 1 moving, 2 error */
    XyParamFirst = 1,
    XyParamLast = 15
};

/* Events of the stage event callback. */
enum XyEvent
{
    XyEventResetDone = 1,      /* status from the stage's result, axis from it */
    XyEventHomeDone = 2,       /* as for reset */
    XyEventPortError = 0x8000, /* status -1, axis -1 */
    XyEventPortLost = 0x8001   /* status -1, axis -1: the device went away */
};

/* Stage events, called on the handle's monitor thread. The callback may close
 * its own handle with xy_Close: the handle is then freed after the callback
 * returns and no further event follows. */
typedef void (*XyEventCallback)(void *context, int event, SdkResult status, int axis);

/* Firmware update progress: 2 per control step, 6..95 per packet, 101 done,
 * -1 failed. reserved is always 0. Called on the caller's thread. */
typedef void (*XyProgressCallback)(void *context, int value, int reserved);

/* One cached stage parameter of the program (not used by the library itself).
 * In C++ a default-constructed record is {0, 0, 10, 0, 0}. */
#ifdef __cplusplus
#define XY_PARAM_INIT(v) = v
#else
#define XY_PARAM_INIT(v)
#endif
typedef struct xyParam
{
    int flags XY_PARAM_INIT(0);
    int min XY_PARAM_INIT(0);
    int max XY_PARAM_INIT(10);
    int def XY_PARAM_INIT(0);
    int value XY_PARAM_INIT(0);
} xyParam;
#undef XY_PARAM_INIT

/* XY stage. */
SDK_EXPORT int xy_DetectPortNum(void);
SDK_EXPORT XyHandle xy_Open(int portNum, int baudRate, XyEventCallback callback, void *context);
SDK_EXPORT void xy_Close(XyHandle h);
SDK_EXPORT const char *xy_FwVersion(XyHandle h);
SDK_EXPORT SdkResult xy_Get(XyHandle h, int nId, int axisId, int *value);
SDK_EXPORT SdkResult xy_Set(XyHandle h, int nId, int axisId, int value);
SDK_EXPORT SdkResult xy_Range(XyHandle h, int nId, int axisId, int *min, int *max, int *def);
SDK_EXPORT SdkResult xy_Reset(XyHandle h, int axisId);
SDK_EXPORT SdkResult xy_GoToHomePoint(XyHandle h, int axisId);
SDK_EXPORT SdkResult xy_Stop(XyHandle h, int axisId, int *position);
SDK_EXPORT SdkResult xy_Reboot(XyHandle h);
SDK_EXPORT SdkResult xy_Update(XyHandle h, const char *path, XyProgressCallback callback,
                               void *context);

/* LED light controller. */
SDK_EXPORT int light_DetectPortNum(void);
SDK_EXPORT LightHandle light_Open(int portNum, int baudRate);
SDK_EXPORT void light_Close(LightHandle h);
SDK_EXPORT const char *light_FwVersion(LightHandle h);
SDK_EXPORT int light_GetLedCount(LightHandle h);
SDK_EXPORT SdkResult light_Get(LightHandle h, int type, int *value);
SDK_EXPORT SdkResult light_Set(LightHandle h, int type, int value);

/* Value types of light_Get / light_Set. */
enum LightValueType
{
    LightValue8 = 1,
    LightValue16 = 2
};

/* Entry-point types of the 11 stage functions the program resolves by name. */
typedef XyHandle (*PFN_xy_Open)(int portNum, int baudRate, XyEventCallback callback, void *context);
typedef void (*PFN_xy_Close)(XyHandle h);
typedef int (*PFN_xy_DetectPortNum)(void);
typedef const char *(*PFN_xy_FwVersion)(XyHandle h);
typedef SdkResult (*PFN_xy_Reset)(XyHandle h, int axisId);
typedef SdkResult (*PFN_xy_Reboot)(XyHandle h);
typedef SdkResult (*PFN_xy_GoToHomePoint)(XyHandle h, int axisId);
typedef SdkResult (*PFN_xy_Stop)(XyHandle h, int axisId, int *position);
typedef SdkResult (*PFN_xy_Set)(XyHandle h, int nId, int axisId, int value);
typedef SdkResult (*PFN_xy_Get)(XyHandle h, int nId, int axisId, int *value);
typedef SdkResult (*PFN_xy_Range)(XyHandle h, int nId, int axisId, int *min, int *max, int *def);

#ifdef __cplusplus
}
#endif

#endif
