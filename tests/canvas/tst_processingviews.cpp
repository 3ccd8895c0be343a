// The processing views and their canvases: the views' overrides, the side
// view of the depth-of-field canvas and its corners, the stitching canvas's
// visible region, frame colour, reads and its end on a real library session.
#include "canvas/hvistrastitchwrapper.h"
#include "canvas/kvadditionwidget.h"
#include "canvas/kvcanvasservices.h"
#include "canvas/kvedfview.h"
#include "canvas/kvedfwidget.h"
#include "canvas/kvmeasuremanager.h"
#include "canvas/kvstitchview.h"
#include "canvas/kvstitchwidget.h"
#include "kelvo.h"

#include <QLayout>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QtTest>

#include <atomic>
#include <cstring>
#include <memory>
#include <thread>

namespace {

// Bytes in one row of 24-bit pixels, rounded up to a multiple of four. For w = 7 the 21 pixel
// bytes become 24: (168 + 31) >> 3 is 24, already a multiple of four. For w = 64 the 192 bytes
// need no padding.
size_t rowBytes(int w)
{
    return ((size_t(w) * 24 + 31) >> 3) & ~size_t(3);
}

// Builds a picture whose three channels follow different formulas of x and y, so swapped channels
// or shifted rows change the pixels that the tests read. Pixel (9, 4) is used repeatedly: red 67,
// green 23, blue 44.
std::vector<uint8_t> gradientFrame(int w, int h)
{
    std::vector<uint8_t> f(rowBytes(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Rows start at multiples of the padded length, not of 3 * w. Padding bytes keep the
            // zero the vector gave them.
            uint8_t *p = f.data() + rowBytes(w) * y + size_t(x) * 3;
            // The casts wrap modulo 256, which wide frames rely on: x = 40, y = 0 gives 280 and is
            // stored as 24.
            p[0] = uint8_t(x * 7 + y);
            p[1] = uint8_t((x * x + y * 3) >> 2);
            p[2] = uint8_t(y * 11);
        }
    return f;
}

// Counts the reports of all sessions made here, so a test that waits for a number must zero it
// first. It is atomic because the callback may run on a thread other than the one polling.
std::atomic<int> g_reports{0};
void countReport(void *, void *, void *, int, int, int, int, int, int, int, int, float, int, int)
{
    ++g_reports;
}

// The session is already started when it is handed over. Shared ownership lets a test keep a weak
// pointer and see when the view has let go.
std::shared_ptr<HVistraStitchWrapper> startedSession(int w, int h)
{
    HVistraStitch s = vistra_stitch_newV3(0, 0, w, h, 0, 2, 2, &countReport, nullptr, nullptr);
    vistra_stitch_start(s);
    return std::make_shared<HVistraStitchWrapper>(s, nullptr);
}

// A 400 x 300 stitching view on a 256 x 192 panorama whose session has reported
// its first frame.
struct RunningStitch
{
    KvStitchView view;
    // Only its address is used, as a non-null first argument for the progress report.
    int marker = 0;
    RunningStitch()
    {
        // The view is not shown, and a hidden widget gets no resize event until it is, so the
        // canvas is sized directly further down.
        view.resize(400, 300);
        view.initCanvas(256, 192, 0);
        view.canvas()->resize(400, 300);
        // Must precede the report, because a canvas without a session ignores reports.
        view.canvas()->setStitchSession(startedSession(64, 48));
        report(1);
    }
    // Reports a 64 x 48 frame at (96, 72), whose centre (128, 96) is also the centre of the
    // panorama. Only the update flag varies between calls.
    void report(int update)
    {
        view.canvas()->onStitchProgress(&marker, 256, 192, 64, 48, 96, 72, 1, 0.5f, update, 0);
    }
};

} // namespace

class TestProcessingViews : public QObject
{
    Q_OBJECT

private slots:
    // The services are one shared instance, and tests install lambdas that capture locals by
    // reference. Without this reset a later test could call into a stack frame that is gone.
    void cleanup() { KvCanvasServices::reset(); }

    void overrides_data();
    void overrides();
    void endingTheSessionResetsTheBar();
    void closingWithACancelledSaveStopsTheSessionAndSavesNothing();
    void sideViewCorners_data();
    void sideViewCorners();
    void sideViewDocksWhereItIsDropped();
    void sideViewFollowsTheFrameSize();
    void framesFromAnotherThreadAreCopiedAtOnce();
    void recordsReachTheSideView_data();
    void recordsReachTheSideView();
    void visibleRegion_data();
    void visibleRegion();
    void progressColourAndSharpness_data();
    void progressColourAndSharpness();
    void aPreviewThatRoundsToNothingReadsNothing();
    void doubleClickTogglesTrackMode();
    void trackModeDisablesTheScrollBarsForGood();
    void zoomAndScrollOfARunningStitchAreReadAtTheNextReport();
    void finishReadsTheCroppedPanorama();
    void finishWithNothingCoveredLeavesNoImage();
};

// One row per override of the views' table that has a value to show.
void TestProcessingViews::overrides_data()
{
    QTest::addColumn<bool>("stitch");
    QTest::addColumn<bool>("running");
    QTest::addColumn<QSize>("canvasSize");
    QTest::addColumn<QSize>("content");
    QTest::newRow("depth of field, format ignored")
        << false << true << QSize(800, 600) << QSize(800, 600);
    // The quarter is rounded to the nearest integer on each side: 10001 / 4 = 2500.25 gives 2500
    // and 3999 / 4 = 999.75 gives 1000.
    QTest::newRow("stitching, running: a quarter")
        << true << true << QSize(10001, 3999) << QSize(2500, 1000);
    QTest::newRow("stitching, ended: whole")
        << true << false << QSize(10001, 3999) << QSize(10001, 3999);
}

void TestProcessingViews::overrides()
{
    QFETCH(bool, stitch);
    QFETCH(bool, running);
    QFETCH(QSize, canvasSize);
    QFETCH(QSize, content);
    std::unique_ptr<KvView> view;
    if (stitch)
        view = std::make_unique<KvStitchView>();
    else
        view = std::make_unique<KvEdfView>(nullptr, PosBottomLeft);
    // The running state is part of the case: for the stitching view it decides whether contentSize
    // reports a quarter or the whole.
    view->setRunning(running);
    view->initCanvas(canvasSize.width(), canvasSize.height(), QImage::Format_Indexed8);
    QCOMPARE(view->imageSize(), canvasSize);
    QCOMPARE(view->contentSize(), content);
    QCOMPARE(view->viewType(), ViewProcess);
    QVERIFY(!view->isLive());
    QVERIFY(view->canKeepLayers());
    // A processing result counts as modified from the start, before anything is drawn on it, until
    // a save succeeds.
    QVERIFY(view->isModified());
    if (stitch) {
        // The stitching canvas allocates no panorama of its own for its size.
        QVERIFY(view->image().isNull());
    } else {
        // An indexed format was requested above, yet the depth-of-field view keeps its picture as
        // RGB888.
        QCOMPARE(view->image().format(), QImage::Format_RGB888);
        QTemporaryDir dir;
        QVERIFY(view->save(dir.filePath("result.png"), true));
        QVERIFY(!view->isModified());
    }
}

void TestProcessingViews::endingTheSessionResetsTheBar()
{
    QList<bool> resets;
    // Records the argument of each call, so the list shows both how often and with what value the
    // bar was reset.
    KvCanvasServices::instance().resetAdvBar = [&](bool on) { resets.append(on); };
    KvEdfView edf(nullptr, PosBottomLeft);
    edf.initCanvas(64, 48, 0);
    edf.setRunning(true);
    // An empty command is enough to make the stack undoable, which makes its clearing at the end
    // visible.
    edf.measureManager()->undoStack()->push(new QUndoCommand);
    // Starting a session must not reset the bar; only the end does.
    QVERIFY(resets.isEmpty());
    edf.setRunning(false);
    QCOMPARE(resets, QList<bool>{true});
    // The side view stays shown beside the result.
    QVERIFY(!edf.canvas()->additionWidget()->isHidden());
    QVERIFY(!edf.measureManager()->undoStack()->canUndo());

    KvStitchView stitchView;
    stitchView.initCanvas(256, 192, 0);
    stitchView.setRunning(true);
    // Attached after the start, so that it counts only the change made by ending the session.
    QSignalSpy track(stitchView.canvas(), &KvStitchWidget::trackModeChanged);
    stitchView.setRunning(false);
    // The recording lambda is still installed, so the second entry comes from the stitching view.
    QCOMPARE(resets, (QList<bool>{true, true}));
    QCOMPARE(track.count(), 1);
    QVERIFY(!stitchView.canvas()->trackMode());
}

void TestProcessingViews::closingWithACancelledSaveStopsTheSessionAndSavesNothing()
{
    // Starts as true so that the test also fails if the dialog is never opened.
    bool runningAtDialog = true;
    KvStitchView view;
    // Returning an empty name is how the user's cancel is played. The lambda notes the running
    // state at the moment the dialog would appear.
    KvCanvasServices::instance().saveFileDialog = [&](QWidget *, const QString &, const QString &,
                                                      QString *) {
        runningAtDialog = view.running();
        return QString();
    };
    view.initCanvas(256, 192, 0);
    view.setRunning(true);
    view.canvas()->setStitchSession(startedSession(64, 48));
    // Cancelling refuses the close, but the session has been stopped by then: the end comes before
    // the dialog and is not undone by the cancel.
    QVERIFY(!view.closeView(true));
    QVERIFY(!runningAtDialog);
    QVERIFY(!view.canvas()->hasSession());
    QVERIFY(!view.saved());
}

void TestProcessingViews::sideViewCorners_data()
{
    QTest::addColumn<QSize>("parent");
    // Positions are in the parent's coordinates and are mapped into the side view when the events
    // are sent.
    QTest::addColumn<QPoint>("pointer");
    QTest::addColumn<int>("corner");
    QTest::newRow("bottom-left") << QSize(800, 600) << QPoint(10, 590) << int(PosBottomLeft);
    QTest::newRow("top-left") << QSize(800, 600) << QPoint(10, 10) << int(PosTopLeft);
    QTest::newRow("top-right") << QSize(800, 600) << QPoint(790, 10) << int(PosTopRight);
    QTest::newRow("bottom-right") << QSize(800, 600) << QPoint(790, 590) << int(PosBottomRight);
    QTest::newRow("outside every corner") << QSize(800, 600) << QPoint(400, 300) << int(PosNone);
    // A parent under twice the side view: the areas overlap, bottom-left wins.
    QTest::newRow("overlap") << QSize(500, 400) << QPoint(10, 200) << int(PosBottomLeft);
}

void TestProcessingViews::sideViewCorners()
{
    QFETCH(QSize, parent);
    QFETCH(QPoint, pointer);
    QFETCH(int, corner);
    QWidget host;
    host.resize(parent);
    KvAdditionWidget side(&host, PosBottomLeft);
    // Places the 300 x 225 side view in the bottom-left corner. In the 500 x 400 parent the
    // bottom-left area starts at y = 175 and the top-left one ends at 225, so the pointer at y =
    // 200 lies in both.
    side.setGeometry(0, parent.height() - 225, 300, 225);
    QSignalSpy will(&side, &KvAdditionWidget::regionWillChange);
    QSignalSpy did(&side, &KvAdditionWidget::regionDidChange);
    QTest::mousePress(&side, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    // Built by hand so that it carries the left button as held, which makes it a drag step rather
    // than a hover.
    QMouseEvent move(QEvent::MouseMove, QPointF(side.mapFromParent(pointer)), Qt::LeftButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&side, &move);
    // The position is mapped again because the move may already have shifted the side view.
    QTest::mouseRelease(&side, Qt::LeftButton, Qt::NoModifier, side.mapFromParent(pointer));
    QCOMPARE(side.position(), corner);
    // A drop outside the corner areas emits neither signal, and the position then reads PosNone.
    QCOMPARE(will.count(), corner == PosNone ? 0 : 1);
    QCOMPARE(did.count(), corner == PosNone ? 0 : 1);
    if (corner != PosNone)
        QCOMPARE(did.at(0).at(0).value<ePOS>(), ePOS(corner));
}

void TestProcessingViews::sideViewDocksWhereItIsDropped()
{
    // Corner code 5 starts out docked at the bottom-left, as the first alignment check shows.
    KvEdfWidget canvas(nullptr, 5);
    QLayout *layout = canvas.layout();
    QCOMPARE(layout->itemAt(0)->alignment(), Qt::AlignLeft | Qt::AlignBottom);
    const QRect target(500, 0, 300, 225);
    // The signals are emitted directly in place of a drag. The first one marks the drop area; the
    // second clears it and moves the layout item to the new corner.
    emit canvas.additionWidget()->regionWillChange(target);
    QCOMPARE(canvas.dropArea(), target);
    emit canvas.additionWidget()->regionDidChange(PosTopRight);
    QVERIFY(canvas.dropArea().isNull());
    QCOMPARE(layout->itemAt(0)->alignment(), Qt::AlignRight | Qt::AlignTop);
}

void TestProcessingViews::sideViewFollowsTheFrameSize()
{
    KvEdfWidget canvas(nullptr, PosBottomLeft);
    KvAdditionWidget *side = canvas.additionWidget();
    // The width stays fixed and the height follows the frame's proportions in integer arithmetic;
    // a width of 300 would give 300 * 1944 / 2592 = 225.
    const int width = side->minimumWidth();
    std::vector<uint8_t> frame = gradientFrame(2592, 1944);
    canvas.presentFrame(frame.data(), 2592, 1944);
    QCOMPARE(side->minimumHeight(), width * 1944 / 2592);
    QCOMPARE(side->picture().size(), QSize(2592, 1944));
    QCOMPARE(side->picture().pixel(9, 4), qRgb(9 * 7 + 4, (81 + 12) >> 2, 44));
    // A frame of another size starts from a grey picture.
    std::vector<uint8_t> small(rowBytes(40) * 30, 0);
    // Passing no pixels still changes the picture to the new size and leaves it at its grey fill.
    // The black frame that follows proves that the grey was not frame data.
    side->showFrame(nullptr, 40, 30);
    QCOMPARE(side->picture().pixel(3, 3), qRgb(171, 171, 171));
    side->showFrame(small.data(), 40, 30);
    QCOMPARE(side->picture().pixel(3, 3), qRgb(0, 0, 0));
}

// A delivery thread hands a frame and frees its buffer at once: the side view
// shows the frame as it was.
void TestProcessingViews::framesFromAnotherThreadAreCopiedAtOnce()
{
    KvEdfView view(nullptr, PosBottomLeft);
    std::thread delivery([&] {
        // Lives on the heap so that the thread can really free it before the GUI thread looks at
        // the picture.
        auto *buffer = new std::vector<uint8_t>(gradientFrame(64, 48));
        view.showFrame(buffer->data(), 64, 48);
        // Zeroing before the delete turns a late read into black pixels; freed memory alone might
        // still hold the right ones.
        std::fill(buffer->begin(), buffer->end(), uint8_t(0));
        delete buffer;
    });
    delivery.join();
    // The join ends the delivery, but the picture arrives through the event loop. QTRY_COMPARE
    // keeps that loop running until the size matches.
    QTRY_COMPARE(view.canvas()->additionWidget()->picture().size(), QSize(64, 48));
    QCOMPARE(view.canvas()->additionWidget()->picture().pixel(9, 4),
             qRgb(9 * 7 + 4, (81 + 12) >> 2, 44));
}

void TestProcessingViews::recordsReachTheSideView_data()
{
    QTest::addColumn<bool>("fromDeliveryThread");
    QTest::newRow("GUI thread") << false;
    QTest::newRow("delivery thread") << true;
}

// A frame lent in the camera library's record, of a width whose rows are padded,
// shows in the side view with its pixels in place, the side view fitted to it.
void TestProcessingViews::recordsReachTheSideView()
{
    QFETCH(bool, fromDeliveryThread);
    KvEdfView view(nullptr, PosBottomLeft);
    // Seven pixels take 21 bytes, padded to 24. A reader that stepped by 21 would be 12 bytes off
    // by row 4 and miss the expected pixel there.
    const std::vector<uint8_t> frame = gradientFrame(7, 5);
    const KelvoFrameSize size{7, 5};
    // Value initialisation zeroes the fields that are not set below.
    SdkImageRecord record{};
    // The record only points to the size and the pixels, so both must stay alive for the duration
    // of the call.
    record.size = &size;
    record.picture8 = frame.data();
    if (fromDeliveryThread) {
        std::thread delivery([&] { view.showSdkImage(&record); });
        delivery.join();
    } else {
        view.showSdkImage(&record);
    }
    KvAdditionWidget *side = view.canvas()->additionWidget();
    QTRY_COMPARE(side->picture().size(), QSize(7, 5));
    // Checks the last pixel of the last row, red 46, green 12, blue 44, which is where an error in
    // the row length adds up most.
    QCOMPARE(side->picture().pixel(6, 4), qRgb(6 * 7 + 4, (36 + 12) >> 2, 44));
    QCOMPARE(side->picture().pixel(0, 1), qRgb(1, 3 >> 2, 11));
    QCOMPARE(side->minimumHeight(), side->minimumWidth() * 5 / 7);
}

void TestProcessingViews::visibleRegion_data()
{
    QTest::addColumn<QSize>("widget");
    QTest::addColumn<double>("zoom");
    QTest::addColumn<QSize>("panorama");
    QTest::addColumn<bool>("track");
    QTest::addColumn<QPoint>("framePos");
    QTest::addColumn<QPoint>("scroll");
    // Corners are inclusive. In the first row an 800 x 600 widget at zoom 0.5 covers 1600 x 1200
    // image pixels, so the left edge can be at most 3000 - 1600 = 1400. The panorama's 1000 rows
    // fit whole, giving 0 to 999.
    QTest::addColumn<QRect>("region");
    // Zoomed out, centred: x follows the centre inside 0..1400, y spans the panorama.
    QTest::newRow("clamped and spanning")
        << QSize(800, 600) << 0.5 << QSize(3000, 1000) << false << QPoint() << QPoint(900, 0)
        << QRect(QPoint(1400, 0), QPoint(2999, 999));
    // The region is centred on the frame: x = 2300 + 320 - 400 = 2220 is cut to 3000 - 800 = 2200,
    // and y = 100 + 240 - 300 = 40 fits as it is.
    QTest::newRow("track mode, clamped at the right")
        << QSize(800, 600) << 1.0 << QSize(3000, 2000) << true << QPoint(2300, 100) << QPoint()
        << QRect(QPoint(2200, 40), QPoint(2999, 639));
}

void TestProcessingViews::visibleRegion()
{
    QFETCH(QSize, widget);
    QFETCH(double, zoom);
    QFETCH(QSize, panorama);
    QFETCH(bool, track);
    QFETCH(QPoint, framePos);
    QFETCH(QPoint, scroll);
    QFETCH(QRect, region);
    // The calculation is static and takes all its inputs as arguments, so it runs without a widget
    // or a session.
    QCOMPARE(KvStitchWidget::visibleRegionFor(widget, zoom, panorama, track, framePos,
                                              QSize(640, 480), scroll),
             region);
}

void TestProcessingViews::progressColourAndSharpness_data()
{
    QTest::addColumn<int>("quality");
    QTest::addColumn<float>("sharpness");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<float>("shown");
    QTest::newRow("good") << 1 << 0.0105f << QColor(0, 255, 0) << 0.0105f;
    // An unlisted code keeps the colour of a good frame, but its sharpness is shown as 0 instead
    // of the reported value.
    QTest::newRow("unknown code") << 7 << 0.01f << QColor(0, 255, 0) << 0.0f;
    QTest::newRow("weak") << 2 << 0.875f << QColor(255, 255, 0) << 0.875f;
    QTest::newRow("lost") << 3 << 0.5f << QColor(255, 0, 0) << 0.5f;
}

void TestProcessingViews::progressColourAndSharpness()
{
    QFETCH(int, quality);
    QFETCH(float, sharpness);
    QFETCH(QColor, colour);
    QFETCH(float, shown);
    KvStitchView view;
    view.resize(800, 600);
    view.initCanvas(3000, 2000, 0);
    KvStitchWidget *canvas = view.canvas();
    canvas->resize(800, 600);
    int marker = 0;
    // A report without a session is ignored.
    canvas->onStitchProgress(&marker, 3000, 2000, 640, 480, 2300, 100, quality, sharpness, 1, 0);
    QVERIFY(!canvas->started());
    canvas->setStitchSession(startedSession(640, 480));
    // Both spies are attached before the accepted report, because the first emission is the one
    // checked.
    QSignalSpy hor(canvas, &KvStitchWidget::changeHorScrollValue);
    QSignalSpy ver(canvas, &KvStitchWidget::changeVerScrollValue);
    canvas->onStitchProgress(&marker, 3000, 2000, 640, 480, 2300, 100, quality, sharpness, 1, 0);
    QVERIFY(canvas->started());
    QCOMPARE(canvas->frameColor(), colour);
    QCOMPARE(canvas->sharpness(), shown);
    QCOMPARE(canvas->visibleRegion(), QRect(QPoint(2200, 40), QPoint(2999, 639)));
    // Both values are a tenth of the distance from a centred region, whose corner would be (1100,
    // 700): (2200 - 1100) / 10 = 110 and (40 - 700) / 10 = -66.
    QCOMPARE(hor.at(0).at(0).toInt(), 110);
    QCOMPARE(ver.at(0).at(0).toInt(), -66);
    QCOMPARE(canvas->preview().size(), QSize(800, 600));
}

void TestProcessingViews::aPreviewThatRoundsToNothingReadsNothing()
{
    KvStitchWidget canvas;
    canvas.resize(1, 1);
    canvas.setCanvasSize(256, 192);
    // At this zoom the whole panorama would shrink to 0.256 x 0.192 pixels, which rounds to an
    // empty size. The canvas must skip the read and still count as started.
    canvas.setZoom(0.001);
    canvas.setTrackMode(true);
    canvas.setStitchSession(startedSession(64, 48));
    int marker = 0;
    canvas.onStitchProgress(&marker, 256, 192, 64, 48, 96, 72, 1, 0.5f, 1, 0);
    QVERIFY(canvas.started());
    QVERIFY(canvas.preview().isNull());
}

void TestProcessingViews::doubleClickTogglesTrackMode()
{
    RunningStitch run;
    KvStitchWidget *canvas = run.view.canvas();
    QVERIFY(canvas->trackMode());
    // The first report has already read the region, so nothing is pending before the double click.
    QVERIFY(!canvas->needRead());
    QSignalSpy track(canvas, &KvStitchWidget::trackModeChanged);
    QTest::mouseDClick(canvas, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    QCOMPARE(track.count(), 1);
    QVERIFY(!canvas->trackMode());
    // Leaving track mode makes the region depend on the scroll position instead of the frame, so a
    // new read is due.
    QVERIFY(canvas->needRead());
    QVERIFY(run.view.horizontalBar()->isEnabled());
}

// In track mode the scroll bars stay where the panorama's size puts them, shown
// but disabled, through every resize; leaving track mode enables them.
void TestProcessingViews::trackModeDisablesTheScrollBarsForGood()
{
    RunningStitch run;
    KvStitchView &view = run.view;
    // The window is shown because the resizes below have to reach the layout and the scroll bars.
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // At zoom 2 the panorama measures 512 x 384, more than the largest view of the loop, 434 x
    // 322, so both bars are needed in all three rounds.
    view.setZoom(2.0);
    emit view.canvas()->canvasSizeChanged(2.0);
    QScrollBar *bars[] = {view.horizontalBar(), view.verticalBar()};
    for (int size = 0; size < 3; ++size) {
        if (size > 0) {
            view.resize(400 + 17 * size, 300 + 11 * size);
            // The window system may apply a resize later, so the size is awaited before the bars
            // are checked.
            QTRY_COMPARE(view.size(), QSize(400 + 17 * size, 300 + 11 * size));
        }
        for (QScrollBar *bar : bars) {
            QVERIFY2(!bar->isHidden(), qPrintable(QString::number(size)));
            QVERIFY2(!bar->isEnabled(), qPrintable(QString::number(size)));
        }
    }
    view.canvas()->setTrackMode(false);
    for (QScrollBar *bar : bars)
        QVERIFY(bar->isEnabled() && !bar->isHidden());
    // Back in track mode they stay in sight, disabled again.
    view.canvas()->setTrackMode(true);
    for (QScrollBar *bar : bars)
        QVERIFY(!bar->isEnabled() && !bar->isHidden());
}

void TestProcessingViews::zoomAndScrollOfARunningStitchAreReadAtTheNextReport()
{
    RunningStitch run;
    KvStitchWidget *canvas = run.view.canvas();
    QVERIFY(!canvas->needRead());
    // Changing the zoom only marks the region as due; the next report performs the read and clears
    // the mark.
    run.view.setZoom(0.5);
    QCOMPARE(canvas->zoom(), 0.5);
    QVERIFY(canvas->needRead());
    // The update flag is 0 here, so the read can be put down to the pending mark.
    run.report(0);
    QVERIFY(!canvas->needRead());
    run.view.setHorizontalOffset(30);
    QCOMPARE(canvas->scrollOffset().x(), 30);
    QVERIFY(canvas->needRead());
}

void TestProcessingViews::finishReadsTheCroppedPanorama()
{
    KvStitchView view;
    view.initCanvas(256, 192, 0);
    std::shared_ptr<HVistraStitchWrapper> session = startedSession(64, 48);
    view.setStitchSession(session);
    view.setRunning(true);
    // Earlier sessions count into the same variable, so it is cleared just before the frame is
    // pushed.
    g_reports = 0;
    const std::vector<uint8_t> frame = gradientFrame(64, 48);
    vistra_stitch_pushback(session->handle(), frame.data(), 64, 48, 8, 0);
    // Waits until the frame has been processed. Ending earlier could find nothing covered, the
    // case of the next test.
    QTRY_COMPARE(g_reports.load(), 1);
    view.measureManager()->undoStack()->push(new QUndoCommand);
    std::weak_ptr<HVistraStitchWrapper> watch = session;
    // Gives up the test's own reference, so that the weak pointer expires as soon as the view and
    // its canvas release theirs.
    session.reset();
    view.setRunning(false);
    QVERIFY(watch.expired());
    // The 256 x 192 canvas is cropped to the area covered by the single frame, so pixel (9, 4) of
    // the result is pixel (9, 4) of that frame.
    QCOMPARE(view.imageSize(), QSize(64, 48));
    const QImage panorama = view.image();
    QCOMPARE(panorama.pixel(9, 4), qRgb(9 * 7 + 4, (81 + 12) >> 2, 44));
    QVERIFY(!view.measureManager()->undoStack()->canUndo());
    QVERIFY(!view.canvas()->trackMode());
}

void TestProcessingViews::finishWithNothingCoveredLeavesNoImage()
{
    KvStitchView view;
    view.initCanvas(256, 192, 0);
    view.setStitchSession(startedSession(64, 48));
    view.setRunning(true);
    // No frame was pushed, so there is no covered area to crop to. The view ends with a null
    // image, and the session is released all the same.
    view.setRunning(false);
    QVERIFY(view.image().isNull());
    QVERIFY(!view.canvas()->hasSession());
}

// Creates a full QApplication, which the widgets in these tests need.
QTEST_MAIN(TestProcessingViews)
#include "tst_processingviews.moc"
