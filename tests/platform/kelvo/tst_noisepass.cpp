// The sensor-noise pass: every sample gets one of the sixteen levels, each about as
// often as the others; the 16-bit picture the same draws as the 8-bit one; sums
// saturate at the range ends; streamed, stored, vector and tail give the same.
#include "alignedbuffer.h"
#include "noisepass.h"

#include <QtTest>

#include <array>
#include <random>

namespace {

// Distinct levels, so a sample's level can be told from its change.
noisepass::Levels distinctLevels()
{
    noisepass::Levels lv{};
    for (int k = 0; k < 16; ++k) {
        lv.eight[k] = int8_t(k < 8 ? k - 16 : k - 7); // -16..-9, 1..8
        lv.deep[k] = int16_t(lv.eight[k] * 16 + 3);
    }
    return lv;
}

int levelOf(const noisepass::Levels &lv, int change)
{
    for (int k = 0; k < 16; ++k)
        if (lv.eight[k] == change)
            return k;
    return -1;
}

} // namespace

class TestNoisePass : public QObject
{
    Q_OBJECT
private slots:
    void drawsAreLevelsSharedByBothPictures_data()
    {
        QTest::addColumn<bool>("stream");
        QTest::addColumn<int>("count");
        QTest::newRow("stored, with a tail") << false << 10001;
        QTest::newRow("streamed, whole blocks") << true << 9984;
    }
    void drawsAreLevelsSharedByBothPictures()
    {
        QFETCH(bool, stream);
        QFETCH(int, count);
        const noisepass::Levels lv = distinctLevels();
        std::mt19937 rng(5);
        AlignedVector<uint8_t> src(static_cast<size_t>(count)),
            out(static_cast<size_t>(count) + 32, 0xEE);
        AlignedVector<uint16_t> src16(static_cast<size_t>(count)),
            out16(static_cast<size_t>(count) + 16, 0xBEEF);
        for (int i = 0; i < count; ++i) {
            src[size_t(i)] = uint8_t(20 + rng() % 216);
            src16[size_t(i)] = uint16_t(400 + rng() % 3000);
        }
        noisepass::add8(src.data(), out.data(), size_t(count), 77, lv, stream);
        noisepass::add16(src16.data(), out16.data(), size_t(count), 77, lv, 4095, stream);
        noisepass::fence();
        std::array<int, 16> seen{};
        for (int i = 0; i < count; ++i) {
            const int k = levelOf(lv, int(out[size_t(i)]) - src[size_t(i)]);
            QVERIFY2(k >= 0, qPrintable(QString("sample %1").arg(i)));
            QCOMPARE(int(out16[size_t(i)]) - src16[size_t(i)], int(lv.deep[k]));
            ++seen[size_t(k)];
        }
        for (int n : seen)
            QVERIFY2(n > count / 16 * 0.8 && n < count / 16 * 1.2, qPrintable(QString::number(n)));
        QCOMPARE(int(out[size_t(count)]), 0xEE); // nothing past the end
        QCOMPARE(int(out16[size_t(count)]), 0xBEEF);

        // The same seed draws the same, streamed or not; another seed draws otherwise.
        AlignedVector<uint8_t> again(static_cast<size_t>(count)), other(static_cast<size_t>(count));
        noisepass::add8(src.data(), again.data(), size_t(count), 77, lv, !stream);
        noisepass::add8(src.data(), other.data(), size_t(count), 78, lv, stream);
        noisepass::fence();
        QVERIFY(std::equal(again.begin(), again.end(), out.begin()));
        QVERIFY(!std::equal(other.begin(), other.end(), out.begin()));
        // The plain code draws and adds exactly as the vector code does.
        AlignedVector<uint8_t> plain(static_cast<size_t>(count));
        AlignedVector<uint16_t> plain16(static_cast<size_t>(count));
        noisepass::useVectorCode(false);
        noisepass::add8(src.data(), plain.data(), size_t(count), 77, lv, stream);
        noisepass::add16(src16.data(), plain16.data(), size_t(count), 77, lv, 4095, stream);
        noisepass::useVectorCode(true);
        QVERIFY(std::equal(plain.begin(), plain.end(), out.begin()));
        QVERIFY(std::equal(plain16.begin(), plain16.end(), out16.begin()));
    }

    // Sums saturate at 0 and at the top of the picture's range.
    void saturates_data()
    {
        QTest::addColumn<int>("top");
        QTest::newRow("12 bits") << 4095;
        QTest::newRow("16 bits") << 65535;
    }
    void saturates()
    {
        QFETCH(int, top);
        noisepass::Levels lv{};
        for (int k = 0; k < 16; ++k) {
            lv.eight[k] = int8_t(k & 1 ? 127 : -127);
            lv.deep[k] = int16_t(k & 1 ? 32767 : -32767);
        }
        const size_t n = 1000;
        AlignedVector<uint8_t> src(n), out(n);
        AlignedVector<uint16_t> src16(n), out16(n);
        for (size_t i = 0; i < n; ++i) {
            src[i] = uint8_t(i & 1 ? 250 : 5);
            src16[i] = uint16_t(i & 1 ? top - 10 : 10);
        }
        noisepass::add8(src.data(), out.data(), n, 3, lv, false);
        noisepass::add16(src16.data(), out16.data(), n, 3, lv, uint16_t(top), false);
        for (size_t i = 0; i < n; ++i) {
            QVERIFY(out[i] == 0 || out[i] == 255 || out[i] == 132 || out[i] == 123);
            QVERIFY(out16[i] == 0 || out16[i] == top ||
                    std::abs(int(out16[i]) - int(src16[i])) == 32767);
        }
        QVERIFY(std::count(out.begin(), out.end(), uint8_t(0)) > 100);
        QVERIFY(std::count(out16.begin(), out16.end(), uint16_t(top)) > 100);
    }

    // Normal levels: symmetric, growing with sigma, the deep ones in their scale.
    void normalLevels()
    {
        const noisepass::Levels a = noisepass::normalLevels(2.0, 16.0);
        for (int k = 0; k < 8; ++k) {
            QCOMPARE(int(a.eight[k]), -int(a.eight[15 - k]));
            QCOMPARE(int(a.deep[k]), -int(a.deep[15 - k]));
        }
        QCOMPARE(int(a.eight[15]), 4); // 1.8627 * 2
        QCOMPARE(int(a.deep[15]), 60); // 1.8627 * 2 * 16
        QCOMPARE(int(noisepass::normalLevels(0.0, 16.0).deep[15]), 0);
    }
};

QTEST_GUILESS_MAIN(TestNoisePass)
#include "tst_noisepass.moc"
