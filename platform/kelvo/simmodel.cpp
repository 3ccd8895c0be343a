/*
 * Builds a fixed set of simulated camera models and answers lookups by model name, option code and
 * parameter. Facts that hold for every model sit in one table indexed directly by SimParam, while
 * each model carries its own list of ranges, and being in that list is what makes a parameter
 * supported. A builder per model fills the capability record first, then starts from the shared
 * ranges and replaces or appends rows. The builders run once, on the first request for the model
 * list, and callers then share const pointers to the results.
 */
#include "simmodel.h"

#include <cstring>

namespace {

using P = SimParam;
using A = SimAccess;

// clang-format off
constexpr SimParamInfo kInfo[kSimParamCount] = {
    {P::AutoExpo, 0, A::ReadWrite, "AutoExposure"},
    {P::AutoExpoTarget, 0, A::ReadWrite, "AutoExposureTarget"},
    {P::ExpoTime, 0, A::ReadWrite, "ExposureTime"},
    {P::ExpoGain, 0, A::ReadWrite, "Gain"},
    {P::Temp, 0, A::ReadWrite, "WhiteBalanceTemperature"},
    {P::Tint, 0, A::ReadWrite, "WhiteBalanceTint"},
    {P::Hue, 0, A::ReadWrite, "Hue"},
    {P::Saturation, 0, A::ReadWrite, "Saturation"},
    {P::Brightness, 0, A::ReadWrite, "Brightness"},
    {P::Contrast, 0, A::ReadWrite, "Contrast"},
    {P::Gamma, 0, A::ReadWrite, "Gamma"},
    {P::Chrome, 0, A::ReadWrite, "Monochrome"},
    {P::VFlip, 0, A::ReadWrite, "VFlip"},
    {P::HFlip, 0, A::ReadWrite, "HFlip"},
    {P::Speed, 0, A::ReadWrite, "Speed"},
    {P::Hz, 0, A::ReadWrite, "PowerFrequency"},
    {P::Mode, 0, A::ReadWrite, "SkipSampling"},
    {P::ResIndex, 0, A::ReadWrite, "Resolution"},
    {P::Histogram, KelvoOptionHistogram, A::ReadWrite, "Histogram"},
    {P::BitDepth, KelvoOptionBitDepth, A::ReadWrite, "HighBitDepth"},
    {P::Fan, KelvoOptionFan, A::ReadWrite, "Fan"},
    {P::Tec, KelvoOptionTec, A::ReadWrite, "Cooler"},
    {P::ToneMapping, KelvoOptionToneMapping, A::ReadWrite, "ToneMapping"},
    {P::TriggerMode, KelvoOptionTrigger, A::ReadWrite, "TriggerMode"},
    {P::TecTarget, KelvoOptionTecTarget, A::ReadWrite, "CoolerTarget"},
    {P::FrameRateLimit, KelvoOptionFrameRateLimit, A::ReadWrite, "FrameRateLimit"},
    {P::Demosaic, KelvoOptionDemosaic, A::ReadWrite, "Demosaic"},
    {P::BlackLevel, KelvoOptionBlackLevel, A::ReadWrite, "BlackLevel"},
    {P::ConvGain, KelvoOptionConvGain, A::ReadWrite, "ConversionGain"},
    {P::PixelFormat, KelvoOptionPixelFormat, A::Packed, "PixelFormat"},
    {P::Ffc, KelvoOptionFfc, A::Packed, "FlatFieldCorrection"},
    {P::Sharpening, KelvoOptionSharpening, A::Packed, "Sharpening"},
    {P::NoFrameTimeout, KelvoOptionNoFrameTimeout, A::ReadWrite, "NoFrameTimeout"},
    {P::FocusPosition, KelvoOptionFocusPosition, A::ReadWrite, "FocusPosition"},
    {P::TestPattern, KelvoOptionTestPattern, A::ReadWrite, "TestPattern"},
    {P::PreciseMax, KelvoOptionPreciseMax, A::Computed, "PreciseFrameRateMax"},
    {P::Precise, KelvoOptionPrecise, A::Packed, "PreciseFrameRate"},
    {P::Bandwidth, KelvoOptionBandwidth, A::ReadWrite, "Bandwidth"},
    {P::PreciseMin, KelvoOptionPreciseMin, A::ReadOnly, "PreciseFrameRateMin"},
    {P::Denoise, KelvoOptionDenoise, A::ReadWrite, "Denoise"},
    {P::HeatMax, KelvoOptionHeatMax, A::ReadOnly, "HeaterMax"},
    {P::Heat, KelvoOptionHeat, A::ReadWrite, "Heater"},
    {P::LowNoise, KelvoOptionLowNoise, A::ReadWrite, "LowNoise"},
    {P::Shutter, KelvoOptionShutter, A::ReadWrite, "GlobalReset"},
    {P::LightMax, KelvoOptionLightMax, A::ReadOnly, "LightSourceMax"},
    {P::Light, KelvoOptionLight, A::ReadWrite, "LightSource"},
    {P::AntiShutter, KelvoOptionAntiShutter, A::ReadWrite, "AntiShutter"},
    {P::Fpnc, KelvoOptionFpnc, A::Packed, "FixedPatternCorrection"},
    {P::TecRange, KelvoOptionTecRange, A::ReadOnly, "CoolerRange"},
    {P::CallbackThread, KelvoOptionCallbackThread, A::ReadWrite, "CallbackThread"},
};
// clang-format on

constexpr bool inEnumOrder()
{
    for (int i = 0; i < kSimParamCount; ++i)
        if (int(kInfo[i].param) != i)
            return false;
    return true;
}
// simParamInfo() indexes the table without searching, so two swapped rows would hand out the wrong
// option code and name. A missing row fails here too: the array's unfilled tail is zeroed, and its
// param 0 (AutoExpo) differs from its index.
static_assert(inEnumOrder(), "one row per parameter, in the order of SimParam");

constexpr uint64_t F(int bit)
{
    // The one must be 64 bits wide before the shift: focusLight() uses bit 56, and shifting a
    // 32-bit value that far is undefined.
    return uint64_t(1) << bit;
}

// Parameters every model has.
std::vector<SimParamRange> common(uint32_t expMin, uint32_t expMax, uint32_t expDef, int gainMin,
                                  int gainMax, int speedMax)
{
    // Each row is minimum, maximum, default. Gain starts at its minimum and speed at its maximum.
    // Exposure limits arrive unsigned but are stored as int32_t, so they must not exceed
    // 2147483647; the largest passed here is 60000000.
    return {
        {P::AutoExpo, 0, 1, 1},
        {P::AutoExpoTarget, 16, 220, 120},
        {P::ExpoTime, int32_t(expMin), int32_t(expMax), int32_t(expDef)},
        {P::ExpoGain, gainMin, gainMax, gainMin},
        {P::Temp, 2000, 15000, 6503},
        {P::Tint, 200, 2500, 1000},
        {P::Hue, -180, 180, 0},
        {P::Saturation, 0, 255, 128},
        {P::Brightness, -255, 255, 0},
        {P::Contrast, -255, 255, 0},
        {P::Gamma, 20, 180, 100},
        {P::Chrome, 0, 1, 0},
        {P::VFlip, 0, 1, 0},
        {P::HFlip, 0, 1, 0},
        {P::Speed, 0, speedMax, speedMax},
        {P::Hz, 0, 2, 2},
        {P::ResIndex, 0, 0, 0},
        {P::Histogram, 0, 1, 0},
        {P::FrameRateLimit, 0, 1000, 0},
        {P::NoFrameTimeout, 0, 1, 1},
        {P::TestPattern, 0, 1, 0},
        {P::CallbackThread, 0, 1, 0},
    };
}

// Appends without looking for duplicates. SimModel::range() returns the first match, so a second
// row for a parameter that common() already lists would be ignored; such a parameter has to go
// through replace().
void add(std::vector<SimParamRange> &to, std::initializer_list<SimParamRange> more)
{
    to.insert(to.end(), more.begin(), more.end());
}

// Replaces the common range of a parameter.
void replace(std::vector<SimParamRange> &in, const SimParamRange &range)
{
    // Does nothing when the parameter has no row yet, so this cannot be used to add one.
    for (SimParamRange &r : in)
        if (r.param == range.param)
            r = range;
}

// The name pointer is stored, not copied, so it must outlive the record; the builders pass string
// literals. The preview and still counts are taken as given, not derived from the resolution list,
// so the caller keeps them in step with it.
SdkModelRecord record(const char *name, uint64_t flags, uint32_t speed, uint32_t previews,
                      uint32_t stills, uint32_t fan, uint32_t io, float pitch,
                      std::initializer_list<KelvoResolution> res)
{
    SdkModelRecord r;
    // Clears resolution slots beyond the given list and any field not assigned below. This
    // requires the record to remain a plain C struct.
    std::memset(&r, 0, sizeof r);
    r.name = name;
    r.flags = flags;
    r.maxSpeedLevel = speed;
    r.previewCount = previews;
    r.stillCount = stills;
    r.maxFanLevel = fan;
    r.ioLineCount = io;
    r.pixelPitchX = r.pixelPitchY = pitch;
    int i = 0;
    // Keeps the order of the list, so index 0 is the first size given. Entries beyond
    // KELVO_MAX_RESOLUTIONS are dropped silently.
    for (const KelvoResolution &x : res)
        if (i < KELVO_MAX_RESOLUTIONS)
            r.resolutions[i++] = x;
    return r;
}

SimModel colourIo()
{
    // Value initialisation matters: what a builder leaves out reads as zero, false or empty, and
    // an empty list or false means the feature is absent. Here that applies to the focus motor.
    SimModel m{};
    m.record = record("KV-C2600", F(5) | F(19) | F(20) | F(22) | F(26) | F(35) | F(38) | F(40), 3,
                      3, 3, 0, 4, 2.2f, {{2592, 1944}, {1296, 972}, {648, 486}});
    m.idStem = "kvc2600";
    m.sensorWidth = 2592;
    m.sensorHeight = 1944;
    m.magnification = 10.0;
    // A full frame has 2592 x 1944 = 5038848 pixels, which at 110 per microsecond take about 45.8
    // ms.
    m.pixelRate = 110.0;
    m.maxBitDepth = 12;
    // The codes index kFormatNames: 0 is "Raw 8-bit" and 2 is "Raw 12-bit", in line with
    // maxBitDepth. The PixelFormat range of 0 to 2 also spans code 1, so this list, not the range,
    // tells which formats exist.
    m.pixelFormats = {0, 2};
    // The factors match the resolutions in the record: 2592 / 2 = 1296 and 2592 / 4 = 648.
    m.binningValues = {"1x1", "2x2", "4x4"};
    m.binningMethods = {"Average", "Sum"};
    m.blackBalance = true;
    m.temperatureSensor = true;
    // The last argument, the top speed level, has to equal the speed given to record(), 3 in this
    // model.
    m.params = common(30, 2000000, 10000, 100, 4000, 3);
    // Rows of zeros still count: they make supports() true for values that are computed or packed,
    // such as PreciseMax and Ffc. For a read-only parameter such as PreciseMin the default is the
    // value itself, so all three numbers agree.
    add(m.params, {{P::Mode, 0, 1, 0},
                   {P::BitDepth, 0, 1, 0},
                   {P::BlackLevel, 0, 31, 0},
                   {P::ConvGain, 0, 1, 0},
                   {P::PixelFormat, 0, 2, 0},
                   {P::TriggerMode, 0, 2, 0},
                   {P::Sharpening, 0, 0, 0x20000},
                   {P::PreciseMax, 0, 0, 0},
                   {P::Precise, 10, 0, 0},
                   {P::Bandwidth, 1, 100, 100},
                   {P::PreciseMin, 10, 10, 10},
                   {P::LowNoise, 0, 1, 0},
                   {P::Denoise, 0, 100, 0},
                   {P::Demosaic, 0, 3, 0},
                   {P::ToneMapping, 0, 2, 0},
                   {P::Ffc, 0, 0, 0},
                   {P::Fpnc, 0, 0, 0}});
    return m;
}

SimModel monoCooled()
{
    SimModel m{};
    m.record = record("KV-M400C",
                      F(4) | F(5) | F(7) | F(16) | F(17) | F(19) | F(21) | F(22) | F(36) | F(39), 2,
                      2, 1, 3, 0, 6.5f, {{2048, 2048}, {1024, 1024}});
    m.idStem = "kvm400c";
    m.sensorWidth = 2048;
    m.sensorHeight = 2048;
    m.magnification = 20.0;
    m.pixelRate = 90.0;
    m.maxBitDepth = 16;
    // Three formats are more than a two-way bit-depth choice, so this model has no BitDepth row.
    m.pixelFormats = {0, 2, 4};
    m.blackBalance = true;
    m.temperatureSensor = true;
    m.params = common(10, 60000000, 20000, 100, 1600, 2);
    replace(m.params, {P::Chrome, 1, 1, 1}); // a monochrome sensor delivers monochrome only
    // TecRange packs the TecTarget limits, maximum in the high half and minimum in the low half:
    // 300 and -400 give 0x012CFE70. The cast to uint16_t stops the sign of -400 from spreading
    // into the high half. Change both rows together, likewise HeatMax with Heat, and Fan with the
    // fan level in the record.
    add(m.params, {{P::Mode, 0, 1, 0},
                   {P::BlackLevel, 0, 31, 0},
                   {P::PixelFormat, 0, 4, 0},
                   {P::TriggerMode, 0, 1, 0},
                   {P::Tec, 0, 1, 1},
                   {P::TecTarget, -400, 300, -100},
                   {P::TecRange, 0, 0, int32_t((uint32_t(300) << 16) | uint16_t(int16_t(-400)))},
                   {P::Fan, 0, 3, 2},
                   {P::HeatMax, 2, 2, 2},
                   {P::Heat, 0, 2, 1},
                   {P::Sharpening, 0, 0, 0x20000},
                   {P::Ffc, 0, 0, 0},
                   {P::Fpnc, 0, 0, 0}});
    return m;
}

// The minimal model: no flags, no format list, no binning and only the common parameters, so even
// Mode is unsupported. Its gain range of 100 to 100 leaves a single value.
SimModel plain()
{
    SimModel m{};
    m.record = record("KV-P130", 0, 1, 2, 2, 0, 0, 3.6f, {{1280, 1024}, {640, 512}});
    m.idStem = "kvp130";
    m.sensorWidth = 1280;
    m.sensorHeight = 1024;
    m.magnification = 10.0;
    m.pixelRate = 40.0;
    m.maxBitDepth = 8;
    m.params = common(100, 1000000, 15000, 100, 100, 1);
    return m;
}

SimModel focusLight()
{
    SimModel m{};
    m.record = record("KV-F3840", F(20) | F(23) | F(26) | F(36) | F(37) | F(38) | F(43) | F(56), 3,
                      3, 3, 0, 0, 2.0f, {{3840, 2160}, {1920, 1080}, {1280, 720}});
    m.idStem = "kvf3840";
    m.sensorWidth = 3840;
    m.sensorHeight = 2160;
    m.magnification = 10.0;
    m.pixelRate = 250.0;
    m.maxBitDepth = 10;
    m.pixelFormats = {0, 1};
    m.blackBalance = true;
    m.temperatureSensor = true;
    // The values 1000, 0 and 400 return as maximum, minimum and default of the FocusPosition row
    // below, so the two must change together.
    m.focus = {1000, 0, 400, 420, 1, {0, 0}};
    m.params = common(20, 1000000, 8000, 100, 2000, 3);
    // LightMax reports the upper limit of Light, 100 in both rows.
    add(m.params, {{P::BitDepth, 0, 1, 0},
                   {P::PixelFormat, 0, 1, 0},
                   {P::ConvGain, 0, 2, 0},
                   {P::TriggerMode, 0, 2, 0},
                   {P::FocusPosition, 0, 1000, 400},
                   {P::LightMax, 100, 100, 100},
                   {P::Light, 0, 100, 60},
                   {P::Sharpening, 0, 0, 0x20000},
                   {P::PreciseMax, 0, 0, 0},
                   {P::Precise, 10, 0, 0},
                   {P::Bandwidth, 1, 100, 100},
                   {P::PreciseMin, 10, 10, 10},
                   {P::Denoise, 0, 100, 0},
                   {P::Ffc, 0, 0, 0},
                   {P::Fpnc, 0, 0, 0}});
    return m;
}

SimModel large()
{
    SimModel m{};
    m.record = record("KV-S5440", F(5) | F(19) | F(20) | F(22), 2, 3, 2, 0, 2, 2.4f,
                      {{5440, 3648}, {2720, 1824}, {1360, 912}});
    m.idStem = "kvs5440";
    m.sensorWidth = 5440;
    m.sensorHeight = 3648;
    m.magnification = 20.0;
    // 5440 x 3648 = 19845120 pixels at 320 per microsecond take about 62 ms for a full frame.
    m.pixelRate = 320.0;
    m.maxBitDepth = 12;
    m.pixelFormats = {0, 2};
    m.binningValues = {"1x1", "2x2", "3x3"};
    m.binningMethods = {"Average"};
    m.blackBalance = true;
    m.temperatureSensor = true;
    m.params = common(50, 5000000, 20000, 100, 3000, 2);
    // The only model with Shutter and AntiShutter rows. It has none for Bandwidth or the Precise
    // group, so those are unsupported.
    add(m.params, {{P::Mode, 0, 1, 0},
                   {P::BitDepth, 0, 1, 0},
                   {P::PixelFormat, 0, 2, 0},
                   {P::BlackLevel, 0, 31, 0},
                   {P::TriggerMode, 0, 2, 0},
                   {P::Shutter, 0, 1, 0},
                   {P::AntiShutter, 0, 1, 0},
                   {P::Demosaic, 0, 3, 0},
                   {P::ToneMapping, 0, 2, 0},
                   {P::Denoise, 0, 100, 0},
                   {P::Sharpening, 0, 0, 0x20000},
                   {P::Ffc, 0, 0, 0},
                   {P::Fpnc, 0, 0, 0}});
    return m;
}

// clang-format off
const char *const kFormatNames[KELVO_PIXEL_FORMAT_COUNT] = {
    "Raw 8-bit", "Raw 10-bit", "Raw 12-bit", "Raw 14-bit", "Raw 16-bit",
    "YUV 4:1:1", "YUV 4:2:2 A", "YUV 4:4:4", "RGB 8-bit", "Complementary 8-bit",
    "Complementary 12-bit", "YUV 4:2:2 B", "Raw 12-bit packed", "Raw 11-bit", "Dual gain 16-bit A",
    "Dual gain 16-bit B", "Dual gain 16-bit C", "Dual gain 16-bit D", "Raw 16-bit float", "Raw 10-bit packed",
    "Raw 14-bit packed"};
// clang-format on

} // namespace

// Each entry must equal a record name exactly, as simModelByName() compares whole strings with
// case.
const char *const kSimDefaultModels[3] = {"KV-C2600", "KV-M400C", "KV-P130"};

// There is no bounds check: SimParam::Count would index past the table, so a result of
// simParamForOption() must be compared with Count first.
const SimParamInfo &simParamInfo(SimParam p)
{
    return kInfo[int(p)];
}

SimParam simParamForOption(unsigned option)
{
    // Properties carry option code 0, so without the zero test a request for option 0 would return
    // the first row, AutoExpo.
    for (const SimParamInfo &i : kInfo)
        if (i.option == option && option != 0)
            return i.param;
    return SimParam::Count;
}

// The pointer leads into params and stays valid only while that vector is unchanged. Null means
// the model lacks the parameter, which is what supports() tests.
const SimParamRange *SimModel::range(SimParam p) const
{
    for (const SimParamRange &r : params)
        if (r.param == p)
            return &r;
    return nullptr;
}

const std::vector<const SimModel *> &simModels()
{
    // Built on the first call, with thread-safe initialisation by the language. The array comes
    // first because the list holds addresses into it. A new model needs an entry in both.
    static const SimModel models[] = {colourIo(), monoCooled(), plain(), focusLight(), large()};
    static const std::vector<const SimModel *> list = {&models[0], &models[1], &models[2],
                                                       &models[3], &models[4]};
    return list;
}

// The name must not be null, since it goes straight to strcmp. An unknown name gives null.
const SimModel *simModelByName(const char *name)
{
    for (const SimModel *m : simModels())
        if (std::strcmp(m->record.name, name) == 0)
            return m;
    return nullptr;
}

const char *simPixelFormatName(int code)
{
    // Codes outside the table, such as -1 or KELVO_PIXEL_FORMAT_COUNT, give null. A name does not
    // imply that any model offers the format.
    return code >= 0 && code < KELVO_PIXEL_FORMAT_COUNT ? kFormatNames[code] : nullptr;
}
