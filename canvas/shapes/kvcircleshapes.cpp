/*
 * Measures, hits and draws circles through one derived method: circle() turns the points of a
 * class into a centre and a diameter, and the base class works out bounds, outline and values from
 * these two. radius() hands out the diameter, so code that needs the real radius halves it. While
 * painting, each class draws the circle, then the dashed diameter, then the labels. The centre
 * handle, where it is not a clicked point, is appended after the handles of the points.
 */
#include "canvas/shapes/kvcircleshapes.h"

#include "canvas/shapes/shapegeometry.h"

#include <QPainter>

#include <cmath>

using ShapeGeometry::piPrime;

// ---- common ----

KvCircleBase::KvCircleBase(int type, int needed) : KvShape(type), m_needed(needed)
{
    availableBits = BitPerimeter | BitArea | BitRadius;
    shownBits = BitRadius;
}

bool KvCircleBase::hitTest(QPointF p)
{
    if (points.size() < m_needed || !visible || locked)
        return false;
    // The centre square, from the present points, grabs the whole circle.
    if (complete() && handleRectAt(centrePoint()).contains(p))
        return true;
    return KvShape::hitTest(p);
}

bool KvCircleBase::hitHandle(QPointF p) const
{
    if (!visible || locked)
        return false;
    // A press on the centre square is refused here because hitTest claims it.
    const int i = handleIndexAt(p);
    return i >= 0 && i != centreHandle();
}

QRectF KvCircleBase::boundingRect() const
{
    QPointF c;
    double d = 0;
    // A three-point circle of diameter 0 comes from collinear points and has no square; the other
    // two kinds keep a zero-size square at their centre.
    if (!circle(&c, &d) || (type == Shape3PtCircle && !(d > 0)))
        return QRectF();
    return QRectF(c.x() - d / 2, c.y() - d / 2, d, d);
}

QRegion KvCircleBase::outlinePath(int t) const
{
    const QRectF square = boundingRect();
    // isNull is also true for a zero-size square, so both cases take the ring around the centre
    // point, and a collapsed circle gets its outline there.
    if (square.isNull())
        return ShapeGeometry::ringRegion(QRectF(centrePoint(), QSizeF(0, 0)), t);
    return ShapeGeometry::ringRegion(square, t);
}

double KvCircleBase::radius() const
{
    QPointF c;
    double d = 0;
    return circle(&c, &d) ? d : -1.0;
}

double KvCircleBase::perimeter() const
{
    const double d = radius();
    // d is a diameter: centre (0, 0) and rim (3, 4) give d = 10, so 10 * piPrime here and 25 *
    // piPrime as area.
    return d < 0 ? -1.0 : piPrime * d;
}

double KvCircleBase::area() const
{
    const double d = radius();
    return d < 0 ? -1.0 : piPrime * (d / 2) * (d / 2);
}

QVector<KvShape::LabelRow> KvCircleBase::labelRows() const
{
    QVector<LabelRow> rows;
    if (!complete())
        return rows;
    if (shownBits & BitArea)
        rows.append({KindArea, 0});
    if (shownBits & BitPerimeter)
        rows.append({KindPerimeter, 0});
    if (shownBits & BitRadius)
        rows.append({KindRadius, 0});
    return rows;
}

void KvCircleBase::drawRound(QPainter *painter) const
{
    QPointF c;
    double d = 0;
    if (circle(&c, &d))
        drawCircle(painter, c, d / 2);
}

void KvCircleBase::drawDiameter(QPainter *painter, QPointF a, QPointF b) const
{
    if (!(shownBits & BitRadius))
        return;
    const QPen solid = painter->pen();
    painter->setPen(dashedPen(solid));
    drawSegment(painter, a, b);
    painter->setPen(solid);
}

QRectF KvCircleBase::paintBounds() const
{
    if (points.isEmpty())
        return QRectF(0, 0, 0, 0);
    // The points are spanned first, so an unfinished circle, which has no square yet, still covers
    // what was clicked.
    QRectF drawn = ShapeGeometry::pointSpan(points);
    const QRectF square = boundingRect();
    if (!square.isNull()) {
        if (square.width() > ShapeGeometry::largeCircle)
            return QRectF(); // drawn as arcs, wherever they pass
        drawn = drawn.united(square);
    }
    return paintBoundsAround(drawn);
}

// ---- centre and rim ----

KvCircle::KvCircle() : KvCircleBase(ShapeCircle, 2) {}

bool KvCircle::circle(QPointF *c, double *d) const
{
    if (points.size() < 2)
        return false;
    *c = points.at(0);
    *d = 2 * ShapeGeometry::distance(points.at(0), points.at(1));
    return true;
}

QPointF KvCircle::labelAnchor() const
{
    return points.size() == 2 ? points.at(0) : QPointF();
}

void KvCircle::drawMeasure(QPainter *painter)
{
    if (!complete())
        return;
    drawRound(painter);
    const QPointF p0 = points.at(0), p1 = points.at(1);
    // 2 * p0 - p1 is the rim point mirrored in the centre: centre (10, 10) and rim (13, 14) give
    // (7, 6).
    drawDiameter(painter, 2 * p0 - p1, p1);
    drawLabelRows(painter);
}

// ---- two ends of a diameter ----

Kv2PtCircle::Kv2PtCircle() : KvCircleBase(Shape2PtCircle, 2) {}

bool Kv2PtCircle::circle(QPointF *c, double *d) const
{
    if (points.size() < 2)
        return false;
    *c = (points.at(0) + points.at(1)) / 2;
    *d = ShapeGeometry::distance(points.at(0), points.at(1));
    return true;
}

QPointF Kv2PtCircle::centrePoint() const
{
    return points.size() >= 2 ? (points.at(0) + points.at(1)) / 2 : QPointF();
}

QList<QRectF> Kv2PtCircle::updateHandles()
{
    // The base class lists the point handles first; the centre must follow them, because
    // centreHandle() expects it at index 2.
    KvShape::updateHandles();
    if (points.size() == 2)
        handles.append(handleRectAt(centrePoint()));
    return handles;
}

QPointF Kv2PtCircle::labelAnchor() const
{
    return points.size() >= 2 ? centrePoint() : QPointF();
}

void Kv2PtCircle::drawMeasure(QPainter *painter)
{
    if (!complete())
        return;
    drawRound(painter);
    drawDiameter(painter, points.at(0), points.at(1));
    drawLabelRows(painter);
}

// ---- three points on the circle ----

Kv3PtCircle::Kv3PtCircle() : KvCircleBase(Shape3PtCircle, 3) {}

bool Kv3PtCircle::circle(QPointF *c, double *d) const
{
    if (points.size() < 3)
        return false;
    *c = ShapeGeometry::circumcenter(points.at(0), points.at(1), points.at(2));
    *d = 2 * ShapeGeometry::distance(points.at(0), *c);
    return true;
}

QPointF Kv3PtCircle::centrePoint() const
{
    QPointF c;
    double d = 0;
    return circle(&c, &d) ? c : QPointF();
}

QList<QRectF> Kv3PtCircle::updateHandles()
{
    KvShape::updateHandles();
    // With three points the centre handle lands at index 3, as centreHandle() says; with fewer
    // there is no centre to mark.
    if (points.size() == 3)
        handles.append(handleRectAt(centrePoint()));
    return handles;
}

QPointF Kv3PtCircle::labelAnchor() const
{
    return points.size() >= 3 ? points.at(0) : QPointF();
}

void Kv3PtCircle::drawMeasure(QPainter *painter)
{
    const QPointF off = paintOffset();
    if (points.size() == 2) {
        // The preview while the third point is missing.
        painter->drawLine(points.at(0) + off, points.at(1) + off);
        return;
    }
    if (!complete())
        return;
    const QRectF square = boundingRect();
    // Collinear points have no circle to draw, though the diameter line and the labels still
    // follow.
    if (square.width() != 0 || square.height() != 0)
        drawRound(painter);
    const QPointF c = centrePoint(), p2 = points.at(2);
    drawDiameter(painter, 2 * c - p2, p2);
    drawLabelRows(painter);
}
