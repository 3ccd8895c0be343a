/*
 * Keeps a two-point line and the cross ticks derived from it in step, and turns them into a
 * length, a hit outline and a drawing. setPoint stores the point first and then has
 * updateDecorations rebuild the four tick ends; the outline and the drawing need both lists
 * complete and give nothing before that.
 */
#include "canvas/shapes/kvcalibrationshape.h"

#include "canvas/shapes/shapegeometry.h"

#include <QPainter>

#include <cmath>

KvCalibrationShape::KvCalibrationShape() : KvShape(ShapeCalibration) {}

bool KvCalibrationShape::hitTest(QPointF p)
{
    return points.size() >= 2 && KvShape::hitTest(p);
}

void KvCalibrationShape::setPoint(int index, QPointF p)
{
    if (index < 0 || index > points.size())
        return;
    KvShape::setPoint(index, p);
    if (points.size() == 2)
        updateDecorations();
}

void KvCalibrationShape::updateDecorations()
{
    if (points.size() != 2)
        return;
    const QPointF p0 = points.at(0), p1 = points.at(1);
    // Ticks of half-length 30 across the line at both ends.
    if (std::fabs(p0.x() - p1.x()) < 1e-6) {
        // The slope of a vertical line would divide by zero, so its ticks are set directly, level
        // across it.
        decorationPoints = {p0 - QPointF(30, 0), p0 + QPointF(30, 0), p1 - QPointF(30, 0),
                            p1 + QPointF(30, 0)};
    } else {
        const double theta = std::atan((p0.y() - p1.y()) / (p0.x() - p1.x()));
        // d is 30 long and at right angles to the line direction (cos theta, sin theta). A level
        // line has theta = 0 and d = (0, -30), so its ticks run straight up and down.
        const QPointF d(30 * std::sin(theta), -30 * std::cos(theta));
        decorationPoints = {p0 - d, p0 + d, p1 - d, p1 + d};
    }
    geometryChanged();
}

double KvCalibrationShape::length() const
{
    return points.size() == 2 ? ShapeGeometry::distance(points.at(0), points.at(1)) : -1.0;
}

QPointF KvCalibrationShape::labelAnchor() const
{
    return points.size() == 2 ? (points.at(0) + points.at(1)) / 2 : QPointF();
}

QRegion KvCalibrationShape::outlinePath(int t) const
{
    if (points.size() != 2 || decorationPoints.size() != 4)
        return QRegion();
    return lineHitRegion(points.at(0), points.at(1), t) +
           lineHitRegion(decorationPoints.at(0), decorationPoints.at(1), t) +
           lineHitRegion(decorationPoints.at(2), decorationPoints.at(3), t);
}

QString KvCalibrationShape::labelTextForCache() const
{
    // Always in pixels, whatever unit the measure bar shows.
    return QString::number(length(), 'f', 2) + QStringLiteral(" px");
}

void KvCalibrationShape::drawMeasure(QPainter *painter)
{
    if (points.size() != 2 || decorationPoints.size() != 4)
        return;
    const QPointF off = paintOffset();
    painter->drawLine(points.at(0) + off, points.at(1) + off);
    const QPen solid = painter->pen();
    painter->setPen(dashedPen(solid));
    painter->drawLine(decorationPoints.at(0) + off, decorationPoints.at(1) + off);
    painter->drawLine(decorationPoints.at(2) + off, decorationPoints.at(3) + off);
    // Antialiasing is turned off after the lines, so that only the label is affected.
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(labelColor);
    const QString text = cachedLabelText();
    drawLabelText(painter, labelLineRect(text, 0), text);
}

QRectF KvCalibrationShape::paintBounds() const
{
    if (points.size() != 2)
        return QRectF(0, 0, 0, 0);
    QRectF drawn = ShapeGeometry::pointSpan(points, decorationPoints);
    const QRectF label = labelLineRect(labelTextForCache(), 0);
    // The margin is a quarter of the text height but at least 2: a label 20 high gets 5, one 6
    // high gets 2.
    const double m = std::max(2.0, label.height() / 4.0);
    return paintBoundsAround(drawn.united(label.adjusted(-m, -m, m, m)));
}
