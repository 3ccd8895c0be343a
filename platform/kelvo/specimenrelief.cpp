// The specimen renderer's relief: the blur that grows with each part's distance
// from the focus plane, made on the light before the sensor so that a moving
// slide can keep what stayed in view.
#include "specimenrenderer.h"

#include "rowpool.h"
#include "specimenblur.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <mutex>
#include <utility>

namespace {

constexpr int kChunkRows = 32;

// Levels at a ladder of radii; a pixel blends the two around its own radius.
const int kLadder[] = {0,    1,    2,    3,    4,    6,    8,    11,    16,   22,
                       32,   45,   64,   90,   128,  181,  256,  362,   512,  724,
                       1024, 1448, 2048, 2896, 4096, 5793, 8192, 11585, 16384};
constexpr int kRungs = int(sizeof kLadder / sizeof kLadder[0]);

// What a focus makes of the depth field: each pixel's blur radius (half its
// distance from the focus plane in pixels, at most the ladder's top rung) and
// the two levels that radius blends.
class ReliefFocus
{
public:
    explicit ReliefFocus(const SpecimenGeometry &g)
        : defocus_(float(g.defocusPx)), relief_(float(g.reliefPx))
    {
        most_ = (std::fabs(defocus_) + relief_) / 2.0f;
        while (top_ < kRungs - 1 && kLadder[top_] < most_)
            ++top_;
        cap_ = float(kLadder[top_]);
        // The rungs are whole numbers: the rung below a radius follows from
        // its whole part.
        below_.resize(size_t(kLadder[top_]) + 1);
        int k = 0;
        for (int r = 0; r <= kLadder[top_]; ++r) {
            while (k < top_ - 1 && kLadder[k + 1] <= r)
                ++k;
            below_[size_t(r)] = uint8_t(k);
        }
        for (int j = 0; j < top_; ++j)
            step_[size_t(j)] = 1.0f / float(kLadder[j + 1] - kLadder[j]);
    }
    bool blurs() const { return most_ >= 0.5f; }
    // Levels a pixel can read (indices of the ladder).
    int levels() const { return top_ + 1; }
    // How far from a pixel the widest level reads the picture (two box passes).
    int reach() const { return 2 * kLadder[top_]; }
    float radius(float depth) const
    {
        return std::min(std::fabs(defocus_ + relief_ * depth) / 2.0f, cap_);
    }
    // The lower of the two rungs a pixel of that radius blends.
    int rungBelow(float r) const { return below_[size_t(r)]; }
    // The rungs pixels with depths between lo and hi read (radius 0 where the
    // focus plane cuts the relief).
    std::pair<int, int> rungs(float lo, float hi) const
    {
        const float nearR = radius(lo), farR = radius(hi);
        const bool crosses = (defocus_ + relief_ * lo) * (defocus_ + relief_ * hi) <= 0;
        return {rungBelow(crosses ? 0.0f : std::min(nearR, farR)),
                rungBelow(std::max(nearR, farR)) + 1};
    }
    // n pixels blended by their depths from the levels, each read at offset.
    void blendRow(const float *depth, const std::vector<const uint16_t *> &levels, size_t offset,
                  uint16_t *out, int n) const
    {
        // Locals, so that no store to out makes the compiler read them again.
        const float defocus = defocus_, relief = relief_, cap = cap_;
        const uint8_t *below = below_.data();
        const float *step = step_.data();
        const uint16_t *const *level = levels.data();
        for (int x = 0; x < n; ++x, out += 3) {
            const float r = std::min(std::fabs(defocus + relief * depth[x]) / 2.0f, cap);
            const int k = below[int(r)];
            const float t = std::clamp((r - float(kLadder[k])) * step[k], 0.0f, 1.0f);
            const uint16_t *a = level[k] + offset + size_t(x) * 3;
            const uint16_t *b = level[k + 1] + offset + size_t(x) * 3;
            for (int c = 0; c < 3; ++c)
                out[c] = uint16_t(float(a[c]) + t * (float(b[c]) - float(a[c])) + 0.5f);
        }
    }

private:
    float defocus_, relief_, most_ = 0, cap_ = 0;
    int top_ = 1;
    std::vector<uint8_t> below_;       // by the radius's whole part
    std::array<float, kRungs> step_{}; // 1 / the rung's distance to the next
};

// The depth under the rectangle r of a window at (panX, panY) output pixels, in
// sensor orientation, row by row into out; lo and hi become its extremes.
// Reckoned from each pixel's place on the slide (an integer), so a pixel has
// the same depth wherever the window stands.
void depthField(RowPool &pool, const SpecimenGeometry &g, double scaleX, double scaleY, long panX,
                long panY, const SpecimenRect &r, float *out, float &lo, float &hi)
{
    const int rw = r.right - r.left;
    std::mutex extentMutex;
    lo = 1.0f;
    hi = -1.0f;
    pool.run(r.bottom - r.top, kChunkRows, [&](int first, int last) {
        float rowLo = 1.0f, rowHi = -1.0f;
        for (int y = first; y < last; ++y) {
            const double wy = ((double(r.top + y + panY) + 0.5) * scaleY - 0.5 * g.sensorHeight) *
                              g.umPerSensorPixel;
            float *d = out + size_t(y) * rw;
            for (int x = 0; x < rw; ++x) {
                const double wx =
                    ((double(r.left + x + panX) + 0.5) * scaleX - 0.5 * g.sensorWidth) *
                    g.umPerSensorPixel;
                d[x] = SpecimenRenderer::reliefDepth(wx, wy, g.seed);
                rowLo = std::min(rowLo, d[x]);
                rowHi = std::max(rowHi, d[x]);
            }
        }
        std::lock_guard<std::mutex> lock(extentMutex);
        lo = std::min(lo, rowLo);
        hi = std::max(hi, rowHi);
    });
}

} // namespace

bool SpecimenRenderer::ensureRelief(int w, int h, double scaleX, double scaleY,
                                    std::function<void(int, int)> &rows)
{
    rows = nullptr;
    const SpecimenGeometry &g = geometry_;
    const ReliefFocus focus(g);
    if (!focus.blurs()) {
        opticalValid_ = false;
        optical_.clear();
        optical_.shrink_to_fit();
        return false;
    }
    if (!g.sameWorld(reliefGeometry_)) {
        opticalValid_ = false;
        depthValid_ = false;
        levelCache_.clear();
        reliefGeometry_ = g;
    }
    const size_t n = size_t(w) * h * 3;
    const long panX = worldPanX_, panY = worldPanY_;
    const bool sameFocus = opticalValid_ && optical_.size() == n &&
                           g.defocusPx == opticalDefocus_ && g.reliefPx == opticalRelief_;
    const long dx = panX - opticalPanX_, dy = panY - opticalPanY_;
    if (sameFocus && dx == 0 && dy == 0)
        return true;
    // Where the move changes nothing: what was in view, farther than the blur
    // reaches from the edges the window had and has (an edge the move keeps in
    // place, as the top and bottom of a sideways move, blurs alike).
    const long reach = focus.reach();
    const long cx0 = dx > 0 ? reach : dx < 0 ? reach - dx : 0;
    const long cx1 = dx > 0 ? w - dx - reach : dx < 0 ? w - reach : w;
    const long cy0 = dy > 0 ? reach : dy < 0 ? reach - dy : 0;
    const long cy1 = dy > 0 ? h - dy - reach : dy < 0 ? h - reach : h;
    if (sameFocus && cx1 > cx0 && cy1 > cy0) {
        specimenblur::moveWindow(pool(), optical_.data(), w, h, dx, dy);
        // The depth field and the levels were of the window's last place.
        depthValid_ = false;
        depth_.clear();
        depth_.shrink_to_fit();
        levelCache_.clear();
        const int x0 = int(cx0), x1 = int(cx1), y0 = int(cy0), y1 = int(cy1);
        const SpecimenRect strips[] = {
            {0, 0, w, y0}, {0, y1, w, h}, {0, y0, x0, y1}, {x1, y0, w, y1}};
        for (const SpecimenRect &r : strips)
            if (r.right > r.left && r.bottom > r.top)
                blurStrip(r, w, h, scaleX, scaleY);
        opticalPanX_ = panX;
        opticalPanY_ = panY;
        return true;
    }
    // The whole window. The depth field and the levels stay while only the
    // focus changes.
    if (!depthValid_ || depthPanX_ != panX || depthPanY_ != panY ||
        depth_.size() != size_t(w) * h) {
        levelCache_.clear();
        depth_.resize(size_t(w) * h);
        depthField(pool(), g, scaleX, scaleY, panX, panY, {0, 0, w, h}, depth_.data(), depthMin_,
                   depthMax_);
        depthValid_ = true;
        depthPanX_ = panX;
        depthPanY_ = panY;
    }
    const std::pair<int, int> rungs = focus.rungs(depthMin_, depthMax_);
    // Levels kept while the slide stands serve the next focus steps, which read the
    // rungs beside these; any farther is given back (each is a whole picture).
    const int keepLow = kLadder[std::max(0, rungs.first - 1)];
    const int keepHigh = kLadder[std::min(kRungs - 1, rungs.second + 1)];
    for (auto it = levelCache_.begin(); it != levelCache_.end();)
        it = it->first < keepLow || it->first > keepHigh ? levelCache_.erase(it) : std::next(it);
    std::vector<const uint16_t *> levels(size_t(focus.levels()), nullptr);
    for (int k = rungs.first; k <= rungs.second; ++k) {
        if (kLadder[k] == 0) {
            levels[size_t(k)] = world_.data(); // the sharp picture itself
            continue;
        }
        auto cached = levelCache_.find(kLadder[k]);
        if (cached == levelCache_.end()) {
            std::vector<uint16_t> level = world_;
            specimenblur::blur(pool(), level, w, h, kLadder[k]);
            cached = levelCache_.emplace(kLadder[k], std::move(level)).first;
        }
        levels[size_t(k)] = cached->second.data();
    }
    optical_.resize(n);
    // The caller's pass blends its rows just before it reads them, while they
    // are still in the cache.
    rows = [this, focus, levels, w](int first, int last) {
        for (int y = first; y < last; ++y)
            focus.blendRow(depth_.data() + size_t(y) * w, levels, size_t(y) * w * 3,
                           optical_.data() + size_t(y) * w * 3, w);
    };
    opticalValid_ = true;
    opticalPanX_ = panX;
    opticalPanY_ = panY;
    opticalDefocus_ = g.defocusPx;
    opticalRelief_ = g.reliefPx;
    return true;
}

void SpecimenRenderer::blurStrip(const SpecimenRect &r, int w, int h, double scaleX, double scaleY)
{
    const SpecimenGeometry &g = geometry_;
    const ReliefFocus focus(g);
    // The part of world_ the strip's levels read: as far as the blur reaches
    // around it, within the window (whose edges extend as a full picture's do,
    // so the strip comes out as the full picture has it).
    const int reach = focus.reach();
    const int left = std::max(0, r.left - reach), right = std::min(w, r.right + reach);
    const int top = std::max(0, r.top - reach), bottom = std::min(h, r.bottom + reach);
    const int sw = right - left, sh = bottom - top;
    const int rw = r.right - r.left, rh = r.bottom - r.top;
    std::vector<float> depth(size_t(rw) * rh);
    float lo = 0, hi = 0;
    depthField(pool(), g, scaleX, scaleY, worldPanX_, worldPanY_, r, depth.data(), lo, hi);
    std::vector<uint16_t> sharp(size_t(sw) * sh * 3);
    for (int y = 0; y < sh; ++y)
        std::memcpy(sharp.data() + size_t(y) * sw * 3,
                    world_.data() + (size_t(top + y) * w + left) * 3,
                    size_t(sw) * 3 * sizeof(uint16_t));
    const std::pair<int, int> rungs = focus.rungs(lo, hi);
    std::vector<std::vector<uint16_t>> made(size_t(focus.levels()));
    std::vector<const uint16_t *> levels(size_t(focus.levels()), nullptr);
    for (int k = rungs.first; k <= rungs.second; ++k) {
        if (kLadder[k] == 0) {
            levels[size_t(k)] = sharp.data();
            continue;
        }
        made[size_t(k)] = sharp;
        specimenblur::blur(pool(), made[size_t(k)], sw, sh, kLadder[k]);
        levels[size_t(k)] = made[size_t(k)].data();
    }
    onRows(rh, [&](int first, int last) {
        for (int y = first; y < last; ++y)
            focus.blendRow(depth.data() + size_t(y) * rw, levels,
                           (size_t(r.top - top + y) * sw + size_t(r.left - left)) * 3,
                           optical_.data() + (size_t(r.top + y) * w + r.left) * 3, rw);
    });
}
