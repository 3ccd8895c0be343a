#pragma once

#include "canvas/shapes/kvshape.h"

// Constructions on a reference line P0-P1: perpendicular distance, perpendicular
// lines, parallel lines. Derived points (feet, midpoints, centre lines) live in the
// auxiliary and decoration lists and are rebuilt whenever the points change.
//
// The reference line counts as vertical when its x coordinates differ by less than
// 1e-6 and as horizontal (for the perpendicular rules) when its y coordinates do,
// so a reference line of zero length never makes a slope divide by zero.
class KvConstructionBase : public KvShape
{
public:
    bool hitTest(QPointF p) override;
    QRectF paintBounds() const override;
    bool drawsWithPenOnly() const override { return true; }

protected:
    KvConstructionBase(int type, int complete) : KvShape(type), m_complete(complete) {}
    KvConstructionBase(const KvConstructionBase &other) = default;
    bool complete() const { return points.size() >= m_complete; }
    bool refVertical() const;
    bool refHorizontal() const;
    // p moved onto the line through q parallel (along) or perpendicular (across)
    // to the reference line.
    QPointF alongRef(QPointF p, QPointF q) const;
    QPointF acrossRef(QPointF p, QPointF q) const;
    // Replaces point i or appends it at the end.
    void putPoint(int i, QPointF p);
    // Whether setPoint takes index i (0 .. number of points).
    bool takes(int i) const { return i >= 0 && i <= points.size(); }

private:
    int m_complete;
};

// Distance of P2 from the reference line: F is the foot of P2 on it (auxiliary
// point 0, then a copy of P2).
class KvVertical : public KvConstructionBase
{
public:
    KvVertical();
    KvShape *clone() const override { return new KvVertical(*this); }
    void setPoint(int index, QPointF p) override;
    QPointF labelAnchor() const override;
    QRegion outlinePath(int tolerance) const override;
    void updateAuxGeometry() override;
    double distance() const override;
    void drawMeasure(QPainter *painter) override;

protected:
    KvVertical(const KvVertical &other) = default;
    QVector<LabelRow> labelRows() const override;
};

// A line P2-P3 kept perpendicular to the reference line; measures both lengths.
class Kv4PtVertical : public KvConstructionBase
{
public:
    Kv4PtVertical();
    KvShape *clone() const override { return new Kv4PtVertical(*this); }
    void setPoint(int index, QPointF p) override;
    QPointF labelAnchor() const override;
    QRegion outlinePath(int tolerance) const override;
    void updateAuxGeometry() override;
    double length() const override;
    double length2() const override;
    void drawMeasure(QPainter *painter) override;

protected:
    Kv4PtVertical(const Kv4PtVertical &other) = default;
    QVector<LabelRow> labelRows() const override;
};

// A second line P2-P3 kept parallel to the first; measures their distance from the
// first line's midpoint M to its foot G on the second.
class KvParallel : public KvConstructionBase
{
public:
    KvParallel();
    KvShape *clone() const override { return new KvParallel(*this); }
    void setPoint(int index, QPointF p) override;
    QPointF labelAnchor() const override;
    QRegion outlinePath(int tolerance) const override;
    void updateAuxGeometry() override;
    double distance() const override;
    void drawMeasure(QPainter *painter) override;

protected:
    KvParallel(const KvParallel &other) = default;
    QVector<LabelRow> labelRows() const override;
};

// Four parallel lines in two pairs; measures the distance between the centre lines
// of the pairs (decorations D0-D1 and D2-D3) from M, the middle of D0-D1, to its
// foot G on the second centre line.
class KvTwoParallels : public KvConstructionBase
{
public:
    KvTwoParallels();
    KvShape *clone() const override { return new KvTwoParallels(*this); }
    void setPoint(int index, QPointF p) override;
    QPointF labelAnchor() const override;
    QRegion outlinePath(int tolerance) const override;
    void updateDecorations() override;
    void updateAuxGeometry() override;
    double distance() const override;
    void drawMeasure(QPainter *painter) override;

protected:
    KvTwoParallels(const KvTwoParallels &other) = default;
    QVector<LabelRow> labelRows() const override;
};
