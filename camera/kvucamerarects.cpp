// The camera-library camera's region rectangles and the value slots of the settings
// panels. Each slot writes the device, keeps the value in currentParams and echoes it
// to the panels with sendEvent.
//
// The rectangles are kept as the video view shows them (inclusive right and bottom);
// the device takes and reports them with exclusive right and bottom in its own,
// unflipped orientation, so they are mirrored for its flips on the way in and out.
#include "camera/kvucamera.h"

#include "base/shellcodes.h"
#include "camera/kvcamerahost.h"
#include "camera/kvucamerasdk.h"

#include <QRegularExpression>

#include <algorithm>

using kvu::call;
using kvu::getOption;
using kvu::lib;
using kvu::putOption;

namespace {

// QRect's right() and bottom() name the last pixel inside, so one is added to each. A rectangle at
// (10, 20) of 100 by 50 has right 109 and bottom 69 and goes out as 10, 20, 110, 70.
SdkRect toDevice(const QRect &r)
{
    return SdkRect{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
}

// Exact inverse of toDevice. An all-zero device rectangle becomes corners (0, 0) and (-1, -1),
// which Qt treats as an empty QRect of width and height 0.
QRect fromDevice(const SdkRect &r)
{
    return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
}

// Callers multiply in 64 bits first and narrow here, so a large input saturates instead of
// wrapping: 4000 degrees gives 40000 tenths, which comes back as 32767.
int clampToInt16(int64_t v)
{
    return int(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX));
}

} // namespace

// ---- region rectangles -------------------------------------------------------

QSize KvUCamera::mirrorSize()
{
    // The area in which the rectangles are mirrored is the camera's size divided by the binning
    // factors. Both sides start at 0, so a read that fills nothing yields a 0 by 0 size.
    int w = 0, h = 0;
    call(lib().kelvo_get_Size, handle, &w, &h);
    // Index 0 and any index outside binningValues fall through to the undivided size.
    const int index = int(currentParams[ParamHBinningValue].value);
    if (index > 0 && index < binningValues.size()) {
        // Anchored at the start only, so text after the two factors is ignored. Being static, the
        // pattern is built once.
        static const QRegularExpression factors(QStringLiteral("^(\\d+)x(\\d+)"));
        const QRegularExpressionMatch m = factors.match(binningValues.at(index));
        const int fx = m.hasMatch() ? m.captured(1).toInt() : 0;
        const int fy = m.hasMatch() ? m.captured(2).toInt() : 0;
        // A text without factors, or with a zero in it, would otherwise divide by zero. With 4000
        // by 3000 and "2x2" the result is 2000 by 1500; remainders are dropped.
        if (fx > 0 && fy > 0)
            return QSize(w / fx, h / fy);
    }
    return QSize(w, h);
}

// The same pixels seen through the device's flips (its own inverse).
QRect KvUCamera::mirrored(const QRect &r, const QSize &size) const
{
    // Works on exclusive edges, so a flip is a plain subtraction from the size. In a width of 100,
    // the span 10 to 30 becomes 70 to 90, and flipping that again gives 10 to 30, which is why one
    // method serves both directions.
    int left = r.left(), right = r.right() + 1, top = r.top(), bottom = r.bottom() + 1;
    if (currentParams[ParamHFlip].value) {
        // The new left edge waits in a temporary because the new right edge is computed from the
        // old left one.
        const int l = size.width() - right;
        right = size.width() - left;
        left = l;
    }
    // The vertical flip is independent of the horizontal one; with both set, the rectangle ends up
    // rotated by half a turn.
    if (currentParams[ParamVFlip].value) {
        const int t = size.height() - bottom;
        bottom = size.height() - top;
        top = t;
    }
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

// Takes the rectangle in view orientation. The switch only picks where to keep it and which setter
// to call; the conversion and the device write after it are shared by the three balance and
// exposure rectangles.
void KvUCamera::onAuxRectChanged(QRect rect, eAuxRectType type)
{
    if (!handle)
        return;
    using PutRect = PFN_kelvo_put_AWBAuxRect;
    QRect *kept = nullptr;
    // One pointer type is enough because the three setters have the same signature.
    PutRect put = nullptr;
    switch (type) {
    case AuxRectWhiteBalance:
        kept = &wbRect;
        put = lib().kelvo_put_AWBAuxRect;
        break;
    case AuxRectBlackBalance:
        kept = &bbRect;
        put = lib().kelvo_put_ABBAuxRect;
        break;
    case AuxRectAutoExposure:
        kept = &aeRect;
        put = lib().kelvo_put_AEAuxRect;
        break;
    default:
        KvCamera::onAuxRectChanged(rect, type); // the inspection rectangles
        return;
    }
    *kept = rect;
    // Mirroring comes before the edge conversion, since mirrored() expects and returns inclusive
    // edges.
    const SdkRect device = toDevice(mirrored(rect, mirrorSize()));
    call(put, handle, &device);
}

// Replaces the three kept rectangles with what the device reports, turned to the view's
// orientation. It relies on the flip and binning entries in currentParams being current, so
// callers that change a flip store it first.
void KvUCamera::refreshAuxRects()
{
    if (!handle)
        return;
    // Read once for the three rectangles, so they are mirrored within the same size.
    const QSize size = mirrorSize();
    const struct
    {
        PFN_kelvo_get_AEAuxRect get;
        QRect *kept;
    } rects[] = {
        {lib().kelvo_get_AEAuxRect, &aeRect},
        {lib().kelvo_get_AWBAuxRect, &wbRect},
        {lib().kelvo_get_ABBAuxRect, &bbRect},
    };
    for (const auto &r : rects) {
        // Zeroed for each rectangle, so a read that fills nothing gives an empty one and not the
        // coordinates of the rectangle before it.
        SdkRect device{0, 0, 0, 0};
        call(r.get, handle, &device);
        *r.kept = mirrored(fromDevice(device), size);
    }
    // Sent once after the loop, so a listener that calls getAuxRects sees three rectangles from
    // the same refresh.
    emit auxRectChanged();
}

// Hands out the kept copies without asking the device. A null pointer skips that rectangle, so a
// caller can ask for just the ones it wants.
void KvUCamera::getAuxRects(QRect *blackBalanceRect, QRect *autoExposure, QRect *whiteBalance)
{
    if (blackBalanceRect)
        *blackBalanceRect = bbRect;
    if (autoExposure)
        *autoExposure = aeRect;
    if (whiteBalance)
        *whiteBalance = wbRect;
}

void KvUCamera::onPanelHideStatusChanged(int panel)
{
    // Only these panel numbers cause device reads; a change of another panel leaves the kept
    // rectangles as they are.
    static const int withRects[] = {1, 2, 12, 14, 15};
    if (handle &&
        std::find(std::begin(withRects), std::end(withRects), panel) != std::end(withRects))
        refreshAuxRects();
}

// ---- exposure ----------------------------------------------------------------

void KvUCamera::onAutoExpStateChanged(int state)
{
    if (!handle)
        return;
    // A partially checked box counts as off.
    const bool on = state == Qt::Checked;
    call(lib().kelvo_put_AutoExpoEnable, handle, on ? 1 : 0);
    currentParams[ParamAexp].value = on ? 1 : 0;
    KvCameraHost *host = cameraHost();
    // The exposure rectangle follows the automatic mode, but only while the video view is the
    // current one.
    if (host->currentViewType() == kvu::viewVideo)
        host->setAuxRectHidden(AuxRectAutoExposure, !on);
}

// The text is echoed before the device answers. An accepted time is then kept; a refused one is
// replaced by the time read back from the camera.
void KvUCamera::onExpTimeValueChanged(int microseconds)
{
    if (!handle)
        return;
    emit sendEvent(EventExposureTimeText, microseconds);
    // The device takes an unsigned time, so a negative one is raised to 0 first; converted
    // directly it would turn into a huge value.
    if (call(lib().kelvo_put_ExpoTime, handle, uint32_t(std::max(microseconds, 0))) >= 0) {
        currentParams[ParamExpTime].value = microseconds;
        return;
    }
    // Refused: the panels go back to the time the camera keeps, and the user hears
    // of it once.
    uint32_t held = uint32_t(currentParams[ParamExpTime].value);
    // The variable already holds the last kept time, so if this read fills nothing the panels
    // still return to a sensible value.
    call(lib().kelvo_get_ExpoTime, handle, &held);
    currentParams[ParamExpTime].value = held;
    emit sendEvent(EventExposureTime, int(held));
    emit sendEvent(EventWarning, WarningExposureRefused);
}

void KvUCamera::onExpTgtValueChanged(int value)
{
    if (!handle)
        return;
    emit sendEvent(EventExposureTarget, value);
    // The device takes 16 bits while the kept and echoed value stays whole, so the range the panel
    // offers must lie within 0 to 65535.
    call(lib().kelvo_put_AutoExpoTarget, handle, uint16_t(value));
    currentParams[ParamExpTgt].value = value;
}

void KvUCamera::onExpGainValueChanged(int value)
{
    if (!handle)
        return;
    emit sendEvent(EventGainText, value);
    // Narrowed to 16 bits like the exposure target, with the same range to respect.
    call(lib().kelvo_put_ExpoAGain, handle, uint16_t(value));
    currentParams[ParamExpGain].value = value;
}

// ---- white and black balance -------------------------------------------------

void KvUCamera::onWBTempValueChanged(int value)
{
    if (!handle)
        return;
    int temperature = int(currentParams[ParamWbTemp].value),
        tint = int(currentParams[ParamWbTint].value);
    // The device sets temperature and tint in one call, so the current tint is fetched and sent
    // back with the new temperature. The kept values serve as a fallback if the read fills
    // nothing.
    call(lib().kelvo_get_TempTint, handle, &temperature, &tint);
    call(lib().kelvo_put_TempTint, handle, value, tint);
    currentParams[ParamWbTemp].value = value;
    emit sendEvent(EventTemperature, value);
}

void KvUCamera::onWBTintValueChanged(int value)
{
    if (!handle)
        return;
    int temperature = int(currentParams[ParamWbTemp].value),
        tint = int(currentParams[ParamWbTint].value);
    // The reverse of the temperature slot: the device's temperature is sent back unchanged beside
    // the new tint.
    call(lib().kelvo_get_TempTint, handle, &temperature, &tint);
    call(lib().kelvo_put_TempTint, handle, temperature, value);
    currentParams[ParamWbTint].value = value;
    emit sendEvent(EventTint, value);
}

void KvUCamera::onWBDftClicked(bool)
{
    if (!handle)
        return;
    const int temperature = int(defaultParams[ParamWbTemp].value);
    const int tint = int(defaultParams[ParamWbTint].value);
    // Both defaults go out in one call, so nothing needs to be read first and no mix of old and
    // default values reaches the device.
    call(lib().kelvo_put_TempTint, handle, temperature, tint);
    currentParams[ParamWbTemp].value = temperature;
    currentParams[ParamWbTint].value = tint;
    emit sendEvent(EventTint, tint);
    emit sendEvent(EventTemperature, temperature);
    emit sendEvent(EventPanelRefresh, 2);
}

// Sends the blackBalance array as a whole, because the device takes the three channels together.
// The red, green and blue entries must stay next to each other in the parameter list for the index
// sum to hold.
void KvUCamera::putBlackBalance()
{
    for (int i = 0; i < 3; ++i)
        currentParams[ParamBlackBalanceR + i].value = blackBalance[i];
    call(lib().kelvo_put_BlackBalance, handle, static_cast<const uint16_t *>(blackBalance));
}

// The channel must be 0, 1 or 2; it is not checked here. An unchanged value ends early, which
// spares a device write when a panel reports what is already set.
void KvUCamera::setBlackBalanceChannel(int channel, int value)
{
    if (!handle || value == blackBalance[channel])
        return;
    blackBalance[channel] = uint16_t(value);
    putBlackBalance();
}

void KvUCamera::onBBRedValueChanged(int value)
{
    setBlackBalanceChannel(0, value);
}

void KvUCamera::onBBGreenValueChanged(int value)
{
    setBlackBalanceChannel(1, value);
}

void KvUCamera::onBBBlueValueChanged(int value)
{
    setBlackBalanceChannel(2, value);
}

void KvUCamera::onBBGrayValueChanged(int value)
{
    if (!handle || value == blackBalance[0])
        return;
    // The three channels are filled before the single write, so the device goes straight to the
    // grey level without passing through tinted steps.
    blackBalance[0] = blackBalance[1] = blackBalance[2] = uint16_t(value);
    putBlackBalance();
}

// Shared write-and-keep step for the numbered options. It tests neither the handle nor the result
// and sends no echo: callers check the handle first and emit an event themselves where panels need
// one.
void KvUCamera::setOption(unsigned option, int paramIndex, int value)
{
    putOption(handle, option, value);
    currentParams[paramIndex].value = value;
}

void KvUCamera::onBlackBlanceValueChanged(int value)
{
    if (handle && value != currentParams[ParamBlackLevel].value)
        setOption(KelvoOptionBlackLevel, ParamBlackLevel, value);
}

// ---- colour ------------------------------------------------------------------

namespace {

// The colour settings: the device call, the kept entry and the echo of each.
const struct ColourSetting
{
    int index;
    // A pointer to a member of the binding, not the function itself, so the table can be built
    // before the library's functions are looked up. The five setters share the signature of the
    // hue one.
    PFN_kelvo_put_Hue SdkBinding::*put;
    eEvent event;
} colourSettings[] = {
    {ParamHue, &SdkBinding::kelvo_put_Hue, EventHue},
    {ParamSaturation, &SdkBinding::kelvo_put_Saturation, EventSaturation},
    {ParamBrightness, &SdkBinding::kelvo_put_Brightness, EventBrightness},
    {ParamContrast, &SdkBinding::kelvo_put_Contrast, EventContrast},
    {ParamGamma, &SdkBinding::kelvo_put_Gamma, EventGamma},
};

} // namespace

// An index that is not in the table does nothing. A new colour setting needs a row in
// colourSettings, which also brings it into onColorDftClicked.
void KvUCamera::putColour(int paramIndex, int value)
{
    if (!handle)
        return;
    for (const ColourSetting &c : colourSettings)
        if (c.index == paramIndex) {
            // The function pointer is fetched from the binding at the moment of the call.
            call(lib().*c.put, handle, value);
            currentParams[paramIndex].value = value;
            emit sendEvent(c.event, value);
        }
}

void KvUCamera::onHueValueChanged(int value)
{
    putColour(ParamHue, value);
}

void KvUCamera::onSatValueChanged(int value)
{
    putColour(ParamSaturation, value);
}

void KvUCamera::onBriValueChanged(int value)
{
    putColour(ParamBrightness, value);
}

void KvUCamera::onContrastValueChanged(int value)
{
    putColour(ParamContrast, value);
}

void KvUCamera::onGammaValueChanged(int value)
{
    putColour(ParamGamma, value);
}

// Goes through putColour, so each default is written, kept and echoed just as if the user had
// chosen it.
void KvUCamera::onColorDftClicked(bool)
{
    if (!handle)
        return;
    for (const ColourSetting &c : colourSettings)
        putColour(c.index, int(defaultParams[c.index].value));
    emit sendEvent(EventPanelRefresh, 3);
}

void KvUCamera::onColorModeClicked(int, bool colour)
{
    if (!handle)
        return;
    // The sense is inverted: the device's flag, the kept entry and the event say 1 for monochrome,
    // while the button's argument is true for colour.
    const int mono = colour ? 0 : 1;
    call(lib().kelvo_put_Chrome, handle, mono);
    currentParams[ParamColor].value = mono;
    emit sendEvent(EventColorMode, mono);
}

// ---- frame rate, sampling, depth and format ----------------------------------

void KvUCamera::onLightFrequencyClicked(int mode, bool)
{
    // A mode of -1 stands for no choice and is not passed on.
    if (!handle || mode == -1)
        return;
    call(lib().kelvo_put_HZ, handle, mode);
    currentParams[ParamHz].value = mode;
}

void KvUCamera::onFrameSpeedLevelChanged(int level)
{
    if (!handle || level == currentParams[ParamFrameRate].value)
        return;
    // Only E_FAIL counts as a refusal here; after other results the level is kept and the precise
    // rate is refreshed.
    if (call(lib().kelvo_put_Speed, handle, uint16_t(level)) == E_FAIL)
        return; // refused: not kept, the range stays
    currentParams[ParamFrameRate].value = level;
    refreshPreciseFrameRate();
}

void KvUCamera::onBandWidthValueChanged(int value)
{
    if (!handle || value == currentParams[ParamBandWidth].value)
        return;
    // Tested like the speed level, so a refused bandwidth leaves both the entry and the precise
    // rate alone.
    if (putOption(handle, KelvoOptionBandwidth, value) == E_FAIL)
        return;
    currentParams[ParamBandWidth].value = value;
    refreshPreciseFrameRate();
}

void KvUCamera::onPFRValueChange(int value)
{
    // The fraction is of the device's maximum: without one (or for a negative rate)
    // there is nothing to keep.
    if (!handle || value < 0 || preciseMax <= 0 || value == preciseFrameRate())
        return;
    putOption(handle, KelvoOptionPrecise, value);
    // The device gets the rate itself, the entry a fixed-point fraction with 32 fractional bits.
    // With a maximum of 300, a rate of 150 is kept as 2147483648, which is one half. The widening
    // must come before the shift, as a 32-bit value cannot be shifted by 32.
    currentParams[ParamPreciseFramerate].value = (int64_t(value) << 32) / preciseMax;
}

void KvUCamera::onSubsampleClicked(int value, bool)
{
    if (!handle || value == -1)
        return;
    call(lib().kelvo_put_Mode, handle, value);
    currentParams[ParamSampling].value = value;
}

void KvUCamera::onBitdepthClicked(int value, bool)
{
    if (!handle || value == -1)
        return;
    int current = 0;
    // Compared with the device's own depth and not the kept entry, so the reconfiguration below
    // runs only on a real change.
    getOption(handle, KelvoOptionBitDepth, &current);
    if (value == current)
        return;
    setOption(KelvoOptionBitDepth, ParamBitDepth, value);
    // Bits per pixel of the frames: 24 for value 0, otherwise 64. The header is set before
    // updateFrameGeometry is called, here and in the other slots that change it.
    frameHeader.biBitCount = value != 0 ? 64 : 24;
    updateFrameGeometry();
    refreshPreciseFrameRate();
    // The depth arrives as the call's return value. A result of 12 is announced as 12; zero or a
    // negative error code is announced as 8.
    const SdkResult maxBits = call(lib().kelvo_get_MaxBitDepth, handle);
    emit getBitdepth(maxBits > 0 ? int(maxBits) : 8, value, false);
    emit sendEvent(EventBitDepth, 0);
}

// Changes only the layout of the frames on this side; no device option is written. Index 0 selects
// 24 bits per pixel and a higher index 64.
void KvUCamera::onCurFormatIndexChanged(int index)
{
    const int bits = index != 0 ? 64 : 24;
    if (!handle || index < 0 || frameHeader.biBitCount == bits)
        return;
    frameHeader.biBitCount = uint16_t(bits);
    updateFrameGeometry();
    emit sendEvent(EventBitDepth, 0);
}

void KvUCamera::onShowPixelFormatName()
{
    if (!handle)
        return;
    for (int code : pixelFormats) {
        const auto nameOf = lib().kelvo_get_PixelFormatName;
        // A missing function or name still sends an empty string, so positions in the panel's list
        // stay in step with pixelFormats.
        const char *name = nameOf ? nameOf(code) : nullptr;
        emit setPixelFormatName(name ? name : "");
    }
    // The panel selects by position in the list it was just given.
    emit setPrePixelFormat(pixelFormatIndex(int(currentParams[ParamPixelFormat].value)));
}

void KvUCamera::onSetPixelFormat(int index)
{
    if (!handle || index < 0 || index >= pixelFormats.size())
        return;
    const int code = pixelFormats.at(index);
    // Starts at -1, so a read that fills nothing is not mistaken for a format with code 0.
    int current = -1;
    getOption(handle, KelvoOptionPixelFormat, &current);
    if (code == current)
        return;
    setOption(KelvoOptionPixelFormat, ParamPixelFormat, code);
    // A format of 12 bits needs the 64-bit layout, one of 8 bits the 24-bit layout.
    frameHeader.biBitCount = pixelFormatBits(code) > 8 ? 64 : 24;
    updateFrameGeometry();
    refreshPreciseFrameRate();
    emit getBitdepth(pixelFormatBits(code), code, true);
    emit sendEvent(EventBitDepth, 0);
}

void KvUCamera::onGainClicked(int value, bool)
{
    if (handle && value != -1)
        setOption(KelvoOptionConvGain, ParamGain, value);
}

// ---- flips -------------------------------------------------------------------

void KvUCamera::onVFlipClicked(bool checked)
{
    if (!handle)
        return;
    call(lib().kelvo_put_VFlip, handle, checked ? 1 : 0);
    // Must be stored before the refresh, since mirrored() takes the flip from this entry; with the
    // old flag the rectangles would appear on the wrong side.
    currentParams[ParamVFlip].value = checked ? 1 : 0;
    refreshAuxRects();
}

void KvUCamera::onHFlipClicked(bool checked)
{
    if (!handle)
        return;
    call(lib().kelvo_put_HFlip, handle, checked ? 1 : 0);
    // Stored ahead of the refresh for the same reason as the vertical flip.
    currentParams[ParamHFlip].value = checked ? 1 : 0;
    refreshAuxRects();
}

// ---- sharpening, denoise and the misc panel ----------------------------------

void KvUCamera::onSharpValueChanged(int value)
{
    if (handle)
        setOption(KelvoOptionSharpening, ParamSharpness, value);
}

void KvUCamera::onSharpDftClicked()
{
    if (!handle)
        return;
    // Packed form: the low 16 bits, the strength, are 0 and the upper half is 2.
    constexpr int packedDefault = 0x20000;
    setOption(KelvoOptionSharpening, ParamSharpness, packedDefault);
    emit sendEvent(EventSharpness, packedDefault);
}

void KvUCamera::onSharpnessValueChanged(int value)
{
    if (!handle || !currentParams[ParamSharpness].valid)
        return;
    // Option 30 is packed (strength in the low 16 bits, then radius and threshold):
    // the misc panel's value is the strength; radius and threshold stay the device's.
    int packed = int(currentParams[ParamSharpness].value);
    // Starts from the kept value, so the upper half survives even if the read fills nothing.
    getOption(handle, KelvoOptionSharpening, &packed);
    // A strength of 50 put into 0x00020010 gives 0x00020032. The clamp keeps a large strength from
    // spilling into the upper half: 70000 is stored as 65535.
    packed = int((uint32_t(packed) & 0xFFFF0000u) | uint32_t(std::clamp(value, 0, 0xFFFF)));
    setOption(KelvoOptionSharpening, ParamSharpness, packed);
    emit sendEvent(EventSharpness, value);
}

void KvUCamera::onDenoiseValueChanged(int value)
{
    if (!handle || !currentParams[ParamDenoise].valid)
        return;
    setOption(KelvoOptionDenoise, ParamDenoise, value);
    emit sendEvent(EventDenoise, value);
}

// Denoise is the only setting written to the device here; tone mapping, shutter and debayer are
// only announced to the panels as events.
void KvUCamera::onMiscDftClicked()
{
    if (!handle)
        return;
    if (currentParams[ParamDenoise].valid) {
        const int value = int(defaultParams[ParamDenoise].value);
        setOption(KelvoOptionDenoise, ParamDenoise, value);
        emit sendEvent(EventDenoise, value);
    }
    if (currentParams[ParamToneMapping].valid)
        emit sendEvent(EventToneMapping, 2);
    emit sendEvent(EventShutterMode, 0);
    emit sendEvent(EventDebayer, 0);
}

void KvUCamera::onEnableLowNoise(int state)
{
    if (handle && state != currentParams[ParamLowNoise].value)
        setOption(KelvoOptionLowNoise, ParamLowNoise, state);
}

void KvUCamera::onSetAntiShutter(int state)
{
    if (handle && state != currentParams[ParamAntiShutter].value)
        setOption(KelvoOptionAntiShutter, ParamAntiShutter, state);
}

void KvUCamera::onDebayerCbbIndexChanged(int index)
{
    // The list position is sent as the option's value, so the order of the panel's entries must
    // match the device's numbering. The tone mapping and shutter slots depend on this too.
    if (handle && index != currentParams[ParamDebayer].value)
        setOption(KelvoOptionDemosaic, ParamDebayer, index);
}

void KvUCamera::onToneMappingCbbIndexChanged(int index)
{
    if (handle && index != currentParams[ParamToneMapping].value)
        setOption(KelvoOptionToneMapping, ParamToneMapping, index);
}

void KvUCamera::onShutterCbbIndexChanged(int index)
{
    if (handle && index != currentParams[ParamGlobalReset].value)
        setOption(KelvoOptionShutter, ParamGlobalReset, index);
}

// ---- cooling, fan, heater, focus, light --------------------------------------

void KvUCamera::onTecStatusChanged(bool on, int degrees)
{
    if (!handle || !currentParams[ParamTecOn].valid)
        return;
    // The cooler is switched before the target is sent. Switching it off ends here and leaves the
    // last target in its entry.
    setOption(KelvoOptionTec, ParamTecOn, on ? 1 : 0);
    if (!on)
        return;
    // The device and the kept entry use tenths of a degree: -15 degrees becomes -150. The product
    // is formed in 64 bits so that it cannot overflow before the clamp.
    const int tenths = clampToInt16(int64_t(degrees) * 10);
    call(lib().kelvo_put_Temperature, handle, int16_t(tenths));
    currentParams[ParamTecTemp].value = tenths;
}

// Changes only the target, in the same tenths, and leaves the cooler's on or off state alone.
void KvUCamera::onTecTempChanged(int degrees)
{
    if (!handle || !currentParams[ParamTecOn].valid)
        return;
    const int tenths = clampToInt16(int64_t(degrees) * 10);
    call(lib().kelvo_put_Temperature, handle, int16_t(tenths));
    currentParams[ParamTecTemp].value = tenths;
}

void KvUCamera::onFanSpeedLevelChanged(int level)
{
    if (handle && currentParams[ParamFanSpeed].valid)
        setOption(KelvoOptionFan, ParamFanSpeed, level);
}

void KvUCamera::onHeatLevelChanged(int level)
{
    if (handle && currentParams[ParamHeat].valid)
        setOption(KelvoOptionHeat, ParamHeat, level);
}

void KvUCamera::onFocusValueChanged(int position)
{
    const CameraParamEntry &e = currentParams[ParamFocusMotor];
    // Both limits are allowed positions. One outside them is ignored, not moved to the nearest
    // limit.
    if (handle && position >= e.min && position <= e.max)
        setOption(KelvoOptionFocusPosition, ParamFocusMotor, position);
}

void KvUCamera::onLightValueChanged(int level)
{
    const CameraParamEntry &e = currentParams[ParamLightSource];
    // Limits work as for the focus motor, with the range of the light's own entry.
    if (handle && level >= e.min && level <= e.max)
        setOption(KelvoOptionLight, ParamLightSource, level);
}

void KvUCamera::setLightOn(bool on)
{
    // Calls putOption directly because setOption would overwrite the kept level with 0. With a
    // level of 40, switching off sends 0 and switching on again sends 40.
    if (handle)
        putOption(handle, KelvoOptionLight, on ? int(currentParams[ParamLightSource].value) : 0);
}

// ---- recording ---------------------------------------------------------------

void KvUCamera::onRecordVideoClicked(bool)
{
    if (!handle)
        return;
    int w = 0, h = 0;
    // Recording takes its dimensions from the final size, not from the size that mirrorSize starts
    // with.
    call(lib().kelvo_get_FinalSize, handle, &w, &h);
    startRecording(w, h);
    emit sendEvent(EventPanelRefresh, 0);
}
