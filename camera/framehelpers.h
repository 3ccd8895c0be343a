#pragma once

#include <QImage>

#include <cstdint>

// Small pixel helpers that bring frames into the common form: top-down rows, R, G, B
// byte order for 8-bit pixels, rows padded to 4 bytes.

// Bytes of one frame row of the given width and bit count (padded to 4 bytes).
int64_t frameRowBytes(int width, int bits);

// 24 RGB888, 32 RGB32, 64 RGBX64, anything else Invalid.
QImage::Format imageFormatForBits(int bits);

// A deep copy of a frame as an image of the given format. RGB32/ARGB32: the source
// rows are width x 3 bytes without padding, the fourth byte becomes 255.
// RGBX64/RGBA64: the source rows are width x 3 16-bit samples without padding, the
// fourth sample becomes 65535. Any other format reads the buffer with that format's
// standard 4-byte-aligned stride. Null pixels give a null image.
QImage frameToImage(const void *pixels, int width, int height, QImage::Format format);

// Exchanges the first and third component of every pixel (bits 24, 48 or 64),
// leaving row padding untouched; other bit counts do nothing.
void swapRedBlue(void *pixels, int width, int height, int bits);

// Shifts every colour sample left by 16 - bitDepth so its significant bits fill the
// 16-bit range: bitsPerPixel 48 (three samples a pixel) or 64 (four, the fourth kept).
// Nothing for bitDepth >= 16, bitDepth < 1, null samples or other pixel sizes.
void scaleToBitDepth(uint16_t *samples, int width, int height, int bitDepth, int bitsPerPixel);

// Mirrors every row left to right (3-byte pixels; nothing above 24 bits).
void mirrorRows(void *pixels, int width, int height, int bits);

// Exchanges row i with row height - 1 - i.
void flipRowsVertically(void *pixels, int width, int height, int bits);

// One pass from a 24-bit bottom-up BGR frame (rows padded to 4 bytes) to the common
// form, top-down RGB, into dst of the same row size. keepRowOrder leaves the rows
// as they are (the frame was already flipped); mirror reverses every row.
void bgrDibToRgb(const uint8_t *src, uint8_t *dst, int width, int height, bool keepRowOrder,
                 bool mirror);
