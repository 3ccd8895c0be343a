#pragma once

#include "canvas/shapes/kvshape.h"

// Calibration line: the two-point line the calibration dialog measures, with
// dashed ticks across both ends (decorations D0, D1 at P0 and D2, D3 at P1) and its
// length in pixels as label. The manager keeps it apart from the shape list while
// a calibration is in progress.
class KvCalibrationShape : public KvShape
{
public:
    KvCalibrationShape();
    KvShape *clone() const override { return new KvCalibrationShape(*this); }
    bool hitTest(QPointF p) override;
    void setPoint(int index, QPointF p) override;
    QPointF labelAnchor() const override;
    QRegion outlinePath(int tolerance) const override;
    double length() const override;
    void updateDecorations() override;
    void drawMeasure(QPainter *painter) override;
    QRectF paintBounds() const override;
    bool drawsWithPenOnly() const override { return true; }

protected:
    KvCalibrationShape(const KvCalibrationShape &other) = default;
    QString labelTextForCache() const override;
};
