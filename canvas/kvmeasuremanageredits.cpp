// The manager's edits of its list: the user-level operations (removal, nudges,
// property changes, scale bars) and the low-level steps they and the undo commands
// are made of (names, insertion, removal, each property setter).
#include "canvas/kvmeasuremanager.h"

#include "canvas/kvcommand.h"
#include "canvas/measureunits.h"
#include "canvas/shapes/kvshape.h"
#include "canvas/shapes/shapefactory.h"

#include <QUndoStack>

#include <algorithm>
#include <cmath>

namespace {

// The comparison is exact. QPointF's own == is fuzzy in Qt 5, so a very small coordinate could
// pass for zero there. applyShapeInfo reads a zero point as a value that was not supplied.
bool isZero(QPointF p)
{
    return p.x() == 0.0 && p.y() == 0.0;
}

} // namespace

// ---- user-level operations ----

void KvMeasureManager::removeSelectedShapes()
{
    // Both lists are filled in one ascending pass, so entry i of one belongs to entry i of the
    // other. removeShapesAtRows relies on that ascending order.
    QList<KvShape *> shapes;
    QList<int> rows;
    for (int row = 0; row < shapeList.size(); ++row) {
        if (shapeList.at(row)->selected) {
            shapes << shapeList.at(row);
            rows << row;
        }
    }
    m_undoStack->push(new RemoveShapeCommand(this, shapes, rows));
}

void KvMeasureManager::removeAllShapes()
{
    // The test keeps a step that changes nothing off the undo stack.
    if (!shapeList.isEmpty())
        m_undoStack->push(new RemoveAllShapesCommand(this, shapeList));
}

// The removal must come first. It pushes a command of its own, which the clear then discards with
// the rest, so the user cannot undo it.
void KvMeasureManager::clearShapesAndHistory()
{
    removeAllShapes();
    m_undoStack->clear();
}

// Directions 1 to 4 are left, right, up and down, with y growing downwards: direction 3 with step
// 5 gives (0, -5). An unknown direction returns before a macro is opened.
void KvMeasureManager::nudgeSelectedShapes(int direction, int step)
{
    QPointF d;
    switch (direction) {
    case 1:
        d = QPointF(-step, 0);
        break;
    case 2:
        d = QPointF(step, 0);
        break;
    case 3:
        d = QPointF(0, -step);
        break;
    case 4:
        d = QPointF(0, step);
        break;
    default:
        return;
    }
    // The macro opens at the first movable shape, so a nudge that moves nothing leaves no empty
    // entry. One undo takes back the whole nudge, however many shapes moved.
    bool opened = false;
    for (KvShape *s : qAsConst(shapeList)) {
        if (!movable(s))
            continue;
        if (!opened) {
            m_undoStack->beginMacro(QStringLiteral("update pts"));
            opened = true;
        }
        // The points are saved before the move, while they are still the old ones. The command
        // receives the points as they are after it.
        s->savePoints();
        s->move(d);
        post(MMsgChanged);
        m_undoStack->push(new SetPtsCommand(this, s, s->points));
    }
    if (opened)
        m_undoStack->endMacro();
}

// Applies an edited record to the shape in its row as a single undo step. Each property is
// compared first, so only those that differ get a command.
void KvMeasureManager::applyShapeInfo(const ShapeInfo &info)
{
    if (info.row < 0 || info.row >= shapeList.size())
        return;
    KvShape *s = shapeList.at(info.row);
    if (s != currentShape)
        makeCurrent(s);
    m_undoStack->beginMacro(QStringLiteral("update info"));
    if (info.visible != s->visible)
        m_undoStack->push(new SetVisibleCommand(this, s, info.visible));
    if (info.locked != s->locked)
        m_undoStack->push(new SetLockCommand(this, s, info.locked));
    if (info.name != s->name)
        m_undoStack->push(new SetNameCommand(this, s, info.name));
    s->shownBits = info.shownBits;
    if (info.penWidth != s->penWidth)
        m_undoStack->push(new SetWidthCommand(this, s, info.penWidth));
    if (info.penColor != s->penColor)
        m_undoStack->push(new SetColorCommand(this, s, info.penColor));
    if (info.penStyle != s->penStyle)
        m_undoStack->push(new SetStyleCommand(this, s, info.penStyle));
    if (info.labelColor != s->labelColor)
        m_undoStack->push(new SetFontColorCommand(this, s, info.labelColor));
    if (info.text != s->text())
        m_undoStack->push(new SetTextCommand(this, s, info.text));
    s->savePoints();
    // Record coordinates are in the current unit and shape points in pixels: with a factor of 0.5,
    // a start of (10, 20) becomes pixel (20, 40). The centre is compared here, before the end
    // points are set, because setting them changes what center() returns.
    const double f = currentUnitFactor();
    // The record carries every value; the centre moves the shape only when it was
    // edited, so that a new start or end point is not shifted back.
    const bool centreEdited = !isZero(info.center) && !(info.center == s->center() * f);
    if (!isZero(info.start) && !isZero(info.end)) {
        const QPointF ends[2] = {info.start / f, info.end / f};
        for (int i = 0; i < 2; ++i) {
            // A point that already has the wanted value is skipped, so an unchanged end causes
            // neither a label clamp nor a message.
            if (i < s->points.size() && s->points.at(i) == ends[i])
                continue;
            s->setPoint(i, ends[i]);
            s->clampLabelOffset();
            post(MMsgChanged);
        }
    }
    if (centreEdited) {
        // center() is read again after the end points were set, so the shift starts from the new
        // geometry and an edited centre has the last word.
        s->move(info.center / f - s->center());
        post(MMsgChanged);
    }
    m_undoStack->push(new SetPtsCommand(this, s, s->points));
    m_undoStack->endMacro();
}

void KvMeasureManager::addScaleBar(float length, int unit)
{
    // Written as a negation so that NaN is refused too, along with zero and negative lengths.
    if (!(length > 0.0f))
        return;
    KvShape *s = makeShape(ShapeScaleBar);
    auto *bar = dynamic_cast<KvScaleLength *>(s);
    if (!bar) {
        delete s;
        return;
    }
    const double f = unitFactor(measureContext.resolution, unit);
    // The length arrives in the given unit and is stored in pixels with its factor: 100 units at
    // 0.5 per pixel make a bar of 200 pixels.
    bar->setBar(length / f, f);
    s->setPoint(0, QPointF(ShapeSpace.imageWidth * 0.5, ShapeSpace.imageHeight * 0.5));
    m_undoStack->push(new AddShapeCommand(this, s));
}

// Keeps pixel length times factor constant for each bar: 200 pixels at 0.5 stand for 100 units, so
// at a new factor of 0.25 the bar becomes 400 pixels. No undo command is pushed.
void KvMeasureManager::rescaleScaleBars()
{
    const double f = unitFactor(measureContext.resolution, measureContext.unit);
    for (KvShape *s : qAsConst(shapeList)) {
        if (s->type != ShapeScaleBar)
            continue;
        auto *bar = dynamic_cast<KvScaleLength *>(s);
        if (!bar)
            continue;
        const double old = bar->barUnitFactor();
        // A bar without a factor (copied or read from a file) keeps its pixel length.
        const double px =
            old > 0.0 && std::isfinite(old) ? bar->barLength() * old / f : bar->barLength();
        bar->setBar(px, f);
        s->updateDecorations();
        s->geometryChanged();
    }
}

void KvMeasureManager::notifyValuesChanged()
{
    post(MMsgChanged, 0);
}
void KvMeasureManager::notifyCalibrationChanged()
{
    post(MMsgCalibrationChanged);
}

// ---- low-level operations ----

QString KvMeasureManager::makeName(int type) const
{
    const QString prefix = shapeNamePrefix(type);
    // Whether a type shares the prefix is asked once per type, not once per shape,
    // so naming the next of thousands of shapes is a count over their types.
    signed char samePrefix[32];
    // -1 means not asked yet. The first shape of a type replaces it with 1 or 0, which can be
    // added to the count directly.
    std::fill(std::begin(samePrefix), std::end(samePrefix), -1);
    int n = 1;
    for (const KvShape *s : shapeList) {
        const int t = s->type;
        // Such a type would index outside the cache, so its prefix is looked up for every shape.
        if (t < 0 || t >= 32) {
            n += shapeNamePrefix(t) == prefix;
            continue;
        }
        if (samePrefix[t] < 0)
            samePrefix[t] = shapeNamePrefix(t) == prefix ? 1 : 0;
        n += samePrefix[t];
    }
    return QStringLiteral("%1%2").arg(prefix).arg(n);
}

void KvMeasureManager::insertShape(KvShape *shape, int row)
{
    if (!shape)
        return;
    // Only a null name is filled in. A shape that comes back with its name keeps it, and so does
    // one whose name is empty but not null.
    if (shape->name.isNull())
        shape->name = makeName(shape->type);
    // Any row outside the list means append. The row is then set to the real index, because the
    // message below must name the place where the shape landed.
    if (row < 0 || row >= shapeList.size()) {
        shapeList.append(shape);
        row = shapeList.size() - 1;
    } else {
        shapeList.insert(row, shape);
    }
    if (shape != currentShape)
        makeCurrent(shape);
    post(MMsgInserted, row);
}

// After a removal the last shape in the list becomes the current one. With an empty list the
// pointer is set to null, so that it does not keep naming a removed shape.
void KvMeasureManager::chooseCurrentAfterRemoval()
{
    if (shapeList.isEmpty()) {
        deselectAll();
        currentShape = nullptr;
        post(MMsgCurrentChanged);
        post(MMsgChanged);
        return;
    }
    KvShape *s = shapeList.last();
    if (s != currentShape)
        makeCurrent(s);
    post(MMsgChanged);
}

// Takes the shape out of the list without deleting it here. The creation state and the current
// shape are settled afterwards, even if the shape was not listed.
void KvMeasureManager::removeShape(KvShape *shape)
{
    if (!shape)
        return;
    const int row = indexOf(shape);
    // -1 would mean "every row" to the table: post only for a shape in the list.
    if (row >= 0) {
        shapeList.removeAt(row);
        post(MMsgRemoved, row);
    }
    creationShapeLeft(shape);
    chooseCurrentAfterRemoval();
}

void KvMeasureManager::removeShapesAtRows(const QList<int> &rows)
{
    if (rows.isEmpty())
        return;
    // Going from the back keeps the lower rows valid: for rows 1 and 3, taking 1 first would move
    // the shape at 3 to 2. The rows must therefore be ascending.
    for (int i = rows.size() - 1; i >= 0; --i) {
        const int r = rows.at(i);
        if (r >= 0 && r < shapeList.size())
            creationShapeLeft(shapeList.takeAt(r));
        post(MMsgRemoved, r);
    }
    chooseCurrentAfterRemoval();
}

void KvMeasureManager::removeAllShapesNow()
{
    // This has to run before the list is cleared, since contains() looks for the shape there.
    if (creatingShape && shapeList.contains(creatingShape))
        creationShapeLeft(creatingShape);
    shapeList.clear();
    deselectAll();
    currentShape = nullptr;
    post(MMsgCurrentChanged);
    post(MMsgRemoved, -1);
    post(MMsgChanged);
}

// Like the setters after it, this changes the shape and posts a message without touching the undo
// stack. An edit that should be undoable goes through a command, as in applyShapeInfo.
void KvMeasureManager::setPenColor(KvShape *s, const QColor &c)
{
    if (!s)
        return;
    s->penColor = c;
    post(MMsgChanged);
}

void KvMeasureManager::setLabelColor(KvShape *s, const QColor &c)
{
    if (!s)
        return;
    s->labelColor = c;
    post(MMsgChanged);
}

void KvMeasureManager::setLabelOffset(KvShape *s, const QPointF &o)
{
    if (!s)
        return;
    s->labelOffset = o;
    post(MMsgChanged);
}

void KvMeasureManager::setLocked(KvShape *s, bool v)
{
    if (!s)
        return;
    s->locked = v;
    post(MMsgChanged);
}

void KvMeasureManager::setName(KvShape *s, const QString &n)
{
    if (!s)
        return;
    s->name = n;
    post(MMsgChanged);
}

void KvMeasureManager::setVisible(KvShape *s, bool v)
{
    if (!s)
        return;
    s->visible = v;
    post(MMsgChanged);
}

void KvMeasureManager::setPenWidth(KvShape *s, int w)
{
    if (!s)
        return;
    s->penWidth = w;
    post(MMsgChanged);
}

// Setting the style it already has returns early, so no message is posted for it.
void KvMeasureManager::setPenStyle(KvShape *s, int style)
{
    if (!s || s->penStyle == style)
        return;
    s->penStyle = style;
    post(MMsgChanged);
}

void KvMeasureManager::setText(KvShape *s, const QString &text)
{
    if (!s || s->text() == text)
        return;
    s->setText(text);
    post(MMsgChanged);
}

void KvMeasureManager::setControlPoint(KvShape *s, int index, QPointF p)
{
    if (!s)
        return;
    // The bounds test only guards the comparison with at(). An index outside the list is still
    // handed to setPoint.
    if (index >= 0 && index < s->points.size() && s->points.at(index) == p)
        return;
    s->setPoint(index, p);
    // The label offset is clamped after the point is set, so that it is checked against the new
    // geometry.
    s->clampLabelOffset();
    post(MMsgChanged);
}

void KvMeasureManager::setPoints(KvShape *s, const QList<QPointF> &list)
{
    if (!s)
        return;
    s->restorePoints(list);
    post(MMsgChanged);
}
