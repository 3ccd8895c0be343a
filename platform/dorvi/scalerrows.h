// Rows for libswscale to write into. Its vector code writes whole blocks of
// pixels, so a row whose width is not a multiple of the block gets bytes past its
// end (24 for a width 8 above a multiple of 16, in 4:2:0 and 4:2:2): a buffer
// sized exactly by the picture is overrun at its last row. The scaler writes into
// rows rounded up to 64 pixels, with slack behind the last row.
#pragma once

#include <cstddef>

namespace scalerrows {

// Bytes of one 24-bit row for the scaler: whole blocks of 64 pixels.
inline int alignedRowBytes(int width)
{
    return ((width + 63) & ~63) * 3;
}

// Bytes behind the last row.
constexpr size_t slack = 256;

// Bytes of a picture of height rows of alignedRowBytes (width), with the slack.
inline size_t pictureBytes(int width, int height)
{
    return size_t(alignedRowBytes(width)) * size_t(height) + slack;
}

} // namespace scalerrows
