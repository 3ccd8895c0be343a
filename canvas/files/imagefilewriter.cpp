#include "canvas/files/imagefilewriter.h"

#include <QBuffer>
#include <QColorSpace>
#include <QFileInfo>
#include <QImageWriter>
#include <QTemporaryFile>
#include <QtEndian>

// The library's 0.27 interface hands images out in std::auto_ptr.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#include <fcntl.h>
#include <unistd.h>

#include <png.h>
#include <tiffio.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

const char makerNoteKey[] = "Exif.Photo.MakerNote";

bool isGray(const QImage &image)
{
    const QImage::Format f = image.format();
    if (f == QImage::Format_Grayscale8 || f == QImage::Format_Grayscale16)
        return true;
    // Palette and bit images are gray when every entry is.
    return (f == QImage::Format_Indexed8 || f == QImage::Format_Mono ||
            f == QImage::Format_MonoLSB) &&
           image.isGrayscale();
}

bool isDeep(QImage::Format f)
{
    return f == QImage::Format_RGBX64 || f == QImage::Format_RGBA64 ||
           f == QImage::Format_RGBA64_Premultiplied;
}

// The image in one of the layouts the PNG and TIFF writers take as they are:
// Grayscale8, Grayscale16, RGB888, RGBA8888, RGBX64 or RGBA64.
QImage packed(const QImage &image)
{
    switch (image.format()) {
    case QImage::Format_Grayscale8:
    case QImage::Format_Grayscale16:
    case QImage::Format_RGB888:
    case QImage::Format_RGBA8888:
    case QImage::Format_RGBX64:
    case QImage::Format_RGBA64:
        return image;
    case QImage::Format_RGBA64_Premultiplied:
        return image.convertToFormat(QImage::Format_RGBA64);
    default:
        break;
    }
    if (isGray(image))
        return image.convertToFormat(QImage::Format_Grayscale8);
    if (image.depth() > 32 || isDeep(image.format()))
        return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_RGBA64
                                                             : QImage::Format_RGBX64);
    return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_RGBA8888
                                                         : QImage::Format_RGB888);
}

// --- PNG ------------------------------------------------------------------------

void pngWrite(png_structp png, png_bytep data, png_size_t length)
{
    auto *out = static_cast<QIODevice *>(png_get_io_ptr(png));
    if (out->write(reinterpret_cast<const char *>(data), qint64(length)) != qint64(length))
        png_error(png, "write failed");
}

void pngFlush(png_structp) {}

void pngError(png_structp png, png_const_charp)
{
    longjmp(png_jmpbuf(png), 1);
}

void pngWarning(png_structp, png_const_charp) {}

// How a packed image goes into a PNG.
struct PngLayout
{
    int colorType = PNG_COLOR_TYPE_RGB;
    int bitDepth = 8;
    bool deep = false;   // 16-bit samples, swapped to the file's big-endian order
    bool filler = false; // a fourth sample left out
};

PngLayout pngLayout(QImage::Format format)
{
    PngLayout l;
    switch (format) {
    case QImage::Format_Grayscale8:
        l.colorType = PNG_COLOR_TYPE_GRAY;
        break;
    case QImage::Format_Grayscale16:
        l.colorType = PNG_COLOR_TYPE_GRAY;
        l.bitDepth = 16;
        l.deep = true;
        break;
    case QImage::Format_RGBA8888:
        l.colorType = PNG_COLOR_TYPE_RGBA;
        break;
    case QImage::Format_RGBX64:
        l.bitDepth = 16;
        l.deep = l.filler = true;
        break;
    case QImage::Format_RGBA64:
        l.colorType = PNG_COLOR_TYPE_RGBA;
        l.bitDepth = 16;
        l.deep = true;
        break;
    default:
        break;
    }
    return l;
}

// A MakerNote as an Exif block of its own (a little TIFF structure with the Exif
// directory), the content of a PNG eXIf chunk; empty when it cannot be made.
QByteArray exifBlock(const QByteArray &makerNote)
{
    try {
        Exiv2::ExifData exif;
        Exiv2::Value::AutoPtr value = Exiv2::Value::create(Exiv2::undefined);
        value->read(reinterpret_cast<const Exiv2::byte *>(makerNote.constData()),
                    long(makerNote.size()), Exiv2::littleEndian);
        exif.add(Exiv2::ExifKey(makerNoteKey), value.get());
        Exiv2::MemIo io;
        Exiv2::TiffParser::encode(io, nullptr, 0, Exiv2::littleEndian, exif, Exiv2::IptcData(),
                                  Exiv2::XmpData());
        const long size = long(io.size());
        if (size <= 0 || size > INT_MAX / 2)
            return {};
        QByteArray out(int(size), Qt::Uninitialized);
        io.seek(0, Exiv2::BasicIo::beg);
        if (io.read(reinterpret_cast<Exiv2::byte *>(out.data()), size) != size)
            return {};
        return out;
    } catch (const Exiv2::AnyError &) {
    } catch (const std::exception &) {
    }
    return {};
}

bool writePng(const QImage &source, double resolution, const QByteArray &exif, QIODevice *out)
{
    const QImage image = packed(source);
    if (image.isNull())
        return false;
    const PngLayout layout = pngLayout(image.format());
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return false;
    }
    png_set_write_fn(png, out, pngWrite, pngFlush);
    png_set_benign_errors(png, 1);
    png_set_compression_level(png, ImageFileWriter::pngCompressionLevel);
    // One filter for every row: trying all five per row costs more time than the
    // few per cent of size it saves on camera pictures.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_set_IHDR(png, info, png_uint_32(image.width()), png_uint_32(image.height()),
                 layout.bitDepth, layout.colorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (resolution > 0) {
        // Pixels per metre: what the calibration holds, within the field's range.
        const png_uint_32 ppm = png_uint_32(std::clamp<double>(std::round(resolution), 1.0, 2147483647.0));
        png_set_pHYs(png, info, ppm, ppm, PNG_RESOLUTION_METER);
    }
    if (layout.colorType != PNG_COLOR_TYPE_GRAY && source.colorSpace().isValid()) {
        const QByteArray icc = source.colorSpace().iccProfile();
        if (!icc.isEmpty())
            png_set_iCCP(png, info, "ICC profile", PNG_COMPRESSION_TYPE_BASE,
                         reinterpret_cast<png_const_bytep>(icc.constData()), png_uint_32(icc.size()));
    }
    // The Exif block goes in an eXIf chunk, which holds it whole whatever its size.
    if (!exif.isEmpty())
        png_set_eXIf_1(png, info, png_uint_32(exif.size()),
                       reinterpret_cast<png_bytep>(const_cast<char *>(exif.constData())));
    png_write_info(png, info);
    if (layout.deep && Q_BYTE_ORDER == Q_LITTLE_ENDIAN)
        png_set_swap(png);
    if (layout.filler)
        png_set_filler(png, 0, PNG_FILLER_AFTER);
    for (int y = 0; y < image.height(); ++y)
        png_write_row(png, const_cast<png_bytep>(image.constScanLine(y)));
    // Nothing after the pixels: the chunks went before them, each once.
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

// --- TIFF -----------------------------------------------------------------------

// libtiff writes into a device (a file or a buffer) through these.
tsize_t tiffRead(thandle_t h, tdata_t buf, tsize_t n)
{
    return tsize_t(static_cast<QIODevice *>(h)->read(static_cast<char *>(buf), n));
}

tsize_t tiffWrite(thandle_t h, tdata_t buf, tsize_t n)
{
    return tsize_t(static_cast<QIODevice *>(h)->write(static_cast<const char *>(buf), n));
}

toff_t tiffSeek(thandle_t h, toff_t off, int whence)
{
    auto *d = static_cast<QIODevice *>(h);
    qint64 to = qint64(off);
    if (whence == SEEK_CUR)
        to += d->pos();
    else if (whence == SEEK_END)
        to += d->size();
    if (to < 0 || !d->seek(to))
        return toff_t(-1);
    return toff_t(to);
}

int tiffClose(thandle_t)
{
    return 0;
}

toff_t tiffSize(thandle_t h)
{
    return toff_t(static_cast<QIODevice *>(h)->size());
}

int tiffMap(thandle_t, tdata_t *, toff_t *)
{
    return 0;
}

void tiffUnmap(thandle_t, tdata_t, toff_t) {}

bool writeTiff(const QImage &source, double resolution, QIODevice *out)
{
    const QImage image = packed(source);
    if (image.isNull())
        return false;
    int samples = 3, bits = 8, photometric = PHOTOMETRIC_RGB;
    bool alpha = false, dropFiller = false;
    switch (image.format()) {
    case QImage::Format_Grayscale8:
        samples = 1;
        photometric = PHOTOMETRIC_MINISBLACK;
        break;
    case QImage::Format_Grayscale16:
        samples = 1;
        bits = 16;
        photometric = PHOTOMETRIC_MINISBLACK;
        break;
    case QImage::Format_RGBA8888:
        samples = 4;
        alpha = true;
        break;
    case QImage::Format_RGBX64:
        bits = 16;
        dropFiller = true;
        break;
    case QImage::Format_RGBA64:
        samples = 4;
        bits = 16;
        alpha = true;
        break;
    default:
        break;
    }

    // Errors and warnings of the library would only reach the terminal; a failed
    // call is seen by its result.
    TIFFErrorHandler oldError = TIFFSetErrorHandler(nullptr);
    TIFFErrorHandler oldWarning = TIFFSetWarningHandler(nullptr);
    TIFF *tif = TIFFClientOpen("image", "w", out, tiffRead, tiffWrite, tiffSeek, tiffClose,
                               tiffSize, tiffMap, tiffUnmap);
    bool ok = tif != nullptr;
    const qint64 rowBytes = qint64(image.width()) * samples * bits / 8;
    if (ok) {
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(image.width()));
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(image.height()));
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(samples));
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(bits));
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, uint16_t(photometric));
        TIFFSetField(tif, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_CONTIG));
        TIFFSetField(tif, TIFFTAG_COMPRESSION, uint16_t(COMPRESSION_NONE));
        TIFFSetField(tif, TIFFTAG_ORIENTATION, uint16_t(ORIENTATION_TOPLEFT));
        if (alpha) {
            const uint16_t extra = EXTRASAMPLE_UNASSALPHA;
            TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, uint16_t(1), &extra);
        }
        if (resolution > 0) {
            // Pixels per centimetre from the calibration's pixels per metre.
            TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, uint16_t(RESUNIT_CENTIMETER));
            TIFFSetField(tif, TIFFTAG_XRESOLUTION, float(resolution / 100.0));
            TIFFSetField(tif, TIFFTAG_YRESOLUTION, float(resolution / 100.0));
        } else {
            // No physical size: square pixels of no unit.
            TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, uint16_t(RESUNIT_NONE));
            TIFFSetField(tif, TIFFTAG_XRESOLUTION, 1.0f);
            TIFFSetField(tif, TIFFTAG_YRESOLUTION, 1.0f);
        }
        // Strips of about 256 kB.
        const uint32_t rows =
            uint32_t(std::clamp<qint64>((256 * 1024) / std::max<qint64>(rowBytes, 1), 1,
                                        image.height()));
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, rows);
        std::vector<quint16> row(dropFiller ? size_t(image.width()) * 3 : 0);
        for (int y = 0; ok && y < image.height(); ++y) {
            const uchar *line = image.constScanLine(y);
            if (dropFiller) {
                const auto *px = reinterpret_cast<const quint16 *>(line);
                for (int x = 0; x < image.width(); ++x) {
                    row[size_t(x) * 3] = px[x * 4];
                    row[size_t(x) * 3 + 1] = px[x * 4 + 1];
                    row[size_t(x) * 3 + 2] = px[x * 4 + 2];
                }
                line = reinterpret_cast<const uchar *>(row.data());
            }
            ok = TIFFWriteScanline(tif, const_cast<uchar *>(line), uint32_t(y), 0) == 1;
        }
        ok = ok && TIFFWriteDirectory(tif) == 1;
        TIFFClose(tif);
    }
    TIFFSetErrorHandler(oldError);
    TIFFSetWarningHandler(oldWarning);
    return ok;
}

// --- The toolkit's writers --------------------------------------------------------

// JFIF density: pixels per centimetre or per inch, whichever carries the
// calibration more closely in the 16-bit field; none (units 0, aspect 1:1) without
// a calibration or when it does not fit.
void setJfifDensity(QByteArray &jpeg, double resolution)
{
    static const char app0[] = "\xFF\xD8\xFF\xE0";
    if (jpeg.size() < 20 || std::memcmp(jpeg.constData(), app0, 4) != 0 ||
        std::memcmp(jpeg.constData() + 6, "JFIF\0", 5) != 0)
        return;
    int unit = 0, density = 1;
    if (resolution > 0) {
        double bestError = 1.0;
        const double perUnit[2] = {resolution * 0.0254, resolution / 100.0}; // inch, cm
        for (int u = 0; u < 2; ++u) {
            const double d = std::round(perUnit[u]);
            if (d < 1 || d > 65535)
                continue;
            const double error = std::abs(d - perUnit[u]) / perUnit[u];
            if (error < bestError) {
                bestError = error;
                unit = u + 1;
                density = int(d);
            }
        }
    }
    // Units at 13, X density at 14, Y density at 16 (big-endian).
    jpeg[13] = char(unit);
    jpeg[14] = jpeg[16] = char(density >> 8);
    jpeg[15] = jpeg[17] = char(density & 0xFF);
}

// BMP pixels per metre (0 without a calibration), little-endian at 38 and 42.
void setBmpDensity(QByteArray &bmp, double resolution)
{
    if (bmp.size() < 54 || !bmp.startsWith("BM"))
        return;
    const qint32 ppm =
        resolution > 0 ? qint32(std::clamp<double>(std::round(resolution), 1.0, 2147483647.0)) : 0;
    const qint32 stored = qToLittleEndian(ppm);
    const QByteArray field(reinterpret_cast<const char *>(&stored), 4);
    bmp.replace(38, 4, field);
    bmp.replace(42, 4, field);
}

QByteArray encodeWithToolkit(const QImage &source, const QByteArray &format, double resolution)
{
    // A bare view of the pixels: the source's text entries (which may hold an old
    // Exif block read from a PNG) are not written again.
    QImage image(source.constBits(), source.width(), source.height(), source.bytesPerLine(),
                 source.format());
    if (source.format() == QImage::Format_Indexed8 || source.depth() == 1)
        image.setColorTable(source.colorTable());
    if (resolution > 0 && resolution < INT_MAX) {
        image.setDotsPerMeterX(int(std::lround(resolution)));
        image.setDotsPerMeterY(int(std::lround(resolution)));
    }
    if (!isGray(source) && source.colorSpace().isValid())
        image.setColorSpace(source.colorSpace());
    QByteArray out;
    QBuffer buffer(&out);
    if (!buffer.open(QIODevice::WriteOnly))
        return {};
    QImageWriter writer(&buffer, format);
    writer.setQuality(100);
    if (!writer.write(image))
        return {};
    buffer.close();
    if (format == "jpg")
        setJfifDensity(out, resolution);
    else if (format == "bmp")
        setBmpDensity(out, resolution);
    return out;
}

// The MakerNote of an opened image as the library reads it; empty when none.
QByteArray noteOfImage(Exiv2::Image::AutoPtr image)
{
    if (!image.get())
        return {};
    image->readMetadata();
    const Exiv2::ExifData &exif = image->exifData();
    Exiv2::ExifData::const_iterator it = exif.findKey(Exiv2::ExifKey(makerNoteKey));
    if (it == exif.end() || it->size() <= 0 || it->size() > INT_MAX / 2)
        return {};
    QByteArray note(int(it->size()), Qt::Uninitialized);
    it->copy(reinterpret_cast<Exiv2::byte *>(note.data()), Exiv2::littleEndian);
    return note;
}

QByteArray noteOf(const QByteArray &bytes)
{
    try {
        return noteOfImage(Exiv2::ImageFactory::open(
            reinterpret_cast<const Exiv2::byte *>(bytes.constData()), long(bytes.size())));
    } catch (const Exiv2::AnyError &) {
    } catch (const std::exception &) {
    }
    return {};
}

// The MakerNote of the file at path as the library reads it; empty when none.
QByteArray fileNoteOf(const QString &path)
{
    try {
        return noteOfImage(Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString()));
    } catch (const Exiv2::AnyError &) {
    } catch (const std::exception &) {
    }
    return {};
}

// The opened image's Exif MakerNote replaced by makerNote and written back, the
// other metadata kept.
void replaceMakerNote(Exiv2::Image &image, const QByteArray &makerNote)
{
    image.readMetadata();
    Exiv2::ExifData exif = image.exifData();
    const Exiv2::ExifKey key(makerNoteKey);
    Exiv2::ExifData::iterator old = exif.findKey(key);
    if (old != exif.end())
        exif.erase(old);
    Exiv2::Value::AutoPtr value = Exiv2::Value::create(Exiv2::undefined);
    value->read(reinterpret_cast<const Exiv2::byte *>(makerNote.constData()),
                long(makerNote.size()), Exiv2::littleEndian);
    exif.add(key, value.get());
    image.setExifData(exif);
    image.writeMetadata();
}

// The file's Exif MakerNote replaced by makerNote, the other metadata kept.
bool embedMakerNoteInFile(const QString &path, const QByteArray &makerNote)
{
    try {
        Exiv2::Image::AutoPtr image =
            Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
        if (!image.get())
            return false;
        replaceMakerNote(*image, makerNote);
        return true;
    } catch (const Exiv2::AnyError &) {
    } catch (const std::exception &) {
    }
    return false;
}

bool carriesExif(const QByteArray &format)
{
    return format == "png" || format == "tif" || format == "jpg";
}

} // namespace

QByteArray ImageFileWriter::makerNoteOf(const QByteArray &bytes)
{
    return noteOf(bytes);
}

QByteArray ImageFileWriter::formatOf(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("tiff"))
        return "tif";
    if (suffix == QLatin1String("jpeg"))
        return "jpg";
    return suffix.toLatin1();
}

QByteArray ImageFileWriter::encode(const QImage &image, const QByteArray &format,
                                   double resolution)
{
    if (image.isNull() || format.isEmpty() || format == "fits")
        return {};
    if (format != "png" && format != "tif")
        return encodeWithToolkit(image, format, resolution);
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::ReadWrite);
    const bool ok = format == "png" ? writePng(image, resolution, QByteArray(), &buffer)
                                    : writeTiff(image, resolution, &buffer);
    buffer.close();
    return ok ? out : QByteArray();
}

bool ImageFileWriter::embedMakerNote(QByteArray &bytes, const QByteArray &makerNote)
{
    QByteArray out;
    try {
        Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(
            reinterpret_cast<const Exiv2::byte *>(bytes.constData()), long(bytes.size()));
        if (!image.get())
            return false;
        // The file's other metadata stays; only the MakerNote is replaced.
        replaceMakerNote(*image, makerNote);
        Exiv2::BasicIo &io = image->io();
        if (io.open() != 0)
            return false;
        const long size = long(io.size());
        if (size <= 0 || size > INT_MAX / 2) {
            io.close();
            return false;
        }
        out.resize(int(size));
        io.seek(0, Exiv2::BasicIo::beg);
        const long got = io.read(reinterpret_cast<Exiv2::byte *>(out.data()), size);
        io.close();
        if (got != size)
            return false;
    } catch (const Exiv2::AnyError &) {
        return false;
    } catch (const std::exception &) {
        return false;
    }
    // The library may leave out a tag it deems too large for the format without an
    // error: only a MakerNote that reads back whole counts.
    if (noteOf(out) != makerNote)
        return false;
    bytes = out;
    return true;
}

namespace {

// fsync of the file or folder at path; false when it cannot be opened or synced.
bool syncToDisk(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

} // namespace

bool ImageFileWriter::save(const QString &path, const QImage &image, double resolution,
                           const QByteArray &makerNote, Failure *failure)
{
    auto fail = [failure](Failure why) {
        if (failure)
            *failure = why;
        return false;
    };
    if (failure)
        *failure = Failure::None;
    const QByteArray format = formatOf(path);
    if (!makerNote.isEmpty() && !carriesExif(format))
        return fail(Failure::NoteUnsupported);
    if (image.isNull() || format.isEmpty() || format == "fits")
        return fail(Failure::Encode);
    QByteArray exif;
    if (format == "png" && !makerNote.isEmpty()) {
        // PNG holds the note in a chunk of its own, whole.
        exif = exifBlock(makerNote);
        if (exif.isEmpty())
            return fail(Failure::Encode);
    }

    // The new file is written beside the old one under a passing name, checked,
    // and only then takes the old one's place, in one step.
    const QFileInfo target(path);
    QTemporaryFile part(target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                        QStringLiteral(".XXXXXX"));
    if (!part.open())
        return fail(Failure::Write);
    bool written = false;
    if (format == "png") {
        written = writePng(image, resolution, exif, &part);
    } else if (format == "tif") {
        written = writeTiff(image, resolution, &part);
    } else {
        const QByteArray bytes = encodeWithToolkit(image, format, resolution);
        written = !bytes.isEmpty() && part.write(bytes) == bytes.size();
    }
    if (!part.flush() || part.error() != QFileDevice::NoError)
        return fail(Failure::Write);
    if (!written)
        return fail(Failure::Encode);
    const QString partPath = part.fileName();
    if (!makerNote.isEmpty()) {
        if (format != "png" && !embedMakerNoteInFile(partPath, makerNote))
            return fail(format == "jpg" ? Failure::NoteTooLarge : Failure::Encode);
        if (fileNoteOf(partPath) != makerNote)
            return fail(format == "jpg" ? Failure::NoteTooLarge : Failure::Encode);
    }
    // On disk before it takes the old one's place, so that a crash after the rename
    // leaves the old file or the whole new one (the MakerNote's rewrite may have
    // put a new file under the passing name: it is synced by that name).
    if (!syncToDisk(partPath))
        return fail(Failure::Write);
    const QFile::Permissions mode =
        target.exists() ? QFile(path).permissions()
                        : (QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser |
                           QFile::WriteUser | QFile::ReadGroup | QFile::ReadOther);
    part.close();
    QFile::setPermissions(partPath, mode);
    if (std::rename(QFile::encodeName(partPath).constData(), QFile::encodeName(path).constData()) != 0)
        return fail(Failure::Write);
    part.setAutoRemove(false);
    syncToDisk(target.absolutePath()); // the rename itself
    return true;
}
