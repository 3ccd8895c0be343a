/*
 * Does the numeric work behind drawing and hit-testing: distances, projections, circle centres,
 * clipped segments, and regions along lines, arcs and ellipses. The band builders share one path:
 * clipArea gives a bounded rectangle, the visible-arc functions find the angles inside it, the
 * point functions turn these into polylines, and unite merges the resulting polygons. Clipping
 * comes before rounding to integers, which keeps huge radii from overflowing. The image size in
 * ShapeSpace is the one shared input, read by clipArea.
 */
#include "canvas/shapes/shapegeometry.h"

#include "canvas/measuretypes.h"

#include <QPolygon>

#include <algorithm>
#include <cmath>

namespace ShapeGeometry {

namespace {

constexpr double degToRad = M_PI / 180.0;

// Largest number of points one arc polyline takes.
constexpr int maxArcPoints = 200000;

// Edges count as inside; a NaN coordinate fails the comparisons and counts as outside.
bool insideRect(const QRectF &r, QPointF p)
{
    return p.x() >= r.left() && p.x() <= r.right() && p.y() >= r.top() && p.y() <= r.bottom();
}

} // namespace

double distance(QPointF a, QPointF b)
{
    return std::hypot(b.x() - a.x(), b.y() - a.y());
}

QRectF pointSpan(const QList<QPointF> &a, const QList<QPointF> &b)
{
    if (a.isEmpty() && b.isEmpty())
        return QRectF();
    // Seeding from a real point keeps the origin out of the span when all points lie away from it.
    const QPointF first = a.isEmpty() ? b.first() : a.first();
    double x0 = first.x(), x1 = x0, y0 = first.y(), y1 = y0;
    for (const QList<QPointF> *list : {&a, &b}) {
        for (const QPointF &p : *list) {
            x0 = std::min(x0, p.x());
            x1 = std::max(x1, p.x());
            y0 = std::min(y0, p.y());
            y1 = std::max(y1, p.y());
        }
    }
    return QRectF(x0, y0, x1 - x0, y1 - y0);
}

bool finite(QPointF p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

// Solves for x and puts it back into the line equation, so s must be finite and a vertical line
// needs its own handling by the caller. With p (0, 2), q (0, 0) and s = 1, x is 2 / 2 = 1 and the
// foot is (1, 1).
QPointF project(QPointF p, QPointF q, double s)
{
    const double x = (s * p.y() + p.x() - s * q.y() + s * s * q.x()) / (s * s + 1.0);
    return QPointF(x, q.y() - s * q.x() + s * x);
}

QPointF circumcenter(QPointF a, QPointF b, QPointF c)
{
    const double cross = (c.x() - a.x()) * (b.y() - a.y()) - (b.x() - a.x()) * (c.y() - a.y());
    // Written as a negated >= so that a NaN cross product also takes this exit.
    if (!(std::fabs(cross) >= 1e-6))
        return a;
    // Algebraically the same value as cross, so the test above also keeps this divisor away from
    // zero. For (0, 0), (2, 0), (0, 2): d = -4, g = h = -2, and the centre is (1, 1).
    const double d = (a.x() - c.x()) * (a.y() - b.y()) - (a.y() - c.y()) * (a.x() - b.x());
    const double g = (a.x() * a.x() - c.x() * c.x() - (c.y() * c.y() - a.y() * a.y())) / 2.0;
    const double h = (a.x() * a.x() - b.x() * b.x() - (b.y() * b.y() - a.y() * a.y())) / 2.0;
    return QPointF(-(h * (a.y() - c.y()) - g * (a.y() - b.y())) / d,
                   -(g * (a.x() - b.x()) - h * (a.x() - c.x())) / d);
}

QPointF slopeDirection(QPointF from, QPointF to)
{
    if (to.x() != from.x()) {
        // atan covers only -90 to 90 degrees, so the result points right and has to be negated
        // when the target lies to the left.
        const double theta = std::atan((to.y() - from.y()) / (to.x() - from.x()));
        const QPointF u(std::cos(theta), std::sin(theta));
        return to.x() < from.x() ? -u : u;
    }
    // Coinciding points also end here and give straight down, so callers get a unit vector even
    // for a zero-length shaft.
    return from.y() > to.y() ? QPointF(0, -1) : QPointF(0, 1);
}

// For a shaft from (0, 0) to (10, 0) with back 4 and side 2, the wings are (6, -2) and (6, 2).
void arrowWings(QPointF from, QPointF to, double back, double side, QPointF *a, QPointF *b)
{
    const QPointF u = slopeDirection(from, to);
    const QPointF n(-u.y(), u.x());
    *a = to - back * u - side * n;
    *b = to - back * u + side * n;
}

double screenAngle(QPointF p, QPointF c)
{
    double a = std::atan2(-(p.y() - c.y()), p.x() - c.x()) / degToRad;
    if (a < 0)
        a += 360.0;
    // A tiny negative angle plus 360 can round to exactly 360, which would break the half-open
    // range.
    return a >= 360.0 ? 0.0 : a;
}

QRect wholeRect(const QRectF &r)
{
    const double v[] = {r.x(), r.y(), r.width(), r.height()};
    for (double d : v) {
        // Converting NaN or an out-of-range double to int is undefined, so such a rectangle
        // becomes empty instead. The limit applies to position and size separately.
        if (!std::isfinite(d) || std::fabs(d) > 4 * coordLimit)
            return QRect();
    }
    return r.toRect();
}

QRegion unite(QVector<QRegion> parts)
{
    if (parts.isEmpty())
        return QRegion();
    // Each pass halves the list and carries an odd last region over: 5 regions become 3, then 2,
    // then 1. Large unions are thus rebuilt less often than when adding one region at a time.
    while (parts.size() > 1) {
        QVector<QRegion> next;
        next.reserve((parts.size() + 1) / 2);
        for (int i = 0; i + 1 < parts.size(); i += 2)
            next << parts.at(i).united(parts.at(i + 1));
        if (parts.size() % 2)
            next << parts.last();
        parts.swap(next);
    }
    return parts.first();
}

QRectF clipArea(double margin, QPointF near)
{
    const double w = ShapeSpace.imageWidth;
    const double h = ShapeSpace.imageHeight;
    if (w > 0 && h > 0 && std::isfinite(w) && std::isfinite(h) && w < coordLimit &&
        h < coordLimit) {
        // The margin is at least the larger image side: an 800 x 600 image with margin 5 gives 800
        // on every side, a rectangle of 2400 x 2200.
        const double m = std::max({margin, w, h});
        return QRectF(-m, -m, w + 2 * m, h + 2 * m);
    }
    // Without a usable image size the square follows the shape; a non-finite point falls back to
    // the origin, and the half side is at least 8192.
    const QPointF c = finite(near) ? QPointF(std::clamp(near.x(), -coordLimit, coordLimit),
                                             std::clamp(near.y(), -coordLimit, coordLimit))
                                   : QPointF();
    const double m = std::max(margin, 8192.0);
    return QRectF(c.x() - m, c.y() - m, 2 * m, 2 * m);
}

// Narrows the parameter range [t0, t1] of a + t * (b - a) edge by edge. From (-10, 5) to (10, 5),
// a left edge at 0 raises t0 to 0.5. The output is left untouched when the result is false.
bool clipSegment(QPointF a, QPointF b, const QRectF &clip, QLineF *out)
{
    if (!finite(a) || !finite(b))
        return false;
    // Liang-Barsky.
    double t0 = 0.0, t1 = 1.0;
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    const double p[] = {-dx, dx, -dy, dy};
    const double q[] = {a.x() - clip.left(), clip.right() - a.x(), a.y() - clip.top(),
                        clip.bottom() - a.y()};
    for (int i = 0; i < 4; ++i) {
        // The segment runs parallel to this edge, so division is impossible and its position alone
        // decides. A single point passes through here for all four edges.
        if (p[i] == 0.0) {
            if (q[i] < 0)
                return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1)
            return false;
    }
    *out = QLineF(a + t0 * QPointF(dx, dy), a + t1 * QPointF(dx, dy));
    return true;
}

QRegion segmentRegion(QPointF a, QPointF b, int m)
{
    QLineF l;
    if (!clipSegment(a, b, clipArea(m, a), &l))
        return QRegion();
    a = l.p1();
    b = l.p2();
    // Besides being exact for axis-parallel lines, this branch catches zero-length segments, which
    // would divide by zero below. The rectangle needs normalizing because a may lie right of or
    // below b.
    if (std::fabs(a.x() - b.x()) < 1e-6 || std::fabs(a.y() - b.y()) < 1e-6)
        return QRegion(wholeRect(QRectF(a, b).normalized().adjusted(-m, -m, m, m)));
    const QPointF left = a.x() < b.x() ? a : b;
    const QPointF right = a.x() < b.x() ? b : a;
    const QPointF d = right - left;
    const QPointF u = d / std::hypot(d.x(), d.y());
    const QPointF n(-u.y(), u.x());
    // The ends are pushed out by m as well, so the region also reaches beyond the end points.
    const QPointF s = left - m * u;
    const QPointF e = right + m * u;
    QPolygon poly;
    poly << (s + m * n).toPoint() << (e + m * n).toPoint() << (e - m * n).toPoint()
         << (s - m * n).toPoint();
    return QRegion(poly, Qt::OddEvenFill);
}

// Cuts the circle at its crossings with the clip edges, then keeps each piece whose midpoint lies
// inside. The result can hold several intervals, not necessarily in ascending order.
QVector<QPair<double, double>> visibleArcs(QPointF c, double r, const QRectF &clip, double from,
                                           double to)
{
    QVector<QPair<double, double>> out;
    if (!(r > 0) || !std::isfinite(r) || !finite(c) || !(to > from))
        return out;
    // Where the circle crosses the edges of the clip rectangle.
    QVector<double> cuts;
    auto crossX = [&](double x) {
        const double dx = x - c.x();
        if (std::fabs(dx) > r)
            return;
        const double dy = std::sqrt(std::max(0.0, r * r - dx * dx));
        for (double y : {c.y() - dy, c.y() + dy}) {
            if (y >= clip.top() && y <= clip.bottom())
                cuts << screenAngle(QPointF(x, y), c);
        }
    };
    auto crossY = [&](double y) {
        const double dy = y - c.y();
        if (std::fabs(dy) > r)
            return;
        const double dx = std::sqrt(std::max(0.0, r * r - dy * dy));
        for (double x : {c.x() - dx, c.x() + dx}) {
            if (x >= clip.left() && x <= clip.right())
                cuts << screenAngle(QPointF(x, y), c);
        }
    };
    crossX(clip.left());
    crossX(clip.right());
    crossY(clip.top());
    crossY(clip.bottom());
    auto pointAt = [&](double deg) {
        return c + r * QPointF(std::cos(deg * degToRad), -std::sin(deg * degToRad));
    };
    QVector<QPair<double, double>> inside;
    // With no crossing the circle lies entirely inside or entirely outside, so one point settles
    // it.
    if (cuts.isEmpty()) {
        if (insideRect(clip, pointAt(0)))
            inside << qMakePair(0.0, 360.0);
    } else {
        std::sort(cuts.begin(), cuts.end());
        for (int i = 0; i < cuts.size(); ++i) {
            const double a0 = cuts.at(i);
            // The last piece wraps round to the first cut: cuts at 90 and 270 give 90 to 270 and
            // 270 to 450.
            const double a1 = i + 1 < cuts.size() ? cuts.at(i + 1) : cuts.first() + 360.0;
            // A corner can be recorded by both edges that meet there; the threshold drops the
            // empty piece between such duplicates.
            if (a1 - a0 > 1e-12 && insideRect(clip, pointAt((a0 + a1) / 2)))
                inside << qMakePair(a0, a1);
        }
    }
    // Restricted to [from, to], which may lie above 360.
    for (const auto &iv : qAsConst(inside)) {
        // Whole turns are added to match the requested range, covering angles from 0 to 1080. For
        // 0 to 360, the piece 270 to 450 comes back as 0 to 90 and 270 to 360.
        for (int k = -1; k <= 2; ++k) {
            const double a0 = std::max(iv.first + 360.0 * k, from);
            const double a1 = std::min(iv.second + 360.0 * k, to);
            if (a1 > a0)
                out << qMakePair(a0, a1);
        }
    }
    return out;
}

QPolygonF arcPoints(QPointF c, double r, double a0, double a1, double step)
{
    QPolygonF out;
    if (!(r > 0) || !std::isfinite(r) || !(a1 >= a0) || !(step > 0))
        return out;
    const double len = (a1 - a0) * degToRad * r;
    // At least one step, and at most maxArcPoints, beyond which the spacing exceeds step. A
    // quarter circle of radius 100 with step 4 has length 157.1, giving 40 steps and 41 points.
    const int n = int(std::clamp(std::ceil(len / step), 1.0, double(maxArcPoints)));
    out.reserve(n + 1);
    for (int i = 0; i <= n; ++i) {
        const double deg = a0 + (a1 - a0) * i / n;
        out << c + r * QPointF(std::cos(deg * degToRad), -std::sin(deg * degToRad));
    }
    return out;
}

QRegion arcBand(QPointF c, double r, double a0, double a1, int t)
{
    const QRectF clip = clipArea(t + 2.0, c + QPointF(r, 0));
    QVector<QRegion> parts;
    // The clip is grown by t so that an arc just outside still contributes the part of its band
    // that reaches in.
    for (const auto &iv : visibleArcs(c, r, clip.adjusted(-t, -t, t, t), a0, a1)) {
        const QPolygonF outer = arcPoints(c, r + t, iv.first, iv.second, 4.0);
        const QPolygonF inner = arcPoints(c, std::max(r - t, 0.0), iv.first, iv.second, 4.0);
        QPolygon band;
        band.reserve(outer.size() + inner.size());
        for (const QPointF &p : outer)
            band << p.toPoint();
        // The inner edge is walked backwards so that the two edges join into one closed outline.
        for (int i = inner.size() - 1; i >= 0; --i)
            band << inner.at(i).toPoint();
        parts << QRegion(band, Qt::OddEvenFill).intersected(wholeRect(clip));
    }
    return unite(parts);
}

QVector<QPair<double, double>> visibleEllipseArcs(const QRectF &box, const QRectF &clip)
{
    const double a = box.width() / 2, b = box.height() / 2;
    if (!(a > 0) || !(b > 0) || !std::isfinite(a) || !std::isfinite(b))
        return {};
    // The ellipse is the circle of radius a squeezed in y by b / a: seen in the
    // circle's space, the clip rectangle is stretched by a / b.
    const QPointF c = box.center();
    // With a = 200 and b = 100, k is 2, and a clip reaching 50 above the centre reaches 100 above
    // it in circle space. The angles found there are the parametric ones ellipsePoints expects.
    const double k = a / b;
    const QRectF stretched(clip.left(), c.y() + (clip.top() - c.y()) * k, clip.width(),
                           clip.height() * k);
    return visibleArcs(c, a, stretched, 0, 360);
}

QPolygonF ellipsePoints(QPointF c, double a, double b, double a0, double a1, double step)
{
    QPolygonF out;
    if (!(a >= 0) || !(b >= 0) || !(a1 >= a0) || !(step > 0))
        return out;
    // Measuring with the longer half axis overestimates the length, which keeps the spacing within
    // step.
    const double len = (a1 - a0) * degToRad * std::max(a, b);
    const int n = int(std::clamp(std::ceil(len / step), 1.0, double(maxArcPoints)));
    out.reserve(n + 1);
    for (int i = 0; i <= n; ++i) {
        const double rad = (a0 + (a1 - a0) * i / n) * degToRad;
        out << c + QPointF(a * std::cos(rad), -b * std::sin(rad));
    }
    return out;
}

bool ordinaryEllipse(const QRectF &box)
{
    return finite(box.topLeft()) && std::isfinite(box.width()) && std::isfinite(box.height()) &&
           std::fabs(box.width()) <= largeCircle && std::fabs(box.height()) <= largeCircle &&
           std::fabs(box.center().x()) <= coordLimit && std::fabs(box.center().y()) <= coordLimit;
}

QRegion ellipseBand(const QRectF &box, int t)
{
    const QPointF c = box.center();
    const double a = box.width() / 2, b = box.height() / 2;
    const QRectF clip = clipArea(t + 2.0, c + QPointF(a, 0));
    QVector<QRegion> parts;
    const QRectF outerBox = box.adjusted(-t, -t, t, t);
    // Visibility is judged on the outer edge of the band; growing by a positive t also gives a box
    // of zero height a real ellipse to follow.
    for (const auto &iv : visibleEllipseArcs(outerBox, clip.adjusted(-t, -t, t, t))) {
        const QPolygonF outer = ellipsePoints(c, a + t, b + t, iv.first, iv.second, 4.0);
        const QPolygonF inner =
            ellipsePoints(c, std::max(a - t, 0.0), std::max(b - t, 0.0), iv.first, iv.second, 4.0);
        QPolygon band;
        band.reserve(outer.size() + inner.size());
        for (const QPointF &p : outer)
            band << p.toPoint();
        for (int i = inner.size() - 1; i >= 0; --i)
            band << inner.at(i).toPoint();
        parts << QRegion(band, Qt::OddEvenFill).intersected(wholeRect(clip));
    }
    return unite(parts);
}

QRegion ringRegion(const QRectF &box, int t)
{
    if (!finite(box.topLeft()) || !std::isfinite(box.width()) || !std::isfinite(box.height()))
        return QRegion();
    const QRectF outer = box.adjusted(-t, -t, t, t);
    // The grown box is tested, since that is the ellipse about to be rasterised.
    if (!ordinaryEllipse(outer))
        return ellipseBand(box, t);
    const QRect r = wholeRect(outer);
    QRegion region(r, QRegion::Ellipse);
    // Taken from the already rounded rectangle, so the ring is evenly wide: a box of 100 with t =
    // 3 gives 106 outside and 94 inside. If nothing is left for the hole, the region stays a
    // filled ellipse and a tiny shape can still be hit.
    const QRect hole = r.adjusted(2 * t, 2 * t, -2 * t, -2 * t);
    if (hole.width() > 0 && hole.height() > 0)
        region -= QRegion(hole, QRegion::Ellipse);
    return region;
}

} // namespace ShapeGeometry
