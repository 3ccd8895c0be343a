#include "camera/cameraparamblock.h"

namespace {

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

const char *cameraParamProjectKey(int index)
{
    return index >= 0 && index < CameraParamCount ? paramKeys[index].project : nullptr;
}

const char *cameraParamSettingsKey(int index)
{
    return index >= 0 && index < CameraParamCount ? paramKeys[index].settings : nullptr;
}
