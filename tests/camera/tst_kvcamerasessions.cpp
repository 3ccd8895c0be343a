// The camera's stitching and depth-of-field sessions against the built image
// library (its worker threads call back as in the program) and the real
// processing views, with a host that plays the main window's part.
#include "app/sdkloader.h"
#include "base/i18n.h"
#include "base/kvmessagebox.h"
#include "camera/kvucamera.h"
#include "canvas/kvcanvasservices.h"
#include "canvas/kvedfview.h"
#include "canvas/kvedfwidget.h"
#include "canvas/kvstitchview.h"
#include "canvas/kvstitchwidget.h"
#include "support/fakecamerahost.h"
#include "support/spyvalues.h"

#include <QPainter>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QtTest>

#include <atomic>
#include <cstring>
#include <memory>
#include <thread>

namespace {

// The shell's part: views made as tabs of a holder, the current tab, the
// running processing view, the bar resets, the stage.
class SessionHost : public FakeCameraHost
{
public:
    // Parent of the views made below. It is not shown in these tests, so a check on a view's
    // widgets has to ask isHidden(), because isVisible() is false under a hidden parent.
    QWidget holder;
    QList<KvView *> tabs;
    KvView *current = nullptr;
    QList<QSize> tabSizes;
    int barResets = 0;
    bool stage = false;
    StitchSettings stitch;

    SessionHost() { holder.resize(800, 600); }
    // The tabs go while holder still exists. Each deleted view takes itself off its parent's child
    // list, so holder's own destructor does not delete it a second time.
    ~SessionHost() override { qDeleteAll(tabs); }

    KvEdfView *newEdfView(int corner) override { return new KvEdfView(&holder, corner); }
    KvStitchView *newStitchView() override { return new KvStitchView(&holder); }
    // Accepts every view and makes it the current one. The size asked for is kept in tabSizes, so
    // a test can check what canvas a session ordered; the widget itself takes the holder's size.
    bool addViewTab(KvView *view, const QString &, int width, int height, double, bool,
                    int format) override
    {
        view->initCanvas(width, height, format);
        view->resize(holder.size());
        tabs.append(view);
        tabSizes.append(QSize(width, height));
        current = view;
        return true;
    }
    KvView *currentView() override { return current; }
    // Goes by view type and running flag, not by the current tab, and gives null when no
    // processing view runs. finishProcessView() relies on that null to do nothing when called
    // without a session.
    KvView *activeProcessView() override
    {
        for (KvView *v : tabs)
            if (v->viewType() == ViewProcess && v->running())
                return v;
        return nullptr;
    }
    void finishProcessView() override
    {
        if (KvView *v = activeProcessView())
            v->setRunning(false);
    }
    void resetAdvBar(bool) override { ++barResets; }
    StitchSettings stitchSettings() const override { return stitch; }
    bool isStageConnected() const override { return stage; }
};

constexpr int kW = 320;
constexpr int kH = 240;

// Bytes in a row of 24-bit pixels, padded to a multiple of four. Width 320 gives 7711 >> 3 = 963,
// masked to 960, with no padding; width 321 gives 966, masked to 964, one byte more than the 963
// of pixel data.
size_t rowBytes(int w)
{
    return ((size_t(w) * 24 + 31) >> 3) & ~size_t(3);
}

// A slide of coloured blobs; tiles of it at known offsets are frames.
QImage slide()
{
    // Painted on the first call and shared by all later ones. The fixed seed repeats the picture
    // from run to run, so tiles cut in different tests belong to the same scene.
    static const QImage image = [] {
        QImage img(900, 700, QImage::Format_RGB888);
        img.fill(QColor(220, 215, 205));
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        QRandomGenerator rng(7);
        for (int i = 0; i < 420; ++i) {
            const int r = 6 + int(rng.bounded(22));
            p.setPen(QPen(QColor(60, 30, 70), 2));
            p.setBrush(QColor(120 + int(rng.bounded(100)), 60 + int(rng.bounded(80)),
                              110 + int(rng.bounded(100))));
            p.drawEllipse(QPoint(int(rng.bounded(900)), int(rng.bounded(700))), r, r * 2 / 3 + 2);
        }
        return img;
    }();
    return image;
}

// Cuts a frame whose top left corner lies at the given slide position. Two tiles therefore differ
// by a known shift, which the tests compare with the positions reported back.
std::vector<uint8_t> tile(QPoint at, int w = kW, int h = kH)
{
    const QImage s = slide().copy(QRect(at, QSize(w, h)));
    std::vector<uint8_t> bytes(rowBytes(w) * size_t(h));
    // Copied row by row because the image's stride need not equal rowBytes(). Padding bytes, where
    // there are any, keep the vector's zero.
    for (int y = 0; y < h; ++y)
        std::memcpy(bytes.data() + rowBytes(w) * y, s.constScanLine(y), size_t(w) * 3);
    return bytes;
}

// A tile blurred everywhere but in one vertical band.
std::vector<uint8_t> sharpBand(int band)
{
    const QImage sharp = slide().copy(QRect(100, 100, kW, kH));
    // Shrinking to 40 x 30 and enlarging again removes the fine detail but keeps the size. Smooth
    // scaling may change the pixel format, and the three-byte copies below need RGB888, hence the
    // conversion at the end.
    const QImage soft =
        sharp.scaled(kW / 8, kH / 8, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
            .scaled(kW, kH, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
            .convertToFormat(QImage::Format_RGB888);
    std::vector<uint8_t> bytes(rowBytes(kW) * size_t(kH));
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            // A band is 320 / 3 = 106 pixels wide: 0 to 105, 106 to 211 and 212 to 317. Columns
            // 318 and 319 give 3 and stay soft in every frame, so a comparison with the sharp
            // slide has to leave them out.
            const QImage &src = x / (kW / 3) == band ? sharp : soft;
            std::memcpy(bytes.data() + rowBytes(kW) * y + size_t(x) * 3,
                        src.constScanLine(y) + size_t(x) * 3, 3);
        }
    return bytes;
}

// Must run before a session starts: the tests expect canvas sizes that follow from these two
// fields, 1280 x 960 for stitching and 320 x 240 for depth of field.
void prepare(KvCamera &cam)
{
    cam.frameHeader.biWidth = kW;
    cam.frameHeader.biHeight = kH;
}

} // namespace

class TestKvCameraSessions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Sends standard paths to Qt's test locations, so that a run does not touch the user's own
        // settings and data.
        QStandardPaths::setTestModeEnabled(true);
        // Signal spies store arguments as QVariant, which needs the type registered.
        qRegisterMetaType<eEvent>("eEvent");
    }
    // Runs after each test function and each data row, failed ones included. The responder and the
    // canvas services can hold lambdas that capture a finished test's locals by reference, so they
    // must not survive into the next test.
    void cleanup()
    {
        KvMessageBox::setTestResponder(nullptr);
        KvCanvasServices::reset();
    }

    void stitchingBuildsAPanoramaAndEndsOnTheSecondToggle();
    void aStageHandsOverOneFramePerMove();
    void depthOfFieldShowsTheFusedResult();
    void aToggleDuringDepthOfFieldEndsItWhateverTheMode();
    void failuresEndTheSessionBeforeOneMessage_data();
    void failuresEndTheSessionBeforeOneMessage();
    void expandEventsSetAndClearTheHint();
    void pushesFromAnotherThreadWhileSessionsStartAndEnd();
    void aCameraGoneBeforeTheCanvasLeavesNoCallbackBehind();
    void closingTheCameraLibraryCameraEndsItsSession();
};

void TestKvCameraSessions::stitchingBuildsAPanoramaAndEndsOnTheSecondToggle()
{
    SessionHost host;
    int viewResets = 0;
    // Counts resets asked for through the canvas services. They are separate from the ones the
    // host counts in barResets.
    KvCanvasServices::instance().resetAdvBar = [&](bool) { ++viewResets; };
    KvCamera cam;
    prepare(cam);
    QSignalSpy events(&cam, &KvCamera::sendEvent);
    QSignalSpy progress(&cam, &KvCamera::showStitchImage);

    cam.toggleStitchEdf(0);
    QVERIFY(cam.isStitchOrEdfActive());
    QCOMPARE(host.tabSizes, QList<QSize>{QSize(4 * kW, 4 * kH)});
    auto *view = qobject_cast<KvStitchView *>(host.current);
    QVERIFY(view && view->running());
    QCOMPARE(firstInts(events), QList<int>{EventAutoExposure});
    QCOMPARE(events.at(0).at(1).toInt(), 0);

    // The steps are (40, 11), (54, 29) and (37, 50), small against a 320 x 240 tile, so
    // neighbouring frames share most of their picture and can be matched.
    const QList<QPoint> walk = {{150, 120}, {190, 131}, {244, 160}, {281, 210}};
    for (int i = 0; i < walk.size(); ++i) {
        const std::vector<uint8_t> f = tile(walk[i]);
        cam.pushStitchFrame(f.data(), kW, kH, 8);
        // Waiting for the result before the next push ties progress entry i to walk[i], and keeps
        // f alive until its frame has been handled.
        QTRY_COMPARE(progress.count(), i + 1);
    }
    KvStitchWidget *canvas = view->canvas();
    QVERIFY(canvas->started());
    QVERIFY(!canvas->preview().isNull());
    // Arguments 5 and 6 are the frame's position on the canvas. The first frame's position is
    // subtracted because the test assumes nothing about where on the canvas the panorama starts.
    const int x0 = progress.at(0).at(5).toInt(), y0 = progress.at(0).at(6).toInt();
    const QPoint moved(progress.last().at(5).toInt() - x0, progress.last().at(6).toInt() - y0);
    // The walk goes from (150, 120) to (281, 210), a shift of (131, 90). Image matching may miss
    // that by two pixels, both axes added together.
    QVERIFY((moved - (walk.last() - walk.first())).manhattanLength() <= 2);

    // Drops the events of the start, so the comparison below sees just those of the end.
    events.clear();
    cam.toggleStitchEdf(0);
    QVERIFY(!cam.isStitchOrEdfActive());
    QVERIFY(!view->running());
    QVERIFY(!canvas->started());
    QCOMPARE(firstInts(events), (QList<int>{EventFfcReset, EventFpncReset}));
    QCOMPARE(viewResets, 1);
    // The cropped panorama spans the walk.
    QRect covered;
    // The union starts from a null rectangle, which adds nothing. It runs from (150, 120) to the
    // far corner of the last tile, giving 451 x 330.
    for (const QPoint &p : walk)
        covered |= QRect(p, QSize(kW, kH));
    QCOMPARE(canvas->imageSize(), covered.size());
    QCOMPARE(canvas->imageCopy().size(), covered.size());
    QVERIFY(!canvas->hasSession());
    QCOMPARE(host.tabs.size(), 1);
}

// With the stage, only the first frame and the first frame after a move reach
// the stitcher, the latter with the first of two moves.
void TestKvCameraSessions::aStageHandsOverOneFramePerMove()
{
    SessionHost host;
    host.stage = true;
    KvCamera cam;
    prepare(cam);
    QSignalSpy progress(&cam, &KvCamera::showStitchImage);
    cam.toggleStitchEdf(0);
    const std::vector<uint8_t> first = tile({150, 150});
    cam.pushStitchFrame(first.data(), kW, kH, 8);
    QTRY_COMPARE(progress.count(), 1);
    // Cut far away from the first tile, so if it were handed over its result would take the place
    // of the moved frame's and fail the position checks below.
    const std::vector<uint8_t> unmoved = tile({450, 350});
    cam.pushStitchFrame(unmoved.data(), kW, kH, 8);
    cam.onPlatformPosChanged(210, 40);
    // A second move before any frame arrives. Had it replaced or been added to the first, the
    // reported shift would not be (210, 40).
    cam.onPlatformPosChanged(-300, 90);
    const std::vector<uint8_t> moved = tile({360, 190});
    cam.pushStitchFrame(moved.data(), kW, kH, 8);
    QTRY_COMPARE(progress.count(), 2);
    // Compared exactly, unlike the matched walk of the stitching test. The tile at (360, 190) also
    // lies (210, 40) from the first one, so picture and stage agree.
    QCOMPARE(progress.at(1).at(5).toInt() - progress.at(0).at(5).toInt(), 210);
    QCOMPARE(progress.at(1).at(6).toInt() - progress.at(0).at(6).toInt(), 40);
    cam.stopStitchEdf();
    QCOMPARE(progress.count(), 2);
}

void TestKvCameraSessions::depthOfFieldShowsTheFusedResult()
{
    SessionHost host;
    KvCamera cam;
    prepare(cam);
    QSignalSpy results(&cam, &KvCamera::showEdfImage);
    cam.toggleStitchEdf(1);
    QVERIFY(cam.isStitchOrEdfActive());
    auto *view = qobject_cast<KvEdfView *>(host.current);
    QVERIFY(view && view->running());
    QCOMPARE(host.tabSizes, QList<QSize>{QSize(kW, kH)});
    qint64 now = 0;
    // Each reading is 1000 later than the one before, so the time the canvas sees between frames
    // depends on the test and not on the machine's speed.
    view->canvas()->setClock([&now] { return now += 1000; });
    for (int band = 0; band < 3; ++band) {
        const std::vector<uint8_t> f = sharpBand(band);
        cam.pushStitchFrame(f.data(), kW, kH, 8);
        QTRY_COMPARE(results.count(), band + 1);
    }
    QVERIFY(view->canvas()->acceptedFrames() >= 3);
    QCOMPARE(cam.edfBufferSize, rowBytes(kW) * kH);
    // Each band of the result comes from the frame sharp there.
    const QImage fused = view->canvas()->imageCopy();
    const QImage sharp = slide().copy(QRect(100, 100, kW, kH));
    // Sums the green differences over 312 x 232 pixels. The margin of four leaves out the image
    // edges and the two columns that are sharp in no frame. A failure prints this sum, not the
    // mean that is tested.
    double diff = 0;
    for (int y = 4; y < kH - 4; ++y)
        for (int x = 4; x < kW - 4; ++x)
            diff += std::abs(qGreen(fused.pixel(x, y)) - qGreen(sharp.pixel(x, y)));
    QVERIFY2(diff / ((kW - 8) * (kH - 8)) < 6.0, qPrintable(QString::number(diff)));
    cam.toggleStitchEdf(1);
    QVERIFY(!cam.isStitchOrEdfActive());
    QVERIFY(!view->canvas()->additionWidget()->isHidden());
    // The buffer checked for size during the session has to be gone once the session has ended.
    QVERIFY(!cam.edfBuffer);
}

void TestKvCameraSessions::aToggleDuringDepthOfFieldEndsItWhateverTheMode()
{
    SessionHost host;
    KvCamera cam;
    prepare(cam);
    cam.toggleStitchEdf(1);
    QVERIFY(cam.isStitchOrEdfActive());
    // Mode 0 would start stitching if nothing ran. Here it must only end the running session,
    // which the unchanged tab count confirms.
    cam.toggleStitchEdf(0);
    QVERIFY(!cam.isStitchOrEdfActive());
    QCOMPARE(host.tabs.size(), 1);
    // An unknown mode without a session opens no tab and starts nothing.
    cam.toggleStitchEdf(7);
    QCOMPARE(host.tabs.size(), 1);
    QVERIFY(!cam.isStitchOrEdfActive());
}

// Event 0 is not sent as an event: it makes the test emit an empty stitching result instead. An
// empty message means that no box may appear.
void TestKvCameraSessions::failuresEndTheSessionBeforeOneMessage_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("event");
    QTest::addColumn<QString>("message");
    QTest::newRow("stitching, bad frame") << 0 << 1 << "ids_stitchfail";
    QTest::newRow("stitching, no memory") << 0 << 2 << "ids_stitchfail";
    QTest::newRow("depth of field, bad frame") << 1 << 1 << "ids_errgeneric";
    QTest::newRow("stitching, no result (no message)") << 0 << 0 << "";
}

void TestKvCameraSessions::failuresEndTheSessionBeforeOneMessage()
{
    QFETCH(int, mode);
    QFETCH(int, event);
    QFETCH(QString, message);
    SessionHost host;
    KvCamera cam;
    prepare(cam);
    QStringList shown;
    // Starts as true, so the check at the end passes only if the responder ran and found the
    // session already over.
    bool activeAtMessage = true;
    // Answers the box in place of a user. The failure is raised again from inside the answer; if
    // that opened another box, shown would hold two texts and the comparison below would fail.
    KvMessageBox::setTestResponder([&](KvMessageBox &box) {
        shown.append(box.text());
        activeAtMessage = cam.isStitchOrEdfActive();
        // A second failure queued meanwhile finds no session.
        if (mode == 0)
            cam.onDoStitchEvent(event);
        else
            cam.onDoEdfEvent(event);
        return int(KvMessageBox::Ok);
    });
    cam.toggleStitchEdf(mode);
    QVERIFY(cam.isStitchOrEdfActive());
    // Taken after the start, so that resets made while starting do not count as the failure's own.
    const int resetsBefore = host.barResets;
    if (event == 0)
        emit cam.showStitchImage(nullptr, 0, 0, 0, 0, 0, 0, 0, 0.0f, 0, 0);
    else if (mode == 0)
        emit cam.doStitchEvent(event);
    else
        emit cam.doEdfEvent(event);
    // Checked right after the emit with no event loop in between, so the failure must be handled
    // within the signal call itself.
    QVERIFY(!cam.isStitchOrEdfActive());
    QVERIFY(!host.current->running());
    if (message.isEmpty()) {
        QVERIFY(shown.isEmpty());
        return;
    }
    QCOMPARE(shown, QStringList{i18nText(message.toLatin1().constData())});
    QVERIFY(!activeAtMessage);
    QVERIFY(host.barResets > resetsBefore);
}

void TestKvCameraSessions::expandEventsSetAndClearTheHint()
{
    SessionHost host;
    KvCamera cam;
    prepare(cam);
    cam.toggleStitchEdf(0);
    auto *view = qobject_cast<KvStitchView *>(host.current);
    emit cam.doStitchEvent(3);
    QVERIFY(view->canvas()->expandWarning());
    emit cam.doStitchEvent(4);
    QVERIFY(!view->canvas()->expandWarning());
    // Sets the hint again, since event 4 has just cleared it and event 5 would otherwise have
    // nothing to clear.
    emit cam.doStitchEvent(3);
    emit cam.doStitchEvent(5);
    QVERIFY(!view->canvas()->expandWarning());
    cam.stopStitchEdf();
    // Without a session the events change nothing.
    emit cam.doStitchEvent(3);
    QVERIFY(!view->canvas()->expandWarning());
}

// The delivery thread pushes without pause while the GUI thread starts and
// ends sessions of both kinds (run under ThreadSanitizer too).
void TestKvCameraSessions::pushesFromAnotherThreadWhileSessionsStartAndEnd()
{
    SessionHost host;
    KvCamera cam;
    prepare(cam);
    const std::vector<uint8_t> f = tile({200, 200});
    std::atomic<bool> run{true};
    std::atomic<long> pushes{0};
    // The thread uses cam, f and both atomics by reference, so it has to be joined before any of
    // them goes out of scope.
    std::thread delivery([&] {
        while (run) {
            cam.pushStitchFrame(f.data(), kW, kH, 8);
            ++pushes;
        }
    });
    QSignalSpy progress(&cam, &KvCamera::showStitchImage);
    QSignalSpy results(&cam, &KvCamera::showEdfImage);
    for (int round = 0; round < 6; ++round) {
        // Even rounds stitch and odd rounds run depth of field. The same call with the same mode
        // then ends the session while pushes continue.
        cam.toggleStitchEdf(round % 2);
        // The counts run on over all rounds: round 3 needs at least four results in total, and
        // results from earlier rounds count towards them.
        QTRY_VERIFY(progress.count() + results.count() > round);
        cam.toggleStitchEdf(round % 2);
    }
    run = false;
    delivery.join();
    QVERIFY(pushes > 0);
    QVERIFY(!cam.isStitchOrEdfActive());
    // Delivers calls still queued from the worker threads while the camera, the spies and the host
    // exist, now that no session is left to take them.
    QCoreApplication::processEvents();
}

// The camera goes while the stitching canvas still holds the session: results
// that the session still makes reach nobody, and the canvas ends it later.
void TestKvCameraSessions::aCameraGoneBeforeTheCanvasLeavesNoCallbackBehind()
{
    SessionHost host;
    // Held by pointer so that the camera can be destroyed while the host and its view live on.
    auto cam = std::make_unique<KvCamera>();
    prepare(*cam);
    cam->toggleStitchEdf(0);
    auto *view = qobject_cast<KvStitchView *>(host.current);
    QSignalSpy progress(cam.get(), &KvCamera::showStitchImage);
    const std::vector<uint8_t> f = tile({200, 200});
    cam->pushStitchFrame(f.data(), kW, kH, 8);
    QTRY_COMPARE(progress.count(), 1);
    // Not waited for, so its result may still be in the making when the camera is destroyed on the
    // next line.
    cam->pushStitchFrame(f.data(), kW, kH, 8);
    cam.reset();
    QVERIFY(view->canvas()->hasSession());
    // Gives anything still queued for the destroyed camera its chance to run before the canvas
    // ends the session.
    QCoreApplication::processEvents();
    view->setRunning(false);
    QVERIFY(!view->canvas()->hasSession());
    // Both frames were the same tile, so the cropped panorama is no larger than one frame.
    QCOMPARE(view->canvas()->imageSize(), QSize(kW, kH));
}

// The camera-library camera on the simulated library: its own frame road feeds
// the session, and close ends it.
void TestKvCameraSessions::closingTheCameraLibraryCameraEndsItsSession()
{
    SdkBinding binding;
    QVERIFY(bindSdkLibraries(&binding, QStringLiteral(OSTREL_BIN_DIR)));
    if (!binding.DllEnumCamera)
        QSKIP("the camera library in the program folder has no camera enumeration");
    // The library writes its records into the array, so it needs full length before the call. The
    // returned count then cuts it to the cameras found.
    std::vector<SdkDeviceRecord> devices(KELVO_MAX_DEVICES);
    devices.resize(binding.DllEnumCamera(devices.data()));
    if (devices.empty())
        QSKIP("the simulated camera library lists no camera");
    SessionHost host;
    KvUCamera cam(devices.back());
    QCOMPARE(cam.open(), 0);
    // The smallest preview keeps the frames quick.
    cam.onCurPreviewResIndexChanged(cam.resolutions.size() - 1);
    QSignalSpy progress(&cam, &KvCamera::showStitchImage);
    cam.toggleStitchEdf(0);
    QVERIFY(cam.isStitchOrEdfActive());
    // Nothing is pushed by hand here. Three results show that the camera's own frames keep
    // reaching the session, with up to 20 seconds allowed for them.
    QTRY_VERIFY_WITH_TIMEOUT(progress.count() >= 3, 20000);
    KvView *view = host.current;
    cam.close();
    QVERIFY(!cam.isStitchOrEdfActive());
    QVERIFY(!view->running());
}

// Supplies the main function with a QApplication, which the widgets in these tests need.
QTEST_MAIN(TestKvCameraSessions)
#include "tst_kvcamerasessions.moc"
