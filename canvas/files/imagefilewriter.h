#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// Writes still images as PNG, TIFF, JPEG or BMP, whole or not at all.
//
// The file is written beside the target under a passing name: PNG through libpng
// (zlib level `pngCompressionLevel`, one filter for all rows), TIFF through libtiff
// (uncompressed strips), the other formats through the toolkit's writers at
// quality 100. 16-bit images stay 16-bit
// in PNG and TIFF; grayscale images carry no colour profile. The standard
// resolution fields (PNG pHYs, TIFF XResolution/YResolution, JFIF density, BMP
// pixels per metre) carry the calibration in pixels per metre when there is one,
// and no physical size where the format allows when there is none. A MakerNote
// value, when given, is stored in the Exif data of the new file (in an eXIf chunk
// for PNG) and read back; only then does the new file take the old one's place, in
// one step, so a failed or refused save leaves what was on disk as it was.
class ImageFileWriter
{
public:
    enum class Failure
    {
        None,
        // The format cannot encode the image, or the suffix names no known format.
        Encode,
        // The MakerNote does not fit in what the format's Exif segment holds.
        NoteTooLarge,
        // The format has no Exif data to carry a MakerNote.
        NoteUnsupported,
        // The file could not be written (folder missing, no permission, disk full).
        Write
    };

    // The zlib level PNG files are written with: the fastest one. On a 20 MP
    // camera still it writes in about half the time of level 3 and a fifth of
    // level 6, for files 7 % and 20 % larger (bench_imagefiles).
    static constexpr int pngCompressionLevel = 1;
    // What a JPEG's Exif segment can hold at most (its 16-bit length, less the
    // segment's own header).
    static constexpr int jpegExifLimit = 65533;

    // Writes image to path in the format of the path's suffix. resolution is in
    // pixels per metre (0 or less: no calibration). makerNote is stored as the
    // file's Exif MakerNote when not empty.
    static bool save(const QString &path, const QImage &image, double resolution,
                     const QByteArray &makerNote = QByteArray(), Failure *failure = nullptr);

    // The encoded file without the MakerNote; empty on failure. format is the
    // lower-case suffix ("png", "tif", "jpg", ...).
    static QByteArray encode(const QImage &image, const QByteArray &format, double resolution);
    // Stores makerNote in the Exif data of the encoded file bytes (the file's other
    // metadata kept) and reads it back; false, bytes unchanged, when it is not there
    // whole afterwards. The library stores at most about 64 kB this way in JPEG and
    // PNG files; save() writes PNG's in a chunk of its own, whole.
    static bool embedMakerNote(QByteArray &bytes, const QByteArray &makerNote);

    // The MakerNote of encoded file bytes as the Exif library reads it; empty when
    // there is none.
    static QByteArray makerNoteOf(const QByteArray &bytes);

    // The format of a path's suffix: "png", "tif", "jpg", "bmp", ...; "tiff" gives
    // "tif", "jpeg" gives "jpg"; lower case.
    static QByteArray formatOf(const QString &path);
};
