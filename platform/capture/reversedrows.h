#pragma once

#include <cstddef>
#include <cstdint>

// Colour conversions of whole frames in one pass over memory: bands of rows are
// converted into a small buffer that stays in the cache, then written to their place
// in the output, mirrored left to right and in reverse row order on request
// (bottom-up frames to top-down and back). A frame of a few megapixels is converted
// on the calling thread; larger ones are split over a few of OpenCV's workers.
// code is an OpenCV colour-conversion code; srcType and dstType the OpenCV types of
// a pixel of each side.
void convertRowBands(const uint8_t *src, size_t srcStride, int srcType, uint8_t *dst,
                     size_t dstStride, int dstType, int width, int height, int code,
                     bool reverseRows, bool mirror);

// convertRowBands with the output rows in reverse order and no mirror.
void convertRowsReversed(const uint8_t *src, size_t srcStride, int srcType, uint8_t *dst,
                         size_t dstStride, int dstType, int width, int height, int code);
