#pragma once

#include "canvas/shapes/kvshape.h"

// A shape given by two opposite corners of its box, P0 (first click) and P1, in any
// order, with the eight handles of the box: the rectangle, the ellipse and the text
// box. The manager resizes them by the handle rule of the box instead of moving one
// point.
class KvBoxBase : public KvShape
{
public:
    bool hitTest(QPointF p) override;
    QList<QRectF> updateHandles() override;
    QRectF paintBounds() const override;
    bool drawsWithPenOnly() const override { return true; }

protected:
    explicit KvBoxBase(int type) : KvShape(type) {}
    KvBoxBase(const KvBoxBase &other) = default;
    bool complete() const { return points.size() == 2; }
    // The middle of the box's upper edge, where the labels stand.
    QPointF upperEdgeMiddle() const;
};

// Rectangle: length is its horizontal side, height its vertical side.
class KvRect : public KvBoxBase
{
public:
    KvRect();
    KvShape *clone() const override { return new KvRect(*this); }
    QPointF labelAnchor() const override;
    QRegion outlinePath(int tolerance) const override;
    double length() const override;
    double height() const override;
    QPointF startPoint() const override;
    QPointF endPoint() const override;
    double perimeter() const override;
    double area() const override;
    void drawMeasure(QPainter *painter) override;

protected:
    KvRect(const KvRect &other) = default;
    QVector<LabelRow> labelRows() const override;
};

// Axis-aligned ellipse inscribed in the box; axes are full lengths.
class KvEllipse : public KvBoxBase
{
public:
    KvEllipse();
    KvShape *clone() const override { return new KvEllipse(*this); }
    QPointF labelAnchor() const override;
    QRegion outlinePath(int tolerance) const override;
    double axisA() const override;
    double axisB() const override;
    double perimeter() const override;
    double area() const override;
    void drawMeasure(QPainter *painter) override;

protected:
    KvEllipse(const KvEllipse &other) = default;
    QVector<LabelRow> labelRows() const override;
};

// Polygon: one vertex per click, closed from the last vertex back to the first.
class KvPolygon : public KvShape
{
public:
    KvPolygon();
    KvShape *clone() const override { return new KvPolygon(*this); }
    bool hitTest(QPointF p) override;
    QPointF labelAnchor() const override;
    QRegion outlinePath(int tolerance) const override;
    double perimeter() const override;
    double area() const override;
    void drawMeasure(QPainter *painter) override;
    QRectF paintBounds() const override;
    bool drawsWithPenOnly() const override { return true; }

protected:
    KvPolygon(const KvPolygon &other) = default;
    QVector<LabelRow> labelRows() const override;
};
