// The per-frame pass of the simulated sensor: a prepared picture plus signed noise
// read from a table, saturated to the picture's range. Plain array code with vector
// versions chosen at run time; large outputs are written past the caches, as a copy
// of that size would be.
#pragma once

#include <cstddef>
#include <cstdint>

namespace noisepass {

// dst[i] = clamp(src[i] + noise[i], 0, 255).
void add8(const uint8_t *src, const int8_t *noise, uint8_t *dst, size_t count, bool stream);
// dst[i] = clamp(src[i] + noise[i], 0, top).
void add16(const uint16_t *src, const int16_t *noise, uint16_t *dst, size_t count, uint16_t top,
           bool stream);
// Makes the streamed writes of this thread visible before it reports its rows done.
void fence();

} // namespace noisepass
