// The specimen renderer by itself: properties of its output, not golden images.
#include "specimenrenderer.h"

#include <QtTest>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

struct Frame
{
    int width = 0, height = 0, stride = 0;
    std::vector<uint8_t> pixels;
    std::vector<uint16_t> deep;

    const uint8_t *at(int x, int y) const
    {
        return pixels.data() + size_t(y) * stride + size_t(x) * 3;
    }
    double mean(int channel = -1) const
    {
        double sum = 0;
        size_t n = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                for (int c = 0; c < 3; ++c)
                    if (channel < 0 || channel == c) {
                        sum += at(x, y)[c];
                        ++n;
                    }
        return sum / double(n);
    }
    // Sum of squared horizontal differences: larger when sharper.
    double gradientEnergy() const
    {
        double e = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 1; x < width; ++x) {
                const double d = double(at(x, y)[1]) - at(x - 1, y)[1];
                e += d * d;
            }
        return e;
    }
};

SpecimenGeometry smallGeometry()
{
    SpecimenGeometry g;
    g.sensorWidth = 700;
    g.sensorHeight = 500;
    g.resWidth = 350; // half size: the binned-mode prefilter is used
    g.resHeight = 250;
    g.umPerSensorPixel = 0.5;
    return g;
}

SpecimenTone quietTone()
{
    SpecimenTone t;
    t.noiseSigma = 0;
    return t;
}

Frame render(SpecimenRenderer &r, uint32_t frame = 1)
{
    Frame f;
    f.width = r.width();
    f.height = r.height();
    f.stride = SpecimenRenderer::rowBytes8(f.width);
    f.pixels.resize(size_t(f.stride) * f.height);
    f.deep.resize(size_t(f.width) * f.height * 3);
    r.renderFrame(frame, f.pixels.data(), f.deep.data());
    return f;
}

Frame render(const SpecimenGeometry &g, const SpecimenTone &t, uint32_t frame = 1)
{
    SpecimenRenderer r;
    r.setGeometry(g);
    r.setTone(t);
    return render(r, frame);
}

} // namespace

class TestSpecimenRenderer : public QObject
{
    Q_OBJECT

private slots:
    void sizeFollowsResolutionAndBinning()
    {
        SpecimenGeometry g = smallGeometry();
        g.binX = 2;
        g.binY = 2;
        const Frame f = render(g, quietTone());
        QCOMPARE(f.width, 175);
        QCOMPARE(f.height, 125);
        QCOMPARE(f.stride, 528); // 175 * 3 = 525, padded to 4
    }

    void toneSettingsMoveThePicture_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<bool>("brighter");
        QTest::newRow("exposure up") << "exposure" << true;
        QTest::newRow("gain up") << "gain" << true;
        QTest::newRow("brightness up") << "brightness" << true;
        QTest::newRow("gamma up") << "gamma" << true;
        QTest::newRow("black level up") << "blacklevel" << true;
        QTest::newRow("black balance up") << "blackbalance" << false;
        QTest::newRow("level high down") << "levelhigh" << true;
        QTest::newRow("level low up") << "levellow" << false;
    }
    void toneSettingsMoveThePicture()
    {
        QFETCH(QString, setting);
        QFETCH(bool, brighter);
        SpecimenTone t = quietTone();
        t.exposureUs = 6000;
        const double before = render(smallGeometry(), t).mean();
        if (setting == "exposure")
            t.exposureUs = 12000;
        else if (setting == "gain")
            t.gain = 1.7;
        else if (setting == "brightness")
            t.brightness = 40;
        else if (setting == "gamma")
            t.gamma = 160;
        else if (setting == "blacklevel")
            t.blackLevel = 30;
        else if (setting == "blackbalance")
            t.blackBalance = {40, 40, 40};
        else if (setting == "levelhigh")
            t.levelHigh = {200, 200, 200, 200};
        else if (setting == "levellow")
            t.levelLow = {60, 60, 60, 60};
        const double after = render(smallGeometry(), t).mean();
        QVERIFY2(brighter ? after > before + 3 : after < before - 3,
                 qPrintable(QString("%1 -> %2").arg(before).arg(after)));
    }

    void colourSettings()
    {
        SpecimenTone t = quietTone();
        const Frame neutral = render(smallGeometry(), t);
        // White balance: more red gain, redder picture.
        t.wb = {1.3, 1.0, 1.0};
        QVERIFY(render(smallGeometry(), t).mean(0) > neutral.mean(0) + 5);
        t.wb = {1.0, 1.0, 1.0};
        // Monochrome: every pixel grey.
        t.monochrome = true;
        const Frame mono = render(smallGeometry(), t);
        for (int y = 0; y < mono.height; y += 7)
            for (int x = 0; x < mono.width; x += 5) {
                const uint8_t *p = mono.at(x, y);
                QVERIFY(p[0] == p[1] && p[1] == p[2]);
            }
        // Saturation 0 also removes the colour; hue turns it.
        t.monochrome = false;
        t.saturation = 0;
        const Frame grey = render(smallGeometry(), t);
        const uint8_t *g = grey.at(100, 100);
        QVERIFY(std::abs(int(g[0]) - int(g[2])) <= 2);
        t.saturation = 128;
        t.hue = 120;
        QVERIFY(std::fabs(render(smallGeometry(), t).mean(2) - neutral.mean(2)) > 3);
    }

    void flipsMirrorThePicture()
    {
        const Frame plain = render(smallGeometry(), quietTone());
        SpecimenGeometry g = smallGeometry();
        g.hflip = true;
        const Frame h = render(g, quietTone());
        g.hflip = false;
        g.vflip = true;
        const Frame v = render(g, quietTone());
        for (int y = 0; y < plain.height; y += 11)
            for (int x = 0; x < plain.width; x += 13) {
                QCOMPARE(h.at(plain.width - 1 - x, y)[1], plain.at(x, y)[1]);
                QCOMPARE(v.at(x, plain.height - 1 - y)[1], plain.at(x, y)[1]);
            }
    }

    void sharpestInFocus()
    {
        SpecimenGeometry g = smallGeometry();
        const double sharp = render(g, quietTone()).gradientEnergy();
        g.defocusPx = 4;
        const double soft = render(g, quietTone()).gradientEnergy();
        g.defocusPx = 12;
        const double softer = render(g, quietTone()).gradientEnergy();
        QVERIFY(sharp > soft * 1.5);
        QVERIFY(soft > softer);
    }

    // A blur far wider than the picture (a configured depth of 1e6 um) leaves
    // one even picture of about the sharp one's mean, not sums wrapped past 32 bits.
    void aBlurWiderThanThePictureIsEven()
    {
        SpecimenGeometry g = smallGeometry();
        const double sharpMean = render(g, quietTone()).mean(1);
        g.defocusPx = 4e5;
        const Frame f = render(g, quietTone());
        int low = 255, high = 0;
        for (int y = 0; y < f.height; ++y)
            for (int x = 0; x < f.width; ++x) {
                low = std::min(low, int(f.at(x, y)[1]));
                high = std::max(high, int(f.at(x, y)[1]));
            }
        QVERIFY2(high - low <= 8, qPrintable(QStringLiteral("%1..%2").arg(low).arg(high)));
        QVERIFY2(std::abs(f.mean(1) - sharpMean) < 0.15 * sharpMean,
                 qPrintable(QStringLiteral("%1 against %2").arg(f.mean(1)).arg(sharpMean)));
    }

    void noiseIsDeterministicPerFrame()
    {
        SpecimenTone t;
        t.noiseSigma = 1.5;
        SpecimenRenderer r;
        r.setGeometry(smallGeometry());
        r.setTone(t);
        const Frame a = render(r, 7), b = render(r, 7), c = render(r, 8);
        QVERIFY(a.pixels == b.pixels);
        QVERIFY(a.pixels != c.pixels);
        // The noise is small: the mean barely moves.
        QVERIFY(std::fabs(a.mean() - render(smallGeometry(), quietTone()).mean()) < 1.0);
    }

    void highBitDepthPictureMatchesTheEightBitOne()
    {
        SpecimenTone t = quietTone();
        t.bits = 12;
        t.highBitDepth = true;
        const Frame f = render(smallGeometry(), t);
        uint16_t top = 0;
        for (int y = 0; y < f.height; y += 9)
            for (int x = 0; x < f.width; x += 7)
                for (int c = 0; c < 3; ++c) {
                    const uint16_t deep = f.deep[(size_t(y) * f.width + x) * 3 + c];
                    top = std::max(top, deep);
                    QVERIFY(std::abs(int(deep >> 4) - int(f.at(x, y)[c])) <= 1);
                }
        QVERIFY(top <= 4095);
        QVERIFY(top > 255);
    }

    // The stage micrometer's ticks lie 10 um apart: count dark runs along a row
    // through the tick band.
    void micrometerTicksHaveKnownSpacing()
    {
        const double um = 0.5;
        SpecimenGeometry g;
        g.sensorWidth = 800;
        g.sensorHeight = 600;
        g.resWidth = 800;
        g.resHeight = 600;
        g.umPerSensorPixel = um;
        g.flatFieldCorrected = true;
        g.patternCorrected = true;
        const Frame f = render(g, quietTone());
        // World y = 125 um (between the ruler's top and its baseline).
        const int row = int((125.0 / um) + 0.5 * g.sensorHeight);
        std::vector<int> starts;
        bool dark = false;
        for (int x = 0; x < f.width; ++x) {
            const bool d = f.at(x, row)[1] < 40;
            if (d && !dark && x > 0) // a tick cut by the left edge does not count
                starts.push_back(x);
            dark = d;
        }
        QVERIFY2(starts.size() >= 30, qPrintable(QString::number(starts.size())));
        for (size_t i = 1; i < starts.size(); ++i)
            QVERIFY(std::abs(starts[i] - starts[i - 1] - int(10 / um)) <= 1);
    }

    void hotPixelsAndVignettingGoWithCorrection()
    {
        SpecimenGeometry g = smallGeometry();
        SpecimenTone t = quietTone();
        auto countHot = [](const Frame &f) {
            int n = 0;
            for (int y = 0; y < f.height; ++y)
                for (int x = 0; x < f.width; ++x)
                    n += f.at(x, y)[1] == 255;
            return n;
        };
        const Frame raw = render(g, t);
        QVERIFY(countHot(raw) > 0);
        g.patternCorrected = true;
        QCOMPARE(countHot(render(g, t)), 0);
        // Without the flat-field correction the corners are darker than the centre.
        auto cornerRatio = [](const Frame &f) {
            return double(f.at(2, 2)[1] + 1) / (f.at(f.width / 2, f.height / 2)[1] + 1);
        };
        g.flatFieldCorrected = true;
        QVERIFY(cornerRatio(render(g, t)) > cornerRatio(raw));
    }

    // The window moved by whole pixels shows the same slide moved, and a
    // renderer that followed the move shows what a fresh one shows there.
    void panningMovesTheSlideThroughTheWindow()
    {
        SpecimenGeometry g = smallGeometry();
        g.flatFieldCorrected = true;
        g.patternCorrected = true;
        SpecimenRenderer moving;
        moving.setTone(quietTone());
        moving.setGeometry(g);
        const Frame before = render(moving);
        // One output pixel is 1 um here (half size at 0.5 um a sensor pixel).
        g.panXUm = 7;
        g.panYUm = -5;
        moving.setGeometry(g);
        const Frame after = render(moving);
        const Frame fresh = render(g, quietTone());
        QVERIFY(after.pixels == fresh.pixels);
        int differing = 0;
        for (int y = 10; y < before.height - 10; ++y)
            for (int x = 10; x < before.width - 10; ++x)
                differing += std::memcmp(after.at(x, y), before.at(x + 7, y - 5), 3) != 0;
        QCOMPARE(differing, 0);
        QVERIFY(after.pixels != before.pixels);
    }

    // With relief, no one focus is sharpest everywhere: the parts of the field
    // come into focus at different settings.
    void reliefPutsPartsInFocusAtDifferentSettings()
    {
        constexpr int grid = 4;
        std::vector<std::array<double, 3>> energy(grid * grid);
        const double focus[3] = {-6, 0, 6};
        for (int k = 0; k < 3; ++k) {
            SpecimenGeometry g = smallGeometry();
            g.reliefPx = 6;
            g.defocusPx = focus[k];
            const Frame f = render(g, quietTone());
            for (int ty = 0; ty < grid; ++ty)
                for (int tx = 0; tx < grid; ++tx) {
                    double e = 0;
                    for (int y = ty * f.height / grid; y < (ty + 1) * f.height / grid; ++y)
                        for (int x = tx * f.width / grid + 1; x < (tx + 1) * f.width / grid; ++x) {
                            const double d = double(f.at(x, y)[1]) - f.at(x - 1, y)[1];
                            e += d * d;
                        }
                    energy[size_t(ty * grid + tx)][size_t(k)] = e;
                }
        }
        QSet<int> best;
        for (const auto &e : energy)
            best.insert(int(std::max_element(e.begin(), e.end()) - e.begin()));
        QVERIFY2(best.size() >= 2, "one focus setting was the sharpest everywhere");
    }

    // Over a specimen with relief a renderer that followed the slide's walk
    // keeps what stayed in view and makes the rest; each place shows what a
    // fresh renderer shows there, to the last bit of both pictures.
    void reliefWalkShowsWhatAFreshWindowShows_data()
    {
        QTest::addColumn<double>("defocus");
        QTest::addColumn<bool>("hflip");
        QTest::newRow("near focus") << 1.0 << false;
        QTest::newRow("far out of focus") << -9.0 << false;
        QTest::newRow("mirrored") << 3.0 << true;
        // The blur reaches 90 pixels: most of the window changes at a step.
        QTest::newRow("blur wider than the steps") << 60.0 << false;
    }
    void reliefWalkShowsWhatAFreshWindowShows()
    {
        QFETCH(double, defocus);
        QFETCH(bool, hflip);
        SpecimenGeometry g = smallGeometry(); // vignetting and hot pixels stay on
        g.reliefPx = 6;
        g.defocusPx = defocus;
        g.hflip = hflip;
        SpecimenTone t = quietTone();
        t.highBitDepth = true;
        t.bits = 12;
        SpecimenRenderer walking;
        walking.setTone(t);
        walking.setGeometry(g);
        render(walking);
        // One output pixel is 1 um: steps along a row, larger than the blur's
        // reach, diagonal, back, along a column, across most of the window;
        // then the focus moves at the last place.
        struct Step
        {
            double x, y, focus;
        };
        const Step steps[] = {{3, 0, 0},    {20, 0, 0}, {5, 4, 0},   {-7, -3, 0}, {0, -12, 0},
                              {-30, 25, 0}, {1, 1, 0},  {260, 0, 0}, {0, 0, 2.5}, {-2, -1, 0}};
        for (const Step &s : steps) {
            g.panXUm += s.x;
            g.panYUm += s.y;
            g.defocusPx += s.focus;
            walking.setGeometry(g);
            const Frame walked = render(walking);
            const Frame fresh = render(g, t);
            const QByteArray place =
                QByteArray::number(g.panXUm) + ", " + QByteArray::number(g.panYUm);
            QVERIFY2(walked.pixels == fresh.pixels, place.constData());
            QVERIFY2(walked.deep == fresh.deep, place.constData());
        }
    }

    void statisticsForBalances()
    {
        SpecimenRenderer r;
        r.setGeometry(smallGeometry());
        r.setTone(quietTone());
        const auto lin = r.meanLinear({});
        // The lamp is warm: more red than blue in the scene light.
        QVERIFY(lin[0] > lin[2]);
        const auto &hist = r.histogram();
        uint64_t gray = 0, red = 0;
        for (int i = 0; i < 256; ++i) {
            gray += hist[0][size_t(i)];
            red += hist[3][size_t(i)];
        }
        QVERIFY(gray > 0);
        QCOMPARE(gray, red);
    }
};

QTEST_GUILESS_MAIN(TestSpecimenRenderer)
#include "tst_specimenrenderer.moc"
