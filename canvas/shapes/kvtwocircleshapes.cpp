/*
 * Computes sizes, hit regions, label rows and drawing for three shapes that each consist of two
 * circles: concentric, centre and rim, and three points per circle. Each shape describes its
 * circles through firstCircle and secondCircle, and the shared painting bounds, the outlines and
 * the drawing are built on those two. Both return false while their points are still being placed,
 * so a half-placed shape already draws its first circle, while the measured values wait for enough
 * points. The three-point shape also keeps its circle centres in auxPoints, which
 * updateAuxGeometry must refresh after the control points change, because its radii, distance,
 * centre handles and connecting line read them from there.
 */
#include "canvas/shapes/kvtwocircleshapes.h"

#include "canvas/shapes/shapegeometry.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

using ShapeGeometry::piPrime;

// ---- common ----

bool KvTwoCircleBase::hitTest(QPointF p)
{
    // An incomplete shape is never hit, whatever its partial outline covers.
    return complete() && KvShape::hitTest(p);
}

QRectF KvTwoCircleBase::square(QPointF c, double r)
{
    return QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r);
}

QRegion KvTwoCircleBase::ring(QPointF c, double r, int t)
{
    return ShapeGeometry::ringRegion(square(c, r), t);
}

// Rows run from the lowest upwards, so the distance sits next to the anchor, the second radius
// above it and the first radius on top.
QVector<KvShape::LabelRow> KvTwoCircleBase::distanceAndRadii() const
{
    QVector<LabelRow> rows;
    if (!complete())
        return rows;
    if (shownBits & BitDistance)
        rows.append({KindDistance, 0});
    if (shownBits & BitRadius) {
        rows.append({KindRadius, 2});
        rows.append({KindRadius, 1});
    }
    return rows;
}

// Doubles what radius() or radius2() gives, so it fits classes that report true radii there. Any
// index other than 2 means the first circle, and a negative "not applicable" value comes back as
// -1 instead of being doubled to -2.
double KvTwoCircleBase::diameter(int index) const
{
    const double r = index == 2 ? radius2() : radius();
    return r < 0 ? -1.0 : 2 * r;
}

// Starts from the span of the control and auxiliary points, then widens it by each circle that can
// already be built; paintBoundsAround adds pen, handles and label.
QRectF KvTwoCircleBase::paintBounds() const
{
    if (points.isEmpty())
        return QRectF(0, 0, 0, 0);
    QRectF drawn = ShapeGeometry::pointSpan(points, auxPoints);
    QPointF c;
    double r = 0;
    // Calling through a pointer to a virtual member still reaches the subclass's override, so one
    // loop serves all the shapes.
    for (bool (KvTwoCircleBase::*circle)(QPointF *, double *) const :
         {&KvTwoCircleBase::firstCircle, &KvTwoCircleBase::secondCircle}) {
        if ((this->*circle)(&c, &r)) {
            // The invalid rectangle tells the caller to draw the shape unconditionally.
            if (2 * r > ShapeGeometry::largeCircle)
                return QRectF(); // drawn as arcs, wherever they pass
            drawn = drawn.united(square(c, r));
        }
    }
    return paintBoundsAround(drawn);
}

// Works as soon as the higher of the two indices exists: centre 0 with rim 2 needs three points.
// On false, c and r are left as they were.
bool KvTwoCircleBase::circleAround(int centre, int rim, QPointF *c, double *r) const
{
    if (points.size() <= std::max(centre, rim))
        return false;
    *c = points.at(centre);
    *r = ShapeGeometry::distance(points.at(centre), points.at(rim));
    return true;
}

// Needs three consecutive points starting at first. The radius is measured from the computed
// centre to the first of them.
bool KvTwoCircleBase::circleThrough(int first, QPointF *c, double *r) const
{
    if (points.size() < first + 3)
        return false;
    *c = ShapeGeometry::circumcenter(points.at(first), points.at(first + 1), points.at(first + 2));
    *r = ShapeGeometry::distance(points.at(first), *c);
    return true;
}

// ---- annulus ----

KvAnnulus::KvAnnulus() : KvTwoCircleBase(ShapeAnnulus, 3)
{
    availableBits = BitRadius;
    shownBits = BitRadius;
}

bool KvAnnulus::firstCircle(QPointF *c, double *r) const
{
    return circleAround(0, 1, c, r);
}

bool KvAnnulus::secondCircle(QPointF *c, double *r) const
{
    return circleAround(0, 2, c, r);
}

// Gives the diameter, not the radius: centre (10, 10) and rim point (13, 14) are 5 apart, so the
// result is 10. area() and distance() halve it again.
double KvAnnulus::radius() const
{
    QPointF c;
    double r = 0;
    return firstCircle(&c, &r) ? 2 * r : -1.0;
}

double KvAnnulus::radius2() const
{
    QPointF c;
    double r = 0;
    return secondCircle(&c, &r) ? 2 * r : -1.0;
}

// The absolute value lets either rim point be the outer one. Diameters 10 and 6 give (25 - 9) *
// piPrime, in either order.
double KvAnnulus::area() const
{
    if (points.size() < 3)
        return -1.0;
    const double d1 = radius(), d2 = radius2();
    return std::fabs(piPrime * (d1 / 2) * (d1 / 2) - piPrime * (d2 / 2) * (d2 / 2));
}

// Width of the ring between the two circles, as the centres coincide: diameters 10 and 6 give 2.
double KvAnnulus::distance() const
{
    return points.size() >= 3 ? std::fabs(radius() / 2 - radius2() / 2) : -1.0;
}

QRectF KvAnnulus::boundingRect() const
{
    QPointF c;
    double r1 = 0, r2 = 0;
    if (!firstCircle(&c, &r1))
        return QRectF();
    // Both circles share point 0 as centre, so c keeps its value here and the larger radius alone
    // decides the box.
    if (secondCircle(&c, &r2))
        r1 = std::max(r1, r2);
    return square(c, r1);
}

QPointF KvAnnulus::labelAnchor() const
{
    return points.size() == 3 ? points.at(0) : QPointF();
}

QVector<KvShape::LabelRow> KvAnnulus::labelRows() const
{
    if (!complete() || !(shownBits & BitRadius))
        return {};
    return {{KindRadius, 2}, {KindRadius, 1}};
}

QRegion KvAnnulus::outlinePath(int t) const
{
    QPointF c;
    double r = 0;
    QRegion out;
    if (firstCircle(&c, &r))
        out = ring(c, r, t);
    if (secondCircle(&c, &r))
        out += ring(c, r, t);
    return out;
}

void KvAnnulus::drawMeasure(QPainter *painter)
{
    QPointF c;
    double r = 0;
    if (!firstCircle(&c, &r))
        return;
    drawCircle(painter, c, r);
    if (!complete())
        return;
    // The result needs no check, since a complete shape has the third point.
    secondCircle(&c, &r);
    drawCircle(painter, c, r);
    drawLabelRows(painter);
}

// ---- two circles by centre and rim ----

KvTwoCircles::KvTwoCircles() : KvTwoCircleBase(ShapeTwoCircles, 4)
{
    availableBits = BitSecondCircle | BitRadius | BitDistance;
    shownBits = BitDistance;
}

bool KvTwoCircles::firstCircle(QPointF *c, double *r) const
{
    return circleAround(0, 1, c, r);
}

bool KvTwoCircles::secondCircle(QPointF *c, double *r) const
{
    return circleAround(2, 3, c, r);
}

double KvTwoCircles::radius() const
{
    return complete() ? ShapeGeometry::distance(points.at(0), points.at(1)) : -1.0;
}

double KvTwoCircles::radius2() const
{
    return complete() ? ShapeGeometry::distance(points.at(2), points.at(3)) : -1.0;
}

double KvTwoCircles::distance() const
{
    return complete() ? ShapeGeometry::distance(points.at(0), points.at(2)) : -1.0;
}

QRectF KvTwoCircles::boundingRect() const
{
    QPointF c1, c2;
    double r1 = 0, r2 = 0;
    if (!complete() || !firstCircle(&c1, &r1) || !secondCircle(&c2, &r2))
        return QRectF();
    // The corners are combined by hand because QRectF::united ignores a null rectangle, which is
    // what a circle of radius 0 gives; this way its centre still counts.
    const QRectF a = square(c1, r1), b = square(c2, r2);
    return QRectF(QPointF(std::min(a.left(), b.left()), std::min(a.top(), b.top())),
                  QPointF(std::max(a.right(), b.right()), std::max(a.bottom(), b.bottom())));
}

QPointF KvTwoCircles::labelAnchor() const
{
    return complete() ? (points.at(0) + points.at(2)) / 2 : QPointF();
}

QVector<KvShape::LabelRow> KvTwoCircles::labelRows() const
{
    return distanceAndRadii();
}

QRegion KvTwoCircles::outlinePath(int t) const
{
    QPointF c;
    double r = 0;
    QRegion out;
    if (firstCircle(&c, &r))
        out = ring(c, r, t);
    if (secondCircle(&c, &r))
        out += ring(c, r, t);
    // The line between the centres exists from the third point on, before the second circle does,
    // just as drawMeasure shows it.
    if (points.size() > 2)
        out += lineHitRegion(points.at(0), points.at(2), t);
    return out;
}

void KvTwoCircles::drawMeasure(QPainter *painter)
{
    QPointF c;
    double r = 0;
    if (!firstCircle(&c, &r))
        return;
    drawCircle(painter, c, r);
    if (points.size() >= 3) {
        // Only the connecting line is dashed. The pen is put back at once, because the second
        // circle is drawn with it and a caller painting many shapes in a row may not save the
        // painter's state.
        const QPen solid = painter->pen();
        painter->setPen(dashedPen(solid));
        drawSegment(painter, points.at(0), points.at(2));
        painter->setPen(solid);
    }
    if (!secondCircle(&c, &r))
        return;
    drawCircle(painter, c, r);
    drawLabelRows(painter);
}

// ---- two circles by three points each ----

Kv3PtTwoCircles::Kv3PtTwoCircles() : KvTwoCircleBase(Shape3PtTwoCircles, 6)
{
    availableBits = BitRadius | BitDistance;
    shownBits = BitDistance;
}

// Shifts the three points of circle k (0 or 1) by one common delta, so the radius stays the same.
// The delta is first cut so that the box of the three points stays in the image: with the leftmost
// point at x = 5, a shift of -8 becomes -5. Only the points are held inside; the circle through
// them may reach beyond the edge. All three points must exist.
void Kv3PtTwoCircles::moveCircle(int k, QPointF delta)
{
    const int first = 3 * k;
    double x0 = points.at(first).x(), x1 = x0, y0 = points.at(first).y(), y1 = y0;
    for (int i = first; i < first + 3; ++i) {
        x0 = std::min(x0, points.at(i).x());
        x1 = std::max(x1, points.at(i).x());
        y0 = std::min(y0, points.at(i).y());
        y1 = std::max(y1, points.at(i).y());
    }
    double dx = delta.x(), dy = delta.y();
    if (x0 + dx < 0)
        dx = -x0;
    if (x1 + dx > ShapeSpace.imageWidth)
        dx = ShapeSpace.imageWidth - x1;
    if (y0 + dy < 0)
        dy = -y0;
    if (y1 + dy > ShapeSpace.imageHeight)
        dy = ShapeSpace.imageHeight - y1;
    for (int i = first; i < first + 3; ++i)
        points[i] += QPointF(dx, dy);
}

// Indices 0 to 5 are control points; 6 and 7 are the centres of a complete shape. An index equal
// to the current point count is passed on to the base only while fewer than six points exist,
// since with six it means the first centre.
void Kv3PtTwoCircles::setPoint(int index, QPointF p)
{
    const int n = points.size();
    if ((index == 6 || index == 7) && n == 6) {
        // A centre handle: the circle's three points follow the centre.
        const int k = index - 6;
        if (auxPoints.size() > k)
            moveCircle(k, p - auxPoints.at(k));
        // The centre is recomputed from the moved points rather than set to p, because moveCircle
        // may have shortened the shift.
        updateAuxGeometry();
        geometryChanged();
        return;
    }
    if (index < 0 || index > n)
        return;
    KvShape::setPoint(index, p);
    // Index 2 or 5 supplies the last point of a circle, and in a complete shape every point
    // belongs to one, so the centres are derived again, after the base has stored the point.
    if (index == 2 || index == 5 || n == 6)
        updateAuxGeometry();
}

// Rebuilds the list from scratch: one centre from three points on, the second only with all six.
// With fewer than three points the list stays as it is.
void Kv3PtTwoCircles::updateAuxGeometry()
{
    if (points.size() < 3)
        return;
    auxPoints = {ShapeGeometry::circumcenter(points.at(0), points.at(1), points.at(2))};
    if (points.size() == 6)
        auxPoints << ShapeGeometry::circumcenter(points.at(3), points.at(4), points.at(5));
}

bool Kv3PtTwoCircles::firstCircle(QPointF *c, double *r) const
{
    return circleThrough(0, c, r);
}

bool Kv3PtTwoCircles::secondCircle(QPointF *c, double *r) const
{
    return circleThrough(3, c, r);
}

// The centres come after the base's handles, in circle order, which is the order setPoint expects
// for indices 6 and 7.
QList<QRectF> Kv3PtTwoCircles::updateHandles()
{
    KvShape::updateHandles();
    for (int k = 0; k < std::min(auxPoints.size(), 2); ++k)
        handles.append(handleRectAt(auxPoints.at(k)));
    return handles;
}

// Uses the stored centre, whereas firstCircle derives it from the points again, so the two agree
// only once updateAuxGeometry has run.
double Kv3PtTwoCircles::radius() const
{
    return complete() ? ShapeGeometry::distance(auxPoint(0), points.at(0)) : -1.0;
}

double Kv3PtTwoCircles::radius2() const
{
    return complete() ? ShapeGeometry::distance(auxPoint(1), points.at(3)) : -1.0;
}

double Kv3PtTwoCircles::distance() const
{
    return complete() ? ShapeGeometry::distance(auxPoint(0), auxPoint(1)) : -1.0;
}

QRectF Kv3PtTwoCircles::boundingRect() const
{
    if (points.size() < 6)
        return QRectF();
    const QPointF c1 = auxPoint(0), c2 = auxPoint(1);
    return QRectF(c1.x(), c1.y(), c2.x() - c1.x(), c2.y() - c1.y());
}

// Midpoint of the two centres, computed from the control points so that it does not depend on
// auxPoints.
QPointF Kv3PtTwoCircles::labelAnchor() const
{
    if (points.size() < 6)
        return QPointF();
    return (ShapeGeometry::circumcenter(points.at(0), points.at(1), points.at(2)) +
            ShapeGeometry::circumcenter(points.at(3), points.at(4), points.at(5))) /
           2;
}

QVector<KvShape::LabelRow> Kv3PtTwoCircles::labelRows() const
{
    return distanceAndRadii();
}

QRegion Kv3PtTwoCircles::outlinePath(int t) const
{
    QPointF c;
    double r = 0;
    QRegion out;
    if (firstCircle(&c, &r))
        out = ring(c, r, t);
    if (secondCircle(&c, &r))
        out += ring(c, r, t);
    if (complete() && auxPoints.size() == 2)
        out += lineHitRegion(auxPoints.at(0), auxPoints.at(1), t);
    return out;
}

void Kv3PtTwoCircles::drawMeasure(QPainter *painter)
{
    QPointF c;
    double r = 0;
    if (!firstCircle(&c, &r))
        return;
    // The comparison is false for a NaN radius as well as for zero, so neither reaches drawCircle.
    if (r > 0)
        drawCircle(painter, c, r);
    if (!complete())
        return;
    if (auxPoints.size() == 2) {
        const QPen solid = painter->pen();
        painter->setPen(dashedPen(solid));
        drawSegment(painter, auxPoints.at(0), auxPoints.at(1));
        painter->setPen(solid);
    }
    if (secondCircle(&c, &r) && r > 0)
        drawCircle(painter, c, r);
    drawLabelRows(painter);
}
