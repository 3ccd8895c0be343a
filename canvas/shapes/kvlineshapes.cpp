/*
 * Measures the length between two points and draws the line with its label, in variants that hold
 * the line level or upright, leave it free or add an arrow head. The base class does the measuring
 * and the plain drawing; the variants change how setPoint stores a point and which area counts as
 * a hit. The arrow also keeps two wing ends, rebuilt when a point is set while it has two points.
 * drawLabel comes last in a drawing, since it changes the painter's pen and antialiasing.
 */
#include "canvas/shapes/kvlineshapes.h"

#include "canvas/shapes/shapegeometry.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

// ---- common line behaviour ----

KvLineBase::KvLineBase(int type) : KvShape(type)
{
    availableBits = BitLength;
    shownBits = BitLength;
}

QString KvLineBase::labelText() const
{
    return labelLine(KindLength, 0);
}

QRectF KvLineBase::labelRect() const
{
    if (points.size() != 2 || !(shownBits & BitLength))
        return QRectF();
    return wholePixelRect(labelLineRect(labelText(), 0));
}

QPointF KvLineBase::labelAnchor() const
{
    return points.size() == 2 ? (points.at(0) + points.at(1)) / 2.0 : QPointF();
}

QRegion KvLineBase::outlinePath(int tolerance) const
{
    if (points.size() < 2)
        return QRegion();
    return lineHitRegion(points.at(0), points.at(1), tolerance);
}

double KvLineBase::length() const
{
    // Exactly two points count here, so -1 stands for an unfinished line and 0 for two equal
    // points.
    if (points.size() != 2)
        return -1.0;
    const QPointF d = points.at(1) - points.at(0);
    return std::sqrt(d.x() * d.x() + d.y() * d.y());
}

QPointF KvLineBase::startPoint() const
{
    return points.isEmpty() ? QPointF() : points.at(0);
}
QPointF KvLineBase::endPoint() const
{
    return points.size() >= 2 ? points.at(1) : QPointF();
}

void KvLineBase::drawLabel(QPainter *painter)
{
    // Antialiasing goes off even when the label is hidden, so nothing that needs smooth edges may
    // be drawn after this call.
    painter->setRenderHint(QPainter::Antialiasing, false);
    if (!(shownBits & BitLength))
        return;
    painter->setPen(labelColor);
    drawLabelText(painter, cachedLabelRect(), cachedLabelText());
}

void KvLineBase::drawMeasure(QPainter *painter)
{
    if (points.size() != 2)
        return;
    const QPointF off = paintOffset();
    painter->drawLine(points.at(0) + off, points.at(1) + off);
    drawLabel(painter);
}

bool KvLineBase::drawsWithPenOnly() const
{
    return isPlainLine();
}

QRectF KvLineBase::paintBounds() const
{
    // The same test as in drawsWithPenOnly(): bounds are given only for the lines that it reports
    // as pen-only.
    if (!isPlainLine())
        return QRectF();
    if (points.isEmpty())
        return QRectF(0, 0, 0, 0);
    // Lines and arrow head.
    return paintBoundsAround(ShapeGeometry::pointSpan(points, decorationPoints));
}

// ---- horizontal and vertical lines ----

KvHLine::KvHLine() : KvLineBase(ShapeHLine) {}

bool KvHLine::hitTest(QPointF p)
{
    // A band 4 pixels above and below; hidden and locked lines are not hit, as for
    // every other shape.
    if (!visible || locked || points.size() < 2)
        return false;
    // normalized() orders the corners of a line drawn leftwards: (90, 50) to (10, 50) is hit for x
    // 10 to 90 and y 46 to 54.
    return QRectF(QPointF(points.at(0).x(), points.at(0).y() - 4),
                  QPointF(points.at(1).x(), points.at(1).y() + 4))
        .normalized()
        .contains(p);
}

void KvHLine::setPoint(int index, QPointF p)
{
    if (index < 0 || index > points.size())
        return;
    // The first point sets the height and later ones only bring their x, which keeps the line
    // level: (10, 50) and then (90, 57) are stored as (10, 50) and (90, 50).
    if (index == points.size()) {
        points.append(index == 0 ? p : QPointF(p.x(), points.at(0).y()));
    } else {
        points[index].setX(p.x());
    }
    geometryChanged();
}

KvVLine::KvVLine() : KvLineBase(ShapeVLine) {}

bool KvVLine::hitTest(QPointF p)
{
    if (!visible || locked || points.size() < 2)
        return false;
    return QRectF(QPointF(points.at(0).x() - 4, points.at(0).y()),
                  QPointF(points.at(1).x() + 4, points.at(1).y()))
        .normalized()
        .contains(p);
}

void KvVLine::setPoint(int index, QPointF p)
{
    if (index < 0 || index > points.size())
        return;
    if (index == points.size()) {
        points.append(index == 0 ? p : QPointF(points.at(0).x(), p.y()));
    } else {
        // Moving either end of an upright line changes its y alone; taking over x here would tilt
        // the line.
        points[index].setY(p.y());
    }
    geometryChanged();
}

// ---- free line ----

KvArbLine::KvArbLine() : KvLineBase(ShapeArbLine) {}

bool KvArbLine::hitTest(QPointF p)
{
    return points.size() >= 2 && KvShape::hitTest(p);
}

// ---- arrow ----

KvArrow::KvArrow() : KvLineBase(ShapeArrow) {}

bool KvArrow::hitTest(QPointF p)
{
    return points.size() >= 2 && KvShape::hitTest(p);
}

void KvArrow::setPoint(int index, QPointF p)
{
    if (index < 0 || index > points.size())
        return;
    // The point must be stored before the wings are rebuilt, as updateDecorations reads it from
    // the list.
    KvShape::setPoint(index, p);
    if (points.size() == 2)
        updateDecorations();
}

QRegion KvArrow::outlinePath(int tolerance) const
{
    // Without both wing ends the outline is that of the bare line.
    if (points.size() != 2 || decorationPoints.size() != 2)
        return KvLineBase::outlinePath(tolerance);
    const QPointF tip = points.at(1);
    return lineHitRegion(points.at(0), tip, tolerance)
        .united(lineHitRegion(tip, decorationPoints.at(0), tolerance))
        .united(lineHitRegion(tip, decorationPoints.at(1), tolerance));
}

void KvArrow::updateDecorations()
{
    if (points.size() != 2)
        return;
    QPointF a, b;
    ShapeGeometry::arrowWings(points.at(0), points.at(1), 24.0, 15.84, &a, &b);
    decorationPoints.clear();
    decorationPoints << a << b;
    geometryChanged();
}

void KvArrow::drawMeasure(QPainter *painter)
{
    const QPointF off = paintOffset();
    if (points.size() == 1) {
        // A zero-length line marks the first point while the second is missing.
        painter->drawLine(points.at(0) + off, points.at(0) + off);
        return;
    }
    if (points.size() != 2)
        return;
    const QPointF tip = points.at(1) + off;
    painter->drawLine(points.at(0) + off, tip);
    if (decorationPoints.size() == 2) {
        painter->drawLine(tip, decorationPoints.at(0) + off);
        painter->drawLine(tip, decorationPoints.at(1) + off);
    }
    drawLabel(painter);
}
