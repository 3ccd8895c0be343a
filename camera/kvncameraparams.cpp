// The network camera's parameters: the blocks built from the device's descriptors
// and values, the device's own reports, the value slots of the settings panels,
// and the white-balance and auto-focus regions.
//
// Each NetPara code belongs to one entry of the block; the tables below say which,
// and which event a device report of it sends to the panels. Value slots write the
// device and keep the value in currentParams; "event" means sendEvent with the
// slot's value.
#include "camera/kvncamera.h"

#include "base/sdkbinding.h"
#include "base/settingshelpers.h"
#include "camera/kvcamerahost.h"

#include <QtMath>

#include <algorithm>

namespace {

// Dereferences the shared binding without a test, so callers check the handle first: a non-null
// handle can only come from an open or reopen that found sdkBinding set.
const SdkBinding &lib()
{
    return *sdkBinding;
}

// Must equal the default of the event argument of setValue in the class, which is how a slot asks
// for no event.
constexpr int noEvent = -1;
// This code and the next are kept out of reportEvents, so onParamChanged gets past its table
// search and handles them by their own branches.
constexpr int codeResolution = 39;
constexpr int codeAfFeedback = 28;
constexpr int codeColorMode = 128;

// Entries taken from the descriptors (value = default, with its range; valid when
// the device supports the code).
const struct
{
    int entry;
    // Serves both as the index into record.para and as the code passed to dorvi_get_Para;
    // loadParamsCfg indexes with it directly, so it must stay below NET_PARA_COUNT.
    int code;
} describedEntries[] = {
    {ParamAexp, 11},
    {ParamExpTgt, 3},
    {ParamExpComp, 17},
    {ParamExpTime, 1},
    {ParamExpGain, 2},
    {ParamWbTemp, 4},
    {ParamWbTint, 5},
    {ParamAwb, 12},
    {ParamWbR, 19},
    {ParamWbG, 20},
    {ParamWbB, 21},
    {ParamSharpness, 18},
    {ParamDenoise, 22},
    {ParamSaturation, 8},
    {ParamGamma, 10},
    {ParamContrast, 6},
    {ParamHue, 7},
    {ParamBrightness, 9},
    {ParamHz, 14},
    {ParamSampling, 13},
    {ParamAfMode, 26},
    {ParamLightSource, 40},
    {ParamBps, 15},
    {ParamAfPosition, 25},
    {ParamAfAbsolutePosition, 29},
    {ParamAfZone, 27},
    {ParamZoom, 41},
};

// The event a device report of a code sends (the block keeps its value, but for
// the exposure time).
const struct
{
    int code;
    int event;
} reportEvents[] = {
    {1, EventExposureTime},
    {2, EventGain},
    {3, EventExposureTarget},
    {4, EventTemperature},
    {5, EventTint},
    {6, EventContrast},
    {7, EventHue},
    {8, EventSaturation},
    {9, EventBrightness},
    {10, EventGamma},
    {11, EventAutoExposure},
    {12, EventAutoWhiteBalance},
    {13, EventSampling},
    {14, EventPowerFrequency},
    {15, EventBitRate},
    {17, EventLowLightComp},
    {18, EventSharpness},
    {19, EventWbRed},
    {20, EventWbGreen},
    {21, EventWbBlue},
    {22, EventDenoise},
    {25, EventAfPosition},
    {26, EventAfMode},
};

// Entries read back from the device, in this order, when the camera stores its
// parameters (the flips and the colour mode by their codes in use).
const int savedEntries[] = {
    ParamAexp,     ParamExpTgt, ParamExpTime, ParamExpGain,   ParamWbTemp,     ParamWbTint,
    ParamWbR,      ParamWbG,    ParamWbB,     ParamHue,       ParamSaturation, ParamBrightness,
    ParamContrast, ParamGamma,  ParamExpComp, ParamSharpness, ParamDenoise,    ParamAwb,
    ParamHz,       ParamVFlip,  ParamHFlip,   ParamColor,     ParamSampling};

// Finds the device code of an entry in describedEntries, or -1 for one not listed there. The flips
// and the colour mode are such entries, so saveParamsCfg replaces their -1 before it reads the
// device.
int entryCode(int entry)
{
    for (const auto &d : describedEntries)
        if (d.entry == entry)
            return d.code;
    return -1;
}

} // namespace

// ---- device access -------------------------------------------------------------------

int KvNCamera::para(int code) const
{
    // A closed camera reads as 0, which a caller cannot tell from a real 0; callers that care test
    // the handle themselves.
    int v = 0;
    if (handle)
        lib().dorvi_get_Para(handle, code, &v);
    return v;
}

// The handle test here is what lets onWBClicked call this without one of its own.
void KvNCamera::putPara(int code, int value)
{
    if (handle)
        lib().dorvi_put_Para(handle, code, value);
}

// The range is tested before the table is indexed; a code outside the table counts as not
// supported.
bool KvNCamera::descriptorSupported(int code) const
{
    return code >= 0 && code < NET_PARA_COUNT && record.para[code].unsupported == 0;
}

// Reads, writes and saving of the flip all ask here, so they agree on one code. With code 36
// marked unsupported, for example, all of them use 129.
int KvNCamera::vflipCode() const
{
    return descriptorSupported(36) ? 36 : 129;
}

int KvNCamera::hflipCode() const
{
    return descriptorSupported(37) ? 37 : 130;
}

// Writes the device, then the block, then tells the panels. The value is stored before the event
// so that a slot run directly by it already finds the new value in currentParams. The block is
// changed even when putPara skips the write, so callers test the handle first. The value is not
// clamped to the entry's range.
void KvNCamera::setValue(int code, int entry, int value, int event)
{
    putPara(code, value);
    currentParams[entry].value = value;
    if (event != noEvent)
        emit sendEvent(eEvent(event), value);
}

// ---- parameter blocks ------------------------------------------------------------------

pCameraParam KvNCamera::loadParamsCfg()
{
    // The caller owns the returned block. The results that last are defaultParams and
    // currentParams, which is why open deletes the copy at once.
    auto *block = new CameraParamBlock();
    for (const auto &d : describedEntries) {
        const NetParaDescriptor &p = record.para[d.code];
        CameraParamEntry &e = (*block)[d.entry];
        e.value = p.def;
        e.min = p.min;
        e.max = p.max;
        e.valid = p.unsupported == 0;
    }
    (*block)[ParamExpTimeEdit] = {0, 0, 0, true};
    (*block)[ParamHFlip] = {0, 0, 1, true};
    (*block)[ParamVFlip] = {0, 0, 1, true};
    // Colour when the device has the white-balance controls its flags name.
    bool colour;
    // The first flag that matches decides alone: a device with both flags is judged by its red,
    // green and blue gains, even if code 12 is supported. The result also decides hasWhiteBalance,
    // through the valid mark of ParamColor.
    if (record.flags & NET_FLAG_WB_RGB)
        colour = descriptorSupported(19) || descriptorSupported(20) || descriptorSupported(21);
    else if (record.flags & NET_FLAG_WB_AUTO_LOWLIGHT)
        colour = descriptorSupported(12);
    else
        colour = descriptorSupported(4) || descriptorSupported(5);
    (*block)[ParamColor] = {0, 0, 1, colour};
    // No code in the tables above belongs to these entries, so they get a range but are marked not
    // valid.
    for (int entry : {int(ParamModelPairA), int(ParamGlobalReset), int(ParamTriggerSource)})
        (*block)[entry] = {0, 0, 1, false};
    (*block)[ParamTriggerNum] = {1, 1, 65534, false};
    // Overrides the descriptor's default. It has to come before the copy into defaultParams,
    // because onExpDftClicked chooses by this value which exposure defaults it sends.
    if ((*block)[ParamAexp].valid)
        (*block)[ParamAexp].value = 1;
    // The zone maximum packs the grid: columns in the low byte, rows in bits 16 to 23. A maximum
    // of 0x00090010 gives 16 columns and 9 rows. A zero in either place means no grid, and then
    // zoneCell returns a null rectangle and clicks pick no zone.
    const int64_t grid = (*block)[ParamAfZone].max;
    afZoneColumns = int(grid & 0xFF);
    afZoneRows = int((grid >> 16) & 0xFF);

    // Copied while the block still holds the descriptor defaults; the next call overwrites its
    // values with the device's current ones, and the default buttons would then restore those
    // instead.
    defaultParams = *block;
    loadParamsFromSettings(deviceName(), block);
    currentParams = *block;
    return block;
}

// The device's current values; the settings store is not read for this camera.
void KvNCamera::loadParamsFromSettings(const QString &, CameraParamBlock *block)
{
    // Without a handle the block keeps the descriptor defaults. open sets the handle before it
    // loads the block, so there the device's values are taken.
    if (!handle || !block)
        return;
    // The device has one resolution, kept in both the preview and the snapshot entry.
    // onCurPreviewResIndexChanged and onParamChanged compare with them to decide whether a restart
    // is needed.
    const int resolution = para(codeResolution);
    (*block)[ParamResPre].value = resolution;
    (*block)[ParamResSnap].value = resolution;
    // Replaces the values and leaves each range and valid mark as the descriptors gave them. The
    // absolute focus position is not read and keeps its default.
    for (const auto &d : describedEntries)
        if (d.entry != ParamAfAbsolutePosition)
            (*block)[d.entry].value = para(d.code);
    (*block)[ParamColor].value = para(codeColorMode);
    (*block)[ParamVFlip].value = para(vflipCode());
    (*block)[ParamHFlip].value = para(hflipCode());
}

// Reads the values back from the device instead of storing currentParams as it stands, since some
// slots (sharpness, noise reduction, the white-balance defaults) write the device without keeping
// the value. It therefore has to run before close: with a null handle nothing is stored.
void KvNCamera::saveParamsCfg()
{
    if (!handle)
        return;
    for (int entry : savedEntries) {
        int code = entryCode(entry);
        if (entry == ParamVFlip)
            code = vflipCode();
        else if (entry == ParamHFlip)
            code = hflipCode();
        else if (entry == ParamColor)
            code = codeColorMode;
        currentParams[entry].value = para(code);
    }
    saveParamsToSettings(deviceName());
}

// ---- the device's reports ----------------------------------------------------------------

void KvNCamera::onParamChanged(int code)
{
    // While a slider is held every report is dropped, those of focus and resolution included, and
    // none is replayed on release. This keeps the device's echoes from moving a control under the
    // user's hand.
    if (!handle || sliderPressed)
        return;
    const int value = para(code);
    if (code == 1)
        currentParams[ParamExpTime].value = value;
    // The first match ends the search and the method, so a code needs a single row in the table.
    for (const auto &r : reportEvents)
        if (r.code == code) {
            emit sendEvent(eEvent(r.event), value);
            return;
        }
    if (code == codeAfFeedback) {
        emit afFeedback(value);
    } else if (code == codeResolution && value >= 0 && value != currentParams[ParamResPre].value) {
        // Only a resolution the camera does not show yet restarts the stream: the
        // device reports the index it was given too, and each restart would
        // report it again.
        currentParams[ParamResPre].value = value;
        currentParams[ParamResSnap].value = value;
        // close runs inside this call, so the handle is null on return and nothing after it may
        // use the device; restartTimer opens it again later.
        restartStream();
    }
}

// ---- value slots ---------------------------------------------------------------------------

void KvNCamera::onExpTimeValueChanged(int microseconds)
{
    // A change from the panel is answered with the text event, while a report from the device
    // sends EventExposureTime. The gain slot below makes the same distinction.
    if (handle)
        setValue(1, ParamExpTime, microseconds, EventExposureTimeText);
}

void KvNCamera::onExpGainValueChanged(int value)
{
    if (handle)
        setValue(2, ParamExpGain, value, EventGainText);
}

void KvNCamera::onExpTgtValueChanged(int value)
{
    if (handle)
        setValue(3, ParamExpTgt, value, EventExposureTarget);
}

void KvNCamera::onAutoExpStateChanged(int state)
{
    // Qt::Checked is 2, so the check state is mapped to the 1 or 0 the device is given; a partly
    // checked box counts as off.
    if (handle)
        setValue(11, ParamAexp, state == Qt::Checked ? 1 : 0);
}

void KvNCamera::onLowLightCompStateChanged(int state)
{
    if (handle)
        setValue(17, ParamExpComp, state == Qt::Checked ? 1 : 0);
}

void KvNCamera::onAWBStateChanged(int state)
{
    if (!handle || state == currentParams[ParamAwb].value)
        return;
    setValue(12, ParamAwb, state, EventAutoWhiteBalance);
    // Sent after setValue has stored the new state, so a directly connected listener that looks at
    // the mode sees the current one.
    emit auxRectChanged();
}

void KvNCamera::onWBClicked(bool)
{
    // Sends 1 to the auto white-balance code but neither changes currentParams nor sends an event.
    // If the stored state is 0, a following onAWBStateChanged(1) still counts as a change and is
    // written.
    putPara(12, 1);
}

void KvNCamera::onWBTempValueChanged(int value)
{
    if (!handle)
        return;
    // With auto white balance on, the device sets the temperature itself, so the value is kept and
    // shown but not written back to it.
    if (currentParams[ParamAwb].value == 0)
        putPara(4, value);
    currentParams[ParamWbTemp].value = value;
    emit sendEvent(EventTemperature, value);
}

void KvNCamera::onWBTintValueChanged(int value)
{
    if (handle)
        setValue(5, ParamWbTint, value, EventTint);
}

void KvNCamera::onWBRValueChanged(int value)
{
    if (handle)
        setValue(19, ParamWbR, value, EventWbRed);
}

void KvNCamera::onWBGValueChanged(int value)
{
    if (handle)
        setValue(20, ParamWbG, value, EventWbGreen);
}

void KvNCamera::onWBBValueChanged(int value)
{
    if (handle)
        setValue(21, ParamWbB, value, EventWbBlue);
}

void KvNCamera::onHueValueChanged(int value)
{
    // An unchanged value ends here. Since setValue stores the value before its event, a panel that
    // answers the event by reporting the same value cannot start a loop. The other colour slots
    // rely on the same test.
    if (handle && value != currentParams[ParamHue].value)
        setValue(7, ParamHue, value, EventHue);
}

void KvNCamera::onSatValueChanged(int value)
{
    if (handle && value != currentParams[ParamSaturation].value)
        setValue(8, ParamSaturation, value, EventSaturation);
}

void KvNCamera::onBriValueChanged(int value)
{
    if (handle && value != currentParams[ParamBrightness].value)
        setValue(9, ParamBrightness, value, EventBrightness);
}

void KvNCamera::onContrastValueChanged(int value)
{
    if (handle && value != currentParams[ParamContrast].value)
        setValue(6, ParamContrast, value, EventContrast);
}

void KvNCamera::onGammaValueChanged(int value)
{
    if (handle && value != currentParams[ParamGamma].value)
        setValue(10, ParamGamma, value, EventGamma);
}

void KvNCamera::onSharpnessValueChanged(int value)
{
    // The valid mark is required here because the slot writes directly. The value is not kept in
    // currentParams; saveParamsCfg reads it from the device. The slot for noise reduction works
    // the same way.
    if (!handle || !currentParams[ParamSharpness].valid)
        return;
    putPara(18, value);
    emit sendEvent(EventSharpness, value);
}

void KvNCamera::onDenoiseValueChanged(int value)
{
    if (!handle || !currentParams[ParamDenoise].valid)
        return;
    putPara(22, value);
    emit sendEvent(EventDenoise, value);
}

void KvNCamera::onColorModeClicked(int, bool checked)
{
    // The sense is inverted: checked stores 0 and unchecked stores 1. The index is not used.
    if (handle)
        setValue(codeColorMode, ParamColor, checked ? 0 : 1);
}

void KvNCamera::onVFlipClicked(bool checked)
{
    if (!handle)
        return;
    // The flip must be stored before the regions are refreshed, because refreshAuxRects mirrors
    // them by the flips in currentParams.
    setValue(vflipCode(), ParamVFlip, checked ? 1 : 0);
    refreshAuxRects();
}

void KvNCamera::onHFlipClicked(bool checked)
{
    if (!handle)
        return;
    setValue(hflipCode(), ParamHFlip, checked ? 1 : 0);
    refreshAuxRects();
}

void KvNCamera::onBpsValueChanged(int value)
{
    if (handle)
        setValue(15, ParamBps, value);
}

void KvNCamera::onLightValueChanged(int level)
{
    if (handle && level != currentParams[ParamLightSource].value)
        setValue(40, ParamLightSource, level);
}

void KvNCamera::onAfPositionChanged(int position)
{
    if (handle)
        setValue(25, ParamAfPosition, position);
}

void KvNCamera::onAfZoneChanged(int zone)
{
    if (handle && zone != currentParams[ParamAfZone].value)
        setValue(27, ParamAfZone, zone);
}

void KvNCamera::onZoomChanged(int zoom)
{
    if (!handle || zoom == currentParams[ParamZoom].value)
        return;
    setValue(41, ParamZoom, zoom);
    // Mode 1 is the one in which onAfRectChanged accepts clicks, so zones can be picked after a
    // zoom. Code 26 is not written here; the block and the panels are updated.
    currentParams[ParamAfMode].value = 1;
    emit sendEvent(EventAfMode, 1);
}

void KvNCamera::onLightFrequencyClicked(int index, bool)
{
    // An index of -1 means no choice, and must not reach the device as a frequency.
    if (!handle || index == -1)
        return;
    putPara(14, index);
    if (index != 2) { // away from direct current
        if (record.flags & NET_FLAG_HZ_AUTO_EXPOSURE) {
            putPara(11, 1);
        } else {
            // Read after the new frequency was written, so that the panels show the exposure time
            // the device holds under it, not the earlier one.
            const int time = para(1);
            currentParams[ParamExpTime].value = time;
            emit sendEvent(EventExposureTime, time);
        }
    }
    currentParams[ParamHz].value = index;
}

void KvNCamera::onAfModeChanged(int mode)
{
    if (!handle || mode == currentParams[ParamAfMode].value)
        return;
    putPara(26, mode);
    // Mode 3 is a command, not a state that lasts: the block ends in mode 0 with the default
    // position and zoom, and the panels are told these values instead of 3.
    if (mode == 3) { // reset
        currentParams[ParamAfPosition].value = defaultParams[ParamAfPosition].value;
        currentParams[ParamZoom].value = defaultParams[ParamZoom].value;
        currentParams[ParamAfMode].value = 0;
        emit sendEvent(EventAfMode, 0);
        emit sendEvent(EventAfPosition, int(currentParams[ParamAfPosition].value));
        emit sendEvent(EventZoom, int(currentParams[ParamZoom].value));
    } else {
        emit sendEvent(EventAfMode, mode);
        currentParams[ParamAfMode].value = mode;
    }
    // Has to follow both branches, since it reads the mode they stored. Mode 0 hides the focus
    // rectangle, so a reset hides it too; other modes show it. Only view type 0 is touched.
    KvCameraHost *host = cameraHost();
    if (host->currentViewType() == 0)
        host->setAuxRectHidden(AuxRectAutoFocus, currentParams[ParamAfMode].value == 0);
}

// The defaults as events only; the device is not written here.
void KvNCamera::onExpDftClicked(bool)
{
    if (!handle)
        return;
    const CameraParamBlock &d = defaultParams;
    if (d[ParamAexp].valid)
        emit sendEvent(EventAutoExposure, int(d[ParamAexp].value));
    // loadParamsCfg sets this default to 1 where auto exposure is supported, so such a device gets
    // the exposure target. Time and gain are sent where it is not supported and its descriptor
    // default is 0.
    if (d[ParamAexp].value == 0) {
        if (d[ParamExpTime].valid)
            emit sendEvent(EventExposureTime, int(d[ParamExpTime].value));
        if (d[ParamExpGain].valid)
            emit sendEvent(EventGain, int(d[ParamExpGain].value));
    } else if (d[ParamExpTgt].valid) {
        emit sendEvent(EventExposureTarget, int(d[ParamExpTgt].value));
    }
    // The number tells the panels which group was reset: 1 exposure, 2 white balance, 3 colour, 4
    // the miscellaneous values.
    emit sendEvent(EventPanelRefresh, 1);
}

void KvNCamera::onWBDftClicked(bool)
{
    if (!handle)
        return;
    const struct
    {
        int code;
        int entry;
        eEvent event;
    } balance[] = {{4, ParamWbTemp, EventTemperature},
                   {5, ParamWbTint, EventTint},
                   {19, ParamWbR, EventWbRed},
                   {20, ParamWbG, EventWbGreen},
                   {21, ParamWbB, EventWbBlue}};
    for (const auto &b : balance) {
        // Controls the device lacks are neither written nor announced: one with just temperature
        // and tint gets two writes and two events, and its gains are passed over.
        if (!defaultParams[b.entry].valid)
            continue;
        const int v = int(defaultParams[b.entry].value);
        putPara(b.code, v);
        emit sendEvent(b.event, v);
    }
    emit sendEvent(EventPanelRefresh, 2);
}

void KvNCamera::onColorDftClicked(bool)
{
    if (!handle)
        return;
    const struct
    {
        int code;
        int entry;
        eEvent event;
    } colour[] = {{7, ParamHue, EventHue},
                  {8, ParamSaturation, EventSaturation},
                  {9, ParamBrightness, EventBrightness},
                  {6, ParamContrast, EventContrast},
                  {10, ParamGamma, EventGamma}};
    // All five values are stored before the first event goes out. In a single loop, a panel
    // reading the block on the hue event would find the new hue beside the old contrast.
    for (const auto &c : colour)
        currentParams[c.entry].value = defaultParams[c.entry].value;
    for (const auto &c : colour)
        setValue(c.code, c.entry, int(currentParams[c.entry].value), c.event);
    emit sendEvent(EventPanelRefresh, 3);
}

void KvNCamera::onMiscDftClicked()
{
    if (!handle)
        return;
    if (currentParams[ParamDenoise].valid) {
        putPara(22, int(defaultParams[ParamDenoise].value));
        emit sendEvent(EventDenoise, int(defaultParams[ParamDenoise].value));
    }
    if (currentParams[ParamSharpness].valid) {
        putPara(18, int(defaultParams[ParamSharpness].value));
        emit sendEvent(EventSharpness, int(defaultParams[ParamSharpness].value));
    }
    emit sendEvent(EventPanelRefresh, 4);
}

void KvNCamera::onBpsDftClicked()
{
    if (!handle)
        return;
    const int v = int(defaultParams[ParamBps].value);
    putPara(15, v);
    emit sendEvent(EventBitRate, v);
}

void KvNCamera::onSliderPressed()
{
    // Neither this slot nor the release tests the handle, so a camera closed while a slider is
    // held still gets the flag cleared and does not go on dropping reports after it reopens.
    sliderPressed = true;
}

void KvNCamera::onSliderReleased()
{
    sliderPressed = false;
}

void KvNCamera::onPanelHideStatusChanged(int code)
{
    if (handle && (code == 2 || (code >= 12 && code <= 15)))
        refreshAuxRects();
}

void KvNCamera::onCaptureImageClicked(bool)
{
    // Raises a flag and returns; no picture is taken in the slot itself.
    if (handle)
        capturePending = true;
}

void KvNCamera::snap(int kind)
{
    // Zero withdraws a request still pending; the different nonzero kinds are treated alike.
    if (handle)
        snapPending = kind != 0;
}

// ---- regions ---------------------------------------------------------------------------------

QRect KvNCamera::zoneCell(int zone) const
{
    const int w = frameHeader.biWidth, h = frameHeader.biHeight;
    if (afZoneColumns <= 0 || afZoneRows <= 0 || w <= 0 || h <= 0 || zone < 0)
        return QRect();
    // The division rounds down, so pixels left over at the right and bottom belong to no cell. In
    // a 1920 by 1080 frame with 16 by 9 zones, a cell is 120 by 120, and zone 17 is column 1, row
    // 1: corners (120, 120) and (239, 239). QRect corners are inclusive, hence the -1 below.
    const int cw = w / afZoneColumns, ch = h / afZoneRows;
    const int x = cw * (zone % afZoneColumns), y = ch * (zone / afZoneColumns);
    return QRect(QPoint(x, y), QPoint(x + cw - 1, y + ch - 1));
}

void KvNCamera::loadAuxRects()
{
    // The stored region is kept under the device's name and limited by the frame size, so open
    // calls this after sizeBuffers, and after loadParamsCfg has set the zone grid.
    const QByteArray group = deviceName().toUtf8();
    const int w = frameHeader.biWidth, h = frameHeader.biHeight;
    const int left = int(readSetting(group.constData(), "WBRectLeftP", (w - 320) / 2, 0, w));
    const int top = int(readSetting(group.constData(), "WBRectTopP", (h - 240) / 2, 0, h));
    const int right =
        int(readSetting(group.constData(), "WBRectRightP", (w - 320) / 2 + 320, 0, w));
    const int bottom =
        int(readSetting(group.constData(), "WBRectBottomP", (h - 240) / 2 + 240, 0, h));
    // The stored right and bottom are one past the region. For a 1920 by 1080 frame the centred
    // box runs from 800 to 1120 and 420 to 660, giving inclusive corners (800, 420) and (1119,
    // 659), a size of 320 by 240.
    wbRect = QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
    if (currentParams[ParamAfZone].valid)
        afRectangle = zoneCell(int(currentParams[ParamAfZone].value));
}

void KvNCamera::refreshAuxRects()
{
    if (!handle)
        return;
    int cw = 0, ch = 0;
    lib().dorvi_get_CapSize(handle, &cw, &ch);
    const int w = frameHeader.biWidth, h = frameHeader.biHeight;
    // Capture-size coordinates from the device: none to scale from a zero size.
    if (cw > 0 && ch > 0) {
        // Codes 32 to 35 are left, top, width and height in capture pixels. With a capture width
        // of 3840 and a frame width of 1920, a left of 1000 becomes 500. The 64-bit product keeps
        // large sizes from overflowing before the division.
        const int left = int(int64_t(para(32)) * w / cw);
        const int top = int(int64_t(para(33)) * h / ch);
        const int width = int(int64_t(para(34)) * w / cw);
        const int height = int(int64_t(para(35)) * h / ch);
        wbRect = QRect(QPoint(left, top), QPoint(width + left - 1, top + height - 1));
    }
    if (currentParams[ParamAfZone].valid)
        afRectangle = zoneCell(int(currentParams[ParamAfZone].value));
    // The device's region and the cell from zoneCell are both in unflipped orientation, while the
    // view shows the flipped picture, so each is mirrored for the flips that are on.
    auto mirror = [&](QRect &r) {
        // Without a zone grid zoneCell returns a null rectangle, which has no place to mirror.
        if (r.isNull())
            return;
        if (currentParams[ParamHFlip].value)
            r = QRect(QPoint(w - r.right(), r.top()), QPoint(w - r.left(), r.bottom()));
        if (currentParams[ParamVFlip].value)
            r = QRect(QPoint(r.left(), h - r.bottom()), QPoint(r.right(), h - r.top()));
    };
    mirror(wbRect);
    mirror(afRectangle);
    emit auxRectChanged();
}

void KvNCamera::onAuxRectChanged(QRect rect, eAuxRectType type)
{
    if (!handle)
        return;
    switch (type) {
    case AuxRectWhiteBalance: {
        int w = 0, h = 0, cw = 0, ch = 0;
        lib().dorvi_get_Size(handle, &w, &h);
        lib().dorvi_get_CapSize(handle, &cw, &ch);
        // Kept as drawn, in view orientation, even if the device cannot be told; the values sent
        // below are worked out separately.
        wbRect = rect;
        if (w <= 0 || h <= 0)
            return; // no frame size to scale by
        // The device takes the region in its own, unflipped orientation.
        int left = rect.left(), right = rect.right(), top = rect.top(), bottom = rect.bottom();
        // Mirroring swaps the edges: the new left comes from the old right, so left stays the
        // smaller one and the width sent stays positive.
        if (currentParams[ParamHFlip].value) {
            left = w - rect.right();
            right = w - rect.left();
        }
        if (currentParams[ParamVFlip].value) {
            top = h - rect.bottom();
            bottom = h - rect.top();
        }
        // The reverse of the scaling in refreshAuxRects: at a frame width of 1920 and a capture
        // width of 3840, a left of 500 is sent as 1000. Fractions are cut off.
        putPara(32, int(double(left) * cw / w));
        putPara(33, int(double(top) * ch / h));
        putPara(34, int(double(right - left) * cw / w));
        putPara(35, int(double(bottom - top) * ch / h));
        break;
    }
    case AuxRectAutoFocus:
        // Only the rectangle is kept; the device learns of a focus zone through onAfZoneChanged.
        afRectangle = rect;
        break;
    default:
        KvCamera::onAuxRectChanged(rect, type); // the inspection rectangles
        break;
    }
}

void KvNCamera::getAuxRects(QRect *, QRect *, QRect *whiteBalance)
{
    // The other two outputs are left untouched, so a caller must give them a starting value.
    if (whiteBalance)
        *whiteBalance = wbRect;
}

QRect KvNCamera::afRect()
{
    return afRectangle;
}

// A click on the view picks the auto-focus zone under it (zone mode only).
void KvNCamera::onAfRectChanged(QPointF point)
{
    // The grid test also protects the divisions below from a zero column or row count.
    if (!handle || afZoneColumns <= 0 || afZoneRows <= 0 || currentParams[ParamAfMode].value != 1)
        return;
    int w = 0, h = 0;
    lib().dorvi_get_Size(handle, &w, &h);
    // A point on the right or bottom border would be a cell past the grid.
    if (point.x() < 0 || point.y() < 0 || point.x() >= w || point.y() >= h)
        return;
    // Rounded up so that the last pixel stays inside the grid. At a width of 1000 with 16 columns
    // a cell is 63 wide and x = 999 falls in column 15; with 62 it would fall in column 16, which
    // does not exist.
    const int cellW = (w + afZoneColumns - 1) / afZoneColumns;
    const int cellH = (h + afZoneRows - 1) / afZoneRows;
    const int col = int(point.x() / cellW);
    const int row = int(point.y() / cellH);
    // The device numbers its zones on the unflipped picture, so the clicked cell is mirrored back.
    // With 16 columns and only the horizontal flip on, column 2 of row 1 becomes column 13, zone
    // 29.
    const int zone =
        (currentParams[ParamVFlip].value ? afZoneRows - 1 - row : row) * afZoneColumns +
        (currentParams[ParamHFlip].value ? afZoneColumns - 1 - col : col);
    if (zone == currentParams[ParamAfZone].value)
        return;
    // Uses the clicked column and row, not the mirrored ones, because the rectangle is drawn over
    // the picture as shown.
    afRectangle = QRect(QPoint(col * cellW, row * cellH),
                        QPoint(col * cellW + cellW - 1, row * cellH + cellH - 1));
    onAfZoneChanged(zone);
    emit auxRectChanged();
}
