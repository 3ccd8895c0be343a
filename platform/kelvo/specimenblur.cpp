#include "specimenblur.h"

#include "rowpool.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Lines of one chunk of a pass (the threads take chunks in turn).
constexpr int kChunkRows = 32;

// Division of window sums by the window's size: by a multiply and a shift,
// exact for every sum below 2^31 (Granlund and Montgomery), which covers every
// window of fewer than 32769 samples of 16 bits; larger ones divide.
class WindowDivider
{
public:
    explicit WindowDivider(uint32_t n) : n_(n), fast_(uint64_t(n) * 65535 < (uint64_t(1) << 31))
    {
        int l = 0;
        while ((uint32_t(1) << l) < n)
            ++l;
        shift_ = 31 + l;
        m_ = (uint64_t(1) << shift_) / n + 1;
    }
    uint16_t operator()(uint32_t sum) const
    {
        return uint16_t(fast_ ? uint32_t((sum * m_) >> shift_) : sum / n_);
    }

private:
    uint32_t n_;
    bool fast_;
    int shift_ = 31;
    uint64_t m_ = 0;
};

// In-place box blur of one channel-interleaved plane along rows or columns,
// its lines shared out by the renderer's row pool. The ends are extended.
// Along rows each line is copied with its ends extended; along columns a band
// of columns is copied and summed row by row, so both passes read memory in
// order.
void boxBlur(RowPool &pool, std::vector<uint16_t> &img, int w, int h, int radius, bool horizontal)
{
    if (radius <= 0 || w <= 0 || h <= 0)
        return;
    const int len = horizontal ? w : h;
    // A window wider than the line only adds copies of its end pixels: past the
    // line's length the picture is as flat as it gets, and the first sum and the
    // running sum of up to 2 x 16384 + 1 samples of 16 bits stay within 32 bits.
    radius = std::min(radius, len);
    const WindowDivider divider(uint32_t(2 * radius + 1));
    if (horizontal) {
        pool.run(h, kChunkRows, [&](int first, int last) {
            const WindowDivider mean = divider; // a local copy: no store reaches it
            // The row with radius + 1 copies of its last pixel after it and
            // radius of its first before it.
            std::vector<uint16_t> line(size_t(len + 2 * radius + 1) * 3);
            for (int l = first; l < last; ++l) {
                uint16_t *p = img.data() + size_t(l) * w * 3;
                for (int j = 0; j < radius; ++j)
                    std::memcpy(line.data() + size_t(j) * 3, p, 3 * sizeof(uint16_t));
                std::memcpy(line.data() + size_t(radius) * 3, p,
                            size_t(len) * 3 * sizeof(uint16_t));
                for (int j = radius + len; j < len + 2 * radius + 1; ++j)
                    std::memcpy(line.data() + size_t(j) * 3, p + size_t(len - 1) * 3,
                                3 * sizeof(uint16_t));
                uint32_t sum[3] = {0, 0, 0};
                for (int j = 0; j <= 2 * radius; ++j)
                    for (int c = 0; c < 3; ++c)
                        sum[c] += line[size_t(j) * 3 + c];
                const uint16_t *in = line.data() + size_t(2 * radius + 1) * 3;
                const uint16_t *out = line.data();
                for (int i = 0; i < len; ++i, p += 3, in += 3, out += 3)
                    for (int c = 0; c < 3; ++c) {
                        p[c] = mean(sum[c]);
                        sum[c] += in[c];
                        sum[c] -= out[c];
                    }
            }
        });
        return;
    }
    pool.run(w, kChunkRows, [&](int first, int last) {
        const WindowDivider mean = divider;
        const size_t span = size_t(last - first) * 3, stride = size_t(w) * 3;
        std::vector<uint16_t> band(size_t(h) * span);
        for (int y = 0; y < h; ++y)
            std::memcpy(band.data() + size_t(y) * span, img.data() + y * stride + size_t(first) * 3,
                        span * sizeof(uint16_t));
        auto row = [&](int y) { return band.data() + size_t(std::clamp(y, 0, h - 1)) * span; };
        std::vector<uint32_t> sum(span, 0);
        for (int k = -radius; k <= radius; ++k) {
            const uint16_t *r = row(k);
            for (size_t s = 0; s < span; ++s)
                sum[s] += r[s];
        }
        for (int y = 0; y < h; ++y) {
            uint16_t *p = img.data() + y * stride + size_t(first) * 3;
            const uint16_t *in = row(y + radius + 1), *out = row(y - radius);
            for (size_t s = 0; s < span; ++s) {
                p[s] = mean(sum[s]);
                sum[s] += in[s];
                sum[s] -= out[s];
            }
        }
    });
}

} // namespace

namespace specimenblur {

void blur(RowPool &pool, std::vector<uint16_t> &img, int w, int h, int radius)
{
    // Two box passes each way approximate a smooth defocus disc.
    for (int pass = 0; pass < 2; ++pass) {
        boxBlur(pool, img, w, h, radius, true);
        boxBlur(pool, img, w, h, radius, false);
    }
}

void moveWindow(RowPool &pool, uint16_t *plane, int w, int h, long dx, long dy)
{
    if ((dx == 0 && dy == 0) || std::labs(dx) >= w || std::labs(dy) >= h)
        return;
    // What was in view already moves, in place: along each row when the slide
    // moved sideways only, else row by row in the order that reads a row
    // before it is overwritten.
    const size_t rowSamples = size_t(w) * 3;
    const int first = int(std::max(0L, -dx)), last = int(std::min(long(w), w - dx));
    auto moveRow = [&](int y) {
        const long from = y + dy;
        if (from < 0 || from >= h || first >= last)
            return;
        std::memmove(plane + size_t(y) * rowSamples + size_t(first) * 3,
                     plane + size_t(from) * rowSamples + size_t(first + dx) * 3,
                     size_t(last - first) * 3 * sizeof(uint16_t));
    };
    if (dy == 0) {
        pool.run(h, kChunkRows, [&](int firstRow, int lastRow) {
            for (int y = firstRow; y < lastRow; ++y)
                moveRow(y);
        });
        return;
    }
    // Rows move in bands, one band a thread. A band reads |dy| rows of the band
    // next to it, which that band may overwrite first: those are set aside
    // before the bands start. A move of more than a band's rows goes row by row.
    constexpr int kBands = 16;
    const int bandRows = (h + kBands - 1) / kBands;
    const int steps = int(std::labs(dy));
    if (steps >= bandRows) {
        if (dy > 0)
            for (int y = 0; y < h; ++y)
                moveRow(y);
        else
            for (int y = h - 1; y >= 0; --y)
                moveRow(y);
        return;
    }
    std::vector<uint16_t> aside(size_t(kBands) * steps * rowSamples);
    auto band = [&](int b, int &top, int &bottom) {
        top = std::min(h, b * bandRows);
        bottom = std::min(h, top + bandRows);
    };
    // The rows of the neighbour a band reads: below it when the rows move up
    // (dy > 0), above it when they move down.
    for (int b = 0; b < kBands; ++b) {
        int top = 0, bottom = 0;
        band(b, top, bottom);
        for (int j = 0; j < steps; ++j) {
            const int from = dy > 0 ? bottom + j : top - steps + j;
            if (from >= 0 && from < h && top < bottom)
                std::memcpy(aside.data() + (size_t(b) * steps + j) * rowSamples,
                            plane + size_t(from) * rowSamples, rowSamples * sizeof(uint16_t));
        }
    }
    pool.run(kBands, 1, [&](int firstBand, int lastBand) {
        for (int b = firstBand; b < lastBand; ++b) {
            int top = 0, bottom = 0;
            band(b, top, bottom);
            for (int k = 0; k < bottom - top; ++k) {
                const int y = dy > 0 ? top + k : bottom - 1 - k;
                const long from = y + dy;
                if (from < 0 || from >= h || first >= last)
                    continue;
                const bool inBand = from >= top && from < bottom;
                const uint16_t *src =
                    inBand
                        ? plane + size_t(from) * rowSamples
                        : aside.data() + (size_t(b) * steps +
                                          size_t(dy > 0 ? from - bottom : from - (top - steps))) *
                                             rowSamples;
                std::memcpy(plane + size_t(y) * rowSamples + size_t(first) * 3,
                            src + size_t(first + dx) * 3,
                            size_t(last - first) * 3 * sizeof(uint16_t));
            }
        }
    });
}

} // namespace specimenblur
