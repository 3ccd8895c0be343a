#pragma once

#include "base/cameraparamentry.h"

#include <cstddef>
#include <cstdint>

// The 64 camera parameters in their fixed order. Blocks are copied whole; each
// camera keeps the device defaults and the values in force.
enum CameraParamIndex : int
{
    ParamResPre = 0,
    ParamResSnap = 1,
    ParamAexp = 2,
    ParamExpTgt = 3,
    ParamExpComp = 4,
    ParamExpTime = 5,
    ParamExpTimeEdit = 6,
    ParamExpGain = 7,
    ParamWbTemp = 8,
    ParamWbTint = 9,
    ParamColorBlackBalance = 10,
    ParamBlackLevel = 11,
    ParamAwb = 12,
    ParamWbR = 13,
    ParamWbG = 14,
    ParamWbB = 15,
    ParamSharpness = 16,
    ParamDenoise = 17,
    ParamSaturation = 18,
    ParamGamma = 19,
    ParamContrast = 20,
    ParamHue = 21,
    ParamBrightness = 22,
    ParamHz = 23,
    ParamBitDepth = 24,
    ParamFrameRate = 25,
    ParamHFlip = 26,
    ParamVFlip = 27,
    ParamColor = 28,
    ParamSampling = 29,
    ParamTecOn = 30,
    ParamTecTemp = 31,
    ParamFanSpeed = 32,
    ParamHeat = 33,
    ParamLowNoise = 34,
    ParamAntiShutter = 35,
    ParamDebayer = 36,
    ParamToneMapping = 37,
    ParamModelPairA = 38,
    ParamModelPairB = 39,
    ParamGlobalReset = 40,
    ParamTrigger = 41,
    ParamTriggerSource = 42,
    ParamTriggerNum = 43,
    ParamTriggerIO = 44,
    ParamGain = 45,
    ParamGainVariantA = 46,
    ParamGainVariantB = 47,
    ParamFocusMotor = 48,
    ParamAfMode = 49,
    ParamLightSource = 50,
    ParamPreciseFramerate = 51,
    ParamBandWidth = 52,
    ParamPixelFormat = 53,
    ParamBps = 54,
    ParamAfPosition = 55,
    ParamAfAbsolutePosition = 56,
    ParamAfZone = 57,
    ParamHBinningValue = 58,
    ParamHBinningMethod = 59,
    ParamZoom = 60,
    ParamBlackBalanceR = 61,
    ParamBlackBalanceG = 62,
    ParamBlackBalanceB = 63,
    CameraParamCount = 64,
};

struct CameraParamBlock
{
    CameraParamEntry entries[CameraParamCount];

    CameraParamEntry &operator[](int index) { return entries[index]; }
    const CameraParamEntry &operator[](int index) const { return entries[index]; }
};

// The starting value of one entry, in the tables a camera kind fills its block from
// before it probes the device.
struct CameraParamDefault
{
    int index;
    int64_t value, min, max;
    bool valid;
};

// Each listed entry takes its starting value; the others stay as they are.
template <std::size_t N>
void applyParamDefaults(CameraParamBlock &block, const CameraParamDefault (&rows)[N])
{
    for (const CameraParamDefault &d : rows)
        block[d.index] = CameraParamEntry{d.value, d.min, d.max, d.valid};
}

// A heap block handed to applyParams, which takes ownership and frees it.
using pCameraParam = CameraParamBlock *;

// Key of an entry in a project file and in the camera's settings group; null where
// the entry has none (and for indices outside the block).
const char *cameraParamProjectKey(int index);
const char *cameraParamSettingsKey(int index);

// The entries kept in a camera's settings group, in the order they are read and
// written.
extern const int cameraSettingsOrder[47];

// Single-value access to an INI file (path in UTF-8), as readSettingRanged and
// writeSetting are to the settings store: the stored value (the entry's value when
// absent, 0 when it is not a number) clamped to the entry's range; the value stored
// unchanged.
int64_t readIniValue(const char *path, const char *group, const char *key,
                     const CameraParamEntry &entry);
void writeIniValue(const char *path, const char *group, const char *key, int64_t value);
