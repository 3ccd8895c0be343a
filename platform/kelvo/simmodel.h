// The simulated camera models: their capability records and one descriptor
// table per model naming every property and option it supports, with range
// and default. A parameter missing from a model's table answers E_NOTIMPL.
#pragma once

#include "kelvo.h"

#include <cstdint>
#include <vector>

// Every settable or readable value of a simulated camera.
enum class SimParam : uint8_t
{
    // properties with their own entries
    AutoExpo,
    AutoExpoTarget,
    ExpoTime,
    ExpoGain,
    Temp,
    Tint,
    Hue,
    Saturation,
    Brightness,
    Contrast,
    Gamma,
    Chrome,
    VFlip,
    HFlip,
    Speed,
    Hz,
    Mode,
    ResIndex,
    // options (_put_Option / _get_Option)
    Histogram,
    BitDepth,
    Fan,
    Tec,
    ToneMapping,
    TriggerMode,
    TecTarget,
    FrameRateLimit,
    Demosaic,
    BlackLevel,
    ConvGain,
    PixelFormat,
    Ffc,
    Sharpening,
    NoFrameTimeout,
    FocusPosition,
    TestPattern,
    PreciseMax,
    Precise,
    Bandwidth,
    PreciseMin,
    Denoise,
    HeatMax,
    Heat,
    LowNoise,
    Shutter,
    LightMax,
    Light,
    AntiShutter,
    Fpnc,
    TecRange,
    CallbackThread,
    Count
};
constexpr int kSimParamCount = int(SimParam::Count);

// How a parameter is read and written.
enum class SimAccess : uint8_t
{
    ReadWrite, // range-checked store
    ReadOnly,  // the table's default is the value
    Computed,  // read from the device's state (timing, corrections)
    Packed     // written whole; the device validates its fields
};

// Global facts of a parameter: its option code (0 for properties) and the
// name it has in exported configurations.
struct SimParamInfo
{
    SimParam param;
    unsigned option;
    SimAccess access;
    const char *name;
};
const SimParamInfo &simParamInfo(SimParam p);
// The parameter of an option code, or SimParam::Count when there is none.
SimParam simParamForOption(unsigned option);

struct SimParamRange
{
    SimParam param;
    int32_t min;
    int32_t max;
    int32_t def;
};

struct SimModel
{
    SdkModelRecord record;
    const char *idStem; // device id stem; instances get "-1", "-2", ...
    int sensorWidth;
    int sensorHeight;
    double magnification; // objective: world micrometres = sensor pitch / magnification
    double pixelRate;     // pixels per microsecond at the top speed level and full bandwidth
    int maxBitDepth;
    std::vector<int> pixelFormats; // empty: no format list (E_NOTIMPL); two: bit-depth choice
    std::vector<const char *> binningValues; // "1x1" first; empty: no binning
    std::vector<const char *> binningMethods;
    bool blackBalance;      // _get/_put_BlackBalance supported
    bool temperatureSensor; // _get_Temperature supported
    KelvoFocusMotor focus;  // used with KELVO_FLAG_FOCUS_MOTOR
    std::vector<SimParamRange> params;

    const SimParamRange *range(SimParam p) const;
    bool supports(SimParam p) const { return range(p) != nullptr; }
    bool hasFlag(uint64_t flag) const { return (record.flags & flag) != 0; }
};

// Every model the library knows, by name; the defaults are the first three.
const std::vector<const SimModel *> &simModels();
const SimModel *simModelByName(const char *name);
extern const char *const kSimDefaultModels[3];

// Names of the pixel-format codes.
const char *simPixelFormatName(int code);
