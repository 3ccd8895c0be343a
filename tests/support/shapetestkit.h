#pragma once

// Helpers for the tests of the shape families: shapes built from points, shapes
// drawn with a tool through the real manager, drags with the select tool, a shape's
// label rows, and what a shape paints.

#include "support/measurefixtures.h"

#include <QImage>
#include <QPainter>
#include <QTest>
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

// Runs checks written with QCOMPARE and QVERIFY inside a helper that returns whether
// they held (a failed check returns from the lambda, not from the helper).
template <typename Checks> bool held(Checks checks)
{
    checks();
    return !QTest::currentTestFailed();
}

// One shape drawn with the tool through the manager: the one shape and the one undo
// step there are, at the clicks; null when that does not hold.
inline KvShape *drawOne(KvMeasureManager &m, int tool, const QList<QPointF> &clicks)
{
    drawWithTool(m, tool, clicks);
    const bool ok = held([&] {
        QCOMPARE(m.shapeCount(), 1);
        QCOMPARE(m.undoStack()->count(), 1);
        QCOMPARE(m.shapes().first()->points, clicks);
    });
    return ok ? m.shapes().first() : nullptr;
}

// A drag with the select tool from a to b, undone: dragged gets the points the drag
// left; true when the undo gave back the exact points and derived points.
inline bool dragAndUndo(KvMeasureManager &m, KvShape *s, QPointF a, QPointF b,
                        QList<QPointF> *dragged = nullptr)
{
    const QList<QPointF> points = s->points, aux = s->auxPoints;
    dragSelect(m, a, b);
    if (dragged)
        *dragged = s->points;
    m.undoStack()->undo();
    return held([&] {
        QCOMPARE(s->points, points);
        QCOMPARE(s->auxPoints, aux);
    });
}

// The shape grabbed at grab and dragged whole by offset, undone: true when it moved
// by the offset and the undo gave back its exact points.
inline bool moveAndUndo(KvMeasureManager &m, KvShape *s, QPointF grab, QPointF offset)
{
    const QPointF first = s->points.value(0);
    QList<QPointF> moved;
    return dragAndUndo(m, s, grab, grab + offset, &moved) &&
           held([&] { QCOMPARE(moved.value(0), first + offset); });
}

// A row of a table of edits through the manager: the tool and its clicks, a point
// that grabs the shape whole, and a handle with where it is dragged.
struct EditRow
{
    int tool;
    QList<QPointF> clicks;
    QPointF grab;
    int handle;
    QPointF to;
};

inline void addEditColumns()
{
    QTest::addColumn<int>("tool");
    QTest::addColumn<QList<QPointF>>("clicks");
    QTest::addColumn<QPointF>("grab");
    QTest::addColumn<int>("handle");
    QTest::addColumn<QPointF>("to");
}

// The current row of a table made with addEditColumns.
inline EditRow editRow()
{
    QFETCH(int, tool);
    QFETCH(QList<QPointF>, clicks);
    QFETCH(QPointF, grab);
    QFETCH(int, handle);
    QFETCH(QPointF, to);
    return EditRow{tool, clicks, grab, handle, to};
}

// The columns of a table of hit probes: a shape type, its points, a probe and
// whether the probe hits the shape.
inline void addHitColumns()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QList<QPointF>>("pts");
    QTest::addColumn<QPointF>("probe");
    QTest::addColumn<bool>("hit");
}

// The shape of the current row of a hit table, checked against the row's probe;
// null when it hits where the row says it misses, or the other way round.
inline ShapePtr checkHitRow()
{
    QFETCH(int, type);
    QFETCH(QList<QPointF>, pts);
    QFETCH(QPointF, probe);
    QFETCH(bool, hit);
    ShapePtr s = shapeOf(type, pts);
    return held([&] { QCOMPARE(s->hitTest(probe), hit); }) ? std::move(s) : nullptr;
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

// What a shape paints on white at zoom 1 without an offset.
inline QImage drawnOnWhite(KvShape *s, QSize size = QSize(400, 300))
{
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    QPainter p(&img);
    s->draw(&p);
    p.end();
    return img;
}

// The rectangle of the pixels a shape changes on white at zoom 1 without an offset
// (empty when none).
inline QRect paintedArea(KvShape *s, QSize size = QSize(400, 300))
{
    const QImage img = drawnOnWhite(s, size);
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

// One shape of every type 0 to 26 with its points, spread over a 400 x 300 image.
inline QList<KvShape *> everyShape()
{
    const QList<QList<QPointF>> pts = {
        {{20, 20}, {70, 50}},                            // rectangle
        {{90, 20}, {150, 60}},                           // ellipse
        {{170, 20}, {220, 30}, {190, 70}},               // polygon
        {{240, 25}, {300, 25}},                          // horizontal line
        {{320, 15}, {320, 70}},                          // vertical line
        {{340, 20}, {390, 60}},                          // line
        {{20, 90}, {70, 120}},                           // arrow
        {{95, 100}},                                     // point
        {{120, 130}, {140, 90}, {180, 120}},             // angle
        {{200, 90}, {240, 95}, {260, 80}, {270, 130}},   // four-point angle
        {{290, 90}, {340, 100}, {290, 120}, {340, 130}}, // parallel
        {{20, 150}, {60, 150}, {20, 160}, {60, 160}, {20, 180}, {60, 180}, {20, 190}, {60, 190}},
        {{80, 150}, {130, 160}, {100, 190}},                     // perpendicular
        {{150, 150}, {200, 150}, {170, 140}, {170, 190}},        // four-point perpendicular
        {{240, 170}, {260, 170}},                                // circle
        {{290, 160}, {330, 170}},                                // two-point circle
        {{350, 150}, {370, 170}, {350, 190}},                    // three-point circle
        {{20, 220}, {30, 230}, {45, 225}, {60, 240}, {70, 235}}, // curve
        {{110, 240}, {135, 240}, {110, 228}},                    // annulus
        {{160, 230}, {170, 240}, {200, 230}, {210, 235}},        // two circles
        {{230, 220}, {250, 240}, {230, 260}, {270, 220}, {290, 240}, {270, 260}},
        {{340, 240}, {360, 220}, {380, 240}}, // arc
        {{20, 260}, {120, 290}},              // text
        {{200, 280}},                         // scale bar
        {{150, 270}, {250, 270}},             // calibration line
        {{0, 205}, {400, 205}},               // horizontal cross line
        {{390, 0}, {390, 300}},               // vertical cross line
    };
    QList<KvShape *> out;
    for (int type = 0; type < ShapeTypeCount; ++type) {
        KvShape *s = createShape(type);
        if (type == ShapeScaleBar)
            dynamic_cast<KvScaleLength *>(s)->setBar(80, 1);
        for (int i = 0; i < pts.at(type).size(); ++i)
            s->setPoint(i, pts.at(type).at(i));
        if (type == ShapeText)
            s->setText(QStringLiteral("Cell 7 of 5"));
        out << s;
    }
    return out;
}
