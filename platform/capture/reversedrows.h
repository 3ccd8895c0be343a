#pragma once

#include <cstddef>
#include <cstdint>

// A colour conversion whose output rows come in reverse order (bottom-up frames to
// top-down and back) in one pass over memory: bands of rows are converted into a
// small buffer that stays in the cache, then written to their mirrored place;
// bands run on OpenCV's worker threads. code is an OpenCV colour-conversion code;
// srcType and dstType the OpenCV types of a pixel of each side.
void convertRowsReversed(const uint8_t *src, size_t srcStride, int srcType, uint8_t *dst,
                         size_t dstStride, int dstType, int width, int height, int code);
