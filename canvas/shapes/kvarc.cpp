/*
 * Measures, hit-tests and draws an arc through three points, the first and last being its ends.
 * sweep is the common base: it rejects points on a line, finds the circle through the points and
 * has sweepAngles choose the way round that passes the middle point. The values, bounds, outline
 * and drawing start from its result and need their own answer where it returns false. Angles are
 * in degrees, counterclockwise on screen, with 0 to the right and 90 at the top.
 */
#include "canvas/shapes/kvarc.h"

#include "canvas/shapes/shapegeometry.h"

#include <QPainter>

#include <cmath>

using ShapeGeometry::piPrime;

namespace {

// Arcs with squares this large per degree are built from their visible parts.
constexpr double largeArcRadius = 8192.0;

// Size of the cross product of the two legs, twice the triangle's area: 0 when the points lie on a
// line or neighbours coincide.
double collinearity(QPointF p0, QPointF p1, QPointF p2)
{
    return std::fabs((p0.y() - p1.y()) * (p1.x() - p2.x()) - (p0.x() - p1.x()) * (p1.y() - p2.y()));
}

} // namespace

KvArc::KvArc() : KvShape(ShapeArc)
{
    availableBits = BitLength | BitAngle | BitRadius;
    shownBits = BitRadius;
}

QPointF KvArc::arcCenter(QPointF a, QPointF b, QPointF c)
{
    // The centre is where the perpendicular bisectors of a-c and a-b meet, solved as two linear
    // equations. Their determinant d is 0 for points on a line, so sweep calls makesArc first.
    const double d = (a.x() - c.x()) * (a.y() - b.y()) - (a.y() - c.y()) * (a.x() - b.x());
    const double g = (a.x() * a.x() - c.x() * c.x() - (c.y() * c.y() - a.y() * a.y())) / 2.0;
    const double h = (a.x() * a.x() - b.x() * b.x() - (b.y() * b.y() - a.y() * a.y())) / 2.0;
    return QPointF(-(h * (a.y() - c.y()) - g * (a.y() - b.y())) / d,
                   -(g * (a.x() - b.x()) - h * (a.x() - c.x())) / d);
}

double KvArc::directionAngle(QPointF p, QPointF c)
{
    // f is the angle from the horizontal, 0 to 90, and the quadrant completes it: a point equally
    // far left of and below the centre has f = 45 and gives 225. Straight above or below, the
    // division yields infinity and f becomes 90. For p equal to c the result is NaN, which sweep
    // rejects.
    const double f =
        std::atan(std::fabs(p.y() - c.y()) / std::fabs(p.x() - c.x())) / 6.2831852 * 360;
    if (p.y() <= c.y())
        return p.x() < c.x() ? 180 - f : f;
    return p.x() <= c.x() ? 180 + f : 360 - f;
}

void KvArc::sweepAngles(QPointF p0, QPointF p1, QPointF p2, double *start, double *end)
{
    const QPointF c = arcCenter(p0, p1, p2);
    double a = directionAngle(p0, c);
    const double b = directionAngle(p1, c);
    double e = directionAngle(p2, c);
    // Where the middle angle does not lie between the ends, the arc crosses 0 and the smaller end
    // gains a full turn. Ends at 350 and 30 with the middle at 10 become 350 and 390, a sweep of
    // 40 rather than 320. Start and end are then sorted, so start may belong to the last point.
    if (a <= e && b <= a)
        a += 360;
    else if (a >= e && (b <= e || b >= a))
        e += 360;
    else if (a <= e && b >= e)
        a += 360;
    *start = std::min(a, e);
    *end = std::max(a, e);
}

bool KvArc::makesArc() const
{
    return points.size() >= 3 && collinearity(points.at(0), points.at(1), points.at(2)) > 1e-6;
}

bool KvArc::sweep(Sweep *s) const
{
    // *s is filled step by step, so its values count only after a true result.
    if (!makesArc())
        return false;
    s->c = arcCenter(points.at(0), points.at(1), points.at(2));
    s->r = ShapeGeometry::distance(points.at(0), s->c);
    if (!ShapeGeometry::finite(s->c) || !std::isfinite(s->r))
        return false;
    sweepAngles(points.at(0), points.at(1), points.at(2), &s->start, &s->end);
    return std::isfinite(s->start) && std::isfinite(s->end);
}

double KvArc::angle() const
{
    Sweep s;
    return sweep(&s) ? std::fabs(s.end - s.start) : -1.0;
}

double KvArc::radius() const
{
    Sweep s;
    // The value is the diameter: a first point 50 away from the centre gives 100.
    return sweep(&s) ? 2 * s.r : -1.0;
}

double KvArc::length() const
{
    Sweep s;
    if (!sweep(&s))
        return -1.0;
    // The swept share of the full circle, so 90 degrees give a quarter of 2 * r * piPrime.
    return 2 * s.r * piPrime * std::fabs(s.end - s.start) / 360;
}

bool KvArc::hitTest(QPointF p)
{
    return points.size() >= 3 && KvShape::hitTest(p);
}

QRectF KvArc::boundingRect() const
{
    Sweep s;
    if (points.size() < 3 || !sweep(&s))
        return KvShape::boundingRect();
    const QPointF p0 = points.at(0), p2 = points.at(2);
    double left = std::min(p0.x(), p2.x()), right = std::max(p0.x(), p2.x());
    double top = std::min(p0.y(), p2.y()), bottom = std::max(p0.y(), p2.y());
    auto passes = [&s](double a) { return a > s.start && a < s.end; };
    // Beyond its ends the arc reaches farthest where it crosses an axis direction. The end angle
    // may exceed 360, so each direction is tested a turn later too: a sweep from 350 to 390 passes
    // 360 and extends the right side to the centre plus the radius.
    if (passes(90) || passes(450))
        top = std::min(top, s.c.y() - s.r);
    if (passes(180) || passes(540))
        left = std::min(left, s.c.x() - s.r);
    if (passes(270) || passes(630))
        bottom = std::max(bottom, s.c.y() + s.r);
    if (passes(360))
        right = std::max(right, s.c.x() + s.r);
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

QPointF KvArc::labelAnchor() const
{
    return points.size() == 3 ? points.at(0) : QPointF();
}

QVector<KvShape::LabelRow> KvArc::labelRows() const
{
    // Three points always carry the label, collinear ones too (their values do not
    // apply and show as such).
    QVector<LabelRow> rows;
    if (points.size() != 3)
        return rows;
    if (shownBits & BitLength)
        rows.append({KindLength, 0});
    if (shownBits & BitAngle)
        rows.append({KindAngle, 0});
    if (shownBits & BitRadius)
        rows.append({KindRadius, 0});
    return rows;
}

QRegion KvArc::outlinePath(int t) const
{
    if (points.size() < 2)
        return QRegion();
    Sweep s;
    // Without an arc, the outline is the straight legs between the points.
    if (points.size() == 2 || !sweep(&s)) {
        QRegion r = lineHitRegion(points.at(0), points.at(1), t);
        if (points.size() >= 3)
            r += lineHitRegion(points.at(1), points.at(2), t);
        return r;
    }
    if (s.r > largeArcRadius)
        return ShapeGeometry::arcBand(s.c, s.r, s.start, s.end, t);
    // Squares along the arc, one a degree, each as wide as a degree of it.
    const double half = s.r * piPrime / 360 + t;
    QVector<QRegion> squares;
    // Running to end + 1 covers a fractional end: from 10 to 20.5 the last square sits at 21. The
    // sine is subtracted below because y grows downwards.
    for (double deg = s.start; deg < s.end + 1; deg += 1) {
        const double rad = deg / 180 * piPrime;
        const QPointF c(s.c.x() + s.r * std::cos(rad), s.c.y() - s.r * std::sin(rad));
        squares << QRegion(
            ShapeGeometry::wholeRect(QRectF(c.x() - half, c.y() - half, 2 * half, 2 * half)));
    }
    return ShapeGeometry::unite(squares);
}

void KvArc::drawMeasure(QPainter *painter)
{
    const QPointF off = paintOffset();
    if (points.size() == 2) {
        // The preview while the end is missing.
        painter->drawLine(points.at(0) + off, points.at(1) + off);
        return;
    }
    if (points.size() != 3)
        return;
    Sweep s;
    if (sweep(&s)) {
        const double r1 = ShapeGeometry::distance(points.at(1), s.c);
        // Angles go over in sixteenths of a degree, as QPainter counts them: 350 to 390 becomes
        // start 5600, span 640.
        drawArc(painter, s.c, r1, int(s.start * 16), int(s.end * 16 - s.start * 16));
    }
    drawLabelRows(painter);
}

QRectF KvArc::paintBounds() const
{
    if (points.isEmpty())
        return QRectF(0, 0, 0, 0);
    Sweep s;
    // sweep has to come before the size test, which reads the radius it fills in.
    if (points.size() >= 3 && sweep(&s) && 2 * s.r > ShapeGeometry::largeCircle)
        return QRectF(); // drawn as its visible parts, wherever they pass
    return paintBoundsAround(boundingRect().united(ShapeGeometry::pointSpan(points)));
}
