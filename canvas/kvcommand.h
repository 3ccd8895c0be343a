#pragma once

#include <QColor>
#include <QList>
#include <QPointF>
#include <QString>
#include <QUndoCommand>

class KvMeasureManager;
class KvShape;

// Base of the measurement undo commands. Redo and undo call the manager's low-level
// operations; no command merges (id -1) and none carries a text.
//
// Ownership: a shape in the manager's list belongs to the manager. A shape that a
// command took out of the list (an undone AddShapeCommand, a done remove command)
// belongs to that command, which deletes it when the stack drops the command. In a
// linear history at most one command holds a given shape out of the list.
// forgetShape() detaches a command from a shape that is about to be deleted (the
// calibration line, deleteAllShapes), so that no command touches freed memory.
class KvCommand : public QUndoCommand
{
public:
    KvCommand(KvMeasureManager *manager, const QList<KvShape *> &shapes,
              QUndoCommand *parent = nullptr);
    KvCommand(KvMeasureManager *manager, KvShape *shape, QUndoCommand *parent = nullptr);
    ~KvCommand() override;

    // Drops every reference to s (this command only; see forgetShapeInStack).
    virtual void forgetShape(KvShape *s);
    bool refersTo(const KvShape *s) const;

    KvMeasureManager *manager() const { return m_manager; }
    KvShape *shape() const { return m_shape; }
    const QList<KvShape *> &shapeList() const { return m_shapes; }

protected:
    // When the command's state keeps its shapes out of the manager's list.
    enum class Hold
    {
        Never,
        WhenUndone,
        WhenDone
    };
    bool holdsShapesOut() const
    {
        return (m_hold == Hold::WhenUndone && !m_done) || (m_hold == Hold::WhenDone && m_done);
    }

    Hold m_hold = Hold::Never;
    KvMeasureManager *m_manager = nullptr;
    KvShape *m_shape = nullptr;
    QList<KvShape *> m_shapes;
    bool m_done = false; // redo ran last
};

class AddShapeCommand : public KvCommand
{
public:
    AddShapeCommand(KvMeasureManager *manager, KvShape *shape, QUndoCommand *parent = nullptr);
    void redo() override;
    void undo() override;
};

class RemoveAllShapesCommand : public KvCommand
{
public:
    RemoveAllShapesCommand(KvMeasureManager *manager, const QList<KvShape *> &shapes,
                           QUndoCommand *parent = nullptr);
    void redo() override;
    void undo() override;
};

// Rows parallel to the shapes, ascending.
class RemoveShapeCommand : public KvCommand
{
public:
    RemoveShapeCommand(KvMeasureManager *manager, const QList<KvShape *> &shapes,
                       const QList<int> &rows, QUndoCommand *parent = nullptr);
    void redo() override;
    void undo() override;
    void forgetShape(KvShape *s) override;
    const QList<int> &rows() const { return m_rows; }

private:
    QList<int> m_rows;
};

// One property of one shape: the old value is read from the shape when the command
// is made (T the value type, Get reads it, Apply is the manager's setter).
template <typename T> class KvValueCommand : public KvCommand
{
public:
    using Apply = void (*)(KvMeasureManager *, KvShape *, const T &);
    KvValueCommand(KvMeasureManager *manager, KvShape *shape, const T &oldValue, const T &newValue,
                   Apply apply, QUndoCommand *parent)
        : KvCommand(manager, shape, parent), m_old(oldValue), m_new(newValue), m_apply(apply)
    {
    }
    void redo() override;
    void undo() override;
    const T &oldValue() const { return m_old; }
    const T &newValue() const { return m_new; }

private:
    T m_old;
    T m_new;
    Apply m_apply;
};

class SetColorCommand : public KvValueCommand<QColor>
{
public:
    SetColorCommand(KvMeasureManager *manager, KvShape *shape, const QColor &color,
                    QUndoCommand *parent = nullptr);
};

class SetFontColorCommand : public KvValueCommand<QColor>
{
public:
    SetFontColorCommand(KvMeasureManager *manager, KvShape *shape, const QColor &color,
                        QUndoCommand *parent = nullptr);
};

// The old offset is the manager's savedLabelOffset (taken when the label drag began).
class SetLabelDiffCommand : public KvValueCommand<QPointF>
{
public:
    SetLabelDiffCommand(KvMeasureManager *manager, KvShape *shape, const QPointF &offset,
                        QUndoCommand *parent = nullptr);
};

class SetLockCommand : public KvValueCommand<bool>
{
public:
    SetLockCommand(KvMeasureManager *manager, KvShape *shape, bool locked,
                   QUndoCommand *parent = nullptr);
};

class SetNameCommand : public KvValueCommand<QString>
{
public:
    SetNameCommand(KvMeasureManager *manager, KvShape *shape, const QString &name,
                   QUndoCommand *parent = nullptr);
};

// The old points are the shape's savedPoints. Undo and redo put the stored lists
// back as they are.
class SetPtsCommand : public KvValueCommand<QList<QPointF>>
{
public:
    SetPtsCommand(KvMeasureManager *manager, KvShape *shape, const QList<QPointF> &points,
                  QUndoCommand *parent = nullptr);
};

class SetStyleCommand : public KvValueCommand<int>
{
public:
    SetStyleCommand(KvMeasureManager *manager, KvShape *shape, int style,
                    QUndoCommand *parent = nullptr);
};

class SetTextCommand : public KvValueCommand<QString>
{
public:
    SetTextCommand(KvMeasureManager *manager, KvShape *shape, const QString &text,
                   QUndoCommand *parent = nullptr);
};

class SetVisibleCommand : public KvValueCommand<bool>
{
public:
    SetVisibleCommand(KvMeasureManager *manager, KvShape *shape, bool visible,
                      QUndoCommand *parent = nullptr);
};

class SetWidthCommand : public KvValueCommand<int>
{
public:
    SetWidthCommand(KvMeasureManager *manager, KvShape *shape, int width,
                    QUndoCommand *parent = nullptr);
};
