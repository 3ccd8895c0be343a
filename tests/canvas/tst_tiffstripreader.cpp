#include "canvas/files/tiffstripreader.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

#include <tiffio.h>

#include <cstring>

// Fixtures are written by libtiff itself; where a fixture must be broken (a loop in
// the chain, counts that wrap), the written file's directory entries are patched
// at the offsets libtiff reports.

namespace {

// A small JPEG with a pattern that survives compression, so decodes compare.
QByteArray makeJpeg(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB888);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixelColor(x, y, QColor(x * 255 / w, y * 255 / h, 128));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 95);
    return bytes;
}

struct Page
{
    uint32_t width = 16;
    uint32_t height = 8;
    uint16_t samples = 3;
    uint16_t planar = PLANARCONFIG_CONTIG;
    uint16_t compression = COMPRESSION_JPEG;
    QList<QByteArray> strips;
};

// Writes the pages with libtiff; "b" for big-endian. Each page's directory offset
// goes to dirOffsets.
bool writeTiff(const QString &path, const QList<Page> &pages, bool bigEndian,
               QList<uint64_t> *dirOffsets = nullptr)
{
    TIFF *t = TIFFOpen(QFile::encodeName(path).constData(), bigEndian ? "wb" : "wl");
    if (!t)
        return false;
    for (const Page &p : pages) {
        TIFFSetField(t, TIFFTAG_IMAGEWIDTH, p.width);
        TIFFSetField(t, TIFFTAG_IMAGELENGTH, p.height);
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, p.samples);
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
        TIFFSetField(t, TIFFTAG_PLANARCONFIG, p.planar);
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC,
                     p.samples > 1 ? uint16_t(PHOTOMETRIC_RGB) : uint16_t(PHOTOMETRIC_MINISBLACK));
        TIFFSetField(t, TIFFTAG_COMPRESSION, p.compression);
        const int n = qMax(1, p.strips.size());
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, uint32_t((p.height + n - 1) / n));
        TIFFSetField(t, TIFFTAG_IMAGEDESCRIPTION, "fixture");
        for (int i = 0; i < p.strips.size(); ++i) {
            QByteArray s = p.strips.at(i);
            if (TIFFWriteRawStrip(t, uint32_t(i), s.data(), s.size()) != s.size()) {
                TIFFClose(t);
                return false;
            }
        }
        if (!TIFFWriteDirectory(t)) {
            TIFFClose(t);
            return false;
        }
    }
    TIFFClose(t);
    if (dirOffsets) {
        dirOffsets->clear();
        TIFF *r = TIFFOpen(QFile::encodeName(path).constData(), "r");
        if (!r)
            return false;
        do
            dirOffsets->append(TIFFCurrentDirOffset(r));
        while (TIFFReadDirectory(r));
        TIFFClose(r);
    }
    return true;
}

// Numbers in the file's byte order.
uint32_t get(const QByteArray &f, qint64 at, int size, bool big)
{
    uint32_t v = 0;
    for (int i = 0; i < size; ++i) {
        const uint32_t b = uchar(f.at(int(at + i)));
        v |= big ? b << (8 * (size - 1 - i)) : b << (8 * i);
    }
    return v;
}
void put(QByteArray &f, qint64 at, int size, bool big, uint32_t v)
{
    for (int i = 0; i < size; ++i)
        f[int(at + i)] = char(big ? v >> (8 * (size - 1 - i)) : v >> (8 * i));
}

// The entry of tag in the directory at dir: its position, or -1.
qint64 entryAt(const QByteArray &f, uint64_t dir, uint16_t tag, bool big)
{
    const uint32_t n = get(f, qint64(dir), 2, big);
    for (uint32_t i = 0; i < n; ++i) {
        const qint64 e = qint64(dir) + 2 + 12 * i;
        if (get(f, e, 2, big) == tag)
            return e;
    }
    return -1;
}

// Rewrites an entry as LONG values: one inline, several in an array appended to the
// file.
void setLongs(QByteArray &f, uint64_t dir, uint16_t tag, bool big, const QList<uint32_t> &values)
{
    const qint64 e = entryAt(f, dir, tag, big);
    QVERIFY(e >= 0);
    put(f, e + 2, 2, big, 4);
    put(f, e + 4, 4, big, uint32_t(values.size()));
    if (values.size() == 1) {
        put(f, e + 8, 4, big, values.first());
        return;
    }
    const qint64 at = f.size();
    f.append(QByteArray(4 * values.size(), '\0'));
    for (int i = 0; i < values.size(); ++i)
        put(f, at + 4 * i, 4, big, values.at(i));
    put(f, e + 8, 4, big, uint32_t(at));
}

// The offset field of the directory after the one at dir.
qint64 nextLinkAt(const QByteArray &f, uint64_t dir, bool big)
{
    return qint64(dir) + 2 + 12 * qint64(get(f, qint64(dir), 2, big));
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

struct ReaderCloser
{
    TiffStripReader *r;
    ~ReaderCloser() { TiffStripReader::close(r); }
};

} // namespace

class TestTiffStripReader : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir;
    QByteArray jpeg;

    QString path(const char *name) const { return dir.filePath(QLatin1String(name)); }
    // Two pages: the JPEG split over two strips, then a page of one strip.
    QList<Page> twoPages() const
    {
        Page first;
        const int half = jpeg.size() / 2;
        first.strips = {jpeg.left(half), jpeg.mid(half)};
        Page second;
        second.width = 5;
        second.height = 7;
        second.strips = {QByteArray("second page"), QByteArray("!")};
        return {first, second};
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        jpeg = makeJpeg(16, 8);
        QVERIFY(jpeg.size() > 100);
        // libtiff of the fixture writer reports to stderr; keep the log quiet.
        TIFFSetWarningHandler(nullptr);
    }

    // A file and its big-endian twin read the same frames, tags and strips, and
    // the joined strips of the first frame decode as the JPEG they were cut from.
    void readsBothByteOrders_data()
    {
        QTest::addColumn<bool>("bigEndian");
        QTest::newRow("II") << false;
        QTest::newRow("MM") << true;
    }
    void readsBothByteOrders()
    {
        QFETCH(bool, bigEndian);
        const QString file = path(bigEndian ? "mm.tif" : "ii.tif");
        QVERIFY(writeTiff(file, twoPages(), bigEndian));

        TiffStripReader *r = TiffStripReader::open(QFile::encodeName(file).constData());
        ReaderCloser closer{r};
        QVERIFY(r);
        QCOMPARE(TiffStripReader::hasError(r), 0);
        QCOMPARE(int(r->fileByteOrder), bigEndian ? 1 : 2);
        QCOMPARE(TiffStripReader::countFrames(r), 2);
        QCOMPARE(r->width, 16u);
        QCOMPARE(r->height, 8u);
        QCOMPARE(int(r->samplesPerPixel), 3);
        QCOMPARE(r->bitsPerSample, 8u);
        QCOMPARE(r->stripCount, 2u);
        QCOMPARE(r->rowsPerStrip, 4u);
        QCOMPARE(r->imageDescription, QByteArray("fixture"));
        QCOMPARE(TiffStripReader::stripDataSize(r), uint32_t(jpeg.size()));
        QByteArray joined(jpeg.size(), '\0');
        QCOMPARE(TiffStripReader::readStripData(r, joined.data(), uint64_t(joined.size())), 1);
        QCOMPARE(joined, jpeg);

        // The second frame.
        TiffStripReader::readFrameHeader(r);
        QCOMPARE(TiffStripReader::hasError(r), 0);
        QCOMPARE(r->width, 5u);
        QCOMPARE(r->height, 7u);
        QCOMPARE(TiffStripReader::stripDataSize(r), 12u);
        QByteArray second(12, '\0');
        QCOMPARE(TiffStripReader::readStripData(r, second.data(), 12), 1);
        QCOMPARE(second, QByteArray("second page!"));
        // And the end of the chain.
        TiffStripReader::readFrameHeader(r);
        QCOMPARE(TiffStripReader::hasError(r), 1);
        QCOMPARE(TiffStripReader::lastErrorText(r), QStringLiteral("no more images in TIF file"));
        QCOMPARE(TiffStripReader::stripDataSize(r), 0u);
        QCOMPARE(TiffStripReader::countFrames(r), 2);

        const QImage image = TiffStripReader::readJpegImage(file);
        QCOMPARE(image.size(), QSize(16, 8));
        QCOMPARE(image.convertToFormat(QImage::Format_RGB32),
                 QImage::fromData(jpeg, "JPG").convertToFormat(QImage::Format_RGB32));
    }

    // What the image-open road gives no image for, and why.
    void refusals_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("opens");
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("not tiff") << QByteArray("GIF89a, not a TIFF at all") << false;
        QTest::newRow("wrong magic") << QByteArray("II\x2b\x01\x08\0\0\0", 8) << false;
        QTest::newRow("no first frame") << QByteArray("II\x2a\0\0\0\0\0", 8) << true;
        QTest::newRow("frame beyond the file") << QByteArray("MM\0\x2a\x7f\0\0\0", 8) << true;
    }
    void refusals()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, opens);
        const QString file = path("refused.tif");
        QVERIFY(writeAll(file, content));
        TiffStripReader *r = TiffStripReader::open(QFile::encodeName(file).constData());
        ReaderCloser closer{r};
        QCOMPARE(r != nullptr, opens);
        QCOMPARE(TiffStripReader::hasError(r), 1);
        QCOMPARE(TiffStripReader::countFrames(r), 0);
        if (r)
            QCOMPARE(TiffStripReader::lastErrorText(r),
                     QStringLiteral("no more images in TIF file"));
        QVERIFY(TiffStripReader::readJpegImage(file).isNull());
        QVERIFY(TiffStripReader::readJpegImage(nullptr).isNull());
    }

    void nullReader()
    {
        QCOMPARE(TiffStripReader::hasError(nullptr), 1);
        QCOMPARE(TiffStripReader::countFrames(nullptr), 0);
        QCOMPARE(TiffStripReader::stripDataSize(nullptr), 0u);
        QCOMPARE(TiffStripReader::readStripData(nullptr, nullptr, 0), 0);
        TiffStripReader::readFrameHeader(nullptr);
        TiffStripReader::close(nullptr);
        QVERIFY(!TiffStripReader::open(nullptr));
        QVERIFY(!TiffStripReader::open(QFile::encodeName(path("missing.tif")).constData()));
    }

    // One sample per pixel (or planes apart): nothing is handed out and no error is
    // set; the caller's buffer is cleared and no image comes of it.
    void otherLayoutsHandNothingOut_data()
    {
        QTest::addColumn<int>("samples");
        QTest::addColumn<int>("planar");
        QTest::newRow("one sample") << 1 << int(PLANARCONFIG_CONTIG);
        QTest::newRow("planes apart") << 3 << int(PLANARCONFIG_SEPARATE);
    }
    void otherLayoutsHandNothingOut()
    {
        QFETCH(int, samples);
        QFETCH(int, planar);
        Page p;
        p.samples = uint16_t(samples);
        p.planar = uint16_t(planar);
        p.strips = {jpeg};
        const QString file = path("layout.tif");
        QVERIFY(writeTiff(file, {p}, false));
        TiffStripReader *r = TiffStripReader::open(QFile::encodeName(file).constData());
        ReaderCloser closer{r};
        QVERIFY(r);
        const uint32_t n = TiffStripReader::stripDataSize(r);
        QVERIFY(n > 0);
        QByteArray buffer(int(n), 'x');
        QCOMPARE(TiffStripReader::readStripData(r, buffer.data(), n), 1);
        QCOMPARE(TiffStripReader::hasError(r), 0);
        QCOMPARE(buffer, QByteArray(int(n), '\0'));
        QVERIFY(TiffStripReader::readJpegImage(file).isNull());
    }

    // A chain whose last directory points back to the first counts each directory
    // once, and reading on ends instead of going round.
    void directoryLoopEnds()
    {
        const QString file = path("loop.tif");
        QList<uint64_t> dirs;
        QVERIFY(writeTiff(file, twoPages(), false, &dirs));
        QCOMPARE(dirs.size(), 2);
        QByteArray bytes = readAll(file);
        put(bytes, nextLinkAt(bytes, dirs.at(1), false), 4, false, uint32_t(dirs.at(0)));
        QVERIFY(writeAll(file, bytes));

        TiffStripReader *r = TiffStripReader::open(QFile::encodeName(file).constData());
        ReaderCloser closer{r};
        QVERIFY(r);
        QCOMPARE(TiffStripReader::countFrames(r), 2);
        for (int i = 0; i < 4 && !TiffStripReader::hasError(r); ++i)
            TiffStripReader::readFrameHeader(r);
        QCOMPARE(TiffStripReader::hasError(r), 1);
        QCOMPARE(TiffStripReader::readJpegImage(file).size(), QSize(16, 8));
    }

    // Strips that reach past the end of the file, or whose counts wrap a 32-bit sum,
    // are not handed out: no buffer is sized from them and nothing is read.
    void stripsOutsideTheFile_data()
    {
        QTest::addColumn<QList<uint32_t>>("offsets");
        QTest::addColumn<QList<uint32_t>>("counts");
        QTest::newRow("offset + count wraps")
            << QList<uint32_t>{16} << QList<uint32_t>{0xFFFFFFF8u};
        QTest::newRow("counts add up to 2^32")
            << QList<uint32_t>{16, 16} << QList<uint32_t>{0x80000000u, 0x80000000u};
        QTest::newRow("overlapping strips larger than the file")
            << QList<uint32_t>{8, 8, 8, 8} << QList<uint32_t>{300, 300, 300, 300};
        QTest::newRow("past the end") << QList<uint32_t>{0xFFFFFF00u} << QList<uint32_t>{16};
    }
    void stripsOutsideTheFile()
    {
        QFETCH(QList<uint32_t>, offsets);
        QFETCH(QList<uint32_t>, counts);
        const QString file = path("wrap.tif");
        QList<uint64_t> dirs;
        Page p;
        p.strips = QList<QByteArray>();
        for (int i = 0; i < offsets.size(); ++i)
            p.strips << jpeg.mid(i * 8, 8);
        QVERIFY(writeTiff(file, {p}, true, &dirs));
        QByteArray bytes = readAll(file);
        setLongs(bytes, dirs.at(0), TIFFTAG_STRIPOFFSETS, true, offsets);
        setLongs(bytes, dirs.at(0), TIFFTAG_STRIPBYTECOUNTS, true, counts);
        QVERIFY(uint64_t(bytes.size()) < 1200);
        QVERIFY(writeAll(file, bytes));

        TiffStripReader *r = TiffStripReader::open(QFile::encodeName(file).constData());
        ReaderCloser closer{r};
        QVERIFY(r);
        QCOMPARE(r->stripCount, uint32_t(offsets.size()));
        QCOMPARE(TiffStripReader::stripDataSize(r), 0u);
        char small[16] = {};
        QCOMPARE(TiffStripReader::readStripData(r, small, sizeof(small)), 0);
        QCOMPARE(TiffStripReader::lastErrorText(r),
                 QStringLiteral(
                     "the TIFF reader was unable to read all necessary data from the strip!"));
        QVERIFY(TiffStripReader::readJpegImage(file).isNull());
    }

    // A file cut short: libtiff writes the strips first and each directory after
    // its page's strips. Cut inside the strips or the first directory, no image;
    // cut inside the second directory, the first page still decodes.
    void truncatedFile_data()
    {
        QTest::addColumn<int>("where");
        QTest::addColumn<bool>("decodes");
        QTest::newRow("inside the header") << 0 << false;
        QTest::newRow("inside the first strip") << 1 << false;
        QTest::newRow("inside the first directory") << 2 << false;
        QTest::newRow("inside the second directory") << 3 << true;
    }
    void truncatedFile()
    {
        QFETCH(int, where);
        QFETCH(bool, decodes);
        const QString file = path("cut.tif");
        QList<uint64_t> dirs;
        QVERIFY(writeTiff(file, twoPages(), false, &dirs));
        const int cuts[] = {6, 8 + jpeg.size() / 3, int(dirs.at(0)) + 5, int(dirs.at(1)) + 20};
        QVERIFY(writeAll(file, readAll(file).left(cuts[where])));
        TiffStripReader *r = TiffStripReader::open(QFile::encodeName(file).constData());
        ReaderCloser closer{r};
        QCOMPARE(!TiffStripReader::hasError(r), decodes);
        QVERIFY(TiffStripReader::stripDataSize(r) <= uint32_t(cuts[where]));
        QCOMPARE(!TiffStripReader::readJpegImage(file).isNull(), decodes);
    }

    // The in-memory form reads what the file form reads.
    void memoryMatchesFile()
    {
        const QString file = path("memory.tif");
        QVERIFY(writeTiff(file, twoPages(), true));
        TiffStripReader *r = TiffStripReader::openMemory(readAll(file));
        ReaderCloser closer{r};
        QVERIFY(r);
        QCOMPARE(TiffStripReader::countFrames(r), 2);
        QCOMPARE(TiffStripReader::readJpegImage(r).size(), QSize(16, 8));
        QVERIFY(!TiffStripReader::openMemory(QByteArray()));
    }
};

QTEST_GUILESS_MAIN(TestTiffStripReader)
#include "tst_tiffstripreader.moc"
