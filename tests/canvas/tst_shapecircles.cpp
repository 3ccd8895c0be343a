/*
 * Checks circles given by a centre and a rim point, by two opposite points or by three rim points,
 * first as bare shapes and then through the measure manager. A slot ending in _data supplies rows,
 * and the slot of the same name builds the shape from a row and compares. radius() returns the
 * diameter, and -1 stands for a value that cannot exist while points are missing. The tests share
 * the ShapeSpace global and may leave it changed, so init() has to reset it before the next row
 * runs.
 */
#include "canvas/shapes/kvcircleshapes.h"
#include "canvas/shapes/shapegeometry.h"
#include "support/shapetestkit.h"

#include <QtTest>

#include <cmath>

namespace {

// The shapes use this shortened pi, so the expected values must too. With M_PI the perimeter at
// diameter 100 would differ by about 5.4e-6, more than the 1e-6 allowed in values().
const double piPrime = 3.1415926;

} // namespace

class TestShapeCircles : public QObject
{
    Q_OBJECT
private slots:
    void init() { resetMeasureFixture(); }

    void values_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QList<QPointF>>("pts");
        QTest::addColumn<double>("diameter");
        QTest::addColumn<QRectF>("bounds");
        QTest::addColumn<QPointF>("anchor");
        // The rim point is (30,40) away from the centre, so the radius is 50 and the diameter 100.
        // The label hangs on the centre.
        QTest::newRow("centre and rim")
            << int(ShapeCircle) << QList<QPointF>{{100, 100}, {130, 140}} << 100.0
            << QRectF(50, 50, 100, 100) << QPointF(100, 100);
        QTest::newRow("two points") << int(Shape2PtCircle) << QList<QPointF>{{0, 0}, {10, 0}}
                                    << 10.0 << QRectF(0, -5, 10, 10) << QPointF(5, 0);
        // The centre is (1,1) and the radius sqrt(2), which puts the left and top bounds at 1 -
        // sqrt(2). The label anchor is the first point, not the centre.
        QTest::newRow("three points")
            << int(Shape3PtCircle) << QList<QPointF>{{0, 0}, {2, 0}, {0, 2}} << 2 * std::sqrt(2.0)
            << QRectF(1 - std::sqrt(2.0), 1 - std::sqrt(2.0), 2 * std::sqrt(2.0),
                      2 * std::sqrt(2.0))
            << QPointF(0, 0);
        QTest::newRow("three points off the axes")
            << int(Shape3PtCircle) << QList<QPointF>{{107, 45}, {57, 95}, {7, 45}} << 100.0
            << QRectF(7, -5, 100, 100) << QPointF(107, 45);
        // The points lie on a line of slope 1/2. All are placed, so the diameter is 0 rather than
        // -1, the bounds are empty and the label still hangs on the first point.
        QTest::newRow("three collinear points")
            << int(Shape3PtCircle) << QList<QPointF>{{7, 5}, {57, 30}, {107, 55}} << 0.0 << QRectF()
            << QPointF(7, 5);
        QTest::newRow("centre only")
            << int(ShapeCircle) << QList<QPointF>{{100, 100}} << -1.0 << QRectF() << QPointF();
        QTest::newRow("two of three points")
            << int(Shape3PtCircle) << QList<QPointF>{{0, 0}, {2, 0}} << -1.0 << QRectF()
            << QPointF();
    }
    void values()
    {
        QFETCH(int, type);
        QFETCH(QList<QPointF>, pts);
        QFETCH(double, diameter);
        QFETCH(QRectF, bounds);
        QFETCH(QPointF, anchor);
        ShapePtr s = shapeOf(type, pts);
        QVERIFY(std::fabs(s->radius() - diameter) < 1e-9);
        // The -1 must come through unchanged and not be multiplied by pi. A diameter of 0 gives a
        // perimeter and an area of 0.
        const double perimeter = diameter < 0 ? -1 : piPrime * diameter;
        const double area = diameter < 0 ? -1 : piPrime * diameter * diameter / 4;
        QVERIFY(std::fabs(s->perimeter() - perimeter) < 1e-6);
        QVERIFY(std::fabs(s->area() - area) < 1e-6);
        const QRectF b = s->boundingRect();
        QVERIFY2(std::fabs(b.x() - bounds.x()) + std::fabs(b.y() - bounds.y()) +
                         std::fabs(b.width() - bounds.width()) +
                         std::fabs(b.height() - bounds.height()) <
                     1e-9,
                 qPrintable(QStringLiteral("%1 %2 %3 %4")
                                .arg(b.x())
                                .arg(b.y())
                                .arg(b.width())
                                .arg(b.height())));
        QCOMPARE(s->labelAnchor(), anchor);
        // A label is missing just for an incomplete circle; the collinear one, with diameter 0,
        // keeps its label.
        QCOMPARE(s->labelRect().isEmpty(), diameter < 0);
        if (diameter > 0)
            QVERIFY(std::fabs(s->center().x() - (bounds.center().x())) < 1e-9);
    }

    void labelTexts()
    {
        ShapePtr s = shapeOf(ShapeCircle, {{100, 100}, {130, 140}});
        QCOMPARE(s->labelLine(KindPerimeter, 0), QStringLiteral("Perimeter:314.16px "));
        // The bytes c2 b2 are the UTF-8 form of the superscript two. They need fromUtf8(), because
        // QStringLiteral would turn them into two separate characters.
        QCOMPARE(s->labelLine(KindArea, 0), QString::fromUtf8("Area:7853.98px\xc2\xb2 "));
        QCOMPARE(s->labelLine(KindRadius, 0), QStringLiteral("Diameter:100.00px "));
        RowsOf<KvCircle> c;
        c.setPoint(0, QPointF(100, 100));
        c.setPoint(1, QPointF(130, 140));
        // A new circle lists a single row; with three bits set the rows come in the fixed order
        // checked below.
        QCOMPARE(c.kinds(), QList<int>({80}));
        c.shownBits = BitArea | BitPerimeter | BitRadius;
        QCOMPARE(c.kinds(), QList<int>({10, 0, 80}));
    }

    void hits_data()
    {
        addHitColumns();
        const QList<QPointF> c{{100, 100}, {130, 140}};
        QTest::newRow("on the ring") << int(ShapeCircle) << c << QPointF(150, 100) << true;
        QTest::newRow("4 inside the ring") << int(ShapeCircle) << c << QPointF(100, 54) << true;
        QTest::newRow("inside") << int(ShapeCircle) << c << QPointF(120, 110) << false;
        // The probe is 3 pixels from the centre on both axes and far from the ring, so the centre
        // square alone makes it a hit.
        QTest::newRow("centre square") << int(ShapeCircle) << c << QPointF(103, 97) << true;
        QTest::newRow("7 outside") << int(ShapeCircle) << c << QPointF(100, 157) << false;
        const QList<QPointF> d{{50, 100}, {150, 100}};
        QTest::newRow("two points, centre")
            << int(Shape2PtCircle) << d << QPointF(101, 102) << true;
        QTest::newRow("two points, ring") << int(Shape2PtCircle) << d << QPointF(100, 148) << true;
        const QList<QPointF> t{{107, 45}, {57, 95}, {7, 45}};
        QTest::newRow("three points, centre")
            << int(Shape3PtCircle) << t << QPointF(58, 44) << true;
        QTest::newRow("three points, ring") << int(Shape3PtCircle) << t << QPointF(57, -3) << true;
        // The probe sits exactly on the second point, yet two points make no circle to hit.
        QTest::newRow("three points, two placed")
            << int(Shape3PtCircle) << t.mid(0, 2) << QPointF(57, 95) << false;
    }
    void hits()
    {
        ShapePtr s = checkHitRow();
        if (!s)
            return;
        QFETCH(QPointF, probe);
        s->visible = false;
        QVERIFY(!s->hitTest(probe));
    }

    // The centre handle moves the whole circle; the others move their point. Where
    // they overlap the first in the list decides.
    void centreHandle()
    {
        // With squares 8 pixels wide, the centre covers 96 to 104 in x and the rim point 99 to
        // 107. So 101 lies in both, and 106 in the rim square alone.
        ShapePtr c = shapeOf(ShapeCircle, {{100, 100}, {103, 100}});
        c->updateHandles();
        QVERIFY(!c->hitHandle(QPointF(101, 100))); // square 0 is the centre
        QVERIFY(c->hitHandle(QPointF(106, 100)));
        ShapePtr two = shapeOf(Shape2PtCircle, {{100, 100}, {104, 100}});
        QCOMPARE(two->updateHandles().size(), 3);
        QVERIFY(two->hitHandle(QPointF(102, 100))); // the point's square comes first
        ShapePtr three = shapeOf(Shape3PtCircle, {{107, 45}, {57, 95}, {7, 45}});
        const QList<QRectF> h = three->updateHandles();
        QCOMPARE(h.size(), 4);
        QCOMPARE(h.at(3).center(), QPointF(57, 45));
        QVERIFY(!three->hitHandle(QPointF(57, 45)));
    }

    // Through the manager: a press on the centre drags the circle, on the rim point
    // resizes it; each undoes exactly.
    void editAndUndo_data()
    {
        // The handle column is an index into clicks, naming the point that gets dragged.
        QTest::addColumn<int>("tool");
        QTest::addColumn<QList<QPointF>>("clicks");
        QTest::addColumn<int>("handle");
        QTest::addColumn<QPointF>("to");
        QTest::newRow("centre and rim")
            << int(ActCircle) << QList<QPointF>{{100, 100}, {130, 140}} << 1 << QPointF(160, 100);
        QTest::newRow("two points")
            << int(Act2PtCircle) << QList<QPointF>{{50.5, 100}, {150, 110}} << 0 << QPointF(70, 90);
        QTest::newRow("three points")
            << int(Act3PtCircle) << QList<QPointF>{{107, 45}, {57, 95}, {7, 45}} << 1
            << QPointF(57, 105);
    }
    void editAndUndo()
    {
        QFETCH(int, tool);
        QFETCH(QList<QPointF>, clicks);
        QFETCH(int, handle);
        QFETCH(QPointF, to);
        KvMeasureManager m;
        KvShape *s = drawOne(m, tool, clicks);
        if (!s)
            return;
        s->updateHandles();
        // The centre of the bounds is the centre of the circle, so this press has to move all
        // points by (11,7) instead of one.
        if (!moveAndUndo(m, s, s->boundingRect().center(), QPointF(11, 7)))
            return;
        s->updateHandles();
        QList<QPointF> dragged;
        // dragged receives the points as they were after the drag and before the undo; by now the
        // shape itself is back at clicks.
        if (!dragAndUndo(m, s, clicks.at(handle), to, &dragged))
            return;
        QCOMPARE(dragged.at(handle), to);
    }

    // Painted: the circle and, while shown, its dashed diameter; a collinear
    // three-point circle only its diameter line.
    void painting()
    {
        ShapePtr c = shapeOf(ShapeCircle, {{100, 100}, {130, 140}});
        c->selected = false;
        c->shownBits = 0;
        // The circle spans 50 to 150 with both end pixels painted, hence 101 and not 100.
        QVERIFY(aboutTheSame(paintedArea(c.get()), QRect(50, 50, 101, 101)));
        ShapePtr line = shapeOf(Shape3PtCircle, {{100, 100}, {150, 125}, {200, 150}});
        line->selected = false;
        line->shownBits = 0;
        QVERIFY(paintedArea(line.get()).isEmpty());
        // The bit brings back the diameter line. It starts at 2 * (100,100) - (200,150) = (0,50)
        // and ends at (200,150).
        line->shownBits = BitRadius;
        const QRect diameter = paintedArea(line.get());
        QVERIFY(diameter.left() <= 1 && diameter.right() >= 199); // from 2 P0 - P2 to P2
    }

    // Three points almost on a line make a circle of 10^8 pixels: its outline and
    // painting stay bounded and follow the circle inside the image.
    void nearlyCollinear()
    {
        ShapeSpace = ShapeSpaceRecord{400, 300, 0, 0};
        // The middle point is 0.0001 off a chord with half length 100, so the radius is about 100
        // * 100 / (2 * 0.0001) = 5e7.
        ShapePtr s = shapeOf(Shape3PtCircle, {{100, 150}, {200, 150.0001}, {300, 150}});
        QVERIFY(s->radius() > 1e7);
        QVERIFY(s->hitTest(QPointF(250, 151)));
        QVERIFY(!s->hitTest(QPointF(250, 160)));
        QVERIFY(s->hitRegion.rectCount() < 20000);
        s->selected = false;
        s->shownBits = 0;
        const QRect painted = paintedArea(s.get());
        // Inside the image so large a circle is practically the line y = 150, which must cross the
        // full width.
        QVERIFY(painted.left() == 0 && painted.right() == 399);
        QVERIFY(painted.top() >= 148 && painted.bottom() <= 152);
    }
};

QTEST_MAIN(TestShapeCircles)
#include "tst_shapecircles.moc"
