/*
 * Turns mouse input in image pixels into measurement shapes and draws them. A press starts or
 * extends a shape with a drawing tool, or with the select tool sets one or more drag flags; moves
 * act on that state, and the release or the last click ends it. A new shape enters through an undo
 * command at its first point, while a drag changes the shapes directly and is recorded on release.
 * Code that deletes shapes while the stack keeps its commands first makes those commands forget
 * them, so that undo and redo never touch a freed shape.
 */
#include "canvas/kvmeasuremanager.h"

#include "canvas/infodialog.h"
#include "canvas/kvcommand.h"
#include "canvas/measureunits.h"
#include "canvas/shapes/kvshape.h"
#include "canvas/shapes/shapefactory.h"
#include "canvas/texteditdialog.h"

#include <QMouseEvent>
#include <QPaintEngine>
#include <QPainter>
#include <QSet>
#include <QUndoStack>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

// The hooks, the factory and the dialog parent are shared by every manager in the process, so
// replacing one affects all canvases at once.
KvMeasureManager::TextEntryHook textEntryHook = &TextEditDialog::run;
KvMeasureManager::PropertyDialogHook propertyDialogHook = &InfoDialog::run;
// Empty by default, which makes makeShape fall back to createShape.
KvMeasureManager::ShapeFactory shapeFactory;
QWidget *dialogParent = nullptr;

// Types whose handles lie around the box spanned by points 0 and 1. They go through
// resizeByHandle, where a handle index names a corner or side; for other types the index is that
// of a control point.
bool resizable(int type)
{
    return type == ShapeRect || type == ShapeEllipse || type == ShapeText;
}

// Every KvCommand on the stack, macro children included.
template <typename F> void forEachCommand(const QUndoCommand *cmd, F &&f)
{
    // Commands of other classes, such as the plain QUndoCommand behind a macro, are passed over,
    // but their children are still visited below. The const_cast is needed because
    // QUndoStack::command and QUndoCommand::child hand out const pointers.
    if (auto *kc = dynamic_cast<const KvCommand *>(cmd))
        f(const_cast<KvCommand *>(kc));
    for (int i = 0; i < cmd->childCount(); ++i)
        forEachCommand(cmd->child(i), f);
}

} // namespace

KvMeasureManager::KvMeasureManager(QObject *parent)
    : QObject(parent), m_undoStack(new QUndoStack(this))
{
    // Registration lets postMeasureMsg carry its eMMsg through a queued connection, which looks
    // the type up at run time.
    qRegisterMetaType<eMMsg>("eMMsg");
}

KvMeasureManager::~KvMeasureManager()
{
    // Commands first: they delete the shapes they hold out of the list and look at
    // the list to do so. Then the list, last to first, and the calibration line.
    m_undoStack->clear();
    for (int i = shapeList.size() - 1; i >= 0; --i)
        delete shapeList.at(i);
    shapeList.clear();
    delete calibrationShape;
    calibrationShape = nullptr;
    currentShape = nullptr;
}

void KvMeasureManager::setTextEntryHook(TextEntryHook hook)
{
    textEntryHook = std::move(hook);
}
void KvMeasureManager::setPropertyDialogHook(PropertyDialogHook hook)
{
    propertyDialogHook = std::move(hook);
}
void KvMeasureManager::setDialogParent(QWidget *parent)
{
    dialogParent = parent;
}
void KvMeasureManager::setShapeFactory(ShapeFactory factory)
{
    shapeFactory = std::move(factory);
}

// The result may be null when the factory makes nothing for the type, so callers test it before
// use.
KvShape *KvMeasureManager::makeShape(int type) const
{
    return shapeFactory ? shapeFactory(type) : createShape(type);
}

// The two constants are bit sets indexed by shape type: 0x251100 has bits 8, 12, 16, 18 and 21
// set, 0x82600 has bits 9, 10, 13 and 19. For type 12, 0x251100 >> 12 is 0x251, whose lowest bit
// is 1, so the answer is 3. The range tests keep the shift count valid. These sets depend on the
// numeric values of the shape types, so renumbering those means making the constants anew.
int KvMeasureManager::pointsToComplete(int t)
{
    if (t == Shape3PtTwoCircles)
        return 6;
    if (t == ShapeTwoParallels)
        return 8;
    if (t >= 0 && t <= 21 && ((0x251100 >> t) & 1))
        return 3;
    if (t >= 0 && t <= 19 && ((0x82600 >> t) & 1))
        return 4;
    return 2;
}

int KvMeasureManager::shapeTypeForTool(int tool)
{
    // By MeasureTool 0..26; -1 where a tool creates no shape by clicks.
    static const int types[] = {-1,
                                -1,
                                ShapeRect,
                                ShapeEllipse,
                                ShapePolygon,
                                ShapeCurve,
                                ShapeHLine,
                                ShapeVLine,
                                ShapeArbLine,
                                ShapeArrow,
                                ShapePoint,
                                ShapeAngle,
                                Shape4PtAngle,
                                ShapeParallel,
                                ShapeTwoParallels,
                                ShapeCircle,
                                Shape2PtCircle,
                                Shape3PtCircle,
                                ShapeAnnulus,
                                ShapeTwoCircles,
                                Shape3PtTwoCircles,
                                ShapeArc,
                                ShapeText,
                                -1,
                                -1,
                                ShapeVertical,
                                Shape4PtVertical};
    // Tools outside the table give -1 as well. Tool 7, for example, gives ShapeVLine. The table is
    // read by position, so a new tool needs its entry at its own index.
    return tool >= 0 && tool < int(sizeof(types) / sizeof(types[0])) ? types[tool] : -1;
}

// The test for taking part in a drag of shapes. Press, move and release all use it, so the shapes
// whose points were saved are the ones moved and recorded. Null counts as not movable.
bool KvMeasureManager::movable(const KvShape *s) const
{
    return s && s->selected && !s->locked && s->visible;
}

// ---- mouse input ----

void KvMeasureManager::onMousePress(QMouseEvent *event, QPointF p)
{
    if (event->button() == Qt::LeftButton)
        pressLeft(event, p);
    else if (event->button() == Qt::RightButton)
        pressRight(event);
}

void KvMeasureManager::startShape(int type, QPointF p)
{
    KvShape *s = makeShape(type);
    if (!s)
        return;
    // The first point is set before the push, so the shape already has a position when it enters
    // the list.
    setControlPoint(s, pointCount, p);
    ++pointCount;
    // State and creatingShape are set before the push as well, because QUndoStack::push runs the
    // command's redo at once and code called from there may look at them.
    state = 1;
    creatingShape = s;
    m_undoStack->push(new AddShapeCommand(this, s));
}

// Only forgets which shape is being drawn; the shape itself stays where it is. Callers that want
// it gone must remove it too.
void KvMeasureManager::endCreation()
{
    state = 0;
    pointCount = 0;
    creatingShape = nullptr;
}

// An undo during creation takes the new shape out of the list; the points that
// follow would otherwise go to whichever shape became current instead.
void KvMeasureManager::creationShapeLeft(const KvShape *s)
{
    if (s && s == creatingShape && state == 1)
        endCreation();
}

void KvMeasureManager::pressLeft(QMouseEvent *event, QPointF p)
{
    switch (tool) {
    case ActSelect:
        event->accept();
        // Ctrl as held at this click, not as last seen by some key handler.
        pressSelect(p, event->modifiers() & Qt::ControlModifier);
        return;
    // A polygon has no fixed number of points: each click adds a corner until a right click or a
    // change of tool ends it.
    case ActPolygon:
        event->accept();
        if (state == 0) {
            startShape(ShapePolygon, p);
        } else if (creatingShape) {
            setControlPoint(creatingShape, pointCount, p);
            ++pointCount;
        }
        return;
    case ActCurve:
        // Every press starts a new curve at its first point.
        event->accept();
        // startShape writes its point at index pointCount, so the count must be zero here. The
        // moves that follow append points, and the release ends the curve.
        pointCount = 0;
        startShape(ShapeCurve, p);
        return;
    // One click completes a point, so it is pushed directly and never enters state 1.
    case ActPoint: {
        event->accept();
        KvShape *s = makeShape(ShapePoint);
        if (!s)
            return;
        setControlPoint(s, 0, p);
        m_undoStack->push(new AddShapeCommand(this, s));
        return;
    }
    case ActScaleBar:
    case ActCalibration:
        event->ignore();
        return;
    default:
        break;
    }
    const int type = shapeTypeForTool(tool);
    if (type < 0) {
        event->ignore();
        return;
    }
    event->accept();
    if (state == 0) {
        startShape(type, p);
        return;
    }
    // The points go to the shape being drawn, whichever shape a table row made
    // current meanwhile.
    if (!creatingShape)
        return;
    // Takes the place of the preview point that onMouseMove kept at this same index; from here on
    // the moves write to the next index.
    setControlPoint(creatingShape, pointCount, p);
    ++pointCount;
    // For a type of three points, startShape leaves the count at 1, the second click makes it 2
    // and returns here, and the third makes it 3 and ends the creation.
    if (pointCount != pointsToComplete(type))
        return;
    if (tool == ActText) {
        QString entered;
        const bool accepted = textEntryHook && textEntryHook(dialogParent, QString(), &entered);
        if (accepted) {
            // Tested again because the hook runs other code, which may have ended the creation
            // before it returned.
            if (creatingShape && creatingShape->text() != entered) {
                creatingShape->setText(entered);
                post(MMsgChanged);
            }
        } else {
            m_undoStack->undo();
        }
    }
    endCreation();
}

void KvMeasureManager::pressSelect(QPointF p, bool additive)
{
    // Handles of the current shape come before anything else under the pointer, so a handle lying
    // over another shape still resizes the current one. The points are saved so that the release
    // can tell whether the drag changed them.
    if (currentShape && currentShape->hitHandle(p)) {
        handleDrag = true;
        handleIndex = currentShape->handleIndexAt(p);
        currentShape->savePoints();
    } else {
        KvShape *q = shapeAt(p);
        // A click on empty space clears the selection and starts no drag.
        if (!q) {
            deselectAll();
            currentShape = nullptr;
            post(MMsgCurrentChanged);
            lastPoint = lastLabelPoint = p;
            return;
        }
        if (additive) {
            // The row is -1 when the calibration line was hit, as it is not in the list; the
            // current shape is then selected instead.
            const int row = indexOf(q);
            KvShape *s = row >= 0 ? shapeList.at(row) : currentShape;
            if (s) {
                currentShape = s;
                s->selected = true;
            }
            post(MMsgChanged);
            // Sent in addition to MMsgChanged, with the row that was clicked, or -1 for the
            // calibration line.
            post(MMsgSelectRow, row);
        } else if (q != currentShape) {
            deselectAll();
            currentShape = q;
            q->selected = true;
            post(MMsgCurrentChanged);
        }
        if (isOverAnyLabel(p)) {
            labelDrag = true;
            // The label that a drag moves is the current shape's, so its offset is
            // the one to restore on undo.
            savedLabelOffset = currentShape ? currentShape->labelOffset : q->labelOffset;
        }
        if (isOverAnyShape(p)) {
            shapeDrag = true;
            if (calibrationShape)
                calibrationShape->savePoints();
            // Every movable shape is saved, not just the one hit, because the drag moves the whole
            // selection and the release compares each shape with its saved points.
            for (KvShape *s : qAsConst(shapeList)) {
                if (movable(s))
                    s->savePoints();
            }
        }
    }
    // Both anchors start at the press, so the first move yields the distance from there.
    lastPoint = lastLabelPoint = p;
}

// Unlike setTool, this does not finish or drop a half-drawn shape. pressRight handles such a shape
// first and comes here when none is being drawn.
void KvMeasureManager::toolReset()
{
    tool = ActSelect;
    endCreation();
    post(MMsgToolReset);
}

void KvMeasureManager::pressRight(QMouseEvent *event)
{
    event->accept();
    switch (tool) {
    case ActSelect:
        deselectAll();
        currentShape = nullptr;
        post(MMsgCurrentChanged);
        return;
    case ActPolygon:
        // The first right click ends the polygon and keeps the tool; another one, with nothing
        // being drawn, goes back to selecting.
        if (state != 0)
            finishPolygon();
        else
            toolReset();
        return;
    case ActPoint:
    case ActScaleBar:
    case ActCalibration:
        toolReset();
        return;
    default:
        break;
    }
    if (tool < 1 || tool > Act4PtVertical) {
        toolReset();
        return;
    }
    if (creatingShape && state == 1)
        dropHalfShape();
    else
        toolReset();
}

// The polygon ends with the corners clicked: the point that followed the mouse
// since the last click is dropped, a corner clicked last (no move since) stays.
void KvMeasureManager::finishPolygon()
{
    if (creatingShape) {
        // After three clicks and a move, the list holds four points while pointCount is 3, so the
        // last one goes. Without the move both are 3 and nothing is removed.
        if (creatingShape->points.size() > pointCount)
            creatingShape->removeLastPoint();
        post(MMsgChanged);
    }
    endCreation();
}

// The shape being drawn goes as it came, by one undo step: its AddShapeCommand,
// when that is the step on top. A step pushed after it meanwhile (a table edit of
// another shape) is not undone in its place: the shape leaves by a removal step.
void KvMeasureManager::dropHalfShape()
{
    // Kept in a local because undoing the step may clear creatingShape.
    KvShape *s = creatingShape;
    // QUndoStack::index is the position of the next command to redo, so the last one applied sits
    // one below it. With nothing applied this is -1 and no command is looked up.
    const int top = m_undoStack->index() - 1;
    const auto *add =
        top >= 0 ? dynamic_cast<const AddShapeCommand *>(m_undoStack->command(top)) : nullptr;
    if (add && add->shape() == s) {
        m_undoStack->undo();
    } else if (s && indexOf(s) >= 0) {
        m_undoStack->push(new RemoveShapeCommand(this, {s}, {indexOf(s)}));
    }
    endCreation();
}

// Construction ends with the tool: a polygon keeps the corners clicked when they
// make one (three or more), every other half-made shape goes as a right click
// takes it, so that no row without values is left behind.
void KvMeasureManager::endConstruction()
{
    if (state != 1 || !creatingShape)
        return;
    if (tool == ActPolygon && pointCount >= 3)
        finishPolygon();
    else if (tool != ActCurve)
        dropHalfShape();
}

// Points 0 and 1 are opposite corners. Handles 0 and 7 are those corners, 2 and 5 the other two, 1
// and 6 move only an x, 3 and 4 only a y. With corners (10,10) and (50,40), dragging handle 2 to
// (5,45) gives (5,10) and (50,45). Both corners are read before the switch, so a case that sets
// two points uses the old values for each.
void KvMeasureManager::resizeByHandle(KvShape *s, int handle, QPointF p)
{
    const QPointF p0 = s->controlPoint(0);
    const QPointF p1 = s->controlPoint(1);
    switch (handle) {
    case 0:
        s->setPoint(0, p);
        break;
    case 1:
        s->setPoint(0, QPointF(p.x(), p0.y()));
        break;
    case 2:
        s->setPoint(0, QPointF(p.x(), p0.y()));
        s->setPoint(1, QPointF(p1.x(), p.y()));
        break;
    case 3:
        s->setPoint(0, QPointF(p0.x(), p.y()));
        break;
    case 4:
        s->setPoint(1, QPointF(p1.x(), p.y()));
        break;
    case 5:
        s->setPoint(0, QPointF(p0.x(), p.y()));
        s->setPoint(1, QPointF(p.x(), p1.y()));
        break;
    case 6:
        s->setPoint(1, QPointF(p.x(), p1.y()));
        break;
    case 7:
        s->setPoint(1, p);
        break;
    default:
        break;
    }
    s->clampLabelOffset();
    post(MMsgChanged);
}

void KvMeasureManager::onMouseMove(QPointF p)
{
    updateCursor(p);
    // This guard covers drawing as well as dragging: no points follow the mouse while the current
    // shape is missing, unselected, locked or hidden. The cursor is updated before it regardless.
    if (!currentShape || !currentShape->selected || currentShape->locked || !currentShape->visible)
        return;
    shapeMoved = shapeDrag || handleDrag;
    labelMoved = labelDrag;
    switch (tool) {
    case ActSelect:
        // At most one kind of drag acts per move. A press can set the label and shape flags
        // together, and then the label wins and the shape stays put.
        if (handleDrag) {
            const int t = currentShape->type;
            if (resizable(t))
                resizeByHandle(currentShape, handleIndex, p);
            else if (t != ShapePoint && t != ShapeCurve && t <= ShapeCalibration)
                setControlPoint(currentShape, handleIndex, p);
        } else if (labelDrag) {
            currentShape->labelOffset += p - lastLabelPoint;
            lastLabelPoint = p;
            currentShape->clampLabelOffset();
            post(MMsgChanged);
        } else if (shapeDrag) {
            // Movement is added in steps: a press at (10,10) followed by moves to (12,10) and
            // (15,11) gives (2,0) and (3,1), in total (5,1). lastPoint must advance each time, or
            // earlier steps would be added again.
            const QPointF delta = p - lastPoint;
            lastPoint = p;
            if (calibrationShape) {
                calibrationShape->move(delta);
                post(MMsgChanged);
            }
            for (KvShape *s : qAsConst(shapeList)) {
                if (movable(s)) {
                    s->move(delta);
                    post(MMsgChanged);
                }
            }
        }
        return;
    case ActCurve:
        if (state == 1 && creatingShape) {
            // Each move adds a lasting point, as the count goes up with it.
            setControlPoint(creatingShape, pointCount, p);
            ++pointCount;
        }
        return;
    case ActPoint:
    case ActScaleBar:
    case ActCalibration:
        return;
    default:
        // The count stays as it is here, so successive moves overwrite one preview point until a
        // click fixes it.
        if (state == 1 && creatingShape)
            setControlPoint(creatingShape, pointCount, p);
        return;
    }
}

void KvMeasureManager::releaseSelect()
{
    if (shapeDrag) {
        // Moving by a delta is finished with one geometryChanged per shape at the end of the drag.
        for (KvShape *s : qAsConst(shapeList)) {
            if (movable(s))
                s->geometryChanged();
        }
        if (movable(calibrationShape))
            calibrationShape->geometryChanged();
    }
    if (currentShape && shapeMoved) {
        if (calibrationShape) {
            for (int i = 0; i < calibrationShape->points.size(); ++i)
                calibrationShape->setPoint(i, calibrationShape->points.at(i));
            calibrationShape->geometryChanged();
            post(MMsgChanged);
        }
        // A press on a label that also lies on a shape sets both drags; shapes whose
        // points did not change get no step.
        QList<KvShape *> changed;
        if (shapeDrag) {
            for (KvShape *s : qAsConst(shapeList)) {
                if (movable(s) && s->points != s->savedPoints)
                    changed << s;
            }
        } else if (handleDrag && currentShape->points != currentShape->savedPoints) {
            changed << currentShape;
        }
        if (!changed.isEmpty()) {
            // The macro makes one drag a single undo step however many shapes it moved: three
            // shapes give three child commands and one entry on the stack.
            m_undoStack->beginMacro(QStringLiteral("update pts"));
            for (KvShape *s : qAsConst(changed))
                m_undoStack->push(new SetPtsCommand(this, s, s->points));
            m_undoStack->endMacro();
        }
    }
    if (currentShape && labelMoved)
        m_undoStack->push(new SetLabelDiffCommand(this, currentShape, currentShape->labelOffset));
    // Reset only after the push above, so that savedLabelOffsetValue still returns the offset from
    // before the drag while the command is made and run.
    savedLabelOffset = QPointF();
    shapeDrag = handleDrag = labelDrag = shapeMoved = labelMoved = false;
    handleIndex = -1;
}

void KvMeasureManager::onMouseRelease(QMouseEvent *event, QPointF p)
{
    if (tool == ActSelect) {
        event->accept();
        releaseSelect();
    } else if (tool == ActCurve) {
        // A curve is complete when the button goes up. Other drawing tools go by clicks, so their
        // release changes nothing but the cursor.
        endCreation();
        event->ignore();
    } else {
        event->accept();
    }
    updateCursor(p);
}

bool KvMeasureManager::onMouseDoubleClick(QMouseEvent *event, QPointF p)
{
    if (tool != ActSelect)
        return false;
    event->accept();
    KvShape *q = shapeAt(p);
    // The calibration line has no row and so no record to edit.
    if (!q || q == calibrationShape || !propertyDialogHook)
        return false;
    ShapeInfo info;
    q->toShapeInfo(indexOf(q), &info);
    // The hook edits a copy; the shape changes only when the hook accepts. The return value below
    // tells that the dialog was opened, not that anything was changed.
    if (propertyDialogHook(dialogParent, &info))
        applyShapeInfo(info);
    return true;
}

// Tests in the same order as a drag: handle, label, shape, then the plain arrow. A drag under way
// keeps its own cursor even when the pointer leaves the shape.
void KvMeasureManager::updateCursor(QPointF p)
{
    if (tool != ActSelect) {
        post(MMsgCursor, CursorFamilyToolkit, Qt::CrossCursor);
        return;
    }
    if (!labelDrag && !shapeDrag && ((currentShape && currentShape->hitHandle(p)) || handleDrag)) {
        int code = Qt::SizeAllCursor;
        if (currentShape && resizable(currentShape->type)) {
            const QPointF p0 = currentShape->controlPoint(0);
            const QPointF p1 = currentShape->controlPoint(1);
            // The sign tells which diagonal the corners lie on, with y growing downwards. Corners
            // (10,10) and (50,40) give (-30)*(-40) = 1200, so handles 0 and 7 get the falling
            // diagonal; after the box is flipped to (50,10) and (10,40) the product is -1200 and
            // the two diagonal cursors swap.
            const double d = (p0.y() - p1.y()) * (p0.x() - p1.x());
            switch (currentShape->handleIndexAt(p)) {
            case 0:
            case 7:
                code = d >= 0 ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor;
                break;
            case 1:
            case 6:
                code = Qt::SizeHorCursor;
                break;
            case 2:
            case 5:
                code = d >= 0 ? Qt::SizeBDiagCursor : Qt::SizeFDiagCursor;
                break;
            case 3:
            case 4:
                code = Qt::SizeVerCursor;
                break;
            default:
                code = Qt::SizeAllCursor;
                break;
            }
        }
        post(MMsgCursor, CursorFamilyToolkit, code);
    } else if (!shapeDrag && (labelDrag || isOverAnyLabel(p))) {
        post(MMsgCursor, CursorFamilyOwn, CursorOwnLabelDrag);
    } else if (!handleDrag && !labelDrag && (shapeDrag || isOverAnyShape(p))) {
        post(MMsgCursor, CursorFamilyOwn, CursorOwnShapeDrag);
    } else {
        post(MMsgCursor, CursorFamilyOwn, CursorOwnArrow);
    }
}

void KvMeasureManager::paint(QPainter *painter)
{
    paint(painter, QRegion());
}

void KvMeasureManager::paint(QPainter *painter, const QRegion &exposedRegion)
{
    if (!painter)
        return;
    paintCalibration(painter);
    paintShapes(painter, exposedRegion, 0, shapeList.size(), {});
}

void KvMeasureManager::paintCalibration(QPainter *painter)
{
    if (!painter || !calibrationShape)
        return;
    calibrationShape->draw(painter);
    // Sent on every paint, so a receiver that repaints the canvas without checking for a changed
    // value would set off the next paint.
    emit calibrationLengthChanged(calibrationShape->length());
}

void KvMeasureManager::paintShapes(QPainter *painter, const QRegion &exposedRegion, int first,
                                   int last, const std::function<bool(const KvShape *)> &include)
{
    if (!painter)
        return;
    // Clamping lets callers pass any row range; an empty one draws nothing.
    first = std::max(first, 0);
    last = std::min(last, int(shapeList.size()));
    // The shapes are drawn in list order as draw would, with the painter state set
    // only where it changes and saved once around the run. A shape whose paint
    // bounds miss the exposed area of a raster device is skipped.
    QRect exposed;
    const bool cull = exposedDeviceRect(painter, exposedRegion, &exposed);
    const QTransform toDevice = painter->combinedTransform();
    const QPointF off(ShapeSpace.offsetX, ShapeSpace.offsetY);
    // Read before the loop, since drawing a run may change the hint and each shape needs to know
    // the caller's setting.
    const bool outerAntialias = painter->testRenderHint(QPainter::Antialiasing);
    KvShape *lastVisible = nullptr;
    painter->save();
    for (int i = first; i < last; ++i) {
        KvShape *s = shapeList.at(i);
        if (!s || !s->visible || (include && !include(s)))
            continue;
        // Noted before culling, so the font left on the painter does not depend on which shapes
        // were skipped.
        lastVisible = s;
        s->syncLabelFont();
        if (cull) {
            const QRectF b = s->paintBounds();
            // Bounds are in image pixels, so the ShapeSpace offset is added before mapping to the
            // device. The margin of two device pixels allows for rounding and antialiased edges.
            // Shapes with invalid bounds are drawn rather than skipped.
            if (b.isValid() && !toDevice.mapRect(b.translated(off))
                                    .adjusted(-2, -2, 2, 2)
                                    .intersects(QRectF(exposed))) {
                // Handles are hit-tested against the rectangles of the last paint.
                if (s->selected && !s->locked)
                    s->updateHandles();
                continue;
            }
        }
        s->drawInRun(painter, outerAntialias);
    }
    painter->restore();
    // draw leaves the painter with the font of the last shape drawn.
    if (lastVisible)
        painter->setFont(lastVisible->font);
}

bool KvMeasureManager::exposedDeviceRect(const QPainter *painter, const QRegion &exposedRegion,
                                         QRect *out)
{
    QPaintEngine *engine = painter->paintEngine();
    const QPaintDevice *device = painter->device();
    if (!engine || engine->type() != QPaintEngine::Raster || !device)
        return false;
    // Starts from the whole device and narrows it by bounding rectangles, so the result may be
    // larger than the exposed area but does not cut into it. An 800 by 600 device with a region
    // bounded by (0,0,100,50) gives that smaller rectangle.
    QRect r(0, 0, device->width(), device->height());
    if (!exposedRegion.isEmpty())
        r &= exposedRegion.boundingRect();
    // The clip is given in logical coordinates and has to be mapped to the device first;
    // toAlignedRect rounds outwards, so partly covered pixels stay in.
    if (painter->hasClipping())
        r &= painter->combinedTransform().mapRect(painter->clipBoundingRect()).toAlignedRect();
    *out = r; // empty: nothing is exposed
    return true;
}

// ---- tools and selection ----

void KvMeasureManager::setTool(int t)
{
    // Must run before tool changes, because it decides by the old tool whether to keep a polygon
    // or drop the shape.
    endConstruction();
    tool = t;
    endCreation();
    if (t == ActScaleBar || t == ActCalibration)
        state = 2;
    if (t == ActSelect)
        post(MMsgToolReset);
}

// A null shape clears the selection and leaves no current shape.
void KvMeasureManager::makeCurrent(KvShape *s)
{
    deselectAll();
    currentShape = s;
    if (s)
        s->selected = true;
    post(MMsgCurrentChanged);
}

void KvMeasureManager::setCurrentShape(KvShape *s)
{
    // Returns without touching the selection, so other selected shapes stay selected when the
    // current one is set again.
    if (s == currentShape)
        return;
    makeCurrent(s);
}

void KvMeasureManager::setCalibrationMode(bool on)
{
    if (calibrationShape) {
        // Undo commands may refer to the line (a handle drag): detach them first.
        forgetShapeInStack(calibrationShape);
        // Cleared before the delete, or currentShape would point at a freed line.
        if (currentShape == calibrationShape)
            currentShape = nullptr;
        delete calibrationShape;
        calibrationShape = nullptr;
    }
    if (!on) {
        deselectAll();
        currentShape = nullptr;
        post(MMsgCurrentChanged);
        return;
    }
    KvShape *s = makeShape(ShapeCalibration);
    if (!s)
        return;
    // Half the length of the line: with 1000 visible image pixels w is 300, and around a centre at
    // x 500 the line runs from 200 to 800.
    const int w = int(std::trunc(0.3 * measureContext.visibleImageWidth));
    const QPointF c = measureContext.viewCenter;
    s->setPoint(0, QPointF(c.x() - w, c.y()));
    s->setPoint(1, QPointF(c.x() + w, c.y()));
    calibrationShape = s;
    setCurrentShape(s);
}

void KvMeasureManager::selectShapeAtRow(int row, bool additive)
{
    if (!additive)
        deselectAll();
    // A row outside the list falls back to the current shape, which is then marked selected again.
    KvShape *s = row >= 0 && row < shapeList.size() ? shapeList.at(row) : currentShape;
    if (s) {
        currentShape = s;
        s->selected = true;
    }
    post(MMsgChanged);
}

void KvMeasureManager::selectShapeRange(int first, int last)
{
    deselectAll();
    if (first < 0 || last < 0)
        return;
    // The rows may come in either order and both ends count: 5 and 2 select rows 2 to 5. The
    // current shape is not changed.
    for (int r = std::min(first, last); r <= std::max(first, last); ++r) {
        KvShape *s = r < shapeList.size() ? shapeList.at(r) : currentShape;
        if (s)
            s->selected = true;
    }
    post(MMsgChanged);
}

// The calibration line wins over the list, and among overlapping shapes the lowest row wins. A
// shape in the list is also found by its label, the line only by its body.
KvShape *KvMeasureManager::shapeAt(QPointF p) const
{
    if (calibrationShape && calibrationShape->hitTest(p))
        return calibrationShape;
    for (KvShape *s : shapeList) {
        if (s->hitTest(p) || s->hitLabel(p))
            return s;
    }
    return nullptr;
}

bool KvMeasureManager::isOverAnyLabel(QPointF p) const
{
    for (const KvShape *s : shapeList) {
        if (s->hitLabel(p))
            return true;
    }
    return false;
}

bool KvMeasureManager::isOverAnyShape(QPointF p) const
{
    if (calibrationShape && calibrationShape->hitTest(p))
        return true;
    for (KvShape *s : shapeList) {
        if (s->hitTest(p))
            return true;
    }
    return false;
}

void KvMeasureManager::deselectAll()
{
    for (KvShape *s : qAsConst(shapeList))
        s->selected = false;
    if (calibrationShape)
        calibrationShape->selected = false;
}

// ---- the list ----

int KvMeasureManager::indexOf(const KvShape *s) const
{
    return s ? shapeList.indexOf(const_cast<KvShape *>(s)) : -1;
}

// Rows are cached and reused while two things hold: m_selectionList still shares its data with
// shapeList, and no selection flag has changed. Holding the copy is what makes this work, since a
// write to shapeList must then detach. Loops over shapeList elsewhere use qAsConst, which also
// avoids a needless detach and rebuild.
QVector<int> KvMeasureManager::selectedRows() const
{
    // Any change of the list detaches it from the copy kept here.
    if (m_selectionValid && m_selectionList.isSharedWith(shapeList) &&
        m_selectionChanges == ShapeSelectionFlag::changes())
        return m_selectionRows;
    m_selectionRows.clear();
    for (int row = 0; row < shapeList.size(); ++row) {
        if (shapeList.at(row)->selected)
            m_selectionRows << row;
    }
    m_selectionList = shapeList;
    m_selectionChanges = ShapeSelectionFlag::changes();
    m_selectionValid = true;
    return m_selectionRows;
}

// The list must not be empty, as its last shape becomes current; both callers check this. Shapes
// in both lists survive: going from A, B to B, C deletes A only. Nothing is recorded for undo.
void KvMeasureManager::replaceList(const QList<KvShape *> &list)
{
    // Shapes of the old list that the new one drops have no other owner.
    QList<KvShape *> dropped;
    for (KvShape *s : qAsConst(shapeList)) {
        if (!list.contains(s))
            dropped << s;
    }
    if (!dropped.isEmpty()) {
        // Commands let go of the shapes, and the current and creating pointers are cleared, before
        // anything is deleted.
        forgetShapesInStack(dropped);
        if (dropped.contains(currentShape))
            currentShape = nullptr;
        if (dropped.contains(creatingShape))
            endCreation();
        qDeleteAll(dropped);
    }
    shapeList = list;
    for (int row = 0; row < shapeList.size(); ++row)
        post(MMsgInserted, row);
    setCurrentShape(shapeList.last());
}

void KvMeasureManager::setShapes(const QList<KvShape *> &list)
{
    if (list.isEmpty())
        return;
    replaceList(list);
}

void KvMeasureManager::restoreShapes(const QList<KvShape *> &list)
{
    if (list.isEmpty())
        return;
    replaceList(list);
}

void KvMeasureManager::cloneShapes(QList<KvShape *> &out) const
{
    out.clear();
    for (const KvShape *s : shapeList) {
        // Shapes of a type outside the known range are left out, so positions in out need not
        // match the rows.
        if (s->type >= 0 && s->type < ShapeTypeCount)
            out << s->clone();
    }
}

void KvMeasureManager::collectShapeInfos(QList<ShapeInfo *> &out) const
{
    // The pointers passed in are deleted, so they must come from new and be owned by the caller,
    // who also owns the new records.
    qDeleteAll(out);
    out.clear();
    for (int row = 0; row < shapeList.size(); ++row) {
        auto *info = new ShapeInfo;
        shapeList.at(row)->toShapeInfo(row, info);
        out << info;
    }
}

void KvMeasureManager::collectShapeInfos(QList<ShapeInfo> &out) const
{
    out.clear();
    for (int row = 0; row < shapeList.size(); ++row) {
        ShapeInfo info;
        shapeList.at(row)->toShapeInfo(row, &info);
        out << info;
    }
}

// Takes effect at once and cannot be undone. The commands stay on the stack but no longer refer to
// these shapes.
void KvMeasureManager::deleteAllShapes()
{
    currentShape = nullptr;
    if (creatingShape)
        endCreation();
    // This copy keeps the pointers after shapeList is cleared, so the list is already empty when
    // the shapes are deleted.
    QList<KvShape *> gone = shapeList;
    if (calibrationShape)
        gone << calibrationShape;
    forgetShapesInStack(gone);
    calibrationShape = nullptr;
    shapeList.clear();
    qDeleteAll(gone);
    post(MMsgChanged);
}

// Mirrors every shape, locked and hidden ones included, and records no undo step.
void KvMeasureManager::flipShapesHorizontal()
{
    for (KvShape *s : qAsConst(shapeList))
        s->mirrorHorizontal();
    if (calibrationShape)
        calibrationShape->mirrorHorizontal();
    post(MMsgChanged);
}

void KvMeasureManager::flipShapesVertical()
{
    for (KvShape *s : qAsConst(shapeList))
        s->mirrorVertical();
    if (calibrationShape)
        calibrationShape->mirrorVertical();
    post(MMsgChanged);
}

void KvMeasureManager::forgetShapeInStack(KvShape *s)
{
    forgetShapesInStack({s});
}

// Call this while the shapes still exist, before deleting them.
void KvMeasureManager::forgetShapesInStack(const QList<KvShape *> &list)
{
    if (list.isEmpty())
        return;
    const QSet<KvShape *> gone(list.begin(), list.end());
    // Goes through count, not index, so undone commands that could still be redone are covered
    // too.
    for (int i = 0; i < m_undoStack->count(); ++i) {
        forEachCommand(m_undoStack->command(i), [&gone](KvCommand *c) {
            // The references are gathered into a separate list first, because forgetShape may
            // change what the command holds. A shape reported by both shapeList and shape is
            // forgotten twice, so forgetShape has to bear a repeated call.
            QList<KvShape *> refs = c->shapeList();
            if (c->shape())
                refs << c->shape();
            for (KvShape *s : qAsConst(refs)) {
                if (gone.contains(s))
                    c->forgetShape(s);
            }
        });
    }
}
