// The simulated network-camera models: capability flags, resolutions, frame rate
// and one table per model of the parameter codes it supports with their ranges
// and defaults. Codes 0..63 are described in the device record's descriptors;
// codes above (colour mode 128, the flip fallbacks 129 and 130) are answered but
// have no descriptor.
#pragma once

#include "dorvi.h"

#include <string>
#include <utility>
#include <vector>

// The parameter codes the library knows.
enum NetParaCode
{
    NetExposureTime = 1,
    NetGain = 2,
    NetExposureTarget = 3,
    NetTemperature = 4,
    NetTint = 5,
    NetContrast = 6,
    NetHue = 7,
    NetSaturation = 8,
    NetBrightness = 9,
    NetGamma = 10,
    NetAutoExposure = 11,
    NetAutoWhiteBalance = 12,
    NetSampling = 13,
    NetPowerFrequency = 14,
    NetBitRate = 15,
    NetLowLightComp = 17,
    NetSharpness = 18,
    NetWbRed = 19,
    NetWbGreen = 20,
    NetWbBlue = 21,
    NetDenoise = 22,
    NetFocusPosition = 25,
    NetAfMode = 26,
    NetAfZone = 27,
    NetAfFeedback = 28,
    NetAfAbsolutePosition = 29,
    NetWbRoiLeft = 32,
    NetWbRoiTop = 33,
    NetWbRoiWidth = 34,
    NetWbRoiHeight = 35,
    NetVFlip = 36,
    NetHFlip = 37,
    NetResolution = 39,
    NetLightSource = 40,
    NetZoom = 41,
    NetColorMode = 128,   // 0 colour, 1 monochrome
    NetVFlipLegacy = 129, // the flips of models without descriptors 36 and 37
    NetHFlipLegacy = 130,
};

// Auto-focus modes of NetAfMode, and feedback values of NetAfFeedback.
enum
{
    NetAfManual = 0,
    NetAfZoneFocus = 1,
    NetAfContinuous = 2,
    NetAfReset = 3,
    NetAfFocused = 1, // the feedback the panels show as focused
    NetAfSearching = 2,
};
// NetPowerFrequency value of direct current (no flicker).
constexpr int NetPowerDC = 2;

struct NetParamSpec
{
    int code;
    int min;
    int max;
    int def;
};

struct NetModel
{
    const char *name;
    const char *idStem;                           // device ids are the stem and "-1", "-2", ...
    uint32_t flags;                               // NET_FLAG_*
    std::vector<std::pair<int, int>> resolutions; // largest first: the capture size
    int defaultResolution;
    int frameRate; // frames per second at the largest resolution
    std::vector<NetParamSpec> params;

    const NetParamSpec *spec(int code) const;
    bool supports(int code) const { return spec(code) != nullptr; }
    // The vertical and horizontal flip codes in use (36/37, else 129/130).
    int vflipCode() const { return supports(NetVFlip) ? NetVFlip : NetVFlipLegacy; }
    int hflipCode() const { return supports(NetHFlip) ? NetHFlip : NetHFlipLegacy; }
    // Flags and descriptors of the device record.
    void describe(NetDeviceRecord &record) const;
};

const std::vector<const NetModel *> &netModels();
const NetModel *netModelByName(const std::string &name);
// The models listed without a configuration.
extern const char *const netDefaultModels[2];
// The zone grid of NetAfZone's maximum: columns in the low byte, rows in byte 2.
constexpr int netAfZoneGrid(int columns, int rows)
{
    return (columns & 0xFF) | ((rows & 0xFF) << 16);
}
