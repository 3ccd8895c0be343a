#pragma once

#include <cstdint>

struct CameraParamBlock;

// Which variant of each setting panel a camera gets, from its camera type
// (1 camera library, 2 network, 3 to 6 video-class families), its parameter block,
// the flags word of its network record and its capabilities. Unchanged entries keep
// the variant of the camera before.
struct PanelVariants
{
    enum Capture : int
    {
        CaptureUnchanged,
        CaptureStandard,
        CaptureTrigger,
        CaptureOem,
    };
    enum Exposure : int
    {
        ExposureUnchanged,
        ExposureStandard,
        ExposureLowLight,
    };
    enum WhiteBalance : int
    {
        WbUnchanged,
        WbTempTint, // KvTWBPanel
        WbAuto,     // KvAWBPanel
        WbRgb0,     // KvRGBWBPanel mode 0
        WbRgb1,     // KvRGBWBPanel mode 1
        WbRoi,      // KvROIWBPanel
    };
    enum Extras : int
    {
        ExtrasUntouched, // histogram, corrections and sharpen keep their state
        ExtrasShown,     // shown, with the black balance
        ExtrasHidden,
    };

    Capture capture = CaptureUnchanged;
    Exposure exposure = ExposureUnchanged;
    bool exposureInMs = false;
    WhiteBalance whiteBalance = WbUnchanged;
    int chroma = -1; // 0 or 1; -1 unchanged
    bool chromaShown = false;
    int misc = 0;
    Extras extras = ExtrasUntouched;
    bool sharpenEnabled = false;
    bool triggerSupported = false;
};

struct CameraCapabilities
{
    int type = 0;
    uint32_t networkFlags = 0; // flags word of the open network record
    bool oemCaptureBuilt = false;
    bool hasAeRoi = false; // video-class: the device has an extension-unit model
};

PanelVariants choosePanelVariants(const CameraCapabilities &camera, const CameraParamBlock &params);
