/*
 * Draws a horizontal bar with a tick at each end around one centre point and labels it with its
 * length. The length is kept apart from the points: setBar sets the size, setPoint or a move sets
 * the place, and both ways recompute the four tick ends through updateDecorations. Painting,
 * bounds and hit region read those ends and stay empty until they exist. The label skips the row
 * mechanism of KvShape and goes through labelTextForCache and barLabelRect.
 */
#include "canvas/shapes/kvscalebar.h"

#include "canvas/shapes/shapegeometry.h"

#include <QPainter>

#include <cmath>

KvScaleBar::KvScaleBar() : KvShape(ShapeScaleBar)
{
    availableBits = BitLength;
    shownBits = BitLength;
}

void KvScaleBar::setBar(double lengthPx, double unitFactor)
{
    // NaN and infinity become 0, because std::clamp cannot bring NaN into range.
    m_length = std::isfinite(lengthPx) ? std::clamp(lengthPx, 0.0, ShapeGeometry::coordLimit) : 0.0;
    m_factor = unitFactor;
    updateDecorations();
    geometryChanged();
}

bool KvScaleBar::hitTest(QPointF p)
{
    return !points.isEmpty() && KvShape::hitTest(p);
}

void KvScaleBar::setPoint(int index, QPointF p)
{
    if (index < 0 || index > points.size())
        return;
    KvShape::setPoint(index, p);
    // The base class stores the point but leaves the tick ends where they were.
    updateDecorations();
}

void KvScaleBar::updateDecorations()
{
    if (points.isEmpty())
        return;
    const QPointF c = points.first();
    const double h = m_length / 2;
    // Centre (100, 50) with length 40 gives ticks at x 80 and 120, from y 38 to 62.
    decorationPoints = {QPointF(c.x() - h, c.y() - 12), QPointF(c.x() - h, c.y() + 12),
                        QPointF(c.x() + h, c.y() - 12), QPointF(c.x() + h, c.y() + 12)};
}

QRectF KvScaleBar::boundingRect() const
{
    if (decorationPoints.size() != 4)
        return QRectF();
    return QRectF(decorationPoints.at(0), decorationPoints.at(3));
}

QList<QRectF> KvScaleBar::updateHandles()
{
    // Left empty, so selecting the bar paints no handle squares.
    handles.clear();
    return handles;
}

QPointF KvScaleBar::labelAnchor() const
{
    return points.size() == 1 ? points.first() : QPointF();
}

QRegion KvScaleBar::outlinePath(int t) const
{
    if (points.size() != 1 || decorationPoints.size() != 4)
        return QRegion();
    const QPointF c = points.first();
    const double h = m_length / 2;
    return lineHitRegion(QPointF(c.x() - h, c.y()), QPointF(c.x() + h, c.y()), t) +
           lineHitRegion(decorationPoints.at(0), decorationPoints.at(1), t) +
           lineHitRegion(decorationPoints.at(2), decorationPoints.at(3), t);
}

QString KvScaleBar::labelTextForCache() const
{
    return labelLine(KindLength, 0);
}

QRectF KvScaleBar::barLabelRect(const QString &text) const
{
    return labelLineRect(text, 0).adjusted(0, -5, 0, 0);
}

void KvScaleBar::drawMeasure(QPainter *painter)
{
    if (points.size() != 1 || decorationPoints.size() != 4)
        return;
    const QPointF off = paintOffset();
    const QPointF c = points.first();
    const double h = m_length / 2;
    painter->drawLine(QPointF(c.x() - h, c.y()) + off, QPointF(c.x() + h, c.y()) + off);
    painter->drawLine(decorationPoints.at(0) + off, decorationPoints.at(1) + off);
    painter->drawLine(decorationPoints.at(2) + off, decorationPoints.at(3) + off);
    painter->setRenderHint(QPainter::Antialiasing, false);
    if (!(shownBits & BitLength))
        return;
    painter->setPen(labelColor);
    const QString text = cachedLabelText();
    drawLabelText(painter, barLabelRect(text), text);
}

QRectF KvScaleBar::paintBounds() const
{
    if (points.size() != 1 || decorationPoints.size() != 4)
        return QRectF(0, 0, 0, 0);
    QRectF drawn = boundingRect();
    if (shownBits & BitLength) {
        // The bar has no label rows, so paintBoundsAround finds an empty label rectangle and the
        // text must be added here.
        const QRectF label = barLabelRect(labelLine(KindLength, 0));
        const double m = std::max(2.0, label.height() / 4.0);
        drawn = drawn.united(label.adjusted(-m, -m, m, m));
    }
    return paintBoundsAround(drawn);
}
