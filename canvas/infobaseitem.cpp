/*
 * Keeps a value or text and shows it through the label, with a hidden line edit laid over it for
 * editing. setEditing() opens that line edit or, for long text, runs a modal dialog; a changed
 * entry is then stored, refresh() rebuilds the label and contentDidChange() is emitted. setValue()
 * and setText() called from outside emit nothing.
 */
#include "canvas/infobaseitem.h"

#include "canvas/measuretypes.h"
#include "canvas/measureunits.h"
#include "canvas/texteditdialog.h"

#include <QHBoxLayout>
#include <QLineEdit>

InfoBaseItem::InfoBaseItem(int kind, QWidget *parent) : QLabel(parent), m_kind(kind)
{
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignCenter);
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("cellEdit"));
    m_edit->hide();
    m_edit->setReadOnly(true);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_edit);
    connect(m_edit, &QLineEdit::editingFinished, this, &InfoBaseItem::onEditingFinish);
    refresh();
}

void InfoBaseItem::refresh()
{
    // A null text in a cell that is not editable also reads "--"; an empty but non-null one stays
    // blank.
    if (m_kind == ItemNumber)
        show(m_value < 0 ? QStringLiteral("--") : twoDecimals(m_value));
    else
        show(m_text.isNull() && !m_editable ? QStringLiteral("--") : m_text);
}

void InfoBaseItem::setEditable(bool editable)
{
    m_editable = editable;
    if (m_kind != ItemNumber)
        refresh();
}

void InfoBaseItem::setLocked(bool locked)
{
    m_locked = locked;
    if (locked && m_editing)
        setEditing(false);
}

void InfoBaseItem::setValue(double value)
{
    m_value = value;
    refresh();
}

void InfoBaseItem::setText(const QString &text)
{
    m_text = text;
    refresh();
}

void InfoBaseItem::setEditing(bool start)
{
    if (!m_editable || m_locked)
        return;
    if (m_kind == ItemLongText) {
        if (!start)
            return;
        TextEditDialog dialog(QLabel::text(), this);
        if (dialog.exec() == QDialog::Accepted && dialog.text() != QLabel::text()) {
            setText(dialog.text());
            emit contentDidChange();
        }
        return;
    }
    if (start) {
        m_editing = true;
        m_edit->setText(QLabel::text());
        m_edit->setReadOnly(false);
        m_edit->show();
        m_edit->selectAll();
        m_edit->setFocus();
        return;
    }
    // Return and the loss of focus can both report the end of one edit; the second call stops
    // here.
    if (!m_editing)
        return;
    // Hiding the line edit takes its focus, which ends the edit again: leave first.
    m_editing = false;
    m_edit->setReadOnly(true);
    m_edit->hide();
    const QString typed = m_edit->text();
    // Compared with the shown text, so a value of 1.234 displayed as 1.23 keeps its full precision
    // when left untouched.
    if (typed == QLabel::text())
        return;
    if (m_kind == ItemNumber) {
        bool ok = false;
        // Input that does not parse leaves the old value in place.
        const double v = parseTypedNumber(typed, &ok);
        if (ok)
            setValue(v);
    } else {
        setText(typed);
    }
    emit contentDidChange();
}

void InfoBaseItem::onEditingFinish()
{
    setEditing(false);
}
