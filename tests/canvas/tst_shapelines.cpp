/*
 * Checks the horizontal, vertical, free and arrow lines together with behaviour shared by shapes:
 * creation, defaults, hits, handles, labels, clamped moves, mirroring, copying and painting. Most
 * tests set the global measureContext or ShapeSpace first, then build a shape with line() and
 * compare numbers worked out by hand. That order matters where a value is taken when the shape is
 * created, such as its pen defaults. init() resets the shared state, because the tests do not put
 * it back themselves.
 */
#include "canvas/measureunits.h"
#include "canvas/shapes/kvlineshapes.h"
#include "support/measurefixtures.h"

#include <QImage>
#include <QtTest>

#include <clocale>
#include <memory>

namespace {

// Builds a complete two-point shape that the caller owns. Point 0 has to be set first: a
// horizontal or vertical line fits the second point to the one already there, so b may not be kept
// as given.
std::unique_ptr<KvShape> line(int type, QPointF a, QPointF b)
{
    std::unique_ptr<KvShape> s(createShape(type));
    s->setPoint(0, a);
    s->setPoint(1, b);
    return s;
}

// Fixed values for the label texts of kinds that line shapes do not have.
class ValueShape : public FakePolyShape
{
public:
    // The type is just a label for the base class here; the overrides below supply the numbers.
    ValueShape() : FakePolyShape(ShapeRect) {}
    KvShape *clone() const override { return new ValueShape(*this); }
    double perimeter() const override { return 12.5; }
    double area() const override { return 4.0; }
    double angle() const override { return 30.0; }
    double length() const override { return m_length; }
    double length2() const override { return m_length2; }
    QPointF position() const override { return QPointF(7, 5); }
    // -1 means that the length does not apply. shapeInfo() sets both lengths to test a pair.
    double m_length = -1;
    double m_length2 = -1;

protected:
    // Copying is protected, so other code has to go through clone(), which keeps the dynamic type.
    ValueShape(const ValueShape &) = default;
};

} // namespace

class TestShapeLines : public QObject
{
    Q_OBJECT
private slots:
    void init() { resetMeasureFixture(); }

    void factory()
    {
        // Types outside the known range give a null pointer instead of a default shape, so callers
        // have to check the result.
        QVERIFY(!createShape(-1));
        QVERIFY(!createShape(27));
        for (int t : {ShapeHLine, ShapeVLine, ShapeArbLine, ShapeArrow}) {
            std::unique_ptr<KvShape> s(createShape(t));
            QVERIFY(s);
            QCOMPARE(s->type, t);
            QCOMPARE(s->availableBits, int(BitLength));
            QCOMPARE(s->shownBits, int(BitLength));
            // A new shape starts visible, selected and unlocked, and is marked dirty.
            QVERIFY(s->visible && s->selected && s->dirty && !s->locked);
            QCOMPARE(s->font.pixelSize(), 20);
        }
    }

    void defaultsFromContext()
    {
        ShapeDefaults d;
        d.lineWidth = 3;
        d.lineStyle = 2;
        d.lineColor = QColor(10, 20, 30);
        d.labelColor = QColor(40, 50, 60);
        // The list is filled in type order, so the position equals the type. It ends at 24, which
        // leaves the cross line further down without an entry.
        for (int t = 0; t < 25; ++t)
            measureContext.shapeDefaults
                << ShapeDefaults{t, 0, 0, QColor(Qt::white), QColor(Qt::white)};
        // The defaults have to be in place before createShape(), since the shape takes them over
        // when it is made.
        measureContext.shapeDefaults[ShapeArrow] = d;
        std::unique_ptr<KvShape> s(createShape(ShapeArrow));
        QCOMPARE(s->penWidth, 3);
        QCOMPARE(s->penStyle, 2);
        QCOMPARE(s->penColor, d.lineColor);
        QCOMPARE(s->labelColor, d.labelColor);
        // Types beyond the list take the built-in defaults.
        FakePolyShape cross(ShapeCrossHLine);
        QCOMPARE(cross.penWidth, 0);
        QVERIFY(cross.penColor.isValid());
    }

    void hit_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QPointF>("p0");
        QTest::addColumn<QPointF>("p1");
        QTest::addColumn<QPointF>("probe");
        QTest::addColumn<bool>("hit");
        const QPointF a(17, 50), b(117, 50);
        QTest::newRow("h on line") << int(ShapeHLine) << a << b << QPointF(60, 50) << true;
        QTest::newRow("h 3 above") << int(ShapeHLine) << a << b << QPointF(60, 47) << true;
        QTest::newRow("h 7 below") << int(ShapeHLine) << a << b << QPointF(60, 57) << false;
        QTest::newRow("h beyond end") << int(ShapeHLine) << a << b << QPointF(120, 50) << false;
        // The ends are swapped, so the test along the line must not rely on p0 being the left one.
        QTest::newRow("h reversed") << int(ShapeHLine) << b << a << QPointF(60, 52) << true;
        // A horizontal line without length misses even its own point. A free line of zero length
        // behaves differently, as its rows below show.
        QTest::newRow("h zero length") << int(ShapeHLine) << a << a << a << false;
        QTest::newRow("v 3 right")
            << int(ShapeVLine) << QPointF(40, 20) << QPointF(40, 90) << QPointF(43, 60) << true;
        QTest::newRow("v 7 left") << int(ShapeVLine) << QPointF(40, 20) << QPointF(40, 90)
                                  << QPointF(33, 60) << false;
        const QPointF c(10, 10), d(110, 60); // slope 1/2
        const QPointF mid = (c + d) / 2;
        // The direction of the line is (2,1), and (-1,2) is perpendicular to it. Dividing by
        // sqrt(5) gives length 1, so 3 * n is exactly 3 pixels beside the line.
        const QPointF n = QPointF(-1, 2) / std::sqrt(5.0);
        QTest::newRow("free on line") << int(ShapeArbLine) << c << d << mid << true;
        QTest::newRow("free 3 beside") << int(ShapeArbLine) << c << d << mid + 3 * n << true;
        QTest::newRow("free 7 beside") << int(ShapeArbLine) << c << d << mid - 7 * n << false;
        // (2.6,1.3) continues the direction of the line by about 2.9 pixels. A free line can be
        // hit slightly past its end, while the horizontal one misses 3 pixels past it.
        QTest::newRow("free 3 past end")
            << int(ShapeArbLine) << c << d << d + QPointF(2.6, 1.3) << true;
        // Both points coincide, but the spot 4 pixels away on each axis still counts; 6 pixels
        // away does not.
        QTest::newRow("free zero length inside")
            << int(ShapeArbLine) << QPointF(50, 50) << QPointF(50, 50) << QPointF(54, 46) << true;
        QTest::newRow("free zero length outside")
            << int(ShapeArbLine) << QPointF(50, 50) << QPointF(50, 50) << QPointF(56, 50) << false;
        QTest::newRow("arrow shaft")
            << int(ShapeArrow) << QPointF(0, 100) << QPointF(100, 100) << QPointF(50, 103) << true;
        // One side of the head runs from the tip (100,100) to (76,84.16). At x = 88 it is at y =
        // 92.08, right beside the probe and well away from the shaft.
        QTest::newRow("arrow wing")
            << int(ShapeArrow) << QPointF(0, 100) << QPointF(100, 100) << QPointF(88, 92) << true;
        QTest::newRow("arrow off")
            << int(ShapeArrow) << QPointF(0, 100) << QPointF(100, 100) << QPointF(50, 120) << false;
    }
    // Hit tolerance is in image pixels, whatever the zoom.
    void hit()
    {
        QFETCH(int, type);
        QFETCH(QPointF, p0);
        QFETCH(QPointF, p1);
        QFETCH(QPointF, probe);
        QFETCH(bool, hit);
        for (double zoom : {0.25, 1.0, 4.0}) {
            measureContext.hasView = true;
            measureContext.zoom = zoom;
            // The shape is built after the zoom is set, so nothing computed under the previous
            // zoom can be reused.
            auto s = line(type, p0, p1);
            QCOMPARE(s->hitTest(probe), hit);
            s->visible = false;
            QVERIFY(!s->hitTest(probe));
            // Visibility is restored first, so that the lock alone explains the next miss.
            s->visible = true;
            s->locked = true;
            QVERIFY(!s->hitTest(probe));
        }
    }

    // With one point placed, the start is known while the end and the label anchor are still the
    // default point. Length is -1, and even the placed point cannot be hit.
    void incompleteLines()
    {
        for (int t : {ShapeHLine, ShapeVLine, ShapeArbLine, ShapeArrow}) {
            std::unique_ptr<KvShape> s(createShape(t));
            s->setPoint(0, QPointF(30, 40));
            QCOMPARE(s->length(), -1.0);
            QCOMPARE(s->startPoint(), QPointF(30, 40));
            QCOMPARE(s->endPoint(), QPointF());
            QCOMPARE(s->labelAnchor(), QPointF());
            QVERIFY(s->labelRect().isEmpty());
            QVERIFY(!s->hitTest(QPointF(30, 40)));
        }
    }

    // The expected sides fit twice 4 / zoom rounded down: 2 * 8 = 16 at zoom 0.5, 2 * 1 = 2 at
    // zoom 3 and 0 at zoom 5. Without a view the side is the same as at zoom 1.
    void handles_data()
    {
        QTest::addColumn<bool>("hasView");
        QTest::addColumn<double>("zoom");
        QTest::addColumn<double>("side");
        QTest::newRow("no view") << false << 1.0 << 8.0;
        QTest::newRow("zoom 1") << true << 1.0 << 8.0;
        QTest::newRow("zoom 0.5") << true << 0.5 << 16.0;
        QTest::newRow("zoom 3") << true << 3.0 << 2.0;
        QTest::newRow("zoom 5") << true << 5.0 << 0.0;
    }
    void handles()
    {
        QFETCH(bool, hasView);
        QFETCH(double, zoom);
        QFETCH(double, side);
        measureContext.hasView = hasView;
        measureContext.zoom = zoom;
        auto s = line(ShapeArbLine, QPointF(20, 30), QPointF(90, 70));
        const QList<QRectF> h = s->updateHandles();
        QCOMPARE(h.size(), 2);
        // The square is centred on its point, so half the side is taken off on both axes.
        QCOMPARE(h.at(1), QRectF(90 - side / 2, 70 - side / 2, side, side));
        // At zoom 3 the square reaches from 89 to 91 in x, so 90.5 is inside. At zoom 5 it has no
        // size and the point cannot be grabbed.
        QCOMPARE(s->hitHandle(QPointF(90.5, 70.5)), side > 1);
        QCOMPARE(s->handleIndexAt(QPointF(20.5, 29.5)), side > 1 ? 0 : -1);
        // Locking keeps the handle from being grabbed without a new call to updateHandles().
        s->locked = true;
        QVERIFY(!s->hitHandle(QPointF(90.5, 70.5)));
    }

    void constrainedPoints()
    {
        std::unique_ptr<KvShape> h(createShape(ShapeHLine));
        h->setPoint(0, QPointF(17, 50));
        // The new point keeps its x and takes y = 50 from the first point.
        h->setPoint(1, QPointF(80, 63));
        QCOMPARE(h->controlPoint(1), QPointF(80, 50));
        h->setPoint(1, QPointF(90, 5));
        QCOMPARE(h->controlPoint(1), QPointF(90, 50));
        // Index 3 would leave a gap after two points, so the call is ignored.
        h->setPoint(3, QPointF(1, 1));
        QCOMPARE(h->points.size(), 2);
        // 90 - 17 = 73, measured with the last accepted x.
        QCOMPARE(h->length(), 73.0);

        std::unique_ptr<KvShape> v(createShape(ShapeVLine));
        v->setPoint(0, QPointF(17, 50));
        v->setPoint(1, QPointF(80, 63));
        QCOMPARE(v->controlPoint(1), QPointF(17, 63));
        // The rule works in both directions: when point 0 changes, it takes x = 17 from point 1,
        // and the length becomes 63 - 7 = 56.
        v->setPoint(0, QPointF(3, 7));
        QCOMPARE(v->controlPoint(0), QPointF(17, 7));
        QCOMPARE(v->length(), 56.0);

        // Restoring a stored list bypasses the constraint.
        h->restorePoints({QPointF(1, 2), QPointF(9, 2)});
        QCOMPARE(h->points, (QList<QPointF>{QPointF(1, 2), QPointF(9, 2)}));
    }

    void arrowHead_data()
    {
        QTest::addColumn<QPointF>("p0");
        QTest::addColumn<QPointF>("p1");
        QTest::addColumn<QPointF>("a");
        QTest::addColumn<QPointF>("b");
        // The two wing ends lie 24 pixels behind the tip and 24 * 0.66 = 15.84 to either side.
        // Their order turns with the arrow, so the first wing is above when it points right and
        // below when it points left.
        QTest::newRow("right") << QPointF(0, 0) << QPointF(100, 0) << QPointF(76, -15.84)
                               << QPointF(76, 15.84);
        QTest::newRow("left") << QPointF(100, 0) << QPointF(0, 0) << QPointF(24, 15.84)
                              << QPointF(24, -15.84);
        QTest::newRow("up") << QPointF(50, 100) << QPointF(50, 20) << QPointF(50 - 15.84, 44)
                            << QPointF(50 + 15.84, 44);
        QTest::newRow("down") << QPointF(50, 20) << QPointF(50, 100) << QPointF(50 + 15.84, 76)
                              << QPointF(50 - 15.84, 76);
        // Two equal points give no direction, and the head then points down: the wings are 24
        // above the tip, at y = 20 - 24 = -4.
        QTest::newRow("coincident points down")
            << QPointF(50, 20) << QPointF(50, 20) << QPointF(65.84, -4) << QPointF(34.16, -4);
    }
    void arrowHead()
    {
        QFETCH(QPointF, p0);
        QFETCH(QPointF, p1);
        QFETCH(QPointF, a);
        QFETCH(QPointF, b);
        auto s = line(ShapeArrow, p0, p1);
        // Setting the points is enough to compute the head; no painting is needed first.
        QCOMPARE(s->decorationPoints.size(), 2);
        QVERIFY2(
            (s->decorationPoint(0) - a).manhattanLength() < 1e-9,
            qPrintable(
                QString("%1,%2").arg(s->decorationPoint(0).x()).arg(s->decorationPoint(0).y())));
        QVERIFY((s->decorationPoint(1) - b).manhattanLength() < 1e-9);
    }

    void labelTexts()
    {
        // The resolution counts pixels per metre, so 250 pixels are 250 * 1000 / 1e6 = 0.25 mm.
        measureContext.resolution = 1e6;
        measureContext.unit = UnitMm;
        auto s = line(ShapeArbLine, QPointF(10, 20), QPointF(260, 20));
        QCOMPARE(s->labelLine(KindLength, 0), QStringLiteral("Length:0.25mm "));

        measureContext.resolution = 2000; // 0.5 mm per pixel
        ValueShape v;
        // Lengths are scaled once and areas twice: 12.5 * 0.5 = 6.25, but 4 * 0.5 * 0.5 = 1.00.
        // The angle stays 30 whatever the resolution.
        QCOMPARE(v.labelLine(KindPerimeter, 0), QStringLiteral("Perimeter:6.25mm "));
        QCOMPARE(v.labelLine(KindArea, 0), QString::fromUtf8("Area:1.00mm\xc2\xb2 "));
        QCOMPARE(v.labelLine(KindAngle, 0), QString::fromUtf8("Angle:30.00\xc2\xb0 "));
        QCOMPARE(v.labelLine(KindPosition, 0), QStringLiteral("(3.50,2.50)mm "));
        // A value that does not apply (-1) reads as in the table, without a unit.
        QCOMPARE(v.labelLine(KindRadius, 2), QStringLiteral("Diameter2:-- "));

        FakeScaleBar bar;
        // 200 * 0.5 is written as 100 without decimals, while 1 * 0.5 below is written as 0.50. A
        // scale bar has no caption either.
        bar.setBar(200, 0.5);
        QCOMPARE(bar.labelValueText(KindLength, 0), QStringLiteral("100"));
        QCOMPARE(bar.labelCaption(KindLength), QString());
        bar.setBar(1, 0.5);
        QCOMPARE(bar.labelValueText(KindLength, 0), QStringLiteral("0.50"));

        // A resolution of 0 means there is no scale, so the text falls back to pixels although the
        // unit is still mm. The same shape is used again, which shows that conversion happens when
        // the text is asked for.
        measureContext.resolution = 0;
        QCOMPARE(s->labelLine(KindLength, 0), QStringLiteral("Length:250.00px "));
    }

    void labelRectAndHit()
    {
        auto s = line(ShapeArbLine, QPointF(100, 200), QPointF(300, 200));
        const QRectF r = s->labelRect();
        QVERIFY(!r.isEmpty());
        // The middle of the label has to be above the line at y = 200.
        QCOMPARE(r.bottom() - r.height() / 2 < 200, true);
        // The label is centred on the middle of the line, x = 200, with one pixel left for
        // rounding.
        QVERIFY(qAbs(r.center().x() - 200) <= 1.0);
        // The rectangle must already lie on whole pixels, so rounding it changes nothing.
        QCOMPARE(r, QRectF(r.toRect()));
        // The frame line does not count, one pixel inside does.
        QVERIFY(!s->hitLabel(QPointF(r.x(), r.center().y())));
        QVERIFY(s->hitLabel(QPointF(r.x() + 1, r.center().y())));
        QVERIFY(!s->hitLabel(QPointF(r.center().x(), r.y())));
        // The cache follows the label offset and the shown bits.
        s->labelOffset = QPointF(7, -5);
        QCOMPARE(s->cachedLabelRect(), r.translated(7, -5));
        s->shownBits = 0;
        QVERIFY(s->labelRect().isEmpty());
        QVERIFY(s->cachedLabelRect().isEmpty());
        QVERIFY(!s->hitLabel(r.center()));
    }

    void labelClamp()
    {
        ShapeSpace.imageWidth = 150;
        // The middle of the line is at x = 134, only 16 pixels from the right edge, so the label
        // sticks out until it is clamped.
        auto s = line(ShapeArbLine, QPointF(120, 100), QPointF(148, 100));
        s->clampLabelOffset();
        QVERIFY(s->cachedLabelRect().right() <= 150.0 + 1e-9);
        QVERIFY(s->labelOffset.x() < 0);
        // The label overlaps just the right edge, so the correction must leave y alone.
        QCOMPARE(s->labelOffset.y(), 0.0);
    }

    void moveClamped_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<QPointF>("p0");
        QTest::addColumn<QPointF>("p1");
        QTest::addColumn<QPointF>("delta");
        QTest::addColumn<QPointF>("expected0");
        QTest::newRow("free") << 400.0 << QPointF(10, 20) << QPointF(60, 40) << QPointF(7, 5)
                              << QPointF(17, 25);
        // Each axis is clamped by itself: x cannot go below 0, while y still moves by 5.
        QTest::newRow("at left edge")
            << 400.0 << QPointF(0, 20) << QPointF(60, 40) << QPointF(-7, 5) << QPointF(0, 25);
        // The lower point is at 290 in an image 300 high, so 10 of the 30 pixels remain and p0
        // ends at y = 30.
        QTest::newRow("stops at bottom")
            << 400.0 << QPointF(10, 20) << QPointF(60, 290) << QPointF(0, 30) << QPointF(10, 30);
        // The shape is wider than the image, so both edges cannot be kept. The move stops when the
        // right point reaches 40, a shift of -20, which takes p0 from 10 to -10.
        QTest::newRow("narrow image: right edge wins")
            << 40.0 << QPointF(10, 20) << QPointF(60, 40) << QPointF(-30, 0) << QPointF(-10, 20);
    }
    void moveClamped()
    {
        QFETCH(double, width);
        QFETCH(QPointF, p0);
        QFETCH(QPointF, p1);
        QFETCH(QPointF, delta);
        QFETCH(QPointF, expected0);
        ShapeSpace.imageWidth = width;
        auto s = line(ShapeArrow, p0, p1);
        s->move(delta);
        QCOMPARE(s->controlPoint(0), expected0);
        QCOMPARE(s->controlPoint(1) - s->controlPoint(0), p1 - p0);
        // The head follows the shaft.
        QCOMPARE(s->decorationPoint(0) - s->controlPoint(1),
                 line(ShapeArrow, p0, p1)->decorationPoint(0) - p1);
    }

    void mirror_data()
    {
        QTest::addColumn<double>("size");
        QTest::addColumn<double>("in");
        QTest::addColumn<double>("out");
        // The mirror maps x to c - x with c = (size - 1) / 2 * 2 in whole numbers. For 100 this is
        // 49 * 2 = 98, for 101 it is 100.
        QTest::newRow("even width") << 100.0 << 0.0 << 98.0;
        QTest::newRow("odd width") << 101.0 << 0.0 << 100.0;
        QTest::newRow("inside") << 101.0 << 30.0 << 70.0;
    }
    void mirror()
    {
        QFETCH(double, size);
        QFETCH(double, in);
        QFETCH(double, out);
        ShapeSpace.imageWidth = size;
        // The height differs from the width, so a mistaken use of the width in mirrorVertical()
        // would show.
        ShapeSpace.imageHeight = size + 7;
        auto h = line(ShapeArbLine, QPointF(in, 10), QPointF(in + 2, 12));
        h->mirrorHorizontal();
        QCOMPARE(h->controlPoint(0), QPointF(out, 10));
        auto v = line(ShapeArbLine, QPointF(10, in), QPointF(12, in + 2));
        v->mirrorVertical();
        // Heights 107 and 108 both give 53 * 2 = 106, because the division drops the half.
        const int c = (int(size + 7) - 1) / 2 * 2;
        QCOMPARE(v->controlPoint(0), QPointF(10, c - in));
    }

    // The hit region follows a mirror or a restore even for a shape that is not selected.
    void hitRegionFollowsGeometry()
    {
        auto s = line(ShapeArbLine, QPointF(10, 10), QPointF(60, 35));
        s->selected = false;
        // At x = 35 the line is at y = 22.5, half a pixel from the probe.
        QVERIFY(s->hitTest(QPointF(35, 22)));
        s->mirrorHorizontal();
        QVERIFY(!s->hitTest(QPointF(35, 22)));
        // An image 400 wide mirrors x to 398 - x, so the probe moves to 363.
        QVERIFY(s->hitTest(QPointF(398 - 35, 22)));
        s->restorePoints({QPointF(10, 10), QPointF(60, 35)});
        QVERIFY(s->hitTest(QPointF(35, 22)));
        // move() has to carry the region along too: the new place hits and the old one no longer
        // does.
        s->move(QPointF(100, 0));
        QVERIFY(s->hitTest(QPointF(135, 22)));
        QVERIFY(!s->hitTest(QPointF(35, 22)));
    }

    void shapeInfo()
    {
        measureContext.resolution = 2000;
        measureContext.unit = UnitMm;
        auto s = line(ShapeArbLine, QPointF(10, 20), QPointF(35, 20));
        s->name = QStringLiteral("L1");
        ShapeInfo info;
        s->toShapeInfo(3, &info);
        QCOMPARE(info.row, 3);
        QCOMPARE(info.type, int(ShapeArbLine));
        QCOMPARE(info.name, QStringLiteral("L1"));
        // Positions are converted like lengths: at 0.5 mm per pixel (10,20) becomes (5,10).
        QCOMPARE(info.start, QPointF(5, 10));
        QCOMPARE(info.end, QPointF(17.5, 10));
        QCOMPARE(info.center, QPointF(11.25, 10));
        // The record drops trailing zeros for a single length; the label would show 12.50.
        QCOMPARE(info.lengthText, QStringLiteral("12.5"));
        QCOMPARE(info.angle, -1.0);
        QCOMPARE(info.area, -0.25);

        // Under a locale with decimal commas the record still writes points.
        const QByteArray old = setlocale(LC_ALL, nullptr);
        setlocale(LC_ALL, "de_DE.UTF-8");
        ValueShape v;
        v.m_length = 7;
        v.m_length2 = 5;
        ShapeInfo pair;
        v.toShapeInfo(0, &pair);
        // Two lengths share one quoted field and are separated by a comma, so a decimal comma
        // would make the numbers impossible to tell apart.
        QCOMPARE(pair.lengthText, QStringLiteral("\"3.50,2.50\""));
        // The locale belongs to the whole process, so the old one is put back for the tests that
        // follow.
        setlocale(LC_ALL, old.constData());
    }

    void copy()
    {
        auto s = line(ShapeArrow, QPointF(10, 20), QPointF(90, 70));
        s->name = QStringLiteral("Ao3");
        s->labelOffset = QPointF(7, 5);
        s->locked = true;
        // This fills savedPoints, to show that the temporary list is not carried over into a copy.
        s->savePoints();
        s->font.setPointSize(40);
        std::unique_ptr<KvShape> c(s->clone());
        QCOMPARE(c->type, int(ShapeArrow));
        // Comparing type is not enough: the copy has to be a real KvArrow, or it would lose the
        // overridden behaviour.
        QVERIFY(dynamic_cast<KvArrow *>(c.get()));
        QCOMPARE(c->points, s->points);
        QCOMPARE(c->decorationPoints, s->decorationPoints);
        QCOMPARE(c->name, s->name);
        QCOMPARE(c->labelOffset, s->labelOffset);
        QVERIFY(c->locked);
        QVERIFY(c->savedPoints.isEmpty());
        // The font is not copied. The clone has the application font and not the size of 40 set
        // above.
        QCOMPARE(c->font, QGuiApplication::font());
    }

    void drawing()
    {
        QImage img(200, 100, QImage::Format_ARGB32);
        // The image is wiped before each drawing, so a pixel read afterwards comes from that call.
        // The painter ends with the lambda, before the image is read.
        auto render = [&img](KvShape *s) {
            img.fill(Qt::white);
            QPainter p(&img);
            s->draw(&p);
        };
        auto s = line(ShapeHLine, QPointF(20, 50), QPointF(180, 50));
        s->penColor = Qt::red;
        s->penWidth = 3;
        s->shownBits = 0;
        s->selected = false;
        render(s.get());
        QCOMPARE(QColor(img.pixel(100, 50)), QColor(Qt::red));
        s->visible = false;
        render(s.get());
        QCOMPARE(QColor(img.pixel(100, 50)), QColor(Qt::white));
        // A selected line shows its handles around both ends.
        s->visible = true;
        s->selected = true;
        render(s.get());
        // The handle around (20,50) is 8 pixels wide, so its top left corner is at (16,46),
        // outside the line itself.
        QCOMPARE(QColor(img.pixel(16, 46)), QColor(Qt::blue));
        // Drawing follows the paint offset.
        ShapeSpace.offsetX = -10;
        s->selected = false;
        render(s.get());
        QCOMPARE(QColor(img.pixel(165, 50)), QColor(Qt::red));
        QCOMPARE(QColor(img.pixel(175, 50)), QColor(Qt::white));
    }

    // The label is painted in its colour inside its rectangle, directly and through
    // the label image used under a scale.
    void labelPainting_data()
    {
        QTest::addColumn<double>("zoom");
        QTest::newRow("zoom 1") << 1.0;
        QTest::newRow("zoom 2") << 2.0;
        QTest::newRow("zoom 0.5") << 0.5;
    }
    void labelPainting()
    {
        QFETCH(double, zoom);
        measureContext.hasView = true;
        measureContext.zoom = zoom;
        auto s = line(ShapeArbLine, QPointF(40, 120), QPointF(360, 120));
        s->labelColor = QColor(0, 200, 0);
        s->selected = false;
        // The image grows with the zoom, so the whole 400 by 300 area stays inside it after
        // scaling.
        QImage img(int(400 * zoom), int(300 * zoom), QImage::Format_ARGB32_Premultiplied);
        for (int pass = 0; pass < 2; ++pass) { // the second pass uses the cached image
            // Clearing the image for each pass keeps pixels of the first from being counted in the
            // second.
            img.fill(Qt::white);
            QPainter p(&img);
            p.scale(zoom, zoom);
            s->draw(&p);
            p.end();
            // The label rectangle is in image coordinates and has to be scaled to the pixels that
            // are read. Rounding outwards keeps partly covered ones.
            const QRect label =
                QTransform::fromScale(zoom, zoom).mapRect(s->cachedLabelRect()).toAlignedRect();
            int inside = 0, outside = 0;
            for (int y = 0; y < img.height(); ++y) {
                for (int x = 0; x < img.width(); ++x) {
                    const QColor c = img.pixelColor(x, y);
                    // This picks pixels close to the label colour (0,200,0). White fails on red
                    // and blue, and so do pale edge pixels mixed mostly with the background.
                    if (c.green() > 100 && c.red() < 100 && c.blue() < 100)
                        (label.adjusted(-1, -1, 1, 1).contains(x, y) ? inside : outside)++;
                }
            }
            QVERIFY2(inside > 20, qPrintable(QString::number(inside)));
            QCOMPARE(outside, 0);
        }
    }

    void pens_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("hasView");
        QTest::addColumn<double>("zoom");
        QTest::addColumn<double>("expected");
        QTest::newRow("set width") << 3 << true << 2.0 << 3.0;
        // Width 0 asks for one pixel on the screen, which is 1 / 4 = 0.25 image pixels at zoom 4.
        // Without a view it stays 0, which Qt draws one pixel wide under any scale.
        QTest::newRow("one screen pixel") << 0 << true << 4.0 << 0.25;
        QTest::newRow("no view") << 0 << false << 4.0 << 0.0;
    }
    void pens()
    {
        QFETCH(int, width);
        QFETCH(bool, hasView);
        QFETCH(double, zoom);
        QFETCH(double, expected);
        measureContext.hasView = hasView;
        measureContext.zoom = zoom;
        auto s = line(ShapeArbLine, QPointF(1, 1), QPointF(5, 5));
        s->penWidth = width;
        for (int style = 0; style <= 5; ++style) {
            s->penStyle = style;
            const QPen pen = s->makePen();
            QCOMPARE(pen.widthF(), expected);
            // The position in this table is the stored style number. Number 5 is past the five
            // dash patterns and falls back to a solid line.
            static const Qt::PenStyle styles[] = {Qt::SolidLine,      Qt::DashLine,
                                                  Qt::DotLine,        Qt::DashDotLine,
                                                  Qt::DashDotDotLine, Qt::SolidLine};
            QCOMPARE(pen.style(), styles[style]);
        }
    }

    // Rounding can push a computed cosine just past 1 or -1, where acos() returns NaN. Such values
    // have to count as exactly 1 or -1, giving 0 and 180 degrees.
    void safeAcos_data()
    {
        QTest::addColumn<double>("cosine");
        QTest::addColumn<double>("degrees");
        QTest::newRow("just above 1") << 1.0000000000000002 << 0.0;
        QTest::newRow("just below -1") << -1.0000000000000002 << 180.0;
        QTest::newRow("half") << 0.5 << 60.0;
    }
    void safeAcos()
    {
        QFETCH(double, cosine);
        QFETCH(double, degrees);
        // A NaN result would fail here too, since comparing NaN with < is false.
        QVERIFY(qAbs(KvShape::safeAcos(cosine) * 180.0 / M_PI - degrees) < 1e-9);
    }

    // Shapes read from files may carry any coordinate.
    void hostileCoordinates()
    {
        // There is nothing to compare: the test passes when hit testing and painting return for
        // NaN, infinity and a number far beyond the range of int.
        for (double bad : {qQNaN(), qInf(), 1e300}) {
            auto s = line(ShapeArrow, QPointF(bad, 5), QPointF(7, bad));
            s->hitTest(QPointF(7, 5));
            s->hitTest(QPointF(bad, bad));
            QImage img(20, 20, QImage::Format_ARGB32);
            QPainter p(&img);
            s->draw(&p);
        }
    }
};

// The macro writes main() and creates the application object that the fonts and label sizes need.
// The .moc file has to be included because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestShapeLines)
#include "tst_shapelines.moc"
