/*
 * Checks how a region rectangle is hit, dragged and painted, in image coordinates. A drag has a
 * fixed order: hitTest records the grabbed handle, setPressPoint stores the start, dragTo applies
 * a step measured from that point, and finishDrag reports the result and lets go. Zoom and image
 * bounds are set for the class rather than per rectangle, so they are restored before each run.
 * Painting is checked by drawing into an image and reading its pixels.
 */
#include "canvas/kvauxrect.h"
#include "canvas/kvpresentwidget.h"

#include <QPainter>
#include <QSignalSpy>
#include <QtTest>

// Region rectangle (100, 100)-(300, 200) in a 640 x 480 image unless a case says
// otherwise.
static const QRect kRect(QPoint(100, 100), QPoint(300, 200));

class TestRegionRect : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void hitCodes_data();
    void hitCodes();
    void hiddenRect();
    void drag_data();
    void drag();
    void rejectedStepAdvancesPressPoint();
    void frameColourFromClassTable();
    void handlesInvertLightness();
};

void TestRegionRect::init()
{
    // The drag rows change the zoom, and it would carry over into later tests because it does not
    // belong to a single rectangle.
    KvAuxRect::setLiveZoom(1.0);
    KvAuxRect::setRegionBounds(QSize(640, 480));
}

void TestRegionRect::hitCodes_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QPointF>("point");
    // Handles are numbered row by row: 1 to 3 along the top, 4 left, 5 right, 6 to 8 along the
    // bottom. 0 means inside and -1 means no hit.
    QTest::addColumn<int>("code");
    const int wb = AuxRectWhiteBalance;
    QTest::newRow("top-left") << wb << QPointF(103, 98) << 1;
    QTest::newRow("top") << wb << QPointF(200, 100) << 2;
    QTest::newRow("inside") << wb << QPointF(200, 150) << 0;
    // The edge is at x = 300 and the tolerance of 5 excludes its end: 305 misses, while 304.9 in a
    // later row still hits.
    QTest::newRow("right tolerance is open") << wb << QPointF(305, 150) << -1;
    // The point lies on the left edge but only 4 below the top, so it matches both handles, and
    // the corner is preferred.
    QTest::newRow("corner beats left edge") << wb << QPointF(100, 104) << 1;
    QTest::newRow("right") << wb << QPointF(304.9, 151) << 5;
    QTest::newRow("bottom-left") << wb << QPointF(97, 203) << 6;
    QTest::newRow("bottom") << wb << QPointF(201, 199) << 7;
    QTest::newRow("bottom-right") << wb << QPointF(300, 200) << 8;
    QTest::newRow("left") << wb << QPointF(96, 150) << 4;
    QTest::newRow("top-right") << wb << QPointF(299, 97) << 3;
    QTest::newRow("far outside") << wb << QPointF(20, 30) << -1;
    // Not resizable: only "inside" survives.
    QTest::newRow("prediction corner") << int(AuxRectPredict) << QPointF(103, 98) << -1;
    QTest::newRow("prediction inside") << int(AuxRectPredict) << QPointF(200, 150) << 0;
    // Points on the border of such a rectangle give -1 and not 0, so it cannot be grabbed by its
    // edge even for a move.
    QTest::newRow("focus edge") << int(AuxRectAutoFocus) << QPointF(200, 100) << -1;
    QTest::newRow("focus inside") << int(AuxRectAutoFocus) << QPointF(110, 190) << 0;
}

void TestRegionRect::hitCodes()
{
    QFETCH(int, kind);
    QFETCH(QPointF, point);
    QFETCH(int, code);
    KvAuxRect rect(QStringLiteral("r"), Qt::red, eAuxRectType(kind), nullptr);
    rect.setRect(kRect);
    // hitCode is pure geometry and works while the rectangle is hidden; handleAt needs it visible,
    // hence the call that follows.
    QCOMPARE(rect.hitCode(point, kRect), code);
    rect.setHidden(false);
    QCOMPARE(rect.handleAt(point), code);
    QCOMPARE(rect.hitTest(point), code != -1);
    // hitTest stores the code as a side effect, including -1 for a miss, and dragging later relies
    // on it.
    QCOMPARE(rect.grabbedHandle(), code);
}

void TestRegionRect::hiddenRect()
{
    KvAuxRect rect(QStringLiteral("r"), Qt::red, AuxRectWhiteBalance, nullptr);
    rect.setRect(kRect);
    // A new rectangle starts hidden, which is why the other tests call setHidden(false) first.
    QVERIFY(rect.isHidden());
    QCOMPARE(rect.handleAt(QPointF(200, 150)), -1);
    // The grabbed handle is still recorded, but nothing is hit.
    QVERIFY(!rect.hitTest(QPointF(200, 150)));
    QCOMPARE(rect.grabbedHandle(), 0);
}

void TestRegionRect::drag_data()
{
    QTest::addColumn<QRect>("start");
    QTest::addColumn<QPointF>("press");
    QTest::addColumn<QPointF>("to");
    QTest::addColumn<double>("zoom");
    QTest::addColumn<QRect>("expected");
    QTest::addColumn<bool>("accepted");

    // Sits at the size limit: a step to a difference of 24 is refused and one to 26 is taken.
    const QRect narrow(QPoint(100, 100), QPoint(125, 200)); // right - left = 25
    // The movement is rounded before use: 7.5 becomes 8 and -5.4 becomes -5.
    QTest::newRow("move by rounded delta") << kRect << QPointF(200, 150) << QPointF(207.5, 144.6)
                                           << 1.0 << kRect.translated(8, -5) << true;
    QTest::newRow("bottom-right one left from 25 wide")
        << narrow << QPointF(125, 200) << QPointF(124, 200) << 1.0 << narrow << false;
    QTest::newRow("bottom-right one right from 25 wide")
        << narrow << QPointF(125, 200) << QPointF(126, 200) << 1.0
        << QRect(QPoint(100, 100), QPoint(126, 200)) << true;
    // A left edge at 4 is refused and at 5 accepted. A refused step leaves the whole rectangle as
    // it was instead of clamping it to the limit.
    QTest::newRow("left margin 5")
        << kRect << QPointF(100, 150) << QPointF(4, 150) << 1.0 << kRect << false;
    QTest::newRow("left at 5 is fine") << kRect << QPointF(100, 150) << QPointF(5, 150) << 1.0
                                       << QRect(QPoint(5, 100), QPoint(300, 200)) << true;
    // Position 636 leaves only 4 of the 640 columns; the bottom row does the same with 476 of 480.
    QTest::newRow("right margin") << kRect << QPointF(300, 150) << QPointF(636, 150) << 1.0 << kRect
                                  << false;
    QTest::newRow("bottom margin")
        << kRect << QPointF(200, 200) << QPointF(200, 476) << 1.0 << kRect << false;
    // Unlike the side margins tested above, the top margin is checked at different zooms: at 2 a
    // top of 10 is accepted, at 0.5 the smallest accepted value is 25.
    QTest::newRow("top margin 10 at zoom 2 keeps 10")
        << kRect << QPointF(200, 100) << QPointF(200, 10) << 2.0
        << QRect(QPoint(100, 10), QPoint(300, 200)) << true;
    QTest::newRow("top margin 25 at zoom 0.5 refuses 24")
        << kRect << QPointF(200, 100) << QPointF(200, 24) << 0.5 << kRect << false;
    QTest::newRow("top margin 25 at zoom 0.5 takes 25")
        << kRect << QPointF(200, 100) << QPointF(200, 25) << 0.5
        << QRect(QPoint(100, 25), QPoint(300, 200)) << true;
}

void TestRegionRect::drag()
{
    QFETCH(QRect, start);
    QFETCH(QPointF, press);
    QFETCH(QPointF, to);
    QFETCH(double, zoom);
    QFETCH(QRect, expected);
    QFETCH(bool, accepted);
    KvAuxRect::setLiveZoom(zoom);
    KvAuxRect rect(QStringLiteral("r"), Qt::red, AuxRectBlackBalance, nullptr);
    rect.setHidden(false);
    rect.setRect(start);
    // More than a check: this call grabs the handle that dragTo will move.
    QVERIFY(rect.hitTest(press));
    rect.setPressPoint(press);
    QSignalSpy changed(&rect, &KvAuxRect::sizeChanged);
    QSignalSpy fini(&rect, &KvAuxRect::sizeChangedFini);
    rect.dragTo(to);
    QCOMPARE(rect.rect(), expected);
    // A refused step is silent, so listeners hear only of real changes.
    QCOMPARE(changed.count(), accepted ? 1 : 0);
    if (accepted) {
        QCOMPARE(changed.at(0).at(0).toRect(), expected);
        QCOMPARE(changed.at(0).at(1).value<eAuxRectType>(), AuxRectBlackBalance);
    }
    // The final signal comes even after a refused step and carries the rectangle as it stands.
    rect.finishDrag();
    QCOMPARE(fini.count(), 1);
    QCOMPARE(fini.at(0).at(0).toRect(), expected);
    QCOMPARE(rect.grabbedHandle(), -1);
    // After the drag ended further steps do nothing.
    rect.dragTo(to + QPointF(30, 30));
    QCOMPARE(rect.rect(), expected);
}

void TestRegionRect::rejectedStepAdvancesPressPoint()
{
    KvAuxRect rect(QStringLiteral("r"), Qt::red, AuxRectAutoExposure, nullptr);
    rect.setHidden(false);
    rect.setRect(QRect(QPoint(10, 20), QPoint(60, 70)));
    QVERIFY(rect.hitTest(QPointF(30, 40)));
    rect.setPressPoint(QPointF(30, 40));
    rect.dragTo(QPointF(22, 40)); // left would become 2: rejected
    QCOMPARE(rect.rect(), QRect(QPoint(10, 20), QPoint(60, 70)));
    // The press point follows the pointer although the step was refused.
    QCOMPARE(rect.pressPoint(), QPointF(22, 40));
    // The movement is (29 - 22, 43 - 40) = (7, 3), giving a corner of (17, 23). Measured from the
    // first press point it would be (-1, 3) and give (9, 23).
    rect.dragTo(QPointF(29, 43)); // measured from the new press point
    QCOMPARE(rect.rect(), QRect(QPoint(17, 23), QPoint(67, 73)));
}

// Draws the rectangle over a copy of the background with no offset, so pixel positions equal
// rectangle coordinates. RGB32 on both sides allows a direct comparison.
static QImage renderRect(KvAuxRect &rect, const QImage &background)
{
    QImage out = background.convertToFormat(QImage::Format_RGB32);
    QPainter p(&out);
    rect.paint(&p, QPoint(0, 0));
    return out;
}

void TestRegionRect::frameColourFromClassTable()
{
    QImage bg(200, 150, QImage::Format_RGB32);
    bg.fill(Qt::white);
    KvAuxRect rect(QString(), Qt::yellow, AuxRectPredict, nullptr);
    rect.setHidden(false);
    rect.setRect(QRect(QPoint(40, 50), QPoint(170, 130)));
    // Maps a status text to a frame colour. A text that is not in the table leaves the colour
    // given to the constructor.
    rect.setClassColors({{QStringLiteral("crack"), QColor(Qt::red)}});

    rect.setStatusText(QStringLiteral("unknown"));
    // Pixel (100, 50) lies on the top edge, well away from both corners.
    QCOMPARE(QColor(renderRect(rect, bg).pixel(100, 50)), QColor(Qt::yellow));
    rect.setStatusText(QStringLiteral("crack"));
    QCOMPARE(QColor(renderRect(rect, bg).pixel(100, 50)), QColor(Qt::red));

    // Hidden, or 10 pixels wide or less: nothing drawn.
    rect.setRect(QRect(40, 50, 10, 60));
    // Comparing the whole image catches a stray pixel anywhere, not just on the frame.
    QCOMPARE(renderRect(rect, bg), bg.convertToFormat(QImage::Format_RGB32));
}

void TestRegionRect::handlesInvertLightness()
{
    // On a white picture the handles are drawn dark; the owner's pixels decide.
    KvPresentWidget owner(false, nullptr);
    owner.initCanvas(200, 150, QImage::Format_RGB888);
    QImage white(200, 150, QImage::Format_RGB888);
    white.fill(Qt::white);
    // The rectangle reads the brightness from its owner's picture; the image passed to renderRect
    // is only what it paints on.
    owner.setImage(white);
    KvAuxRect rect(QString(), Qt::green, AuxRectWhiteBalance, &owner);
    rect.setHidden(false);
    rect.setRect(QRect(QPoint(40, 50), QPoint(170, 130)));
    const QImage out = renderRect(rect, white);
    // Top-left handle square (35, 45)-(44, 54): its outline is black.
    QCOMPARE(QColor(out.pixel(35, 47)), QColor(Qt::black));
}

QTEST_MAIN(TestRegionRect)
#include "tst_regionrect.moc"
