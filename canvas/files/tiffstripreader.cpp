#include "canvas/files/tiffstripreader.h"

#include "canvas/files/imagefilereader.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>

#include <tiffio.h>

#include <cstdarg>
#include <cstring>

namespace {

const char noMoreImages[] = "no more images in TIF file";
const char notRecognized[] = "TIFF format not recognized";
const char stripIncomplete[] =
    "the TIFF reader was unable to read all necessary data from the strip!";
const char sampleSizesDiffer[] =
    "this library does not support different sample sizes in a single frame";

void setError(TiffStripReader *r, const char *text)
{
    r->wasError = 1;
    qstrncpy(r->lastError, text, sizeof(r->lastError));
}

void clearError(TiffStripReader *r)
{
    r->wasError = 0;
    r->lastError[0] = '\0';
}

// libtiff reports through the handle's own handlers: nothing goes to the standard
// error stream. A BitsPerSample whose values differ per sample makes libtiff refuse
// the frame; that refusal keeps this reader's own message.
int onLibError(TIFF *, void *user, const char *, const char *fmt, va_list)
{
    auto *r = static_cast<TiffStripReader *>(user);
    if (r && fmt && std::strstr(fmt, "different values per sample"))
        qstrncpy(r->lastError, sampleSizesDiffer, sizeof(r->lastError));
    return 1;
}

int onLibWarning(TIFF *, void *, const char *, const char *, va_list)
{
    return 1;
}

// "II" with 42 (or 43, the large form) little-endian, or "MM" with it big-endian.
bool looksLikeTiff(const QByteArray &head)
{
    if (head.size() < 4)
        return false;
    const auto b = reinterpret_cast<const unsigned char *>(head.constData());
    if (b[0] == 'I' && b[1] == 'I')
        return b[3] == 0 && (b[2] == 42 || b[2] == 43);
    if (b[0] == 'M' && b[1] == 'M')
        return b[2] == 0 && (b[3] == 42 || b[3] == 43);
    return false;
}

// In-memory file for libtiff's client interface.
tmsize_t memRead(thandle_t h, void *buf, tmsize_t size)
{
    auto *r = static_cast<TiffStripReader *>(h);
    const uint64_t total = uint64_t(r->memory.size());
    if (size <= 0 || r->memoryPos >= total)
        return 0;
    const uint64_t n = qMin<uint64_t>(uint64_t(size), total - r->memoryPos);
    std::memcpy(buf, r->memory.constData() + r->memoryPos, size_t(n));
    r->memoryPos += n;
    return tmsize_t(n);
}

tmsize_t memWrite(thandle_t, void *, tmsize_t)
{
    return -1;
}

toff_t memSeek(thandle_t h, toff_t off, int whence)
{
    auto *r = static_cast<TiffStripReader *>(h);
    const uint64_t total = uint64_t(r->memory.size());
    uint64_t base = 0;
    if (whence == SEEK_CUR)
        base = r->memoryPos;
    else if (whence == SEEK_END)
        base = total;
    // libtiff passes offsets as unsigned; a negative step wraps, so the sum does too.
    r->memoryPos = base + off;
    return r->memoryPos;
}

int memClose(thandle_t)
{
    return 0;
}

toff_t memSize(thandle_t h)
{
    return toff_t(static_cast<TiffStripReader *>(h)->memory.size());
}

int memMap(thandle_t, void **, toff_t *)
{
    return 0;
}

void memUnmap(thandle_t, void *, toff_t) {}

// libtiff's single allocations stay in proportion to the file: its directory arrays
// hold at most a few values per byte of the file.
TIFFOpenOptions *makeOptions(TiffStripReader *r)
{
    TIFFOpenOptions *opts = TIFFOpenOptionsAlloc();
    const uint64_t limit = qMax<uint64_t>(r->fileSize * 8, uint64_t(1) << 20);
    TIFFOpenOptionsSetMaxSingleMemAlloc(opts, tmsize_t(limit));
    TIFFOpenOptionsSetErrorHandlerExtR(opts, onLibError, r);
    TIFFOpenOptionsSetWarningHandlerExtR(opts, onLibWarning, r);
    return opts;
}

template <typename T> void fieldOr(TIFF *t, ttag_t tag, T *out)
{
    T v{};
    if (TIFFGetField(t, tag, &v) == 1)
        *out = v;
}

// The frame fields' values before a frame is read.
void resetFrame(TiffStripReader *r)
{
    r->width = r->height = r->imageLength = r->rowsPerStrip = r->bitsPerSample = 0;
    r->stripCount = 0;
    r->compression = 1;
    r->samplesPerPixel = 1;
    r->planarConfiguration = 1;
    r->sampleFormat = 1;
    r->orientation = 1;
    r->fillOrder = 1;
    r->photometric = 1;
    r->isTiled = 0;
    r->xResolution = r->yResolution = 1.0f;
    r->resolutionUnit = 1;
    r->stripOffsets.clear();
    r->stripByteCounts.clear();
    r->imageDescription.clear();
    r->stripsInFile = false;
    r->stripTotal = 0;
}

// The tags of the current directory into the frame fields, after the defaults.
void loadFrame(TiffStripReader *r)
{
    resetFrame(r);
    TIFF *t = r->file;
    if (!t)
        return;

    fieldOr(t, TIFFTAG_IMAGEWIDTH, &r->width);
    fieldOr(t, TIFFTAG_IMAGELENGTH, &r->imageLength);
    r->height = r->imageLength;
    uint16_t v16 = 0;
    if (TIFFGetField(t, TIFFTAG_BITSPERSAMPLE, &v16) == 1)
        r->bitsPerSample = v16;
    fieldOr(t, TIFFTAG_COMPRESSION, &r->compression);
    if (TIFFGetField(t, TIFFTAG_PHOTOMETRIC, &v16) == 1)
        r->photometric = v16;
    if (TIFFGetField(t, TIFFTAG_FILLORDER, &v16) == 1)
        r->fillOrder = uint8_t(v16);
    if (TIFFGetField(t, TIFFTAG_ORIENTATION, &v16) == 1)
        r->orientation = uint8_t(v16);
    fieldOr(t, TIFFTAG_SAMPLESPERPIXEL, &r->samplesPerPixel);
    fieldOr(t, TIFFTAG_ROWSPERSTRIP, &r->rowsPerStrip);
    fieldOr(t, TIFFTAG_XRESOLUTION, &r->xResolution);
    fieldOr(t, TIFFTAG_YRESOLUTION, &r->yResolution);
    fieldOr(t, TIFFTAG_PLANARCONFIG, &r->planarConfiguration);
    fieldOr(t, TIFFTAG_RESOLUTIONUNIT, &r->resolutionUnit);
    fieldOr(t, TIFFTAG_SAMPLEFORMAT, &r->sampleFormat);
    const char *description = nullptr;
    if (TIFFGetField(t, TIFFTAG_IMAGEDESCRIPTION, &description) == 1 && description)
        r->imageDescription = QByteArray(description);
    r->isTiled = TIFFIsTiled(t) ? 1 : 0;
    if (r->isTiled)
        return; // tiles, not strips

    const uint32_t n = TIFFNumberOfStrips(t);
    uint64_t *offsets = nullptr;
    uint64_t *counts = nullptr;
    if (n == 0 || TIFFGetField(t, TIFFTAG_STRIPOFFSETS, &offsets) != 1 ||
        TIFFGetField(t, TIFFTAG_STRIPBYTECOUNTS, &counts) != 1 || !offsets || !counts)
        return;
    r->stripCount = n;
    r->stripOffsets.resize(int(n));
    r->stripByteCounts.resize(int(n));
    std::memcpy(r->stripOffsets.data(), offsets, size_t(n) * sizeof(uint64_t));
    std::memcpy(r->stripByteCounts.data(), counts, size_t(n) * sizeof(uint64_t));

    // Every strip inside the file, and all of them no larger than the file (strips
    // that overlap could otherwise add up to any size) nor than the 32-bit total.
    const uint64_t size = r->fileSize;
    uint64_t total = 0;
    bool inside = true;
    for (uint32_t i = 0; i < n && inside; ++i) {
        const uint64_t off = offsets[i];
        const uint64_t cnt = counts[i];
        inside = cnt <= size && off <= size - cnt && total <= size - cnt;
        if (inside)
            total += cnt;
    }
    r->stripsInFile = inside && total <= UINT32_MAX;
    r->stripTotal = r->stripsInFile ? total : 0;
}

TiffStripReader *finishOpen(TiffStripReader *r, TIFF *t, const QByteArray &head)
{
    if (!t) {
        if (!looksLikeTiff(head)) {
            delete r;
            return nullptr;
        }
        // A TIFF header without a first frame that can be read.
        const bool samples = std::strcmp(r->lastError, sampleSizesDiffer) == 0;
        setError(r, samples ? sampleSizesDiffer : noMoreImages);
        return r;
    }
    r->file = t;
    r->fileByteOrder = TIFFIsBigEndian(t) ? 1 : 2;
    r->firstIfdOffset = TIFFCurrentDirOffset(t);
    clearError(r);
    loadFrame(r);
    return r;
}

} // namespace

TiffStripReader *TiffStripReader::open(const char *path)
{
    if (!path)
        return nullptr;
    const QString name = QFile::decodeName(path);
    QFile probe(name);
    if (!probe.open(QIODevice::ReadOnly))
        return nullptr;
    const QByteArray head = probe.read(4);
    auto *r = new TiffStripReader;
    r->fileSize = uint64_t(qMax<qint64>(0, QFileInfo(name).size()));
    probe.close();
    if (r->fileSize == 0) {
        delete r;
        return nullptr;
    }
    TIFFOpenOptions *opts = makeOptions(r);
    // "c": no strip chopping, the strips are those of the file.
    TIFF *t = TIFFOpenExt(path, "rc", opts);
    TIFFOpenOptionsFree(opts);
    return finishOpen(r, t, head);
}

TiffStripReader *TiffStripReader::openMemory(const QByteArray &data)
{
    if (data.isEmpty())
        return nullptr;
    auto *r = new TiffStripReader;
    r->memory = data;
    r->fileSize = uint64_t(data.size());
    TIFFOpenOptions *opts = makeOptions(r);
    TIFF *t = TIFFClientOpenExt("memory", "rcm", r, memRead, memWrite, memSeek, memClose, memSize,
                                memMap, memUnmap, opts);
    TIFFOpenOptionsFree(opts);
    return finishOpen(r, t, data.left(4));
}

int TiffStripReader::hasError(const TiffStripReader *r)
{
    return r ? r->wasError : 1;
}

QString TiffStripReader::lastErrorText(const TiffStripReader *r)
{
    return r ? QString::fromLatin1(r->lastError) : QString();
}

int TiffStripReader::countFrames(TiffStripReader *r)
{
    if (!r || !r->file)
        return 0;
    // libtiff walks the chain from the header, each directory once (a chain that
    // points back ends there), and keeps the current directory.
    return int(qMin<tdir_t>(TIFFNumberOfDirectories(r->file), tdir_t(INT32_MAX)));
}

uint32_t TiffStripReader::stripDataSize(const TiffStripReader *r)
{
    if (!r || r->stripCount == 0 || !r->stripsInFile)
        return 0;
    return uint32_t(r->stripTotal);
}

int TiffStripReader::readStripData(TiffStripReader *r, void *out, uint64_t capacity)
{
    if (!r)
        return 0;
    clearError(r);
    if (!r->file || r->stripCount == 0 || r->stripOffsets.isEmpty() ||
        r->stripByteCounts.isEmpty()) {
        setError(r, notRecognized);
        return 0;
    }
    if (!(r->samplesPerPixel > 1 && r->planarConfiguration == 1)) {
        // Nothing of such a frame is handed out; the buffer holds no stale bytes.
        if (out && capacity)
            std::memset(out, 0, size_t(capacity));
        return 1;
    }
    if (!r->stripsInFile || !out || capacity < r->stripTotal) {
        setError(r, stripIncomplete);
        return 0;
    }
    auto *dst = static_cast<unsigned char *>(out);
    uint64_t pos = 0;
    for (uint32_t i = 0; i < r->stripCount; ++i) {
        const uint64_t n = r->stripByteCounts.at(int(i));
        if (n == 0)
            continue;
        const tmsize_t got = TIFFReadRawStrip(r->file, i, dst + pos, tmsize_t(n));
        if (got != tmsize_t(n)) {
            std::memset(dst + pos, 0, size_t(n));
            setError(r, stripIncomplete);
        }
        pos += n;
    }
    return r->wasError ? 0 : 1;
}

void TiffStripReader::readFrameHeader(TiffStripReader *r)
{
    if (!r)
        return;
    if (!r->file || !TIFFReadDirectory(r->file)) {
        resetFrame(r);
        setError(r, noMoreImages);
        return;
    }
    clearError(r);
    loadFrame(r);
}

void TiffStripReader::close(TiffStripReader *r)
{
    if (!r)
        return;
    if (r->file)
        TIFFClose(r->file);
    delete r;
}

QImage TiffStripReader::readJpegImage(TiffStripReader *r, QString *error, const QString &name)
{
    if (!r || hasError(r) || countFrames(r) < 1 || hasError(r))
        return QImage();
    // The tags' size is checked before any strip is read, the JPEG stream's own
    // when it is decoded.
    if (qint64(r->width) * qint64(r->imageLength) > ImageFileReader::maxPixels)
        return QImage();
    const uint32_t n = stripDataSize(r);
    QByteArray data(int(qMin<uint32_t>(n, uint32_t(INT32_MAX))), '\0');
    if (uint32_t(data.size()) != n)
        return QImage(); // beyond what one buffer holds
    if (!readStripData(r, data.data(), uint64_t(data.size())) || hasError(r))
        return QImage();
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    const ImageFileReader::Result decoded = ImageFileReader::read(&buffer, "jpeg", name);
    if (error)
        *error = decoded.error;
    return decoded.image;
}

QImage TiffStripReader::readJpegImage(const QString &path)
{
    TiffStripReader *r = open(QFile::encodeName(path).constData());
    const QImage image = readJpegImage(r, nullptr, QFileInfo(path).fileName());
    close(r);
    return image;
}
