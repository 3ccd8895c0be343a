// The per-frame pass of the simulated sensor: a prepared picture plus noise,
// saturated to the picture's range. The noise is drawn, sample by sample, from
// sixteen equally likely levels by a small generator seeded per row, so a frame reads
// nothing but its picture; the 16-bit picture gets the same draws as the 8-bit one, in
// its own scale. Vector versions are chosen at run time; large outputs are written
// past the caches, as a copy of that size would be.
#pragma once

#include <cstddef>
#include <cstdint>

namespace noisepass {

// Noise values in the 8-bit scale and in the scale of the 16-bit picture.
struct Levels
{
    int8_t eight[16];
    int16_t deep[16];
};

// Levels of a normal noise of sigma (8-bit units); deep values are scale times larger.
Levels normalLevels(double sigma, double scale);

// dst[i] = clamp(src[i] + eight[draw i], 0, 255).
void add8(const uint8_t *src, uint8_t *dst, size_t count, uint64_t seed, const Levels &levels,
          bool stream);
// dst[i] = clamp(src[i] + deep[draw i], 0, top), with the draws of add8 for that seed.
void add16(const uint16_t *src, uint16_t *dst, size_t count, uint64_t seed, const Levels &levels,
           uint16_t top, bool stream);
// Makes the streamed writes of this thread visible before it reports its rows done.
void fence();
// Off: the plain code even where vector code could run (it gives the same pixels).
void useVectorCode(bool on);

} // namespace noisepass
