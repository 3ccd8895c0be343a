/*
 * Drives a live video view with made-up mouse events and checks who answers each one: a region
 * rectangle, the measuring manager or the focus pick. Each test builds its own Live, shows or
 * hides region rectangles through the view, sends events to the canvas and reads the outcome from
 * signal spies. Some measuring state and the live zoom are shared by all views, so init() puts
 * them back before a test runs.
 */
#include "canvas/kvauxrect.h"
#include "canvas/kvmeasuremanager.h"
#include "canvas/kvpresentwidget.h"
#include "canvas/kvvideoview.h"
#include "support/measurefixtures.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// The live view of a 640 x 480 camera; positions are given in image pixels and
// mapped to the canvas widget.
struct Live
{
    // Must stay ahead of canvas: members are initialised in declaration order, and canvas is taken
    // from view.canvas().
    KvVideoView view;
    KvPresentWidget *canvas;
    Live() : canvas(view.canvas())
    {
        view.resize(700, 520);
        view.show();
        QVERIFY2(QTest::qWaitForWindowExposed(&view), "exposed");
        view.initCanvas(640, 480, QImage::Format_RGB888);
    }
    // Delivers the event synchronously, so the caller can check signals and state on the next
    // line.
    void send(QEvent::Type type, const QPointF &image, Qt::MouseButton button = Qt::LeftButton)
    {
        const QPointF pos = canvas->mapFromImage(image);
        // Only a press reports a held button. The moves of a drag arrive with none, so a drag
        // continues from what the press started, not from the buttons of the move.
        const Qt::MouseButtons held =
            type == QEvent::MouseButtonPress ? Qt::MouseButtons(button) : Qt::NoButton;
        QMouseEvent e(type, pos, type == QEvent::MouseMove ? Qt::NoButton : button, held,
                      Qt::NoModifier);
        QCoreApplication::sendEvent(canvas, &e);
    }
    // Region rectangles start hidden, so placing one is not enough for a test that needs it on
    // screen.
    void showRect(eAuxRectType kind, const QRect &r)
    {
        view.setAuxRectHidden(kind, false);
        view.setAuxRect(kind, r);
    }
};

} // namespace

class TestViewLive : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void dragRegionRect();
    void focusRectIsNeverGrabbed();
    void focusPick_data();
    void focusPick();
    void regionOperations();
    void closeAndZoom();
};

void TestViewLive::init()
{
    // Qt Test calls init() before each test function and each data row. The zoom is static in
    // KvAuxRect, and closeAndZoom() leaves it at 0.5.
    resetMeasureFixture();
    KvAuxRect::setLiveZoom(1.0);
}

void TestViewLive::dragRegionRect()
{
    Live live;
    live.showRect(AuxRectWhiteBalance, QRect(QPoint(100, 100), QPoint(300, 200)));
    KvMeasureManager *m = live.view.measureManager();
    // With a drawing tool chosen, a press that reached the manager could begin a line; the press
    // on the rectangle must switch to selecting instead.
    m->setTool(ActHLine);
    QSignalSpy changed(&live.view, &KvVideoView::auxRectChanged);
    QSignalSpy fini(&live.view, &KvVideoView::auxRectChangedFini);

    live.send(QEvent::MouseMove, QPointF(200, 150));
    QCOMPARE(live.canvas->cursor().shape(), Qt::SizeAllCursor);
    live.send(QEvent::MouseButtonPress, QPointF(200, 150));
    QCOMPARE(m->currentTool(), int(ActSelect));
    QCOMPARE(m->current(), nullptr);
    live.send(QEvent::MouseMove, QPointF(217, 143));
    live.send(QEvent::MouseButtonRelease, QPointF(217, 143));

    // The drag from (200, 150) to (217, 143) shifts by +17, -7, so corner (100, 100) becomes (117,
    // 93) and (300, 200) becomes (317, 193); the size is kept.
    const QRect moved(QPoint(117, 93), QPoint(317, 193));
    // The release is at the point of the last move, so it adds no second change and only the final
    // signal follows.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toRect(), moved);
    QCOMPARE(changed.at(0).at(1).value<eAuxRectType>(), AuxRectWhiteBalance);
    QCOMPARE(fini.count(), 1);
    QCOMPARE(fini.at(0).at(0).toRect(), moved);
    QCOMPARE(m->shapeCount(), 0); // the press went to the rectangle, not the manager
}

void TestViewLive::focusRectIsNeverGrabbed()
{
    Live live;
    live.showRect(AuxRectAutoFocus, QRect(QPoint(100, 100), QPoint(300, 200)));
    QSignalSpy changed(&live.view, &KvVideoView::auxRectChanged);
    QSignalSpy picked(&live.view, &KvView::mousePress);
    live.send(QEvent::MouseMove, QPointF(200, 150));
    QCOMPARE(live.canvas->activeRect(), nullptr);
    live.send(QEvent::MouseButtonPress, QPointF(200, 150));
    live.send(QEvent::MouseMove, QPointF(230, 170));
    live.send(QEvent::MouseButtonRelease, QPointF(230, 170));
    QCOMPARE(changed.count(), 0);
    // The press alone makes the pick, at the pressed point; the move and release to (230, 170)
    // neither add one nor shift the rectangle.
    QCOMPARE(picked.count(), 1);
    QCOMPARE(picked.at(0).at(0).toPointF(), QPointF(200, 150));
}

void TestViewLive::focusPick_data()
{
    QTest::addColumn<QPointF>("image");
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<bool>("emitted");
    QTest::newRow("right button inside")
        << QPointF(413, 297) << int(Qt::RightButton) << true << true;
    QTest::newRow("left of the image") << QPointF(-9, 297) << int(Qt::LeftButton) << true << false;
    QTest::newRow("below the image") << QPointF(413, 483) << int(Qt::LeftButton) << true << false;
    // The point is inside the image, so only the hidden rectangle can hold the pick back.
    QTest::newRow("focus rect hidden")
        << QPointF(413, 297) << int(Qt::LeftButton) << false << false;
}

void TestViewLive::focusPick()
{
    QFETCH(QPointF, image);
    QFETCH(int, button);
    QFETCH(bool, shown);
    QFETCH(bool, emitted);
    Live live;
    // None of the pressed points lies in this rectangle: a pick needs it shown, not hit.
    live.view.setAuxRect(AuxRectAutoFocus, QRect(QPoint(20, 30), QPoint(80, 90)));
    live.view.setAuxRectHidden(AuxRectAutoFocus, !shown);
    QSignalSpy picked(&live.view, &KvView::mousePress);
    live.send(QEvent::MouseButtonPress, image, Qt::MouseButton(button));
    QCOMPARE(picked.count(), emitted ? 1 : 0);
    if (emitted)
        QCOMPARE(picked.at(0).at(0).toPointF(), image);
}

void TestViewLive::regionOperations()
{
    Live live;
    KvAuxRect *predict = live.canvas->auxRect(AuxRectPredict);
    // Kinds 0 and 7 lie just outside the valid 1 to 6; their text must be dropped without reaching
    // a neighbouring rectangle.
    live.view.setAuxRectText(eAuxRectType(0), QStringLiteral("x"));
    live.view.setAuxRectText(eAuxRectType(7), QStringLiteral("x"));
    live.view.setAuxRectHidden(eAuxRectType(7), false); // only repaints
    for (int kind = 1; kind <= 6; ++kind) {
        QVERIFY(live.canvas->auxRect(kind)->statusText().isEmpty());
        QVERIFY(live.canvas->auxRect(kind)->isHidden());
    }
    live.view.setAuxRectText(AuxRectPredict, QStringLiteral("crack"));
    QCOMPARE(predict->statusText(), QStringLiteral("crack"));
    QVERIFY(predict->caption() != QStringLiteral("crack"));

    const QHash<QString, QColor> classes{{QStringLiteral("crack"), QColor(Qt::red)}};
    live.view.setPredictClasses(AuxRectSaveRoi, classes); // ignored for other kinds
    QVERIFY(live.canvas->auxRect(AuxRectSaveRoi)->classColors().isEmpty());
    live.view.setPredictClasses(AuxRectPredict, classes);
    QCOMPARE(predict->classColors(), classes);

    // A still view's canvas has no region rectangles.
    KvPresentWidget still(false, nullptr);
    QCOMPARE(still.auxRect(AuxRectWhiteBalance), nullptr);
    QCOMPARE(still.regionRectAt(QPointF(5, 5)), nullptr);
}

void TestViewLive::closeAndZoom()
{
    Live live;
    QSignalSpy closed(&live.view, &KvView::close);
    // Closing reports the view type once but leaves the object usable, as the zoom checks below
    // rely on it.
    QVERIFY(live.view.closeView(true));
    QCOMPARE(closed.count(), 1);
    QCOMPARE(closed.at(0).at(0).value<eViewType>(), ViewVideo);

    live.view.setZoom(0.5);
    QCOMPARE(live.view.zoom(), 0.5);
    QCOMPARE(KvAuxRect::liveZoom(), 0.5);
    // The bounds are in image pixels, so zooming to 0.5 does not make them 320 x 240.
    QCOMPARE(KvAuxRect::regionBounds(), QSize(640, 480));
    QVERIFY(live.view.isLive());
    QCOMPARE(live.view.viewType(), ViewVideo);
}

QTEST_MAIN(TestViewLive)
#include "tst_viewlive.moc"
