/*
 * Checks the rectangle, ellipse and polygon: their measured values, hit areas, handles, label rows
 * and painting, then moving and resizing them through KvMeasureManager with undo and redo. Most
 * tests are tables whose rows give a shape type, its points and the wanted result, so one test
 * body serves all three shapes. A value of -1 stands for a measure that the shape does not have or
 * cannot give yet. The shapes depend on global state, which init() resets before each test.
 */
#include "canvas/shapes/kvareashapes.h"
#include "support/shapetestkit.h"

#include <QtTest>

#include <cmath>

namespace {

// The wanted areas use this shortened pi. With M_PI the ellipse of semi-axes 15 and 50 would
// differ by 750 * 5.4e-8, about 4e-5, which is more than the tolerance of 1e-6 in values().
const double piPrime = 3.1415926;

// Perimeter of the axis-aligned ellipse of semi-axes a and b, summed over a fine
// polygon: the reference the formula is held against.
double ellipsePerimeter(double a, double b)
{
    const int n = 200000;
    double sum = 0;
    // The walk starts at angle 0 and its last step, i = n, comes back there, so the sum covers the
    // whole closed curve.
    QPointF last(a, 0);
    for (int i = 1; i <= n; ++i) {
        const double t = 2 * M_PI * i / n;
        const QPointF p(a * std::cos(t), b * std::sin(t));
        sum += std::hypot(p.x() - last.x(), p.y() - last.y());
        last = p;
    }
    // Scaled from M_PI to piPrime, so that a circle of radius r gives 2 * piPrime * r, as the
    // wanted values do.
    return sum * piPrime / M_PI;
}

} // namespace

class TestShapeAreas : public QObject
{
    Q_OBJECT
private slots:
    void init() { resetMeasureFixture(); }

    void factoryAndBits_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("available");
        QTest::addColumn<int>("shown");
        // 259 is 256 + 2 + 1: the rectangle offers three bits and starts with one of them shown.
        // The other two shapes start with everything they offer.
        QTest::newRow("rect") << int(ShapeRect) << 259 << 256;
        QTest::newRow("ellipse") << int(ShapeEllipse) << 4 << 4;
        QTest::newRow("polygon") << int(ShapePolygon) << 3 << 3;
    }
    void factoryAndBits()
    {
        QFETCH(int, type);
        QFETCH(int, available);
        QFETCH(int, shown);
        ShapePtr s(createShape(type));
        QCOMPARE(s->type, type);
        QCOMPARE(s->availableBits, available);
        QCOMPARE(s->shownBits, shown);
    }

    void values_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QList<QPointF>>("pts");
        // length, height, perimeter, area, axisA, axisB
        QTest::addColumn<QList<double>>("want");
        const QList<QPointF> box{{7, 5}, {107, 35}};
        // A rectangle has no axes, hence -1 in the last two places. Its sides do not depend on the
        // order of the two corners, as the next row shows.
        QTest::newRow("rect") << int(ShapeRect) << box << QList<double>{100, 30, 260, 3000, -1, -1};
        QTest::newRow("rect drawn backwards") << int(ShapeRect) << QList<QPointF>{{107, 35}, {7, 5}}
                                              << QList<double>{100, 30, 260, 3000, -1, -1};
        // Two equal points make a complete rectangle with sides of 0, while a single point gives
        // -1 throughout.
        QTest::newRow("rect of one point") << int(ShapeRect) << QList<QPointF>{{20, 30}, {20, 30}}
                                           << QList<double>{0, 0, 0, 0, -1, -1};
        QTest::newRow("rect incomplete")
            << int(ShapeRect) << QList<QPointF>{{20, 30}} << QList<double>{-1, -1, -1, -1, -1, -1};
        // The -2 is no value but a mark: values() replaces it with the perimeter of the fine
        // polygon.
        QTest::newRow("ellipse") << int(ShapeEllipse) << box
                                 << QList<double>{-1, -1, -2, 15 * 50 * piPrime, 100, 30};
        // The box is 20 wide and 100 high, and axisA is still 100: it is the longer axis,
        // whichever way the ellipse lies.
        QTest::newRow("ellipse, tall") << int(ShapeEllipse) << QList<QPointF>{{60, 10}, {40, 110}}
                                       << QList<double>{-1, -1, -2, 10 * 50 * piPrime, 100, 20};
        // A circle gets an exact perimeter, held to 1e-6 and not to the wider limit of the rows
        // marked -2.
        QTest::newRow("circle as ellipse")
            << int(ShapeEllipse) << QList<QPointF>{{10, 20}, {50, 60}}
            << QList<double>{-1, -1, 2 * piPrime * 20, piPrime * 400, 40, 40};
        QTest::newRow("flat ellipse") << int(ShapeEllipse) << QList<QPointF>{{10, 20}, {110, 20}}
                                      << QList<double>{-1, -1, -2, 0, 100, 0};
        QTest::newRow("ellipse of one point")
            << int(ShapeEllipse) << QList<QPointF>{{10, 20}, {10, 20}}
            << QList<double>{-1, -1, 0, 0, 0, 0};
        QTest::newRow("square, clockwise")
            << int(ShapePolygon) << QList<QPointF>{{0, 0}, {10, 0}, {10, 10}, {0, 10}}
            << QList<double>{-1, -1, 40, 100, -1, -1};
        // The turning direction changes the sign of a polygon's summed area, so the same 100 as
        // above means that the sign is dropped.
        QTest::newRow("square, counter-clockwise")
            << int(ShapePolygon) << QList<QPointF>{{0, 10}, {10, 10}, {10, 0}, {0, 0}}
            << QList<double>{-1, -1, 40, 100, -1, -1};
        // The perimeter includes the closing edge from the last vertex to the first: 50 + 40 + the
        // hypotenuse. The area is 50 * 40 / 2 = 1000.
        QTest::newRow("triangle") << int(ShapePolygon) << QList<QPointF>{{7, 5}, {57, 5}, {7, 45}}
                                  << QList<double>{-1, -1, 90 + std::hypot(50, 40), 1000, -1, -1};
        // The one edge of 30 by 40 is 50 long and counted there and back, which gives 100 around
        // and no area.
        QTest::newRow("polygon of two vertices")
            << int(ShapePolygon) << QList<QPointF>{{7, 5}, {37, 45}}
            << QList<double>{-1, -1, 100, 0, -1, -1};
        QTest::newRow("polygon of one vertex")
            << int(ShapePolygon) << QList<QPointF>{{7, 5}} << QList<double>{-1, -1, -1, -1, -1, -1};
    }
    void values()
    {
        QFETCH(int, type);
        QFETCH(QList<QPointF>, pts);
        QFETCH(QList<double>, want);
        ShapePtr s = shapeOf(type, pts);
        // The order must match the want column, since the two are compared by index.
        const double got[] = {s->length(), s->height(), s->perimeter(),
                              s->area(),   s->axisA(),  s->axisB()};
        for (int i = 0; i < 6; ++i) {
            double expected = want.at(i);
            // The reference takes semi-axes, so the shape's full axes are halved; the axes
            // themselves are compared as values 4 and 5.
            if (expected == -2) // the ellipse perimeter: against the fine polygon
                expected = ellipsePerimeter(s->axisA() / 2, s->axisB() / 2);
            // The ellipse perimeter is allowed 0.1 percent of its size, all other values an
            // absolute 1e-6.
            const double tolerance = want.at(i) == -2 ? 1e-3 * expected : 1e-6;
            if (std::fabs(got[i] - expected) > tolerance)
                QFAIL(qPrintable(QStringLiteral("value %1: %2, want %3")
                                     .arg(i)
                                     .arg(got[i], 0, 'g', 10)
                                     .arg(expected, 0, 'g', 10)));
        }
    }

    // The flat ellipse is twice its long axis around, not ten times more.
    void flatEllipsePerimeter()
    {
        ShapePtr s = shapeOf(ShapeEllipse, {{10, 20}, {110, 20}});
        // A tighter limit than in values(), where 0.1 percent of 200 allows 0.2.
        QVERIFY(std::fabs(s->perimeter() - 200) < 0.1);
    }

    void hits_data()
    {
        addHitColumns();
        const QList<QPointF> box{{50, 40}, {150, 100}};
        // Only the outline is hit, to about 5 pixels on either side: the rows have 4 hitting and 6
        // or 7 missing, and the centre is a miss.
        QTest::newRow("rect edge") << int(ShapeRect) << box << QPointF(50, 70) << true;
        QTest::newRow("rect 4 inside") << int(ShapeRect) << box << QPointF(54, 71) << true;
        QTest::newRow("rect 6 inside") << int(ShapeRect) << box << QPointF(56, 71) << false;
        QTest::newRow("rect centre") << int(ShapeRect) << box << QPointF(100, 70) << false;
        QTest::newRow("rect 4 outside") << int(ShapeRect) << box << QPointF(120, 104) << true;
        QTest::newRow("rect 7 outside") << int(ShapeRect) << box << QPointF(120, 107) << false;
        // A rectangle shrunk to a point keeps a square reach, so 4 across and 4 down hits. The
        // ellipse below has a round one: the same offset is 5.7 pixels away and misses.
        QTest::newRow("rect of one point")
            << int(ShapeRect) << QList<QPointF>{{20, 30}, {20, 30}} << QPointF(24, 34) << true;
        QTest::newRow("rect of one point, beside")
            << int(ShapeRect) << QList<QPointF>{{20, 30}, {20, 30}} << QPointF(26, 30) << false;
        QTest::newRow("ellipse top") << int(ShapeEllipse) << box << QPointF(100, 42) << true;
        // Close to the corner of the box but far from the curve, so the box itself must not count
        // as the outline.
        QTest::newRow("ellipse corner") << int(ShapeEllipse) << box << QPointF(52, 42) << false;
        QTest::newRow("ellipse centre") << int(ShapeEllipse) << box << QPointF(100, 70) << false;
        QTest::newRow("ellipse of one point")
            << int(ShapeEllipse) << QList<QPointF>{{20, 30}, {20, 30}} << QPointF(23, 30) << true;
        QTest::newRow("ellipse of one point, corner")
            << int(ShapeEllipse) << QList<QPointF>{{20, 30}, {20, 30}} << QPointF(24, 34) << false;
        const QList<QPointF> tri{{20, 20}, {120, 20}, {20, 90}};
        QTest::newRow("polygon edge") << int(ShapePolygon) << tri << QPointF(70, 23) << true;
        // (70, 55) is the middle of the edge from the last vertex (20, 90) back to the first (120,
        // 20 being the second), so the hit area is closed like the drawing.
        QTest::newRow("polygon closing edge")
            << int(ShapePolygon) << tri << QPointF(70, 55) << true;
        QTest::newRow("polygon inside") << int(ShapePolygon) << tri << QPointF(40, 40) << false;
        // One vertex has no edge, so even a probe right on it misses.
        QTest::newRow("polygon of one vertex")
            << int(ShapePolygon) << QList<QPointF>{{20, 20}} << QPointF(20, 20) << false;
    }
    void hits()
    {
        // A check that fails in the helper can only leave the helper, so a null shape ends the row
        // here.
        ShapePtr s = checkHitRow();
        if (!s)
            return;
        QFETCH(QPointF, probe);
        // Once hidden, the shape must miss even a probe that hit it just before. geometryChanged()
        // follows the flag so that the hit area is brought up to date.
        s->visible = false;
        s->geometryChanged();
        QVERIFY(!s->hitTest(probe));
    }

    // An ellipse a million pixels wide (from a file, say) is built and drawn from the
    // part that passes the image, not as a region of half a million scan lines.
    void hugeEllipse()
    {
        // The image size is set before the ellipse is built, because its outline is worked out for
        // the part near the image.
        ShapeSpace = ShapeSpaceRecord{400, 300, 0, 0};
        // Its right end passes the image upright at x = 200.
        ShapePtr e = shapeOf(ShapeEllipse, {{-999800, -249850}, {200, 250150}});
        // The centre is (-499800, 150) and the semi-axes are 500000 and 250000. Across the 300
        // image rows the curve leaves x = 200 by less than 0.1 pixel, so the probes can treat it
        // as an upright line.
        QVERIFY(e->hitTest(QPointF(198, 150)));
        QVERIFY(e->hitTest(QPointF(203, 20)));
        QVERIFY(!e->hitTest(QPointF(190, 150)));
        QVERIFY(!e->hitTest(QPointF(208, 150)));
        // The whole ellipse is 500000 pixels high; the bound shows that the region was cut down.
        QVERIFY(e->hitRegion.boundingRect().height() < 4000);
        e->selected = false;
        e->shownBits = 0;
        const QRect painted = paintedArea(e.get());
        // The cut must not show: the line still runs from the first image row to the last.
        QVERIFY(painted.top() == 0 && painted.bottom() == 299);
        QVERIFY(painted.left() >= 198 && painted.right() <= 201);
    }

    // A rectangle drawn from the lower right: handle 0 sits there, the label still
    // hangs at the middle of the upper edge.
    void handlesAndAnchor()
    {
        ShapePtr s = shapeOf(ShapeRect, {{150, 100}, {50, 40}});
        const QList<QRectF> h = s->updateHandles();
        QCOMPARE(h.size(), 8);
        // The handles run in columns from the first point's x to the second's, and within a column
        // from the first point's y to the second's, leaving out the centre of the box. Drawn from
        // the lower right, the list therefore starts there.
        const QList<QPointF> centres{{150, 100}, {150, 70}, {150, 40}, {100, 100},
                                     {100, 40},  {50, 100}, {50, 70},  {50, 40}};
        for (int i = 0; i < 8; ++i)
            QCOMPARE(h.at(i).center(), centres.at(i));
        QCOMPARE(s->labelAnchor(), QPointF(100, 40));
        QCOMPARE(s->startPoint(), QPointF(150, 100));
        QCOMPARE(s->endPoint(), QPointF(50, 40));
        // An ellipse with one point has no box yet, so it has no handles.
        ShapePtr e = shapeOf(ShapeEllipse, {{50, 40}});
        QVERIFY(e->updateHandles().isEmpty());
        ShapePtr poly = shapeOf(ShapePolygon, {{7, 5}, {60, 9}, {30, 80}});
        QCOMPARE(poly->updateHandles().size(), 3);
        // A polygon's label hangs at its first vertex, not at the middle of an upper edge.
        QCOMPARE(poly->labelAnchor(), QPointF(7, 5));
    }

    void labelRows_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("bits");
        QTest::addColumn<QList<int>>("rows"); // kind * 10 + index, lowest row first
        QTest::newRow("rect default") << int(ShapeRect) << 256 << QList<int>{90, 40};
        // Bit 8 is not among the 259 that the rectangle offers, yet it gives the same two rows as
        // 256.
        QTest::newRow("rect, length bit") << int(ShapeRect) << 8 << QList<int>{90, 40};
        // The rows keep a fixed order whatever is switched on: the area is lowest, then the
        // perimeter, then the pair that 256 brings.
        QTest::newRow("rect all") << int(ShapeRect) << 259 << QList<int>{10, 0, 90, 40};
        QTest::newRow("rect area") << int(ShapeRect) << 2 << QList<int>{10};
        QTest::newRow("ellipse") << int(ShapeEllipse) << 4 << QList<int>{30, 20};
        QTest::newRow("ellipse none") << int(ShapeEllipse) << 0 << QList<int>{};
        QTest::newRow("polygon") << int(ShapePolygon) << 3 << QList<int>{10, 0};
        QTest::newRow("polygon perimeter") << int(ShapePolygon) << 1 << QList<int>{0};
        QTest::newRow("polygon none") << int(ShapePolygon) << 0 << QList<int>{};
    }
    void labelRows()
    {
        QFETCH(int, type);
        QFETCH(int, bits);
        QFETCH(QList<int>, rows);
        std::unique_ptr<KvShape> s;
        QList<int> got;
        // The parameter keeps the full type, because kinds() belongs to RowsOf and cannot be
        // reached through the KvShape pointer. That pointer takes ownership of the new shape and
        // keeps it for the label checks below.
        auto fill = [&](auto *shape) {
            s.reset(shape);
            // Setting the point at index size() appends it. All three shapes get three points, and
            // the rectangle and the ellipse, which are made of two, then lose the last.
            for (QPointF p : {QPointF(50, 140), QPointF(190, 90), QPointF(120, 200)})
                s->setPoint(s->points.size(), p);
            if (type != ShapePolygon)
                s->removeLastPoint();
            s->shownBits = bits;
            got = shape->kinds();
        };
        if (type == ShapeRect)
            fill(new RowsOf<KvRect>);
        else if (type == ShapeEllipse)
            fill(new RowsOf<KvEllipse>);
        else
            fill(new RowsOf<KvPolygon>);
        QCOMPARE(got, rows);
        const QRectF label = s->labelRect();
        QCOMPARE(label.isEmpty(), rows.isEmpty());
        if (!rows.isEmpty()) {
            // Stacked upwards from the anchor, one line height each.
            const double line = QFontMetrics(s->font).height() * 1.2;
            // The tolerance grows with the number of rows, a pixel for each and one more, which
            // leaves room for rounding line by line.
            QVERIFY(std::fabs(label.height() - rows.size() * line) <= 1.0 + rows.size());
            QVERIFY(std::fabs(label.bottom() - s->labelAnchor().y()) <= 1.0);
        }
    }

    // Move and resize through the manager, each undone to the exact prior points.
    void editAndUndo_data()
    {
        QTest::addColumn<int>("tool");
        QTest::addColumn<QList<QPointF>>("clicks");
        QTest::addColumn<QPointF>("grab");   // on the outline, away from the label
        QTest::addColumn<QPointF>("handle"); // a handle's centre
        QTest::addColumn<QPointF>("to");
        QTest::addColumn<QList<QPointF>>("resized");
        // The fractions make a coordinate that was rounded on the way show up after undo. Both .5
        // and .25 are exact in binary, so plain comparison works.
        const QList<QPointF> box{{40.5, 50}, {140, 90.25}};
        QTest::newRow("rect corner")
            << int(ActRect) << box << QPointF(40.5, 70) << QPointF(140, 90.25) << QPointF(171, 113)
            << QList<QPointF>{{40.5, 50}, {171, 113}};
        // The handle is the middle of the left edge, y = (50 + 90.25) / 2 = 70.125. Only x follows
        // the mouse, so the 99 in the target leaves no trace.
        QTest::newRow("rect left edge")
            << int(ActRect) << box << QPointF(90, 90) << QPointF(40.5, 70.125) << QPointF(20, 99)
            << QList<QPointF>{{20, 50}, {140, 90.25}};
        // This corner takes its x from the first point and its y from the second, so one drag
        // changes a coordinate in each. The grab point is the lowest point of the ellipse, at x =
        // (40.5 + 140) / 2.
        QTest::newRow("ellipse lower-left")
            << int(ActEllipse) << box << QPointF(90.25, 90.25) << QPointF(40.5, 90.25)
            << QPointF(31, 117) << QList<QPointF>{{31, 50}, {140, 117}};
        QTest::newRow("ellipse upper-right")
            << int(ActEllipse) << box << QPointF(90.25, 90.25) << QPointF(140, 50)
            << QPointF(160, 30) << QList<QPointF>{{40.5, 30}, {160, 90.25}};
    }
    void editAndUndo()
    {
        QFETCH(int, tool);
        QFETCH(QList<QPointF>, clicks);
        QFETCH(QPointF, grab);
        QFETCH(QPointF, handle);
        QFETCH(QPointF, to);
        QFETCH(QList<QPointF>, resized);
        KvMeasureManager m;
        // The move is undone before the resize starts, so the resized column can be given relative
        // to the points as clicked.
        KvShape *s = drawOne(m, tool, clicks);
        if (!s || !moveAndUndo(m, s, grab, QPointF(23, 11)))
            return;
        // The handles are worked out again from the restored points before one of them is dragged.
        s->updateHandles();
        QList<QPointF> dragged;
        if (!dragAndUndo(m, s, handle, to, &dragged))
            return;
        // These are the points as they were after the drag; the helper has undone it by now, and
        // redo() below must bring the same ones back.
        QCOMPARE(dragged, resized);
        m.undoStack()->redo();
        QCOMPARE(s->points, resized);
    }

    // A polygon: one vertex per click; the right click ends it and drops the vertex
    // that followed the mouse; a vertex handle moves that vertex alone.
    void polygonThroughTheManager()
    {
        KvMeasureManager m;
        m.setTool(ActPolygon);
        for (QPointF p : {QPointF(20, 20), QPointF(120, 30), QPointF(60, 110)}) {
            m.onMouseMove(p);
            pressAt(m, p);
            releaseAt(m, p);
        }
        // After three clicks a further vertex follows the mouse. It is moved well away first, so
        // that it could not be mistaken for a placed one if the right click kept it.
        m.onMouseMove(QPointF(10, 90));
        pressAt(m, QPointF(10, 90), Qt::RightButton);
        KvShape *s = m.shapes().first();
        const QList<QPointF> placed{{20, 20}, {120, 30}, {60, 110}};
        QCOMPARE(s->points, placed);
        // The cross products are -1800, 11400 and -1000; half of their sum of 8600 is 4300.
        QCOMPARE(s->area(), 4300.0);
        m.setTool(ActSelect);
        m.setCurrentShape(s);
        s->updateHandles();
        // The drag starts on the second vertex, and the other two must stay where they are.
        dragSelect(m, QPointF(120, 30), QPointF(130, 37));
        QCOMPARE(s->points, QList<QPointF>({{20, 20}, {130, 37}, {60, 110}}));
        m.undoStack()->undo();
        QCOMPARE(s->points, placed);
    }

    // Drawn shapes: the rectangle's frame, the ellipse with its dashed axes only
    // while they are shown, and the closed polygon.
    void painting()
    {
        ShapePtr r = shapeOf(ShapeRect, {{40, 50}, {140, 90}});
        r->shownBits = 0;
        r->selected = false;
        // With no bits shown and no selection only the frame is left. A side of 100 pixels covers
        // 101 columns, as both end pixels are painted.
        QVERIFY(aboutTheSame(paintedArea(r.get()), QRect(40, 50, 101, 41)));

        ShapePtr e = shapeOf(ShapeEllipse, {{40, 50}, {140, 90}});
        e->selected = false;
        e->shownBits = 0;
        const QRect bare = paintedArea(e.get());
        // This looks only at the bounds of the paint, which enclose the centre even when nothing
        // is drawn there; the pixel test below tells whether it is.
        QVERIFY(bare.contains(QPoint(90, 70)) && !bare.isEmpty());
        // (90, 70) is the centre of the box, where the two axes cross, so one pixel shows whether
        // they were drawn.
        auto centrePainted = [](KvShape *s) {
            return drawnOnWhite(s, QSize(200, 150)).pixel(90, 70) != qRgb(255, 255, 255);
        };
        QVERIFY(!centrePainted(e.get()));
        e->shownBits = BitAxes;
        QVERIFY(centrePainted(e.get()));

        ShapePtr poly = shapeOf(ShapePolygon, {{20, 20}, {120, 30}, {60, 110}});
        poly->shownBits = 0;
        poly->selected = false;
        QVERIFY(aboutTheSame(paintedArea(poly.get()), QRect(20, 20, 101, 91)));
    }
};

QTEST_MAIN(TestShapeAreas)
#include "tst_shapeareas.moc"
