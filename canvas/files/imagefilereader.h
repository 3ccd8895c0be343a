#pragma once

#include <QImage>
#include <QString>

class QIODevice;

// Opens still image files whatever they declare. The size a file declares is
// checked before anything is decoded (at most `maxPixels`, and what one image of
// the toolkit holds), on the toolkit's readers and on the TIFF strip reader's JPEG
// road alike; an empty, damaged, truncated or foreign file gives a message that
// names it. A JPEG whose decoder reported damage but recovered opens, with a
// warning.
class ImageFileReader
{
public:
    // 100 megapixels: five times a 20 MP still, room for stitched panoramas, and
    // at 8 bytes a pixel still within what one image holds.
    static constexpr qint64 maxPixels = 100LL * 1000 * 1000;

    struct Result
    {
        QImage image;  // null when the file could not be opened
        QString error; // why not (translated, names the file); empty on success
        // Set when the image opened although its decoder reported damage.
        QString warning;
    };

    static Result read(const QString &path);
    // Decodes data read from a device (used for the JPEG stream of TIFF strips)
    // with the same checks; name is the file named in the messages.
    static Result read(QIODevice *device, const QByteArray &format, const QString &name);

    // Whether an image of that size may be decoded.
    static bool sizeAllowed(qint64 width, qint64 height);
};
