// The camera-library camera's parameter block: built from the device's capabilities
// (defaults, then the device probed, then the stored settings laid over it), applied
// to the device, stored at close; the resolution and binning lists; the precise
// frame rate and sharpening set up at open.
#include "camera/kvucamera.h"

#include "base/settingshelpers.h"
#include "camera/kvucamerasdk.h"

#include <QSettings>

#include <algorithm>
#include <memory>

using kvu::call;
using kvu::getOption;
using kvu::lib;
using kvu::putOption;

namespace {

// The block before the device is probed; entries not listed are 0, 0, 0, invalid.
const CameraParamDefault paramDefaults[] = {
    {ParamResPre, 0, 0, 0, true},   // max: the last preview index
    {ParamResSnap, 0, 0, 0, false}, // max: the last still index
    {ParamAexp, 1, 0, 1, true},
    {ParamExpTgt, 120, 16, 220, true},
    {ParamExpComp, 0, 0, 2147483647, false},
    {ParamExpTime, 0, 0, 0, true},
    {ParamExpTimeEdit, 0, 0, 0, true},
    {ParamExpGain, 0, 0, 0, true},
    {ParamWbTemp, 6503, 2000, 15000, true},
    {ParamWbTint, 1000, 200, 2500, true},
    {ParamAwb, 0, 0, 1, false},
    {ParamWbR, 0, -127, 127, false},
    {ParamWbG, 0, -127, 127, false},
    {ParamWbB, 0, -127, 127, false},
    {ParamSharpness, 0x20000, 0x10000, 0xFF0A01F4, false},
    {ParamDenoise, 0, 0, 100, false},
    {ParamSaturation, 128, 0, 255, true},
    {ParamGamma, 100, 20, 180, true},
    {ParamContrast, 0, -255, 255, true},
    {ParamBrightness, 0, -255, 255, true},
    {ParamHue, 0, -180, 180, true},
    {ParamHz, 2, 0, 2, true},
    {ParamBitDepth, 0, 0, 1, false},
    {ParamFrameRate, 0, 0, 0, true}, // value and max: the highest speed level
    {ParamHFlip, 0, 0, 1, true},
    {ParamVFlip, 0, 0, 1, true},
    {ParamColor, 0, 0, 1, true},
    {ParamSampling, 0, 0, 1, false},
    {ParamTecOn, 0, 0, 1, false},
    {ParamFanSpeed, 0, 0, 1, false},
    {ParamHeat, 0, 0, 1, false},
    {ParamLowNoise, 0, 0, 1, false},
    {ParamAntiShutter, 0, 0, 1, false},
    {ParamGlobalReset, 0, 0, 1, false},
    {ParamTrigger, 0, 0, 1, false},
    {ParamDebayer, 0, 0, 3, false},
    {ParamToneMapping, 0, 0, 2, false},
    {ParamTriggerSource, 0, 0, 5, false},
    {ParamTriggerNum, 1, 1, 65534, false},
    {ParamTriggerIO, 0, 0, 1, false}, // valid: the model has IO lines
    {ParamGain, 0, 0, 2, false},
    // A 32.32 fraction of the device's maximum rate (2^32: the maximum itself). Its
    // range stays the fraction's own: the device's rate limits are kept apart.
    {ParamPreciseFramerate, int64_t(1) << 32, 0, int64_t(0xFFFFF) << 32, false},
    {ParamBandWidth, 100, 1, 100, false},
    {ParamPixelFormat, 0, 0, 20, false},
    {ParamBlackBalanceR, 0, 0, 65535, false},
    {ParamBlackBalanceG, 0, 0, 65535, false},
    {ParamBlackBalanceB, 0, 0, 65535, false},
};

// Entries a monochrome sensor lacks.
const int colourEntries[] = {ParamColor,  ParamHue,    ParamSaturation,       ParamBrightness,
                             ParamWbTemp, ParamWbTint, ParamColorBlackBalance};

// Binning value texts are "%dx%d". The device's counts are bounded by this, so a
// bogus count cannot make open read texts for ever.
constexpr int maxBinningTexts = 64;

// The largest index of a list of n (an index equal to n would point past it).
int64_t lastIndex(uint32_t n)
{
    // A count of 5 gives 4. An empty list gives 0 instead of wrapping, so the entry keeps the
    // range 0 to 0.
    return n > 0 ? int64_t(n) - 1 : 0;
}

// Device values read back at close, into the entry they update.
template <typename T, typename Get>
void readBack(CameraParamBlock &block, int index, KelvoHandle h, Get get)
{
    // The getter writes into a local of the library's own type, because the block holds 64-bit
    // values and a direct pointer would have the wrong width. The entry is assigned only on
    // success, so a refused read leaves the known value to be stored.
    T v = T(block[index].value);
    if (call(get, h, &v) >= 0)
        block[index].value = int64_t(v);
}

// The region rectangles' keys in the camera's settings group.
struct RectKeys
{
    const char *left, *top, *right, *bottom;
};
const RectKeys bbKeys{"BBRectLeftP", "BBRectTopP", "BBRectRightP", "BBRectBottomP"};
const RectKeys wbKeys{"WBRectLeftP", "WBRectTopP", "WBRectRightP", "WBRectBottomP"};
const RectKeys aeKeys{"ExpRectLeftP", "ExpRectTopP", "ExpRectRightP", "ExpRectBottomP"};

// Stored with exclusive right and bottom.
void writeRect(QSettings &store, const char *group, const RectKeys &keys, const QRect &r)
{
    // A rectangle that was never set is null, with width and height both 0. Skipping it keeps
    // whatever the settings group already holds.
    if (r.isNull())
        return;
    writeSetting(store, group, keys.left, r.left());
    writeSetting(store, group, keys.top, r.top());
    // QRect's right() is left + width - 1, so one is added to store the exclusive edge: a
    // rectangle at 800 and 320 wide has right() 1119 and is stored as 1120. The sum is taken in 64
    // bits so that the largest int cannot overflow.
    writeSetting(store, group, keys.right, int64_t(r.right()) + 1);
    writeSetting(store, group, keys.bottom, int64_t(r.bottom()) + 1);
}

// Inverse of writeRect: takes the exclusive edges from the store and returns a QRect with
// inclusive ones. The frame size supplies both the bounds of each key and the default position; a
// 1920 x 1080 frame gives the defaults left 800, top 420, right 1120 and bottom 660.
QRect readRect(QSettings &store, const char *group, const RectKeys &keys, int width, int height)
{
    // The default: 320 x 240 in the middle of the frame.
    const int left = (width - 320) / 2, top = (height - 240) / 2;
    const int64_t l = readSetting(store, group, keys.left, left, 0, width);
    const int64_t t = readSetting(store, group, keys.top, top, 0, height);
    const int64_t r = readSetting(store, group, keys.right, left + 320, 0, width);
    const int64_t b = readSetting(store, group, keys.bottom, top + 240, 0, height);
    // The two-point constructor takes the bottom-right corner as part of the rectangle, hence the
    // - 1: a stored right of 1120 becomes 1119 and the width is 320 again.
    return QRect(QPoint(int(l), int(t)), QPoint(int(r) - 1, int(b) - 1));
}

} // namespace

// Builds the block in a fixed order: table defaults, device probes, a copy into defaultParams,
// then the stored settings. The copy must come before the settings, since applyParams finds what
// to write by comparing the block with defaultParams. Returns null while closed; otherwise the
// caller owns the block, and applyParams takes that ownership over.
pCameraParam KvUCamera::loadParamsCfg()
{
    if (!handle)
        return nullptr;
    auto block = std::make_unique<CameraParamBlock>();
    CameraParamBlock &b = *block;
    applyParamDefaults(b, paramDefaults);
    const SdkModelRecord *model = record.model;
    const uint64_t flags = modelFlags();
    // Without a model record the index and speed ranges stay at the table's 0 to 0.
    if (model) {
        b[ParamResPre].max = lastIndex(model->previewCount);
        b[ParamResSnap].max = lastIndex(model->stillCount);
        b[ParamFrameRate].value = model->maxSpeedLevel;
        b[ParamFrameRate].max = model->maxSpeedLevel;
    }
    b[ParamTriggerIO].valid = hasIoLines();

    int index = 0;
    // Here and in the probes below, E_NOTIMPL is the answer that means the device lacks the
    // feature; the entry then keeps its table default.
    if (call(lib().kelvo_get_eSize, handle, &index) != E_NOTIMPL)
        b[ParamResPre].value = index;
    uint32_t expMin = 0, expMax = 0, expDef = 0;
    // The three exposure values are used again for the trigger entry further down, so they are set
    // back to 0 when the device has no range.
    if (call(lib().kelvo_get_ExpTimeRange, handle, &expMin, &expMax, &expDef) != E_NOTIMPL)
        b[ParamExpTime] = CameraParamEntry{expDef, expMin, expMax, true};
    else
        expMin = expMax = expDef = 0;
    uint16_t gainMin = 0, gainMax = 0, gainDef = 0;
    // A range whose ends meet leaves nothing to adjust, so the gain counts as settable only when
    // the maximum lies above the minimum. Otherwise the entry is fixed at 100 and invalid, and
    // applyParams never writes it.
    if (call(lib().kelvo_get_ExpoAGainRange, handle, &gainMin, &gainMax, &gainDef) != E_NOTIMPL &&
        gainMax > gainMin)
        b[ParamExpGain] = CameraParamEntry{gainDef, gainMin, gainMax, true};
    else
        b[ParamExpGain] = CameraParamEntry{100, 100, 100, false};
    // The depth itself comes back as the call's result, so it is checked for being positive before
    // it becomes the upper end of the bit-depth entry.
    const SdkResult maxBits = call(lib().kelvo_get_MaxBitDepth, handle);

    // The number of formats chooses how depth is controlled. A count of exactly 2 makes the
    // bit-depth entry valid, another non-negative count makes the pixel-format entry valid, so the
    // two are never both made valid here.
    const SdkResult formatCount =
        call(lib().kelvo_get_PixelFormatSupport, handle, KELVO_PIXEL_FORMAT_QUERY_COUNT);
    // A failed count query (negative) is no count: the camera stays in bit-depth mode.
    if (formatCount >= 0 && formatCount != 2) {
        // Cleared first, so that opening again does not append the same codes a second time.
        pixelFormats.clear();
        // This entry holds format codes, not list positions, so its maximum is the highest code
        // seen. Codes 0, 3 and 9 give a maximum of 9 while the list has the positions 0 to 2;
        // pixelFormatIndex translates from code to position.
        CameraParamEntry &format = b[ParamPixelFormat];
        format.valid = true;
        format.max = 0;
        // The cap of 256 bounds the number of library calls when the reported count is very large.
        for (int i = 0; i < int(formatCount) && i < 256; ++i) {
            const int codeAt = int(call(lib().kelvo_get_PixelFormatSupport, handle, i));
            if (codeAt < 0)
                continue; // a refused index names no format
            pixelFormats.append(codeAt);
            format.max = std::max<int64_t>(format.max, codeAt);
        }
        int v = 0;
        getOption(handle, KelvoOptionPixelFormat, &v);
        format.value = v;
    }
    int depth = 0;
    if (getOption(handle, KelvoOptionBitDepth, &depth) != E_NOTIMPL && formatCount == 2)
        b[ParamBitDepth] = CameraParamEntry{depth, 0, maxBits > 0 ? int64_t(maxBits) : 8, true};

    // Invalid entries are skipped by applyParams, and the invalid ParamColor also makes
    // hasWhiteBalance answer false.
    if (flags & KELVO_FLAG_MONO)
        for (int i : colourEntries)
            b[i].valid = false;
    if (flags & KELVO_FLAG_BLACK_LEVEL)
        b[ParamBlackLevel].valid = true;
    int mono = 0;
    if (call(lib().kelvo_get_Chrome, handle, &mono) != E_NOTIMPL)
        b[ParamColor].value = mono;
    if (flags & KELVO_FLAG_SAMPLING) {
        b[ParamSampling].valid = true;
        int skip = 0;
        if (call(lib().kelvo_get_Mode, handle, &skip) != E_NOTIMPL)
            b[ParamSampling].value = skip;
    }
    // The range option packs two signed 16-bit limits into one int: the minimum in the low half,
    // the maximum in the high half. 0x0019FFE2 gives -30 (0xFFE2) and 25 (0x0019). The value goes
    // through uint32_t so that the shift is unsigned, and the int16_t conversion brings the sign
    // back.
    if (flags & KELVO_FLAG_TEC_TARGET) {
        int target = 0, range = 0;
        getOption(handle, KelvoOptionTecTarget, &target);
        getOption(handle, KelvoOptionTecRange, &range);
        b[ParamTecTemp] = CameraParamEntry{target, int16_t(uint32_t(range) & 0xFFFF),
                                           int16_t(uint32_t(range) >> 16), true};
        // The on/off entry is looked at only inside the target branch, so it is never made valid
        // for a model without a target temperature.
        if (flags & KELVO_FLAG_TEC_SWITCH) {
            int on = 0;
            getOption(handle, KelvoOptionTec, &on);
            b[ParamTecOn].value = on;
            b[ParamTecOn].valid = true;
        }
    }
    if (flags & KELVO_FLAG_FAN) {
        int level = 0;
        getOption(handle, KelvoOptionFan, &level);
        // The top speed is the call's result; an error code is negative and is turned into 0,
        // which leaves the range 0 to 0.
        const SdkResult top = call(lib().kelvo_get_FanMaxSpeed, handle);
        b[ParamFanSpeed] = CameraParamEntry{level, 0, top > 0 ? int64_t(top) : 0, true};
    }
    if (flags & KELVO_FLAG_HEATER) {
        int level = 0, top = 0;
        getOption(handle, KelvoOptionHeat, &level);
        getOption(handle, KelvoOptionHeatMax, &top);
        b[ParamHeat] = CameraParamEntry{level, 0, top, true};
    }

    // Trigger entries by the capability: 1 software, 2 external, 3 both.
    const int capability = KELVO_TRIGGER_CAPABILITY(flags);
    CameraParamEntry &source = b[ParamTriggerSource];
    // Source indexes run up to 5 with IO lines and only to 1 without them.
    source.max = hasIoLines() ? 5 : 1;
    // The trigger entry holds an exposure time, so it takes the device's exposure default and
    // range instead of the table's 0 to 1.
    if (capability != 0)
        b[ParamTrigger] = CameraParamEntry{expDef, expMin, expMax, true};
    // With a single kind of trigger the source is fixed: its value is set but the entry stays
    // invalid. Only capability 3 offers a choice, so only there does the entry become valid, with
    // the device's current source, or 0 when there are no IO lines or the read does not return 0.
    if (capability == 1) {
        source.value = softwareSource();
    } else if (capability == 2) {
        source.value = hasIoLines() ? 0 : 1;
    } else if (capability == 3) {
        source.valid = true;
        source.value = 0;
        int read = 0;
        if (hasIoLines() && call(lib().kelvo_IoControl, handle, 0u,
                                 unsigned(KelvoIoTriggerSourceGet), 0, &read) == 0)
            source.value = read;
    }
    // This flag has the opposite sense to its neighbours: its presence takes the trigger count
    // away.
    if (!(flags & KELVO_FLAG_NO_BURST))
        b[ParamTriggerNum].valid = true;

    // A gain of -1 marks one that could not be read. The variant entries are copies of ParamGain,
    // so they must be made after its value and validity are set.
    if (flags & KELVO_FLAG_CONV_GAIN) {
        int gain = -1;
        if (getOption(handle, KelvoOptionConvGain, &gain) < 0)
            gain = -1;
        b[ParamGain].value = gain;
        b[ParamGain].valid = true;
        if (flags & KELVO_FLAG_CONV_GAIN_HCG)
            b[ParamGainVariantA] = b[ParamGain];
        if (flags & KELVO_FLAG_CONV_GAIN_HDR)
            b[ParamGainVariantB] = b[ParamGain];
    }
    // Shared by the two flags below, either of which needs the motor's position and travel. The
    // structure starts zeroed, so a call that fills nothing in gives an entry of zeros.
    auto readFocusMotor = [&] {
        KelvoFocusMotor motor{};
        call(lib().kelvo_get_FocusMotor, handle, &motor);
        b[ParamFocusMotor] =
            CameraParamEntry{motor.position, motor.minPosition, motor.maxPosition, true};
    };
    if (flags & KELVO_FLAG_FOCUS_MOTOR)
        readFocusMotor();
    if (flags & KELVO_FLAG_AUTO_FOCUS) {
        b[ParamAfMode] = CameraParamEntry{0, 0, 3, true};
        readFocusMotor();
    }
    if (flags & KELVO_FLAG_LIGHT_SOURCE) {
        int top = 0, level = 0;
        getOption(handle, KelvoOptionLightMax, &top);
        getOption(handle, KelvoOptionLight, &level);
        b[ParamLightSource] = CameraParamEntry{level, 0, top, true};
    }

    if (flags & KELVO_FLAG_LOW_NOISE)
        b[ParamLowNoise].valid = true;
    // v is set back to 0 before each read whose result is kept, so that one option's answer cannot
    // pass for the next one's. Anti-shutter, shutter and denoise use the call only to learn
    // whether the option exists; their values stay at the table's.
    int v = 0;
    if (getOption(handle, KelvoOptionAntiShutter, &v) != E_NOTIMPL)
        b[ParamAntiShutter].valid = true;
    v = 0;
    if (getOption(handle, KelvoOptionDemosaic, &v) != E_NOTIMPL) {
        b[ParamDebayer].value = v;
        b[ParamDebayer].valid = true;
    }
    v = 0;
    if (getOption(handle, KelvoOptionToneMapping, &v) != E_NOTIMPL) {
        b[ParamToneMapping].value = v;
        b[ParamToneMapping].valid = true;
    }
    // One entry of the pair is made valid, chosen by the shutter flag.
    b[(flags & KELVO_FLAG_GLOBAL_SHUTTER) ? ParamModelPairA : ParamModelPairB].valid = true;
    if (getOption(handle, KelvoOptionShutter, &v) != E_NOTIMPL)
        b[ParamGlobalReset].valid = true;
    if (getOption(handle, KelvoOptionDenoise, &v) != E_NOTIMPL)
        b[ParamDenoise].valid = true;
    // The value carries the model's whole flag word rather than an on/off state; whether the entry
    // is valid was settled from hasIoLines above.
    b[ParamTriggerIO].value = int64_t(flags);

    // The number of values is asked for directly, while the methods are counted by reading texts
    // until the library refuses an index. Four values give the indexes 0 to 3. With no method at
    // all the method entry is invalid, and applyParams then leaves binning alone, since it needs
    // both entries.
    const SdkResult binnings = call(lib().kelvo_get_BinningNumber, handle);
    if (binnings > 0) {
        const int values = int(std::min<SdkResult>(binnings, maxBinningTexts));
        b[ParamHBinningValue] = CameraParamEntry{0, 0, values - 1, true};
        int methods = 0;
        const char *textAt = nullptr;
        while (methods < maxBinningTexts &&
               call(lib().kelvo_get_BinningMethod, handle, methods, &textAt) >= 0)
            ++methods;
        b[ParamHBinningMethod] = CameraParamEntry{0, 0, std::max(methods - 1, 0), methods > 0};
    }
    // The loop addresses the channels as ParamBlackBalanceR + i, so the indexes of R, G and B must
    // stay consecutive and in this order.
    uint16_t bb[3] = {0, 0, 0};
    if (call(lib().kelvo_get_BlackBalance, handle, bb) != E_NOTIMPL)
        for (int i = 0; i < 3; ++i)
            b[ParamBlackBalanceR + i] = CameraParamEntry{bb[i], 0, 65535, true};

    // From here on defaultParams describes the camera before any stored setting. A probe added
    // below this line would be missing from the comparison in applyParams.
    defaultParams = b;
    loadParamsFromSettings(deviceName(), &b);
    // Runs after the settings are laid over, so the position the device reports wins over a stored
    // one. applyParams does not write the motor entry, so a stored position does not move the
    // motor.
    int position = 0;
    if (b[ParamFocusMotor].valid && getOption(handle, KelvoOptionFocusPosition, &position) >= 0)
        b[ParamFocusMotor].value = position;
    // When the preview and still lists differ in length, or there is no model record, the snapshot
    // index follows the preview index, including one that came from the settings.
    resolutionCountsEqual = model && model->stillCount == model->previewCount;
    if (!resolutionCountsEqual)
        b[ParamResSnap].value = b[ParamResPre].value;
    return block.release();
}

// Takes ownership of the block before the first check, so it is freed on the early return too. It
// relies on defaultParams as left by loadParamsCfg for the same open. The order is: changed
// entries, white balance, the options written whenever valid, black balance, binning.
void KvUCamera::applyParams(pCameraParam params)
{
    std::unique_ptr<CameraParamBlock> block(params);
    if (!handle || !block)
        return;
    const CameraParamBlock &b = *block;
    const KelvoHandle h = handle;
    const SdkBinding &l = lib();
    auto value = [&](int i) { return int(b[i].value); };
    // An invalid entry is never written. Where loadParamsCfg does not read the device, as for hue,
    // defaultParams holds the table value, so a stored hue of 0 causes no call and one of 10 does.
    auto differs = [&](int i) { return b[i].valid && b[i].value != defaultParams[i].value; };

    // Written only where the block differs from the device's state at open, in this
    // order.
    using Write = std::function<void(int)>;
    // Rows are written from top to bottom, so their position is the order of the library calls.
    // The casts match each setter's parameter width.
    const struct
    {
        int index;
        Write write;
    } compared[] = {
        {ParamResPre, [&](int v) { call(l.kelvo_put_eSize, h, v); }},
        {ParamAexp, [&](int v) { call(l.kelvo_put_AutoExpoEnable, h, v); }},
        {ParamExpTgt, [&](int v) { call(l.kelvo_put_AutoExpoTarget, h, uint16_t(v)); }},
        {ParamExpTime, [&](int v) { call(l.kelvo_put_ExpoTime, h, uint32_t(v)); }},
        {ParamExpGain, [&](int v) { call(l.kelvo_put_ExpoAGain, h, uint16_t(v)); }},
        {ParamHue, [&](int v) { call(l.kelvo_put_Hue, h, v); }},
        {ParamSaturation, [&](int v) { call(l.kelvo_put_Saturation, h, v); }},
        {ParamBrightness, [&](int v) { call(l.kelvo_put_Brightness, h, v); }},
        {ParamContrast, [&](int v) { call(l.kelvo_put_Contrast, h, v); }},
        {ParamGamma, [&](int v) { call(l.kelvo_put_Gamma, h, v); }},
        {ParamFrameRate, [&](int v) { call(l.kelvo_put_Speed, h, uint16_t(v)); }},
        {ParamHFlip, [&](int v) { call(l.kelvo_put_HFlip, h, v); }},
        {ParamVFlip, [&](int v) { call(l.kelvo_put_VFlip, h, v); }},
        {ParamHz, [&](int v) { call(l.kelvo_put_HZ, h, v); }},
        {ParamSampling, [&](int v) { call(l.kelvo_put_Mode, h, v); }},
        {ParamColor, [&](int v) { call(l.kelvo_put_Chrome, h, v); }},
        {ParamBitDepth, [&](int v) { putOption(h, KelvoOptionBitDepth, v); }},
        {ParamPixelFormat, [&](int v) { putOption(h, KelvoOptionPixelFormat, v); }},
        {ParamTecOn, [&](int v) { putOption(h, KelvoOptionTec, v); }},
        {ParamTecTemp, [&](int v) { putOption(h, KelvoOptionTecTarget, v); }},
        {ParamFanSpeed, [&](int v) { putOption(h, KelvoOptionFan, v); }},
        {ParamHeat, [&](int v) { putOption(h, KelvoOptionHeat, v); }},
        {ParamGain, [&](int v) { putOption(h, KelvoOptionConvGain, v); }},
    };
    for (const auto &w : compared)
        if (differs(w.index))
            w.write(value(w.index));

    // Written whenever valid.
    if (b[ParamWbTemp].valid && b[ParamWbTint].valid)
        call(l.kelvo_put_TempTint, h, value(ParamWbTemp), value(ParamWbTint));
    const struct
    {
        int index;
        unsigned option;
    } always[] = {
        {ParamDenoise, KelvoOptionDenoise},
        {ParamAntiShutter, KelvoOptionAntiShutter},
        {ParamDebayer, KelvoOptionDemosaic},
        {ParamToneMapping, KelvoOptionToneMapping},
    };
    for (const auto &w : always)
        if (b[w.index].valid)
            putOption(h, w.option, value(w.index));
    // Checking R is enough because loadParamsCfg makes the three channels valid together, and the
    // library takes them in a single call.
    if (b[ParamBlackBalanceR].valid) {
        const uint16_t rgb[3] = {uint16_t(b[ParamBlackBalanceR].value),
                                 uint16_t(b[ParamBlackBalanceG].value),
                                 uint16_t(b[ParamBlackBalanceB].value)};
        call(l.kelvo_put_BlackBalance, h, rgb);
    }

    // Binning last, when it differs from the device's.
    if (b[ParamHBinningValue].valid && b[ParamHBinningMethod].valid &&
        (b[ParamHBinningValue].value != defaultParams[ParamHBinningValue].value ||
         b[ParamHBinningMethod].value != defaultParams[ParamHBinningMethod].value)) {
        // The block keeps list indexes but the library sets binning by text, so both indexes are
        // first turned into their texts. Nothing is written unless both lookups return a text.
        const char *valueText = nullptr, *methodText = nullptr;
        if (call(l.kelvo_get_BinningValue, h, value(ParamHBinningValue), &valueText) != E_NOTIMPL &&
            call(l.kelvo_get_BinningMethod, h, value(ParamHBinningMethod), &methodText) !=
                E_NOTIMPL &&
            valueText && methodText)
            call(l.kelvo_put_Binning, h, valueText, methodText);
    }
}

// Reads the device's rate limits into preciseMin and preciseMax, and its present rate when current
// is not null. The locals start from the old limits, so a read that fills nothing in keeps the
// previous one.
void KvUCamera::readPreciseLimits(int *current)
{
    int low = preciseMin, high = preciseMax;
    getOption(handle, KelvoOptionPreciseMin, &low);
    getOption(handle, KelvoOptionPreciseMax, &high);
    preciseMin = low;
    preciseMax = high;
    if (current)
        getOption(handle, KelvoOptionPrecise, current);
}

// Bandwidth goes first because the device's rate range depends on it. The limits are read next,
// since preciseFrameRate scales the stored fraction by preciseMax; only then can the wanted rate
// be compared with the device's and written if it differs.
void KvUCamera::setUpPreciseFrameRate()
{
    defaultParams[ParamPreciseFramerate].valid = true;
    currentParams[ParamPreciseFramerate].valid = true;
    int bandwidth = 0;
    if (getOption(handle, KelvoOptionBandwidth, &bandwidth) >= 0) {
        CameraParamEntry &entry = currentParams[ParamBandWidth];
        entry.valid = true;
        if (entry.value != bandwidth)
            putOption(handle, KelvoOptionBandwidth, int(entry.value));
    }
    int current = 0;
    readPreciseLimits(&current);
    const int rate = preciseFrameRate();
    if (rate != current)
        putOption(handle, KelvoOptionPrecise, rate);
}

// The device argument is the value to compare with. It becomes the default, and the current value
// is written only when it differs from it.
void KvUCamera::setUpSharpening(int device)
{
    defaultParams[ParamSharpness].value = device;
    defaultParams[ParamSharpness].valid = true;
    currentParams[ParamSharpness].valid = true;
    if (currentParams[ParamSharpness].value != device)
        putOption(handle, KelvoOptionSharpening, int(currentParams[ParamSharpness].value));
}

void KvUCamera::refreshPreciseFrameRate()
{
    if (!handle || !(modelFlags() & KELVO_FLAG_PRECISE_FRAMERATE))
        return;
    // The limit in force is carried across a change of the device's range (a new
    // frame size or bandwidth) as frames per second: kept where the new range
    // allows it, else the nearest end, and stored again as a fraction of the new
    // maximum. A limit at the old maximum (no limit) stays at the maximum.
    const int64_t limit = currentParams[ParamPreciseFramerate].value;
    // The old maximum and the rate in force must be taken before readPreciseLimits overwrites the
    // limits, because the fraction means a rate only together with the maximum it was made for.
    const int oldMax = preciseMax;
    const int before = preciseFrameRate();
    readPreciseLimits(nullptr);
    // Take an old maximum of 60 and a fraction of one half, a rate of 30. A new maximum of 40
    // keeps 30 and stores three quarters; a new maximum of 20 cuts the rate to 20 and stores 2^32.
    // A rate of 60 was at the old maximum, so with a new maximum of 120 it becomes 120. A stored
    // fraction of 0 is left alone and nothing is written.
    if (limit != 0) {
        int rate = before;
        if (preciseMax > 0) {
            // std::clamp requires its lower bound not to exceed the upper one; the inner std::min
            // keeps that true even if the device reports a minimum above its maximum.
            rate = oldMax > 0 && before >= oldMax
                       ? preciseMax
                       : std::clamp(before, std::min(preciseMin, preciseMax), preciseMax);
            // The division rounds down, and preciseFrameRate makes up for it by rounding to
            // nearest. A rate of 1 with a maximum of 3 is stored as 1431655765; times 3 that is
            // just under 2^32, and the added half brings it back to 1 instead of 0.
            currentParams[ParamPreciseFramerate].value = (int64_t(rate) << 32) / preciseMax;
        }
        putOption(handle, KelvoOptionPrecise, preciseFrameRate());
    }
    emit preciseFramerate(preciseMin, preciseMax, preciseFrameRate());
}

int KvUCamera::preciseFrameRate()
{
    const CameraParamEntry &entry = currentParams[ParamPreciseFramerate];
    // Without a maximum there is nothing to scale by, so the entry's own value is returned,
    // limited to the int range.
    if (!entry.valid || preciseMax == 0)
        return int(std::clamp<int64_t>(entry.value, INT32_MIN, INT32_MAX));
    // A fraction near its top times a rate limit overflows 64 bits.
    const __int128 rate = (__int128(preciseMax) * entry.value + (__int128(1) << 31)) >> 32;
    // The entry's range allows factors up to 1048575, so a maximum of 10000 could give more than
    // ten thousand million; the clamp keeps the conversion to int defined.
    return int(std::clamp<__int128>(rate, INT32_MIN, INT32_MAX));
}

// Must run while the handle is still open, as it first asks the device for values that may have
// changed outside the block, such as the gain under auto exposure. Only then are the parameters
// stored, followed by the region rectangles.
void KvUCamera::saveParamsCfg()
{
    if (!handle)
        return;
    const SdkBinding &l = lib();
    CameraParamBlock &c = currentParams;
    readBack<int>(c, ParamAexp, handle, l.kelvo_get_AutoExpoEnable);
    readBack<uint16_t>(c, ParamExpTgt, handle, l.kelvo_get_AutoExpoTarget);
    readBack<uint16_t>(c, ParamExpGain, handle, l.kelvo_get_ExpoAGain);
    // Temperature and tint come from one call and are replaced together, or both kept when it
    // fails.
    int temperature = int(c[ParamWbTemp].value), tint = int(c[ParamWbTint].value);
    if (call(l.kelvo_get_TempTint, handle, &temperature, &tint) >= 0) {
        c[ParamWbTemp].value = temperature;
        c[ParamWbTint].value = tint;
    }
    readBack<int>(c, ParamHue, handle, l.kelvo_get_Hue);
    readBack<int>(c, ParamSaturation, handle, l.kelvo_get_Saturation);
    readBack<int>(c, ParamBrightness, handle, l.kelvo_get_Brightness);
    readBack<int>(c, ParamContrast, handle, l.kelvo_get_Contrast);
    readBack<int>(c, ParamGamma, handle, l.kelvo_get_Gamma);
    readBack<uint16_t>(c, ParamFrameRate, handle, l.kelvo_get_Speed);
    readBack<int>(c, ParamHz, handle, l.kelvo_get_HZ);
    readBack<int>(c, ParamVFlip, handle, l.kelvo_get_VFlip);
    readBack<int>(c, ParamHFlip, handle, l.kelvo_get_HFlip);
    readBack<int>(c, ParamColor, handle, l.kelvo_get_Chrome);
    readBack<int>(c, ParamSampling, handle, l.kelvo_get_Mode);

    // The byte array has to outlive the writeRect calls, which use its raw pointer as the group
    // name.
    const QByteArray group = deviceName().toUtf8();
    saveParamsToSettings(deviceName());
    // Brings the three rectangles up to date from the device before they are written.
    refreshAuxRects();
    int w = 0, h = 0;
    // The size is not used any further; a failed call or an empty size only serves as the sign
    // that the rectangles should not be written.
    if (call(l.kelvo_get_Size, handle, &w, &h) < 0 || w < 1 || h < 1)
        return; // the stored rectangles stay as they were
    QSettings store;
    writeRect(store, group.constData(), wbKeys, wbRect);
    writeRect(store, group.constData(), bbKeys, bbRect);
    writeRect(store, group.constData(), aeKeys, aeRect);
}

// Restores the three rectangles from the settings, with the final frame size as bounds and as the
// basis of the centred defaults, then passes each one through onAuxRectChanged, the slot that also
// takes rectangle changes from outside.
void KvUCamera::loadAuxRects()
{
    if (!handle)
        return;
    int w = 0, h = 0;
    call(lib().kelvo_get_FinalSize, handle, &w, &h);
    const QByteArray group = deviceName().toUtf8();
    {
        // The inner scope ends the settings object before the slots below run.
        QSettings store;
        bbRect = readRect(store, group.constData(), bbKeys, w, h);
        wbRect = readRect(store, group.constData(), wbKeys, w, h);
        aeRect = readRect(store, group.constData(), aeKeys, w, h);
    }
    onAuxRectChanged(bbRect, AuxRectBlackBalance);
    onAuxRectChanged(wbRect, AuxRectWhiteBalance);
    onAuxRectChanged(aeRect, AuxRectAutoExposure);
}

void KvUCamera::readResolutions()
{
    // Cleared before the model check, so a camera without a model record ends with an empty list
    // rather than the previous one.
    resolutions.clear();
    const SdkModelRecord *model = record.model;
    if (!model)
        return;
    // The reported count is capped before it is used as an index into the record's table.
    const uint32_t n = std::min<uint32_t>(model->previewCount, KELVO_MAX_RESOLUTIONS);
    for (uint32_t i = 0; i < n; ++i)
        resolutions.append(
            qMakePair(int(model->resolutions[i].width), int(model->resolutions[i].height)));
}

// Needs the binning ranges that loadParamsCfg leaves in defaultParams, so it has to run after it.
// A text the library refuses is added as an empty string, which keeps list position i equal to the
// library's index i.
void KvUCamera::readBinningModes()
{
    binningValues.clear();
    binningMethods.clear();
    if (!handle)
        return;
    const char *text = nullptr;
    if (defaultParams[ParamHBinningValue].valid)
        for (int i = 0; i <= defaultParams[ParamHBinningValue].max; ++i)
            binningValues.append(call(lib().kelvo_get_BinningValue, handle, i, &text) >= 0 && text
                                     ? QString::fromLatin1(text)
                                     : QString());
    if (defaultParams[ParamHBinningMethod].valid)
        for (int i = 0; i <= defaultParams[ParamHBinningMethod].max; ++i)
            binningMethods.append(call(lib().kelvo_get_BinningMethod, handle, i, &text) >= 0 && text
                                      ? QString::fromLatin1(text)
                                      : QString());
}

// The ratio is the second number over the first: 2 and 1 give 0.5. A closed camera or a status
// other than 0 gives 1.0.
double KvUCamera::resolutionRatio(int index)
{
    int a = 0, b = 0;
    if (!handle || call(lib().kelvo_get_ResolutionRatio, handle, index, &a, &b) != 0 || a == 0)
        return 1.0; // a ratio with a zero denominator from the device means "unknown"
    return double(b) / double(a);
}

// The library reports tenths of a degree, so -105 becomes -10.5. -999 stands for no reading, far
// below what a cooled sensor could report.
float KvUCamera::temperature()
{
    // The status tells whether there is a reading: a cooled sensor reads below zero.
    int16_t tenths = 0;
    if (!handle || call(lib().kelvo_get_Temperature, handle, &tenths) < 0)
        return -999.0f;
    return float(tenths) / 10.0f;
}

// Returns the position in the library's order, or -1 when the code is not in the list.
int KvUCamera::pixelFormatIndex(int code)
{
    return pixelFormats.indexOf(code);
}

// Colour decides it: loadParamsCfg makes this entry invalid for monochrome sensors. A closed
// camera answers false.
bool KvUCamera::hasWhiteBalance()
{
    return handle && currentParams[ParamColor].valid;
}

// Answers true whether or not the camera is open or has a colour sensor; callers that need that
// distinction have hasWhiteBalance.
bool KvUCamera::hasWbRoi()
{
    return true;
}

bool KvUCamera::hasAeRoi()
{
    return true;
}
