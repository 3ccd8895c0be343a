#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QVector>

#include <cstdint>

typedef struct tiff TIFF;

// Reads the structure of a (multi-page) TIFF file with libtiff and hands out the raw
// bytes of a frame's strips, undecoded. The image-open road uses it for TIFF files
// whose strips hold one JPEG stream: the strips of the first frame, joined in strip
// order, are decoded as JPEG.
//
// Bounds: a frame's strips are handed out only when every strip lies inside the file
// and all of them together are no larger than the file (and 4 GiB - 1); libtiff's own
// allocations are limited in proportion to the file's size. So nothing larger than
// the file is ever allocated for it, and readStripData never writes past the buffer
// it is given.
//
// One heap record per open file; the operations take the record (null allowed).
struct TiffStripReader
{
    // Opens a file; null when it cannot be read or is no TIFF file. A TIFF header
    // whose first frame libtiff cannot read gives a reader in the error state,
    // without frames.
    static TiffStripReader *open(const char *path);
    // The same for the bytes of a file held in memory (copied).
    static TiffStripReader *openMemory(const QByteArray &data);
    // 1 after an error, else 0; 1 for a null reader.
    static int hasError(const TiffStripReader *reader);
    // The text of the last error; empty when none.
    static QString lastErrorText(const TiffStripReader *reader);
    // The number of frames (directories) of the file, each counted once even when
    // the chain loops; 0 for a null reader.
    static int countFrames(TiffStripReader *reader);
    // The joined size of the current frame's strips; 0 for a null reader, a frame
    // without strips, or strips that do not lie within the file.
    static uint32_t stripDataSize(const TiffStripReader *reader);
    // Copies the current frame's strips back to back into out, which holds capacity
    // bytes (at least stripDataSize). Only chunky frames of more than one sample per
    // pixel are copied; for other layouts out is zeroed and no error is set. 1 on
    // success, 0 after an error.
    static int readStripData(TiffStripReader *reader, void *out, uint64_t capacity);
    // Moves to the next frame and reads its tags; at the end of the chain the error
    // "no more images in TIF file" is set.
    static void readFrameHeader(TiffStripReader *reader);
    // Closes the file and frees the record; nothing for a null reader.
    static void close(TiffStripReader *reader);

    // The image-open road: the first frame's joined strips decoded as one JPEG
    // stream, its declared size checked first; a null image when the file is no
    // such TIFF, with *error (when given) saying why when the stream was there but
    // could not be decoded. name is the file named in that text.
    static QImage readJpegImage(const QString &path);
    static QImage readJpegImage(TiffStripReader *reader, QString *error = nullptr,
                                const QString &name = QString());

    TIFF *file = nullptr;
    char lastError[1024] = {};
    int wasError = 0;
    uint8_t systemByteOrder = 2; // little-endian
    uint8_t fileByteOrder = 2;   // 2 "II", 1 "MM"
    uint64_t firstIfdOffset = 0;
    uint64_t fileSize = 0;

    // The current frame's tags.
    uint32_t width = 0;
    uint32_t height = 0;
    uint16_t compression = 1;
    uint32_t rowsPerStrip = 0;
    QVector<uint64_t> stripOffsets;
    QVector<uint64_t> stripByteCounts;
    uint32_t stripCount = 0;
    uint16_t samplesPerPixel = 1;
    uint32_t bitsPerSample = 0;
    uint16_t planarConfiguration = 1;
    uint16_t sampleFormat = 1;
    uint32_t imageLength = 0;
    uint8_t orientation = 1;
    uint8_t fillOrder = 1;
    uint32_t photometric = 1;
    uint8_t isTiled = 0;
    float xResolution = 1.0f;
    float yResolution = 1.0f;
    uint16_t resolutionUnit = 1;
    QByteArray imageDescription;
    // Every strip inside the file and the total no larger than it.
    bool stripsInFile = false;
    uint64_t stripTotal = 0;

    // Source of an in-memory file.
    QByteArray memory;
    uint64_t memoryPos = 0;
};
