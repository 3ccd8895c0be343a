/*
 * Gives the marker lines a hit band, three handles, an outline and a drawing in common; the two
 * kinds differ in the band they pass to inBand and in the one coordinate that move changes.
 */
#include "canvas/shapes/kvcrosslines.h"

#include "canvas/shapes/shapegeometry.h"

#include <QPainter>

bool KvCrossLine::inBand(QPointF p, QPointF across) const
{
    // Hidden and locked lines are not hit, as for every other shape.
    if (!visible || locked || points.size() < 2)
        return false;
    // normalized() orders the corners, as P1 may lie left of or above P0. A level line from (200,
    // 100) to (0, 100) with across (0, 4) is hit for x 0 to 200 and y 96 to 104.
    return QRectF(points.at(0) - across, points.at(1) + across).normalized().contains(p);
}

QList<QRectF> KvCrossLine::updateHandles()
{
    handles.clear();
    if (points.size() >= 2)
        handles << handleRectAt(points.at(0)) << handleRectAt(points.at(1))
                << handleRectAt((points.at(0) + points.at(1)) / 2);
    return handles;
}

QRegion KvCrossLine::outlinePath(int t) const
{
    return points.size() >= 2 ? lineHitRegion(points.at(0), points.at(1), t) : QRegion();
}

void KvCrossLine::drawMeasure(QPainter *painter)
{
    if (points.size() < 2)
        return;
    const QPointF off = paintOffset();
    painter->drawLine(points.at(1) + off, points.at(0) + off);
}

QRectF KvCrossLine::paintBounds() const
{
    return points.isEmpty() ? QRectF(0, 0, 0, 0)
                            : paintBoundsAround(ShapeGeometry::pointSpan(points));
}

void KvCrossHLine::move(QPointF delta)
{
    // Along y only, without clamping to the image.
    for (QPointF &p : points)
        p.ry() += delta.y();
    geometryChanged();
}

void KvCrossVLine::move(QPointF delta)
{
    // Along x only; the y part of delta is dropped.
    for (QPointF &p : points)
        p.rx() += delta.x();
    geometryChanged();
}
