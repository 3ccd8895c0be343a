#pragma once

#include <QImage>
#include <QtGlobal>

typedef struct SdkImageRecord *ZenoImagePtr;

// The frames the canvases take: 8-bit RGB, top-down, each row padded to 4 bytes,
// either as raw data or lent by the camera library in its frame record (size and
// picture through pointers). Pure functions; the caller owns every lock.
namespace FrameRecord {

// Bytes of one row of a frame of that width.
qint64 rowBytes(int width);

// What a record lends: the 8-bit picture and its size. A missing record or size
// gives 0 x 0, a missing picture a null picture.
struct Lent
{
    const uchar *picture = nullptr;
    int width = 0;
    int height = 0;
};
Lent lent(ZenoImagePtr record);

// Copies the pixels of a width x height frame into image, an RGB888 image of
// that size (the rows' padding is not read).
void copyRows(const uchar *data, int width, int height, QImage *image);
// A new RGB888 image holding a copy of the frame; null without data or size.
QImage copied(const void *data, int width, int height);

} // namespace FrameRecord
