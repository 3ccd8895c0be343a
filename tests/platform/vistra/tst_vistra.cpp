// The image-processing library through its C entries, with its own threads:
// tiles of a slide stitched back at their offsets, a focus stack fused sharper
// than every frame, points snapped to drawn edges, and the callback contract.
#include "vistrafixtures.h"

#include <QtTest>

#include <atomic>
#include <cmath>

using fixtures::Frame;
using fixtures::Recorder;

// Builds synthetic pictures whose right answer is known in advance, runs them through stitch,
// focus-fusion and edge handles, and compares the results with that answer. A session test creates
// a handle with a Recorder as callback context, starts it, pushes frames, waits on the Recorder
// until the reports arrive, and deletes the handle. Reports come in on the session's thread, so
// vectors are read without the lock only after a wait has seen the expected count or the handle is
// gone. Edge lookups need no session: they answer in the call. The declaration below lets lists of
// points travel through QtTest data columns.
Q_DECLARE_METATYPE(QVector<QPoint>)

namespace {

constexpr int kTileW = 320;
constexpr int kTileH = 240;

// Pushes each tile after the previous one was reported, so that none replaces
// another in the session's slot.
void pushInTurn(HVistraStitch h, Recorder &rec, const std::vector<Frame> &tiles,
                const QVector<QPoint> *stageMoves = nullptr)
{
    // Needs a Recorder with no earlier reports, because the wait below compares the total count
    // with i + 1.
    for (size_t i = 0; i < tiles.size(); ++i) {
        const Frame &t = tiles[i];
        if (stageMoves) {
            // stageMoves holds absolute positions, while the push takes the move since the
            // previous frame. From (60, 60) to (250, 60) it passes (190, 0); the first frame has
            // no predecessor and passes (0, 0).
            const QPoint m = i == 0 ? QPoint() : (*stageMoves)[int(i)] - (*stageMoves)[int(i) - 1];
            QCOMPARE(
                vistra_stitch_pushbackV2(h, t.bytes.data(), t.width, t.height, 8, 0, m.x(), m.y()),
                VISTRA_OK);
        } else {
            QCOMPARE(vistra_stitch_pushback(h, t.bytes.data(), t.width, t.height, 8, 0), VISTRA_OK);
        }
        // Exact equality also states the contract that one push gives one report, whether or not
        // the frame was pasted.
        QVERIFY(rec.waitFor([&] { return rec.reports.size() == i + 1; }));
    }
}

} // namespace

class TestVistra : public QObject
{
    Q_OBJECT

private slots:
    // QtTest pairs a slot ending in _data with the slot of the same name and runs the latter once
    // for each row, so both names must change together.
    void stitchRecoversTileOffsets_data();
    void stitchRecoversTileOffsets();
    void stitchFollowsTheSimulatedCameraAroundALoop();
    void stitchDoesNotPasteAnUnmatchedFrame_data();
    void stitchDoesNotPasteAnUnmatchedFrame();
    void stitchReachingTheEdgeRaisesTheHint();
    void stitchRefusesFramesOfAnotherSize();
    void stitchCopiesAtPushAndStopsCallingBack();
    void stitchScaledReadOfTheWholePanorama();
    void edfFusesSharperThanEveryFrame();
    void edfRefusesAnotherSizeAndReadsNothingBeforeAResult();
    void edgeSnapsToADrawnStep_data();
    void edgeSnapsToADrawnStep();
};

// Tiles of one slide at known offsets (the view's top-left on the slide), pushed
// in order: each lands at its offset from the first, and the panorama equals
// the slide where it is covered.
void TestVistra::stitchRecoversTileOffsets_data()
{
    // Column names and types must match the QFETCH lines of the test exactly, as they are looked
    // up by name and checked at run time.
    QTest::addColumn<QVector<QPoint>>("offsets");
    QTest::addColumn<bool>("stage");
    QTest::addColumn<int>("precision");
    // Steps of a hand-moved slide: small, then larger, diagonal, and back.
    const QVector<QPoint> walk = {{200, 150}, {207, 153}, {251, 149}, {318, 190},
                                  {402, 236}, {371, 270}, {290, 301}, {213, 288}};
    // The largest step of the walk is (84, 46), from (318, 190) to (402, 236), so neighbouring
    // tiles still share 236 x 194 pixels.
    QTest::newRow("correlation, precision 2") << walk << false << 2;
    QTest::newRow("correlation, precision 4") << walk << false << 4;
    // A stage moves further between frames than correlation alone can follow.
    const QVector<QPoint> stage = {{60, 60}, {250, 60}, {440, 60}, {440, 230}, {250, 230}};
    // Steps here are 190 columns or 170 rows, which leaves an overlap of only 130 columns or 70
    // rows between neighbouring tiles.
    QTest::newRow("stage offsets") << stage << true << 2;
}

void TestVistra::stitchRecoversTileOffsets()
{
    QFETCH(QVector<QPoint>, offsets);
    QFETCH(bool, stage);
    QFETCH(int, precision);
    // The slide must contain every tile, since cut() does no bounds check. The furthest right edge
    // is 440 + 320 = 760 and the lowest is 301 + 240 = 541, both inside 900 x 640.
    const Frame slide = fixtures::slide(900, 640);
    std::vector<Frame> tiles;
    for (const QPoint &o : offsets)
        tiles.push_back(fixtures::cut(slide, o.x(), o.y(), kTileW, kTileH));

    Recorder rec;
    // The session keeps a pointer to rec, so rec is declared first and must outlive the handle.
    HVistraStitch h = vistra_stitch_newV3(0, 0, kTileW, kTileH, 0, precision, 2,
                                          &Recorder::stitchImage, &Recorder::event, &rec);
    QVERIFY(h);
    QCOMPARE(vistra_stitch_start(h), VISTRA_OK);
    pushInTurn(h, rec, tiles, stage ? &offsets : nullptr);

    const Recorder::Report first = rec.reports.front();
    // The panorama is expected to be four frames each way, here 1280 x 960.
    QCOMPARE(first.outW, 4 * kTileW);
    QCOMPARE(first.outH, 4 * kTileH);
    QCOMPARE(first.bsize, 1);
    // The first tile must not sit at the panorama's origin, or a walk to the left or upwards would
    // have no room.
    QVERIFY(first.posX != 0 || first.posY != 0);
    for (int i = 0; i < offsets.size(); ++i) {
        const Recorder::Report &r = rec.reports[size_t(i)];
        // Only positions relative to the first tile can be compared, because the panorama has its
        // own origin. Tile 3 at (318, 190) is expected at (118, 40), give or take one pixel on
        // each axis.
        const QPoint expected = offsets[i] - offsets[0];
        QVERIFY2(std::abs(r.posX - first.posX - expected.x()) <= 1 &&
                     std::abs(r.posY - first.posY - expected.y()) <= 1,
                 qPrintable(QStringLiteral("tile %1 at (%2, %3), expected (%4, %5)")
                                .arg(i)
                                .arg(r.posX - first.posX)
                                .arg(r.posY - first.posY)
                                .arg(expected.x())
                                .arg(expected.y())));
        // A good position alone is not enough: the tile must count as matched and must also have
        // changed the panorama.
        QVERIFY(r.quality != VISTRA_QUALITY_LOST);
        QCOMPARE(r.bupdate, 1);
    }

    QCOMPARE(vistra_stitch_stop(h, 0, 0), VISTRA_OK);
    int x = 0, y = 0, w = 0, hh = 0;
    QCOMPARE(vistra_stitch_cropparams(h, &x, &y, &w, &hh), VISTRA_OK);
    // The union of all tile rectangles is the area the crop should report. For the walk it spans x
    // 200 to 722 and y 149 to 541, so 522 x 392; the two pixels of slack allow for the rounding of
    // single positions.
    QRect covered;
    for (const QPoint &o : offsets)
        covered |= QRect(o, QSize(kTileW, kTileH));
    QVERIFY(std::abs(w - covered.width()) <= 2 && std::abs(hh - covered.height()) <= 2);
    Frame crop(w, hh);
    // Destination and source sizes are equal, so pixels are read without scaling and can be
    // compared with the slide one to one. The handle has to live until after this read.
    QCOMPARE(vistra_stitch_readdata(h, crop.bytes.data(), w, hh, x, y, w, hh), VISTRA_OK);
    vistra_stitch_delete(h);

    // Where the crop is covered (the last tile's pixels at its recovered place),
    // it shows the slide.
    const Recorder::Report &last = rec.reports.back();
    // Reported positions are in panorama coordinates, so the crop's origin is subtracted. In the
    // walk the last tile lies at about (213 - 200, 288 - 149) = (13, 139) in the crop.
    const QPoint lastInCrop(last.posX - x, last.posY - y);
    const QPoint lastOnSlide = offsets.back();
    // The last tile is compared because no later one can have been pasted over it. The sum runs
    // over 320 * 240 * 3 = 230400 samples and its mean must stay below one grey level.
    double diff = 0;
    for (int r = 0; r < kTileH; ++r)
        for (int c = 0; c < kTileW * 3; ++c)
            diff += std::abs(int(crop.row(lastInCrop.y() + r)[lastInCrop.x() * 3 + c]) -
                             int(slide.row(lastOnSlide.y() + r)[lastOnSlide.x() * 3 + c]));
    QVERIFY2(diff / (kTileW * kTileH * 3) < 1.0, qPrintable(QString::number(diff)));
}

// Frames of the simulated camera itself (vignetting, column pattern, hot
// pixels and noise that stay with the sensor while the slide moves) around a
// closed loop: every frame lands where the window was, within a pixel or two
// after the whole loop.
void TestVistra::stitchFollowsTheSimulatedCameraAroundALoop()
{
    SpecimenRenderer camera;
    SpecimenGeometry g;
    // Sensor and output sizes differ by a factor of two each way, which turns 0.25 um a sensor
    // pixel into 0.5 um an output pixel. The pan below multiplies by 0.5 for that reason; changing
    // one of these means changing the other.
    g.sensorWidth = 1280;
    g.sensorHeight = 960;
    g.resWidth = 640;
    g.resHeight = 480;
    g.umPerSensorPixel = 0.25; // 0.5 um an output pixel
    SpecimenTone tone;
    tone.noiseSigma = 2.0;
    camera.setTone(tone);
    QVector<QPoint> walk;
    // The four legs go right to (276, 0), down to (276, 171), left to (0, 171) and up to (0, 0).
    // The later legs start at 1 so that no corner is visited twice, which gives 13 + 9 + 12 + 9 =
    // 43 frames.
    for (int i = 0; i <= 12; ++i)
        walk.append(QPoint(i * 23, 0));
    for (int i = 1; i <= 9; ++i)
        walk.append(QPoint(276, i * 19));
    for (int i = 1; i <= 12; ++i)
        walk.append(QPoint(276 - i * 23, 171));
    for (int i = 1; i <= 9; ++i)
        walk.append(QPoint(0, 171 - i * 19));
    Recorder rec;
    HVistraStitch h = vistra_stitch_newV3(0, 0, 640, 480, 0, 2, 2, &Recorder::stitchImage,
                                          &Recorder::event, &rec);
    vistra_stitch_start(h);
    std::vector<Frame> frames;
    for (int i = 0; i < walk.size(); ++i) {
        g.panXUm = walk[i].x() * 0.5;
        g.panYUm = walk[i].y() * 0.5;
        camera.setGeometry(g);
        Frame f(640, 480);
        camera.renderFrame(uint32_t(i + 1), f.bytes.data(), nullptr);
        vistra_stitch_pushback(h, f.bytes.data(), 640, 480, 8, 0);
        QVERIFY(rec.waitFor([&] { return rec.reports.size() == size_t(i) + 1; }));
    }
    // Once the delete has returned no callback can run, so the reports can be read below without
    // the lock.
    vistra_stitch_delete(h);
    const Recorder::Report &first = rec.reports.front();
    for (int i = 0; i < walk.size(); ++i) {
        const Recorder::Report &r = rec.reports[size_t(i)];
        // Each position is measured against the first frame and not the previous one, so small
        // errors that add up along the loop show. The last frame must come back to the start: an
        // error of (2, 1) passes, (2, 2) fails.
        const QPoint got(r.posX - first.posX, r.posY - first.posY);
        QVERIFY2(
            (got - walk[i]).manhattanLength() <= 3,
            qPrintable(QStringLiteral("frame %1 at (%2, %3), the window at (%4, %5), quality %6")
                           .arg(i)
                           .arg(got.x())
                           .arg(got.y())
                           .arg(walk[i].x())
                           .arg(walk[i].y())
                           .arg(r.quality)));
    }
}

// What the sensor adds to every frame and keeps in place while the slide
// moves: vignetting, column gains and hot pixels.
Frame throughSensor(Frame f)
{
    // The pattern depends only on x and y, so two frames of one size get the same one whatever
    // they show. A matcher that locks on to it would report no movement.
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x) {
            const double dx = x - f.width / 2.0, dy = y - f.height / 2.0;
            // The first factor falls with the squared distance from the centre, from 1.0 there to
            // 0.75 in the corners. The second gives each column its own gain between 0.985 and
            // 1.015.
            const double k = (1.0 - 0.25 * (dx * dx + dy * dy) /
                                        (0.25 * (f.width * f.width + f.height * f.height))) *
                             (1.0 + 0.03 * (((x * 7919) % 101) / 100.0 - 0.5));
            const bool hot = (x * 31 + y * 17) % 997 == 0;
            // The gain can exceed 1, so a bright value may pass 255 and has to be clamped before
            // it is narrowed to a byte. Hot pixels ignore the picture and are white in all three
            // channels.
            for (int c = 0; c < 3; ++c)
                f.row(y)[3 * x + c] = hot ? 255 : uint8_t(std::min(255.0, f.row(y)[3 * x + c] * k));
        }
    return f;
}

void TestVistra::stitchDoesNotPasteAnUnmatchedFrame_data()
{
    // Both numbers are column indexes into the frames table of the test, so their meaning is tied
    // to the order of its entries.
    QTest::addColumn<int>("first");  // 0 the slide, 1 bare glass
    QTest::addColumn<int>("second"); // 0 the slide moved, 1 bare glass, 2 noise
    QTest::newRow("an unrelated picture") << 0 << 2;
    // Only the sensor's own pattern is left, in the same place as before.
    QTest::newRow("bare glass after the slide") << 0 << 1;
    // Nothing to start from: the session starts at the first frame with texture.
    QTest::newRow("bare glass first") << 1 << 0;
}

void TestVistra::stitchDoesNotPasteAnUnmatchedFrame()
{
    QFETCH(int, first);
    QFETCH(int, second);
    const Frame slide = fixtures::slide(700, 500);
    Frame glass(kTileW, kTileH);
    // mat() wraps the frame's own bytes without copying, so writing through it fills the frame.
    glass.mat().setTo(cv::Scalar::all(200));
    Frame noise(kTileW, kTileH);
    cv::randu(noise.mat(), cv::Scalar::all(0), cv::Scalar::all(255));
    // The row is the position in the push order, the column the content. The two slide cuts are
    // (40, 10) apart, so a real move is there to be found; the noise does not go through the
    // sensor pattern.
    const Frame frames[2][3] = {{throughSensor(fixtures::cut(slide, 100, 100, kTileW, kTileH)),
                                 throughSensor(glass), noise},
                                {throughSensor(fixtures::cut(slide, 140, 110, kTileW, kTileH)),
                                 throughSensor(glass), noise}};
    Recorder rec;
    HVistraStitch h = vistra_stitch_newV3(0, 0, kTileW, kTileH, 0, 2, 2, &Recorder::stitchImage,
                                          &Recorder::event, &rec);
    QVERIFY(h);
    vistra_stitch_start(h);
    pushInTurn(h, rec, {frames[0][first], frames[1][second]});
    // With glass first the opening frame is the lost one, otherwise the second.
    const Recorder::Report &lost = rec.reports[first == 1 ? 0 : 1];
    QCOMPARE(lost.quality, VISTRA_QUALITY_LOST);
    QCOMPARE(lost.bupdate, 0);
    // A lost frame keeps the position of the last good one. After a lost first frame, the second
    // must be pasted as if it were the first.
    if (first == 0)
        QCOMPARE(rec.reports[1].posX, rec.reports[0].posX);
    else
        QCOMPARE(rec.reports[1].bupdate, 1);
    vistra_stitch_stop(h, 0, 0);
    int x, y, w, hh;
    vistra_stitch_cropparams(h, &x, &y, &w, &hh);
    // Exactly one tile was pasted in every row of the data, so the covered area must be one tile
    // and no more.
    QCOMPARE(QSize(w, hh), QSize(kTileW, kTileH));
    vistra_stitch_delete(h);
}

void TestVistra::stitchReachingTheEdgeRaisesTheHint()
{
    // Frames of 160 x 120 on a 640 x 480 panorama: a walk to the right leaves it.
    const Frame slide = fixtures::slide(900, 200);
    std::vector<Frame> tiles;
    // Ten tiles, 40 pixels apart. The last one ends at 20 + 360 + 160 = 540, inside the slide.
    for (int x = 0; x <= 360; x += 40)
        tiles.push_back(fixtures::cut(slide, 20 + x, 40, 160, 120));
    Recorder rec;
    HVistraStitch h = vistra_stitch_newV3(0, 0, 160, 120, 0, 2, 2, &Recorder::stitchImage,
                                          &Recorder::event, &rec);
    vistra_stitch_start(h);
    pushInTurn(h, rec, tiles);
    vistra_stitch_stop(h, 0, 0);
    vistra_stitch_delete(h);
    // Two events at least: the hint at the edge and the stop. They are read after the delete, when
    // no more can arrive.
    QVERIFY(rec.events.size() >= 2);
    QCOMPARE(rec.events.front(), VISTRA_STITCH_EDGE);
    // The frame that first reaches beyond the panorama is pasted where it fits.
    for (const Recorder::Report &r : rec.reports)
        QVERIFY(r.quality != VISTRA_QUALITY_LOST);
    // Positions go on past the border instead of being clamped. From a centred start at x = 240
    // the last frame lies near 600 and ends near 760, beyond the 640 columns.
    QVERIFY(rec.reports.back().posX + 160 > 640);
    QCOMPARE(rec.events.back(), VISTRA_STITCH_STOPPED);
}

void TestVistra::stitchRefusesFramesOfAnotherSize()
{
    Recorder rec;
    HVistraStitch h =
        vistra_stitch_newV3(0, 0, 64, 48, 0, 2, 2, &Recorder::stitchImage, &Recorder::event, &rec);
    const Frame other(80, 48);
    // Before the start the state is reported first, even though the size is wrong too; the same
    // call gives the argument error once the session runs.
    QCOMPARE(vistra_stitch_pushback(h, other.bytes.data(), 80, 48, 8, 0), VISTRA_E_STATE);
    vistra_stitch_start(h);
    QCOMPARE(vistra_stitch_pushback(h, other.bytes.data(), 80, 48, 8, 0), VISTRA_E_ARG);
    // The size is right this time and only the bit depth differs, so the depth is checked
    // separately.
    QCOMPARE(vistra_stitch_pushback(h, other.bytes.data(), 64, 48, 16, 0), VISTRA_E_ARG);
    // A refusal is told twice, by the return value and by an event. The event may come from
    // another thread, hence the wait.
    QVERIFY(rec.waitFor([&] { return !rec.events.empty(); }));
    QCOMPARE(rec.events.front(), VISTRA_STITCH_BAD_FRAME);
    vistra_stitch_delete(h);
    QVERIFY(rec.reports.empty());
    QVERIFY(!vistra_stitch_newV3(0, 0, 8, 8, 0, 2, 2, nullptr, nullptr, nullptr));
}

// The caller's buffer is free once a push returns, and nothing calls back once
// the delete has returned, however many frames were still waiting.
void TestVistra::stitchCopiesAtPushAndStopsCallingBack()
{
    // A lambda converts to a plain C callback only if it captures nothing, so its counters are
    // static. They are atomic because the session's thread writes them while the test reads them.
    static std::atomic<bool> deleted{false};
    static std::atomic<int> late{0};
    static std::atomic<int> calls{0};
    // Statics keep their values between runs of this function, so they are reset each time.
    deleted = false;
    late = 0;
    calls = 0;
    const Frame slide = fixtures::slide(kTileW, kTileH);
    auto image = [](void *, void *, void *, int, int, int, int, int, int, int, int, float, int,
                    int) {
        if (deleted)
            ++late;
        ++calls;
    };
    Recorder rec;
    HVistraStitch h = vistra_stitch_newV3(0, 0, kTileW, kTileH, 0, 2, 2, &Recorder::stitchImage,
                                          &Recorder::event, &rec);
    vistra_stitch_start(h);
    Frame buffer = slide;
    vistra_stitch_pushback(h, buffer.bytes.data(), kTileW, kTileH, 8, 0);
    // Wiped straight after the push and before any wait, so the panorama can match the slide only
    // if the push took its own copy.
    std::fill(buffer.bytes.begin(), buffer.bytes.end(), uint8_t(0));
    QVERIFY(rec.waitFor([&] { return rec.reports.size() == 1; }));
    vistra_stitch_stop(h, 0, 0);
    Frame crop(kTileW, kTileH);
    int x, y, w, hh;
    vistra_stitch_cropparams(h, &x, &y, &w, &hh);
    vistra_stitch_readdata(h, crop.bytes.data(), kTileW, kTileH, x, y, kTileW, kTileH);
    // Whole buffers can be compared because a row of 320 pixels takes 960 bytes, a multiple of 4,
    // and so has no padding.
    QVERIFY(crop.bytes == slide.bytes);
    vistra_stitch_delete(h);

    HVistraStitch busy =
        vistra_stitch_newV3(0, 0, kTileW, kTileH, 0, 2, 2, image, nullptr, nullptr);
    vistra_stitch_start(busy);
    vistra_stitch_pushback(busy, slide.bytes.data(), kTileW, kTileH, 8, 0);
    // Waits for a first callback, so that the delete below meets a session that is known to be
    // working.
    QTRY_VERIFY(calls >= 1);
    // Unlike pushInTurn, this does not wait between pushes, so work is likely to be pending when
    // the delete comes.
    for (int i = 0; i < 50; ++i)
        vistra_stitch_pushback(busy, slide.bytes.data(), kTileW, kTileH, 8, 0);
    vistra_stitch_delete(busy);
    deleted = true;
    // Taken after the delete returned; any callback from then on makes the final count differ.
    const int atDelete = calls;
    QVERIFY(atDelete >= 1);
    // Another session's full round trip gives a late callback time to show.
    Recorder other;
    HVistraStitch h2 = vistra_stitch_newV3(0, 0, kTileW, kTileH, 0, 2, 2, &Recorder::stitchImage,
                                           &Recorder::event, &other);
    vistra_stitch_start(h2);
    vistra_stitch_pushback(h2, slide.bytes.data(), kTileW, kTileH, 8, 0);
    QVERIFY(other.waitFor([&] { return other.reports.size() == 1; }));
    vistra_stitch_delete(h2);
    QCOMPARE(late.load(), 0);
    QCOMPARE(calls.load(), atDelete);
}

void TestVistra::stitchScaledReadOfTheWholePanorama()
{
    const Frame slide = fixtures::slide(kTileW, kTileH);
    Recorder rec;
    HVistraStitch h = vistra_stitch_newV3(0, 0, kTileW, kTileH, 0, 2, 2, &Recorder::stitchImage,
                                          &Recorder::event, &rec);
    vistra_stitch_start(h);
    pushInTurn(h, rec, {slide});
    // A quarter-size read of the whole 4W x 4H panorama shows the frame,
    // quarter size, at its centre; the rest is black.
    Frame preview(kTileW, kTileH);
    // Source and destination sizes differ here, so the read scales: 1280 x 960 down to 320 x 240,
    // a factor of 4. It is done without a stop, on a running session.
    QCOMPARE(vistra_stitch_readdata(h, preview.bytes.data(), kTileW, kTileH, 0, 0, 4 * kTileW,
                                    4 * kTileH),
             VISTRA_OK);
    const int px = rec.reports[0].posX / 4, py = rec.reports[0].posY / 4;
    // Preview pixel (5, 5) stands for the panorama around (20, 20), far outside the single pasted
    // frame.
    QCOMPARE(int(preview.row(5)[5 * 3]), 0);
    double diff = 0;
    // Two preview pixels are left out on each side, where scaling may mix the frame with the black
    // around it. Preview row r is compared with slide row 4 * r + 2, near the middle of the four
    // rows it stands for, in the green channel only.
    for (int r = 2; r < kTileH / 4 - 2; ++r)
        for (int c = 2; c < kTileW / 4 - 2; ++c)
            diff += std::abs(int(preview.row(py + r)[(px + c) * 3 + 1]) -
                             int(slide.row(4 * r + 2)[(4 * c + 2) * 3 + 1]));
    QVERIFY(diff / ((kTileH / 4 - 4) * (kTileW / 4 - 4)) < 1.0);
    QCOMPARE(vistra_stitch_readdata(h, nullptr, kTileW, kTileH, 0, 0, 10, 10), VISTRA_E_ARG);
    vistra_stitch_delete(h);
}

// A stack made from one picture with a different part in focus in each frame:
// the fused result is sharper than every frame and close to the picture.
void TestVistra::edfFusesSharperThanEveryFrame()
{
    const Frame sharp = fixtures::slide(480, 360, 0.35);
    const int bands = 3;
    std::vector<Frame> stack;
    // Frame k keeps band k sharp, 160 columns wide, and takes the rest from a blurred copy with
    // sigma 3, 5 or 7. Frame 1 is therefore sharp only in columns 160 to 319, and no single frame
    // holds all the detail.
    for (int k = 0; k < bands; ++k) {
        Frame f = sharp;
        cv::Mat blurred;
        cv::GaussianBlur(sharp.mat(), blurred, cv::Size(0, 0), 3.0 + 2.0 * k);
        const int bandW = sharp.width / bands;
        for (int y = 0; y < f.height; ++y)
            for (int x = 0; x < f.width; ++x)
                if (x / bandW != k)
                    for (int c = 0; c < 3; ++c)
                        f.row(y)[3 * x + c] = blurred.at<cv::Vec3b>(y, x)[c];
        stack.push_back(f);
    }
    Recorder rec;
    HVistraEdf h = vistra_edf_new(0, &Recorder::edfImage, &Recorder::event, &rec);
    QVERIFY(h);
    QCOMPARE(vistra_edf_start(h), VISTRA_OK);
    for (size_t i = 0; i < stack.size(); ++i) {
        QCOMPARE(vistra_edf_pushback(h, stack[i].bytes.data(), sharp.width, sharp.height, 8, 0),
                 VISTRA_OK);
        // A new result is expected after every frame, the first included, and not only at the end
        // of the stack.
        QVERIFY(rec.waitFor([&] { return rec.edfResults == int(i) + 1; }));
    }
    QCOMPARE(rec.edfWidth, sharp.width);
    QCOMPARE(rec.edfStride, int(fixtures::rowBytes(sharp.width)));
    Frame fused(sharp.width, sharp.height);
    QCOMPARE(vistra_edf_readdata(h, fused.bytes.data(), int(fused.stride())), VISTRA_OK);
    vistra_edf_delete(h);

    const double result = fixtures::sharpness(fused);
    for (const Frame &f : stack)
        QVERIFY2(result > 1.3 * fixtures::sharpness(f),
                 qPrintable(QStringLiteral("%1 vs %2").arg(result).arg(fixtures::sharpness(f))));
    // Beating the frames is not enough: the result must also keep at least 80 % of the sharpness
    // of the picture they were made from.
    QVERIFY(result > 0.8 * fixtures::sharpness(sharp));
}

void TestVistra::edfRefusesAnotherSizeAndReadsNothingBeforeAResult()
{
    Recorder rec;
    HVistraEdf h = vistra_edf_new(0, &Recorder::edfImage, &Recorder::event, &rec);
    std::vector<uint8_t> buffer(fixtures::rowBytes(64) * 48);
    // The buffer is large enough here, so the refusal comes from there being no result yet.
    QCOMPARE(vistra_edf_readdata(h, buffer.data(), int(fixtures::rowBytes(64))), VISTRA_E_STATE);
    vistra_edf_start(h);
    const Frame a(64, 48), b(70, 48);
    vistra_edf_pushback(h, a.bytes.data(), 64, 48, 8, 0);
    QVERIFY(rec.waitFor([&] { return rec.edfResults == 1; }));
    vistra_edf_pushback(h, b.bytes.data(), 70, 48, 8, 0);
    QVERIFY(rec.waitFor([&] { return !rec.events.empty(); }));
    QCOMPARE(rec.events.front(), VISTRA_EDF_BAD_FRAME);
    // A stride shorter than a result row reads nothing.
    QCOMPARE(vistra_edf_readdata(h, buffer.data(), 100), VISTRA_E_STATE);
    vistra_edf_delete(h);
    // The refused frame raised an event but no result, so the count stays at the one from the
    // first frame.
    QCOMPARE(rec.edfResults, 1);
}

void TestVistra::edgeSnapsToADrawnStep_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QPoint>("press");
    QTest::addColumn<int>("radius");
    QTest::addColumn<QPoint>("snapped");
    // A dark left part, bright from column 41 on, and dark again below row 70
    // right of column 60.
    QTest::newRow("rgb, left of the step")
        << int(VISTRA_EDGE_RGB888) << QPoint(25, 30) << 30 << QPoint(40, 30);
    // The point lands on the side of the step it was pressed on: from column 52 on 41, the first
    // bright column, and from column 25 on 40, the last dark one.
    QTest::newRow("rgb, right of the step")
        << int(VISTRA_EDGE_RGB888) << QPoint(52, 33) << 30 << QPoint(41, 33);
    // The same picture in 16 bits a channel must give the same point as in 8 bits.
    QTest::newRow("deep, left of the step")
        << int(VISTRA_EDGE_RGBX64) << QPoint(25, 30) << 30 << QPoint(40, 30);
    QTest::newRow("horizontal edge")
        << int(VISTRA_EDGE_RGB888) << QPoint(90, 80) << 20 << QPoint(90, 70);
    // The nearest step is 59 columns away and the radius is 10, so the point must come back
    // unchanged.
    QTest::newRow("no edge within the radius")
        << int(VISTRA_EDGE_RGB888) << QPoint(100, 30) << 10 << QPoint(100, 30);
    // Row 100 is one past the last row of a picture 100 high. Such a press must be accepted and
    // give a point inside the picture.
    QTest::newRow("the far border, as mapping allows")
        << int(VISTRA_EDGE_RGB888) << QPoint(37, 100) << 6 << QPoint(40, 98);
}

void TestVistra::edgeSnapsToADrawnStep()
{
    QFETCH(int, format);
    QFETCH(QPoint, press);
    QFETCH(int, radius);
    QFETCH(QPoint, snapped);
    const int w = 130, h = 100;
    const bool deep = format == VISTRA_EDGE_RGBX64;
    // The deep format takes 8 bytes a pixel, 1040 a row, with no padding; an RGB row of 130 pixels
    // has 390 bytes and is padded to 392.
    const size_t stride = deep ? size_t(w) * 8 : fixtures::rowBytes(w);
    std::vector<uint8_t> bits(stride * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int v = y >= 70 && x >= 60 ? 30 : x > 40 ? 200 : 40;
            if (deep) {
                // Multiplying by 257 stretches 0..255 to the full 0..65535, so 200 becomes 51400
                // and the steps keep their relative height in both formats.
                const uint16_t s[4] = {uint16_t(v * 257), uint16_t(v * 257), uint16_t(v * 257),
                                       65535};
                std::memcpy(bits.data() + stride * y + size_t(x) * 8, s, sizeof(s));
            } else {
                for (int c = 0; c < 3; ++c)
                    bits[stride * y + size_t(x) * 3 + c] = uint8_t(v);
            }
        }
    HVistraEdge e = vistra_edge_new(format, w, h, radius);
    QVERIFY(e);
    int x = press.x(), y = press.y() == 100 ? h : press.y();
    // The coordinates go in as the pressed point and come back as the snapped one, before the call
    // returns.
    vistra_edge_get(e, bits.data(), &x, &y, radius);
    vistra_edge_delete(e);
    QCOMPARE(QPoint(x, y), snapped);
}

// No application object is created, since the callbacks come from the library's threads and need
// no Qt event loop. The moc include that follows is required because the Q_OBJECT class is defined
// in a source file.
QTEST_APPLESS_MAIN(TestVistra)
#include "tst_vistra.moc"
