#pragma once

#include "canvas/shapes/kvshape.h"

// Scale bar: a horizontal bar of length L image pixels centred on its one point C,
// with ticks 24 pixels high at both ends (decorations D0, D1 left, D2, D3 right),
// labelled with its length in the unit in force. Placed and resized only by the
// manager, which keeps L at its length in units when the calibration changes; it
// has no handles and is moved as a whole.
class KvScaleBar : public KvShape, public KvScaleLength
{
public:
    KvScaleBar();
    KvShape *clone() const override { return new KvScaleBar(*this); }
    bool hitTest(QPointF p) override;
    bool hitHandle(QPointF) const override { return false; }
    void setPoint(int index, QPointF p) override;
    QRectF boundingRect() const override;
    QList<QRectF> updateHandles() override;
    QPointF labelAnchor() const override;
    QRegion outlinePath(int tolerance) const override;
    double length() const override { return m_length; }
    void updateDecorations() override;
    void drawMeasure(QPainter *painter) override;
    QRectF paintBounds() const override;
    bool drawsWithPenOnly() const override { return true; }

    double barLength() const override { return m_length; }
    double barUnitFactor() const override { return m_factor; }
    void setBar(double lengthPx, double unitFactor) override;

protected:
    KvScaleBar(const KvScaleBar &other) = default;
    QString labelTextForCache() const override;

private:
    // Where the label is drawn: its line raised by 5 pixels.
    QRectF barLabelRect(const QString &text) const;
    double m_length = 0.0;
    double m_factor = 0.0;
};
