/*
 * Exercises the point marker, the three-point angle and the four-point angle, from their values
 * and hit areas to painting and undo. Table rows build a shape with shapeOf and query it directly;
 * paint tests render it on a white image and count pixels that are no longer white. An angle
 * without a value reads -1, and label and hit tests depend on that state. Some tests change the
 * shared measureContext, so the reset in init() has to run before each of them. Editing tests send
 * mouse input through KvMeasureManager instead.
 */
#include "canvas/shapes/kvpointshapes.h"
#include "canvas/shapes/shapegeometry.h"
#include "support/shapetestkit.h"

#include <QtTest>

#include <cmath>

namespace {

// Painted pixels of a shape along the segment a-b (image pixels, zoom 1).
int paintedAlong(KvShape *s, QPointF a, QPointF b)
{
    // Renders the shape afresh and samples the segment in steps of at least one pixel, both ends
    // included. The result counts samples, not distinct pixels, so a slanted segment may count one
    // pixel twice. The segment must lie inside the image, since QImage::pixel has no valid result
    // outside it.
    const QImage img = drawnOnWhite(s);
    int n = 0;
    const int steps = int(std::hypot(b.x() - a.x(), b.y() - a.y()));
    for (int i = 0; i <= steps; ++i) {
        // A segment shorter than one pixel has steps = 0 and samples only a; the max keeps that
        // single round from computing 0/0.
        const QPointF q = a + (b - a) * (double(i) / std::max(steps, 1));
        n += img.pixel(q.toPoint()) != qRgb(255, 255, 255) ? 1 : 0;
    }
    return n;
}

} // namespace

class TestShapePoints : public QObject
{
    Q_OBJECT
private slots:
    void init() { resetMeasureFixture(); }

    void angles_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QList<QPointF>>("pts");
        QTest::addColumn<double>("angle");
        // The vertex is the second point, so the arms run from (7,5) to the first and the third.
        QTest::newRow("right angle")
            << int(ShapeAngle) << QList<QPointF>{{107, 5}, {7, 5}, {7, 45}} << 90.0;
        // The second arm is (15, -15·√3), whose tangent is √3, and the first arm is horizontal.
        QTest::newRow("sixty degrees")
            << int(ShapeAngle)
            << QList<QPointF>{{57, 20}, {7, 20}, {7 + 15, 20 - 15 * std::sqrt(3.0)}} << 60.0;
        QTest::newRow("collinear, vertex between")
            << int(ShapeAngle) << QList<QPointF>{{7, 5}, {57, 30}, {107, 55}} << 180.0;
        // The same three points as in the row above with the vertex moved to an end: both arms now
        // point the same way, so the angle drops from 180 to 0.
        QTest::newRow("collinear, vertex at an end")
            << int(ShapeAngle) << QList<QPointF>{{57, 30}, {7, 5}, {107, 55}} << 0.0;
        // A zero-length arm has no direction, so the angle reads -1, as for an incomplete shape,
        // and not 0, which is a real angle.
        QTest::newRow("zero-length arm")
            << int(ShapeAngle) << QList<QPointF>{{7, 5}, {7, 5}, {107, 55}} << -1.0;
        QTest::newRow("incomplete") << int(ShapeAngle) << QList<QPointF>{{7, 5}, {9, 5}} << -1.0;
        QTest::newRow("four points, perpendicular")
            << int(Shape4PtAngle) << QList<QPointF>{{10, 50}, {70, 50}, {100, 10}, {100, 90}}
            << 90.0;
        QTest::newRow("four points, thirty")
            << int(Shape4PtAngle)
            << QList<QPointF>{{0, 0}, {10 * std::sqrt(3.0), 10}, {20, 40}, {50, 40}} << 30.0;
        // Swapping the ends of the second line turns its direction to (-30,0), and 30 becomes 180
        // - 30 = 150. The angle is taken between directions, so the order of the clicks matters.
        QTest::newRow("four points, one line reversed")
            << int(Shape4PtAngle)
            << QList<QPointF>{{0, 0}, {10 * std::sqrt(3.0), 10}, {50, 40}, {20, 40}} << 150.0;
        QTest::newRow("four points, parallel")
            << int(Shape4PtAngle) << QList<QPointF>{{10, 10}, {70, 40}, {20, 60}, {80, 90}} << 0.0;
        QTest::newRow("four points, antiparallel")
            << int(Shape4PtAngle) << QList<QPointF>{{10, 10}, {70, 40}, {80, 90}, {20, 60}}
            << 180.0;
        QTest::newRow("four points, zero-length line")
            << int(Shape4PtAngle) << QList<QPointF>{{10, 10}, {10, 10}, {80, 90}, {20, 60}} << -1.0;
    }
    void angles()
    {
        QFETCH(int, type);
        QFETCH(QList<QPointF>, pts);
        QFETCH(double, angle);
        // The error from the shortened pi grows with the angle and is about 3e-6 at 180 degrees,
        // which the tolerance of 1e-5 covers.
        ShapePtr s = shapeOf(type, pts);
        // The measurements' pi is 3.1415926, so a right angle reads 90.0000002.
        QVERIFY2(std::fabs(s->angle() - angle) < 1e-5, qPrintable(QString::number(s->angle())));
        QVERIFY(std::isfinite(s->angle()));
        // No label for an angle that does not exist.
        QCOMPARE(s->labelRect().isEmpty(), angle < 0);
    }

    void intersection_data()
    {
        QTest::addColumn<QList<QPointF>>("pts");
        QTest::addColumn<bool>("meets");
        QTest::addColumn<QPointF>("x");
        // The lines are taken as endless: the first ends at x = 70 and the second at y = 30, yet
        // they meet at (100,50).
        QTest::newRow("corner") << QList<QPointF>{{10, 50}, {70, 50}, {100, 10}, {100, 30}} << true
                                << QPointF(100, 50);
        // The lines are y = x + 10 and y = 50 - x, which gives x = 20 and y = 30.
        QTest::newRow("slanted") << QList<QPointF>{{0, 10}, {10, 20}, {40, 10}, {30, 20}} << true
                                 << QPointF(20, 30);
        QTest::newRow("parallel") << QList<QPointF>{{10, 10}, {70, 40}, {20, 60}, {80, 90}} << false
                                  << QPointF();
        // These lines cross at exactly (0,0), and the expected answer is false: the shape reports
        // no meeting point there.
        QTest::newRow("at the origin")
            << QList<QPointF>{{10, 10}, {20, 20}, {-10, 10}, {-20, 20}} << false << QPointF();
    }
    void intersection()
    {
        QFETCH(QList<QPointF>, pts);
        QFETCH(bool, meets);
        QFETCH(QPointF, x);
        ShapePtr s = shapeOf(Shape4PtAngle, pts);
        QPointF got;
        // The cast relies on the type given to shapeOf. The point is compared only when the call
        // returns true.
        QCOMPARE(static_cast<Kv4PtAngle *>(s.get())->intersection(&got), meets);
        if (meets)
            QVERIFY(std::hypot(got.x() - x.x(), got.y() - x.y()) < 1e-9);
    }

    void hits_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QList<QPointF>>("pts");
        QTest::addColumn<int>("penWidth");
        QTest::addColumn<QPointF>("probe");
        QTest::addColumn<bool>("hit");
        const QList<QPointF> pt{{50, 70}};
        QTest::newRow("point centre") << int(ShapePoint) << pt << 0 << QPointF(50, 70) << true;
        // At width 3 the marker reaches 7.5 pixels from its centre, so (57.5,62.5) is its corner
        // and still counts. The area is a square: this corner is 10.6 from the centre and hit,
        // while the next probe, 8 straight to the side, is not.
        QTest::newRow("point square edge, width 3")
            << int(ShapePoint) << pt << 3 << QPointF(57.5, 62.5) << true;
        QTest::newRow("point 8 beside, width 3")
            << int(ShapePoint) << pt << 3 << QPointF(58, 70) << false;
        const QList<QPointF> arms{{107, 5}, {7, 5}, {7, 95}};
        QTest::newRow("angle arm") << int(ShapeAngle) << arms << 0 << QPointF(60, 8) << true;
        QTest::newRow("angle second arm")
            << int(ShapeAngle) << arms << 0 << QPointF(10, 60) << true;
        QTest::newRow("angle inside") << int(ShapeAngle) << arms << 0 << QPointF(40, 40) << false;
        // The probe lies on the only arm drawn so far, but two points make no angle and take no
        // hit.
        QTest::newRow("angle of two points")
            << int(ShapeAngle) << QList<QPointF>{{107, 5}, {7, 5}} << 0 << QPointF(60, 5) << false;
        const QList<QPointF> lines{{10, 100}, {60, 100}, {100, 10}, {100, 60}};
        QTest::newRow("4pt first line")
            << int(Shape4PtAngle) << lines << 0 << QPointF(30, 103) << true;
        // The gap between the end at x = 60 and the meeting point (100,100) belongs to the hit
        // area, so the extension can be grabbed as well.
        QTest::newRow("4pt extension to the meeting point")
            << int(Shape4PtAngle) << lines << 0 << QPointF(80, 98) << true;
        QTest::newRow("4pt off") << int(Shape4PtAngle) << lines << 0 << QPointF(60, 60) << false;
        // Parallel lines have no meeting point and hence no extension; (90,10) is 20 pixels past
        // the end of the first line.
        QTest::newRow("4pt parallel, between")
            << int(Shape4PtAngle) << QList<QPointF>{{10, 10}, {70, 10}, {20, 40}, {80, 40}} << 0
            << QPointF(90, 10) << false;
    }
    void hits()
    {
        QFETCH(int, type);
        QFETCH(QList<QPointF>, pts);
        QFETCH(int, penWidth);
        QFETCH(QPointF, probe);
        QFETCH(bool, hit);
        ShapePtr s = shapeOf(type, pts);
        // Set before the hit test because the marker square grows with the pen width.
        s->penWidth = penWidth;
        QCOMPARE(s->hitTest(probe), hit);
        // Hidden or locked shapes are never hit.
        s->locked = true;
        QVERIFY(!s->hitTest(probe));
        QVERIFY(!s->hitHandle(probe));
    }

    void pointShape()
    {
        ShapePtr s = shapeOf(ShapePoint, {{50.5, 70.25}});
        s->penWidth = 3;
        // The square has a side of 15 around the point: 50.5 - 7.5 = 43 and 70.25 - 7.5 = 62.75.
        QCOMPARE(s->boundingRect(), QRectF(43, 62.75, 15, 15));
        QCOMPARE(s->position(), QPointF(50.5, 70.25));
        QCOMPARE(s->labelAnchor(), QPointF(50.5, 70.25));
        s->updateHandles();
        // A point has no handle, even at its own centre: it is moved by its body.
        QVERIFY(!s->hitHandle(QPointF(50.5, 70.25)));
        QCOMPARE(s->labelLine(KindPosition, 0), QStringLiteral("(50.50,70.25)px "));
        // The digits stay the same in micrometres, because at resolution 1e6 one pixel is one
        // micrometre.
        measureContext.resolution = 1e6;
        measureContext.unit = UnitUm;
        QCOMPARE(s->labelLine(KindPosition, 0), QString::fromUtf8("(50.50,70.25)\xc2\xb5m "));
        s->shownBits = 0;
        QVERIFY(s->labelRect().isEmpty());
        // The cross spans the marker square.
        s->selected = false;
        // The marker is about 13 pixels wide at width 0, against 15 at width 3. The label was
        // hidden through shownBits above and must stay so, or it would add to the painted area.
        s->penWidth = 0;
        QVERIFY(aboutTheSame(paintedArea(s.get()), QRect(44, 64, 13, 13)));
    }

    // Directions seen from a vertex, counter-clockwise on screen (y grows downwards).
    void screenDirections_data()
    {
        QTest::addColumn<QPointF>("p");
        QTest::addColumn<double>("deg");
        QTest::newRow("right") << QPointF(17, 5) << 0.0;
        QTest::newRow("up") << QPointF(7, -30) << 90.0;
        QTest::newRow("left") << QPointF(-3, 5) << 180.0;
        // Directions run from 0 up to 360, so down reads 270 and not -90.
        QTest::newRow("down") << QPointF(7, 40) << 270.0;
    }
    void screenDirections()
    {
        QFETCH(QPointF, p);
        QFETCH(double, deg);
        QCOMPARE(ShapeGeometry::screenAngle(p, QPointF(7, 5)), deg);
    }

    // The arc of the three-point angle lies inside the angle.
    void angleArcInside()
    {
        ShapePtr s = shapeOf(ShapeAngle, {{150, 100}, {100, 100}, {100, 50}});
        s->shownBits = 0;
        s->selected = false;
        // The arc crosses the diagonal inside the angle (up and right of the vertex).
        const QPointF in = QPointF(100, 100) + 20 * QPointF(1, -1) / std::sqrt(2.0);
        const QPointF out = QPointF(100, 100) + 20 * QPointF(-1, 1) / std::sqrt(2.0);
        // The probe segment runs along the diagonal from about 17 to 23 pixels from the vertex, so
        // it cuts across an arc of radius near 20.
        QVERIFY(paintedAlong(s.get(), in - QPointF(2, -2), in + QPointF(2, -2)) > 0);
        // The mirrored segment on the far side must stay white; an arc drawn around the reflex
        // side, or a full circle, would paint it.
        QCOMPARE(paintedAlong(s.get(), out - QPointF(2, -2), out + QPointF(2, -2)), 0);
    }

    // The construction of the four-point angle: dashed extensions to the meeting
    // point (100, 100) for lines that do not reach it, and a ray of 80 pixels along
    // the first line's direction when only that line points at it.
    void construction_data()
    {
        QTest::addColumn<QList<QPointF>>("pts");
        QTest::addColumn<QPointF>("from");
        QTest::addColumn<QPointF>("to");
        QTest::addColumn<bool>("painted");
        // Both lines run towards (100,100). In the second list the last two points are swapped, so
        // that line points away and only the first still leads to the meeting point.
        const QList<QPointF> both{{10, 100}, {60, 100}, {100, 10}, {100, 60}};
        const QList<QPointF> first{{10, 100}, {60, 100}, {100, 60}, {100, 10}};
        QTest::newRow("extension") << both << QPointF(64, 100) << QPointF(76, 100) << true;
        QTest::newRow("no ray when both point at it")
            << both << QPointF(110, 100) << QPointF(170, 100) << false;
        QTest::newRow("ray") << first << QPointF(110, 100) << QPointF(170, 100) << true;
        // The ray starts at the meeting point, so 80 pixels end it at x = 180; probing from 184
        // leaves room for the pen.
        QTest::newRow("ray ends at 80") << first << QPointF(184, 100) << QPointF(200, 100) << false;
    }
    void construction()
    {
        QFETCH(QList<QPointF>, pts);
        QFETCH(QPointF, from);
        QFETCH(QPointF, to);
        QFETCH(bool, painted);
        ShapePtr s = shapeOf(Shape4PtAngle, pts);
        s->shownBits = 0;
        s->selected = false;
        // One painted sample is enough, since a dashed line leaves gaps anywhere on the segment.
        QCOMPARE(paintedAlong(s.get(), from, to) > 0, painted);
        // The first line itself must fill more than 25 of its 31 samples, so an image with nothing
        // drawn cannot pass the rows that expect white.
        QVERIFY(paintedAlong(s.get(), QPointF(20, 100), QPointF(50, 100)) > 25);
    }

    void editAndUndo_data()
    {
        addEditColumns(); // handle -1: none to drag
        QTest::newRow("point") << int(ActPoint) << QList<QPointF>{{50.5, 70}} << QPointF(53, 72)
                               << -1 << QPointF();
        QTest::newRow("angle vertex")
            << int(ActAngle) << QList<QPointF>{{150, 100}, {100.5, 100}, {110, 47}}
            << QPointF(130, 100) << 1 << QPointF(93, 121);
        QTest::newRow("four-point angle end")
            << int(Act4PtAngle) << QList<QPointF>{{10, 100}, {60, 100}, {100, 10}, {100.25, 60}}
            << QPointF(30, 100) << 3 << QPointF(130, 70);
    }
    void editAndUndo()
    {
        const EditRow r = editRow();
        KvMeasureManager m;
        KvShape *s = drawOne(m, r.tool, r.clicks);
        // The handle test stands last, so a point is still moved and undone before the test stops
        // for want of a handle.
        if (!s || !moveAndUndo(m, s, r.grab, QPointF(17, 9)) || r.handle < 0)
            return;
        s->updateHandles();
        QList<QPointF> dragged;
        if (!dragAndUndo(m, s, r.clicks.at(r.handle), r.to, &dragged))
            return;
        // No constraint acts on these shapes, so the dragged point has to be exactly at the
        // target.
        QCOMPARE(dragged.at(r.handle), r.to);
    }

    // A point placed at the edge of a view zoomed out gets its label pulled inside the
    // image in the size it is drawn in, before it was ever painted.
    void labelClampedAtTheDrawnSize()
    {
        // The zoom has to be set before the point is drawn, since the label size follows from it
        // without any painting.
        measureContext.hasView = true;
        measureContext.zoom = 0.25;
        KvMeasureManager m;
        drawWithTool(m, ActPoint, {{395, 150}});
        KvShape *s = m.shapes().first();
        const QRectF label = s->labelRect();
        QVERIFY(label.width() > 400); // the label font is 80 points at this zoom
        // A label wider than 400 that ends by 400.5 starts left of 0.5, so its right edge is what
        // is kept in view.
        QVERIFY(label.right() <= 400.5);
    }

    // A right click after the second click of an angle removes the half-made angle
    // and keeps the tool.
    void halfMadeAngle()
    {
        KvMeasureManager m;
        m.setTool(ActAngle);
        for (QPointF p : {QPointF(10, 10), QPointF(60, 40)}) {
            // The cursor moves to each place before the press there, as with a real mouse.
            m.onMouseMove(p);
            pressAt(m, p);
        }
        // The unfinished angle is already in the manager's list, so cancelling has to take it out
        // again.
        QCOMPARE(m.shapeCount(), 1);
        pressAt(m, QPointF(70, 70), Qt::RightButton);
        QCOMPARE(m.shapeCount(), 0);
        QCOMPARE(m.currentTool(), int(ActAngle));
    }
};

QTEST_MAIN(TestShapePoints)
#include "tst_shapepoints.moc"
