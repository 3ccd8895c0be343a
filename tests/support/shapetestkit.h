#pragma once

// Helpers for the tests of the shape families: shapes built from points, shapes
// drawn with a tool through the real manager, drags with the select tool, a shape's
// label rows, and what a shape paints.

#include "support/measurefixtures.h"

#include <QImage>
#include <QPainter>
#include <QUndoStack>

#include <memory>

using ShapePtr = std::unique_ptr<KvShape>;

// A shape of the type with the points set in order through setPoint.
inline ShapePtr shapeOf(int type, const QList<QPointF> &pts)
{
    ShapePtr s(createShape(type));
    if (s) {
        for (int i = 0; i < pts.size(); ++i)
            s->setPoint(i, pts.at(i));
    }
    return s;
}

// The user's clicks with a drawing tool: before each press the mouse moves there,
// so the point that follows the cursor is where the press lands.
inline void drawWithTool(KvMeasureManager &m, int tool, const QList<QPointF> &clicks)
{
    m.setTool(tool);
    for (const QPointF &p : clicks) {
        m.onMouseMove(p);
        pressAt(m, p);
        releaseAt(m, p);
    }
    m.setTool(ActSelect);
}

// A drag with the select tool from a to b in three steps.
inline void dragSelect(KvMeasureManager &m, QPointF a, QPointF b)
{
    m.setTool(ActSelect);
    m.onMouseMove(a);
    pressAt(m, a);
    m.onMouseMove(a + (b - a) / 3);
    m.onMouseMove(b);
    releaseAt(m, b);
}

// The label rows of a shape class, which are protected.
template <typename T> class RowsOf : public T
{
public:
    QList<int> kinds() const
    {
        QList<int> out;
        for (const auto &r : this->labelRows())
            out << r.kind * 10 + r.index;
        return out;
    }
};

// What a shape paints on white at zoom 1 without an offset: the rectangle of the
// pixels it changed (empty when none).
inline QRect paintedArea(KvShape *s, QSize size = QSize(400, 300))
{
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    {
        QPainter p(&img);
        s->draw(&p);
    }
    QRect r;
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            if (img.pixel(x, y) != qRgb(255, 255, 255))
                r |= QRect(x, y, 1, 1);
        }
    }
    return r;
}

// Two rectangles whose edges differ by at most a pixel (antialiased edges spread).
inline bool aboutTheSame(const QRect &a, const QRect &b)
{
    return std::abs(a.left() - b.left()) <= 1 && std::abs(a.top() - b.top()) <= 1 &&
           std::abs(a.right() - b.right()) <= 1 && std::abs(a.bottom() - b.bottom()) <= 1;
}
