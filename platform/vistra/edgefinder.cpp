/*
 * Snaps a point to the strongest edge near it. find clamps the point into the picture, converts
 * the surrounding window plus a one-pixel border to grey through greyAt, then scans the pixels
 * inside the circle. grey_ keeps its memory between calls, and each call overwrites it.
 */
#include "edgefinder.h"

#include "vistra.h"
#include "vistrablock.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace vistra {

// Rows are taken as packed for RGBX64, at four 16-bit samples a pixel; the other format follows
// rgbRowBytes.
EdgeFinder::EdgeFinder(int format, int width, int height)
    : format_(format), width_(width), height_(height),
      stride_(format == VISTRA_EDGE_RGBX64 ? size_t(width) * 8 : rgbRowBytes(width))
{
}

int EdgeFinder::greyAt(const uint8_t *bits, int x, int y) const
{
    const uint8_t *row = bits + stride_ * size_t(y);
    int r, g, b;
    if (format_ == VISTRA_EDGE_RGBX64) {
        uint16_t s[3];
        // Copying the bytes avoids a misaligned 16-bit read, as the buffer may start at any
        // address.
        std::memcpy(s, row + size_t(x) * 8, sizeof(s));
        r = s[0] >> 8, g = s[1] >> 8, b = s[2] >> 8;
    } else {
        const uint8_t *p = row + size_t(x) * 3;
        r = p[0], g = p[1], b = p[2];
    }
    // The weights add up to 256, so white stays 255 after the shift.
    return (77 * r + 150 * g + 29 * b) >> 8;
}

bool EdgeFinder::find(const void *bits, int *x, int *y, int radius)
{
    if (!bits || width_ < 3 || height_ < 3 || radius <= 0)
        return false;
    const auto *p = static_cast<const uint8_t *>(bits);
    // A point outside the picture is searched from the nearest pixel inside it, and distances
    // count from there.
    const int cx = std::clamp(*x, 0, width_ - 1), cy = std::clamp(*y, 0, height_ - 1);
    // Gradients exist on interior pixels; the window keeps a border for them.
    const int left = std::max(1, cx - radius), right = std::min(width_ - 2, cx + radius);
    const int top = std::max(1, cy - radius), bottom = std::min(height_ - 2, cy + radius);
    if (left > right || top > bottom)
        return false;
    // The window's right - left + 1 pixels plus a border on both sides: radius 5 away from the
    // picture's edges gives 13 x 13.
    const int gw = right - left + 3, gh = bottom - top + 3;
    grey_.resize(size_t(gw) * gh);
    for (int j = 0; j < gh; ++j)
        for (int i = 0; i < gw; ++i)
            grey_[size_t(j) * gw + i] = int16_t(greyAt(p, left - 1 + i, top - 1 + j));

    const int r2 = radius * radius;
    // Starting one below the floor lets a magnitude of exactly 32 win, such as a straight vertical
    // step of 8 grey levels (4 * 8).
    int best = kNoiseFloor - 1, bestDist = 0, bx = cx, by = cy;
    for (int py = top; py <= bottom; ++py) {
        const int dy = py - cy;
        const int16_t *m = grey_.data() + size_t(py - top + 1) * gw + 1; // centre row
        const int16_t *u = m - gw, *d = m + gw;
        for (int px = left; px <= right; ++px) {
            const int dx = px - cx, dist = dx * dx + dy * dy;
            if (dist > r2)
                continue;
            const int i = px - left;
            const int gx =
                (u[i + 1] + 2 * m[i + 1] + d[i + 1]) - (u[i - 1] + 2 * m[i - 1] + d[i - 1]);
            const int gy = (d[i - 1] + 2 * d[i] + d[i + 1]) - (u[i - 1] + 2 * u[i] + u[i + 1]);
            const int mag = std::abs(gx) + std::abs(gy);
            // Among equal magnitudes the nearest point wins, and at equal distance the first one
            // scanned.
            if (mag > best || (mag == best && best >= kNoiseFloor && dist < bestDist)) {
                best = mag;
                bestDist = dist;
                bx = px;
                by = py;
            }
        }
    }
    if (best < kNoiseFloor)
        return false;
    *x = bx;
    *y = by;
    return true;
}

} // namespace vistra
