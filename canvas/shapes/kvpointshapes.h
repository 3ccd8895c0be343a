#pragma once

#include "canvas/shapes/kvshape.h"

// Point: marks and labels one image position P0 with a cross in a marker square of
// side pen width + 12.
class KvPoint : public KvShape
{
public:
    KvPoint();
    KvShape *clone() const override { return new KvPoint(*this); }
    bool hitTest(QPointF p) override;
    bool hitHandle(QPointF) const override { return false; }
    QRectF boundingRect() const override;
    QPointF labelAnchor() const override;
    QRegion outlinePath(int tolerance) const override;
    QPointF position() const override;
    void drawMeasure(QPainter *painter) override;
    QRectF paintBounds() const override;
    bool drawsWithPenOnly() const override { return true; }

protected:
    KvPoint(const KvPoint &other) = default;
    QVector<LabelRow> labelRows() const override;
};

// Angle at the vertex P1 between the arms to P0 and P2, 0 to 180 degrees.
class KvAngle : public KvShape
{
public:
    KvAngle();
    KvShape *clone() const override { return new KvAngle(*this); }
    bool hitTest(QPointF p) override;
    QPointF labelAnchor() const override;
    QRegion outlinePath(int tolerance) const override;
    double angle() const override;
    void drawMeasure(QPainter *painter) override;
    QRectF paintBounds() const override;
    bool drawsWithPenOnly() const override { return true; }

protected:
    KvAngle(const KvAngle &other) = default;
    QVector<LabelRow> labelRows() const override;
};

// Angle between the directions of two lines P0 -> P1 and P2 -> P3, each drawn with
// a small arrow head, with the construction to where the lines meet.
class Kv4PtAngle : public KvShape
{
public:
    Kv4PtAngle();
    KvShape *clone() const override { return new Kv4PtAngle(*this); }
    bool hitTest(QPointF p) override;
    QPointF labelAnchor() const override;
    QRegion outlinePath(int tolerance) const override;
    double angle() const override;
    void drawMeasure(QPainter *painter) override;
    QRectF paintBounds() const override;
    bool drawsWithPenOnly() const override { return true; }

    // Where the two infinite lines meet; false when they are parallel (or meet at
    // the origin, which counts as not meeting), or before four points exist.
    bool intersection(QPointF *x) const;

protected:
    Kv4PtAngle(const Kv4PtAngle &other) = default;
    QVector<LabelRow> labelRows() const override;

private:
    void drawHead(QPainter *painter, QPointF from, QPointF to, QPointF off) const;
    void drawConstruction(QPainter *painter, QPointF x, QPointF off) const;
};
