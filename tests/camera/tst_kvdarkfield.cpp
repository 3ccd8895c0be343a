// The dark-field engine by itself, through the camera base, and on the
// camera-library camera's live road against the built simulated library.
#include "app/sdkloader.h"
#include "base/sdkbinding.h"
#include "camera/kvdfc.h"
#include "camera/kvucamera.h"
#include "support/eventwait.h"
#include "support/fakecamerahost.h"

#include <QSignalSpy>
#include <QtTest>

#include <vector>

namespace {

int rowBytes(int width)
{
    return ((width * 24 + 31) >> 3) & ~3;
}

// A frame of w x h pixels (rows padded) of one colour.
std::vector<uint8_t> flatFrame(int w, int h, uint8_t b0, uint8_t b1, uint8_t b2)
{
    std::vector<uint8_t> f(size_t(rowBytes(w) * h), 0xEE); // padding shows if touched
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t *p = f.data() + y * rowBytes(w) + x * 3;
            p[0] = b0;
            p[1] = b1;
            p[2] = b2;
        }
    return f;
}

uint8_t *pixel(std::vector<uint8_t> &f, int w, int x, int y)
{
    return f.data() + y * rowBytes(w) + x * 3;
}

struct Reports
{
    QList<QPair<unsigned, unsigned>> calls;
    static void record(void *context, unsigned a, unsigned b, const uint8_t *)
    {
        static_cast<Reports *>(context)->calls.append({a, b});
    }
};

// Runs n frames of the given frame through a fresh run.
void runWith(KvDfc &dfc, std::vector<uint8_t> frame, int w, int h, int n, Reports *r)
{
    QVERIFY(dfc.start(w, h, n, &Reports::record, r));
    for (int i = 0; i < n; ++i)
        QVERIFY(!dfc.accumulate(frame.data(), w, h));
}

double meanOf(const uint8_t *frame, int w, int h)
{
    double sum = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w * 3; ++x)
            sum += frame[y * rowBytes(w) + x];
    return sum / (w * h * 3.0);
}

} // namespace

class TestKvDarkField : public QObject
{
    Q_OBJECT
private slots:
    // The example: dark pixels (10, 10, 10) have luma 8, the mean is 5, the
    // threshold 21; an inner (200, 200, 200) has luma 198 and is hot. A second run
    // over the same dark frame lists it no second time.
    void findsHotPixelsOnce()
    {
        KvDfc dfc;
        auto dark = flatFrame(10, 10, 10, 10, 10);
        std::copy_n("\xC8\xC8\xC8", 3, pixel(dark, 10, 4, 6));
        std::copy_n("\xC8\xC8\xC8", 3, pixel(dark, 10, 0, 3)); // on the border: never hot
        Reports r;
        runWith(dfc, dark, 10, 10, 4, &r);
        QCOMPARE(dfc.hotPixelList(), (std::vector<KvDfc::Pixel>{{4, 6}}));
        dfc.detectHotPixels();
        runWith(dfc, dark, 10, 10, 2, &r);
        QCOMPARE(dfc.hotPixelList(), (std::vector<KvDfc::Pixel>{{4, 6}}));
        QCOMPARE(dfc.darkFrameData()[0], uint8_t(10));
    }

    // A later dark frame adds a hot pixel above the earlier one's: both stay
    // listed in the order found, and both are repaired.
    void hotPixelsOfSeveralRuns()
    {
        KvDfc dfc;
        Reports r;
        auto first = flatFrame(8, 8, 4, 4, 4);
        std::copy_n("\xF0\xF0\xF0", 3, pixel(first, 8, 3, 5));
        runWith(dfc, first, 8, 8, 1, &r);
        auto second = first;
        std::copy_n("\xF0\xF0\xF0", 3, pixel(second, 8, 2, 2));
        runWith(dfc, second, 8, 8, 1, &r);
        QCOMPARE(dfc.hotPixelList(), (std::vector<KvDfc::Pixel>{{3, 5}, {2, 2}}));
        dfc.enabled = true;
        auto frame = flatFrame(8, 8, 54, 54, 54);
        pixel(frame, 8, 3, 5)[0] = 255;
        pixel(frame, 8, 2, 2)[0] = 255;
        dfc.apply(frame.data(), 8, 8);
        QCOMPARE(pixel(frame, 8, 3, 5)[0], uint8_t(50));
        QCOMPARE(pixel(frame, 8, 2, 2)[0], uint8_t(50));
        QCOMPARE(pixel(frame, 8, 4, 4)[0], uint8_t(50));
    }

    // Subtraction saturates at 0, a hot pixel takes its neighbours' mean, the
    // padding is untouched; a dark frame too bright for a search still subtracts.
    void correctsFrames_data()
    {
        QTest::addColumn<int>("darkLevel");
        QTest::addColumn<bool>("hotListed");
        QTest::newRow("dark 9") << 9 << true;
        QTest::newRow("mean luma above 64") << 240 << false;
    }
    void correctsFrames()
    {
        QFETCH(int, darkLevel);
        QFETCH(bool, hotListed);
        const int w = 5, h = 4; // rows of 16 bytes, one of padding
        KvDfc dfc;
        auto dark = flatFrame(w, h, uint8_t(darkLevel), uint8_t(darkLevel), uint8_t(darkLevel));
        std::copy_n("\xFF\xFF\xFF", 3, pixel(dark, w, 2, 1));
        Reports r;
        runWith(dfc, dark, w, h, 1, &r);
        QCOMPARE(dfc.hotPixelList().size(), size_t(hotListed ? 1 : 0));
        dfc.enabled = true;
        auto frame = flatFrame(w, h, 5, 100, 200);
        pixel(frame, w, 1, 1)[1] = 120; // the left neighbour of the hot pixel
        dfc.apply(frame.data(), w, h);
        const int d = darkLevel;
        QCOMPARE(pixel(frame, w, 0, 0)[0], uint8_t(0)); // 5 - 9 saturates
        QCOMPARE(pixel(frame, w, 0, 0)[1], uint8_t(std::max(0, 100 - d)));
        QCOMPARE(pixel(frame, w, 0, 0)[2], uint8_t(std::max(0, 200 - d)));
        if (hotListed) // (up + down + left + right) / 4 of the subtracted frame
            QCOMPARE(pixel(frame, w, 2, 1)[1], uint8_t((3 * (100 - d) + 120 - d) / 4));
        else
            QCOMPARE(pixel(frame, w, 2, 1)[1], uint8_t(0));
        QCOMPARE(frame[15], uint8_t(0xEE));
        // Off, or a frame of another size: left as it is.
        dfc.enabled = false;
        auto untouched = flatFrame(w, h, 50, 50, 50);
        dfc.apply(untouched.data(), w, h);
        dfc.enabled = true;
        dfc.apply(untouched.data(), w + 1, h);
        QCOMPARE(pixel(untouched, w, 0, 0)[0], uint8_t(50));
    }

    // Progress (1, 10) to (9, 10), then the end (0, 0), through the camera base,
    // which keeps the dark frame; frames during the run are not corrected.
    void runReportsProgress()
    {
        KvCamera cam;
        cam.frameHeader.biWidth = 8;
        cam.frameHeader.biHeight = 6;
        QSignalSpy steps(&cam, &KvCamera::dfcCaptureCallback);
        QVERIFY(cam.startDarkFieldCapture(10));
        auto frame = flatFrame(8, 6, 3, 4, 5);
        for (int i = 0; i < 10; ++i)
            QVERIFY(!cam.dfc->accumulate(frame.data(), 8, 6));
        QCOMPARE(steps.count(), 10);
        for (int i = 0; i < 9; ++i)
            QCOMPARE(steps.at(i), (QList<QVariant>{i + 1, 10}));
        QCOMPARE(steps.at(9), (QList<QVariant>{0, 0}));
        QVERIFY(cam.dfc->hasDarkFrame());
        QVERIFY(cam.dfc->accumulate(frame.data(), 8, 6)); // no run: the caller corrects
    }

    // A stop before the first frame ends the run (the panel leaves its running
    // state) and keeps the dark frame of an earlier run.
    void stopWithoutFrames()
    {
        KvCamera cam;
        cam.frameHeader.biWidth = 4;
        cam.frameHeader.biHeight = 4;
        QSignalSpy steps(&cam, &KvCamera::dfcCaptureCallback);
        QVERIFY(cam.startDarkFieldCapture(5));
        QVERIFY(!cam.startDarkFieldCapture(5)); // the second press stops
        QCOMPARE(steps.count(), 1);
        QCOMPARE(steps.at(0), (QList<QVariant>{0, 0}));
        QVERIFY(!cam.dfc->running());
        QVERIFY(!cam.dfc->hasDarkFrame());

        auto frame = flatFrame(4, 4, 7, 7, 7);
        QVERIFY(cam.startDarkFieldCapture(1));
        cam.dfc->accumulate(frame.data(), 4, 4);
        QVERIFY(cam.startDarkFieldCapture(5));
        QVERIFY(!cam.startDarkFieldCapture(5));
        QVERIFY(!cam.dfc->running());
        QCOMPARE(cam.dfc->darkFrameData()[0], uint8_t(7));
        // An unknown frame size starts nothing.
        cam.frameHeader.biWidth = 0;
        QVERIFY(!cam.startDarkFieldCapture(5));
    }

    // 300 frames alternating 250 and 0 average to 125: sums beyond 16 bits.
    void longRunAverages()
    {
        KvDfc dfc;
        Reports r;
        QVERIFY(dfc.start(3, 2, 300, &Reports::record, &r));
        const auto bright = flatFrame(3, 2, 250, 250, 250);
        const auto black = flatFrame(3, 2, 0, 0, 0);
        for (int i = 0; i < 300; ++i)
            dfc.accumulate((i % 2 ? black : bright).data(), 3, 2);
        QVERIFY(dfc.hasDarkFrame());
        QCOMPARE(dfc.darkFrameData()[0], uint8_t(125));
        QCOMPARE(r.calls.last(), (QPair<unsigned, unsigned>{3, 2}));
        QCOMPARE(r.calls.size(), 300);
    }

    // On the live road of the camera-library camera: a run over the simulated
    // specimen, then the same specimen comes out nearly black.
    void subtractsOnTheLiveRoad()
    {
        qRegisterMetaType<eEvent>("eEvent");
        SdkBinding binding;
        QVERIFY(bindSdkLibraries(&binding, QStringLiteral(OSTREL_BIN_DIR)));
        std::vector<SdkDeviceRecord> devices(KELVO_MAX_DEVICES);
        devices.resize(binding.DllEnumCamera(devices.data()));
        QVERIFY(!devices.empty());
        FakeCameraHost host;
        KvUCamera cam(devices.front());
        QCOMPARE(cam.open(), 0);
        QVERIFY(waitUntil([&] { return cam.frameData != nullptr; }));
        const int w = cam.frameHeader.biWidth, h = cam.frameHeader.biHeight;
        const double before = meanOf(cam.frameData, w, h);
        QSignalSpy steps(&cam, &KvCamera::dfcCaptureCallback);
        QVERIFY(cam.startDarkFieldCapture(4));
        QVERIFY(waitUntil([&] { return !steps.isEmpty() && steps.last().at(1).toInt() == 0; }));
        cam.dfc->enabled = true;
        const int shown = host.sdkImagesShown;
        QVERIFY(waitUntil([&] { return host.sdkImagesShown > shown + 1; }));
        const double after = meanOf(cam.frameData, w, h);
        cam.close();
        QVERIFY2(before > 20 && after < 4, qPrintable(QString("%1 -> %2").arg(before).arg(after)));
    }
};

QTEST_MAIN(TestKvDarkField)
#include "tst_kvdarkfield.moc"
