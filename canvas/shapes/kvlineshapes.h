#pragma once

#include "canvas/shapes/kvshape.h"

// The two-point line measurements: P0 is the first click (start), P1 the second
// (end). They measure their length in image pixels and label it as one line.
class KvLineBase : public KvShape
{
public:
    QRectF labelRect() const override;
    QPointF labelAnchor() const override;
    QRegion outlinePath(int tolerance) const override;
    double length() const override;
    QPointF startPoint() const override;
    QPointF endPoint() const override;
    void drawMeasure(QPainter *painter) override;
    QRectF paintBounds() const override;
    bool drawsWithPenOnly() const override;

protected:
    explicit KvLineBase(int type);
    QString labelTextForCache() const override { return labelText(); }
    // One of the four line types (a subclass of another type paints its own way).
    bool isPlainLine() const { return type >= ShapeHLine && type <= ShapeArrow; }
    KvLineBase(const KvLineBase &other) = default;
    // The label's text: the length line.
    QString labelText() const;
    void drawLabel(QPainter *painter);
};

// Horizontal line: stays at the height of its first point.
class KvHLine : public KvLineBase
{
public:
    KvHLine();
    KvShape *clone() const override { return new KvHLine(*this); }
    bool hitTest(QPointF p) override;
    void setPoint(int index, QPointF p) override;

protected:
    KvHLine(const KvHLine &other) = default;
};

// Vertical line: stays at the x of its first point.
class KvVLine : public KvLineBase
{
public:
    KvVLine();
    KvShape *clone() const override { return new KvVLine(*this); }
    bool hitTest(QPointF p) override;
    void setPoint(int index, QPointF p) override;

protected:
    KvVLine(const KvVLine &other) = default;
};

// Line at any angle.
class KvArbLine : public KvLineBase
{
public:
    KvArbLine();
    KvShape *clone() const override { return new KvArbLine(*this); }
    bool hitTest(QPointF p) override;

protected:
    KvArbLine(const KvArbLine &other) = default;
};

// Arrow: a line with a head at P1; the wing points A and B are its decorations.
class KvArrow : public KvLineBase
{
public:
    KvArrow();
    KvShape *clone() const override { return new KvArrow(*this); }
    bool hitTest(QPointF p) override;
    void setPoint(int index, QPointF p) override;
    QRegion outlinePath(int tolerance) const override;
    void updateDecorations() override;
    void drawMeasure(QPainter *painter) override;

protected:
    KvArrow(const KvArrow &other) = default;
};
