#pragma once

#include <cstdint>
#include <memory>
#include <vector>

// The dark-field engine of a camera: a run averages the next N frames (taken with
// the lens covered) into a dark frame and finds its hot pixels; while correction
// is enabled, every frame then has the dark frame subtracted (saturating at 0) and
// each hot pixel replaced by the mean of its four neighbours.
//
// Frames are 8-bit pictures of three bytes a pixel, rows padded to 4 bytes, of the
// engine's width and height; frames of another size are neither used nor changed.
// The dark frame's rows are not padded. Hot pixels of every dark frame of this
// engine stay listed, each once, until the engine is destroyed.
//
// progress(context, a, b, bytes): during a run (a, b) = (frames so far, frames
// wanted) with bytes null; at its end (width, height, the dark frame), or (0, 0,
// null) when the run ended without any dark frame. GUI thread only.
class KvDfc
{
public:
    using Progress = void (*)(void *context, unsigned a, unsigned b, const uint8_t *bytes);

    KvDfc();
    virtual ~KvDfc();
    KvDfc(const KvDfc &) = delete;
    KvDfc &operator=(const KvDfc &) = delete;

    // Correction on; set by the control panel.
    bool enabled = false;

    // True when a new run began. A run still active is finished instead (with the
    // frames it has) and no new one begins; so does a size that is not positive.
    bool start(int width, int height, int frames, Progress progress, void *context);
    // Adds a frame to the active run; true when no run is active (the frame was
    // not used, so the caller may correct it).
    bool accumulate(const uint8_t *frame, int frameWidth, int frameHeight);
    // Ends the active run: the average of its frames becomes the dark frame. A run
    // without frames ends and keeps the dark frame there was.
    void finish();
    // Corrects the frame in place when a dark frame exists and correction is on.
    void apply(uint8_t *frame, int frameWidth, int frameHeight);
    // The correction: frame minus dark, saturating, then the hot pixels repaired.
    void subtract(uint8_t *frame, const uint8_t *dark, int w, int h) const;
    // Lists the hot pixels of the dark frame not listed yet.
    void detectHotPixels();
    // Takes a dark frame of width x height x 3 bytes and searches it for hot pixels.
    void setDarkFrame(std::unique_ptr<uint8_t[]> bytes);
    bool hasDarkFrame() const { return darkFrame != nullptr; }
    bool running() const { return active; }

    struct Pixel
    {
        int x;
        int y;
        bool operator==(const Pixel &o) const { return x == o.x && y == o.y; }
    };
    const std::vector<Pixel> &hotPixelList() const { return hotPixels; }
    const uint8_t *darkFrameData() const { return darkFrame.get(); }
    int frameWidth() const { return width; }
    int frameHeight() const { return height; }
    unsigned framesAccumulated() const { return frameCount; }

private:
    template <class Sum> void add(std::vector<Sum> &sums, const uint8_t *frame) const;
    template <class Sum> void average(const std::vector<Sum> &sums);
    // Each of the three bytes := the mean of the four neighbours' (read as they are).
    static void repair(uint8_t *frame, int stride, const Pixel &p);
    void report(unsigned a, unsigned b, const uint8_t *bytes) const;

    int targetFrames = 0;
    void *context = nullptr;
    int width = 0;
    int height = 0;
    unsigned frameCount = 0;
    // Per-pixel, per-byte sums of the active run: 16 bits while they cannot
    // overflow (up to 257 frames of 255), 32 bits for longer runs. Both empty
    // when no run is active.
    std::vector<uint16_t> sums16;
    std::vector<uint32_t> sums32;
    bool active = false;
    std::unique_ptr<uint8_t[]> darkFrame;
    Progress progress = nullptr;
    std::vector<Pixel> hotPixels;
    std::vector<bool> listed; // width x height: which pixels hotPixels holds
    // hotPixels is in row order (as one search lists them); then the repair runs
    // band by band right behind the subtraction, while the rows are in the cache.
    bool hotPixelsInRowOrder = true;
};
