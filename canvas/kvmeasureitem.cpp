/*
 * Wraps one of several editor widgets behind a common set of getters and setters, so a table row
 * or dialog can treat its cells alike. The constructor picks the editor by kind and sets just that
 * typed pointer next to m_editor; the others stay null, and the accessors test them to decide
 * whether they apply. The editor's change signal is passed on as contentChanged. Editable and
 * locked are kept as two flags, and applyEnabled turns them into the editor's state whenever
 * either is set.
 */
#include "canvas/kvmeasureitem.h"

#include "canvas/cbuttonitem.h"
#include "canvas/infobaseitem.h"
#include "canvas/infopointitem.h"
#include "canvas/labelitem.h"
#include "canvas/measuretypes.h"
#include "canvas/pencoloritem.h"
#include "canvas/penstyleitem.h"
#include "canvas/penwidthitem.h"

#include <QHBoxLayout>

KvMeasureItem::KvMeasureItem(int kind, QWidget *parent) : QWidget(parent), m_kind(kind)
{
    int minimumWidth = 100;
    switch (kind) {
    case ItemVisible:
    case ItemLock: {
        // The cast gives both branches one type, as pointers to two different subclasses have no
        // common type in a conditional expression.
        m_button = kind == ItemVisible ? static_cast<CButtonItem *>(new VisibleItem(true, this))
                                       : new LockItem(false, this);
        m_button->setState(kind == ItemVisible);
        // Signal is joined to signal, so the cell needs no slot; a listener learns that something
        // changed and reads the value through the getter.
        connect(m_button, &CButtonItem::buttonStateDidChange, this, &KvMeasureItem::contentChanged);
        m_editor = m_button;
        minimumWidth = 60;
        break;
    }
    case ItemLabel:
        m_label = new LabelItem(this);
        connect(m_label, &LabelItem::labelStatesDidChange, this, &KvMeasureItem::contentChanged);
        m_editor = m_label;
        minimumWidth = 90;
        break;
    case ItemPenWidth:
        m_width = new PenWidthItem(0, this);
        connect(m_width, &PenWidthItem::penWidthDidChange, this, &KvMeasureItem::contentChanged);
        m_editor = m_width;
        minimumWidth = 90;
        break;
    case ItemColor:
        m_color = new PenColorItem(QColor(Qt::red), this);
        connect(m_color, &PenColorItem::penColorDidChange, this, &KvMeasureItem::contentChanged);
        m_editor = m_color;
        minimumWidth = 90;
        break;
    case ItemPenStyle:
        m_style = new PenStyleItem(0, this);
        connect(m_style, &PenStyleItem::penStyleDidChange, this, &KvMeasureItem::contentChanged);
        m_editor = m_style;
        minimumWidth = 90;
        break;
    case ItemPoint:
        m_point = new InfoPointItem(this);
        connect(m_point, &InfoPointItem::pointChannged, this, &KvMeasureItem::contentChanged);
        m_editor = m_point;
        minimumWidth = 140;
        break;
    // Text and number kinds share one editor class, which gets the kind itself. That is why text()
    // and value() check m_kind as well as m_base.
    default: // 6, 7, 8 and any other kind
        m_base = new InfoBaseItem(kind, this);
        connect(m_base, &InfoBaseItem::contentDidChange, this, &KvMeasureItem::contentChanged);
        m_editor = m_base;
        break;
    }
    m_editor->setObjectName(QStringLiteral("editor"));
    setMinimumWidth(minimumWidth);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_editor);
    // Comes last because applyEnabled reaches into the editor, which has to exist by then.
    setEditable(true);
}

// A layout's hint can be smaller than the minimum set on the widget. A point cell with a layout
// hint 80 wide reports 140, one with 170 reports 170.
QSize KvMeasureItem::sizeHint() const
{
    return QWidget::sizeHint().expandedTo(minimumSize());
}

bool KvMeasureItem::state() const
{
    return m_button ? m_button->state() : false;
}
int KvMeasureItem::labelStates() const
{
    return m_label ? m_label->chosenBits() : 0;
}
int KvMeasureItem::penWidth() const
{
    return m_width ? m_width->value() : 0;
}
QColor KvMeasureItem::penColor() const
{
    // For other kinds the result is an invalid colour, which isValid() tells from a chosen one.
    return m_color ? m_color->color() : QColor();
}
int KvMeasureItem::penStyle() const
{
    return m_style ? m_style->currentIndex() : 0;
}
QString KvMeasureItem::text() const
{
    // A number cell gives a null text, and value() below gives -1.0 for a text cell, though both
    // have an m_base.
    return m_base && m_kind != ItemNumber ? m_base->storedText() : QString();
}
double KvMeasureItem::value() const
{
    return m_base && m_kind == ItemNumber ? m_base->value() : -1.0;
}
QPointF KvMeasureItem::point() const
{
    return m_point ? m_point->point() : QPointF();
}

void KvMeasureItem::setState(bool state)
{
    if (m_button)
        m_button->setState(state);
}
void KvMeasureItem::setAvailableLabels(int bits)
{
    if (m_label)
        m_label->setAvailable(bits);
}
void KvMeasureItem::setLabelStates(int bits)
{
    if (m_label)
        m_label->setChosenBits(bits);
}
void KvMeasureItem::setPenWidth(int width)
{
    // Limits the width to the range 0 to 8: 12 becomes 8 and -1 becomes 0. penWidth() can
    // therefore return something other than what was set.
    if (m_width)
        m_width->setValue(qBound(0, width, 8));
}
void KvMeasureItem::setPenColor(const QColor &color)
{
    if (m_color)
        m_color->setColor(color);
}
void KvMeasureItem::setPenStyle(int style)
{
    if (m_style)
        m_style->setCurrentIndex(style);
}
void KvMeasureItem::setText(const QString &text)
{
    if (m_base && m_kind != ItemNumber)
        m_base->setText(text);
}
void KvMeasureItem::setValue(double value)
{
    if (m_base && m_kind == ItemNumber)
        m_base->setValue(value);
}
void KvMeasureItem::setPoint(QPointF p)
{
    if (m_point)
        m_point->setPoint(p);
}

// Computes the state from both flags each time, so unlocking brings back the earlier editability
// and the two setters may be called in either order. A locked visibility button is disabled, while
// a lock button that is editable stays enabled and can undo the lock.
void KvMeasureItem::applyEnabled()
{
    if (m_base) {
        m_base->setEditable(m_editable);
        m_base->setLocked(m_locked);
    } else if (m_point) {
        // A point has two separate number fields, and both must follow the flags.
        for (InfoBaseItem *item : {m_point->xItem(), m_point->yItem()}) {
            item->setEditable(m_editable);
            item->setLocked(m_locked);
        }
    } else {
        // The lock button is the one editor a lock leaves usable.
        m_editor->setEnabled(m_editable && (m_kind == ItemLock || !m_locked));
    }
}

void KvMeasureItem::setEditable(bool editable)
{
    m_editable = editable;
    applyEnabled();
}

void KvMeasureItem::setLocked(bool locked)
{
    m_locked = locked;
    applyEnabled();
}

// The halves meet at width() / 2, rounded down: in a cell 141 wide, x = 69 edits the x field and x
// = 70 the y field. Buttons, labels and pen cells have no edit mode, so nothing happens for them.
void KvMeasureItem::beginEditAt(int x)
{
    if (m_base) {
        m_base->setEditing(true);
    } else if (m_point) {
        (x < width() / 2 ? m_point->xItem() : m_point->yItem())->setEditing(true);
    }
}
