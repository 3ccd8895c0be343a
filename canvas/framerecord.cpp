/*
 * Reads frame sizes and picture pointers out of SDK records and copies padded 24-bit rows into
 * QImage storage. copied() checks its input, allocates the image and hands it to copyRows(), which
 * takes the source stride from rowBytes().
 */
#include "canvas/framerecord.h"

#include "kelvo.h"

#include <cstddef>
#include <cstring>

namespace FrameRecord {

namespace {

// Read byte by byte, so that a record in any buffer is read without alignment
// or aliasing assumptions.
template <typename T> T field(const void *record, size_t offset)
{
    T value;
    std::memcpy(&value, static_cast<const uchar *>(record) + offset, sizeof(T));
    return value;
}

} // namespace

qint64 rowBytes(int width)
{
    // Width 5 needs 15 bytes: (120 + 31) >> 3 is 18, and clearing the low two bits gives 16. The
    // 64-bit product cannot overflow for a large width.
    return ((qint64(width) * 24 + 31) >> 3) & ~qint64(3);
}

Lent lent(ZenoImagePtr record)
{
    Lent out;
    if (!record)
        return out;
    const auto *size = field<const KelvoFrameSize *>(record, offsetof(SdkImageRecord, size));
    if (size) {
        out.width = size->width;
        out.height = size->height;
    }
    out.picture = field<const uchar *>(record, offsetof(SdkImageRecord, picture8));
    return out;
}

void copyRows(const uchar *data, int width, int height, QImage *image)
{
    if (!data || width <= 0 || height <= 0)
        return;
    const qint64 src = rowBytes(width);
    const qint64 dst = image->bytesPerLine();
    const size_t pixels = size_t(width) * 3;
    if (dst == src) {
        // The last row counts without its padding, so the buffer may end at the last pixel.
        std::memcpy(image->bits(), data, size_t(src * (height - 1)) + pixels);
        return;
    }
    for (int y = 0; y < height; ++y)
        std::memcpy(image->scanLine(y), data + src * y, pixels);
}

QImage copied(const void *data, int width, int height)
{
    if (!data || width <= 0 || height <= 0)
        return QImage();
    QImage image(width, height, QImage::Format_RGB888);
    if (!image.isNull())
        copyRows(static_cast<const uchar *>(data), width, height, &image);
    return image;
}

} // namespace FrameRecord
