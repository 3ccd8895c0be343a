// Where a simulated network camera's pictures come from: the synthetic specimen
// (the camera library's renderer), or a video file or stream decoded by FFmpeg.
// A source renders one frame at a time, top-down R, G, B, rows padded to 4 bytes,
// at the size and with the picture settings the camera's parameters give.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

struct NetPictureSettings
{
    int width = 640;
    int height = 480;
    int captureWidth = 640; // the sensor: the field of view at zoom 100
    int captureHeight = 480;
    double exposure = 1.0; // exposure time x gain x light, 1.0 the nominal picture
    std::array<double, 3> wb{{1.0, 1.0, 1.0}}; // R, G, B gains, lamp colour included
    int hue = 0;                               // -180..180
    int saturation = 128;                      // 0..255, 128 neutral
    int brightness = 0;                        // -64..64
    int contrast = 0;                          // -100..100
    int gamma = 100;                           // 20..180, 100 linear
    bool monochrome = false;
    bool hflip = false;
    bool vflip = false;
    bool skipSampling = false;
    int sharpness = 0;  // 0..100
    double noise = 1.0; // noise sigma in 8-bit units
    double defocusPx = 0.0;
    int zoom = 100; // percent
};

class FrameSource
{
public:
    virtual ~FrameSource() = default;
    // Frame n into out (settings.height rows of ((width * 24 + 31) >> 3) & ~3
    // bytes); false when the source has no more frames.
    virtual bool render(uint32_t n, const NetPictureSettings &settings, uint8_t *out) = 0;
    // Frames per second the source itself delivers; 0: as fast as asked.
    virtual double frameRate() const { return 0.0; }
};

std::unique_ptr<FrameSource> makeSpecimenSource(unsigned seed);
// Null when the file or stream cannot be opened or holds no video.
std::unique_ptr<FrameSource> makeVideoSource(const std::string &location);
