// A TIFF file opened from disk is outside input: whatever its directories and strip
// tables say, the reader must finish without reading or writing past a buffer and
// without allocating more than the file's size for its strips.
#include "canvas/files/tiffstripreader.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    TiffStripReader *r = TiffStripReader::openMemory(bytes);
    if (!r)
        return 0;
    TiffStripReader::countFrames(r);
    // The first few frames, as the image road reads the first.
    for (int frame = 0; frame < 4 && !TiffStripReader::hasError(r); ++frame) {
        const uint32_t n = TiffStripReader::stripDataSize(r);
        if (n > size)
            __builtin_trap(); // a strip total beyond the file was handed out
        QByteArray strips(int(n), '\0');
        TiffStripReader::readStripData(r, strips.data(), uint64_t(strips.size()));
        TiffStripReader::readFrameHeader(r);
    }
    TiffStripReader::close(r);
    return 0;
}
