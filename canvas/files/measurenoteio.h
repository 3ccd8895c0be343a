#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

class KvShape;
class QImage;

// The measurements stored inside a saved PNG, JPEG or TIFF image, and painted into
// one. Layer mode keeps the pixels clean and stores the shapes with the resolution
// as a binary record in the file's Exif MakerNote (little-endian, packed, with an
// MD5 digest over its body); opening the file rebuilds editable shapes. Burn mode
// paints the shapes into the pixels. The overlay text is painted in both modes.
//
// The MakerNote value is a 16-byte note tag followed by the record:
//   record tag (16), MD5 of the bytes from offset 32 to the end (16), int32 total
//   length, then the body: a 156-byte header (resolution at 12, shape count at 20)
//   and one record per shape, each a 197-byte header (size, kind, geometry, pen,
//   colour, class code, label offset) and a payload that depends on the kind.
// The cross lines are never stored. A record read from a file is outside input:
// every length and count is checked against the bytes there are, and a record whose
// tag, length or digest is wrong gives no shapes.
//
// It holds no state; one instance exists per process.
class MeasureNoteIo
{
public:
    static MeasureNoteIo *instance();

    // The MakerNote value (note tag and record) of the shapes and the resolution;
    // empty when there is nothing to store (no shapes, no resolution above 0).
    QByteArray makerNote(double resolution, const QList<KvShape *> &shapes) const;
    // Stores the record in the image file at path, which the caller has just
    // written; without shapes and without a resolution above 0 the file is left
    // with no record at all. False when the file cannot carry it (a format without
    // Exif, a record too large for a JPEG segment, an unreadable file); the file
    // then stays as it was.
    bool write(const QString &path, const double &resolution, const QList<KvShape *> &shapes) const;
    // New shapes owned by the caller, with *resolution set from the record; an empty
    // list and *resolution unchanged when the file has no valid record. *damaged
    // tells a record (or metadata) that is there but unreadable from none at all.
    QList<KvShape *> read(const QString &path, double *resolution, bool *damaged = nullptr) const;

    // The record (without the note tag) of the shapes and the resolution.
    QByteArray serialize(const QList<KvShape *> &shapes, double resolution) const;
    // The shapes of a record; *resolution is set when the record is valid, even
    // when it holds no shapes.
    // *valid (when given) is true when the record's tag, length and digest hold.
    QList<KvShape *> parse(const char *buffer, int length, double *resolution,
                           bool *valid = nullptr) const;
    QList<KvShape *> parse(const QByteArray &record, double *resolution) const
    {
        return parse(record.constData(), record.size(), resolution);
    }
    // Length of the record's body for the shapes.
    int recordSize(const QList<KvShape *> &shapes) const;

    // Paints the shapes into the image at paint offset 0, deselected, the
    // calibration line and unknown types left out.
    void burnShapes(const QList<KvShape *> &shapes, QImage *image) const;
    // Paints the text into the image, bold, 20 pixels high, dark green, aligned to
    // the right and bottom 20 pixels in from the edges.
    void burnWatermark(const QString &text, QImage *image) const;

    // The 16 bytes in front of the record in the MakerNote, and the record's own tag.
    static QByteArray noteTag();
    static QByteArray recordTag();

private:
    MeasureNoteIo();
};
