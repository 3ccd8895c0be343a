/*
 * Splits interleaved pixels into one plane per channel and has CFITSIO write the planes one after
 * another into a newly created file. Image input is first packed into a buffer without row
 * padding, then takes the same path as raw pixels: argument checks, choice of CFITSIO codes, then
 * a typed plane writer picked by sample size. One CFITSIO status runs through the image setup and
 * the plane writes; once it is nonzero the later calls do nothing, so it is tested only after the
 * last plane.
 */
#include "canvas/files/kvfitswriter.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <fitsio.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

struct FitsType
{
    int bitpix;   // image type given to CFITSIO
    int dataType; // element type of the planes handed to CFITSIO
    int bytes;    // size of one input sample
};

FitsType fitsTypeFor(int bitpix)
{
    switch (bitpix) {
    case 16:
        // FITS integers of 16 bits are signed, so CFITSIO shifts each value by 32768: a sample of
        // 40000 is stored as 7232.
        return {USHORT_IMG, TUSHORT, 2};
    case 32:
        // LONG_IMG means 32 bits in the file. TINT matches the int32_t planes in memory, where
        // TLONG would follow the platform's long, 8 bytes on 64-bit Linux.
        return {LONG_IMG, TINT, 4};
    case 64:
        return {LONGLONG_IMG, TLONGLONG, 8};
    case -32:
        return {FLOAT_IMG, TFLOAT, 4};
    case -64:
        return {DOUBLE_IMG, TDOUBLE, 8};
    default:
        return {BYTE_IMG, TBYTE, 1};
    }
}

// Plane c receives elements c, c + channels, c + 2 x channels, ... of the source.
template <typename T>
void deinterleave(const T *src, std::vector<std::vector<T>> &planes, size_t pixels, int channels)
{
    for (int c = 0; c < channels; ++c) {
        T *dst = planes[c].data();
        const T *s = src + c;
        size_t i = 0;
        // Runs while four whole pixels remain. With 10 pixels it stops at i = 8 and the next loop
        // copies the last two.
        for (; i + 4 <= pixels; i += 4, s += 4 * channels) {
            dst[i] = s[0];
            dst[i + 1] = s[channels];
            dst[i + 2] = s[2 * channels];
            dst[i + 3] = s[3 * channels];
        }
        for (; i < pixels; ++i, s += channels)
            dst[i] = *s;
    }
}

template <typename T>
int writePlanes(fitsfile *file, int dataType, const void *pixels, int width, int height,
                int channels, int *status)
{
    // Widened before multiplying, so a large image does not overflow int.
    const size_t count = size_t(width) * size_t(height);
    std::vector<std::vector<T>> planes(static_cast<size_t>(channels), std::vector<T>(count));
    deinterleave(static_cast<const T *>(pixels), planes, count, channels);
    for (int k = 1; k <= channels; ++k) {
        // FITS coordinates start at 1, in the order column, row, plane. From there the write runs
        // on across row ends and fills the whole plane in one call.
        LONGLONG first[3] = {1, 1, k};
        fits_write_pixll(file, dataType, first, LONGLONG(count), planes[size_t(k - 1)].data(),
                         status);
    }
    return *status;
}

} // namespace

bool saveFits(const char *path, int width, int height, const void *pixels, int channels, int bitpix)
{
    if (!pixels || !path || !*path || width <= 0 || height <= 0)
        return false;
    if (channels != 1 && channels != 3 && channels != 4)
        return false;

    // CFITSIO skips leading blanks even for literal names; an absolute path never
    // starts with one.
    const QByteArray literal =
        QFile::encodeName(QFileInfo(QFile::decodeName(path)).absoluteFilePath());
    // FLEN_FILENAME counts the terminating zero, so a name of exactly that many bytes is already
    // too long.
    if (literal.size() >= FLEN_FILENAME)
        return false;

    const FitsType type = fitsTypeFor(bitpix);
    int status = 0;
    fitsfile *file = nullptr;
    // The disk-file form takes the name as it stands: no "!" overwrite, no "[...]"
    // filters, no URL or compression forms.
    fits_create_diskfile(&file, literal.constData(), &status);
    // Creation also fails when the name exists, so nothing is removed here: the file on disk may
    // be an earlier one.
    if (!file) {
        fits_report_error(stderr, status);
        return false;
    }
    long naxes[3] = {width, height, channels};
    // With one channel only the first two entries of naxes are read.
    fits_create_img(file, type.bitpix, channels > 2 ? 3 : 2, naxes, &status);
    switch (type.bytes) {
    case 1:
        writePlanes<uint8_t>(file, type.dataType, pixels, width, height, channels, &status);
        break;
    case 2:
        writePlanes<uint16_t>(file, type.dataType, pixels, width, height, channels, &status);
        break;
    case 4:
        // int32_t and float share a size, so the element type decides between them.
        if (type.dataType == TFLOAT)
            writePlanes<float>(file, type.dataType, pixels, width, height, channels, &status);
        else
            writePlanes<int32_t>(file, type.dataType, pixels, width, height, channels, &status);
        break;
    default:
        if (type.dataType == TDOUBLE)
            writePlanes<double>(file, type.dataType, pixels, width, height, channels, &status);
        else
            writePlanes<LONGLONG>(file, type.dataType, pixels, width, height, channels, &status);
        break;
    }
    const bool written = status == 0;
    // Closing releases the handle even after an earlier error. Buffered data may reach the disk
    // only now, so the close can fail after every write succeeded.
    int closeStatus = status;
    fits_close_file(file, &closeStatus);
    if (closeStatus != 0)
        fits_report_error(stderr, closeStatus);
    if (!written || closeStatus != 0) {
        // The file was created by this call, so a half-written one is removed
        // rather than left behind under a name the user will take for a picture.
        QFile::remove(QFile::decodeName(literal));
        return false;
    }
    return true;
}

bool saveFitsImage(const QString &path, const QImage &image)
{
    if (image.isNull())
        return false;
    const QByteArray name = QFile::encodeName(path);
    const int w = image.width();
    const int h = image.height();
    if (image.format() == QImage::Format_RGBX64 || image.format() == QImage::Format_RGBA64) {
        std::vector<uint16_t> packed(size_t(w) * size_t(h) * 4);
        for (int y = 0; y < h; ++y)
            std::memcpy(packed.data() + size_t(y) * size_t(w) * 4, image.constScanLine(y),
                        size_t(w) * 8);
        return saveFits(name.constData(), w, h, packed.data(), 4, 16);
    }
    // Alpha is dropped here, and 16-bit grayscale is reduced to 8 bits.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    std::vector<uint8_t> packed(size_t(w) * size_t(h) * 3);
    // Copied row by row because QImage aligns scan lines to 4 bytes: at width 5 a row holds 15
    // bytes of pixels but occupies 16.
    for (int y = 0; y < h; ++y)
        std::memcpy(packed.data() + size_t(y) * size_t(w) * 3, rgb.constScanLine(y), size_t(w) * 3);
    return saveFits(name.constData(), w, h, packed.data(), 3, 8);
}
