#include "camera/kvdfc.h"

#include <opencv2/core.hpp>

#include <algorithm>
#include <array>
#include <limits>

namespace {

int rowBytes(int width)
{
    return ((width * 24 + 31) >> 3) & ~3;
}

// Sums of up to this many frames of 255 fit 16 bits.
constexpr int framesFor16BitSums = 65535 / 255;
constexpr int maxFrames = std::numeric_limits<uint16_t>::max();

struct LumaTables
{
    std::array<uint8_t, 256> r, g, b;
    LumaTables()
    {
        for (int i = 0; i < 256; ++i) {
            r[size_t(i)] = uint8_t(i * 0.299);
            g[size_t(i)] = uint8_t(i * 0.587);
            b[size_t(i)] = uint8_t(i * 0.114);
        }
    }
    // Byte 0 weighs as blue, byte 1 as green, byte 2 as red.
    int luma(const uint8_t *p) const { return b[p[0]] + g[p[1]] + r[p[2]]; }
};

const LumaTables &lumaTables()
{
    static const LumaTables tables;
    return tables;
}

} // namespace

KvDfc::KvDfc() = default;

KvDfc::~KvDfc() = default;

bool KvDfc::start(int w, int h, int frames, Progress progressCallback, void *progressContext)
{
    progress = progressCallback;
    context = progressContext;
    // A second start ends the active run; the new size applies only after it,
    // so the run finishes at the size it was begun with.
    if (active) {
        finish();
        return false;
    }
    if (w <= 0 || h <= 0)
        return false;
    if (w != width || h != height) {
        // The dark frame and hot pixels of another size no longer fit any frame.
        darkFrame.reset();
        hotPixels.clear();
        listed.clear();
        hotPixelsInRowOrder = true;
    }
    width = w;
    height = h;
    targetFrames = std::clamp(frames, 1, maxFrames);
    const size_t n = size_t(w) * size_t(h) * 3;
    if (targetFrames <= framesFor16BitSums)
        sums16.assign(n, 0);
    else
        sums32.assign(n, 0);
    frameCount = 0;
    active = true;
    return true;
}

template <class Sum> void KvDfc::add(std::vector<Sum> &sums, const uint8_t *frame) const
{
    const int stride = rowBytes(width);
    const int rowLength = width * 3;
    for (int y = 0; y < height; ++y) {
        const uint8_t *src = frame + size_t(y) * size_t(stride);
        Sum *dst = sums.data() + size_t(y) * size_t(rowLength);
        for (int i = 0; i < rowLength; ++i)
            dst[i] = Sum(dst[i] + src[i]);
    }
}

bool KvDfc::accumulate(const uint8_t *frame, int frameWidth, int frameHeight)
{
    if (!active)
        return true;
    if (!frame || frameWidth != width || frameHeight != height)
        return false; // not this run's size: neither used nor corrected
    if (!sums16.empty())
        add(sums16, frame);
    else
        add(sums32, frame);
    ++frameCount;
    if (int(frameCount) >= targetFrames)
        finish();
    else
        report(frameCount, unsigned(targetFrames), nullptr);
    return false;
}

template <class Sum> void KvDfc::average(const std::vector<Sum> &sums)
{
    uint8_t *dst = darkFrame.get();
    for (size_t i = 0; i < sums.size(); ++i)
        dst[i] = uint8_t(sums[i] / frameCount);
}

void KvDfc::finish()
{
    if (active && frameCount > 0) {
        if (!darkFrame)
            darkFrame.reset(new (std::nothrow) uint8_t[size_t(width) * size_t(height) * 3]);
        if (darkFrame) {
            if (!sums16.empty())
                average(sums16);
            else
                average(sums32);
            detectHotPixels();
        }
    }
    // A run stopped before its first frame ends too, keeping the dark frame there
    // was, so that the panel leaves its running state.
    std::vector<uint16_t>().swap(sums16);
    std::vector<uint32_t>().swap(sums32);
    active = false;
    frameCount = 0;
    targetFrames = 0;
    if (darkFrame)
        report(unsigned(width), unsigned(height), darkFrame.get());
    else
        report(0, 0, nullptr);
}

void KvDfc::report(unsigned a, unsigned b, const uint8_t *bytes) const
{
    if (progress)
        progress(context, a, b, bytes);
}

void KvDfc::detectHotPixels()
{
    if (!darkFrame || width < 3 || height < 3)
        return;
    const LumaTables &t = lumaTables();
    const uint8_t *dark = darkFrame.get();
    const int rowLength = width * 3;
    int64_t total = 0;
    for (int y = 1; y < height - 1; ++y)
        for (int x = 1; x < width - 1; ++x)
            total += t.luma(dark + size_t(y) * size_t(rowLength) + size_t(x) * 3);
    // The mean over the whole pixel count, as the inner sum is divided by it.
    const int64_t mean = total / (int64_t(width) * height);
    if (mean > 64)
        return; // too bright for a dark frame: no hot-pixel search
    const int64_t threshold = mean + 16;
    if (listed.size() != size_t(width) * size_t(height))
        listed.assign(size_t(width) * size_t(height), false);
    for (int y = 1; y < height - 1; ++y) {
        for (int x = 1; x < width - 1; ++x) {
            const size_t at = size_t(y) * size_t(width) + size_t(x);
            if (listed[at] || t.luma(dark + at * 3) <= threshold)
                continue;
            listed[at] = true;
            // Pixels of a later dark frame may come before earlier ones in the frame.
            if (!hotPixels.empty()) {
                const Pixel &last = hotPixels.back();
                hotPixelsInRowOrder =
                    hotPixelsInRowOrder && (y > last.y || (y == last.y && x > last.x));
            }
            hotPixels.push_back({x, y});
        }
    }
}

void KvDfc::setDarkFrame(std::unique_ptr<uint8_t[]> bytes)
{
    darkFrame = std::move(bytes);
    detectHotPixels();
}

void KvDfc::apply(uint8_t *frame, int frameWidth, int frameHeight)
{
    if (darkFrame && enabled && frame && frameWidth == width && frameHeight == height)
        subtract(frame, darkFrame.get(), width, height);
}

void KvDfc::repair(uint8_t *frame, int stride, const Pixel &p)
{
    uint8_t *c = frame + size_t(p.y) * size_t(stride) + size_t(p.x) * 3;
    const uint8_t *up = c - stride;
    const uint8_t *down = c + stride;
    for (int i = 0; i < 3; ++i)
        c[i] = uint8_t((up[i] + down[i] + c[i - 3] + c[i + 3]) / 4);
}

void KvDfc::subtract(uint8_t *frame, const uint8_t *dark, int w, int h) const
{
    const int stride = rowBytes(w);
    const size_t darkStride = size_t(w) * 3;
    auto inside = [w, h](const Pixel &p) {
        return p.x >= 1 && p.y >= 1 && p.x <= w - 2 && p.y <= h - 2;
    };
    if (!hotPixelsInRowOrder) {
        // Subtraction (saturating at 0), then the repair in list order, so that a
        // neighbour listed earlier is read already repaired.
        cv::Mat picture(h, w, CV_8UC3, frame, size_t(stride));
        const cv::Mat darkPicture(h, w, CV_8UC3, const_cast<uint8_t *>(dark), darkStride);
        cv::subtract(picture, darkPicture, picture);
        for (const Pixel &p : hotPixels)
            if (inside(p))
                repair(frame, stride, p);
        return;
    }
    // The same in bands of rows: a hot pixel is repaired as soon as the row below
    // it is subtracted, which in row order reads every neighbour as the list order
    // would.
    constexpr int band = 32;
    size_t next = 0;
    for (int y0 = 0; y0 < h; y0 += band) {
        const int y1 = std::min(h, y0 + band);
        cv::Mat picture(y1 - y0, w, CV_8UC3, frame + size_t(y0) * size_t(stride), size_t(stride));
        const cv::Mat darkPicture(
            y1 - y0, w, CV_8UC3, const_cast<uint8_t *>(dark) + size_t(y0) * darkStride, darkStride);
        cv::subtract(picture, darkPicture, picture);
        while (next < hotPixels.size() && (y1 == h || hotPixels[next].y + 1 < y1)) {
            if (inside(hotPixels[next]))
                repair(frame, stride, hotPixels[next]);
            ++next;
        }
    }
}
