#pragma once

#include "canvas/shapes/kvareashapes.h"

// Text box: a user text shown in the box given by two corners, cut at the right
// with an ellipsis where it is wider than the box. It has no label; the whole box
// counts for hit-testing.
class KvText : public KvBoxBase
{
public:
    KvText();
    KvShape *clone() const override { return new KvText(*this); }
    QRegion outlinePath(int tolerance) const override;
    QString text() const override { return m_text; }
    void setText(const QString &text) override;
    void drawMeasure(QPainter *painter) override;

protected:
    KvText(const KvText &other) = default;

private:
    QString m_text;
    // The text as last cut to the box, kept while text, width and font stay.
    struct Elided
    {
        QString text;
        int width = -1;
        QFont font;
        QString shown;
    };
    Elided m_elided;
};
