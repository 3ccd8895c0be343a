// The exported C functions of the accessory library.
#include "auxdrive.h"

extern "C" {

int xy_DetectPortNum(void) { return -1; }
XyHandle xy_Open(int, int, XyEventCallback, void *) { return nullptr; }
void xy_Close(XyHandle) {}
const char *xy_FwVersion(XyHandle) { return nullptr; }
SdkResult xy_Get(XyHandle, int, int, int *) { return E_FAIL; }
SdkResult xy_Set(XyHandle, int, int, int) { return E_FAIL; }
SdkResult xy_Range(XyHandle, int, int, int *, int *, int *) { return E_FAIL; }
SdkResult xy_Reset(XyHandle, int) { return E_FAIL; }
SdkResult xy_GoToHomePoint(XyHandle, int) { return E_FAIL; }
SdkResult xy_Stop(XyHandle, int, int *) { return E_FAIL; }
SdkResult xy_Reboot(XyHandle) { return E_FAIL; }
SdkResult xy_Update(XyHandle, const char *, XyProgressCallback cb, void *ctx)
{
    if (cb)
        cb(ctx, -1, 0);
    return E_FAIL;
}
int light_DetectPortNum(void) { return -1; }
LightHandle light_Open(int, int) { return nullptr; }
void light_Close(LightHandle) {}
const char *light_FwVersion(LightHandle) { return nullptr; }
int light_GetLedCount(LightHandle) { return -1; }
SdkResult light_Get(LightHandle, int, int *) { return E_FAIL; }
SdkResult light_Set(LightHandle, int, int) { return E_FAIL; }
}
