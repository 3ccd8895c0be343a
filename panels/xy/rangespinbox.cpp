/*
 * Filters the inner line edit's events and turns mouse presses into a tooltip built from the
 * current limits.
 */
#include "panels/xy/rangespinbox.h"

#include <QEvent>
#include <QLineEdit>
#include <QToolTip>

RangeSpinBox::RangeSpinBox(QWidget *parent) : QSpinBox(parent)
{
    // Presses on the text reach this child widget, so the box's own mousePressEvent would miss
    // them.
    lineEdit()->installEventFilter(this);
}

QString RangeSpinBox::rangeText() const
{
    return QStringLiteral("%1 ~ %2").arg(minimum()).arg(maximum());
}

bool RangeSpinBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lineEdit() && event->type() == QEvent::MouseButtonPress)
        QToolTip::showText(mapToGlobal(QPoint(width() / 2, 0)), rangeText(), this);
    return QSpinBox::eventFilter(watched, event);
}
