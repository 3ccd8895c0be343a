// KvSCamera: the parameter block built from what the device offers, its writing
// to the device, the exposure slider and the value slots of the settings panels.
#include "camera/kvscamera.h"

#include "camera/directshow/kvscmos.h"
#include "camera/kvcamerahost.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace {

// The block before the device is probed; entries not listed are 0, 0, 0, invalid.
const CameraParamDefault paramDefaults[] = {
    {ParamResPre, 0, 0, 0, true},
    {ParamAexp, 1, 0, 1, false},
    {ParamExpTgt, 0, 0, 2147483647, true},
    {ParamExpComp, 0, 0, 2147483647, false},
    {ParamExpTime, 0, 0, 0, true},
    {ParamExpTimeEdit, 0, 0, 0, true},
    {ParamWbTemp, 0, 0, 100, false},
    {ParamWbTint, 0, 0, 2147483647, false},
    {ParamWbR, 0, 0, 2147483647, false},
    {ParamWbG, 0, 0, 2147483647, false},
    {ParamWbB, 0, 0, 2147483647, false},
    {ParamSharpness, 0, 0, 2147483647, false},
    {ParamDenoise, 0, 0, 2147483647, false},
    {ParamAwb, 0, 0, 1, false},
    {ParamSaturation, 0, 0, 2147483647, true},
    {ParamGamma, 0, 0, 2147483647, true},
    {ParamContrast, 0, 0, 2147483647, true},
    {ParamHue, 0, 0, 2147483647, true},
    {ParamBrightness, 0, 0, 2147483647, true},
    {ParamHz, 2, 0, 2, true},
    {ParamBitDepth, 0, 0, 1, false},
    {ParamFrameRate, 0, 0, 2147483647, false},
    {ParamHFlip, 0, 0, 1, true},
    {ParamVFlip, 0, 0, 1, true},
    {ParamColor, 0, 0, 1, true},
    {ParamSampling, 0, 0, 1, false},
    {ParamTecOn, 0, 0, 1, false},
    {ParamFanSpeed, 0, 0, 1, false},
    {ParamHeat, 0, 0, 1, false},
    {ParamTriggerSource, 0, 0, 1, false},
    {ParamTriggerNum, 1, 1, 65534, false},
};

// The panel's mains choice (0 60 Hz, 1 50 Hz, 2 none) and the camera's code
// (0 50 Hz, 1 60 Hz, 2 none) swap 0 and 1.
int swap01(int v)
{
    // Swapping is its own inverse, so one function serves both directions: choice 1 goes out as
    // code 0, and code 0 comes back as choice 1. The value 2, or any other number, passes
    // unchanged.
    return v == 0 ? 1 : v == 1 ? 0 : v;
}

} // namespace

// ---- block ---------------------------------------------------------------------------

pCameraParam KvSCamera::loadParamsCfg()
{
    // Builds the block in layers: the table above, the device's ranges, the stored settings, then
    // what the device holds now. A later layer overwrites an earlier one, so moving a step changes
    // which value wins. Without a device the result is null.
    if (!m_device)
        return nullptr;
    // Owned here until the release() at the end; the caller then holds the raw pointer, and
    // applyParams takes it over.
    auto block = std::make_unique<CameraParamBlock>();
    CameraParamBlock &b = *block;
    applyParamDefaults(b, paramDefaults);
    auto range = [&b](int index, void (KvSCMOS::*getter)(int *, int *, int *), KvSCMOS *dev,
                      bool valid) {
        // The out-parameters start from the entry's present numbers, so one that a getter leaves
        // untouched keeps them. The order differs: getters give minimum, maximum, default, while
        // an entry is value, minimum, maximum, valid.
        int min = int(b[index].min), max = int(b[index].max), def = int(b[index].value);
        (dev->*getter)(&min, &max, &def);
        b[index] = CameraParamEntry{def, min, max, valid};
    };
    KvSCMOS *dev = m_device;
    const int family = dev->deviceFamily();

    // 1. Resolutions: an index at most one below their count.
    const int count = dev->resolutions().size();
    // Three resolutions give a maximum of 2; with an empty list the clamp gives 0 instead of -1.
    b[ParamResPre].max = std::max(count - 1, 0);
    b[ParamResSnap].max = std::max(count - 1, 0);
    // 2.
    b[ParamAexp].valid = dev->hasAutoExposure();
    b[ParamExpComp].valid = dev->hasExposureCompensation();
    b[ParamExpTimeEdit].valid = family == 6;
    // 3.
    range(ParamExpTime, &KvSCMOS::getExpTimeRange, dev, true);
    // ParamExpGain is not in the default table, so without gain it stays invalid unless
    // gainsAndExposure below fills it.
    if (dev->hasGain())
        range(ParamExpGain, &KvSCMOS::getGainRange, dev, true);
    // 4.
    b[ParamAwb].valid = dev->hasAutoWhiteBalance();
    if (dev->hasWbTemp())
        range(ParamWbTemp, &KvSCMOS::getWbTempRange, dev, true);
    // 5. The mains entry holds the panel's choice.
    b[ParamHz].value = family == 6 ? dev->getLightFrequency() : swap01(dev->getLightFrequency());
    // The argument selects the axis, true for vertical. An axis the device cannot mirror is marked
    // for software, and flipClicked then leaves the device alone.
    m_softFlipV = !dev->hasHardwareFlip(true);
    m_softFlipH = !dev->hasHardwareFlip(false);
    // The three-mode white balance with its gains, then the exposure entries, read
    // again in the order the device is asked.
    auto gainsAndExposure = [&](bool greenValid) {
        // Replaces the entry set up in step 4, whatever hasAutoWhiteBalance said. The value starts
        // at 1, for which applyParams leaves out the manual gains.
        b[ParamAwb] = CameraParamEntry{1, 0, 2, true};
        range(ParamWbR, &KvSCMOS::getWbRedRange, dev, true);
        range(ParamWbG, &KvSCMOS::getWbGreenRange, dev, greenValid);
        range(ParamWbB, &KvSCMOS::getWbBlueRange, dev, true);
        range(ParamExpTgt, &KvSCMOS::getAeTargetRange, dev, true);
        range(ParamExpTime, &KvSCMOS::getExpTimeRange, dev, true);
        range(ParamExpGain, &KvSCMOS::getGainRange, dev, true);
    };
    // The model's road is tested first, so such a camera takes none of the family steps below,
    // whatever its family number.
    if (modelRoad()) {
        // 6.
        gainsAndExposure(true);
        range(ParamSharpness, &KvSCMOS::getSharpnessRange, dev, true);
    } else if (family >= 4) {
        // 7.
        range(ParamSharpness, &KvSCMOS::getSharpnessRange, dev, true);
        range(ParamDenoise, &KvSCMOS::getDenoiseRange, dev, true);
        // On families 4 and 5 the green range is read but the entry is marked invalid, which makes
        // the green slider's putAndReport do nothing.
        gainsAndExposure(family == 6);
        // These two must be settled before step 8, which asks the device only for the ranges of
        // valid colour entries.
        b[ParamHue].valid = false;
        b[ParamBrightness].valid = family == 6;
        if (family >= 5) {
            const int v = dev->getFirmwareVersion();
            // Version 39 gets no focus entries; 50 gets mode, position, zone and absolute
            // position; 60 gets zoom and light source in place of the absolute position.
            if (v > 39) {
                range(ParamAfMode, &KvSCMOS::getAfModeRange, dev, true);
                range(ParamAfPosition, &KvSCMOS::getAfPositionRange, dev, true);
                range(ParamAfZone, &KvSCMOS::getAfZoneRange, dev, true);
                // The zone maximum packs the grid into two bytes, columns in the low one and rows
                // in the next: 0x0A10 gives 16 columns and 10 rows.
                m_zoneColumns = int(b[ParamAfZone].max & 0xFF);
                m_zoneRows = int((b[ParamAfZone].max >> 8) & 0xFF);
                if (v > 59) {
                    range(ParamZoom, &KvSCMOS::getZoomRange, dev, true);
                    range(ParamLightSource, &KvSCMOS::getLightSourceRange, dev, true);
                } else {
                    range(ParamAfAbsolutePosition, &KvSCMOS::getAfAbsolutePositionRange, dev, true);
                }
            }
            // Stands outside the firmware test, so it is read from family 5 on with any version.
            range(ParamBps, &KvSCMOS::getBpsRange, dev, true);
        }
    }
    // 8.
    const struct
    {
        int index;
        void (KvSCMOS::*getter)(int *, int *, int *);
    } colours[] = {{ParamHue, &KvSCMOS::getHueRange},
                   {ParamSaturation, &KvSCMOS::getSaturationRange},
                   {ParamBrightness, &KvSCMOS::getBrightnessRange},
                   {ParamContrast, &KvSCMOS::getContrastRange},
                   {ParamGamma, &KvSCMOS::getGammaRange}};
    // The default table starts all five as valid, so an entry is skipped here only where the
    // family branch switched it off.
    for (const auto &c : colours)
        if (b[c.index].valid)
            range(c.index, c.getter, dev, true);
    // 9, 10.
    defaultParams = b;
    // defaultParams was copied just before this call, so the reset slots go back to the device's
    // own defaults and not to stored settings.
    loadParamsFromSettings(m_entry.friendlyName, &b);
    // 11. What the device holds now.
    if (b[ParamAfMode].valid)
        b[ParamAfMode].value = dev->getAfMode() & 3;
    // Read after the settings so that the device's present state wins over a stored one, and
    // applying the block does not move it to an old position.
    const struct
    {
        int index;
        int (KvSCMOS::*getter)();
    } held[] = {{ParamAfPosition, &KvSCMOS::getAfPosition},
                {ParamAfZone, &KvSCMOS::getAfZone},
                {ParamZoom, &KvSCMOS::getZoom},
                {ParamBps, &KvSCMOS::getBps},
                {ParamLightSource, &KvSCMOS::getLightSource}};
    for (const auto &h : held)
        if (b[h.index].valid)
            b[h.index].value = (dev->*h.getter)();
    // 12.
    currentParams = b;
    updateStreamFlips();
    // A zone can be placed only in a grid with at least one column and one row; a zone maximum of
    // 0 would leave both counts at 0.
    if (b[ParamAfZone].valid && m_zoneColumns > 0 && m_zoneRows > 0) {
        const QSize frame = dev->frameSize();
        onAuxRectChanged(zoneRect(m_zoneColumns, m_zoneRows, frame.width(), frame.height(),
                                  int(b[ParamAfZone].value)),
                         AuxRectAutoFocus);
    }
    return block.release();
}

void KvSCamera::applyParams(pCameraParam params)
{
    // Taken over before the checks, so the block is freed on the early return as well.
    std::unique_ptr<CameraParamBlock> owned(params);
    if (!m_device || !owned)
        return;
    const CameraParamBlock &b = *owned;
    KvSCMOS *dev = m_device;
    auto value = [&b](int i) { return int(b[i].value); };
    // Each valid entry to its setter, in the order the device is written.
    auto put = [&](std::initializer_list<std::pair<int, Setter>> rows) {
        // An invalid entry is passed over, which keeps the table's placeholder numbers from
        // reaching the device.
        for (const auto &[index, setter] : rows)
            if (b[index].valid)
                (dev->*setter)(value(index));
    };
    dev->changeResolution(value(ParamResPre));
    if (b[ParamAexp].valid)
        dev->setAutoExposure(value(ParamAexp) != 0);
    // Time and gain are written here even with automatic exposure on, unlike in putUnlessAuto,
    // where a slider value is then only kept.
    put({{ParamExpTgt, &KvSCMOS::setAeTarget},
         {ParamExpTime, &KvSCMOS::setExpTime},
         {ParamExpGain, &KvSCMOS::setGain},
         {ParamAwb, &KvSCMOS::setAutoWhiteBalance}});
    // Gains and temperature belong to the manual balance, value 0. Only the value is tested, so a
    // camera whose balance entry is invalid but 0 still gets its valid gains.
    if (value(ParamAwb) == 0)
        put({{ParamWbR, &KvSCMOS::setWbRed},
             {ParamWbG, &KvSCMOS::setWbGreen},
             {ParamWbB, &KvSCMOS::setWbBlue},
             {ParamWbTemp, &KvSCMOS::setWbTemp}});
    put({{ParamHue, &KvSCMOS::setHue},
         {ParamSaturation, &KvSCMOS::setSaturation},
         {ParamBrightness, &KvSCMOS::setBrightness},
         {ParamContrast, &KvSCMOS::setContrast},
         {ParamGamma, &KvSCMOS::setGamma}});
    // The block holds the panel's choice, so choice 0 (60 Hz) is sent as camera code 1.
    if (b[ParamHz].valid)
        dev->setLightFrequency(swap01(value(ParamHz)));
    if (b[ParamColor].valid)
        dev->setColorMode(value(ParamColor));
    dev->setFlip(false, value(ParamHFlip));
    dev->setFlip(true, value(ParamVFlip));
    put({{ParamSharpness, &KvSCMOS::setSharpness},
         {ParamDenoise, &KvSCMOS::setDenoise},
         {ParamZoom, &KvSCMOS::setZoom}});
    // In mode 1 the kept focus position is not sent. In the other modes it goes out before the
    // zone and the mode.
    if (b[ParamAfPosition].valid && value(ParamAfMode) != 1)
        dev->setAfPosition(value(ParamAfPosition));
    put({{ParamAfZone, &KvSCMOS::setAfZone},
         {ParamAfMode, &KvSCMOS::setAfMode},
         {ParamLightSource, &KvSCMOS::setLightSource},
         {ParamBps, &KvSCMOS::setBps}});
}

// ---- exposure slider -------------------------------------------------------------------
// With the model's road the base's cube law; otherwise linear, in whole powers of
// two of seconds on family 3.

void KvSCamera::setExpTimeRange(int minUs, int maxUs, int *sliderMinimum, int *sliderMaximum)
{
    // Must run before expTimeToSlider and sliderToExpTime, which use the four members set here. On
    // family 3 expMinUs and expMaxUs hold exponents, not microseconds: 15625 to 1000000, that is
    // 1/64 s to 1 s, becomes -6 to 0 and a slider of 1 to 7.
    if (modelRoad() || !m_device) {
        KvCamera::setExpTimeRange(minUs, maxUs, sliderMinimum, sliderMaximum);
        return;
    }
    if (m_device->deviceFamily() == 3) {
        microsecondsToLog2(minUs);
        microsecondsToLog2(maxUs);
    }
    expMinUs = minUs;
    expMaxUs = maxUs;
    sliderMin = 1;
    // One position per unit with both ends included: 100 to 10000 gives 1 to 9901. A maximum below
    // the minimum still leaves one position.
    sliderMax = std::max(maxUs - minUs + 1, 1);
    if (sliderMinimum)
        *sliderMinimum = sliderMin;
    if (sliderMaximum)
        *sliderMaximum = sliderMax;
}

int KvSCamera::expTimeToSlider(int microseconds)
{
    if (modelRoad() || !m_device)
        return KvCamera::expTimeToSlider(microseconds);
    if (m_device->deviceFamily() == 3)
        microsecondsToLog2(microseconds);
    // With a range of 100 to 10000, a time of 100 maps to 1 and 250 to 151. Times outside the
    // range stick to the nearer end.
    return std::clamp(sliderMin + microseconds - expMinUs, sliderMin, sliderMax);
}

int KvSCamera::sliderToExpTime(int position)
{
    if (modelRoad() || !m_device)
        return KvCamera::sliderToExpTime(position);
    // The reverse step: position 151 gives 100 + 151 - 1 = 250. The position is not clamped, so it
    // has to lie within the slider's range. On family 3 the sum is an exponent and is converted
    // back.
    int v = expMinUs + position - sliderMin;
    if (m_device->deviceFamily() == 3)
        log2ToMicroseconds(v);
    return v;
}

// ---- value slots -----------------------------------------------------------------------

void KvSCamera::keepAndReport(int index, int value, eEvent event)
{
    // Stored before the signal, so a directly connected receiver that sends the same value back is
    // stopped by putValue as unchanged.
    currentParams[index].value = value;
    emit sendEvent(event, value);
}

bool KvSCamera::putValue(int index, int value, Setter setter, PutGuard guard)
{
    // The result is true only if the setter was called, and callers use it to decide whether to
    // report. PutGuard::Changed leaves out the validity test but still drops an equal value.
    if (!m_device || currentParams[index].value == value ||
        (guard == PutGuard::ValidAndChanged && !currentParams[index].valid))
        return false;
    (m_device->*setter)(value);
    currentParams[index].value = value;
    return true;
}

void KvSCamera::putAndReport(int index, int value, Setter setter, eEvent event)
{
    if (putValue(index, value, setter))
        emit sendEvent(event, value);
}

void KvSCamera::putUnlessAuto(int index, int value, Setter setter, eEvent event)
{
    if (!m_device || !currentParams[index].valid || currentParams[index].value == value)
        return;
    // With automatic exposure on, the value is kept and reported but not sent, because the camera
    // is then choosing its own exposure.
    if (currentParams[ParamAexp].value == 0)
        (m_device->*setter)(value);
    keepAndReport(index, value, event);
}

void KvSCamera::putDefaults(std::initializer_list<DefaultPut> rows)
{
    // The device pointer is not tested here, so callers must do that first, as onWBDftClicked and
    // onColorDftClicked do. An entry already at its default causes neither a write nor an event.
    for (const DefaultPut &row : rows) {
        const CameraParamEntry &d = defaultParams[row.index];
        if (d.valid && d.value != currentParams[row.index].value) {
            (m_device->*row.setter)(int(d.value));
            keepAndReport(row.index, int(d.value), row.event);
        }
    }
}

void KvSCamera::flipClicked(bool vertical, bool checked)
{
    const int index = vertical ? ParamVFlip : ParamHFlip;
    if (!m_device || !currentParams[index].valid || (currentParams[index].value != 0) == checked)
        return;
    // For a software axis the device is not told. With both kinds the new value is stored first
    // and updateStreamFlips called after it.
    if (!(vertical ? m_softFlipV : m_softFlipH))
        m_device->setFlip(vertical, checked);
    currentParams[index].value = checked;
    updateStreamFlips();
    refreshAuxRects();
}

void KvSCamera::onAutoExpStateChanged(int state)
{
    // Both sides are reduced to on or off: a Qt check box sends 2 for checked while the entry
    // stores 1, and the two count as equal.
    if (!m_device || (state != 0) == (currentParams[ParamAexp].value != 0))
        return;
    m_device->setAutoExposure(state != 0);
    currentParams[ParamAexp].value = state != 0;
    if (onVideoView() && hasAeRoi())
        cameraHost()->setAuxRectHidden(AuxRectAutoExposure, state == 0);
}

void KvSCamera::onExpTimeValueChanged(int microseconds)
{
    putUnlessAuto(ParamExpTime, microseconds, &KvSCMOS::setExpTime, EventExposureTimeText);
}

void KvSCamera::onExpGainValueChanged(int value)
{
    putUnlessAuto(ParamExpGain, value, &KvSCMOS::setGain, EventGainText);
}

void KvSCamera::onExpTgtValueChanged(int value)
{
    putAndReport(ParamExpTgt, value, &KvSCMOS::setAeTarget, EventExposureTarget);
}

void KvSCamera::onAWBStateChanged(int state)
{
    if (!m_device)
        return;
    // There is no comparison with the stored state, so a repeated one is written and announced
    // again.
    m_device->setAutoWhiteBalance(state);
    currentParams[ParamAwb].value = state;
    emit auxRectChanged();
    emit sendEvent(EventAutoWhiteBalance, state);
}

void KvSCamera::onWBMode(int mode)
{
    if (!m_device)
        return;
    m_device->setWbMode(mode);
    // Mode 0 sends the kept gains again, so the camera returns to the numbers in currentParams.
    // The mode itself is not stored there.
    if (mode == 0) {
        m_device->setWbBlue(int(currentParams[ParamWbB].value));
        m_device->setWbGreen(int(currentParams[ParamWbG].value));
        m_device->setWbRed(int(currentParams[ParamWbR].value));
    }
    emit sendEvent(EventWhiteBalanceMode, mode);
}

// The gains are read back after the one-shot balance: the panel shows what the
// camera now holds (cameras without a one-shot balance keep theirs).
void KvSCamera::onWBClicked(bool)
{
    if (!m_device)
        return;
    m_device->whiteBalanceOnce();
    const struct
    {
        int index;
        int (KvSCMOS::*getter)();
        eEvent event;
    } gains[] = {{ParamWbR, &KvSCMOS::getWbRed, EventWbRed},
                 {ParamWbG, &KvSCMOS::getWbGreen, EventWbGreen},
                 {ParamWbB, &KvSCMOS::getWbBlue, EventWbBlue}};
    // An invalid gain is neither read nor reported.
    for (const auto &g : gains)
        if (currentParams[g.index].valid)
            keepAndReport(g.index, (m_device->*g.getter)(), g.event);
    // The argument tells the groups apart: 2 for white balance, 3 in onColorDftClicked, 4 in
    // onMiscDftClicked.
    emit sendEvent(EventPanelRefresh, 2);
}

void KvSCamera::onWBDftClicked(bool)
{
    if (!m_device)
        return;
    putDefaults({{ParamWbB, &KvSCMOS::setWbBlue, EventWbBlue},
                 {ParamWbG, &KvSCMOS::setWbGreen, EventWbGreen},
                 {ParamWbR, &KvSCMOS::setWbRed, EventWbRed}});
    if (defaultParams[ParamWbTemp].value != currentParams[ParamWbTemp].value) {
        currentParams[ParamWbTemp].value = defaultParams[ParamWbTemp].value;
        emit sendEvent(EventTemperature, int(defaultParams[ParamWbTemp].value));
        emit sendEvent(EventAutoWhiteBalance, m_device->hasAutoWhiteBalance());
    }
    emit sendEvent(EventPanelRefresh, 2);
}

void KvSCamera::onWBTempValueChanged(int value)
{
    putAndReport(ParamWbTemp, value, &KvSCMOS::setWbTemp, EventTemperature);
}

void KvSCamera::onWBRValueChanged(int value)
{
    putAndReport(ParamWbR, value, &KvSCMOS::setWbRed, EventWbRed);
}

void KvSCamera::onWBGValueChanged(int value)
{
    putAndReport(ParamWbG, value, &KvSCMOS::setWbGreen, EventWbGreen);
}

void KvSCamera::onWBBValueChanged(int value)
{
    putAndReport(ParamWbB, value, &KvSCMOS::setWbBlue, EventWbBlue);
}

void KvSCamera::onHueValueChanged(int value)
{
    putAndReport(ParamHue, value, &KvSCMOS::setHue, EventHue);
}

void KvSCamera::onBriValueChanged(int value)
{
    putAndReport(ParamBrightness, value, &KvSCMOS::setBrightness, EventBrightness);
}

void KvSCamera::onContrastValueChanged(int value)
{
    putAndReport(ParamContrast, value, &KvSCMOS::setContrast, EventContrast);
}

void KvSCamera::onGammaValueChanged(int value)
{
    putAndReport(ParamGamma, value, &KvSCMOS::setGamma, EventGamma);
}

void KvSCamera::onSatValueChanged(int value)
{
    // No event follows here, unlike with the other colour sliders; the reset in onColorDftClicked
    // does report saturation.
    putValue(ParamSaturation, value, &KvSCMOS::setSaturation);
}

// Each default put is kept, so that later changes compare with what the camera holds
// and the reset is what the next open restores.
void KvSCamera::onColorDftClicked(bool)
{
    if (!m_device)
        return;
    putDefaults({{ParamHue, &KvSCMOS::setHue, EventHue},
                 {ParamBrightness, &KvSCMOS::setBrightness, EventBrightness},
                 {ParamSaturation, &KvSCMOS::setSaturation, EventSaturation},
                 {ParamContrast, &KvSCMOS::setContrast, EventContrast},
                 {ParamGamma, &KvSCMOS::setGamma, EventGamma}});
    emit sendEvent(EventPanelRefresh, 3);
}

void KvSCamera::onColorModeClicked(int mode, bool)
{
    putValue(ParamColor, mode, &KvSCMOS::setColorMode);
}

void KvSCamera::onLightFrequencyClicked(int choice, bool)
{
    if (!m_device)
        return;
    // The panel's number is what is stored and compared; only the setter gets the swapped code.
    if (currentParams[ParamHz].valid && currentParams[ParamHz].value != choice) {
        m_device->setLightFrequency(swap01(choice));
        currentParams[ParamHz].value = choice;
    }
    // Read back after the mains setting, even when the choice was unchanged, so the text shows the
    // time the camera now holds.
    if (currentParams[ParamExpTime].valid) {
        currentParams[ParamExpTime].value = m_device->getExpTime();
        emit sendEvent(EventExposureTimeText, int(currentParams[ParamExpTime].value));
    }
}

void KvSCamera::onHFlipClicked(bool checked)
{
    flipClicked(false, checked);
}

void KvSCamera::onVFlipClicked(bool checked)
{
    flipClicked(true, checked);
}

void KvSCamera::onSharpnessValueChanged(int value)
{
    if (!m_device || !currentParams[ParamSharpness].valid)
        return;
    // Written without comparing with the stored value, so a repeated value reaches the device
    // again.
    m_device->setSharpness(value);
    keepAndReport(ParamSharpness, value, EventSharpness);
}

void KvSCamera::onDenoiseValueChanged(int value)
{
    putAndReport(ParamDenoise, value, &KvSCMOS::setDenoise, EventDenoise);
}

void KvSCamera::onMiscDftClicked()
{
    if (!m_device)
        return;
    // The defaults go out as events only; this slot itself changes neither the device nor
    // currentParams.
    if (defaultParams[ParamDenoise].valid)
        emit sendEvent(EventDenoise, int(defaultParams[ParamDenoise].value));
    if (defaultParams[ParamSharpness].valid)
        emit sendEvent(EventSharpness, int(defaultParams[ParamSharpness].value));
    emit sendEvent(EventPanelRefresh, 4);
}

void KvSCamera::onAfModeChanged(int mode)
{
    if (!m_device || currentParams[ParamAfMode].value == mode)
        return;
    m_device->setAfMode(mode);
    // Mode 3 acts as a reset: position and zoom return to their defaults and 0 is stored in place
    // of 3. A second request for mode 3 therefore passes the comparison above and is sent again.
    if (mode == 3) {
        currentParams[ParamAfPosition].value = defaultParams[ParamAfPosition].value;
        currentParams[ParamZoom].value = defaultParams[ParamZoom].value;
        currentParams[ParamAfMode].value = 0;
        emit sendEvent(EventAfMode, 0);
        emit sendEvent(EventAfPosition, int(currentParams[ParamAfPosition].value));
        emit sendEvent(EventZoom, int(currentParams[ParamZoom].value));
    } else {
        currentParams[ParamAfMode].value = mode;
        emit sendEvent(EventAfMode, mode);
    }
    // Tests the stored mode, not the argument, so mode 3, stored as 0, hides the focus rectangle
    // too.
    if (onVideoView())
        cameraHost()->setAuxRectHidden(AuxRectAutoFocus, currentParams[ParamAfMode].value == 0);
}

void KvSCamera::onAfPositionChanged(int position)
{
    putValue(ParamAfPosition, position, &KvSCMOS::setAfPosition, PutGuard::Changed);
}

void KvSCamera::onAfZoneChanged(int zone)
{
    putValue(ParamAfZone, zone, &KvSCMOS::setAfZone, PutGuard::Changed);
}

void KvSCamera::onZoomChanged(int zoom)
{
    if (!putValue(ParamZoom, zoom, &KvSCMOS::setZoom, PutGuard::Changed))
        return;
    // A real zoom change moves the kept mode to 1; an unchanged zoom has returned above and leaves
    // the mode alone.
    currentParams[ParamAfMode].value = 1;
    emit sendEvent(EventAfMode, 1);
}

void KvSCamera::onBpsValueChanged(int value)
{
    putValue(ParamBps, value, &KvSCMOS::setBps, PutGuard::Changed);
}

void KvSCamera::onBpsDftClicked()
{
    // The event passes on the restored number; onBpsValueChanged, which is given its value, sends
    // none.
    const int value = int(defaultParams[ParamBps].value);
    if (putValue(ParamBps, value, &KvSCMOS::setBps, PutGuard::Changed))
        emit sendEvent(EventBitRate, value);
}

void KvSCamera::onLightValueChanged(int level)
{
    putValue(ParamLightSource, level, &KvSCMOS::setLightSource, PutGuard::Changed);
}
