/*
 * Reports a double click on a status-bar label as a signal, and hides the label in the call that
 * empties its text.
 */
#include "app/kvstatusbaritem.h"

#include <QMouseEvent>

KvStatusBarItem::KvStatusBarItem(const QString &text, QWidget *parent) : QLabel(parent)
{
    setContentsMargins(10, 0, 10, 0);
    setItemText(text);
}

void KvStatusBarItem::setItemText(const QString &text)
{
    setHidden(text.isEmpty());
    setText(text);
    update();
}

void KvStatusBarItem::mouseDoubleClickEvent(QMouseEvent *event)
{
    event->accept();
    emit itemDoubleClicked();
}
