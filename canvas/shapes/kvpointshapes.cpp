/*
 * Measures and paints a position, the angle at a vertex and the angle between two separate lines.
 * Nothing derived is stored: the marker square, the angles and the meeting point of two lines are
 * worked out from the clicked points on each call. An angle of -1 means that none exists, and the
 * label rows check for it. Geometry stays in image coordinates, and paintOffset is added while
 * painting. paintBounds has to cover what drawMeasure paints, so the radii 20 and 80 occur in both
 * and must change together.
 */
#include "canvas/shapes/kvpointshapes.h"

#include "canvas/shapes/shapegeometry.h"

#include <QPainter>

#include <cmath>

using ShapeGeometry::piPrime;

namespace {

// The angle in degrees whose cosine is u.v / (|u| |v|); -1 when a vector has no
// length and the angle does not exist.
double angleBetween(QPointF u, QPointF v)
{
    const double lu = std::hypot(u.x(), u.y()), lv = std::hypot(v.x(), v.y());
    // Written as a negated comparison so that NaN is refused along with zero, before the division
    // by both lengths.
    if (!(lu > 0) || !(lv > 0))
        return -1.0;
    return KvShape::safeAcos((u.x() * v.x() + u.y() * v.y()) / (lu * lv)) * 180 / piPrime;
}

// Sixteenths of a degree for the painter's arcs, truncated.
int sixteenths(double degrees)
{
    // The cast cuts towards zero: 30.04 degrees gives 480.64 and thus 480, and -30.04 gives -480.
    return int(degrees * 16);
}

// The square around a circle of radius r, as arcs are described by their bounding rectangle:
// centre (50, 50) and radius 20 give a side of 40 starting at (30, 30).
QRectF arcSquare(QPointF c, double r)
{
    return QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r);
}

} // namespace

// ---- point ----

KvPoint::KvPoint() : KvShape(ShapePoint)
{
    availableBits = BitPosition;
    shownBits = BitPosition;
}

QRectF KvPoint::boundingRect() const
{
    if (points.isEmpty())
        return QRectF();
    // The marker grows with the pen: a width of 2 at (50, 50) gives a square from 43 to 57 on both
    // axes. Hit test, outline, painted cross and paint bounds all build on it.
    const double s = penWidth + 12;
    return QRectF(points.first().x() - s / 2, points.first().y() - s / 2, s, s);
}

bool KvPoint::hitTest(QPointF p)
{
    // Inside the marker square; hidden and locked points are not hit, as for every
    // other shape.
    return visible && !locked && !points.isEmpty() && boundingRect().contains(p);
}

QPointF KvPoint::labelAnchor() const
{
    return points.size() == 1 ? points.first() : QPointF();
}

QVector<KvShape::LabelRow> KvPoint::labelRows() const
{
    if (points.size() != 1 || !(shownBits & BitPosition))
        return {};
    return {{KindPosition, 0}};
}

QRegion KvPoint::outlinePath(int t) const
{
    if (points.isEmpty())
        return QRegion();
    // The tolerance is added before the conversion, since a QRegion holds whole pixels.
    return QRegion(ShapeGeometry::wholeRect(boundingRect().adjusted(-t, -t, t, t)));
}

QPointF KvPoint::position() const
{
    return points.isEmpty() ? QPointF() : points.first();
}

void KvPoint::drawMeasure(QPainter *painter)
{
    if (points.size() != 1)
        return;
    // Shifting the square moves both strokes of the cross, which run across its full width and
    // height.
    const QRectF m = boundingRect().translated(paintOffset());
    const QPointF c = m.center();
    painter->drawLine(QPointF(m.left(), c.y()), QPointF(m.right(), c.y()));
    painter->drawLine(QPointF(c.x(), m.top()), QPointF(c.x(), m.bottom()));
    drawLabelRows(painter);
}

QRectF KvPoint::paintBounds() const
{
    return paintBoundsAround(boundingRect());
}

// ---- three-point angle ----

KvAngle::KvAngle() : KvShape(ShapeAngle)
{
    availableBits = BitAngle;
    shownBits = BitAngle;
}

double KvAngle::angle() const
{
    if (points.size() < 3)
        return -1.0;
    // At the vertex P1: the law of cosines, written as the angle between the arms.
    return angleBetween(points.at(0) - points.at(1), points.at(2) - points.at(1));
}

bool KvAngle::hitTest(QPointF p)
{
    return points.size() > 2 && KvShape::hitTest(p);
}

QPointF KvAngle::labelAnchor() const
{
    return points.size() == 3 ? points.at(1) : QPointF();
}

QVector<KvShape::LabelRow> KvAngle::labelRows() const
{
    // Three points can still lack an angle, when an end coincides with the vertex; angle() is then
    // -1 and no row is shown.
    if (points.size() != 3 || !(shownBits & BitAngle) || angle() < 0)
        return {};
    return {{KindAngle, 0}};
}

QRegion KvAngle::outlinePath(int t) const
{
    if (points.size() < 2)
        return QRegion();
    QRegion r = lineHitRegion(points.at(0), points.at(1), t);
    if (points.size() == 3)
        r += lineHitRegion(points.at(2), points.at(1), t);
    return r;
}

void KvAngle::drawMeasure(QPainter *painter)
{
    if (points.size() < 2)
        return;
    const QPointF off = paintOffset();
    painter->drawLine(points.at(0) + off, points.at(1) + off);
    if (points.size() != 3)
        return;
    const QPointF v = points.at(1);
    painter->drawLine(points.at(2) + off, v + off);
    const double alpha = angle();
    if (alpha >= 0) {
        // The dashed arc over the interior angle, radius 20 around the vertex.
        const double d0 = ShapeGeometry::screenAngle(points.at(0), v);
        const double d2 = ShapeGeometry::screenAngle(points.at(2), v);
        // The arc starts at the smaller of the two directions. If they differ by more than 180,
        // the interior angle lies on the other side of it, so the sweep turns negative: for 350
        // and 10 with alpha 20 it runs from 10 back to -10, which is 350. For 30 and 100 it runs
        // from 30 by 70.
        const double span = std::fabs(d0 - d2) > 180 ? -alpha : alpha;
        const QPen solid = painter->pen();
        painter->setPen(dashedPen(solid));
        strokeEllipse(painter, arcSquare(v + off, 20), false, sixteenths(std::min(d0, d2)),
                      sixteenths(span));
        painter->setPen(solid);
    }
    drawLabelRows(painter);
}

QRectF KvAngle::paintBounds() const
{
    QRectF drawn = ShapeGeometry::pointSpan(points);
    // The arc has a fixed radius and can reach past arms shorter than 20 pixels, so its square is
    // added to the span.
    if (points.size() == 3)
        drawn = drawn.united(arcSquare(points.at(1), 20));
    return paintBoundsAround(drawn);
}

// ---- four-point angle ----

Kv4PtAngle::Kv4PtAngle() : KvShape(Shape4PtAngle)
{
    availableBits = BitAngle;
    shownBits = BitAngle;
}

double Kv4PtAngle::angle() const
{
    if (points.size() < 4)
        return -1.0;
    // The directions follow the order of the clicks, so reversing one line turns 60 degrees into
    // 120.
    return angleBetween(points.at(1) - points.at(0), points.at(3) - points.at(2));
}

// Treats both lines as endless. *x is written only on success, so the result must be tested before
// x is used.
bool Kv4PtAngle::intersection(QPointF *x) const
{
    if (points.size() < 4)
        return false;
    const QPointF p0 = points.at(0), p1 = points.at(1), p2 = points.at(2), p3 = points.at(3);
    // The cross product of the two directions, which is zero for parallel lines and for a line
    // without length. The negated test below refuses NaN as well.
    const double d = (p1.y() - p0.y()) * (p2.x() - p3.x()) - (p3.y() - p2.y()) * (p0.x() - p1.x());
    if (!(std::fabs(d) >= 1e-6))
        return false;
    const double m = p2.y() * p3.x() - p2.x() * p3.y();
    const double o = p0.y() * p1.x() - p0.x() * p1.y();
    // Cramer's rule on the two line equations, with o and m as their constant terms. For (0,
    // 2)-(10, 2) and (4, 0)-(4, 10), d is 100, o is 20 and m is -40, which gives (400 / 100, 200 /
    // 100) = (4, 2).
    const QPointF r((m * (p0.x() - p1.x()) - (p2.x() - p3.x()) * o) / d,
                    ((p3.y() - p2.y()) * o - m * (p1.y() - p0.y())) / d);
    if (!ShapeGeometry::finite(r) || (r.x() == 0 && r.y() == 0))
        return false;
    *x = r;
    return true;
}

bool Kv4PtAngle::hitTest(QPointF p)
{
    return points.size() > 3 && KvShape::hitTest(p);
}

QPointF Kv4PtAngle::labelAnchor() const
{
    return points.size() == 4 ? points.at(0) : QPointF();
}

QVector<KvShape::LabelRow> Kv4PtAngle::labelRows() const
{
    if (points.size() != 4 || !(shownBits & BitAngle) || angle() < 0)
        return {};
    return {{KindAngle, 0}};
}

QRegion Kv4PtAngle::outlinePath(int t) const
{
    if (points.size() < 2)
        return QRegion();
    QRegion r = lineHitRegion(points.at(0), points.at(1), t);
    if (points.size() == 4) {
        r += lineHitRegion(points.at(2), points.at(3), t);
        QPointF x;
        // Without a meeting point the region is just the two lines.
        if (intersection(&x))
            r += lineHitRegion(x, points.at(0), t) + lineHitRegion(x, points.at(2), t);
    }
    return r;
}

void Kv4PtAngle::drawHead(QPainter *painter, QPointF from, QPointF to, QPointF off) const
{
    QPointF a, b;
    // The wings are found without the offset, which is then added once to each end while drawing.
    ShapeGeometry::arrowWings(from, to, 8.0, 5.28, &a, &b);
    painter->drawLine(to + off, a + off);
    painter->drawLine(to + off, b + off);
}

void Kv4PtAngle::drawConstruction(QPainter *painter, QPointF x, QPointF off) const
{
    const QPointF p[] = {points.at(0), points.at(1), points.at(2), points.at(3)};
    // Nearness to x along the line's axis: y for a vertical line, else x.
    auto nearness = [x](QPointF a, QPointF b, QPointF q) {
        return a.x() == b.x() ? std::fabs(q.y() - x.y()) : std::fabs(q.x() - x.x());
    };
    // x already lies on the endless line, so comparing along one axis tells whether it falls
    // between the ends. A vertical line has no extent in x and is compared in y.
    auto reaches = [x](QPointF a, QPointF b) {
        if (a.x() == b.x())
            return x.y() >= std::min(a.y(), b.y()) && x.y() <= std::max(a.y(), b.y());
        return x.x() >= std::min(a.x(), b.x()) && x.x() <= std::max(a.x(), b.x());
    };
    for (int l = 0; l < 2; ++l) {
        const QPointF a = p[2 * l], b = p[2 * l + 1];
        // Between the ends the solid line already passes through x; otherwise a dashed extension
        // joins x to the nearer end.
        if (!reaches(a, b))
            drawSegment(painter, x, nearness(a, b, a) <= nearness(a, b, b) ? a : b);
    }
    // For x beyond the ends of a line, true means that the line points towards x as it was
    // clicked.
    const bool first = nearness(p[0], p[1], p[1]) < nearness(p[0], p[1], p[0]);
    const bool second = nearness(p[2], p[3], p[3]) < nearness(p[2], p[3], p[2]);
    QPointF r1 = p[1], r2 = p[3];
    auto ray = [&](QPointF towards) {
        const QPointF d = towards - x;
        const double len = std::hypot(d.x(), d.y());
        // Scales the direction to 80 pixels: (3, 4) has length 5 and becomes (48, 64). A zero
        // length would divide by zero and draws nothing.
        if (len > 0)
            drawSegment(painter, x, x + d * (80.0 / len));
    };
    // If just one line points towards x, its end lies on the wrong side for the arc, so its
    // direction is carried on beyond x and shown as a ray. In the other cases P1 and P3 serve as
    // they are.
    if (first && !second) {
        r1 = x + (p[1] - p[0]);
        ray(r1);
    } else if (second && !first) {
        r2 = x + (p[3] - p[2]);
        ray(r2);
    }
    // The arc between the reference directions, unless x lies far off the image.
    if (!ShapeGeometry::clipArea(64, x).contains(x))
        return;
    const double start = ShapeGeometry::screenAngle(r1, x);
    // The difference is brought into -180 to 180 so that the arc takes the shorter way: from 350
    // to 10 it is -340 and becomes 20.
    double sweep = ShapeGeometry::screenAngle(r2, x) - start;
    if (sweep > 180)
        sweep -= 360;
    else if (sweep < -180)
        sweep += 360;
    strokeEllipse(painter, arcSquare(x + off, 20), false, sixteenths(start), sixteenths(sweep));
}

void Kv4PtAngle::drawMeasure(QPainter *painter)
{
    if (points.size() < 2)
        return;
    const QPointF off = paintOffset();
    painter->drawLine(points.at(0) + off, points.at(1) + off);
    drawHead(painter, points.at(0), points.at(1), off);
    if (points.size() != 4)
        return;
    painter->drawLine(points.at(2) + off, points.at(3) + off);
    drawHead(painter, points.at(2), points.at(3), off);
    QPointF x;
    // Parallel lines have no construction, but their label is still drawn.
    if (intersection(&x)) {
        const QPen solid = painter->pen();
        painter->setPen(dashedPen(solid));
        drawConstruction(painter, x, off);
        painter->setPen(solid);
    }
    drawLabelRows(painter);
}

QRectF Kv4PtAngle::paintBounds() const
{
    // The heads reach 10 pixels around the line ends; the construction up to 80
    // pixels around the meeting point.
    QRectF drawn = ShapeGeometry::pointSpan(points).adjusted(-10, -10, 10, 10);
    QPointF x;
    if (intersection(&x)) {
        // The same test by which drawConstruction drops the arc. A far meeting point would stretch
        // the span out to it, so an empty rectangle is returned instead.
        if (!ShapeGeometry::clipArea(64, x).contains(x))
            return QRectF();
        // Radius 80 takes in the ray and the smaller arc; uniting it with the line ends also
        // covers the dashed extensions between them and x.
        drawn = drawn.united(arcSquare(x, 80));
    }
    return paintBoundsAround(drawn);
}
