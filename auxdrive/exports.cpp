// The exported C functions of the accessory library. Each one checks its
// handle first, and no C++ exception leaves any of them.
#include <cstdio>
#include <memory>
#include <vector>

#include "auxdrive.h"
#include "auxdrive/auxlog.h"
#include "auxdrive/bootloader.h"
#include "auxdrive/lightl.h"
#include "auxdrive/portdetect.h"
#include "auxdrive/usbids.h"
#include "auxdrive/xyl.h"

using namespace auxdrive;

namespace {

// The opaque handle is the device object's own address, cast back from what xy_Open released. It
// stays valid until xy_Close, and a null handle stays null.
XyL *stage(XyHandle h)
{
    return reinterpret_cast<XyL *>(h);
}

LightL *light(LightHandle h)
{
    return reinterpret_cast<LightL *>(h);
}

// The null test comes first, so an export may pass its cast handle straight in and use the pointer
// only when this returns true.
bool usable(const ComL *c)
{
    return c && c->IsOpen();
}

// The callback is optional. Within these exports -1 stands for a failed update and 101 for a
// finished one.
void report(XyProgressCallback callback, void *context, int value)
{
    if (callback)
        callback(context, value, 0);
}

// Reads a firmware image; E_INVALIDARG for an image the bootloader cannot take.
SdkResult readImage(FILE *f, std::vector<uint8_t> *data)
{
    // The size is found by seeking to the end, so an image can be refused before memory is
    // reserved for it.
    if (fseeko(f, 0, SEEK_END) != 0)
        return E_FAIL;
    // ftello gives a negative size on failure. The seek back to the start must succeed too, or the
    // read below would begin at the end of the file.
    off_t size = ftello(f);
    if (size < 0 || fseeko(f, 0, SEEK_SET) != 0)
        return E_FAIL;
    if (size == 0)
        return S_OK; // the update itself refuses the empty image
    // Tested before the resize, so an oversized file costs no allocation.
    if (!bootloader::fitsAnnounce(size))
        return E_INVALIDARG;
    data->resize(size_t(size));
    // A short read counts as a failure, so a partly read image never reaches the update.
    return fread(data->data(), 1, data->size(), f) == data->size() ? S_OK : E_FAIL;
}

// Opens the library's log before any export can run.
__attribute__((constructor)) void attachLibrary()
{
    // This runs while the library is being loaded, where no caller could catch an exception. A log
    // that fails to start therefore does not stop the load.
    try {
        LogInit();
    } catch (...) {
    }
}

} // namespace

extern "C" {

int xy_DetectPortNum(void)
{
    try {
        return DetectPortNum(kAccessoryVendorId, kStageProductId, kStagePortVariable);
    } catch (...) {
        return -1;
    }
}

XyHandle xy_Open(int portNum, int baudRate, XyEventCallback callback, void *context)
{
    try {
        // -1 asks for detection. If that finds nothing, portNum is still -1 and the IsOpen test
        // below decides.
        if (portNum == -1)
            portNum = xy_DetectPortNum();
        // The unique_ptr owns the device until release, so an early return or an exception
        // destroys it again.
        auto handle = std::make_unique<XyL>(portNum, baudRate, callback, context);
        // The monitor only runs on a port that opened.
        if (!handle->IsOpen() || !handle->StartMonitor())
            return nullptr;
        LogPrint("%s: %p", "xy_Open", static_cast<void *>(handle.get()));
        return reinterpret_cast<XyHandle>(handle.release());
    } catch (...) {
        return nullptr;
    }
}

void xy_Close(XyHandle h)
{
    try {
        LogPrint("%s: %p", "xy_Close", static_cast<void *>(h));
        XyL *x = stage(h);
        if (!x)
            return;
        // On the monitor thread the object's own methods are still on the call stack, so deleting
        // it here would pull it from under them. From another thread, delete waits for the monitor
        // to end, and a motion still pending is reported through the callback as timed out before
        // this returns.
        if (x->OnMonitorThread())
            x->CloseFromMonitor(); // freed by its monitor once the callback returns
        else
            delete x;
    } catch (...) {
    }
}

const char *xy_FwVersion(XyHandle h)
{
    try {
        LogPrint("%s: h = %p", "xy_FwVersion", static_cast<void *>(h));
        // The text lives in the device object: the next call rewrites it and xy_Close ends its
        // life, so a caller that keeps it must copy it.
        return usable(stage(h)) ? stage(h)->FwVersion() : nullptr;
    } catch (...) {
        return nullptr;
    }
}

SdkResult xy_Get(XyHandle h, int nId, int axisId, int *value)
{
    try {
        // Reads are not refused while a motion is pending, unlike xy_Set.
        return usable(stage(h)) ? stage(h)->Get(nId, axisId, value) : E_FAIL;
    } catch (...) {
        return E_FAIL;
    }
}

SdkResult xy_Set(XyHandle h, int nId, int axisId, int value)
{
    try {
        LogPrint("%s: h = %p, nId = %d, axisId = %d, val = %d", "xy_Set", static_cast<void *>(h),
                 nId, axisId, value);
        return usable(stage(h)) ? stage(h)->Set(nId, axisId, value) : E_FAIL;
    } catch (...) {
        return E_FAIL;
    }
}

SdkResult xy_Range(XyHandle h, int nId, int axisId, int *min, int *max, int *def)
{
    try {
        return usable(stage(h)) ? stage(h)->Range(nId, axisId, min, max, def) : E_FAIL;
    } catch (...) {
        return E_FAIL;
    }
}

SdkResult xy_Reset(XyHandle h, int axisId)
{
    try {
        LogPrint("%s: h = %p, axisId = %d", "xy_Reset", static_cast<void *>(h), axisId);
        // S_OK means only that the command was written. The outcome arrives later through the
        // event callback given to xy_Open.
        return usable(stage(h)) ? stage(h)->Reset(axisId) : E_FAIL;
    } catch (...) {
        return E_FAIL;
    }
}

SdkResult xy_GoToHomePoint(XyHandle h, int axisId)
{
    try {
        LogPrint("%s: h = %p, axisId = %d", "xy_GoToHomePoint", static_cast<void *>(h), axisId);
        // As with xy_Reset, the result comes as an event, and XY_E_BUSY means another motion has
        // not finished.
        return usable(stage(h)) ? stage(h)->GoToHomePoint(axisId) : E_FAIL;
    } catch (...) {
        return E_FAIL;
    }
}

SdkResult xy_Stop(XyHandle h, int axisId, int *position)
{
    try {
        LogPrint("%s: h = %p, axisId = %d", "xy_Stop", static_cast<void *>(h), axisId);
        return usable(stage(h)) ? stage(h)->Stop(axisId, position) : E_FAIL;
    } catch (...) {
        return E_FAIL;
    }
}

SdkResult xy_Reboot(XyHandle h)
{
    try {
        LogPrint("%s: h = %p", "xy_Reboot", static_cast<void *>(h));
        return usable(stage(h)) ? stage(h)->Reboot() : E_FAIL;
    } catch (...) {
        return E_FAIL;
    }
}

SdkResult xy_Update(XyHandle h, const char *path, XyProgressCallback callback, void *context)
{
    try {
        LogPrint("%s: %p, %s", "xy_Update", static_cast<void *>(h), path ? path : "(null)");
        // The handle is judged before the path, so a bad handle gives E_FAIL even when the path is
        // null as well. Each refusal also sends -1, so a caller that watches only the callback
        // learns of it.
        if (!usable(stage(h))) {
            report(callback, context, -1);
            return E_FAIL;
        }
        if (!path) {
            report(callback, context, -1);
            return E_INVALIDARG;
        }
        FILE *f = fopen(path, "rb");
        if (!f) {
            LogPrint("%s: open file failed, %s", "xy_Update", path);
            report(callback, context, -1);
            return E_FAIL;
        }
        std::vector<uint8_t> data;
        SdkResult result = readImage(f, &data);
        // The image is fully in memory by now, so the file need not stay open during the update.
        fclose(f);
        if (result == S_OK)
            result = stage(h)->Update(data.data(), int64_t(data.size()), callback, context);
        // One closing report for both the read and the update: 101 for S_OK, -1 for any other
        // result.
        report(callback, context, result == S_OK ? 101 : -1);
        return result;
    } catch (...) {
        report(callback, context, -1);
        return E_FAIL;
    }
}

int light_DetectPortNum(void)
{
    try {
        return DetectPortNum(kAccessoryVendorId, kLightProductId, kLightPortVariable);
    } catch (...) {
        return -1;
    }
}

LightHandle light_Open(int portNum, int baudRate)
{
    try {
        if (portNum == -1)
            portNum = light_DetectPortNum();
        auto handle = std::make_unique<LightL>(portNum, baudRate);
        // The LED count stays 0 unless the constructor got a full version reply, so a port that
        // opens but does not answer yields no handle.
        if (!handle->IsOpen() || handle->LedCount() <= 0)
            return nullptr;
        LogPrint("%s: %p", "light_Open", static_cast<void *>(handle.get()));
        return reinterpret_cast<LightHandle>(handle.release());
    } catch (...) {
        return nullptr;
    }
}

void light_Close(LightHandle h)
{
    try {
        LogPrint("%s: %p", "light_Close", static_cast<void *>(h));
        delete light(h);
    } catch (...) {
    }
}

const char *light_FwVersion(LightHandle h)
{
    // No exchange takes place here: the constructor stored the text, and the pointer is good until
    // light_Close.
    return usable(light(h)) ? light(h)->FwVersion() : nullptr;
}

int light_GetLedCount(LightHandle h)
{
    return usable(light(h)) ? light(h)->LedCount() : -1;
}

SdkResult light_Get(LightHandle h, int type, int *value)
{
    try {
        if (!usable(light(h)))
            return E_FAIL;
        // Reached only with a usable handle, so a bad handle answers E_FAIL even when value is
        // null too.
        return value ? light(h)->Get(type, value) : E_INVALIDARG;
    } catch (...) {
        return E_FAIL;
    }
}

SdkResult light_Set(LightHandle h, int type, int value)
{
    try {
        return usable(light(h)) ? light(h)->Set(type, value) : E_FAIL;
    } catch (...) {
        return E_FAIL;
    }
}

} // extern "C"
