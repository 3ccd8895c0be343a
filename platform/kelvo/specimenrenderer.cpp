/*
 * Draws a synthetic slide as a camera shows it, in kept stages: the slide's light in world_,
 * blurred into optical_ where the specimen has relief, lamp and sensor gains in scene_, flips,
 * blur and sharpening in linear_, tone in base8_ and base16_. The setters raise dirty flags;
 * renderFrame and the statistics call ensureTone or ensureGeometry, which work back through the
 * stages and remake what is stale. A cancelled stage returns false and stays due, so the next
 * request makes it again. While just the slide moves, the light in view is shifted, and the tone
 * may be applied in the scene's own pass.
 */
#include "specimenrenderer.h"

#include "noisepass.h"
#include "rowpool.h"
#include "specimenblur.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>

namespace {

// The 16-bit samples leave headroom above 1.0, up to 65535 / 16384, just under 4: a 2 x 2 summing
// bin of clear glass reaches the top without wrapping.
constexpr double kUnit = 16384.0; // linear 1.0 in stage 1
// A signal of 1.0 is index 16383, so lookups scale by kToneSteps - 1.
constexpr int kToneSteps = 16384; // tone table resolution
// Pictures this large are written past the caches (as a copy of this size is).
constexpr size_t kStreamBytes = size_t(16) << 20;
// Rows of one chunk of a frame's noise pass (the threads take chunks in turn).
constexpr int kChunkRows = 32;
constexpr double kPi = 3.14159265358979323846;

// Each step can be undone modulo 2^32 (the multipliers are odd), so different inputs give
// different outputs. Zero stays zero.
inline uint32_t mix(uint32_t x)
{
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}
// The nesting makes the order of the arguments count: (a, b, c) and (b, a, c) draw differently.
// The result depends on nothing else, so a thread can draw any pixel or cell in any order and get
// the same slide.
inline uint32_t hash3(uint32_t a, uint32_t b, uint32_t c)
{
    return mix(a * 0x9E3779B1U ^ mix(b * 0x85EBCA77U ^ mix(c + 0x27D4EB2FU)));
}
// Takes the low 24 bits, which a float holds exactly, so the result is 0 or more and stays below
// 1: at most 16777215 / 16777216.
inline float unit(uint32_t h)
{
    return float(h & 0xFFFFFF) / float(0x1000000);
}

// Smooth value noise on a lattice of the given period (um), 0..1.
float valueNoise(double x, double y, double period, uint32_t seed)
{
    const double fx = x / period, fy = y / period;
    // floor, not a cast, keeps the lattice even across zero. For x = -75 and period 150, fx is
    // -0.5, so ix is -1 and tx 0.5; i wraps to 0xFFFFFFFF and i + 1 to 0, the same corner the cell
    // on the right uses, so there is no seam at the origin.
    const double ix = std::floor(fx), iy = std::floor(fy);
    const float tx = float(fx - ix), ty = float(fy - iy);
    const uint32_t i = uint32_t(int64_t(ix)), j = uint32_t(int64_t(iy));
    const float a = unit(hash3(i, j, seed)), b = unit(hash3(i + 1, j, seed));
    const float c = unit(hash3(i, j + 1, seed)), d = unit(hash3(i + 1, j + 1, seed));
    // The weights have zero slope at 0 and 1, so no crease shows along the lattice lines.
    const float sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
    return (a + (b - a) * sx) * (1 - sy) + (c + (d - c) * sx) * sy;
}

// Multiplies the transmission t by (1 - absorbance) per channel.
inline void absorb(std::array<float, 3> &t, float r, float g, float b, float amount)
{
    // Layers multiply, so their order does not matter to the result beyond rounding. A channel's
    // absorbance times amount has to stay below 1 or the light turns negative; the strongest use
    // here is the ruler's 0.88.
    t[0] *= 1.0f - r * amount;
    t[1] *= 1.0f - g * amount;
    t[2] *= 1.0f - b * amount;
}

// The drawn parameters of one cell of the lattice: whether it holds a cell,
// its centre, half axes and orientation. Kept in a small per-thread table, as
// neighbouring samples ask for the same few cells.
struct CellShape
{
    // The key of a table entry. All zeros is a valid key, so known tells a filled entry from a
    // fresh one.
    uint32_t i = 0, j = 0, seed = 0;
    bool known = false, present = false;
    // Centre and half axes in um, cosine and sine of the orientation, and two of the draws, kept
    // because cells also places the nucleus with them.
    double cx = 0, cy = 0, a = 0, b = 0, c = 0, s = 0, u1 = 0, u6 = 0;
};

// A direct-mapped cache: a key that lands on a taken entry overwrites it. The reference therefore
// holds just until the next call on the same thread. The pitch cell is not part of the key, so
// callers have to pass the same value every time, as cells does.
const CellShape &cellShape(uint32_t i, uint32_t j, uint32_t seed, double cell)
{
    thread_local std::array<CellShape, 1024> table;
    CellShape &e = table[(i * 73856093u ^ j * 19349663u ^ seed * 83492791u) & 1023u];
    if (e.known && e.i == i && e.j == j && e.seed == seed)
        return e;
    e.known = true;
    e.i = i, e.j = j, e.seed = seed;
    // 200 of 256 values, about 78 percent of the lattice, hold a cell. An empty place is
    // remembered too, but its other fields are left from the entry's last use, so present must be
    // tested before they are read.
    e.present = (hash3(i, j, seed) & 0xFF) < 200;
    if (!e.present)
        return e;
    const float u1 = unit(hash3(i, j, seed + 11)), u2 = unit(hash3(i, j, seed + 12));
    // The cast brings back the sign of a wrapped index: 0xFFFFFFFF is -1, whose centre lies
    // between -56 and -14 um at a pitch of 70. The 0.2 margin on both sides limits how far a cell
    // reaches into its neighbours' squares.
    e.cx = (int32_t(i) + 0.2 + 0.6 * u1) * cell;
    e.cy = (int32_t(j) + 0.2 + 0.6 * u2) * cell;
    const float u3 = unit(hash3(i, j, seed + 13)), u4 = unit(hash3(i, j, seed + 14));
    const float u5 = unit(hash3(i, j, seed + 15)), u6 = unit(hash3(i, j, seed + 16));
    // a runs from 13 to 23 um and b from 0.65 to 0.95 of it, so a is the longer half axis. The
    // quick distance test in cells relies on that.
    e.a = 13.0 + 10.0 * u3;
    e.b = e.a * (0.65 + 0.3 * u4);
    const double th = u5 * kPi;
    e.c = std::cos(th);
    e.s = std::sin(th);
    e.u1 = u1;
    e.u6 = u6;
    return e;
}

// Darkens t by whatever cells cover the point: cytoplasm first, then the rim or the nucleus. Cells
// that overlap darken it in turn, as stacked layers would.
void cells(double x, double y, uint32_t seed, std::array<float, 3> &t)
{
    constexpr double cell = 70.0;
    const int ci = int(std::floor(x / cell)), cj = int(std::floor(y / cell));
    // The eight neighbours are enough: a centre lies 14 to 56 um into its 70 um square and the
    // half axis is at most 23, so a cell reaches at most 9 um beyond its own square.
    for (int dj = -1; dj <= 1; ++dj) {
        for (int di = -1; di <= 1; ++di) {
            const CellShape &k = cellShape(uint32_t(ci + di), uint32_t(cj + dj), seed, cell);
            if (!k.present)
                continue;
            const double dx = x - k.cx, dy = y - k.cy;
            // A circle of the longer half axis encloses the ellipse, so this rejects most far
            // points before the rotation and the noise are paid for.
            if (dx * dx + dy * dy > k.a * k.a)
                continue;
            // Turned into the ellipse's own axes and divided by its half axes, so the outline is
            // the unit circle and d2 is 1 on it.
            const double px = (dx * k.c + dy * k.s) / k.a, py = (-dx * k.s + dy * k.c) / k.b;
            const double d2 = px * px + py * py;
            if (d2 >= 1.0)
                continue;
            const float granule = valueNoise(x, y, 1.6, seed + 21);
            absorb(t, 0.10f, 0.32f, 0.14f, 0.7f + 0.6f * granule);
            // The outer rim, from about 0.92 of the way out (the root of 0.85), is absorbed a
            // second time and so reads as a membrane.
            if (d2 > 0.85)
                absorb(t, 0.22f, 0.34f, 0.18f, 1.0f);
            // Nucleus, off centre, with chromatin texture.
            const double nx = px - 0.25 * (k.u6 - 0.5), ny = py + 0.2 * (k.u1 - 0.5);
            // The nucleus is a circle of radius 0.38 in the unit frame, shifted by at most 0.125
            // and 0.1. Its farthest point is about 0.54 out, well inside the rim, so the two
            // darkenings do not meet.
            const double nd2 = (nx * nx + ny * ny) / (0.38 * 0.38);
            if (nd2 < 1.0) {
                const float chromatin = valueNoise(x, y, 0.9, seed + 31);
                absorb(t, 0.42f, 0.62f, 0.22f, 0.75f + 0.5f * chromatin);
                if (nd2 > 0.8)
                    absorb(t, 0.3f, 0.4f, 0.2f, 0.8f);
            }
        }
    }
}

// Each fibre is a sine line along x, its swing, wavelength and phase drawn from its number n. The
// middle lines lie 230 um apart and the swing is at most 65, so neighbouring fibres do not cross.
void fibres(double x, double y, uint32_t seed, std::array<float, 3> &t)
{
    constexpr double spacing = 230.0;
    const int n0 = int(std::floor(y / spacing));
    // The next fibre can reach back into this row: at y = 210, n0 is 0, yet fibre 1 has its middle
    // line at 270 and may swing down to 205.
    for (int n = n0 - 1; n <= n0 + 1; ++n) {
        const float u1 = unit(hash3(uint32_t(n), 7, seed)), u2 = unit(hash3(uint32_t(n), 8, seed));
        const float u3 = unit(hash3(uint32_t(n), 9, seed));
        const double amp = 25.0 + 40.0 * u1, lambda = 60.0 + 80.0 * u2, phase = u3 * 2 * kPi;
        const double y0 = n * spacing + 40.0;
        if (std::fabs(y - y0) > amp + 2.0)
            continue; // the fibre never comes this far from its middle line
        const double f = y0 + amp * std::sin(x / lambda + phase);
        const double slope = amp / lambda * std::cos(x / lambda + phase);
        // The vertical distance is divided by the length of the slope to approximate the distance
        // square to the line. Without it a fibre would look up to about 1.5 times as thick on its
        // steepest parts, where the slope can reach 65 / 60.
        const double d = std::fabs(y - f) / std::sqrt(1.0 + slope * slope);
        if (d < 0.9)
            absorb(t, 0.30f, 0.22f, 0.08f, float(1.0 - d / 0.9 * 0.5));
    }
}

// Stage micrometer: a baseline with ticks every 10 um from -1000 to 1000 um,
// in a clear band of the slide (no specimen there).
constexpr double kRulerTop = 95.0, kRulerBase = 130.0, kRulerMargin = 6.0;

// The band is 89 < y < 136 um, wider than the ruler by its margin. sampleWorld asks this before it
// draws any specimen, so cells and fibres end at its edges.
bool inRulerBand(double y)
{
    return y > kRulerTop - kRulerMargin && y < kRulerBase + kRulerMargin;
}

void micrometer(double x, double y, std::array<float, 3> &t)
{
    constexpr double top = kRulerTop, base = kRulerBase, half = 0.75;
    if (y < top - 1 || y > base + half || x < -1000.0 - half || x > 1000.0 + half)
        return;
    bool dark = std::fabs(y - base) <= half;
    // The nearest multiple of 10 um decides the tick. For x = -150.3, k is -15 and the distance
    // 0.3, within the half width; -15 divides by 5 but not by 10, so the tick is 24 um long. The
    // remainder test works for negative marks as well.
    const double k = std::round(x / 10.0);
    if (!dark && std::fabs(x - k * 10.0) <= half) {
        const long ki = long(k);
        const double len = (ki % 10 == 0) ? 35.0 : (ki % 5 == 0) ? 24.0 : 14.0;
        dark = y >= base - len;
    }
    if (dark)
        absorb(t, 0.88f, 0.88f, 0.88f, 1.0f);
}

inline double clamp01(double v)
{
    return v < 0 ? 0 : v > 1 ? 1 : v;
}

} // namespace

// Leaves out flips, focus and sharpening, which are applied to a finished scene. The exception,
// focus over a specimen with relief, is handled in setGeometry.
bool SpecimenGeometry::sameScene(const SpecimenGeometry &o) const
{
    return sameWorld(o) && panXUm == o.panXUm && panYUm == o.panYUm;
}

// The test for whether kept light, sensor gains, depth and blur levels may be used again: it
// covers all but the slide's place and the view settings. A new field that changes any of those
// pictures has to be compared here, or stale ones are shown.
bool SpecimenGeometry::sameWorld(const SpecimenGeometry &o) const
{
    return sensorWidth == o.sensorWidth && sensorHeight == o.sensorHeight &&
           resWidth == o.resWidth && resHeight == o.resHeight && binX == o.binX && binY == o.binY &&
           binSum == o.binSum && skipSampling == o.skipSampling && monoSensor == o.monoSensor &&
           flatFieldCorrected == o.flatFieldCorrected && patternCorrected == o.patternCorrected &&
           umPerSensorPixel == o.umPerSensorPixel && seed == o.seed;
}

bool SpecimenGeometry::operator==(const SpecimenGeometry &o) const
{
    return sameScene(o) && hflip == o.hflip && vflip == o.vflip && defocusPx == o.defocusPx &&
           reliefPx == o.reliefPx && sharpenStrength == o.sharpenStrength &&
           sharpenRadius == o.sharpenRadius;
}

// setTone drops a tone that compares equal and the tables are reused on the same test, so a field
// added to the tone has no effect by itself until it is compared here.
bool SpecimenTone::operator==(const SpecimenTone &o) const
{
    return exposureUs == o.exposureUs && gain == o.gain && light == o.light && wb == o.wb &&
           blackBalance == o.blackBalance && blackLevel == o.blackLevel && hue == o.hue &&
           saturation == o.saturation && brightness == o.brightness && contrast == o.contrast &&
           gamma == o.gamma && toneMapping == o.toneMapping && monochrome == o.monochrome &&
           levelLow == o.levelLow && levelHigh == o.levelHigh && bits == o.bits &&
           highBitDepth == o.highBitDepth && noiseSigma == o.noiseSigma;
}

// Turns noise of 0..1 into a depth of -1..1, with hills about 150 um apart. The caller scales it
// by reliefPx.
float SpecimenRenderer::reliefDepth(double xUm, double yUm, uint32_t seed)
{
    return float(2.0 * valueNoise(xUm, yUm, 150.0, seed + 41) - 1.0);
}

// Depends on the place and the seed alone, so threads may sample at once and a pixel moved into
// view gets the value it would have had in a full drawing. Each channel is the share of light let
// through, 0..1.
std::array<float, 3> SpecimenRenderer::sampleWorld(double xUm, double yUm, uint32_t seed)
{
    std::array<float, 3> t{{1.0f, 1.0f, 1.0f}};
    if (inRulerBand(yUm)) {
        micrometer(xUm, yUm, t);
        return t;
    }
    // The smear covers a square of the slide; beyond it is bare glass.
    if (std::fabs(xUm) > kSmearHalfUm || std::fabs(yUm) > kSmearHalfUm)
        return t;
    cells(xUm, yUm, seed, t);
    fibres(xUm, yUm, seed, t);
    return t;
}

// Rounds the pan to whole output pixels, so a move can be made by shifting samples. With binX 2
// and a sensor as wide as resWidth, scaleX is 2; at 0.5 um per sensor pixel an output pixel is 1
// um, and a pan of 10.4 um puts the window at 10. A pixel size of zero gives place 0 instead of a
// division by it.
SpecimenWindow SpecimenRenderer::windowPlace(const SpecimenGeometry &g)
{
    const double scaleX = double(g.binX) * g.sensorWidth / std::max(1, g.resWidth);
    const double scaleY = double(g.binY) * g.sensorHeight / std::max(1, g.resHeight);
    const double pxUmX = scaleX * g.umPerSensorPixel, pxUmY = scaleY * g.umPerSensorPixel;
    SpecimenWindow w;
    w.x = pxUmX > 0 ? std::lround(g.panXUm / pxUmX) : 0;
    w.y = pxUmY > 0 ? std::lround(g.panYUm / pxUmY) : 0;
    return w;
}

RowPool &SpecimenRenderer::pool()
{
    if (!pool_) {
        // hardware_concurrency may return 0 when the count is unknown; the clamp turns the
        // resulting -1 into 0.
        const int cores = int(std::thread::hardware_concurrency());
        pool_ = std::make_unique<RowPool>(std::clamp(cores - 1, 0, 3));
    }
    return *pool_;
}

// f receives a range of rows, first to last - 1, and several ranges may run at once, so it must
// write to its own rows only. Callers read the results as soon as this returns.
void SpecimenRenderer::onRows(int rows, const std::function<void(int, int)> &f)
{
    // The frame's own threads: a pass over a moving picture starts no thread.
    pool().run(rows, kChunkRows, f);
}

SpecimenRenderer::SpecimenRenderer() = default;
// Defined here, where RowPool is a complete type, because destroying pool_ deletes one.
SpecimenRenderer::~SpecimenRenderer() = default;

void SpecimenRenderer::setGeometry(const SpecimenGeometry &g)
{
    if (g == geometry_)
        return;
    // The relief's blur is the optics': it acts on the light before the sensor,
    // so a focus change over a specimen with relief makes the scene again.
    const bool focusMoved = g.defocusPx != geometry_.defocusPx || g.reliefPx != geometry_.reliefPx;
    // Both the old and the new relief count: going from relief to a flat specimen must also remake
    // the scene, since the kept one has the relief's blur in it. On a flat specimen a focus change
    // leaves the scene alone and is blurred in ensureGeometry.
    if (!g.sameScene(geometry_) || ((g.reliefPx > 0 || geometry_.reliefPx > 0) && focusMoved))
        sceneDirty_ = true;
    geometry_ = g;
    geometryDirty_ = true;
}

void SpecimenRenderer::setTone(const SpecimenTone &t)
{
    if (t != tone_) {
        tone_ = t;
        toneDirty_ = true;
        toneFused_ = false; // made for the tone before
    }
}

void SpecimenRenderer::ensureSensor(int w, int h)
{
    const SpecimenGeometry &g = geometry_;
    if (sensorValid_ && g.sameWorld(sensorGeometry_) && colGain_.size() == size_t(w) &&
        rowShade_.size() == size_t(h))
        return;
    // What the sensor adds, fixed to its pixels while the slide moves: column
    // gains and vignetting, k(x, y) = A[x] R[y] - B[x], and the hot pixels.
    const double scaleX = double(g.binX) * g.sensorWidth / std::max(1, g.resWidth);
    const double scaleY = double(g.binY) * g.sensorHeight / std::max(1, g.resHeight);
    // The square of the half diagonal, so the corners lose the full 28 percent. On a 4000 x 3000
    // sensor it is 6,250,000; the middle of the right edge has dx * dx = 4,000,000 and keeps 1 -
    // 0.28 * 0.64, about 0.82.
    const double halfDiag2 =
        0.25 * (double(g.sensorWidth) * g.sensorWidth + double(g.sensorHeight) * g.sensorHeight);
    // A summing bin collects the light of binX * binY pixels; an averaging one keeps the level of
    // a single pixel.
    const double sumFactor = g.binSum ? double(g.binX) * g.binY : 1.0;
    colGain_.assign(size_t(w), 0.0f);
    colShade_.assign(size_t(w), 0.0f);
    rowShade_.assign(size_t(h), 1.0f);
    for (int x = 0; x < w; ++x) {
        double a = sumFactor;
        if (!g.patternCorrected)
            a *= 1.0f + 0.03f * (unit(hash3(uint32_t(x), 3, g.seed)) - 0.5f);
        colGain_[size_t(x)] = float(a);
        if (!g.flatFieldCorrected) {
            const double dx = (x + 0.5) * scaleX - 0.5 * g.sensorWidth;
            colShade_[size_t(x)] = float(a * 0.28 * dx * dx / halfDiag2);
        }
    }
    if (!g.flatFieldCorrected)
        for (int y = 0; y < h; ++y) {
            const double dy = (y + 0.5) * scaleY - 0.5 * g.sensorHeight;
            rowShade_[size_t(y)] = float(1.0 - 0.28 * dy * dy / halfDiag2);
        }
    hotSites_.clear();
    if (!g.patternCorrected) {
        // One list per row, so no two threads push to the same vector, and joining them in row
        // order gives the same sites however the rows were shared out.
        std::vector<std::vector<uint32_t>> bands(static_cast<size_t>(h));
        onRows(h, [&](int first, int last) {
            for (int y = first; y < last; ++y)
                for (int x = 0; x < w; ++x)
                    if ((hash3(uint32_t(x), uint32_t(y), g.seed + 99) % 16000u) == 0)
                        bands[size_t(y)].push_back(uint32_t(size_t(y) * w + x));
        });
        for (const auto &b : bands)
            hotSites_.insert(hotSites_.end(), b.begin(), b.end());
    }
    sensorGeometry_ = g;
    sensorValid_ = true;
}

// True when the view equals the scene, so that no copy is needed. The focus is rounded exactly as
// ensureGeometry rounds its radius: a defocus of 0.8 gives 0 and no blur, 1.0 gives 1. The two
// must stay in step.
bool SpecimenRenderer::seesScene(const SpecimenGeometry &g)
{
    // With relief the focus blurs the light before the sensor (see ensureRelief).
    return !g.hflip && !g.vflip && g.sharpenStrength <= 0 &&
           (g.reliefPx > 0 || std::lround(std::fabs(g.defocusPx) / 2.0) == 0);
}

// Needs directTable_ filled for the current tone. The shift keeps the top bits: with 12 bits it is
// 4, and 65535 becomes 4095. A null d16 means 8-bit output alone.
void SpecimenRenderer::toneRow(const uint16_t *src, uint8_t *d8, uint16_t *d16, int n,
                               int shift16) const
{
    const uint16_t *tr = directTable_[0].data(), *tg = directTable_[1].data(),
                   *tb = directTable_[2].data();
    for (int x = 0; x < n; ++x, src += 3, d8 += 3) {
        const uint16_t o[3] = {tr[src[0]], tg[src[1]], tb[src[2]]};
        for (int c = 0; c < 3; ++c)
            d8[c] = uint8_t(o[c] >> 8);
        if (d16) {
            for (int c = 0; c < 3; ++c)
                d16[c] = uint16_t(o[c] >> shift16);
            d16 += 3;
        }
    }
}

bool SpecimenRenderer::ensureScene()
{
    if (!sceneDirty_)
        return true;
    // Lowered before the work and raised again on both cancelled exits below.
    sceneDirty_ = false;
    const SpecimenGeometry &g = geometry_;
    const int w = std::max(0, g.outWidth()), h = std::max(0, g.outHeight());
    scene_.resize(size_t(w) * h * 3);
    if (w == 0 || h == 0)
        return true;
    const double scaleX = double(g.binX) * g.sensorWidth / std::max(1, g.resWidth);
    const double scaleY = double(g.binY) * g.sensorHeight / std::max(1, g.resHeight);
    // From 1.5 sensor pixels per output pixel on, one sample would miss fine detail and flicker as
    // the slide moves, so four are averaged.
    const bool supersample = !g.skipSampling && (scaleX >= 1.5 || scaleY >= 1.5);
    if (!ensureWorld(w, h, scaleX, scaleY, supersample)) {
        sceneDirty_ = true;
        return false;
    }
    ensureSensor(w, h);
    // The light as it reaches the sensor: blurred by the relief's defocus.
    const uint16_t *light0 = world_.data();
    std::function<void(int, int)> blurRows;
    if (g.reliefPx > 0 && ensureRelief(w, h, scaleX, scaleY, blurRows))
        light0 = optical_.data();
    if (g.reliefPx <= 0 && (!optical_.empty() || !depth_.empty() || !levelCache_.empty())) {
        // A flat specimen now: what the relief's blur kept is given back.
        optical_ = {};
        depth_ = {};
        levelCache_.clear();
        opticalValid_ = depthValid_ = false;
    }
    // Light of the lamp: a little warm, so white balance has work to do.
    static const float lamp[3] = {1.0f, 0.93f, 0.80f};
    const float toScene[3] = {float(lamp[0] * kUnit / 65535.0), float(lamp[1] * kUnit / 65535.0),
                              float(lamp[2] * kUnit / 65535.0)};
    const bool mono = g.monoSensor;
    // The slide moved and nothing else did: the picture as seen is the scene
    // and the tone's tables stand, so the output is made in the same pass.
    const SpecimenTone &t = tone_;
    const int bits = std::clamp(t.bits, 8, 16);
    const bool high = t.highBitDepth && bits > 8;
    const int stride = rowBytes8(w);
    // This pass writes straight into base8_ and base16_ without resizing them, so their sizes must
    // fit already. Monochrome, hue and saturation rule it out because directTable_ maps each
    // channel alone.
    const bool fuse = seesScene(g) && tablesValid_ && t == tablesTone_ && !t.monochrome &&
                      t.hue == 0 && t.saturation == 128 && base8_.size() == size_t(stride) * h &&
                      base16_.size() == (high ? size_t(w) * h * 3 : 0);
    const int shift16 = 16 - bits;
    // The sensor's gain per sample of a row, k(x, y) = A[x] R[y] - B[x] times
    // the lamp's colour: A and B per sample here, so a row is one run of
    // multiplies over its samples.
    std::vector<float> gain3(size_t(w) * 3), shade3(size_t(w) * 3);
    for (int ux = 0; ux < w; ++ux)
        for (int c = 0; c < 3; ++c) {
            gain3[size_t(ux) * 3 + c] = colGain_[size_t(ux)] * toScene[c];
            shade3[size_t(ux) * 3 + c] = colShade_[size_t(ux)] * toScene[c];
        }
    // Sensor orientation: flips are applied when the view is made.
    onRows(h, [&](int firstRow, int lastRow) {
        std::vector<float> k3(size_t(w) * 3);
        const size_t samples = size_t(w) * 3;
        if (blurRows)
            blurRows(firstRow, lastRow);
        for (int uy = firstRow; uy < lastRow && !cancelled(); ++uy) {
            uint16_t *row = scene_.data() + size_t(uy) * samples;
            const uint16_t *light = light0 + size_t(uy) * samples;
            const float shadeY = rowShade_[size_t(uy)];
            // A[x] * R[y] - B[x] equals gain * (1 - 0.28 * (dx² + dy²) / halfDiag2): the product
            // brings the row's loss, the subtraction the column's.
            for (size_t i = 0; i < samples; ++i)
                k3[i] = gain3[i] * shadeY - shade3[i];
            // The weights sum to 1, so gray light keeps its level. In both branches the limit
            // comes before the cast, as a float beyond 65535 has no defined value in 16 bits.
            if (mono) {
                for (int ux = 0; ux < w; ++ux) {
                    const float *k = k3.data() + size_t(ux) * 3;
                    const uint16_t *l = light + size_t(ux) * 3;
                    const float v = 0.3f * (l[0] * k[0]) + 0.59f * (l[1] * k[1]) +
                                    0.11f * (l[2] * k[2]);
                    row[3 * ux] = row[3 * ux + 1] = row[3 * ux + 2] =
                        uint16_t(std::min(65535.0f, v));
                }
            } else {
                for (size_t i = 0; i < samples; ++i)
                    row[i] = uint16_t(std::min(65535.0f, float(light[i]) * k3[i]));
            }
            if (fuse)
                toneRow(row, base8_.data() + size_t(uy) * stride,
                        high ? base16_.data() + size_t(uy) * w * 3 : nullptr, w, shift16);
        }
    });
    if (cancelled()) {
        sceneDirty_ = true;
        if (blurRows)
            opticalValid_ = false; // its rows were not all blended
        return false;
    }
    // Hot pixels: fixed sensor sites whose dark current saturates them.
    const uint16_t hot = uint16_t(std::min(65535.0, 3.9 * kUnit));
    // Set after the rows, which would otherwise overwrite them. When fused, the single pixel is
    // toned again at its own place: site 2 * w + 5 is row 2, column 5, so byte 2 * stride + 15 of
    // base8_.
    for (uint32_t i : hotSites_) {
        uint16_t *p = scene_.data() + size_t(i) * 3;
        p[0] = p[1] = p[2] = hot;
        if (fuse)
            toneRow(p, base8_.data() + (i / w) * size_t(stride) + (i % w) * 3,
                    high ? base16_.data() + size_t(i) * 3 : nullptr, 1, shift16);
    }
    // Tells ensureTone that the output is already made from this scene.
    toneFused_ = fuse;
    releaseStillWorld();
    return true;
}

bool SpecimenRenderer::ensureWorld(int w, int h, double scaleX, double scaleY, bool supersample)
{
    const SpecimenGeometry &g = geometry_;
    const SpecimenWindow place = windowPlace(g);
    const long panX = place.x, panY = place.y;
    // The light of one output pixel: the average of its samples.
    auto sample = [&](int ux, int uy, uint16_t *p) {
        // Reckoned from the pixel's place on the slide (an integer), so that a
        // pixel moved into view has the value a window placed there samples.
        const double sx = (double(ux + panX) + 0.5) * scaleX;
        const double sy = (double(uy + panY) + 0.5) * scaleY;
        std::array<float, 3> v{{0, 0, 0}};
        const int samples = supersample ? 4 : 1;
        for (int s = 0; s < samples; ++s) {
            // The two low bits of s pick the side in x and y, so the four samples sit in the
            // middles of the pixel's quarters.
            const double ox = supersample ? ((s & 1) ? 0.25 : -0.25) * scaleX : 0.0;
            const double oy = supersample ? ((s & 2) ? 0.25 : -0.25) * scaleY : 0.0;
            // Half the sensor is taken off, so with no pan the middle of the window looks at the
            // slide's origin.
            const double wx = (sx + ox - 0.5 * g.sensorWidth) * g.umPerSensorPixel;
            const double wy = (sy + oy - 0.5 * g.sensorHeight) * g.umPerSensorPixel;
            const std::array<float, 3> t = sampleWorld(wx, wy, g.seed);
            for (int c = 0; c < 3; ++c)
                v[size_t(c)] += t[size_t(c)];
        }
        for (int c = 0; c < 3; ++c)
            p[c] = uint16_t(std::lround(std::min(1.0f, v[size_t(c)] / samples) * 65535.0f));
    };
    const size_t n = size_t(w) * h * 3;
    // The move is measured from the last completed sampling. worldPanX_ and worldSampled_ outlive
    // releaseStillWorld, so the first move is noticed even though the light was given back; that
    // move samples the whole window, and later ones can shift it.
    const long dx = panX - worldPanX_, dy = panY - worldPanY_;
    // Once the slide has moved under a window of this geometry it is expected
    // to move on: the window's light is kept for the next shift.
    if (worldSampled_ && g.sameWorld(worldGeometry_) && (dx != 0 || dy != 0))
        slideMoves_ = true;
    // A move of a full width or height leaves nothing in view to keep, and moveWindow requires
    // smaller ones.
    const bool keep = worldValid_ && world_.size() == n && g.sameWorld(worldGeometry_) &&
                      std::labs(dx) < w && std::labs(dy) < h;
    if (keep && dx == 0 && dy == 0)
        return true;
    // What was in view already moves; what came into view is sampled.
    if (!keep)
        world_.resize(n);
    else
        specimenblur::moveWindow(pool(), world_.data(), w, h, dx, dy);
    const size_t rowSamples = size_t(w) * 3;
    // Columns from first to last - 1 hold moved light. With w = 1000, dx = 30 gives 0 and 970, so
    // 970 to 999 are sampled; dx = -30 gives 30 and 1000, so 0 to 29 are.
    const int first = keep ? int(std::max(0L, -dx)) : w;
    const int last = keep ? int(std::min(long(w), w - dx)) : w;
    onRows(h, [&](int firstRow, int lastRow) {
        for (int uy = firstRow; uy < lastRow && !cancelled(); ++uy) {
            uint16_t *row = world_.data() + size_t(uy) * rowSamples;
            // A row whose source lay outside the old window has nothing to keep: a and b both
            // become w, the first loop samples the whole row and the second does nothing.
            const long from = uy + dy;
            const bool moved = keep && from >= 0 && from < h;
            const int a = moved ? first : w, b = moved ? last : w;
            for (int ux = 0; ux < std::min(a, w); ++ux)
                sample(ux, uy, row + size_t(ux) * 3);
            for (int ux = std::max(b, a); ux < w; ++ux)
                sample(ux, uy, row + size_t(ux) * 3);
        }
    });
    if (cancelled()) {
        worldValid_ = false; // moved but not completed
        return false;
    }
    worldGeometry_ = g;
    worldPanX_ = panX;
    worldPanY_ = panY;
    worldValid_ = true;
    worldSampled_ = true;
    return true;
}

void SpecimenRenderer::releaseStillWorld()
{
    // A still slide needs the window's light only to make the scene: its
    // 16-bit samples (119 MB at 20 MP) are given back.
    // Over a specimen with relief it is the sharp picture the focus blurs.
    if (slideMoves_ || geometry_.reliefPx > 0)
        return;
    world_.clear();
    world_.shrink_to_fit();
    worldValid_ = false;
}

bool SpecimenRenderer::ensureGeometry()
{
    if (!geometryDirty_)
        return true;
    if (!ensureScene())
        return false;
    geometryDirty_ = false;
    // A new picture needs the tone again, even when the tone itself did not change.
    toneDirty_ = true;
    const SpecimenGeometry &g = geometry_;
    const int w = std::max(0, g.outWidth()), h = std::max(0, g.outHeight());
    // Seen as the sensor sees it: no copy.
    linearIsScene_ = seesScene(g);
    if (!linearIsScene_)
        toneFused_ = false; // made from the scene, not from the picture as seen
    if (linearIsScene_) {
        linear_.clear();
        linear_.shrink_to_fit();
        return true;
    }
    linear_.resize(scene_.size());
    for (int fy = 0; fy < h; ++fy) {
        const uint16_t *src = scene_.data() + size_t(g.vflip ? h - 1 - fy : fy) * w * 3;
        uint16_t *dst = linear_.data() + size_t(fy) * w * 3;
        if (!g.hflip) {
            std::memcpy(dst, src, size_t(w) * 3 * sizeof(uint16_t));
            continue;
        }
        // Whole pixels are copied in reverse order, so the three channels of each stay in their
        // order.
        for (int fx = 0; fx < w; ++fx)
            std::memcpy(dst + size_t(fx) * 3, src + size_t(w - 1 - fx) * 3, 3 * sizeof(uint16_t));
    }
    // Over a specimen with relief the scene is blurred already.
    const int radius = g.reliefPx > 0 ? 0 : int(std::lround(std::fabs(g.defocusPx) / 2.0));
    if (radius > 0)
        specimenblur::blur(pool(), linear_, w, h, radius);
    // Unsharp mask: the difference from a softened copy is added back. At strength 50, a sample of
    // 20000 over a soft value of 18000 becomes 21000. The clamp keeps overshoot at strong edges
    // from leaving the 16-bit range.
    if (g.sharpenStrength > 0) {
        std::vector<uint16_t> soft = linear_;
        specimenblur::blur(pool(), soft, w, h, std::max(1, g.sharpenRadius / 2));
        const double amount = g.sharpenStrength / 100.0;
        for (size_t i = 0; i < linear_.size(); ++i) {
            const double v = linear_[i] + amount * (double(linear_[i]) - soft[i]);
            linear_[i] = uint16_t(std::clamp(v, 0.0, 65535.0));
        }
    }
    return true;
}

bool SpecimenRenderer::ensureTone()
{
    if (!ensureGeometry())
        return false;
    if (!toneDirty_)
        return true;
    toneDirty_ = false;
    // Dropped before the fused shortcut below, as that pass changed base8_ too.
    histogramDirty_ = true;
    meanValid_ = false;
    if (toneFused_) {
        toneFused_ = false; // the scene's pass made the output already
        return true;
    }
    const SpecimenTone &t = tone_;
    const int w = width(), h = height();
    const int bits = std::clamp(t.bits, 8, 16);
    const double full = double((1 << bits) - 1);
    // Stage-1 value -> sensor signal 0..1 after exposure, gains, pedestal and
    // black balance, one table per channel.
    const double expose = t.exposureUs / 20000.0 * t.gain * t.light;
    // The tables follow the tone only: a frame whose slide moved reuses them.
    const bool tablesValid = tablesValid_ && t == tablesTone_;
    std::array<std::vector<float>, 3> &lin = linTable_;
    std::array<std::vector<uint16_t>, 4> &toneLut = toneTable_;
    for (int c = 0; c < 3 && !tablesValid; ++c) {
        lin[size_t(c)].resize(65536);
        const double k = expose * t.wb[size_t(c)] / kUnit;
        const double pedestal = t.blackLevel / full, bb = t.blackBalance[size_t(c)] / full;
        for (int a = 0; a < 65536; ++a) {
            // Light is clipped at saturation before the pedestal is added, and black balance comes
            // off last. With exposure 20000, gain, light and white balance at 1, k is 1 / 16384
            // and a = 8192 gives a signal of 0.5 before the pedestal.
            const double s = std::min(1.0, a * k) + pedestal;
            lin[size_t(c)][size_t(a)] = float(clamp01(std::min(1.0, s) - bb));
        }
    }
    // Signal -> output 0..65535 per channel (levels per channel; gray for monochrome).
    const double contrast = t.contrast >= 0 ? 1.0 + t.contrast / 64.0 : 1.0 + t.contrast / 300.0;
    // 100 is neutral. A gamma of 50 gives the exponent 2 and darker midtones; 180 gives about 0.56
    // and brighter ones.
    const double gammaExp = 100.0 / std::clamp(t.gamma, 20, 180);
    // Strength of a logarithmic curve that lifts the midtones and leaves 0 and 1 in place: with 4,
    // an input of 0.5 becomes log(3) / log(5), about 0.68; with 16, about 0.78.
    const double tmK = t.toneMapping == 1 ? 4.0 : t.toneMapping == 2 ? 16.0 : 0.0;
    for (int c = 0; c < 4 && !tablesValid; ++c) {
        toneLut[size_t(c)].resize(kToneSteps);
        const double lo = t.levelLow[size_t(c)] / 255.0;
        // The top stays at least one 8-bit level above the bottom, so the division by hi - lo
        // below cannot be by zero.
        const double hi = std::max(lo + 1.0 / 255.0, t.levelHigh[size_t(c)] / 255.0);
        for (int i = 0; i < kToneSteps; ++i) {
            double v = double(i) / (kToneSteps - 1);
            v = clamp01(v + t.brightness / 255.0);
            v = clamp01((v - 0.5) * contrast + 0.5);
            // The clamps before this matter: a negative base with a fractional exponent would give
            // a NaN.
            v = std::pow(v, gammaExp);
            if (tmK > 0)
                v = std::log1p(tmK * v) / std::log1p(tmK);
            v = clamp01((v - lo) / (hi - lo));
            toneLut[size_t(c)][size_t(i)] = uint16_t(std::lround(v * 65535.0));
        }
    }
    const bool matrix = !t.monochrome && (t.hue != 0 || t.saturation != 128);
    // Without a colour matrix each channel maps alone: one table from stage 1
    // straight to the output.
    const bool direct = !t.monochrome && !matrix;
    // Joins the two tables, so a sample costs one lookup. Signal 1.0 maps to index 16383, the
    // table's last.
    if (direct && !tablesValid)
        for (int c = 0; c < 3; ++c) {
            directTable_[size_t(c)].resize(65536);
            for (int a = 0; a < 65536; ++a)
                directTable_[size_t(c)][size_t(a)] =
                    toneLut[size_t(c)]
                           [size_t(double(lin[size_t(c)][size_t(a)]) * (kToneSteps - 1) + 0.5)];
        }
    tablesValid_ = true;
    tablesTone_ = t;
    // Hue turns the pair of colour differences by its angle and saturation scales it; 128 is a
    // factor of 1.
    const double sat = t.saturation / 128.0, hr = t.hue * kPi / 180.0;
    const double hc = std::cos(hr) * sat, hs = std::sin(hr) * sat;
    const int stride = rowBytes8(w);
    if (base8_.size() != size_t(stride) * h)
        base8_.assign(size_t(stride) * h, 0); // row padding stays 0
    const bool high = t.highBitDepth && bits > 8;
    // Left empty without deep output; renderFrame and the fuse test rely on that size.
    base16_.resize(high ? size_t(w) * h * 3 : 0);
    const int shift16 = 16 - bits;
    onRows(h, [&](int firstRow, int lastRow) {
        for (int y = firstRow; y < lastRow; ++y) {
            const uint16_t *src = seen().data() + size_t(y) * w * 3;
            uint8_t *d8 = base8_.data() + size_t(y) * stride;
            uint16_t *d16 = high ? base16_.data() + size_t(y) * w * 3 : nullptr;
            if (direct) {
                toneRow(src, d8, d16, w, shift16);
                continue;
            }
            for (int x = 0; x < w; ++x) {
                double r = lin[0][src[0]], g = lin[1][src[1]], b = lin[2][src[2]];
                src += 3;
                int lr = 0, lg = 1, lb = 2;
                if (t.monochrome) {
                    r = g = b = 0.299 * r + 0.587 * g + 0.114 * b;
                    lr = lg = lb = 3;
                } else if (matrix) {
                    // Red and blue are turned about the luma, then green is solved so that the
                    // luma stays what it was. Using the clamped red and blue makes that hold
                    // unless green itself has to be clamped. With no turn and a factor of 1 the
                    // colours come back unchanged.
                    const double yv = 0.299 * r + 0.587 * g + 0.114 * b;
                    const double cr = r - yv, cb = b - yv;
                    const double cr2 = cr * hc - cb * hs, cb2 = cr * hs + cb * hc;
                    r = clamp01(yv + cr2);
                    b = clamp01(yv + cb2);
                    g = clamp01((yv - 0.299 * r - 0.114 * b) / 0.587);
                }
                const uint16_t o[3] = {toneLut[size_t(lr)][size_t(r * (kToneSteps - 1) + 0.5)],
                                       toneLut[size_t(lg)][size_t(g * (kToneSteps - 1) + 0.5)],
                                       toneLut[size_t(lb)][size_t(b * (kToneSteps - 1) + 0.5)]};
                for (int c = 0; c < 3; ++c) {
                    d8[c] = uint8_t(o[c] >> 8);
                    if (d16)
                        d16[c] = uint16_t(o[c] >> shift16);
                }
                d8 += 3;
                if (d16)
                    d16 += 3;
            }
        }
    });
    return true;
}

// Returns false, with the buffers untouched, when a stage was cancelled. out8 needs a full stride
// per row, out16 three samples per pixel without padding; out16 may be null and is left alone when
// the tone has no deep output. The same frame number repeats the same noise.
bool SpecimenRenderer::renderFrame(uint32_t frameNumber, uint8_t *out8, uint16_t *out16)
{
    if (!ensureTone())
        return false;
    const int w = width(), h = height(), stride = rowBytes8(w);
    const int bits = std::clamp(tone_.bits, 8, 16);
    const bool noisy = tone_.noiseSigma > 0;
    // The second argument is one 8-bit level counted in deep steps: 16 at 12 bits.
    const noisepass::Levels levels =
        noisepass::normalLevels(tone_.noiseSigma, double(1 << (bits - 8)));
    const size_t row8 = size_t(w) * 3;
    const uint16_t top16 = uint16_t((1 << bits) - 1);
    const bool deep = out16 && !base16_.empty();
    const bool stream8 = size_t(stride) * h >= kStreamBytes;
    const bool stream16 = deep && row8 * 2 * h >= kStreamBytes;
    pool().run(h, kChunkRows, [&](int first, int last) {
        for (int y = first; y < last; ++y) {
            const uint8_t *src = base8_.data() + size_t(y) * stride;
            uint8_t *dst = out8 + size_t(y) * stride;
            // The draws of a row follow from the frame number, the row and the seed.
            const uint64_t seed = uint64_t(hash3(frameNumber, uint32_t(y), geometry_.seed)) << 32 |
                                  hash3(uint32_t(y), frameNumber, geometry_.seed + 1);
            if (noisy) {
                noisepass::add8(src, dst, row8, seed, levels, stream8);
                // The noise covers the row's samples alone, so the padding is cleared here; the
                // plain copy below brings base8_'s zeros along.
                std::memset(dst + row8, 0, size_t(stride) - row8);
            } else {
                std::memcpy(dst, src, size_t(stride));
            }
            if (!deep)
                continue;
            const uint16_t *s16 = base16_.data() + size_t(y) * row8;
            uint16_t *d16 = out16 + size_t(y) * row8;
            // The same seed and levels as for the 8-bit row, so both outputs draw their noise from
            // one source.
            if (noisy)
                noisepass::add16(s16, d16, row8, seed, levels, top16, stream16);
            else
                std::memcpy(d16, s16, row8 * 2);
        }
        // Run at the end of each chunk by the thread that wrote it, since writes past the caches
        // are not ordered with ordinary ones.
        noisepass::fence();
    });
    return true;
}

// An empty or inverted rectangle means the whole picture. One that lies outside does as well: at a
// width of 1000, left 1200 and right 1300 both clamp to 1000 and leave nothing.
SpecimenRect SpecimenRenderer::clampRect(SpecimenRect r) const
{
    const int w = width(), h = height();
    if (r.right <= r.left || r.bottom <= r.top)
        r = {0, 0, w, h};
    r.left = std::clamp(r.left, 0, w);
    r.right = std::clamp(r.right, 0, w);
    r.top = std::clamp(r.top, 0, h);
    r.bottom = std::clamp(r.bottom, 0, h);
    if (r.right <= r.left || r.bottom <= r.top)
        r = {0, 0, w, h};
    return r;
}

namespace {
// Sampling step so that a region contributes at most about 64K pixels.
int sampleStep(const SpecimenRect &r)
{
    const double n = double(r.right - r.left) * (r.bottom - r.top);
    // 4000 x 3000 pixels give the root of 183, cut to 13, and about 71,000 samples. The cut also
    // means that small regions are read in full: 500 x 500 gives 1.95, so a step of 1.
    return std::max(1, int(std::sqrt(n / 65536.0)));
}
} // namespace

// Mean 8-bit levels, 0..255, of the toned picture before noise. Zeros come back for an empty
// picture or a cancelled stage. One rectangle is remembered, compared after clamping, so different
// requests for the whole picture share it.
std::array<double, 3> SpecimenRenderer::meanOutput(SpecimenRect r)
{
    std::array<double, 3> sum{{0, 0, 0}};
    if (!ensureTone() || width() == 0 || height() == 0)
        return sum;
    r = clampRect(r);
    // Kept with the tone, as the histogram is: auto exposure asks every frame.
    if (meanValid_ && r.left == meanRect_.left && r.top == meanRect_.top &&
        r.right == meanRect_.right && r.bottom == meanRect_.bottom)
        return mean_;
    const int stride = rowBytes8(width()), step = sampleStep(r);
    size_t n = 0;
    for (int y = r.top; y < r.bottom; y += step)
        for (int x = r.left; x < r.right; x += step, ++n)
            for (int c = 0; c < 3; ++c)
                sum[size_t(c)] += base8_[size_t(y) * stride + size_t(x) * 3 + c];
    for (double &s : sum)
        s /= double(std::max<size_t>(n, 1));
    meanRect_ = r;
    mean_ = sum;
    meanValid_ = true;
    return sum;
}

// Stops before the tone, so exposure and gain do not show in it. Clear glass is near 1.0 in red,
// and a summing bin can bring it close to 4.
std::array<double, 3> SpecimenRenderer::meanLinear(SpecimenRect r)
{
    std::array<double, 3> sum{{0, 0, 0}};
    if (!ensureGeometry() || width() == 0 || height() == 0)
        return sum;
    r = clampRect(r);
    const int step = sampleStep(r);
    size_t n = 0;
    for (int y = r.top; y < r.bottom; y += step)
        for (int x = r.left; x < r.right; x += step, ++n)
            for (int c = 0; c < 3; ++c)
                sum[size_t(c)] += seen()[(size_t(y) * width() + x) * 3 + c] / kUnit;
    for (double &s : sum)
        s /= double(std::max<size_t>(n, 1));
    return sum;
}

// Applies the exposure of ensureTone's first table to the mean, in levels of the bit depth and
// without black balance. At 12 bits, a mean of 0.5 with all factors at 1 and black level 64 gives
// 0.5 * 4095 + 64 = 2111.5. Clipping acts on the mean, not on each pixel.
std::array<double, 3> SpecimenRenderer::meanSensor(SpecimenRect r)
{
    const std::array<double, 3> m = meanLinear(r);
    const double full = double((1 << std::clamp(tone_.bits, 8, 16)) - 1);
    const double expose = tone_.exposureUs / 20000.0 * tone_.gain * tone_.light;
    std::array<double, 3> out{};
    for (int c = 0; c < 3; ++c)
        out[size_t(c)] =
            (std::min(1.0, m[size_t(c)] * expose * tone_.wb[size_t(c)]) + tone_.blackLevel / full) *
            full;
    return out;
}

// Returns the member itself, which a later call may refill; after a cancelled stage it still holds
// the earlier counts. They come from sampled pixels, so they do not add up to the picture's size.
const std::array<std::array<uint32_t, 256>, 4> &SpecimenRenderer::histogram()
{
    if (!ensureTone() || !histogramDirty_)
        return histogram_;
    histogramDirty_ = false;
    for (auto &hist : histogram_)
        hist.fill(0);
    const int w = width(), h = height(), stride = rowBytes8(w);
    const int step = sampleStep({0, 0, w, h});
    for (int y = 0; y < h; y += step) {
        const uint8_t *p = base8_.data() + size_t(y) * stride;
        for (int x = 0; x < w; x += step) {
            const uint8_t *q = p + size_t(x) * 3;
            // Red, green and blue go to sets 3, 2 and 1, and luma to set 0. Its weights sum to
            // 1000, so white lands on 255 and the index stays in range.
            ++histogram_[3][q[0]];
            ++histogram_[2][q[1]];
            ++histogram_[1][q[2]];
            ++histogram_[0][(299 * q[0] + 587 * q[1] + 114 * q[2]) / 1000];
        }
    }
    return histogram_;
}
