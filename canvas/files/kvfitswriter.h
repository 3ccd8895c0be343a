#pragma once

#include <QString>

class QImage;

// Writes one image as a new FITS file: every channel of the interleaved pixels
// becomes one plane (NAXIS 3 with NAXIS3 = channels for more than two channels,
// else NAXIS 2). Plane k holds channel k - 1; the first input row is the first FITS
// row. Pixels are tightly packed (no row padding), each sample of the type bitpix
// names: 8 (and any unlisted value) 8-bit unsigned, 16 16-bit unsigned (stored with
// BZERO 32768 so every value keeps its true meaning), 32 32-bit signed, 64 64-bit
// signed, -32 float, -64 double. Channels 1, 3 or 4.
//
// The path is a plain file name: no part of it is read as CFITSIO's extended
// file-name syntax, so brackets, parentheses or a leading "!" in a folder or prefix
// stay literal. Existing files are never replaced. True when the file was written
// completely; CFITSIO's message for a failure goes to the standard error stream.
bool saveFits(const char *path, int width, int height, const void *pixels, int channels,
              int bitpix);

// saveFits of an image: RGBX64 and RGBA64 images as four 16-bit channels, every other
// format as three 8-bit channels (converted to RGB888), rows packed without padding.
bool saveFitsImage(const QString &path, const QImage &image);
