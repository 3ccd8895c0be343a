/*
 * Carries out undo and redo by handing stored shapes, rows or values back to the measure manager.
 * Each redo and undo records its direction in m_done, and the destructor reads that together with
 * m_hold to decide whether the shapes are its own to delete. A new command that takes shapes out
 * of the list must therefore maintain both. The property commands share one template and differ in
 * the old value they capture and the setter they call.
 */
#include "canvas/kvcommand.h"

#include "canvas/kvmeasuremanager.h"
#include "canvas/shapes/kvshape.h"

KvCommand::KvCommand(KvMeasureManager *manager, const QList<KvShape *> &shapes,
                     QUndoCommand *parent)
    : QUndoCommand(parent), m_manager(manager), m_shapes(shapes)
{
}

KvCommand::KvCommand(KvMeasureManager *manager, KvShape *shape, QUndoCommand *parent)
    : QUndoCommand(parent), m_manager(manager), m_shape(shape)
{
}

KvCommand::~KvCommand()
{
    // Property commands keep Hold::Never and leave here, so they never delete their shape.
    if (!holdsShapesOut())
        return;
    // The shapes this command holds out of the list are its own. The list check
    // guards against a shape that something put back by other means.
    QList<KvShape *> mine = m_shapes;
    if (m_shape)
        mine << m_shape;
    for (KvShape *s : mine) {
        // The manager is asked here, so it must still exist when a command holding shapes is
        // destroyed. Its calibration line is compared separately from the list.
        if (s && (!m_manager || (m_manager->indexOf(s) < 0 && m_manager->calibration() != s)))
            delete s;
    }
}

void KvCommand::forgetShape(KvShape *s)
{
    // After this, redo and undo of a single-shape command pass null to the manager.
    if (m_shape == s)
        m_shape = nullptr;
    m_shapes.removeAll(s);
}

bool KvCommand::refersTo(const KvShape *s) const
{
    // Without the null test, a null argument would match each command built from a list, whose
    // m_shape is null.
    return s && (m_shape == s || m_shapes.contains(const_cast<KvShape *>(s)));
}

AddShapeCommand::AddShapeCommand(KvMeasureManager *manager, KvShape *shape, QUndoCommand *parent)
    : KvCommand(manager, shape, parent)
{
    // m_done starts false, so a command that is destroyed without ever being pushed also deletes
    // its shape, unless the manager has it.
    m_hold = Hold::WhenUndone;
}

void AddShapeCommand::redo()
{
    // QUndoStack calls redo when the command is pushed, so this is also the first insertion, not
    // just a repeat.
    m_manager->insertShape(m_shape, -1);
    m_done = true;
}

void AddShapeCommand::undo()
{
    m_manager->removeShape(m_shape);
    m_done = false;
}

RemoveAllShapesCommand::RemoveAllShapesCommand(KvMeasureManager *manager,
                                               const QList<KvShape *> &shapes, QUndoCommand *parent)
    : KvCommand(manager, shapes, parent)
{
    m_hold = Hold::WhenDone;
}

void RemoveAllShapesCommand::redo()
{
    // The stored list is not passed on, so it must match what the manager takes out here: undo
    // restores from m_shapes, and the destructor deletes only those.
    m_manager->removeAllShapesNow();
    m_done = true;
}

void RemoveAllShapesCommand::undo()
{
    m_manager->restoreShapes(m_shapes);
    m_done = false;
}

RemoveShapeCommand::RemoveShapeCommand(KvMeasureManager *manager, const QList<KvShape *> &shapes,
                                       const QList<int> &rows, QUndoCommand *parent)
    : KvCommand(manager, shapes, parent), m_rows(rows)
{
    m_hold = Hold::WhenDone;
}

void RemoveShapeCommand::redo()
{
    m_manager->removeShapesAtRows(m_rows);
    m_done = true;
}

void RemoveShapeCommand::undo()
{
    // Ascending order makes each stored row valid again by the time it is used. With A B C D and
    // rows 1 and 3 removed, A C remains; B goes back at 1, then D at 3. Starting with D would aim
    // at row 3 of a two-item list.
    for (int i = 0; i < m_shapes.size() && i < m_rows.size(); ++i)
        m_manager->insertShape(m_shapes.at(i), m_rows.at(i));
    m_done = false;
}

void RemoveShapeCommand::forgetShape(KvShape *s)
{
    // Shape and row are removed together, or undo would put the remaining shapes at the wrong
    // rows. Going backwards keeps the indices still to be visited unchanged by a removal.
    for (int i = m_shapes.size() - 1; i >= 0; --i) {
        if (m_shapes.at(i) == s) {
            m_shapes.removeAt(i);
            if (i < m_rows.size())
                m_rows.removeAt(i);
        }
    }
    KvCommand::forgetShape(s);
}

template <typename T> void KvValueCommand<T>::redo()
{
    m_apply(m_manager, m_shape, m_new);
    m_done = true;
}

template <typename T> void KvValueCommand<T>::undo()
{
    m_apply(m_manager, m_shape, m_old);
    m_done = false;
}

// The bodies of redo and undo are visible only in this file. A value type used from another file
// needs its own line here, or linking fails.
template class KvValueCommand<QColor>;
template class KvValueCommand<QPointF>;
template class KvValueCommand<bool>;
template class KvValueCommand<QString>;
template class KvValueCommand<int>;
template class KvValueCommand<QList<QPointF>>;

namespace {
template <typename T> T oldOf(const KvShape *s, T KvShape::*field)
{
    // A null shape gives a default value instead of being dereferenced.
    return s ? s->*field : T();
}
} // namespace

// The old value is read during construction, so the command must be made before the new colour is
// set, or undo would restore the new one. The lambda captures nothing, which lets it convert to
// the plain function pointer Apply.
SetColorCommand::SetColorCommand(KvMeasureManager *m, KvShape *s, const QColor &v,
                                 QUndoCommand *parent)
    : KvValueCommand(
          m, s, oldOf(s, &KvShape::penColor), v,
          [](KvMeasureManager *mm, KvShape *sh, const QColor &c) { mm->setPenColor(sh, c); },
          parent)
{
}

SetFontColorCommand::SetFontColorCommand(KvMeasureManager *m, KvShape *s, const QColor &v,
                                         QUndoCommand *parent)
    : KvValueCommand(
          m, s, oldOf(s, &KvShape::labelColor), v,
          [](KvMeasureManager *mm, KvShape *sh, const QColor &c) { mm->setLabelColor(sh, c); },
          parent)
{
}

// The saved offset is asked for without naming a shape, so it must belong to s at the time the
// command is made.
SetLabelDiffCommand::SetLabelDiffCommand(KvMeasureManager *m, KvShape *s, const QPointF &v,
                                         QUndoCommand *parent)
    : KvValueCommand(
          m, s, m ? m->savedLabelOffsetValue() : QPointF(), v,
          [](KvMeasureManager *mm, KvShape *sh, const QPointF &o) { mm->setLabelOffset(sh, o); },
          parent)
{
}

SetLockCommand::SetLockCommand(KvMeasureManager *m, KvShape *s, bool v, QUndoCommand *parent)
    : KvValueCommand(
          m, s, oldOf(s, &KvShape::locked), v,
          [](KvMeasureManager *mm, KvShape *sh, const bool &b) { mm->setLocked(sh, b); }, parent)
{
}

SetNameCommand::SetNameCommand(KvMeasureManager *m, KvShape *s, const QString &v,
                               QUndoCommand *parent)
    : KvValueCommand(
          m, s, oldOf(s, &KvShape::name), v,
          [](KvMeasureManager *mm, KvShape *sh, const QString &n) { mm->setName(sh, n); }, parent)
{
}

// Undo returns to savedPoints, so these must still hold the points from before the edit when the
// command is made.
SetPtsCommand::SetPtsCommand(KvMeasureManager *m, KvShape *s, const QList<QPointF> &v,
                             QUndoCommand *parent)
    : KvValueCommand(
          m, s, oldOf(s, &KvShape::savedPoints), v,
          [](KvMeasureManager *mm, KvShape *sh, const QList<QPointF> &p) { mm->setPoints(sh, p); },
          parent)
{
}

SetStyleCommand::SetStyleCommand(KvMeasureManager *m, KvShape *s, int v, QUndoCommand *parent)
    : KvValueCommand(
          m, s, oldOf(s, &KvShape::penStyle), v,
          [](KvMeasureManager *mm, KvShape *sh, const int &st) { mm->setPenStyle(sh, st); }, parent)
{
}

// The text is read through a method, not a data member, so oldOf does not fit and the null test is
// written out.
SetTextCommand::SetTextCommand(KvMeasureManager *m, KvShape *s, const QString &v,
                               QUndoCommand *parent)
    : KvValueCommand(
          m, s, s ? s->text() : QString(), v,
          [](KvMeasureManager *mm, KvShape *sh, const QString &t) { mm->setText(sh, t); }, parent)
{
}

SetVisibleCommand::SetVisibleCommand(KvMeasureManager *m, KvShape *s, bool v, QUndoCommand *parent)
    : KvValueCommand(
          m, s, oldOf(s, &KvShape::visible), v,
          [](KvMeasureManager *mm, KvShape *sh, const bool &b) { mm->setVisible(sh, b); }, parent)
{
}

SetWidthCommand::SetWidthCommand(KvMeasureManager *m, KvShape *s, int v, QUndoCommand *parent)
    : KvValueCommand(
          m, s, oldOf(s, &KvShape::penWidth), v,
          [](KvMeasureManager *mm, KvShape *sh, const int &w) { mm->setPenWidth(sh, w); }, parent)
{
}
