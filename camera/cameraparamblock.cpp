/*
 * Ties camera parameter indices to the key names they are saved under, and reads or writes single
 * values in INI files. One table holds both names of each parameter, and the two lookup functions
 * check the index before touching it. cameraSettingsOrder lists the indices that have a settings
 * key, so a walk over it gets a non-null name for each element. The INI functions share no state:
 * each call passes its path through guardSideFile and opens its own QSettings.
 */
#include "camera/cameraparamblock.h"

#include "base/settingsguard.h"
#include "base/settingshelpers.h"

#include <QSettings>

namespace {

// Rows are matched to parameters by position alone, so a row added or removed in the middle shifts
// the keys of all later parameters. A null member means the parameter has no key of that kind.
struct ParamKeys
{
    const char *project;
    const char *settings;
};

// Index order; the spellings are those of existing stores and project files.
const ParamKeys paramKeys[CameraParamCount] = {
    {"resPre", "PreviewResolution"},
    {"resSnap", "SnapResolution"},
    {"aexp", "AutoExposureEnable"},
    {"expTgt", "AutoExposureTarget"},
    {"expComp", "ExposureComp"},
    {"expTime", "ExposureTime"},
    {"expTimeEdit", nullptr},
    {"expGain", "ExposureAGain"},
    {"wbTemp", "WhiteBalanceTemp"},
    {"wbTint", "WhiteBalanceTint"},
    {nullptr, nullptr},
    {"blacklevel", nullptr},
    {"awb", "AutoWhiteBalance"},
    {"wbR", "WhiteBalanceR"},
    {"wbG", "WhiteBalanceG"},
    {"wbB", "WhiteBalanceB"},
    {"sharpness", "Sharpnesss"},
    {"denoise", "Denoise"},
    {"saturation", "Saturation"},
    {"gamma", "Gamma"},
    {"contrast", "Contrast"},
    {"hue", "Hue"},
    {"brightness", "Brightness"},
    {"hz", "PowerFrequency"},
    {"bitdepth", "BitDepth"},
    {"framerate", "FrameSpeed"},
    {"hflip", "HFlip"},
    {"vflip", "VFlip"},
    {"color", "MonochromeEnable"},
    {"sampling", "BinSkip"},
    {"tecOn", "TecSwitch"},
    {"tecTemp", "TargetTempture"},
    {"fanSpeed", "FanSpeedValue"},
    {"heat", "HeatValue"},
    {"lowNoise", nullptr},
    {"antiShutter", "Antishutter"},
    {"debayer", "Debayer"},
    {"tonemapping", "ToneMapping"},
    {nullptr, nullptr},
    {nullptr, nullptr},
    {"globalreset", nullptr},
    {"trigger", "TriggerSwitch"},
    {"triggerSource", "TriggerSource"},
    {"triggerNum", "TriggerNumber"},
    {"triggerIO", nullptr},
    {"gain", "ConversionGain"},
    {nullptr, nullptr},
    {nullptr, nullptr},
    {"focusMotor", nullptr},
    {"afMode", nullptr},
    {"lightSource", nullptr},
    {"preciseFramerate", "PreciseFrameRate"},
    {"bandWidth", "BandWidth"},
    {"pixelFormat", "PixelFormat"},
    {"bps", nullptr},
    {"afPosition", nullptr},
    {"afAbsolutePosition", nullptr},
    {"afZone", nullptr},
    {"hbinningValue", "HBinningValue"},
    {"hbinningMethod", "HBinningMethod"},
    {"zoom", "Zoom"},
    {nullptr, "BlackBalanceR"},
    {nullptr, "BlackBalanceG"},
    {nullptr, "BlackBalanceB"},
};

} // namespace

// Null means either an index outside 0 to 63 or an entry without a project key, such as
// ParamBlackBalanceR; the result does not tell which.
const char *cameraParamProjectKey(int index)
{
    return index >= 0 && index < CameraParamCount ? paramKeys[index].project : nullptr;
}

const char *cameraParamSettingsKey(int index)
{
    return index >= 0 && index < CameraParamCount ? paramKeys[index].settings : nullptr;
}

// The size is written by hand: a missing element would silently become 0, which is ParamResPre,
// while an extra one does not compile. A parameter given a settings key in paramKeys needs a place
// here too.
const int cameraSettingsOrder[47] = {
    ParamAexp,
    ParamExpTgt,
    ParamExpTime,
    ParamExpGain,
    ParamExpComp,
    ParamHue,
    ParamSaturation,
    ParamBrightness,
    ParamContrast,
    ParamGamma,
    ParamColor,
    ParamFrameRate,
    ParamHz,
    ParamVFlip,
    ParamHFlip,
    ParamSampling,
    ParamWbTemp,
    ParamWbTint,
    ParamWbR,
    ParamWbG,
    ParamWbB,
    ParamBitDepth,
    ParamPixelFormat,
    ParamResPre,
    ParamResSnap,
    ParamAwb,
    ParamDenoise,
    ParamSharpness,
    ParamTecOn,
    ParamTecTemp,
    ParamFanSpeed,
    ParamHeat,
    ParamAntiShutter,
    ParamDebayer,
    ParamToneMapping,
    ParamTrigger,
    ParamTriggerSource,
    ParamTriggerNum,
    ParamGain,
    ParamHBinningValue,
    ParamHBinningMethod,
    ParamZoom,
    ParamBlackBalanceR,
    ParamBlackBalanceG,
    ParamBlackBalanceB,
    ParamBandWidth,
    ParamPreciseFramerate,
};

int64_t readIniValue(const char *path, const char *group, const char *key,
                     const CameraParamEntry &entry)
{
    // A refused path yields the entry's value as it stands; no clamping to min and max happens on
    // this return.
    if (!guardSideFile(QString::fromUtf8(path)))
        return entry.value;
    QSettings ini(QString::fromUtf8(path), QSettings::IniFormat);
    return readSetting(ini, group, key, entry.value, entry.min, entry.max);
}

void writeIniValue(const char *path, const char *group, const char *key, int64_t value)
{
    if (!guardSideFile(QString::fromUtf8(path)))
        return;
    // QSettings writes its pending changes when destroyed, so the value goes out as the function
    // returns.
    QSettings ini(QString::fromUtf8(path), QSettings::IniFormat);
    writeSetting(ini, group, key, value);
}
