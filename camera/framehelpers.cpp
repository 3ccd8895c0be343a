/*
 * Turns raw camera frames into the common pixel form and copies them into QImage objects.
 * swapRedBlue, mirrorRows and flipRowsVertically work in place and step between rows by the padded
 * size frameRowBytes returns, whereas scaleToBitDepth and the expanding cases of frameToImage read
 * the samples as one unpadded run. bgrDibToRgb changes colour order, row order and mirroring in a
 * single pass between two buffers. The functions share no state, and correct buffer sizes are the
 * caller's duty, since just pointers and dimensions come in.
 */
#include "camera/framehelpers.h"

#include "platform/capture/reversedrows.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstring>
#include <vector>

int64_t frameRowBytes(int width, int bits)
{
    if (width <= 0 || bits <= 0)
        return 0;
    // Rounds up to a multiple of 4 bytes: 5 pixels of 24 bits give 120 + 31 = 151, 151 >> 3 = 18,
    // and clearing the low two bits leaves 16 for 15 bytes of pixels. The cast precedes the
    // product so that it is not formed in int.
    return ((int64_t(width) * bits + 31) >> 3) & ~int64_t(3);
}

QImage::Format imageFormatForBits(int bits)
{
    switch (bits) {
    case 24:
        return QImage::Format_RGB888;
    case 32:
        return QImage::Format_RGB32;
    case 64:
        return QImage::Format_RGBX64;
    default:
        return QImage::Format_Invalid;
    }
}

QImage frameToImage(const void *pixels, int width, int height, QImage::Format format)
{
    if (!pixels || width <= 0 || height <= 0 || format == QImage::Format_Invalid)
        return QImage();
    switch (format) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32: {
        QImage image(width, height, format);
        const uint8_t *src = static_cast<const uint8_t *>(pixels);
        for (int y = 0; y < height; ++y) {
            QRgb *dst = reinterpret_cast<QRgb *>(image.scanLine(y));
            // src runs on across row ends, while scanLine looks up each destination row because
            // QImage aligns its own rows.
            for (int x = 0; x < width; ++x, src += 3)
                dst[x] = qRgba(src[0], src[1], src[2], 255);
        }
        return image;
    }
    case QImage::Format_RGBX64:
    case QImage::Format_RGBA64: {
        QImage image(width, height, format);
        const uint16_t *src = static_cast<const uint16_t *>(pixels);
        for (int y = 0; y < height; ++y) {
            uint16_t *dst = reinterpret_cast<uint16_t *>(image.scanLine(y));
            for (int x = 0; x < width; ++x, src += 3, dst += 4) {
                dst[0] = src[0];
                dst[1] = src[1];
                dst[2] = src[2];
                dst[3] = 0xFFFF;
            }
        }
        return image;
    }
    default:
        // The constructor merely wraps the caller's memory; copy() gives the image its own pixels,
        // so it stays valid when the buffer is reused or freed.
        return QImage(static_cast<const uchar *>(pixels), width, height, format).copy();
    }
}

void swapRedBlue(void *pixels, int width, int height, int bits)
{
    if (!pixels || width <= 0 || height <= 0)
        return;
    const int64_t row = frameRowBytes(width, bits);
    uint8_t *base = static_cast<uint8_t *>(pixels);
    switch (bits) {
    case 24:
        for (int y = 0; y < height; ++y) {
            uint8_t *p = base + y * row;
            for (int x = 0; x < width; ++x, p += 3)
                std::swap(p[0], p[2]);
        }
        break;
    case 48:
    case 64: {
        // Both layouts hold 16-bit samples, so p advances by samples, not bytes, and a fourth
        // sample stays where it is.
        const int step = bits == 48 ? 3 : 4;
        for (int y = 0; y < height; ++y) {
            uint16_t *p = reinterpret_cast<uint16_t *>(base + y * row);
            for (int x = 0; x < width; ++x, p += step)
                std::swap(p[0], p[2]);
        }
        break;
    }
    default:
        break;
    }
}

void scaleToBitDepth(uint16_t *samples, int width, int height, int bitDepth, int bitsPerPixel)
{
    if (!samples || bitDepth >= 16 || bitDepth < 1 || width <= 0 || height <= 0)
        return;
    // A 12-bit sample moves up by 4, so 0x0FFF becomes 0xFFF0; the cast drops whatever lies above
    // the stated depth.
    const int shift = 16 - bitDepth;
    const size_t pixels = size_t(width) * size_t(height);
    if (bitsPerPixel == 48) {
        const size_t n = pixels * 3;
        for (size_t i = 0; i < n; ++i)
            samples[i] = uint16_t(samples[i] << shift);
    } else if (bitsPerPixel == 64) {
        for (size_t i = 0; i < pixels; ++i, samples += 4) {
            samples[0] = uint16_t(samples[0] << shift);
            samples[1] = uint16_t(samples[1] << shift);
            samples[2] = uint16_t(samples[2] << shift);
        }
    }
}

void mirrorRows(void *pixels, int width, int height, int bits)
{
    if (!pixels || bits > 24 || width <= 0 || height <= 0)
        return;
    const int64_t row = frameRowBytes(width, bits);
    uint8_t *base = static_cast<uint8_t *>(pixels);
    for (int y = 0; y < height; ++y) {
        uint8_t *p = base + y * row;
        // Stops at the middle, or each pair would be swapped back: width 5 swaps 0 with 4 and 1
        // with 3, and pixel 2 stays.
        for (int j = 0; j < width / 2; ++j) {
            uint8_t *a = p + 3 * j;
            uint8_t *b = p + 3 * (width - 1 - j);
            std::swap(a[0], b[0]);
            std::swap(a[1], b[1]);
            std::swap(a[2], b[2]);
        }
    }
}

void flipRowsVertically(void *pixels, int width, int height, int bits)
{
    if (!pixels || width <= 0 || height <= 1)
        return;
    const int64_t row = frameRowBytes(width, bits);
    if (row <= 0)
        return;
    uint8_t *base = static_cast<uint8_t *>(pixels);
    std::vector<uint8_t> tmp(static_cast<size_t>(row));
    // An odd height leaves the middle row in place; whole strides move, padding included.
    for (int i = 0; i < height / 2; ++i) {
        uint8_t *a = base + i * row;
        uint8_t *b = base + (height - 1 - i) * row;
        std::memcpy(tmp.data(), a, size_t(row));
        std::memcpy(a, b, size_t(row));
        std::memcpy(b, tmp.data(), size_t(row));
    }
}

void bgrDibToRgb(const uint8_t *src, uint8_t *dst, int width, int height, bool keepRowOrder,
                 bool mirror)
{
    if (!src || !dst || width <= 0 || height <= 0)
        return;
    // Colour order, row order and mirror together in one pass over the frame.
    const size_t row = size_t(frameRowBytes(width, 24));
    convertRowBands(src, row, CV_8UC3, dst, row, CV_8UC3, width, height, cv::COLOR_BGR2RGB,
                    !keepRowOrder, mirror);
}
