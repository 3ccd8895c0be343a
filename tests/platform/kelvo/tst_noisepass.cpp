// The sensor-noise pass: saturating sums at the range ends, the same from the vector
// code, its tail and its streamed form as from plain arithmetic.
#include "noisepass.h"

#include <QtTest>

#include <random>
#include <vector>

class TestNoisePass : public QObject
{
    Q_OBJECT
private slots:
    void eightBit_data()
    {
        QTest::addColumn<bool>("stream");
        QTest::addColumn<int>("offset"); // of the output, so streamed rows start unaligned
        QTest::newRow("stored") << false << 0;
        QTest::newRow("streamed, unaligned") << true << 3;
    }
    void eightBit()
    {
        QFETCH(bool, stream);
        QFETCH(int, offset);
        std::mt19937 rng(7);
        const size_t n = 1000;
        std::vector<uint8_t> src(n), out(n + 64, 0xEE);
        std::vector<int8_t> noise(n);
        for (size_t i = 0; i < n; ++i) {
            src[i] = uint8_t(i < 8 ? (i & 1 ? 255 : 0) : rng() & 0xFF);
            noise[i] = int8_t(i < 8 ? (i & 2 ? 127 : -127) : int(rng() % 255) - 127);
        }
        noisepass::add8(src.data(), noise.data(), out.data() + offset, n, stream);
        noisepass::fence();
        for (size_t i = 0; i < n; ++i)
            QCOMPARE(int(out[offset + i]), std::clamp(int(src[i]) + noise[i], 0, 255));
        QCOMPARE(int(out[offset + n]), 0xEE); // nothing past the end
    }

    void sixteenBit_data()
    {
        QTest::addColumn<int>("bits");
        QTest::addColumn<bool>("stream");
        QTest::newRow("12 bits") << 12 << false;
        QTest::newRow("14 bits, streamed") << 14 << true;
        QTest::newRow("16 bits") << 16 << false;
        QTest::newRow("16 bits, streamed") << 16 << true;
    }
    void sixteenBit()
    {
        QFETCH(int, bits);
        QFETCH(bool, stream);
        const int top = (1 << bits) - 1;
        std::mt19937 rng(11);
        const size_t n = 777;
        std::vector<uint16_t> src(n), out(n + 1, 0xBEEF);
        std::vector<int16_t> noise(n);
        for (size_t i = 0; i < n; ++i) {
            src[i] = uint16_t(i < 8 ? (i & 1 ? top : 0) : int(rng() % (top + 1)));
            noise[i] = int16_t(i < 8 ? (i & 2 ? 4095 : -4095) : int(rng() % 8191) - 4095);
        }
        noisepass::add16(src.data(), noise.data(), out.data() + 1, n, uint16_t(top), stream);
        noisepass::fence();
        for (size_t i = 0; i < n; ++i)
            QCOMPARE(int(out[1 + i]), std::clamp(int(src[i]) + noise[i], 0, top));
        QCOMPARE(int(out[0]), 0xBEEF);
    }
};

QTEST_GUILESS_MAIN(TestNoisePass)
#include "tst_noisepass.moc"
