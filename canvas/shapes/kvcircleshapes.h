#pragma once

#include "canvas/shapes/kvshape.h"

// The single-circle measurements. They share one label (area, perimeter, diameter
// from the bottom up), one hit outline (a ring along the circle) and the value
// formulas, and differ in how the centre C and the diameter d follow from the
// points. radius() reports the diameter, as the table's column does.
//
// The centre handle is not a resize handle: a press on it moves the whole circle.
class KvCircleBase : public KvShape
{
public:
    bool hitTest(QPointF p) override;
    bool hitHandle(QPointF p) const override;
    QRectF boundingRect() const override;
    QRegion outlinePath(int tolerance) const override;
    double radius() const override;
    double perimeter() const override;
    double area() const override;
    QRectF paintBounds() const override;
    bool drawsWithPenOnly() const override { return true; }

protected:
    KvCircleBase(int type, int needed);
    KvCircleBase(const KvCircleBase &other) = default;
    // Centre and diameter; false while the shape holds fewer points than it needs.
    virtual bool circle(QPointF *c, double *d) const = 0;
    // Index of the centre handle among the handles, and where it stands.
    virtual int centreHandle() const = 0;
    virtual QPointF centrePoint() const = 0;
    QVector<LabelRow> labelRows() const override;
    bool complete() const { return points.size() == m_needed; }
    // The circle in its bounding square, and the dashed diameter from a to b.
    void drawRound(QPainter *painter) const;
    void drawDiameter(QPainter *painter, QPointF a, QPointF b) const;

private:
    int m_needed;
};

// Circle by centre P0 and a rim point P1.
class KvCircle : public KvCircleBase
{
public:
    KvCircle();
    KvShape *clone() const override { return new KvCircle(*this); }
    QPointF labelAnchor() const override;
    void drawMeasure(QPainter *painter) override;

protected:
    KvCircle(const KvCircle &other) = default;
    bool circle(QPointF *c, double *d) const override;
    int centreHandle() const override { return 0; }
    QPointF centrePoint() const override { return controlPoint(0); }
};

// Circle by the two ends P0, P1 of a diameter.
class Kv2PtCircle : public KvCircleBase
{
public:
    Kv2PtCircle();
    KvShape *clone() const override { return new Kv2PtCircle(*this); }
    QList<QRectF> updateHandles() override;
    QPointF labelAnchor() const override;
    void drawMeasure(QPainter *painter) override;

protected:
    Kv2PtCircle(const Kv2PtCircle &other) = default;
    bool circle(QPointF *c, double *d) const override;
    int centreHandle() const override { return 2; }
    QPointF centrePoint() const override;
};

// Circle through three points P0, P1, P2; for collinear points its centre is P0 and
// its diameter 0.
class Kv3PtCircle : public KvCircleBase
{
public:
    Kv3PtCircle();
    KvShape *clone() const override { return new Kv3PtCircle(*this); }
    QList<QRectF> updateHandles() override;
    QPointF labelAnchor() const override;
    void drawMeasure(QPainter *painter) override;

protected:
    Kv3PtCircle(const Kv3PtCircle &other) = default;
    bool circle(QPointF *c, double *d) const override;
    int centreHandle() const override { return 3; }
    QPointF centrePoint() const override;
};
