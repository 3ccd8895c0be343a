/*
 * Turns the clicked points of rectangles, ellipses and polygons into measured values, hit
 * outlines, label rows and drawings. Every value is computed afresh from the points on each call
 * and is -1 while there are fewer than two of them. drawMeasure draws the figure first and the
 * label rows last; labelRows picks the rows by shownBits. The box shapes share handles and label
 * position through their base class, while the polygon treats its vertex list as a closed ring.
 */
#include "canvas/shapes/kvareashapes.h"

#include "canvas/shapes/shapegeometry.h"

#include <QPainter>

#include <cmath>

using ShapeGeometry::piPrime;

// ---- box shapes ----

bool KvBoxBase::hitTest(QPointF p)
{
    return points.size() >= 2 && KvShape::hitTest(p);
}

QList<QRectF> KvBoxBase::updateHandles()
{
    handles = complete() ? boxHandles(points.at(0), points.at(1)) : QList<QRectF>();
    return handles;
}

QPointF KvBoxBase::upperEdgeMiddle() const
{
    if (!complete())
        return QPointF();
    // The corners may come in any order, so the upper edge is the smaller y, as y grows downwards:
    // (10, 50) and (30, 20) give (20, 20).
    return QPointF((points.at(0).x() + points.at(1).x()) / 2,
                   std::min(points.at(0).y(), points.at(1).y()));
}

QRectF KvBoxBase::paintBounds() const
{
    return paintBoundsAround(boundingRect());
}

// ---- rectangle ----

KvRect::KvRect() : KvBoxBase(ShapeRect)
{
    availableBits = BitPerimeter | BitArea | BitWidth;
    shownBits = BitWidth;
}

QPointF KvRect::labelAnchor() const
{
    return upperEdgeMiddle();
}

QVector<KvShape::LabelRow> KvRect::labelRows() const
{
    QVector<LabelRow> rows;
    if (!complete())
        return rows;
    if (shownBits & BitArea)
        rows.append({KindArea, 0});
    if (shownBits & BitPerimeter)
        rows.append({KindPerimeter, 0});
    // Either bit brings both side rows, so the default BitWidth alone shows width and length.
    if (shownBits & (BitWidth | BitLength)) {
        rows.append({KindWidth, 0});
        rows.append({KindLength, 0});
    }
    return rows;
}

QRegion KvRect::outlinePath(int t) const
{
    if (points.size() < 2)
        return QRegion();
    // A ring of width 2t along the edges; the inside is not part of it.
    const QRect outer = ShapeGeometry::wholeRect(boundingRect().adjusted(-t, -t, t, t));
    QRegion ring(outer);
    // The outer box already grew by t, so shrinking it by 2t puts the hole t inside the edges: a
    // 100 by 50 box with t = 3 gives 106 by 56 outside and 94 by 44 inside. A box no wider or no
    // higher than 2t leaves no hole and stays solid.
    const QRect inner = outer.adjusted(2 * t, 2 * t, -2 * t, -2 * t);
    if (inner.width() > 0 && inner.height() > 0)
        ring -= QRegion(inner);
    return ring;
}

double KvRect::length() const
{
    return points.size() >= 2 ? std::fabs(points.first().x() - points.last().x()) : -1.0;
}

double KvRect::height() const
{
    return points.size() >= 2 ? std::fabs(points.first().y() - points.last().y()) : -1.0;
}

QPointF KvRect::startPoint() const
{
    return points.isEmpty() ? QPointF() : points.at(0);
}

QPointF KvRect::endPoint() const
{
    return points.size() >= 2 ? points.at(1) : QPointF();
}

double KvRect::perimeter() const
{
    return points.size() >= 2 ? 2 * (length() + height()) : -1.0;
}

double KvRect::area() const
{
    // The check is repeated here because length() and height() both return -1 without a second
    // corner, and their product would pass as an area of 1.
    return points.size() >= 2 ? length() * height() : -1.0;
}

void KvRect::drawMeasure(QPainter *painter)
{
    if (!complete())
        return;
    painter->drawRect(boundingRect().translated(paintOffset()));
    drawLabelRows(painter);
}

// ---- ellipse ----

KvEllipse::KvEllipse() : KvBoxBase(ShapeEllipse)
{
    availableBits = BitAxes;
    shownBits = BitAxes;
}

QPointF KvEllipse::labelAnchor() const
{
    return upperEdgeMiddle();
}

QVector<KvShape::LabelRow> KvEllipse::labelRows() const
{
    if (!complete() || !(shownBits & BitAxes))
        return {};
    return {{KindAxisB, 0}, {KindAxisA, 0}};
}

QRegion KvEllipse::outlinePath(int t) const
{
    if (points.size() < 2)
        return QRegion();
    return ShapeGeometry::ringRegion(boundingRect(), t);
}

double KvEllipse::axisA() const
{
    if (points.size() < 2)
        return -1.0;
    // Axis A is the longer side whichever way the box lies, so axisA() >= axisB() holds.
    return std::max(std::fabs(points.at(0).x() - points.at(1).x()),
                    std::fabs(points.at(0).y() - points.at(1).y()));
}

double KvEllipse::axisB() const
{
    if (points.size() < 2)
        return -1.0;
    return std::min(std::fabs(points.at(0).x() - points.at(1).x()),
                    std::fabs(points.at(0).y() - points.at(1).y()));
}

double KvEllipse::area() const
{
    // Half axes times pi: axes of 10 and 6 give 5 * 3 * piPrime, that is 15 * piPrime.
    return points.size() >= 2 ? axisB() * 0.5 * axisA() * 0.5 * piPrime : -1.0;
}

double KvEllipse::perimeter() const
{
    if (points.size() < 2)
        return -1.0;
    // Ramanujan's second approximation, within 0.05 % of the true perimeter for
    // every ratio of the axes; an ellipse of two coincident points has none.
    const double a = axisA() / 2, b = axisB() / 2;
    // Without this return lambda would be 0 / 0.
    if (!(a + b > 0))
        return 0.0;
    // lambda runs from 0 for a circle to 1 for a flat ellipse, so q is at most 3 and the root
    // below stays real. Half axes 5 and 3 give lambda = 0.25, q = 0.1875 and a perimeter of about
    // 8.1255 * piPrime.
    const double lambda = (a - b) / (a + b);
    const double q = 3 * lambda * lambda;
    return piPrime * (a + b) * (1 + q / (10 + std::sqrt(4 - q)));
}

void KvEllipse::drawMeasure(QPainter *painter)
{
    if (!complete())
        return;
    const QPointF off = paintOffset();
    drawEllipseIn(painter, boundingRect());
    if (shownBits & BitAxes) {
        const QPointF p0 = points.at(0) + off, p1 = points.at(1) + off;
        const double xm = (p0.x() + p1.x()) / 2, ym = (p0.y() + p1.y()) / 2;
        const QPen solid = painter->pen();
        painter->setPen(dashedPen(solid));
        drawSegment(painter, QPointF(xm, p0.y()) - off, QPointF(xm, p1.y()) - off);
        drawSegment(painter, QPointF(p0.x(), ym) - off, QPointF(p1.x(), ym) - off);
        painter->setPen(solid);
    }
    drawLabelRows(painter);
}

// ---- polygon ----

KvPolygon::KvPolygon() : KvShape(ShapePolygon)
{
    availableBits = BitPerimeter | BitArea;
    shownBits = BitPerimeter | BitArea;
}

bool KvPolygon::hitTest(QPointF p)
{
    return points.size() >= 2 && KvShape::hitTest(p);
}

QPointF KvPolygon::labelAnchor() const
{
    return points.size() >= 2 ? points.first() : QPointF();
}

QVector<KvShape::LabelRow> KvPolygon::labelRows() const
{
    QVector<LabelRow> rows;
    if (points.size() < 2)
        return rows;
    if (shownBits & BitArea)
        rows.append({KindArea, 0});
    if (shownBits & BitPerimeter)
        rows.append({KindPerimeter, 0});
    return rows;
}

QRegion KvPolygon::outlinePath(int t) const
{
    if (points.size() < 2)
        return QRegion();
    QVector<QRegion> edges;
    edges.reserve(points.size());
    for (int i = 0; i < points.size(); ++i)
        edges << lineHitRegion(points.at(i), points.at((i + 1) % points.size()), t);
    return ShapeGeometry::unite(edges);
}

double KvPolygon::perimeter() const
{
    if (points.size() < 2)
        return -1.0;
    double sum = 0;
    // The closing edge counts too, so two vertices give the way there and back: (0, 0) and (3, 4)
    // measure 10, not 5.
    for (int i = 0; i < points.size(); ++i)
        sum += ShapeGeometry::distance(points.at(i), points.at((i + 1) % points.size()));
    return sum;
}

double KvPolygon::area() const
{
    if (points.size() < 2)
        return -1.0;
    // Shoelace formula: each edge adds twice the signed area of its triangle with the origin. (0,
    // 0), (4, 0), (4, 3) sum to 12, hence an area of 6.
    double twice = 0;
    for (int i = 0; i < points.size(); ++i) {
        const QPointF a = points.at(i), b = points.at((i + 1) % points.size());
        twice += a.x() * b.y() - b.x() * a.y();
    }
    // The sign only tells which way round the vertices were clicked, so it is dropped.
    return std::fabs(twice) / 2;
}

void KvPolygon::drawMeasure(QPainter *painter)
{
    if (points.size() < 2)
        return;
    painter->drawPolygon(QPolygonF(points.toVector()).translated(paintOffset()));
    drawLabelRows(painter);
}

QRectF KvPolygon::paintBounds() const
{
    return paintBoundsAround(boundingRect());
}
