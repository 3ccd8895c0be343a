/*
 * Exercises four measuring shapes built on a reference line: the perpendicular distance, the
 * four-point perpendicular, the parallel and the two parallels. Most tests are table-driven: a
 * _data slot lists types and points, and its partner builds the shape, feeds the points in index
 * order and compares kept points, derived points and values. The constraints act inside setPoint,
 * so expected points often differ from the cursor positions fed in. The last tests draw, move and
 * undo through KvMeasureManager, or read back painted pixels. init() runs before each data row, so
 * no row may rely on what an earlier one left.
 */
#include "canvas/shapes/kvparallelshapes.h"
#include "support/shapetestkit.h"

#include <QtTest>

#include <cmath>

namespace {

bool finitePoints(const KvShape *s)
{
    // Aux and decoration points come out of projections, where dividing by a zero length would
    // leave NaN or infinity, so checking the placed points alone would miss it. An empty list
    // passes.
    for (const QList<QPointF> *list : {&s->points, &s->auxPoints, &s->decorationPoints}) {
        for (const QPointF &p : *list) {
            if (!std::isfinite(p.x()) || !std::isfinite(p.y()))
                return false;
        }
    }
    return true;
}

// Positions are compared by distance against 1e-9, because projected coordinates carry rounding
// error.
double dist(QPointF a, QPointF b)
{
    return std::hypot(b.x() - a.x(), b.y() - a.y());
}

// One row for each shape type of the family.
void addTypeRows()
{
    // QFETCH needs the exact type of the column, so the enum values are cast to int here and
    // fetched as int.
    QTest::addColumn<int>("type");
    QTest::newRow("perpendicular") << int(ShapeVertical);
    QTest::newRow("four-point perpendicular") << int(Shape4PtVertical);
    QTest::newRow("parallel") << int(ShapeParallel);
    QTest::newRow("two parallels") << int(ShapeTwoParallels);
}

} // namespace

class TestShapeParallels : public QObject
{
    Q_OBJECT
private slots:
    void init() { resetMeasureFixture(); }

    void bits_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("bits");
        QTest::newRow("perpendicular") << int(ShapeVertical) << 64;
        QTest::newRow("four-point perpendicular") << int(Shape4PtVertical) << 8;
        QTest::newRow("parallel") << int(ShapeParallel) << 64;
        QTest::newRow("two parallels") << int(ShapeTwoParallels) << 64;
    }
    void bits()
    {
        QFETCH(int, type);
        QFETCH(int, bits);
        ShapePtr s(createShape(type));
        QCOMPARE(s->availableBits, bits);
        // A new shape shows all the values it offers; tests that want no label clear shownBits
        // themselves.
        QCOMPARE(s->shownBits, bits);
    }

    // Geometry from placed points (each later point placed as the cursor puts it,
    // through setPoint) to the derived points and the values.
    void geometry_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QList<QPointF>>("cursor");
        QTest::addColumn<QList<QPointF>>("points"); // as kept
        QTest::addColumn<QList<QPointF>>("aux");
        QTest::addColumn<double>("value"); // distance, or length2
        // The foot is P2 projected on the line P0-P1: (30,70)·(100,50) / 12500 = 0.52, so it lies
        // at (10,10) + 0.52·(100,50) = (62,36). The distance from there to P2 is the length of
        // (22,44), the root of 2420.
        QTest::newRow("foot on a slanted line")
            << int(ShapeVertical) << QList<QPointF>{{10, 10}, {110, 60}, {40, 80}}
            << QList<QPointF>{{10, 10}, {110, 60}, {40, 80}} << QList<QPointF>{{62, 36}, {40, 80}}
            << std::sqrt(2420.0);
        // The projection factor is 140/50 = 2.8 and is not clamped to the segment, so the foot
        // lands at x = 150, beyond P1.
        QTest::newRow("foot outside the segment")
            << int(ShapeVertical) << QList<QPointF>{{10, 10}, {60, 10}, {150, 47}}
            << QList<QPointF>{{10, 10}, {60, 10}, {150, 47}} << QList<QPointF>{{150, 10}, {150, 47}}
            << 37.0;
        // With dx = 0 a slope would be a division by zero; the projection still gives the foot
        // (30,45).
        QTest::newRow("vertical reference")
            << int(ShapeVertical) << QList<QPointF>{{30, 10}, {30, 90}, {77, 45}}
            << QList<QPointF>{{30, 10}, {30, 90}, {77, 45}} << QList<QPointF>{{30, 45}, {77, 45}}
            << 47.0;
        // The cursor offset from P2, (30,70), is projected on the normal (-1,2): 110/5 = 22 gives
        // (-22,44), so P3 is kept at (38,64). The aux point (54,32) is where the second line,
        // prolonged if need be, meets the reference line. The value is the length of the second
        // line, 22 times the root of 5.
        QTest::newRow("perpendicular kept")
            << int(Shape4PtVertical) << QList<QPointF>{{10, 10}, {110, 60}, {60, 20}, {90, 90}}
            << QList<QPointF>{{10, 10}, {110, 60}, {60, 20}, {38, 64}} << QList<QPointF>{{54, 32}}
            << std::sqrt(2420.0);
        QTest::newRow("perpendicular on a horizontal reference")
            << int(Shape4PtVertical) << QList<QPointF>{{10, 40}, {110, 40}, {60, 20}, {90, 97}}
            << QList<QPointF>{{10, 40}, {110, 40}, {60, 20}, {60, 97}} << QList<QPointF>{{60, 40}}
            << 77.0;
        // P3 keeps the cursor's x and takes its y from P2. The aux points are the middle of the
        // first line and its foot on the second; the value is their distance.
        QTest::newRow("parallel of a horizontal line")
            << int(ShapeParallel) << QList<QPointF>{{10, 40}, {110, 40}, {30, 73}, {150, 7}}
            << QList<QPointF>{{10, 40}, {110, 40}, {30, 73}, {150, 73}}
            << QList<QPointF>{{60, 40}, {60, 73}} << 33.0;
        // The offset (50,0) from P2 projected on the direction (2,1) gives 100/5 = 20, hence
        // (40,20) and P3 = (60,80). The middle (60,35) projects to (42,71) on the second line, and
        // the length of (18,36) is the root of 1620.
        QTest::newRow("parallel of a slanted line")
            << int(ShapeParallel) << QList<QPointF>{{10, 10}, {110, 60}, {20, 60}, {70, 60}}
            << QList<QPointF>{{10, 10}, {110, 60}, {20, 60}, {60, 80}}
            << QList<QPointF>{{60, 35}, {42, 71}} << std::sqrt(1620.0);
        QTest::newRow("parallel of a vertical line")
            << int(ShapeParallel) << QList<QPointF>{{30, 10}, {30, 90}, {70, 20}, {5, 55}}
            << QList<QPointF>{{30, 10}, {30, 90}, {70, 20}, {70, 55}}
            << QList<QPointF>{{30, 50}, {70, 50}} << 40.0;
        // Each pair is reduced to its centre line, here y = 20 and y = 115, and the value is the
        // distance between these two. The first aux point is the middle of the first centre line,
        // from x = 10 to 100; the second is its foot on the other centre line, not that line's own
        // middle, which would be x = 75.
        QTest::newRow("two pairs") << int(ShapeTwoParallels)
                                   << QList<QPointF>{{10, 10},  {110, 10},  {10, 30},  {90, 3},
                                                     {20, 100}, {140, 100}, {20, 130}, {120, 130}}
                                   << QList<QPointF>{{10, 10},  {110, 10},  {10, 30},  {90, 30},
                                                     {20, 100}, {140, 100}, {20, 130}, {120, 130}}
                                   << QList<QPointF>{{55, 20}, {55, 115}} << 95.0;
        // Pairing the ends by index would give (50,20) and (60,20), whose middle is also (55,20).
        // This row therefore cannot tell the two pairings apart; centreLines() does that by
        // looking at the ends.
        QTest::newRow("two pairs, second line drawn backwards")
            << int(ShapeTwoParallels)
            << QList<QPointF>{{10, 10},  {110, 10},  {90, 30},  {10, 30},
                              {20, 100}, {140, 100}, {20, 130}, {120, 130}}
            << QList<QPointF>{{10, 10},  {110, 10},  {90, 30},  {10, 30},
                              {20, 100}, {140, 100}, {20, 130}, {120, 130}}
            << QList<QPointF>{{55, 20}, {55, 115}} << 95.0;
    }
    void geometry()
    {
        QFETCH(int, type);
        QFETCH(QList<QPointF>, cursor);
        QFETCH(QList<QPointF>, points);
        QFETCH(QList<QPointF>, aux);
        QFETCH(double, value);
        ShapePtr s = shapeOf(type, cursor);
        // The sizes are compared first because at(i) below needs a valid index; a failed QCOMPARE
        // leaves the function.
        QCOMPARE(s->points.size(), points.size());
        for (int i = 0; i < points.size(); ++i)
            QVERIFY2(dist(s->points.at(i), points.at(i)) < 1e-9, qPrintable(QString::number(i)));
        QCOMPARE(s->auxPoints.size(), aux.size());
        for (int i = 0; i < aux.size(); ++i)
            QVERIFY2(dist(s->auxPoints.at(i), aux.at(i)) < 1e-9, qPrintable(QString::number(i)));
        // The four-point perpendicular is measured by the length of its second line, the other
        // types by a distance.
        const double got = type == Shape4PtVertical ? s->length2() : s->distance();
        QVERIFY2(std::fabs(got - value) < 1e-9, qPrintable(QString::number(got)));
    }

    // The centre lines of two parallels pair the ends by the direction of the lines.
    void centreLines()
    {
        // The second line runs against the first, so P0 is paired with P3 and P1 with P2: (10,10)
        // and (10,30) give (10,20), (110,10) and (90,30) give (100,20). Four of the eight points
        // are enough for the first centre line.
        ShapePtr s = shapeOf(ShapeTwoParallels, {{10, 10}, {110, 10}, {90, 30}, {10, 30}});
        QCOMPARE(s->decorationPoints, QList<QPointF>({{10, 20}, {100, 20}}));
        ShapePtr same = shapeOf(ShapeTwoParallels, {{10, 10}, {110, 10}, {10, 30}, {90, 30}});
        QCOMPARE(same->decorationPoints, QList<QPointF>({{10, 20}, {100, 20}}));
        // Ends are averaged, not cut to the shorter line: (10,10) with (30,30) gives (20,20), and
        // (110,10) with (150,30) gives (130,20).
        ShapePtr longer = shapeOf(ShapeTwoParallels, {{10, 10}, {110, 10}, {30, 30}, {150, 30}});
        QCOMPARE(longer->decorationPoints, QList<QPointF>({{20, 20}, {130, 20}}));
    }

    // On a complete shape, dragged points only slide along their own lines.
    void sliding_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QList<QPointF>>("pts");
        QTest::addColumn<int>("index");
        QTest::addColumn<QPointF>("to");
        QTest::addColumn<QPointF>("kept");
        QTest::newRow("parallel P3 sideways")
            << int(ShapeParallel) << QList<QPointF>{{10, 40}, {110, 40}, {30, 73}, {150, 73}} << 3
            << QPointF(170, 20) << QPointF(170, 73);
        // The move (-10,5) projected on the direction (2,1) gives -15/5 = -3, so P0 slides by
        // (-6,-3) to (4,7) and the direction of the first line is kept.
        QTest::newRow("parallel P0 along the first line")
            << int(ShapeParallel) << QList<QPointF>{{10, 10}, {110, 60}, {20, 60}, {60, 80}} << 0
            << QPointF(0, 15) << QPointF(4, 7);
        // The second line must stay at right angles to the horizontal reference, so P2 keeps x =
        // 60 and takes only y from the cursor.
        QTest::newRow("perpendicular P2 on a horizontal reference")
            << int(Shape4PtVertical) << QList<QPointF>{{10, 40}, {110, 40}, {60, 20}, {60, 97}} << 2
            << QPointF(83, 5) << QPointF(60, 5);
        QTest::newRow("perpendicular P1 on a vertical reference")
            << int(Shape4PtVertical) << QList<QPointF>{{30, 10}, {30, 90}, {60, 50}, {90, 50}} << 1
            << QPointF(70, 120) << QPointF(30, 120);
        QTest::newRow("two parallels P6")
            << int(ShapeTwoParallels)
            << QList<QPointF>{{10, 10},  {110, 10},  {10, 30},  {90, 30},
                              {20, 100}, {140, 100}, {20, 130}, {120, 130}}
            << 6 << QPointF(5, 150) << QPointF(5, 130);
        // Three points leave nothing to constrain: P2 goes where it is dragged and the foot
        // follows.
        QTest::newRow("perpendicular distance, P2 free")
            << int(ShapeVertical) << QList<QPointF>{{10, 10}, {110, 60}, {40, 80}} << 2
            << QPointF(51, 97) << QPointF(51, 97);
    }
    void sliding()
    {
        QFETCH(int, type);
        QFETCH(QList<QPointF>, pts);
        QFETCH(int, index);
        QFETCH(QPointF, to);
        QFETCH(QPointF, kept);
        ShapePtr s = shapeOf(type, pts);
        // Read before the drag, for comparison afterwards. The -1 is only a filler, as the
        // four-point perpendicular skips that check.
        const double before = type == Shape4PtVertical ? -1 : s->distance();
        s->setPoint(index, to);
        QVERIFY2(
            dist(s->points.at(index), kept) < 1e-9,
            qPrintable(
                QStringLiteral("%1,%2").arg(s->points.at(index).x()).arg(s->points.at(index).y())));
        // Sliding an end along its own line cannot change the gap between parallels, so a changed
        // distance means the point left its line.
        if (type == ShapeParallel || type == ShapeTwoParallels)
            QVERIFY(std::fabs(s->distance() - before) < 1e-9);
        QCOMPARE(s->points.size(), pts.size());
        // An index beyond the points is ignored.
        s->setPoint(pts.size() + 1, QPointF(1, 1));
        // Index size() itself would append, as pointBeyondComplete shows; size() + 1 would leave a
        // gap in the list, so the count must stay.
        QCOMPARE(s->points.size(), pts.size());
    }

    // A point beyond the complete shape (as a damaged record may give) is appended
    // like any other, without reading a point that is not there.
    void pointBeyondComplete_data() { addTypeRows(); }
    void pointBeyondComplete()
    {
        QFETCH(int, type);
        ShapePtr s(createShape(type));
        // Nine points are one more than the eight that two parallels take, the largest shape here.
        // The first three, (10,20), (27,25) and (44,30), lie on one line, so the perpendicular
        // distance is also tried at length zero.
        for (int i = 0; i < 9; ++i)
            s->setPoint(i, QPointF(10 + 17 * i, 20 + 5 * (i % 3)));
        QCOMPARE(s->points.size(), 9);
        QVERIFY(finitePoints(s.get()));
    }

    // A reference line of zero length never divides by zero.
    void zeroLengthReference_data() { addTypeRows(); }
    void zeroLengthReference()
    {
        QFETCH(int, type);
        ShapePtr s(createShape(type));
        const QList<QPointF> pts{{50, 50}, {50, 50}, {80, 20}, {90, 70},
                                 {30, 90}, {60, 95}, {20, 40}, {25, 60}};
        // The list must hold at least as many points as the largest shape needs, since at(i) is
        // not guarded. P0 and P1 coincide, so the reference has no direction.
        for (int i = 0; i < KvMeasureManager::pointsToComplete(type); ++i)
            s->setPoint(i, pts.at(i));
        QVERIFY(finitePoints(s.get()));
        // A second pass drags the points one by one on the complete shape, where the sliding
        // constraints would project on the zero-length line.
        for (int i = 0; i < s->points.size(); ++i)
            s->setPoint(i, pts.at(i) + QPointF(7, 5));
        QVERIFY(finitePoints(s.get()));
        QVERIFY(std::isfinite(s->distance()) && std::isfinite(s->length2()));
        // No result is checked for these two calls: they only have to return for a shape without a
        // direction.
        s->hitTest(QPointF(50, 50));
        s->draw(nullptr);
    }

    void hits_data()
    {
        addHitColumns();
        // The lines lie at y = 40 and y = 73. The probe (140,76) is 3 pixels off the second line
        // and (62,57) 2 pixels off the distance line at x = 60, both hits; (100,57) is at least 16
        // from either line.
        const QList<QPointF> par{{10, 40}, {110, 40}, {30, 73}, {150, 73}};
        QTest::newRow("parallel second line")
            << int(ShapeParallel) << par << QPointF(140, 76) << true;
        QTest::newRow("parallel distance line")
            << int(ShapeParallel) << par << QPointF(62, 57) << true;
        QTest::newRow("parallel between") << int(ShapeParallel) << par << QPointF(100, 57) << false;
        // The probe lies exactly on the first line, yet three points make no parallel, so nothing
        // is hit.
        QTest::newRow("parallel incomplete")
            << int(ShapeParallel) << par.mid(0, 3) << QPointF(60, 40) << false;
        QTest::newRow("perpendicular to the foot")
            << int(ShapeVertical) << QList<QPointF>{{10, 10}, {60, 10}, {150, 47}}
            << QPointF(150, 30) << true;
        QTest::newRow("perpendicular, dashed extension not hit")
            << int(ShapeVertical) << QList<QPointF>{{10, 10}, {60, 10}, {150, 47}}
            << QPointF(100, 10) << false;
        // The second line ends at y = 20, short of the reference at y = 40. The probe at y = 33 is
        // on the piece that joins it to its foot, which takes hits too.
        QTest::newRow("four-point perpendicular foot line")
            << int(Shape4PtVertical) << QList<QPointF>{{10, 40}, {110, 40}, {60, 20}, {60, 10}}
            << QPointF(62, 33) << true;
    }
    void hits() { checkHitRow(); }

    void labels()
    {
        RowsOf<Kv4PtVertical> v;
        for (QPointF p : {QPointF(10, 40), QPointF(110, 40), QPointF(60, 20), QPointF(60, 97)})
            v.setPoint(v.points.size(), p);
        // The list comparison also fixes the order of the label rows, 42 before 41.
        QCOMPARE(v.kinds(), QList<int>({42, 41}));
        QCOMPARE(v.labelAnchor(), QPointF(10, 40));
        ShapeInfo info;
        v.toShapeInfo(0, &info);
        QCOMPARE(info.lengthText, QStringLiteral("\"100.00,77.00\""));
        RowsOf<KvParallel> p;
        for (QPointF q : {QPointF(10, 40), QPointF(110, 40), QPointF(30, 73)})
            p.setPoint(p.points.size(), q);
        // There are no label rows until the fourth point completes the shape.
        QVERIFY(p.kinds().isEmpty());
        p.setPoint(3, QPointF(150, 73));
        QCOMPARE(p.kinds(), QList<int>({70}));
        // The anchor is the middle of the distance line from (60,40) to (60,73), while the
        // four-point perpendicular above anchors at its first point.
        QCOMPARE(p.labelAnchor(), QPointF(60, 56.5));
        p.shownBits = 0;
        QVERIFY(p.labelRect().isEmpty());
    }

    // Created through the manager, moved and a point dragged: each undo gives back
    // the exact points, also for the lines the constraints would not let go there.
    void editAndUndo_data()
    {
        addEditColumns(); // each grab on a line, away from the label
        QTest::newRow("perpendicular distance")
            << int(ActVertical) << QList<QPointF>{{10, 10}, {110, 60}, {40, 80}} << QPointF(20, 15)
            << 2 << QPointF(51, 97);
        QTest::newRow("perpendicular line")
            << int(Act4PtVertical) << QList<QPointF>{{10, 40}, {110, 40}, {60, 20}, {60, 97}}
            << QPointF(60, 70) << 3 << QPointF(70, 120);
        // The target (170,20) is off the second line, so the drag ends at (170,73); the undo must
        // still give back (150,73) exactly.
        QTest::newRow("parallel") << int(ActParallel)
                                  << QList<QPointF>{{10, 40}, {110, 40}, {30, 73}, {150, 73}}
                                  << QPointF(100, 73) << 3 << QPointF(170, 20);
        QTest::newRow("two parallels")
            << int(ActTwoParallels) << QList<QPointF>{{10, 10},  {110, 10},  {10, 30},  {90, 30},
                                                      {20, 100}, {140, 100}, {20, 130}, {120, 130}}
            << QPointF(80, 130) << 6 << QPointF(5, 150);
    }
    void editAndUndo()
    {
        const EditRow r = editRow();
        KvMeasureManager m;
        KvShape *s = drawOne(m, r.tool, r.clicks);
        // A failed check inside a helper leaves only that helper, so its null or false result has
        // to end the test here.
        if (!s || !moveAndUndo(m, s, r.grab, QPointF(13, 29)))
            return;
        s->updateHandles();
        QList<QPointF> dragged;
        if (!dragAndUndo(m, s, r.clicks.at(r.handle), r.to, &dragged))
            return;
        // Without a real change the undo check would prove nothing. The exact target is not
        // compared, because the constraints may project it elsewhere.
        QVERIFY(dragged != r.clicks);
    }

    // The perpendicular distance draws the dashed extension from the foot to P0.
    void dashedExtension()
    {
        ShapePtr s = shapeOf(ShapeVertical, {{10, 10}, {60, 10}, {150, 47}});
        // Label and selection marks are switched off so that only the lines can paint the row of
        // pixels counted below.
        s->shownBits = 0;
        s->selected = false;
        const QImage img = drawnOnWhite(s.get(), QSize(200, 100));
        int painted = 0;
        // The 70 pixels from x = 70 to 139 lie between P1 at x = 60 and the foot at x = 150, where
        // only the extension runs. A missing extension counts 0, a solid one 70.
        for (int x = 70; x < 140; ++x)
            painted += img.pixel(x, 10) != qRgb(255, 255, 255) ? 1 : 0;
        QVERIFY(painted > 20 && painted < 70); // dashes, not a solid line
    }
};

// The class with Q_OBJECT is defined in this source file, so the moc output has to be included
// below it for the slots to be found.
QTEST_MAIN(TestShapeParallels)
#include "tst_shapeparallels.moc"
