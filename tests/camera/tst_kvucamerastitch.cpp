// Live stitching on the program's own road: the simulated library's camera walks
// its window along a configured path, the camera pulls its frames and pushes
// them into the session as the running program does (skipping none, and the
// session skipping what its worker cannot take), and the real stitching view
// shows the result. The library says where the slide really was for every
// frame (its trace line), and the session's placements, the panorama's size and
// the micrometer scale in it are checked against that.
//
// Which pushes the worker takes would otherwise depend on the speed of two
// threads; the session's worker is held instead (the library's test hook) and
// let take the newest frame every few looks, so that the pushes between are
// skipped on every machine, and each look waits until the worker is idle and
// its reports have reached the camera.
#include "camera/kvucamera.h"
#include "canvas/hvistrastitchwrapper.h"
#include "canvas/kvcanvasservices.h"
#include "canvas/kvstitchview.h"
#include "canvas/kvstitchwidget.h"
#include "support/eventwait.h"
#include "support/fakecamerahost.h"
#include "support/simkelvo.h"
#include "vistrahooks.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

namespace {

// The shell's part: the stitching view as the current tab, fed every frame the
// camera shows; the frame numbers shown while the session runs, in order.
class StitchHost : public FakeCameraHost
{
public:
    QWidget holder;
    std::unique_ptr<KvStitchView> view;
    std::vector<uint32_t> shown; // frames of the stitched size: the frames pushed, in order
    QSize stitched;
    bool recording = false;

    StitchHost() { holder.resize(800, 600); }

    KvStitchView *newStitchView() override { return new KvStitchView(&holder); }
    bool addViewTab(KvView *v, const QString &, int width, int height, double, bool,
                    int format) override
    {
        v->initCanvas(width, height, format);
        v->resize(holder.size());
        view.reset(qobject_cast<KvStitchView *>(v));
        viewType = ViewProcess;
        return true;
    }
    KvView *currentView() override { return view.get(); }
    KvView *activeProcessView() override { return view && view->running() ? view.get() : nullptr; }
    void finishProcessView() override
    {
        if (view && view->running())
            view->setRunning(false);
    }
    void showSdkImage(const SdkImageRecord *record) override
    {
        FakeCameraHost::showSdkImage(record);
        if (recording && record->size &&
            QSize(record->size->width, record->size->height) == stitched)
            shown.push_back(record->frameNumber);
        if (view)
            view->showSdkImage(const_cast<SdkImageRecord *>(record));
    }
};

struct Report
{
    QPoint pos;
    int quality = 0;
    long push = 0; // the push number (from 1) of the frame the worker took
};

// Frame number -> the window's place in output pixels, from the library's trace.
std::map<uint32_t, QPoint> readTruth(const QString &path)
{
    std::map<uint32_t, QPoint> truth;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return truth;
    static const QRegularExpression line(
        QStringLiteral("^Frame\\([^,]*, frame (\\d+), \\d+ us, window (-?\\d+) (-?\\d+) px\\)"));
    while (!f.atEnd()) {
        const QRegularExpressionMatch m = line.match(QString::fromLatin1(f.readLine()));
        if (m.hasMatch())
            truth[m.captured(1).toUInt()] = QPoint(m.captured(2).toInt(), m.captured(3).toInt());
    }
    return truth;
}

// Rows of the micrometer's baseline in the panorama: per strip of columns, the
// runs of rows much darker than the strip's typical row (uncovered black
// pixels left out). One straight band gives one run per strip, at one height.
QList<QList<int>> baselineRuns(const QImage &pano, int strip)
{
    QList<QList<int>> strips;
    for (int x0 = 0; x0 + strip <= pano.width(); x0 += strip) {
        std::vector<double> rowMean(size_t(pano.height()), -1);
        for (int y = 0; y < pano.height(); ++y) {
            const uchar *p = pano.constScanLine(y);
            double sum = 0;
            int n = 0;
            for (int x = x0; x < x0 + strip; ++x) {
                const uchar *q = p + x * 3;
                if (q[0] == 0 && q[1] == 0 && q[2] == 0)
                    continue;
                sum += q[1];
                ++n;
            }
            if (n > strip / 2)
                rowMean[size_t(y)] = sum / n;
        }
        std::vector<double> known;
        for (double m : rowMean)
            if (m >= 0)
                known.push_back(m);
        if (known.size() < 16)
            continue;
        std::nth_element(known.begin(), known.begin() + known.size() / 2, known.end());
        const double dark = 0.5 * known[known.size() / 2];
        QList<int> runs;
        int start = -1;
        for (int y = 0; y <= pano.height(); ++y) {
            const bool isDark =
                y < pano.height() && rowMean[size_t(y)] >= 0 && rowMean[size_t(y)] < dark;
            if (isDark && start < 0)
                start = y;
            if (!isDark && start >= 0) {
                runs.append((start + y - 1) / 2);
                start = -1;
            }
        }
        strips.append(runs);
    }
    return strips;
}

} // namespace

class TestKvUCameraStitch : public QObject
{
    Q_OBJECT

    SimKelvo sim;
    QTemporaryDir dir;

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        qRegisterMetaType<eEvent>("eEvent");
        QVERIFY(dir.isValid());
    }
    void cleanup()
    {
        sim.setManualClock(false);
        qunsetenv("KELVO_TRACE");
        KvCanvasServices::reset();
    }

    void placesEveryFrameWhereTheSlideWas_data();
    void placesEveryFrameWhereTheSlideWas();
};

void TestKvUCameraStitch::placesEveryFrameWhereTheSlideWas_data()
{
    QTest::addColumn<QByteArray>("motion");
    QTest::addColumn<int>("resolution"); // index into the camera's resolutions
    QTest::addColumn<int>("stepUs");     // simulated time between two looks at the road
    QTest::addColumn<double>("seconds"); // how long the walk lasts
    QTest::addColumn<bool>("loop");      // the whole panorama is checked
    QTest::addColumn<bool>("leaves");    // the path leaves the textured slide
    QTest::addColumn<int>("takeEvery");  // looks from one frame the worker takes to the next

    // The README's loop: once round, back at the start.
    QTest::newRow("loop, 1296 x 972")
        << QByteArray("path = 0 0, 350 0, 350 250, 0 250\nspeed = 40\n") << 1 << 45000 << 30.0
        << true << false << 3;
    // Fast and straight: the worker takes only some of the pushes, and the
    // chain of placements holds across the skipped ones.
    QTest::newRow("fast straight run, skipped pushes")
        << QByteArray("path = 0 0, 900 0\nspeed = 400\n") << 1 << 90000 << 4.5 << false << false << 2;
    // Out beyond the smear and back: the frames over bare glass are refused,
    // none is misplaced, and the walk is picked up again on the way back.
    QTest::newRow("leaves the textured area")
        << QByteArray("path = 1500 0, 2900 0\nspeed = 400\n") << 1 << 45000 << 7.0 << false << true << 2;
}

void TestKvUCameraStitch::placesEveryFrameWhereTheSlideWas()
{
    QFETCH(QByteArray, motion);
    QFETCH(int, resolution);
    QFETCH(int, stepUs);
    QFETCH(double, seconds);
    QFETCH(bool, loop);
    QFETCH(bool, leaves);
    QFETCH(int, takeEvery);

    const QString trace = dir.filePath(QStringLiteral("%1.log").arg(QTest::currentDataTag()));
    QFile::remove(trace);
    SimKelvoConfig config(dir.filePath(QStringLiteral("kelvo.ini")),
                          "[library]\nmodels = KV-C2600\n[KV-C2600]\n" + motion);
    QVERIFY(sim.load());
    sim.setManualClock(true);
    StitchHost host;
    std::unique_ptr<KvUCamera> cam = sim.openCamera(QStringLiteral("KV-C2600"));
    QVERIFY(cam);
    QVERIFY(resolution < int(cam->resolutions.size()));
    cam->onCurPreviewResIndexChanged(resolution);
    const int fw = cam->frameHeader.biWidth, fh = cam->frameHeader.biHeight;
    host.stitched = QSize(fw, fh);

    std::vector<Report> reports;
    QObject sink;
    connect(cam.get(), &KvCamera::showStitchImage, &sink,
            [&](void *, int, int, int, int, int posX, int posY, int quality, float, int, int) {
                reports.push_back({QPoint(posX, posY), quality, 0});
            });
    qputenv("KELVO_TRACE", QFile::encodeName(trace));
    host.recording = true;
    cam->toggleStitchEdf(0);
    QVERIFY(cam->isStitchOrEdfActive());
    KvStitchWidget *canvas = host.view->canvas();
    // Held before any frame reaches it (frames come through this thread's
    // event loop, which has not run since the start).
    const HVistraStitch session = cam->stitchSession->handle();
    QCOMPARE(vistra_stitch_limittakes(session, 0), VISTRA_OK);

    // The worker takes the frame waiting now, and the look ends when it is
    // idle again and its report has reached the camera.
    VistraWorkerState state{};
    bool sawRed = false;
    auto takeNewest = [&] {
        vistra_stitch_limittakes(session, 1);
        const bool settled = waitUntil([&] {
            vistra_stitch_workerstate(session, &state);
            return state.idle && size_t(state.processed) == reports.size();
        });
        if (!reports.empty() && reports.back().push == 0)
            reports.back().push = state.lastTaken;
        sawRed = sawRed || canvas->frameColor() == QColor(255, 0, 0);
        return settled && state.processed == long(reports.size());
    };
    // The camera's own rate in simulated time, looked at every stepUs.
    long lastTaken = 0;
    int looks = takeEvery; // since the last take
    for (double t = 0; t < seconds; t += stepUs / 1e6) {
        const size_t before = host.shown.size();
        sim.advance(uint64_t(stepUs));
        waitUntil([&] { return host.shown.size() > before; }, 5000);
        QCoreApplication::processEvents();
        vistra_stitch_workerstate(session, &state);
        if (++looks >= takeEvery && state.pushes > lastTaken) {
            QVERIFY(takeNewest());
            QVERIFY(state.lastTaken > lastTaken);
            lastTaken = state.lastTaken;
            looks = 0;
        }
    }
    // The last pushes processed and reported.
    vistra_stitch_workerstate(session, &state);
    if (state.pushes > lastTaken)
        QVERIFY(takeNewest());
    vistra_stitch_workerstate(session, &state);
    qunsetenv("KELVO_TRACE");
    cam->toggleStitchEdf(0);
    QVERIFY(!cam->isStitchOrEdfActive());
    // Every frame shown was pushed; those the worker did not take were skipped.
    QCOMPARE(size_t(state.pushes), host.shown.size());
    QCOMPARE(size_t(state.processed), reports.size());

    const std::map<uint32_t, QPoint> truth = readTruth(trace);
    QVERIFY(!host.shown.empty());
    QVERIFY(!reports.empty());
    for (uint32_t n : host.shown)
        QVERIFY2(truth.count(n), qPrintable(QStringLiteral("frame %1 has no trace line").arg(n)));

    // Each placed frame lies within 3 px of where the slide was when it was
    // taken (the first frame taken as origin).
    const QPoint origin = truth.at(host.shown.at(size_t(reports.front().push - 1)));
    const QPoint placedOrigin = reports.front().pos;
    int placed = 0, refused = 0;
    for (const Report &r : reports) {
        QVERIFY(r.push >= 1 && size_t(r.push) <= host.shown.size());
        if (r.quality == 3) {
            ++refused;
            continue;
        }
        ++placed;
        const QPoint expected = truth.at(host.shown[size_t(r.push - 1)]) - origin;
        const QPoint at = r.pos - placedOrigin;
        QVERIFY2((at - expected).manhattanLength() <= 3,
                 qPrintable(QStringLiteral("placement %1 (push %2) at (%3, %4), the slide at "
                                           "(%5, %6) (quality %7)")
                                .arg(placed)
                                .arg(r.push)
                                .arg(at.x())
                                .arg(at.y())
                                .arg(expected.x())
                                .arg(expected.y())
                                .arg(r.quality)));
    }
    qInfo("%zu frames pushed, %ld skipped, %d placed, %d refused", host.shown.size(),
          state.dropped, placed, refused);
    if (!leaves)
        QCOMPARE(refused, 0);
    // Skipped pushes: the worker took fewer frames than the camera pushed, and
    // the chain of placements held across them.
    QVERIFY(size_t(placed + refused) < host.shown.size());
    QVERIFY(state.dropped > 0);
    if (leaves) {
        QVERIFY(refused > 0);
        QVERIFY(sawRed);
        // The way back is picked up again.
        const auto firstRefused = std::find_if(reports.begin(), reports.end(),
                                               [](const Report &r) { return r.quality == 3; });
        QVERIFY(std::any_of(firstRefused, reports.end(),
                            [](const Report &r) { return r.quality != 3; }));
    }

    // The panorama is the covered area: the windows' extent plus one frame.
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    for (uint32_t n : host.shown) {
        const QPoint p = truth.at(n);
        left = std::min(left, p.x()), right = std::max(right, p.x());
        top = std::min(top, p.y()), bottom = std::max(bottom, p.y());
    }
    const QImage pano = canvas->imageCopy();
    if (loop) {
        const QSize expected(right - left + fw, bottom - top + fh);
        QVERIFY2(std::abs(pano.width() - expected.width()) <= expected.width() / 200 &&
                     std::abs(pano.height() - expected.height()) <= expected.height() / 200,
                 qPrintable(QStringLiteral("panorama %1 x %2, covered %3 x %4")
                                .arg(pano.width())
                                .arg(pano.height())
                                .arg(expected.width())
                                .arg(expected.height())));
        // One straight scale band: one dark baseline per strip, all at one height.
        const QList<QList<int>> strips =
            baselineRuns(pano.convertToFormat(QImage::Format_RGB888), 128);
        QVERIFY(strips.size() >= 8);
        QList<int> heights;
        for (const QList<int> &runs : strips) {
            QVERIFY2(runs.size() == 1,
                     qPrintable(QStringLiteral("%1 dark bands in a strip").arg(runs.size())));
            heights.append(runs.front());
        }
        const auto [lo, hi] = std::minmax_element(heights.begin(), heights.end());
        QVERIFY2(*hi - *lo <= 3,
                 qPrintable(QStringLiteral("the band runs from row %1 to %2").arg(*lo).arg(*hi)));
    }
    cam->close();
}

QTEST_MAIN(TestKvUCameraStitch)
#include "tst_kvucamerastitch.moc"
