// Image files as written and read by the program, read back with libpng and
// libtiff themselves: resolution fields, bit depth, colour profiles, compression,
// the MakerNote, and the declared-size guard of the reader.
#include "canvas/files/imagefilereader.h"
#include "canvas/files/imagefilewriter.h"
#include "canvas/files/measurenoteio.h"

#include "support/shellsetup.h"

#include <QBuffer>
#include <QColorSpace>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <png.h>
#include <tiffio.h>

#include <csetjmp>
#include <cstring>

namespace {

// The defaults stand for "not found": read stays false if the file cannot be opened or libpng
// reports an error, and -1 is no valid unit or colour type.
struct PngFacts
{
    bool read = false;
    bool hasPhys = false;
    png_uint_32 physX = 0, physY = 0;
    int physUnit = -1;
    bool hasIccp = false;
    int bitDepth = 0, colorType = -1;
};

void pngQuiet(png_structp, png_const_charp) {}
// libpng requires that an error handler does not return, so this one jumps back to the setjmp in
// pngFacts().
void pngFail(png_structp p, png_const_charp)
{
    longjmp(png_jmpbuf(p), 1);
}

PngFacts pngFacts(const QString &path)
{
    PngFacts f;
    FILE *file = fopen(QFile::encodeName(path).constData(), "rb");
    if (!file)
        return f;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngFail, pngQuiet);
    png_infop info = png_create_info_struct(png);
    // Reached a second time, with a non-zero value, when libpng fails. png and info were set
    // before the setjmp and are still valid for freeing.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        fclose(file);
        // Changes made to f after the setjmp are not reliable after the jump, so a fresh value is
        // returned.
        return PngFacts();
    }
    png_init_io(png, file);
    // Reads the chunks ahead of the pixel data, which is enough for the facts wanted; no pixels
    // are decoded.
    png_read_info(png, info);
    f.read = true;
    f.bitDepth = png_get_bit_depth(png, info);
    f.colorType = png_get_color_type(png, info);
    f.hasPhys = png_get_pHYs(png, info, &f.physX, &f.physY, &f.physUnit) != 0;
    f.hasIccp = png_get_valid(png, info, PNG_INFO_iCCP) != 0;
    png_destroy_read_struct(&png, &info, nullptr);
    fclose(file);
    return f;
}

struct TiffFacts
{
    bool read = false;
    float x = 0, y = 0;
    uint16_t unit = 0;
    uint16_t bits = 0, samples = 0;
};

TiffFacts tiffFacts(const QString &path)
{
    TiffFacts f;
    TIFF *t = TIFFOpen(QFile::encodeName(path).constData(), "r");
    if (!t)
        return f;
    f.read = true;
    // The resolutions have no default and stay 0 when their tags are missing. The Defaulted calls
    // below fill in the TIFF default instead, which for the unit is the inch.
    TIFFGetField(t, TIFFTAG_XRESOLUTION, &f.x);
    TIFFGetField(t, TIFFTAG_YRESOLUTION, &f.y);
    TIFFGetFieldDefaulted(t, TIFFTAG_RESOLUTIONUNIT, &f.unit);
    TIFFGetFieldDefaulted(t, TIFFTAG_BITSPERSAMPLE, &f.bits);
    TIFFGetFieldDefaulted(t, TIFFTAG_SAMPLESPERPIXEL, &f.samples);
    TIFFClose(t);
    return f;
}

// Fills a 16-bit picture with values whose low bytes vary, so a trip through 8 bits would show.
// Larger sums wrap modulo 65536, which does no harm because the same picture is the reference.
QImage deepPicture(QImage::Format format)
{
    QImage image(97, 61, format);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<quint16 *>(image.scanLine(y));
        const int samples = format == QImage::Format_Grayscale16 ? 1 : 4;
        // Here x counts samples and not pixels: a row of 97 pixels has 388 samples in RGBX64 and
        // 97 in gray.
        for (int x = 0; x < image.width() * samples; ++x)
            line[x] = quint16(1007 + x * 331 + y * 17);
        // The fourth sample of RGBX64 must be fully opaque, so the pattern is overwritten there.
        if (samples == 4)
            for (int x = 0; x < image.width(); ++x)
                line[x * 4 + 3] = 0xFFFF;
    }
    return image;
}

// A file that cannot be opened gives the same empty result as an empty one.
QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestImageFiles : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;

private slots:
    void initTestCase() { setUpSourceTexts(); }

    // The calibration's pixels per metre in the standard fields, read with the
    // format's own library; none invented without one.
    void resolutionFields_data()
    {
        QTest::addColumn<double>("resolution");
        QTest::newRow("calibrated") << 1234567.8;
        QTest::newRow("low") << 3937.0;
        QTest::newRow("none") << 0.0;
    }
    void resolutionFields()
    {
        QFETCH(double, resolution);
        QImage image(40, 30, QImage::Format_RGB888);
        image.fill(QColor(10, 200, 30));
        // The three names are reused by each data row, so save() also has to replace an existing
        // file here.
        const QString png = dir.filePath(QStringLiteral("r.png"));
        const QString tif = dir.filePath(QStringLiteral("r.tif"));
        const QString jpg = dir.filePath(QStringLiteral("r.jpg"));
        QVERIFY(ImageFileWriter::save(png, image, resolution));
        QVERIFY(ImageFileWriter::save(tif, image, resolution));
        QVERIFY(ImageFileWriter::save(jpg, image, resolution));

        const PngFacts p = pngFacts(png);
        QVERIFY(p.read);
        QCOMPARE(p.hasPhys, resolution > 0);
        if (resolution > 0) {
            QCOMPARE(p.physUnit, int(PNG_RESOLUTION_METER));
            // PNG stores whole pixels per metre: 1234567.8 becomes 1234568.
            QCOMPARE(double(p.physX), std::round(resolution));
            QCOMPARE(p.physY, p.physX);
        }
        const TiffFacts t = tiffFacts(tif);
        QVERIFY(t.read);
        if (resolution > 0) {
            QCOMPARE(t.unit, uint16_t(RESUNIT_CENTIMETER));
            // The TIFF field is a float per centimetre, 12345.678 for the first row. A float keeps
            // about seven digits, hence the relative tolerance.
            QVERIFY2(std::abs(t.x * 100.0 - resolution) / resolution < 1e-6,
                     qPrintable(QString::number(t.x)));
            QCOMPARE(t.y, t.x);
        } else {
            // This unit has to be written explicitly, since a missing tag would read back as inch.
            QCOMPARE(t.unit, uint16_t(RESUNIT_NONE));
        }
        // JFIF: units at 13 (0 none, 1 inch, 2 cm), density at 14 and 16.
        const QByteArray j = bytesOf(jpg);
        // The JFIF mark follows two bytes each of start marker, segment marker and length. Its
        // closing zero byte belongs to it, so the length 5 is given.
        QVERIFY(j.size() > 18 && j.mid(6, 5) == QByteArray("JFIF\0", 5));
        const int unit = j.at(13);
        const int density = qFromBigEndian<quint16>(j.constData() + 14);
        // The density has 16 bits, so 65535 per centimetre, or 6553500 per metre, is the most it
        // can express.
        if (resolution > 0 && resolution < 65535 * 100) {
            QVERIFY(unit == 1 || unit == 2);
            const double perMetre = unit == 1 ? density / 0.0254 : density * 100.0;
            // Whole numbers are coarse at low resolution: 3937 per metre is 39 per centimetre, or
            // 3900, which is 0.94 percent off and just within the limit.
            QVERIFY2(std::abs(perMetre - resolution) / resolution < 0.01,
                     qPrintable(QString::number(perMetre)));
        } else {
            // Unit 0 with density 1 states square pixels and no physical size.
            QCOMPARE(unit, 0);
            QCOMPARE(density, 1);
        }
    }

    // 16-bit pictures stay 16-bit to the bit; gray ones carry no colour profile,
    // colour ones keep theirs.
    void depthAndProfile_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("gray16 png") << int(QImage::Format_Grayscale16) << "png";
        QTest::newRow("rgbx64 png") << int(QImage::Format_RGBX64) << "png";
        QTest::newRow("gray16 tif") << int(QImage::Format_Grayscale16) << "tif";
        QTest::newRow("rgbx64 tif") << int(QImage::Format_RGBX64) << "tif";
    }
    void depthAndProfile()
    {
        QFETCH(int, format);
        QFETCH(QString, suffix);
        QImage image = deepPicture(QImage::Format(format));
        // The gray picture gets the profile as well, so its absence from the PNG shows that the
        // writer left it out.
        image.setColorSpace(QColorSpace::SRgb);
        const QString path = dir.filePath(QStringLiteral("d.") + suffix);
        QVERIFY(ImageFileWriter::save(path, image, 0));
        const QImage back(path);
        QCOMPARE(back.format(), image.format());
        // Rows are compared without their padding, whose bytes are undefined: a gray row uses 97 *
        // 2 = 194 bytes of 196.
        for (int y = 0; y < image.height(); ++y)
            QVERIFY(std::memcmp(back.constScanLine(y), image.constScanLine(y),
                                size_t(image.width()) * (image.depth() / 8)) == 0);
        if (suffix == QLatin1String("png")) {
            const PngFacts p = pngFacts(path);
            QCOMPARE(p.bitDepth, 16);
            QCOMPARE(p.hasIccp, format != QImage::Format_Grayscale16);
        } else {
            QCOMPARE(tiffFacts(path).bits, uint16_t(16));
        }
    }

    // PNG is compressed: a smooth 1 MP picture takes a fraction of its raw size.
    void pngCompressed()
    {
        QImage image(1000, 1000, QImage::Format_RGB888);
        for (int y = 0; y < 1000; ++y)
            for (int x = 0; x < 1000; ++x)
                image.setPixelColor(x, y, QColor(x / 4, y / 4, (x + y) / 8));
        const QString path = dir.filePath(QStringLiteral("c.png"));
        QVERIFY(ImageFileWriter::save(path, image, 0));
        // The raw pixels take 3000000 bytes, so the file must stay below 750000.
        QVERIFY2(QFileInfo(path).size() < 3000000 / 4, qPrintable(QString::number(QFileInfo(path).size())));
        // The PNG may load in another pixel format, so it is converted before the comparison,
        // which must hold exactly.
        QCOMPARE(QImage(path).convertToFormat(QImage::Format_RGB888), image);
    }

    // The MakerNote goes in whole where the format has room for it, and a note
    // beyond a JPEG segment is refused with the file left as it was.
    void makerNoteLimits_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<int>("noteBytes");
        QTest::addColumn<bool>("stored");
        QTest::newRow("jpeg small") << "jpg" << 4000 << true;
        QTest::newRow("jpeg beyond 64 KB") << "jpg" << 70000 << false;
        QTest::newRow("png beyond 64 KB") << "png" << 200000 << true;
        QTest::newRow("tiff beyond 64 KB") << "tif" << 200000 << true;
        QTest::newRow("bmp cannot") << "bmp" << 100 << false;
    }
    void makerNoteLimits()
    {
        QFETCH(QString, suffix);
        QFETCH(int, noteBytes);
        QFETCH(bool, stored);
        const QString path = dir.filePath(QStringLiteral("n.") + suffix);
        // Text is put there first, so a refused save can be told from one that emptied or removed
        // the file.
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("what was there");
        old.close();
        // The size in the data table includes the tag. The filler starts with a zero byte and
        // wraps through the byte values, so a note cut at a zero would not compare equal.
        QByteArray note = MeasureNoteIo::noteTag();
        for (int i = 0; note.size() < noteBytes; ++i)
            note.append(char(i * 7));
        QImage image(64, 48, QImage::Format_RGB888);
        image.fill(Qt::darkCyan);
        ImageFileWriter::Failure why = ImageFileWriter::Failure::None;
        QCOMPARE(ImageFileWriter::save(path, image, 0, note, &why), stored);
        if (stored) {
            QCOMPARE(QImage(path).size(), QSize(64, 48));
            QCOMPARE(ImageFileWriter::makerNoteOf(bytesOf(path)), note);
        } else {
            // Two reasons are possible: the note exceeds a JPEG segment, whose length field has 16
            // bits, or the format has no place for one, as with BMP.
            QVERIFY(why == ImageFileWriter::Failure::NoteTooLarge ||
                    why == ImageFileWriter::Failure::NoteUnsupported);
            QCOMPARE(bytesOf(path), QByteArray("what was there"));
        }
    }

    // Every file the reader refuses gives one message naming it; nothing larger
    // than declared limits is decoded.
    void readerRefuses_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("word");
        QTest::newRow("zero bytes") << QByteArray() << "z.png" << "empty";
        QTest::newRow("text as tif") << QByteArray("plain text\n").repeated(20) << "t.tif"
                                     << "damaged";
        // A FITS header comes in blocks of 2880 bytes; this is one block with its first card and
        // blanks.
        QTest::newRow("fits") << QByteArray("SIMPLE  =                    T").leftJustified(2880, ' ')
                              << "f.fits" << "FITS";
    }
    void readerRefuses()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, name);
        QFETCH(QString, word);
        const QString path = dir.filePath(name);
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        const ImageFileReader::Result r = ImageFileReader::read(path);
        // A refusal leaves no partial picture: the image is null and the reason is in error.
        QVERIFY(r.image.isNull());
        QVERIFY2(r.error.contains(name) && r.error.contains(word), qPrintable(r.error));
    }

    void sizeLimit_data()
    {
        QTest::addColumn<qint64>("width");
        QTest::addColumn<qint64>("height");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("20 MP") << qint64(5472) << qint64(3648) << true;
        QTest::newRow("100 MP") << qint64(10000) << qint64(10000) << true;
        // 65000 * 65000 is 4225000000, more than a signed 32-bit int holds, so the sides are
        // passed as 64-bit values.
        QTest::newRow("65000 square") << qint64(65000) << qint64(65000) << false;
        // The pixel count alone would fit an int, but a row of this length is refused as well.
        QTest::newRow("one row too long") << qint64(2000000000) << qint64(1) << false;
        QTest::newRow("zero") << qint64(0) << qint64(10) << false;
    }
    void sizeLimit()
    {
        QFETCH(qint64, width);
        QFETCH(qint64, height);
        QFETCH(bool, allowed);
        // The limit is asked directly with the declared sides, so no huge file or buffer is
        // needed.
        QCOMPARE(ImageFileReader::sizeAllowed(width, height), allowed);
    }
};

QTEST_MAIN(TestImageFiles)
#include "tst_imagefiles.moc"
