/*
 * Writes small pictures with saveFits() and saveFitsImage() into a temporary folder and reads them
 * back through CFITSIO itself, so the files are judged by the standard library and not by the
 * program. readFits() collects header facts and pixel values into one struct, which the tests
 * compare with the input sample by sample. The input has its channels interleaved and the file
 * stores one plane per channel, so most index arithmetic here converts between the two.
 */
#include "canvas/files/kvfitswriter.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

#include <fitsio.h>

#include <vector>

namespace {

struct FitsContent
{
    int status = 0;
    int bitpix = 0;    // BITPIX as stored
    int equivType = 0; // the type the values mean, with BZERO applied
    int naxis = 0;
    // The third entry stays 0 for a two-dimensional file, so it must not be multiplied in without
    // looking at naxis.
    long naxes[3] = {0, 0, 0};
    double bzero = 0;
    std::vector<long> values; // every plane in file order, read as true values
};

// CFITSIO calls do nothing once status holds an error, so the calls can follow one another
// unguarded and c.status tells of the first failure.
FitsContent readFits(const QString &path)
{
    FitsContent c;
    fitsfile *f = nullptr;
    const QByteArray name = QFile::encodeName(path);
    // The diskfile variant takes the name literally; the ordinary open would parse brackets as
    // filters.
    fits_open_diskfile(&f, name.constData(), READONLY, &c.status);
    if (c.status)
        return c;
    fits_get_img_type(f, &c.bitpix, &c.status);
    fits_get_img_equivtype(f, &c.equivType, &c.status);
    fits_get_img_dim(f, &c.naxis, &c.status);
    fits_get_img_size(f, 3, c.naxes, &c.status);
    // A missing BZERO is normal for 8-bit files. Its error goes into a status of its own, or the
    // pixel read below would be skipped.
    int keyStatus = 0;
    if (fits_read_key(f, TDOUBLE, "BZERO", &c.bzero, nullptr, &keyStatus))
        c.bzero = 0;
    long n = c.naxes[0] * c.naxes[1] * (c.naxis == 3 ? c.naxes[2] : 1);
    c.values.resize(size_t(n));
    // FITS pixel coordinates start at 1.
    long first[3] = {1, 1, 1};
    // Reading as long applies BZERO: a stored 32767 with BZERO 32768 comes back as 65535.
    fits_read_pix(f, TLONG, first, n, nullptr, c.values.data(), nullptr, &c.status);
    // With its own status the close runs after a failed read too, and does not alter the result
    // reported.
    int closeStatus = 0;
    fits_close_file(f, &closeStatus);
    return c;
}

} // namespace

class TestFitsWriter : public QObject
{
    Q_OBJECT
private:
    // One folder serves all the tests, and the writer refuses an existing file, so each case needs
    // its own path.
    QTemporaryDir tmp;

private slots:
    // 3 x 2 RGB: planes in channel order, the first input row the first FITS row.
    void rgb8PlanesAndRows()
    {
        const int w = 3, h = 2;
        std::vector<uint8_t> px;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                px.insert(px.end(),
                          {uint8_t(10 * y + x), uint8_t(100 + 10 * y + x), uint8_t(200 + y + x)});
        const QString path = tmp.filePath("rgb8.fits");
        QVERIFY(saveFits(QFile::encodeName(path).constData(), w, h, px.data(), 3, 8));
        const FitsContent c = readFits(path);
        QCOMPARE(c.status, 0);
        QCOMPARE(c.bitpix, BYTE_IMG);
        QCOMPARE(c.naxis, 3);
        QCOMPARE(c.naxes[0], long(w));
        QCOMPARE(c.naxes[1], long(h));
        QCOMPARE(c.naxes[2], 3L);
        // Sample (x 2, y 1) of channel 1 lies at 1 * 6 + 1 * 3 + 2 = 11 in the file and at (3 + 2)
        // * 3 + 1 = 16 in the input; both hold 112.
        for (int k = 0; k < 3; ++k)
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    QCOMPARE(c.values[size_t(k * w * h + y * w + x)],
                             long(px[size_t((y * w + x) * 3 + k)]));
    }

    // Samples above 32767 keep their value: unsigned 16 bits with BZERO 32768.
    void rgbx16KeepsHighValues()
    {
        const int w = 5, h = 3;
        std::vector<uint16_t> px(size_t(w * h * 4));
        // The 60 samples fall from 65535 to 65535 - 59 * 997 = 6712 without wrapping, so they lie
        // on both sides of 32768.
        for (size_t i = 0; i < px.size(); ++i)
            px[i] = uint16_t(65535 - i * 997);
        const QString path = tmp.filePath("rgbx16.fits");
        QVERIFY(saveFits(QFile::encodeName(path).constData(), w, h, px.data(), 4, 16));
        const FitsContent c = readFits(path);
        QCOMPARE(c.status, 0);
        QCOMPARE(c.bitpix, 16);
        QCOMPARE(c.equivType, USHORT_IMG);
        QCOMPARE(c.bzero, 32768.0);
        QCOMPARE(c.naxes[2], 4L);
        for (int k = 0; k < 4; ++k)
            for (int i = 0; i < w * h; ++i)
                QCOMPARE(c.values[size_t(k * w * h + i)], long(px[size_t(i * 4 + k)]));
    }

    void oneChannelIsTwoDimensional()
    {
        // One row of seven gray samples: with a single channel the file gets no third axis.
        const uint8_t px[] = {1, 2, 3, 4, 5, 6, 7};
        const QString path = tmp.filePath("mono.fits");
        QVERIFY(saveFits(QFile::encodeName(path).constData(), 7, 1, px, 1, 8));
        const FitsContent c = readFits(path);
        QCOMPARE(c.naxis, 2);
        QCOMPARE(c.values.back(), 7L);
    }

    // Odd widths: an RGB888 image has padded rows, the file must not.
    void imageOddWidthUnpadded_data()
    {
        QTest::addColumn<int>("format");
        QTest::newRow("rgb888") << int(QImage::Format_RGB888);
        QTest::newRow("rgb32") << int(QImage::Format_RGB32);
        QTest::newRow("rgbx64") << int(QImage::Format_RGBX64);
    }
    void imageOddWidthUnpadded()
    {
        QFETCH(int, format);
        QImage image(7, 5, QImage::Format(format));
        // Seven RGB888 pixels take 21 bytes and the image pads the row to 24, so padding that got
        // into the file would shift the rows after the first.
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7; ++x)
                image.setPixelColor(x, y, QColor(x * 30, y * 40, 255 - x - y));
        const QString path = tmp.filePath(QStringLiteral("odd%1.fits").arg(format));
        QVERIFY(saveFitsImage(path, image));
        const FitsContent c = readFits(path);
        QCOMPARE(c.status, 0);
        // RGBX64 is written with four planes of 16 bits, the other two formats with three of 8, so
        // the expected colours are read at the matching depth.
        const bool wide = image.format() == QImage::Format_RGBX64;
        QCOMPARE(c.naxes[2], wide ? 4L : 3L);
        const int plane = 7 * 5;
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7; ++x) {
                const QColor col = image.pixelColor(x, y);
                const long r = c.values[size_t(y * 7 + x)];
                // Blue is the third plane and starts after two planes of 35 values, at index 70.
                const long b = c.values[size_t(2 * plane + y * 7 + x)];
                QCOMPARE(r, wide ? long(col.rgba64().red()) : long(col.red()));
                QCOMPARE(b, wide ? long(col.rgba64().blue()) : long(col.blue()));
            }
    }

    // Folder and file names are taken literally, not as CFITSIO filters or flags.
    void literalNames_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("file");
        QTest::newRow("brackets and parentheses") << "scan[1](a)"
                                                  << "img[compress].fits";
        QTest::newRow("leading bang") << "plain"
                                      << "!shot.fits";
        QTest::newRow("url-like") << "mem:"
                                  << "x(2).fits";
    }
    void literalNames()
    {
        QFETCH(QString, folder);
        QFETCH(QString, file);
        QVERIFY(QDir(tmp.path()).mkpath(folder));
        const QString path = tmp.path() + "/" + folder + "/" + file;
        const uint8_t px[] = {9, 8, 7, 6, 5, 4};
        QVERIFY(saveFits(QFile::encodeName(path).constData(), 2, 1, px, 3, 8));
        QVERIFY(QFileInfo::exists(path));
        // The folder must hold exactly this name. A filter cut off or a leading "!" taken as a
        // flag would leave a file under another name.
        QCOMPARE(QDir(tmp.path() + "/" + folder).entryList(QDir::Files), QStringList{file});
        QCOMPARE(readFits(path).values.size(), size_t(6));
    }

    void failuresReported()
    {
        const uint8_t px[] = {1, 2, 3};
        const QString existing = tmp.filePath("existing.fits");
        {
            // The inner block closes the file, so its text is on disk before the writer meets it.
            QFile f(existing);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("keep me");
        }
        QVERIFY(!saveFits(QFile::encodeName(existing).constData(), 1, 1, px, 3, 8));
        QFile f(existing);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("keep me"));

        const QString nullTarget = tmp.filePath("null.fits");
        // Null pixels are refused without leaving an empty file behind.
        QVERIFY(!saveFits(QFile::encodeName(nullTarget).constData(), 1, 1, nullptr, 3, 8));
        QVERIFY(!QFileInfo::exists(nullTarget));

        const QString noFolder = tmp.filePath("missing/sub/x.fits");
        QVERIFY(!saveFits(QFile::encodeName(noFolder).constData(), 1, 1, px, 3, 8));

        const QString twoChannels = tmp.filePath("two.fits");
        // The array is long enough for two channels, so the refusal comes from the channel count.
        QVERIFY(!saveFits(QFile::encodeName(twoChannels).constData(), 1, 1, px, 2, 8));
        QVERIFY(!QFileInfo::exists(twoChannels));
    }
};

// QImage works without a GUI application, so these tests can run without a display.
QTEST_GUILESS_MAIN(TestFitsWriter)
#include "tst_fitswriter.moc"
