// Synthetic microscope specimen seen through a simulated sensor.
//
// The world is a stained tissue smear (cells with membrane, nucleus and fine
// granules, a few fibres) 4 mm square with a stage micrometer (ticks every 10 um,
// longer every 50 and 100 um) across it, larger than any field of view; around
// it is bare glass. Rendering runs
// in three stages, each cached until its inputs change:
//   1. geometry: the scene, i.e. the field of view sampled at the output size
//      (resolution, binning, sampling mode), over a specimen with relief
//      blurred by each part's distance from the focus plane, with vignetting,
//      column pattern and hot pixels, in sensor orientation; then the view of
//      it: flips, defocus blur (without relief) and sharpening -> linear 16-bit
//      RGB. While the slide moves by whole pixels the window's light and its
//      relief blur are moved and only what came into view (and, for the blur,
//      its reach around it) is made;
//   2. tone: exposure, gains, white and black balance, black level, hue,
//      saturation, brightness, contrast, gamma, tone mapping, levels,
//      monochrome -> the 8-bit picture and the high-bit-depth picture;
//   3. per frame: sensor noise drawn by a small generator seeded per row and
//      frame, added with saturating vector arithmetic over rows shared between a
//      few threads, so a frame costs about what a copy of it does.
// The same settings, seed and frame number give the same pixels.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class RowPool;

struct SpecimenGeometry
{
    int sensorWidth = 640; // full-resolution sensor pixels
    int sensorHeight = 480;
    int resWidth = 640; // the chosen resolution, before binning
    int resHeight = 480;
    int binX = 1;
    int binY = 1;
    bool binSum = false; // sum instead of average
    bool skipSampling = false;
    bool hflip = false;
    bool vflip = false;
    bool monoSensor = false;
    bool flatFieldCorrected = false; // vignetting removed
    bool patternCorrected = false;   // column pattern and hot pixels removed
    double umPerSensorPixel = 0.25;
    double defocusPx = 0.0; // blur radius in output pixels (the sign says on which
                            // side of the focus plane)
    double reliefPx = 0.0;  // the specimen's relief in the same units: its parts lie
                            // up to this much off the plane
    double panXUm = 0.0;    // the window's centre on the slide, in um
    double panYUm = 0.0;
    int sharpenStrength = 0; // 0..500
    int sharpenRadius = 2;   // 1..10
    uint32_t seed = 1;

    int outWidth() const { return resWidth / (binX > 0 ? binX : 1); }
    int outHeight() const { return resHeight / (binY > 0 ? binY : 1); }
    // Equal but for flips, defocus and sharpening (which the cached scene allows).
    bool sameScene(const SpecimenGeometry &o) const;
    // Equal but for the window's place on the slide (and what sameScene allows).
    bool sameWorld(const SpecimenGeometry &o) const;
    bool operator==(const SpecimenGeometry &o) const;
    bool operator!=(const SpecimenGeometry &o) const { return !(*this == o); }
};

struct SpecimenTone
{
    double exposureUs = 10000;
    double gain = 1.0;  // analog gain factor
    double light = 1.0; // illumination factor (light source, conversion gain)
    std::array<double, 3> wb{{1.0, 1.0, 1.0}};  // linear channel gains
    std::array<int, 3> blackBalance{{0, 0, 0}}; // subtracted, in output-bit units
    int blackLevel = 0;                         // pedestal, in output-bit units
    int hue = 0;                                // -180..180
    int saturation = 128;                       // 0..255, 128 neutral
    int brightness = 0;                         // -255..255
    int contrast = 0;                           // -255..255
    int gamma = 100;                            // 20..180, 100 linear
    int toneMapping = 0;                        // 0..2
    bool monochrome = false;
    std::array<int, 4> levelLow{{0, 0, 0, 0}}; // 8-bit scale: R, G, B, gray
    std::array<int, 4> levelHigh{{255, 255, 255, 255}};
    int bits = 8;              // significant bits of the high-bit-depth picture
    bool highBitDepth = false; // also produce the 16-bit picture
    double noiseSigma = 1.0;   // in 8-bit units

    bool operator==(const SpecimenTone &o) const;
    bool operator!=(const SpecimenTone &o) const { return !(*this == o); }
};

// The window's place on the slide in output pixels (its centre's offset from
// the slide's origin), as a frame shows it: the picture moves by whole pixels.
struct SpecimenWindow
{
    long x = 0, y = 0;
};

struct SpecimenRect
{
    int left = 0, top = 0, right = 0, bottom = 0; // frame pixels, right/bottom exclusive
};

class SpecimenRenderer
{
public:
    SpecimenRenderer();
    ~SpecimenRenderer();

    void setGeometry(const SpecimenGeometry &g);
    void setTone(const SpecimenTone &t);
    const SpecimenGeometry &geometry() const { return geometry_; }
    const SpecimenTone &tone() const { return tone_; }

    int width() const { return geometry_.outWidth(); }
    int height() const { return geometry_.outHeight(); }
    static int rowBytes8(int width) { return ((width * 24 + 31) >> 3) & ~3; }

    // A flag that, once set, makes the preparation of a new picture stop early (the
    // stream it was for stopped); the prepared stages stay to be made again.
    void setCancel(const std::atomic<bool> *flag) { cancel_ = flag; }

    // One frame: out8 holds height rows of rowBytes8(width) bytes (RGB); out16,
    // when not null and the tone asks for it, width * height * 3 samples. False
    // (and nothing written) when the preparation was cancelled.
    bool renderFrame(uint32_t frameNumber, uint8_t *out8, uint16_t *out16);

    // Measurements on the noise-free picture (rectangles in frame pixels,
    // clamped to the frame; an empty rectangle means the whole frame).
    std::array<double, 3> meanOutput(SpecimenRect r); // 8-bit scale
    std::array<double, 3> meanLinear(SpecimenRect r); // scene light before gains, 0..1
    std::array<double, 3>
    meanSensor(SpecimenRect r); // after gains, before black balance, output-bit units
    // Histograms of the noise-free 8-bit picture: gray, blue, green, red.
    const std::array<std::array<uint32_t, 256>, 4> &histogram();

    static SpecimenWindow windowPlace(const SpecimenGeometry &g);

    // The smear (cells and fibres) lies within this distance of the slide's
    // origin on either axis; the micrometer spans -1000..1000 um.
    static constexpr double kSmearHalfUm = 2000.0;
    // The specimen's transmitted light at a world point (micrometres), 0..1.
    static std::array<float, 3> sampleWorld(double xUm, double yUm, uint32_t seed);
    // The specimen's depth at a world point, -1..1 of its relief: a smooth field.
    static float reliefDepth(double xUm, double yUm, uint32_t seed);

private:
    bool cancelled() const { return cancel_ && cancel_->load(std::memory_order_relaxed); }
    RowPool &pool();
    // f(first, last) over chunks of rows, shared with the frame's threads.
    void onRows(int rows, const std::function<void(int, int)> &f);
    // Each stage made when its inputs changed; false when cancelled.
    bool ensureScene();
    // The sensor's column gains, vignetting and hot pixels for the geometry.
    void ensureSensor(int w, int h);
    // world_ for the window as the geometry places it, shifted and completed when
    // only the place moved by whole pixels; false when cancelled.
    bool ensureWorld(int w, int h, double scaleX, double scaleY, bool supersample);
    // optical_: world_ blurred by each part's distance from the focus plane,
    // moved and completed in the strips that changed when only the place
    // moved; false when the focus blurs nothing (world_ reaches the sensor).
    // When the whole window is to be blurred, rows is set to make optical_'s
    // rows [first, last), which the caller calls before reading them.
    bool ensureRelief(int w, int h, double scaleX, double scaleY,
                      std::function<void(int, int)> &rows);
    bool ensureGeometry();
    bool ensureTone();
    SpecimenRect clampRect(SpecimenRect r) const;

    SpecimenGeometry geometry_;
    SpecimenTone tone_;
    const std::atomic<bool> *cancel_ = nullptr;
    bool sceneDirty_ = true;
    bool geometryDirty_ = true;
    bool toneDirty_ = true;
    bool histogramDirty_ = true;

    std::vector<uint16_t> world_;        // the specimen's light through the window, 1.0 = 65535
    SpecimenGeometry worldGeometry_;     // what world_ was sampled for
    long worldPanX_ = 0, worldPanY_ = 0; // its place, in output pixels
    bool worldValid_ = false;
    bool worldSampled_ = false; // world_ was made once (its place and geometry are known)
    bool slideMoves_ = false;   // the slide moved under this window: world_ is kept
    void releaseStillWorld();
    // The sensor's own pattern, made once per geometry (see ensureSensor).
    SpecimenGeometry sensorGeometry_;
    bool sensorValid_ = false;
    std::vector<float> colGain_, colShade_, rowShade_;
    std::vector<uint32_t> hotSites_; // pixel indices
    std::vector<uint16_t> scene_;    // stage 1, sensor orientation: width * height * 3, 1.0 = 16384
    std::vector<uint16_t> linear_;   // stage 1 as seen: flipped, defocused, sharpened
    bool linearIsScene_ = false;     // nothing to do: stage 1 is seen as it is
    bool toneFused_ = false;         // the scene's pass made the output too
    static bool seesScene(const SpecimenGeometry &g);
    // One run of pixels through the per-channel tables (no colour matrix).
    void toneRow(const uint16_t *src, uint8_t *d8, uint16_t *d16, int n, int shift16) const;
    // The relief's blur, in sensor orientation and in the window's place of
    // world_: the light as the sensor gets it, the depth under each pixel and
    // the blur levels of world_ by radius (only those a pixel reads are made;
    // world_ itself serves as radius 0). The depth field and the levels are
    // kept while only the focus changes (a focus sweep); a move of the slide
    // drops them and moves optical_, making only what the move changed.
    SpecimenGeometry reliefGeometry_; // what they were made for (sameWorld)
    std::vector<uint16_t> optical_;
    bool opticalValid_ = false;
    long opticalPanX_ = 0, opticalPanY_ = 0;
    double opticalDefocus_ = 0, opticalRelief_ = 0;
    std::vector<float> depth_;
    bool depthValid_ = false;
    long depthPanX_ = 0, depthPanY_ = 0;
    float depthMin_ = 0, depthMax_ = 0; // the depth field's extremes
    std::map<int, std::vector<uint16_t>> levelCache_;
    // optical_ over the rectangle, its blur levels made from world_ around it.
    void blurStrip(const SpecimenRect &r, int w, int h, double scaleX, double scaleY);
    const std::vector<uint16_t> &seen() const { return linearIsScene_ ? scene_ : linear_; }
    // The tone's tables, kept while the tone stays (a moving slide reuses them).
    bool tablesValid_ = false;
    SpecimenTone tablesTone_;
    std::array<std::vector<float>, 3> linTable_;
    std::array<std::vector<uint16_t>, 4> toneTable_;
    std::array<std::vector<uint16_t>, 3> directTable_; // stage 1 -> output, per channel
    std::vector<uint8_t> base8_;                       // stage 2
    std::vector<uint16_t> base16_;
    std::array<std::array<uint32_t, 256>, 4> histogram_{};
    // The mean of the last region asked for, kept with the tone.
    bool meanValid_ = false;
    SpecimenRect meanRect_;
    std::array<double, 3> mean_{};
    // Splits a frame's rows between a few threads (made at the first frame).
    std::unique_ptr<RowPool> pool_;
};
