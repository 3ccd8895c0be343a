/*
 * Maps a camera's type, flags and valid parameters to the set of panel variants it gets. It starts
 * from the defaults of PanelVariants and each case overwrites only what applies, so a field left
 * alone keeps its "unchanged" or false default.
 */
#include "panels/panelvariants.h"

#include "camera/cameraparamblock.h"
#include "dorvi.h"

PanelVariants choosePanelVariants(const CameraCapabilities &camera, const CameraParamBlock &params)
{
    PanelVariants v;
    const bool colour = params[ParamColor].valid;
    switch (camera.type) {
    case 1:
        // An OEM capture panel wins over the trigger panel; triggerSupported below still follows
        // the parameter alone.
        v.capture = camera.oemCaptureBuilt       ? PanelVariants::CaptureOem
                    : params[ParamTrigger].valid ? PanelVariants::CaptureTrigger
                                                 : PanelVariants::CaptureStandard;
        v.exposure = PanelVariants::ExposureStandard;
        v.whiteBalance = PanelVariants::WbTempTint;
        v.chroma = 0;
        v.chromaShown = colour;
        v.misc = 1;
        v.extras = PanelVariants::ExtrasShown;
        v.sharpenEnabled = params[ParamSharpness].valid;
        v.triggerSupported = params[ParamTrigger].valid;
        break;
    case 2: {
        const uint32_t f = camera.networkFlags;
        v.capture = PanelVariants::CaptureStandard;
        v.exposure = PanelVariants::ExposureStandard;
        // The flags are tested in order and the first match wins: with both the ROI and RGB flags
        // set the camera gets WbRoi. Only the last flag also changes the exposure panel.
        if (f & NET_FLAG_WB_ROI) {
            v.whiteBalance = PanelVariants::WbRoi;
        } else if (f & NET_FLAG_WB_RGB) {
            v.whiteBalance = PanelVariants::WbRgb0;
        } else if (f & NET_FLAG_WB_AUTO_LOWLIGHT) {
            v.whiteBalance = PanelVariants::WbAuto;
            v.exposure = PanelVariants::ExposureLowLight;
        } else {
            v.whiteBalance = PanelVariants::WbTempTint;
        }
        v.chroma = 0;
        v.chromaShown = colour;
        v.extras = PanelVariants::ExtrasHidden;
        break;
    }
    case 3:
        v.capture = PanelVariants::CaptureStandard;
        v.exposure =
            camera.hasAeRoi ? PanelVariants::ExposureStandard : PanelVariants::ExposureLowLight;
        v.whiteBalance = camera.hasAeRoi ? PanelVariants::WbRgb0 : PanelVariants::WbAuto;
        // chroma stays -1, so the chroma variant is kept but not shown.
        v.chromaShown = false;
        v.extras = PanelVariants::ExtrasHidden;
        break;
    case 4:
    case 5:
    case 6:
        v.capture = PanelVariants::CaptureStandard;
        v.exposure = PanelVariants::ExposureStandard;
        v.exposureInMs = true;
        v.whiteBalance = camera.type == 6 ? PanelVariants::WbRoi : PanelVariants::WbRgb1;
        v.chroma = camera.type == 6 ? 0 : 1;
        // Type 5 hides chroma even for a colour camera.
        v.chromaShown = colour && camera.type != 5;
        v.extras = PanelVariants::ExtrasHidden;
        break;
    // An unknown type, including 0, returns the plain defaults.
    default:
        break;
    }
    return v;
}
