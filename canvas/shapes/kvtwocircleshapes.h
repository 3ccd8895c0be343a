#pragma once

#include "canvas/shapes/kvshape.h"

// Shapes of two circles. The annulus reports the diameters of its circles under
// radius() and radius2() (as the circle shapes do); the two two-circle classes
// report radii and the distance of the centres.
class KvTwoCircleBase : public KvShape
{
public:
    bool hitTest(QPointF p) override;
    QRectF paintBounds() const override;
    bool drawsWithPenOnly() const override { return true; }
    // The two-circle classes report radii under radius() and radius2(); the
    // annulus reports diameters and overrides this back.
    double diameter(int index) const override;

protected:
    KvTwoCircleBase(int type, int needed) : KvShape(type), m_needed(needed) {}
    KvTwoCircleBase(const KvTwoCircleBase &other) = default;
    bool complete() const { return points.size() == m_needed; }
    // The circles as far as they exist: centre and radius, false when missing.
    virtual bool firstCircle(QPointF *c, double *r) const = 0;
    virtual bool secondCircle(QPointF *c, double *r) const = 0;
    // The circle around point centre through point rim, or the one through points
    // first to first + 2; false while the points are not all there.
    bool circleAround(int centre, int rim, QPointF *c, double *r) const;
    bool circleThrough(int first, QPointF *c, double *r) const;
    static QRectF square(QPointF c, double r);
    // The ring of a circle for hit-testing.
    static QRegion ring(QPointF c, double r, int t);
    // The distance line (row 0) and the two radius lines above it.
    QVector<LabelRow> distanceAndRadii() const;

private:
    int m_needed;
};

// Annulus: two circles around the common centre P0 through P1 and through P2;
// measures both diameters, the ring's area and its width.
class KvAnnulus : public KvTwoCircleBase
{
public:
    KvAnnulus();
    KvShape *clone() const override { return new KvAnnulus(*this); }
    QRectF boundingRect() const override;
    QPointF labelAnchor() const override;
    QRegion outlinePath(int tolerance) const override;
    double radius() const override;
    double radius2() const override;
    double diameter(int index) const override { return KvShape::diameter(index); }
    double area() const override;
    double distance() const override;
    void drawMeasure(QPainter *painter) override;

protected:
    KvAnnulus(const KvAnnulus &other) = default;
    bool firstCircle(QPointF *c, double *r) const override;
    bool secondCircle(QPointF *c, double *r) const override;
    QVector<LabelRow> labelRows() const override;
};

// Two circles, each by its centre and a rim point: P0, P1 and P2, P3.
class KvTwoCircles : public KvTwoCircleBase
{
public:
    KvTwoCircles();
    KvShape *clone() const override { return new KvTwoCircles(*this); }
    QRectF boundingRect() const override;
    QPointF labelAnchor() const override;
    QRegion outlinePath(int tolerance) const override;
    double radius() const override;
    double radius2() const override;
    double distance() const override;
    void drawMeasure(QPainter *painter) override;

protected:
    KvTwoCircles(const KvTwoCircles &other) = default;
    bool firstCircle(QPointF *c, double *r) const override;
    bool secondCircle(QPointF *c, double *r) const override;
    QVector<LabelRow> labelRows() const override;
};

// Two circles, each through three points: P0..P2 and P3..P5. Their centres C1 and
// C2 are the auxiliary points; handles 6 and 7 on the centres move a circle whole.
class Kv3PtTwoCircles : public KvTwoCircleBase
{
public:
    Kv3PtTwoCircles();
    KvShape *clone() const override { return new Kv3PtTwoCircles(*this); }
    void setPoint(int index, QPointF p) override;
    QRectF boundingRect() const override;
    QList<QRectF> updateHandles() override;
    QPointF labelAnchor() const override;
    QRegion outlinePath(int tolerance) const override;
    void updateAuxGeometry() override;
    double radius() const override;
    double radius2() const override;
    double distance() const override;
    void drawMeasure(QPainter *painter) override;

protected:
    Kv3PtTwoCircles(const Kv3PtTwoCircles &other) = default;
    bool firstCircle(QPointF *c, double *r) const override;
    bool secondCircle(QPointF *c, double *r) const override;
    QVector<LabelRow> labelRows() const override;

private:
    // Moves the three points of circle k by delta, kept inside the image.
    void moveCircle(int k, QPointF delta);
};
