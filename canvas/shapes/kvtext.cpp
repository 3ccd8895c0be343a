#include "canvas/shapes/kvtext.h"

#include "canvas/shapes/shapegeometry.h"

#include <QFontMetrics>
#include <QPainter>

#include <cmath>

KvText::KvText() : KvBoxBase(ShapeText) {}

void KvText::setText(const QString &text)
{
    m_text = text;
}

QRegion KvText::outlinePath(int t) const
{
    if (points.size() < 2)
        return QRegion();
    // The whole box: a click anywhere inside it hits the text.
    return QRegion(ShapeGeometry::wholeRect(boundingRect().adjusted(-t, -t, t, t)));
}

void KvText::drawMeasure(QPainter *painter)
{
    if (!complete())
        return;
    const QRectF box = boundingRect();
    const int width = int(std::trunc(std::min(box.width(), ShapeGeometry::coordLimit)));
    const QFont &f = painter->font();
    if (m_elided.width != width || m_elided.text != m_text || m_elided.font != f) {
        // Measured with an ampersand taken as a mnemonic marker.
        m_elided.shown =
            QFontMetrics(f).elidedText(m_text, Qt::ElideRight, width, Qt::TextShowMnemonic);
        m_elided.text = m_text;
        m_elided.width = width;
        m_elided.font = f;
    }
    // In the shape's own font (as painting the shape sets it) the text is kept as
    // a picture, as labels are.
    if (f == font)
        drawLabelPieces(painter, {box}, {m_elided.shown}, Qt::AlignHCenter | Qt::AlignTop);
    else
        painter->drawText(box.translated(paintOffset()), Qt::AlignHCenter | Qt::AlignTop,
                          m_elided.shown);
}
