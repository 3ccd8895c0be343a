/*
 * Checks the free functions that measure, convert and turn raw video frames and copy them into a
 * QImage. A slot with a _data partner runs once per row of that table, the others once. Typically
 * a test fills a small buffer with a pattern that tells positions apart, calls a helper on it and
 * compares the result with a kept copy or with values worked out by hand. The tests share no
 * state, so their order does not matter.
 */
#include "camera/framehelpers.h"

#include <QtTest>

#include <cstring>
#include <vector>

// Qt Test finds a table by its slot's name plus _data, so the two must be renamed together.
class TestFrameHelpers : public QObject
{
    Q_OBJECT
private slots:
    void formatForBits_data()
    {
        QTest::addColumn<int>("bits");
        QTest::addColumn<int>("format");
        QTest::newRow("24") << 24 << int(QImage::Format_RGB888);
        QTest::newRow("32") << 32 << int(QImage::Format_RGB32);
        QTest::newRow("64") << 64 << int(QImage::Format_RGBX64);
        // An unmatched size has to give Format_Invalid, not a near fit. Three 16-bit samples per
        // pixel reach a QImage through RGBX64 instead, as frameToImagePackedFormats shows.
        QTest::newRow("48") << 48 << int(QImage::Format_Invalid);
        QTest::newRow("0") << 0 << int(QImage::Format_Invalid);
    }
    void formatForBits()
    {
        QFETCH(int, bits);
        QFETCH(int, format);
        QCOMPARE(int(imageFormatForBits(bits)), format);
    }

    void rowBytes_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("bits");
        QTest::addColumn<qint64>("bytes");
        // Rows end on a 4-byte boundary: 5 * 24 bits are 15 bytes, rounded up to 16.
        QTest::newRow("24 bits width 5 pads one byte") << 5 << 24 << qint64(16);
        QTest::newRow("24 bits width 4 no padding") << 4 << 24 << qint64(12);
        QTest::newRow("48 bits width 7") << 7 << 48 << qint64(44);
        QTest::newRow("64 bits width 3") << 3 << 64 << qint64(24);
    }
    void rowBytes()
    {
        QFETCH(int, width);
        QFETCH(int, bits);
        QFETCH(qint64, bytes);
        QCOMPARE(frameRowBytes(width, bits), bytes);
    }

    // Width 5: a row is 15 pixel bytes and one padding byte, which stays as it is.
    void swapRedBlue24KeepsPadding()
    {
        const int w = 5, h = 2;
        std::vector<uint8_t> frame(16 * h);
        for (size_t i = 0; i < frame.size(); ++i)
            frame[i] = uint8_t(i);
        std::vector<uint8_t> before = frame;
        swapRedBlue(frame.data(), w, h, 24);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                // The offset steps by the padded row, not by w * 3: pixel (1, 1) starts at byte
                // 19.
                const int o = y * 16 + x * 3;
                QCOMPARE(frame[o], before[o + 2]);
                QCOMPARE(frame[o + 1], before[o + 1]);
                QCOMPARE(frame[o + 2], before[o]);
            }
            QCOMPARE(frame[y * 16 + 15], before[y * 16 + 15]);
        }
    }

    void swapRedBlueWide_data()
    {
        QTest::addColumn<int>("bits");
        QTest::addColumn<int>("step");
        // The step is the distance between pixels in 16-bit samples: three at 48 bits, four at 64.
        QTest::newRow("48") << 48 << 3;
        QTest::newRow("64") << 64 << 4;
    }
    void swapRedBlueWide()
    {
        QFETCH(int, bits);
        QFETCH(int, step);
        const int w = 3, h = 2;
        // The helper answers in bytes, the buffer counts samples. Three 48-bit pixels take 18
        // bytes, padded to 20, so a row is 10 samples.
        const int rowSamples = int(frameRowBytes(w, bits) / 2);
        std::vector<uint16_t> frame(size_t(rowSamples * h));
        for (size_t i = 0; i < frame.size(); ++i)
            frame[i] = uint16_t(1000 + i);
        const std::vector<uint16_t> before = frame;
        swapRedBlue(frame.data(), w, h, bits);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const int o = y * rowSamples + x * step;
                QCOMPARE(frame[o], before[o + 2]);
                QCOMPARE(frame[o + 2], before[o]);
                QCOMPARE(frame[o + 1], before[o + 1]);
            }
    }

    void scale_data()
    {
        QTest::addColumn<int>("depth");
        QTest::addColumn<int>("bpp");
        QTest::addColumn<int>("in");
        QTest::addColumn<int>("out");
        // Samples move left until the depth fills 16 bits: 12 bits by 4, and 10 bits by 6, which
        // takes 0x03FF to 0xFFC0.
        QTest::newRow("12 bits fill 16") << 12 << 48 << 0x0ABC << 0xABC0;
        QTest::newRow("10 bits") << 10 << 48 << 0x03FF << 0xFFC0;
        QTest::newRow("16 bits unchanged") << 16 << 48 << 0x0ABC << 0x0ABC;
        // Depth 0 must not be taken as a shift by 16, which would clear the sample.
        QTest::newRow("0 bits unchanged") << 0 << 48 << 0x0ABC << 0x0ABC;
        QTest::newRow("other pixel size unchanged") << 12 << 32 << 0x0ABC << 0x0ABC;
    }
    void scale()
    {
        QFETCH(int, depth);
        QFETCH(int, bpp);
        QFETCH(int, in);
        QFETCH(int, out);
        const int w = 3, h = 2;
        // Unlike the frames above, these samples are packed without row padding, so the helper has
        // to stay within 18 of them.
        std::vector<uint16_t> samples(size_t(w * h * 3), uint16_t(in));
        scaleToBitDepth(samples.data(), w, h, depth, bpp);
        for (uint16_t s : samples)
            QCOMPARE(int(s), out);
    }

    void scale64KeepsFourthSample()
    {
        std::vector<uint16_t> samples = {0x0123, 0x0456, 0x0789, 0x0ABC,
                                         0x0001, 0x0002, 0x0003, 0x0FFF};
        // Two pixels of four samples: the first three of a pixel are shifted by 4, the fourth is
        // left alone.
        scaleToBitDepth(samples.data(), 2, 1, 12, 64);
        const std::vector<uint16_t> expected = {0x1230, 0x4560, 0x7890, 0x0ABC,
                                                0x0010, 0x0020, 0x0030, 0x0FFF};
        QCOMPARE(samples, expected);
    }

    void mirrorAndFlipOddSizes()
    {
        // Odd sizes leave a middle column and a middle row without a partner; both must stay put.
        // The fill reaches 2 * 50 + 4 * 5 + 2 = 122, so it fits a byte without wrapping and no two
        // pixel bytes are equal.
        const int w = 5, h = 3, row = 16;
        std::vector<uint8_t> frame(size_t(row * h));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < 3; ++c)
                    frame[y * row + x * 3 + c] = uint8_t(y * 50 + x * 5 + c);
        std::vector<uint8_t> before = frame;
        mirrorRows(frame.data(), w, h, 24);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < 3; ++c)
                    QCOMPARE(frame[y * row + x * 3 + c], before[y * row + (w - 1 - x) * 3 + c]);
        frame = before;
        flipRowsVertically(frame.data(), w, h, 24);
        for (int y = 0; y < h; ++y)
            QVERIFY(std::memcmp(&frame[y * row], &before[(h - 1 - y) * row], row) == 0);
        frame = before;
        // Mirroring must do nothing at 48 bits. Rows would then be 32 bytes, so three of them
        // would overrun this 48-byte buffer.
        mirrorRows(frame.data(), w, h, 48);
        QCOMPARE(frame, before);
    }

    void frameToImageRgb888IsDeepCopy()
    {
        const int w = 5, h = 2;
        std::vector<uint8_t> frame(16 * h, 0);
        frame[0] = 10;
        frame[1] = 20;
        frame[2] = 30;
        // Red of pixel (4, 1): row 1 starts at byte 16, not 15, so this fails if the padding is
        // ignored.
        frame[16 + 12] = 70;
        QImage image = frameToImage(frame.data(), w, h, QImage::Format_RGB888);
        QCOMPARE(image.size(), QSize(w, h));
        // A QImage merely wrapped around the buffer would now show 0xEE.
        std::fill(frame.begin(), frame.end(), uint8_t(0xEE));
        QCOMPARE(image.pixel(0, 0), qRgb(10, 20, 30));
        QCOMPARE(qRed(image.pixel(4, 1)), 70);
    }

    void frameToImagePackedFormats()
    {
        // One packed row of 9 bytes, not padded to 12.
        const uint8_t rgb[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
        QImage a = frameToImage(rgb, 3, 1, QImage::Format_RGB32);
        QCOMPARE(a.pixel(2, 0), qRgba(7, 8, 9, 255));
        const uint16_t wide[] = {40000, 2, 3, 4, 5, 65000};
        QImage b = frameToImage(wide, 2, 1, QImage::Format_RGBX64);
        QCOMPARE(b.format(), QImage::Format_RGBX64);
        const uint16_t *line = reinterpret_cast<const uint16_t *>(b.constScanLine(0));
        QCOMPARE(int(line[0]), 40000);
        // Three samples per pixel go in, four come out. The added one is 65535, and the second
        // pixel starts at line[4], which puts its blue at line[6].
        QCOMPARE(int(line[3]), 65535);
        QCOMPARE(int(line[6]), 65000);
        QVERIFY(frameToImage(nullptr, 3, 1, QImage::Format_RGB888).isNull());
    }

    void bgrDibToRgb_data()
    {
        QTest::addColumn<bool>("keepRowOrder");
        QTest::addColumn<bool>("mirror");
        QTest::addColumn<int>("sourceX"); // the source pixel that lands top left
        QTest::addColumn<int>("sourceY");
        // Turning upright brings the last stored row, 1 of 0 to 1, to the top; mirroring starts
        // from the last column, 2.
        QTest::newRow("turned upright") << false << false << 0 << 1;
        QTest::newRow("upright and mirrored") << false << true << 2 << 1;
        QTest::newRow("already flipped") << true << false << 0 << 0;
        QTest::newRow("flipped and mirrored") << true << true << 2 << 0;
    }

    // A 3 x 2 bottom-up BGR frame (rows of 12 bytes, 3 of padding) into top-down RGB.
    void bgrDibToRgb()
    {
        // Inside the class this slot hides the helper of the same name, so the call needs :: to
        // reach the global function.
        QFETCH(bool, keepRowOrder);
        QFETCH(bool, mirror);
        QFETCH(int, sourceX);
        QFETCH(int, sourceY);
        uint8_t src[24] = {};
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) {
                uint8_t *p = src + 12 * y + 3 * x;
                p[0] = uint8_t(10 * x + y); // blue
                p[1] = 100;
                p[2] = uint8_t(200 + x + 10 * y); // red
            }
        uint8_t dst[24];
        // 0xEE is 238, which the source does not contain, so a byte left unwritten is noticed.
        std::memset(dst, 0xEE, sizeof(dst));
        ::bgrDibToRgb(src, dst, 3, 2, keepRowOrder, mirror);
        const uint8_t *want = src + 12 * sourceY + 3 * sourceX;
        QCOMPARE(int(dst[0]), int(want[2]));
        QCOMPARE(int(dst[1]), 100);
        QCOMPARE(int(dst[2]), int(want[0]));
    }

    // Frames taller than a band of rows (and a partial last band) turn like the
    // two-step reference: rows reversed, then red and blue swapped.
    void bgrDibToRgbMatchesTheReference()
    {
        const int w = 7, h = 37;
        const int row = int(frameRowBytes(w, 24));
        QByteArray src(row * h, '\0');
        // Adding i / row keeps the rows distinct. With i * 31 alone a row starts 24 * 31 = 744
        // further on, which repeats modulo 256 after 32 rows, so rows 0 and 32 of the 37 would be
        // equal.
        for (int i = 0; i < src.size(); ++i)
            src[i] = char(i * 31 + i / row);
        QByteArray reference = src;
        flipRowsVertically(reference.data(), w, h, 24);
        swapRedBlue(reference.data(), w, h, 24);
        QByteArray out(row * h, '\0');
        ::bgrDibToRgb(reinterpret_cast<const uint8_t *>(src.constData()),
                      reinterpret_cast<uint8_t *>(out.data()), w, h, false, false);
        // Compares the 21 pixel bytes of each 24-byte row and leaves the padding out.
        for (int y = 0; y < h; ++y)
            QCOMPARE(out.mid(y * row, w * 3), reference.mid(y * row, w * 3));
    }
};

// QImage needs no GUI application, so these tests run without a display.
QTEST_GUILESS_MAIN(TestFrameHelpers)
#include "tst_framehelpers.moc"
