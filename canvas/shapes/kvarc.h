#pragma once

#include "canvas/shapes/kvshape.h"

// Arc from P0 through P1 to P2 on the circle through the three points; measures the
// arc length, the swept angle and the circle's diameter (reported by radius(), as
// for the circles). Three points on one line (or two coinciding) make no circle:
// such an arc reports -1 for its values, shows no label and is hit along the
// segments between its points.
class KvArc : public KvShape
{
public:
    KvArc();
    KvShape *clone() const override { return new KvArc(*this); }
    bool hitTest(QPointF p) override;
    QRectF boundingRect() const override;
    QPointF labelAnchor() const override;
    QRegion outlinePath(int tolerance) const override;
    double length() const override;
    double angle() const override;
    double radius() const override;
    void drawMeasure(QPainter *painter) override;
    QRectF paintBounds() const override;
    bool drawsWithPenOnly() const override { return true; }

    // The circumcentre of three points, without a collinearity guard.
    static QPointF arcCenter(QPointF a, QPointF b, QPointF c);
    // Direction of p seen from c in degrees, counter-clockwise on screen.
    static double directionAngle(QPointF p, QPointF c);
    // Start and end angle of the arc from p0 through p1 to p2: end - start lies in
    // 0..360 and end may reach 720.
    static void sweepAngles(QPointF p0, QPointF p1, QPointF p2, double *start, double *end);
    // Whether the three points make a circle.
    bool makesArc() const;

protected:
    KvArc(const KvArc &other) = default;
    QVector<LabelRow> labelRows() const override;

private:
    // Centre, radius and sweep of a complete arc that makesArc.
    struct Sweep
    {
        QPointF c;
        double r = 0;
        double start = 0;
        double end = 0;
    };
    bool sweep(Sweep *s) const;
};
