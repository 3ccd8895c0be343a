#include "canvas/kvpresentwidget.h"

#include <QtTest>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// An 8-bit RGB frame as cameras deliver it: rows of ((w * 24 + 31) >> 3) & ~3 bytes.
struct Frame
{
    int width;
    int height;
    int rowBytes;
    std::vector<uchar> bytes;

    Frame(int w, int h, uchar seed) : width(w), height(h), rowBytes(((w * 24 + 31) >> 3) & ~3)
    {
        bytes.assign(size_t(rowBytes) * h, 0);
        fill(seed);
    }
    void fill(uchar seed)
    {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width * 3; ++x)
                bytes[size_t(y) * rowBytes + x] = uchar(seed + x + 3 * y);
    }
    QRgb pixel(int x, int y) const
    {
        const uchar *p = bytes.data() + size_t(y) * rowBytes + x * 3;
        return qRgb(p[0], p[1], p[2]);
    }
};

// The 56-byte frame record of the camera library: size pointer at 16, 8-bit
// picture pointer at 40.
struct FakeRecord
{
    alignas(8) unsigned char raw[56] = {};
    int size[2];
    FakeRecord(int w, int h, const void *picture) : size{w, h}
    {
        const int *sp = size;
        std::memcpy(raw + 16, &sp, sizeof sp);
        std::memcpy(raw + 40, &picture, sizeof picture);
    }
    ZenoImagePtr record() { return reinterpret_cast<ZenoImagePtr>(raw); }
};

struct ManualClock
{
    std::atomic<qint64> now{1000};
    KvPresentWidget::Clock clock()
    {
        return [this] { return now.load(); };
    }
};

} // namespace

class TestCanvasIntake : public QObject
{
    Q_OBJECT
private slots:
    void displayCap_data();
    void displayCap();
    void jitteredFramesAtTheCap_data();
    void jitteredFramesAtTheCap();
    void sizeMismatchRestartsInterval();
    void copiesPaddedRows();
    void lentBufferIsCopied();
    void formatMismatchDropped();
    void sharedFrames();
    void sdkRecord();
    void stillImagesObeyCap();
    void workerThreadIntake();
};

void TestCanvasIntake::displayCap_data()
{
    QTest::addColumn<int>("gapMs");
    QTest::addColumn<bool>("secondShown");
    // 2592 x 1944 (5,038,848 pixels): cap 35 fps, interval 28 ms.
    QTest::newRow("30 ms apart") << 30 << true;
    QTest::newRow("28 ms apart") << 28 << true;
    QTest::newRow("20 ms apart") << 20 << false;
}

void TestCanvasIntake::displayCap()
{
    QFETCH(int, gapMs);
    QFETCH(bool, secondShown);
    ManualClock clock;
    KvPresentWidget canvas(true, nullptr);
    canvas.setClock(clock.clock());
    canvas.initCanvas(2592, 1944, QImage::Format_RGB888);
    QCOMPARE(canvas.maxDisplayFps(), 35);
    Frame a(2592, 1944, 1), b(2592, 1944, 77);
    canvas.showFrame(a.bytes.data(), 2592, 1944);
    clock.now += gapMs;
    canvas.showFrame(b.bytes.data(), 2592, 1944);
    QCOMPARE(canvas.acceptedFrames(), quint64(secondShown ? 2 : 1));
    QCOMPARE(canvas.pixelAt(2591, 1943), (secondShown ? b : a).pixel(2591, 1943));
}

// A camera at or below the cap whose frames jitter by a fraction of a millisecond
// (the clock reads whole milliseconds) loses none; a faster camera is held to the
// cap's rate on average.
void TestCanvasIntake::jitteredFramesAtTheCap_data()
{
    QTest::addColumn<double>("cameraFps");
    QTest::addColumn<double>("shownFps");
    // 5440 x 3648: cap 15, interval 66 ms.
    QTest::newRow("at the cap") << 15.0 << 15.0;
    QTest::newRow("below the cap") << 12.0 << 12.0;
    QTest::newRow("twice the cap") << 30.0 << 1000.0 / 66;
}

void TestCanvasIntake::jitteredFramesAtTheCap()
{
    QFETCH(double, cameraFps);
    QFETCH(double, shownFps);
    ManualClock clock;
    KvPresentWidget canvas(true, nullptr);
    canvas.setClock(clock.clock());
    canvas.initCanvas(5440, 3648, QImage::Format_RGB888);
    QCOMPARE(canvas.maxDisplayFps(), 15);
    Frame frame(5440, 3648, 5);
    const int frames = 150;
    const double start = 5000.0;
    for (int i = 0; i < frames; ++i) {
        // Up to 0.6 ms early or late, in a fixed pattern.
        const double jitter = 0.6 * ((i * 37) % 11 - 5) / 5.0;
        clock.now = qint64(std::floor(start + i * 1000.0 / cameraFps + jitter));
        canvas.showFrame(frame.bytes.data(), 5440, 3648);
    }
    const double seconds = (frames - 1) / cameraFps;
    const double expected = 1 + seconds * shownFps;
    QVERIFY2(std::abs(double(canvas.acceptedFrames()) - std::min(expected, double(frames))) <= 1.5,
             qPrintable(QString::number(canvas.acceptedFrames())));
    QCOMPARE(canvas.acceptedFrames() + canvas.droppedFrames(), quint64(frames));
}

void TestCanvasIntake::sizeMismatchRestartsInterval()
{
    ManualClock clock;
    KvPresentWidget canvas(false, nullptr);
    canvas.setClock(clock.clock());
    canvas.initCanvas(7, 5, QImage::Format_RGB888); // cap 50: 20 ms
    Frame good(7, 5, 3), other(5, 7, 9);
    canvas.showFrame(good.bytes.data(), 7, 5); // the next one is due at 20 ms
    clock.now += 25;
    canvas.showFrame(other.bytes.data(), 5, 7); // passes the cap, dropped for its size
    clock.now += 5; // 30 ms: the other frame took the slot, the next is due at 40
    canvas.showFrame(good.bytes.data(), 7, 5);
    QCOMPARE(canvas.acceptedFrames(), quint64(1));
    QCOMPARE(canvas.droppedFrames(), quint64(2));
    clock.now += 10;
    canvas.showFrame(good.bytes.data(), 7, 5);
    QCOMPARE(canvas.acceptedFrames(), quint64(2));
}

void TestCanvasIntake::copiesPaddedRows()
{
    // Width 7: 21 bytes of pixels in rows of 24.
    KvPresentWidget canvas(false, nullptr);
    canvas.setClock([] { return qint64(0); });
    canvas.initCanvas(7, 5, QImage::Format_RGB888);
    Frame f(7, 5, 40);
    canvas.showFrame(f.bytes.data(), 7, 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            QCOMPARE(canvas.pixelAt(x, y), f.pixel(x, y));
    QCOMPARE(canvas.pixelAt(7, 0), qRgb(0, 0, 0)); // outside: black, no read
}

void TestCanvasIntake::lentBufferIsCopied()
{
    KvPresentWidget canvas(false, nullptr);
    canvas.initCanvas(7, 5, QImage::Format_RGB888);
    Frame f(7, 5, 10);
    const QRgb before = f.pixel(3, 2);
    canvas.showFrame(f.bytes.data(), 7, 5);
    f.fill(200); // the camera reuses its buffer
    QCOMPARE(canvas.pixelAt(3, 2), before);
}

void TestCanvasIntake::formatMismatchDropped()
{
    // A triggered still of the same size turned the canvas into a 64-bit image;
    // an 8-bit camera frame must not be copied into it by the canvas's own row size.
    ManualClock clock;
    KvPresentWidget canvas(true, nullptr);
    canvas.setClock(clock.clock());
    canvas.initCanvas(7, 5, QImage::Format_RGB888);
    QImage deep(7, 5, QImage::Format_RGBX64);
    deep.fill(QColor(10, 20, 30));
    canvas.setImage(deep);
    clock.now += 100;
    Frame f(7, 5, 99);
    canvas.showFrame(f.bytes.data(), 7, 5);
    QCOMPARE(canvas.acceptedFrames(), quint64(1));
    QCOMPARE(canvas.droppedFrames(), quint64(1));
    QCOMPARE(canvas.pixelAt(6, 4), qRgb(10, 20, 30));
}

// A frame handed over in an image is kept by sharing it, under the same cap and the
// same size and format rules as a copied one.
void TestCanvasIntake::sharedFrames()
{
    ManualClock clock;
    KvPresentWidget canvas(false, nullptr);
    canvas.setClock(clock.clock());
    canvas.initCanvas(7, 5, QImage::Format_RGB888); // cap 50: 20 ms
    QImage frame(7, 5, QImage::Format_RGB888);
    frame.fill(QColor(7, 50, 200));
    canvas.showSharedFrame(frame);
    QCOMPARE(canvas.acceptedFrames(), quint64(1));
    QVERIFY(!frame.isDetached()); // kept by sharing, not copied
    QCOMPARE(canvas.pixelAt(6, 4), qRgb(7, 50, 200));
    clock.now += 5;
    canvas.showSharedFrame(frame); // before its time
    clock.now += 20;
    QImage other(5, 7, QImage::Format_RGB888);
    other.fill(Qt::red);
    canvas.showSharedFrame(other); // another size
    clock.now += 20;
    canvas.showSharedFrame(frame.convertToFormat(QImage::Format_RGB32)); // another format
    QCOMPARE(canvas.acceptedFrames(), quint64(1));
    QCOMPARE(canvas.droppedFrames(), quint64(3));
    QCOMPARE(canvas.imageCopy().size(), QSize(7, 5));
}

void TestCanvasIntake::sdkRecord()
{
    ManualClock clock;
    KvPresentWidget canvas(true, nullptr);
    canvas.setClock(clock.clock());
    canvas.initCanvas(7, 5, QImage::Format_RGB888);
    Frame f(7, 5, 50);
    FakeRecord rec(7, 5, f.bytes.data());
    canvas.showSdkImage(rec.record());
    const QRgb shown = f.pixel(6, 4);
    f.fill(1); // handed back to the library and reused
    QCOMPARE(canvas.pixelAt(6, 4), shown);

    clock.now += 100;
    FakeRecord wrongSize(5, 7, f.bytes.data());
    canvas.showSdkImage(wrongSize.record());
    clock.now += 100;
    FakeRecord noPicture(7, 5, nullptr);
    canvas.showSdkImage(noPicture.record());
    canvas.showSdkImage(nullptr);
    QCOMPARE(canvas.acceptedFrames(), quint64(1));
    QCOMPARE(canvas.pixelAt(6, 4), shown);
}

void TestCanvasIntake::stillImagesObeyCap()
{
    ManualClock clock;
    KvPresentWidget canvas(false, nullptr);
    canvas.setClock(clock.clock());
    QImage a(9, 4, QImage::Format_RGB888), b(9, 4, QImage::Format_RGB888);
    a.fill(Qt::red);
    b.fill(Qt::blue);
    canvas.setImage(a); // re-creates the canvas image at 9 x 4
    QCOMPARE(canvas.imageSize(), QSize(9, 4));
    QCOMPARE(KvWidget::sharedImageSize(), QSizeF(9, 4));
    clock.now += 10;
    canvas.setImage(b);
    QCOMPARE(QColor(canvas.pixelAt(8, 3)), QColor(Qt::red));
    clock.now += 20;
    canvas.setImage(b);
    QCOMPARE(QColor(canvas.pixelAt(8, 3)), QColor(Qt::blue));
}

// Frames from a worker thread: every third has the wrong size, the clock moves 12 ms
// per frame against a 20 ms cap. The GUI thread paints meanwhile.
void TestCanvasIntake::workerThreadIntake()
{
    const int frames = 300;
    std::atomic<qint64> now{0};
    KvPresentWidget canvas(true, nullptr);
    canvas.resize(320, 240);
    canvas.setClock([&now] { return now.load(); });
    canvas.initCanvas(64, 48, QImage::Format_RGB888);
    // Zoomed out, so every paint of a new frame scales it in the canvas's own code,
    // where a thread checker sees each read of the pixels.
    canvas.setZoom(0.75);
    canvas.show();

    // Which frames the cap and the size check let through, worked out beforehand:
    // a frame passes when it comes no more than the tolerance before it is due,
    // and the next is due one interval later.
    quint64 expectedAccepted = 0;
    int lastGood = -1;
    {
        qint64 due = -1;
        for (int i = 0; i < frames; ++i) {
            const qint64 t = qint64(i) * 12;
            if (due >= 0 && t + KvPresentWidget::kDisplayCapToleranceMs < due)
                continue;
            due = due < 0 ? t + 20 : due + 20;
            if (i % 3 != 2) {
                ++expectedAccepted;
                lastGood = i;
            }
        }
    }

    std::atomic<bool> done{false};
    std::thread worker([&] {
        Frame good(64, 48, 0), wrong(48, 64, 0);
        for (int i = 0; i < frames; ++i) {
            now = qint64(i) * 12;
            Frame &f = i % 3 == 2 ? wrong : good;
            f.fill(uchar(i));
            canvas.showFrame(f.bytes.data(), f.width, f.height);
        }
        done = true;
    });
    while (!done) {
        canvas.repaint();
        QCoreApplication::processEvents();
    }
    worker.join();
    QCoreApplication::processEvents();

    QCOMPARE(canvas.acceptedFrames(), expectedAccepted);
    QCOMPARE(canvas.acceptedFrames() + canvas.droppedFrames(), quint64(frames));
    Frame last(64, 48, uchar(lastGood));
    QCOMPARE(canvas.pixelAt(63, 47), last.pixel(63, 47));
}

QTEST_MAIN(TestCanvasIntake)
#include "tst_canvasintake.moc"
