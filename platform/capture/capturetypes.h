#pragma once

#include "sdkdefs.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

// Records of the capture port: what a video-input device offers, in the terms the
// video-class driver above it works in (camera-control and video-processing
// property numbers, stream capabilities with a bitmap header, HRESULT statuses).

// Success that tells the preview was built by splitting the capture pin.
constexpr SdkResult CaptureNoPreviewPin = 0x0004027E;
constexpr SdkResult CaptureNoInterface = SdkResult(0x80004002u);

constexpr uint32_t captureFourcc(char a, char b, char c, char d)
{
    return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 |
           uint32_t(uint8_t(d)) << 24;
}
constexpr uint32_t FourccMjpg = captureFourcc('M', 'J', 'P', 'G');
constexpr uint32_t FourccH264 = captureFourcc('H', '2', '6', '4');
constexpr uint32_t FourccYuy2 = captureFourcc('Y', 'U', 'Y', '2');
// Uncompressed 24-bit bottom-up BGR: what the preview grabber asks for unless the
// capture format is compressed.
constexpr uint32_t FourccRgb24 = captureFourcc('R', 'G', 'B', '3');

// The two property sets of a video-class source.
enum class PropSet
{
    CameraControl,
    VideoProcAmp,
};

// Property flags passed with set and returned by get.
constexpr int32_t PropFlagNone = 0;
constexpr int32_t PropFlagAuto = 1;
constexpr int32_t PropFlagManual = 2;

struct PropRange
{
    int32_t min = 0;
    int32_t max = 0;
    int32_t step = 0;
    int32_t def = 0;
    int32_t caps = 0; // bit 0 auto, bit 1 manual
};

// Kind of format block of a stream capability: which bitmap header it carries.
enum class FormatBlock
{
    VideoInfo,
    VideoInfo2,
    Other,
    None,
};

// One stream capability, or the current format.
struct MediaCap
{
    bool isVideo = true;
    uint32_t subtype = 0; // FourCC (FourccRgb24 for uncompressed BGR)
    FormatBlock block = FormatBlock::VideoInfo;
    int32_t width = 0;
    int32_t height = 0; // as the header says: negative for top-down formats
    uint32_t compression = 0;
};

// One member of the video-input category.
struct VideoInput
{
    // Identifies the device when it is opened; holds "vid_xxxx&pid_yyyy" in lower-case
    // hexadecimal for USB devices, and starts with "@device:sw:" for software sources.
    QString displayName;
    // Empty when the device's name cannot be read (the device is then not listed).
    std::optional<QString> friendlyName;
};

// Receives one sample on the port's streaming thread.
using SampleSink = std::function<void(const uint8_t *data, size_t length)>;

#include <QUuid>

// Node type of a vendor-specific topology node (an extension unit).
inline QUuid nodeTypeDevSpecific()
{
    return QUuid(0x941C7AC0, 0xC559, 0x11D0, 0x8A, 0x2B, 0x00, 0xA0, 0xC9, 0x25, 0x5A, 0xC1);
}
// The two extension units of the sCMOS cameras: controls and sensor registers.
inline QUuid controlsUnitSet()
{
    return QUuid(0x0FB885C3, 0x68C2, 0x4547, 0x90, 0xF7, 0x8F, 0x47, 0x57, 0x9D, 0x95, 0xFC);
}
inline QUuid registersUnitSet()
{
    return QUuid(0x63610682, 0x5070, 0x49AB, 0xB8, 0xCC, 0xB3, 0x85, 0x5E, 0x8D, 0x22, 0x1D);
}
