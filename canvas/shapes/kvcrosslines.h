#pragma once

#include "canvas/shapes/kvshape.h"

// Marker lines without a measurement, made from their type id by the shape factory
// (no tool draws them, saved images do not store them): a horizontal and a vertical
// line from P0 to P1 that slide across the image along one axis, also past its
// edge. They show no label and no value; their handles cannot be dragged.
class KvCrossLine : public KvShape
{
public:
    bool hitHandle(QPointF) const override { return false; }
    QList<QRectF> updateHandles() override;
    QRegion outlinePath(int tolerance) const override;
    void drawMeasure(QPainter *painter) override;
    QRectF paintBounds() const override;
    bool drawsWithPenOnly() const override { return true; }

protected:
    explicit KvCrossLine(int type) : KvShape(type) {}
    KvCrossLine(const KvCrossLine &other) = default;
    // A band of 4 pixels on either side of the line, across the axis it slides on.
    bool inBand(QPointF p, QPointF across) const;
};

class KvCrossHLine : public KvCrossLine
{
public:
    KvCrossHLine() : KvCrossLine(ShapeCrossHLine) {}
    KvShape *clone() const override { return new KvCrossHLine(*this); }
    bool hitTest(QPointF p) override { return inBand(p, QPointF(0, 4)); }
    void move(QPointF delta) override;

protected:
    KvCrossHLine(const KvCrossHLine &other) = default;
};

class KvCrossVLine : public KvCrossLine
{
public:
    KvCrossVLine() : KvCrossLine(ShapeCrossVLine) {}
    KvShape *clone() const override { return new KvCrossVLine(*this); }
    bool hitTest(QPointF p) override { return inBand(p, QPointF(4, 0)); }
    void move(QPointF delta) override;

protected:
    KvCrossVLine(const KvCrossVLine &other) = default;
};
