/*
 * Exercises three shapes made of two circles: the annulus with a shared centre, two circles given
 * by centre and rim point, and two circles given by three points each. One table drives values,
 * bounds and label anchors, with -1 for a value the shape does not have. The remaining tests cover
 * label rows, hits on rings and centre lines, dragging with undo, and painting while points are
 * still being added. Centre handles use indices past the placed points, so there setPoint moves a
 * circle instead of adding a point.
 */
#include "canvas/shapes/kvtwocircleshapes.h"
#include "support/shapetestkit.h"

#include <QtTest>

#include <cmath>

class TestShapeTwoCircles : public QObject
{
    Q_OBJECT
private slots:
    void init() { resetMeasureFixture(); }

    void values_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QList<QPointF>>("pts");
        // radius, radius2, distance, area
        QTest::addColumn<QList<double>>("want");
        QTest::addColumn<QRectF>("bounds");
        QTest::addColumn<QPointF>("anchor");
        // For the annulus the first two values are diameters: the rim points lie 10 and 4 from the
        // centre and read 20 and 8. The distance is the ring width 10 - 4 = 6, and the area is
        // 3.1415926·(100 - 16).
        QTest::newRow("annulus") << int(ShapeAnnulus) << QList<QPointF>{{0, 0}, {10, 0}, {0, 4}}
                                 << QList<double>{20, 8, 6, 263.8937784} << QRectF(-10, -10, 20, 20)
                                 << QPointF(0, 0);
        // The second circle may be the larger one: radii 5 and 13 still give a positive width of 8
        // and a positive area, and the bounds follow the larger circle.
        QTest::newRow("annulus, second circle outside")
            << int(ShapeAnnulus) << QList<QPointF>{{50, 40}, {53, 44}, {50, 53}}
            << QList<double>{10, 26, 8, 3.1415926 * (169 - 25)} << QRectF(37, 27, 26, 26)
            << QPointF(50, 40);
        QTest::newRow("annulus, first circle only")
            << int(ShapeAnnulus) << QList<QPointF>{{50, 40}, {53, 44}}
            << QList<double>{10, -1, -1, -1} << QRectF(45, 35, 10, 10) << QPointF();
        // Here the first two values are true radii, 5 and 2. The bounds enclose both circles, from
        // -5 to 20 + 2 = 22, and the anchor is midway between the centres.
        QTest::newRow("two circles")
            << int(ShapeTwoCircles) << QList<QPointF>{{0, 0}, {3, 4}, {20, 0}, {20, 2}}
            << QList<double>{5, 2, 20, -1} << QRectF(-5, -5, 27, 10) << QPointF(10, 0);
        // Unlike the unfinished annulus, this shape gives no value before its last point, not even
        // the radius of the finished first circle.
        QTest::newRow("two circles, three points")
            << int(ShapeTwoCircles) << QList<QPointF>{{0, 0}, {3, 4}, {20, 0}}
            << QList<double>{-1, -1, -1, -1} << QRectF() << QPointF();
        // The centres come out as (57,45) and (230,80). The bounds are the rectangle between these
        // centres and leave the circles themselves out.
        QTest::newRow("two circles by three points")
            << int(Shape3PtTwoCircles)
            << QList<QPointF>{{107, 45}, {57, 95}, {7, 45}, {200, 80}, {230, 110}, {260, 80}}
            << QList<double>{50, 30, std::hypot(173.0, 35.0), -1} << QRectF(57, 45, 173, 35)
            << QPointF(143.5, 62.5);
        // No circle passes through collinear points, so the radius is 0 and the first point (7,5)
        // stands in as centre: 230 - 7 = 223 and 80 - 5 = 75.
        QTest::newRow("first circle through collinear points")
            << int(Shape3PtTwoCircles)
            << QList<QPointF>{{7, 5}, {57, 30}, {107, 55}, {200, 80}, {230, 110}, {260, 80}}
            << QList<double>{0, 30, std::hypot(223.0, 75.0), -1} << QRectF(7, 5, 223, 75)
            << QPointF(118.5, 42.5);
    }
    void values()
    {
        QFETCH(int, type);
        QFETCH(QList<QPointF>, pts);
        QFETCH(QList<double>, want);
        QFETCH(QRectF, bounds);
        QFETCH(QPointF, anchor);
        ShapePtr s = shapeOf(type, pts);
        // The order must match the comment on the want column, as the loop compares by index.
        const double got[] = {s->radius(), s->radius2(), s->distance(), s->area()};
        for (int i = 0; i < 4; ++i)
            QVERIFY2(std::fabs(got[i] - want.at(i)) < 1e-6,
                     qPrintable(QStringLiteral("%1: %2").arg(i).arg(got[i], 0, 'g', 10)));
        QCOMPARE(s->boundingRect(), bounds);
        QCOMPARE(s->labelAnchor(), anchor);
        // The label depends on the distance: an annulus with one circle has a diameter but no
        // label yet.
        QCOMPARE(s->labelRect().isEmpty(), got[2] < 0);
    }

    void labelRows()
    {
        RowsOf<KvAnnulus> a;
        for (QPointF p : {QPointF(50, 40), QPointF(53, 44), QPointF(50, 53)})
            a.setPoint(a.points.size(), p);
        QCOMPARE(a.kinds(), QList<int>({82, 81}));
        RowsOf<KvTwoCircles> t;
        for (QPointF p : {QPointF(0, 0), QPointF(3, 4), QPointF(20, 0), QPointF(20, 2)})
            t.setPoint(t.points.size(), p);
        // Two circles show only the distance at first; the radius rows appear once BitRadius is
        // set, the second circle before the first.
        QCOMPARE(t.kinds(), QList<int>({70}));
        t.shownBits = BitDistance | BitRadius;
        QCOMPARE(t.kinds(), QList<int>({70, 82, 81}));
        t.shownBits = BitRadius;
        QCOMPARE(t.kinds(), QList<int>({82, 81}));
        // Its lines are titled diameters and show diameters, of radii 5 and 2.
        QCOMPARE(t.labelLine(KindRadius, 2), QStringLiteral("Diameter2:4.00px "));
        QCOMPARE(t.labelLine(KindRadius, 1), QStringLiteral("Diameter1:10.00px "));
    }

    void hits_data()
    {
        addHitColumns();
        // The radii are 50 and 30. The first two probes are 47 and 27 from the centre, 3 pixels
        // inside each ring; the third is at 40, 10 pixels from both.
        const QList<QPointF> an{{150, 150}, {200, 150}, {150, 120}};
        QTest::newRow("annulus outer ring") << int(ShapeAnnulus) << an << QPointF(150, 103) << true;
        QTest::newRow("annulus inner ring") << int(ShapeAnnulus) << an << QPointF(177, 150) << true;
        QTest::newRow("annulus in the ring")
            << int(ShapeAnnulus) << an << QPointF(190, 150) << false;
        const QList<QPointF> tc{{100, 100}, {130, 100}, {250, 120}, {270, 120}};
        // At x = 175 the centre line is at y = 110, one pixel from the probe.
        QTest::newRow("two circles, centre line")
            << int(ShapeTwoCircles) << tc << QPointF(175, 111) << true;
        QTest::newRow("two circles, second ring")
            << int(ShapeTwoCircles) << tc << QPointF(250, 141) << true;
        QTest::newRow("two circles, inside")
            << int(ShapeTwoCircles) << tc << QPointF(110, 90) << false;
        const QList<QPointF> t3{{107, 45}, {57, 95}, {7, 45}, {200, 80}, {230, 110}, {260, 80}};
        QTest::newRow("three-point circles, centre line")
            << int(Shape3PtTwoCircles) << t3 << QPointF(143, 64) << true;
        // The probe is a placed point on the first circle, but the shape takes no hit until its
        // sixth point.
        QTest::newRow("three-point circles, five placed")
            << int(Shape3PtTwoCircles) << t3.mid(0, 5) << QPointF(57, 95) << false;
    }
    void hits() { checkHitRow(); }

    // The centre handles of two circles by three points move a circle whole, kept in
    // the image; the other circle stays.
    void centreHandles()
    {
        const QList<QPointF> pts{{107, 45}, {57, 95}, {7, 45}, {200, 80}, {230, 110}, {260, 80}};
        ShapePtr s = shapeOf(Shape3PtTwoCircles, pts);
        const QList<QRectF> h = s->updateHandles();
        // Six handles belong to the points; 6 and 7 are the two centres, computed from three
        // points each.
        QCOMPARE(h.size(), 8);
        QCOMPARE(h.at(6).center(), QPointF(57, 45));
        QCOMPARE(h.at(7).center(), QPointF(230, 80));
        // The centre is asked to move by (-20,7), but the point at x = 7 allows only -7 sideways.
        // The limit applies to x alone and to the whole circle, so its shape is kept and it shifts
        // by (-7,7).
        s->setPoint(6, QPointF(37, 52));
        // The leftmost point stops at x = 0.
        QCOMPARE(s->points.mid(0, 3), QList<QPointF>({{100, 52}, {50, 102}, {0, 52}}));
        QCOMPARE(s->points.mid(3), pts.mid(3));
        QCOMPARE(s->auxPoint(0), QPointF(50, 52));
        // Nothing limits this move of (10,-20), so the centre reaches the target exactly.
        s->setPoint(7, QPointF(240, 60));
        QCOMPARE(s->points.at(3), QPointF(210, 60));
        QCOMPARE(s->auxPoint(1), QPointF(240, 60));
    }

    void editAndUndo_data()
    {
        addEditColumns();
        QTest::newRow("annulus") << int(ActAnnulus)
                                 << QList<QPointF>{{150, 150}, {200, 150}, {150, 120}}
                                 << QPointF(150, 200) << 2 << QPointF(150, 130);
        QTest::newRow("two circles")
            << int(ActTwoCircles) << QList<QPointF>{{100, 100}, {130, 100}, {250, 120}, {270, 120}}
            << QPointF(250, 140) << 3 << QPointF(280, 120);
        // The grab is the top of the second circle, 30 above its centre (230,80). Handle 6 is the
        // centre of the first.
        QTest::newRow("two circles by three points")
            << int(Act3PtTwoCircles)
            << QList<QPointF>{{107, 45}, {57, 95}, {7, 45}, {200, 80}, {230, 110}, {260, 80}}
            << QPointF(230, 50) << 6 << QPointF(70, 60);
    }
    void editAndUndo()
    {
        const EditRow r = editRow();
        KvMeasureManager m;
        KvShape *s = drawOne(m, r.tool, r.clicks);
        if (!s || !moveAndUndo(m, s, r.grab, QPointF(9, 13)))
            return;
        // The press position comes from the handle rectangles, because handle 6 has no entry in
        // the six clicks.
        const QList<QRectF> h = s->updateHandles();
        QList<QPointF> dragged;
        if (!dragAndUndo(m, s, h.at(r.handle).center(), r.to, &dragged))
            return;
        QVERIFY(dragged != r.clicks);
    }

    // Painted while being made: the first circle as soon as it exists.
    void growingShapes()
    {
        // Radius 50 around (150,150) covers the pixels 100 to 200, hence 101 each way. Handles
        // would enlarge the painted area, so the selection is off.
        ShapePtr a = shapeOf(ShapeAnnulus, {{150, 150}, {200, 150}});
        a->selected = false;
        QVERIFY(aboutTheSame(paintedArea(a.get()), QRect(100, 100, 101, 101)));
        ShapePtr t = shapeOf(ShapeTwoCircles, {{100, 100}, {130, 100}, {250, 120}});
        t->selected = false;
        const QRect drawn = paintedArea(t.get());
        // The first circle ends at x = 130, so paint at 249 can only come from the line to the
        // third point.
        QVERIFY(drawn.right() >= 249); // the dashed centre line to the cursor
        ShapePtr c = shapeOf(Shape3PtTwoCircles, {{107, 45}, {57, 95}, {7, 45}, {200, 80}});
        c->selected = false;
        // The circle reaches from y = -5 to 95, and the image cuts it at 0, which leaves 96 rows.
        // The lone fourth point adds no paint.
        QVERIFY(aboutTheSame(paintedArea(c.get()), QRect(7, 0, 101, 96)));
    }
};

QTEST_MAIN(TestShapeTwoCircles)
#include "tst_shapetwocircles.moc"
