/*
 * Measures and draws a polyline through the recorded points in their order. Length and drawing
 * stop at the last point, while the hit outline goes on along the chord back to the first. The
 * line itself appears from two points on, and so do its label and its hits.
 */
#include "canvas/shapes/kvcurve.h"

#include "canvas/shapes/shapegeometry.h"

#include <QPainter>

KvCurve::KvCurve() : KvShape(ShapeCurve)
{
    availableBits = BitLength;
    shownBits = BitLength;
}

bool KvCurve::hitTest(QPointF p)
{
    return points.size() >= 2 && KvShape::hitTest(p);
}

QList<QRectF> KvCurve::updateHandles()
{
    handles.clear();
    if (!points.isEmpty())
        handles << handleRectAt(points.first());
    if (points.size() >= 2)
        handles << handleRectAt(points.last());
    return handles;
}

QPointF KvCurve::labelAnchor() const
{
    return points.size() >= 2 ? points.first() : QPointF();
}

QVector<KvShape::LabelRow> KvCurve::labelRows() const
{
    if (points.size() < 2 || !(shownBits & BitLength))
        return {};
    return {{KindLength, 0}};
}

QRegion KvCurve::outlinePath(int t) const
{
    if (points.size() < 2)
        return QRegion();
    QVector<QRegion> segments;
    segments.reserve(points.size());
    for (int i = 0; i < points.size(); ++i)
        segments << lineHitRegion(points.at(i), points.at((i + 1) % points.size()), t);
    return ShapeGeometry::unite(segments);
}

double KvCurve::length() const
{
    // Without a pair of points the sum stays 0, so an empty curve reports 0 and not -1. (0, 0),
    // (3, 4), (3, 10) give 5 + 6 = 11.
    double sum = 0;
    for (int i = 0; i + 1 < points.size(); ++i)
        sum += ShapeGeometry::distance(points.at(i), points.at(i + 1));
    return sum;
}

void KvCurve::drawMeasure(QPainter *painter)
{
    if (points.size() < 2)
        return;
    const QPointF off = paintOffset();
    QVector<QLineF> lines;
    // The early return above keeps this count at 1 or more.
    lines.reserve(points.size() - 1);
    for (int i = 0; i + 1 < points.size(); ++i)
        lines << QLineF(points.at(i) + off, points.at(i + 1) + off);
    painter->drawLines(lines);
    // The curve's label keeps antialiasing on.
    drawLabelRows(painter, true);
}

QRectF KvCurve::paintBounds() const
{
    return points.isEmpty() ? QRectF(0, 0, 0, 0) : paintBoundsAround(boundingRect());
}
