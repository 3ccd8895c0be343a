#pragma once

#include "canvas/shapes/kvshape.h"

// Free-hand curve: the polyline of the points recorded while the mouse button is
// held; measures its length. Its handles only mark its ends, it is moved as a
// whole. Its outline also runs along the chord from the last point to the first.
class KvCurve : public KvShape
{
public:
    KvCurve();
    KvShape *clone() const override { return new KvCurve(*this); }
    bool hitTest(QPointF p) override;
    bool hitHandle(QPointF) const override { return false; }
    QList<QRectF> updateHandles() override;
    QPointF labelAnchor() const override;
    QRegion outlinePath(int tolerance) const override;
    double length() const override;
    void drawMeasure(QPainter *painter) override;
    QRectF paintBounds() const override;
    bool drawsWithPenOnly() const override { return true; }

protected:
    KvCurve(const KvCurve &other) = default;
    QVector<LabelRow> labelRows() const override;
};
