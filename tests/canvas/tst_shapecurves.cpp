/*
 * Checks arcs through three points and freehand curves, as bare shapes and through the manager.
 * The arc tests compare sweep angles, derived values, hits and mirroring, and cover points that
 * make no circle. The curve tests treat the points as a chain of straight legs and follow a press,
 * the moves and the release into one undoable shape. As with circles, radius() gives the diameter
 * and -1 marks a value that does not exist.
 */
#include "canvas/shapes/kvarc.h"
#include "canvas/shapes/kvcurve.h"
#include "support/shapetestkit.h"

#include <QtTest>
#include <memory>

#include <cmath>

class TestShapeCurves : public QObject
{
    Q_OBJECT
private slots:
    void init() { resetMeasureFixture(); }

    void arcs_data()
    {
        QTest::addColumn<QList<QPointF>>("pts");
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("end");
        QTest::addColumn<double>("diameter");
        QTest::addColumn<QRectF>("bounds");
        // Angles are in degrees, counted counterclockwise on the screen from the right, where y
        // grows downwards. (10,0) is therefore 0, (0,-10) is 90 and (-10,0) is 180.
        QTest::newRow("upper half") << QList<QPointF>{{10, 0}, {0, -10}, {-10, 0}} << 0.0 << 180.0
                                    << 20.0 << QRectF(-10, -10, 20, 10);
        // P0 and P2 are the same as above, but the middle point is below. The range still runs
        // counterclockwise, so it starts at P2 with 180 and ends at P0 with 360.
        QTest::newRow("lower half") << QList<QPointF>{{10, 0}, {0, 10}, {-10, 0}} << 180.0 << 360.0
                                    << 20.0 << QRectF(-10, 0, 20, 10);
        // The centre is (130,80) and the radius 20, so the bounds reach from x = 130 to the
        // rightmost point at 150. Start and end are both 0, which tells arcs() to skip the angles.
        QTest::newRow("quarter through the right")
            << QList<QPointF>{{130, 100}, {150, 80}, {130, 60}} << 0.0 << 0.0 << 40.0
            << QRectF(130, 60, 20, 40);
        // The arc runs from the top through the left and the bottom to the right. It touches all
        // four extremes of the circle, so its bounds are those of the full circle although a
        // quarter is missing.
        QTest::newRow("three quarters") << QList<QPointF>{{100, 80}, {80, 100}, {120, 100}} << 0.0
                                        << 0.0 << 40.0 << QRectF(80, 80, 40, 40);
    }
    void arcs()
    {
        QFETCH(QList<QPointF>, pts);
        QFETCH(double, start);
        QFETCH(double, end);
        QFETCH(double, diameter);
        QFETCH(QRectF, bounds);
        ShapePtr s = shapeOf(ShapeArc, pts);
        double a = 0, e = 0;
        KvArc::sweepAngles(pts.at(0), pts.at(1), pts.at(2), &a, &e);
        // An end of 0 marks a row without expected angles; its diameter, length and bounds are
        // still compared.
        if (end > 0) {
            QVERIFY(std::fabs(a - start) < 1e-6 && std::fabs(e - end) < 1e-6);
            QVERIFY(std::fabs(s->angle() - (end - start)) < 1e-6);
        }
        QVERIFY(std::fabs(s->radius() - diameter) < 1e-9);
        // The length is the share angle / 360 of the circumference, with the same shortened pi as
        // the shape. For the half circles this is 20 * 3.1415926 * 180 / 360 = 31.415926.
        QVERIFY(std::fabs(s->length() - diameter * 3.1415926 * s->angle() / 360) < 1e-9);
        const QRectF b = s->boundingRect();
        QVERIFY2(std::fabs(b.left() - bounds.left()) + std::fabs(b.right() - bounds.right()) +
                         std::fabs(b.top() - bounds.top()) +
                         std::fabs(b.bottom() - bounds.bottom()) <
                     1e-6,
                 qPrintable(QStringLiteral("%1 %2 %3 %4")
                                .arg(b.left())
                                .arg(b.top())
                                .arg(b.right())
                                .arg(b.bottom())));
        QCOMPARE(s->labelAnchor(), pts.first());
    }

    void arcValues()
    {
        ShapePtr s = shapeOf(ShapeArc, {{10, 0}, {0, -10}, {-10, 0}});
        QVERIFY(std::fabs(s->length() - 31.415926) < 1e-6);
        QVERIFY(std::fabs(s->angle() - 180) < 1e-5);
        RowsOf<KvArc> rows;
        // Using the current size as the index appends: the points go in at 0, 1 and 2.
        for (QPointF p : {QPointF(10, 0), QPointF(0, -10), QPointF(-10, 0)})
            rows.setPoint(rows.points.size(), p);
        QCOMPARE(rows.kinds(), QList<int>({80}));
        rows.shownBits = BitLength | BitAngle | BitRadius;
        QCOMPARE(rows.kinds(), QList<int>({40, 60, 80}));
    }

    // Three points on a line, or two of them the same, make no circle: the values
    // do not exist, the label says so, no arc is drawn, the outline runs along the
    // points.
    void collinearArc_data()
    {
        QTest::addColumn<QList<QPointF>>("pts");
        QTest::newRow("middle between the ends") << QList<QPointF>{{20, 50}, {70, 75}, {120, 100}};
        // (170,125) is on the same line of slope 1/2, but past P2.
        QTest::newRow("middle beyond an end") << QList<QPointF>{{20, 50}, {170, 125}, {120, 100}};
        QTest::newRow("end on the middle") << QList<QPointF>{{20, 50}, {120, 100}, {120, 100}};
    }
    void collinearArc()
    {
        QFETCH(QList<QPointF>, pts);
        ShapePtr s = shapeOf(ShapeArc, pts);
        // makesArc() is reached through KvArc, and the cast is valid because the shape was created
        // as ShapeArc.
        QVERIFY(!static_cast<KvArc *>(s.get())->makesArc());
        // A three-point circle reports 0 for collinear points; an arc reports -1.
        QCOMPARE(s->radius(), -1.0);
        QCOMPARE(s->angle(), -1.0);
        QCOMPARE(s->length(), -1.0);
        const QRectF b = s->boundingRect();
        // The circle through collinear points would have an infinite radius, so the bounds must
        // come from something finite.
        QVERIFY(std::isfinite(b.width()) && b.width() > 0);
        s->shownBits = BitLength | BitAngle | BitRadius;
        QCOMPARE(s->labelLine(KindRadius, 0), QStringLiteral("Diameter:-- "));
        QCOMPARE(s->labelLine(KindAngle, 0), QStringLiteral("Angle:-- "));
        QCOMPARE(s->labelLine(KindLength, 0), QStringLiteral("Length:-- "));
        const QRect label = s->labelRect().toAlignedRect();
        QVERIFY(!label.isEmpty());
        // At x = 45 the line through the points has y = 50 + 25 / 2 = 62.5. The next probe is 17.5
        // below it.
        QVERIFY(s->hitTest(QPointF(45, 62.5)));
        QVERIFY(!s->hitTest(QPointF(45, 80)));
        s->selected = false;
        // Only the label is painted, no arc.
        const QRect painted = paintedArea(s.get());
        QVERIFY(!painted.isEmpty());
        // One pixel of slack on each side covers painting that touches the edge of the label.
        QVERIFY2(label.adjusted(-1, -1, 1, 1).contains(painted),
                 qPrintable(QStringLiteral("%1,%2 %3x%4")
                                .arg(painted.x())
                                .arg(painted.y())
                                .arg(painted.width())
                                .arg(painted.height())));
        ShapeInfo info;
        s->toShapeInfo(0, &info);
        QVERIFY(info.diameter < 0 && info.angle < 0);
    }

    void arcHits_data()
    {
        QTest::addColumn<QPointF>("probe");
        QTest::addColumn<bool>("hit");
        QTest::newRow("on the arc") << QPointF(100, 60) << true;
        QTest::newRow("end") << QPointF(140, 100) << true;
        QTest::newRow("centre") << QPointF(100, 100) << false;
        QTest::newRow("other half") << QPointF(100, 140) << false;
    }
    void arcHits()
    {
        QFETCH(QPointF, probe);
        QFETCH(bool, hit);
        ShapePtr s = shapeOf(ShapeArc, {{140, 100}, {100, 60}, {60, 100}});
        QCOMPARE(s->hitTest(probe), hit);
        // The list is shortened directly, without a setter, so hitTest() has to notice the missing
        // point even after the call above.
        s->points.removeLast();
        QVERIFY(!s->hitTest(probe));
    }

    // A mirrored arc still runs from P0 through P1 to P2.
    void mirroredArc()
    {
        // For a height of 201 the mirror maps y to 200 - y, so 60 becomes 140 and 100 stays.
        ShapeSpace = ShapeSpaceRecord{201, 201, 0, 0};
        ShapePtr s = shapeOf(ShapeArc, {{140, 100}, {100, 60}, {60, 100}});
        s->mirrorVertical();
        QCOMPARE(s->points, QList<QPointF>({{140, 100}, {100, 140}, {60, 100}}));
        QVERIFY(s->hitTest(QPointF(100, 140)));
        QVERIFY(!s->hitTest(QPointF(100, 60)));
    }

    void curves_data()
    {
        QTest::addColumn<QList<QPointF>>("pts");
        QTest::addColumn<double>("length");
        QTest::addColumn<int>("handles");
        QTest::addColumn<QPointF>("probe");
        QTest::addColumn<bool>("hit");
        // A single point has length 0 rather than -1, one handle and nothing to hit.
        QTest::newRow("one point")
            << QList<QPointF>{{10, 10}} << 0.0 << 1 << QPointF(10, 10) << false;
        // The probe is 5 pixels from either leg and must still hit. The length is 10 + 10, and the
        // inner point gets no handle.
        QTest::newRow("bend, on the chord")
            << QList<QPointF>{{0, 0}, {10, 0}, {10, 10}} << 20.0 << 2 << QPointF(5, 5) << true;
        // Three legs of (30,40) are 50 long each, together 150. The probe is the middle of the
        // last leg.
        QTest::newRow("zigzag") << QList<QPointF>{{20, 20}, {50, 60}, {80, 20}, {110, 60}} << 150.0
                                << 2 << QPointF(95, 40) << true;
        // The probe is about 8.4 pixels from the nearest leg, too far for a hit.
        QTest::newRow("zigzag, between") << QList<QPointF>{{20, 20}, {50, 60}, {80, 20}, {110, 60}}
                                         << 150.0 << 2 << QPointF(50, 46) << false;
    }
    void curves()
    {
        QFETCH(QList<QPointF>, pts);
        QFETCH(double, length);
        QFETCH(int, handles);
        QFETCH(QPointF, probe);
        QFETCH(bool, hit);
        ShapePtr s = shapeOf(ShapeCurve, pts);
        QCOMPARE(s->length(), length);
        QCOMPARE(s->updateHandles().size(), handles);
        QCOMPARE(s->hitTest(probe), hit);
        // The handles are for show: a press on an end must move the whole curve, not that point.
        QVERIFY(!s->hitHandle(pts.first()));
        QCOMPARE(s->labelRect().isEmpty(), pts.size() < 2);
    }

    // Press, drag and release with the curve tool: every move adds a point; moving
    // the curve is undone exactly.
    void curveThroughTheManager()
    {
        KvMeasureManager m;
        m.setTool(ActCurve);
        pressAt(m, QPointF(20, 20));
        for (QPointF p : {QPointF(30, 24), QPointF(45, 31), QPointF(61, 33)})
            m.onMouseMove(p);
        releaseAt(m, QPointF(61, 33));
        QCOMPARE(m.shapeCount(), 1);
        KvShape *s = m.shapes().first();
        // The release repeats the last position and must not add a fifth point.
        const QList<QPointF> drawn{{20, 20}, {30, 24}, {45, 31}, {61, 33}};
        QCOMPARE(s->points, drawn);
        pressAt(m, QPointF(100, 100)); // the next press starts another curve
        releaseAt(m, QPointF(100, 100));
        QCOMPARE(m.shapeCount(), 2);
        // The low-level removal hands the shape to its caller.
        std::unique_ptr<KvShape> second(m.shapes().last());
        // The manager must let go of the shape before second deletes it at the end of the test.
        m.removeShape(second.get());
        m.setTool(ActSelect);
        // The curve drawn last was the other one, so the first has to be made current before it is
        // dragged.
        m.setCurrentShape(s);
        // The drag is (7,5), which takes the first point from (20,20) to (27,25).
        dragSelect(m, QPointF(45, 31), QPointF(52, 36));
        QCOMPARE(s->points.first(), QPointF(27, 25));
        m.undoStack()->undo();
        QCOMPARE(s->points, drawn);
    }

    // The arc through the manager: a point dragged by its handle, undone exactly.
    void arcThroughTheManager()
    {
        KvMeasureManager m;
        // The half pixel in 60.5 shows whether undo restores the stored value or a rounded one.
        const QList<QPointF> clicks{{140, 100}, {100, 60.5}, {60, 100}};
        drawWithTool(m, ActArc, clicks);
        KvShape *s = m.shapes().first();
        QCOMPARE(s->points, clicks);
        s->updateHandles();
        dragSelect(m, QPointF(100, 60.5), QPointF(100, 40));
        QCOMPARE(s->points.at(1), QPointF(100, 40));
        m.undoStack()->undo();
        QCOMPARE(s->points, clicks);
    }
};

QTEST_MAIN(TestShapeCurves)
#include "tst_shapecurves.moc"
