/*
 * Keeps a button's two-state value and its icon in step. A click goes through the virtual
 * setState, so the subclass has changed its icon before the signal goes out.
 */
#include "canvas/cbuttonitem.h"

#include <QIcon>

// Stores the state directly, so no icon is set until setState is first called.
CButtonItem::CButtonItem(bool state, QWidget *parent) : QPushButton(parent), m_state(state)
{
    setFlat(true);
    setStyleSheet(QStringLiteral("background-color:transparent"));
    connect(this, &QPushButton::clicked, this, &CButtonItem::onClicked);
}

void CButtonItem::setState(bool state)
{
    m_state = state;
}

void CButtonItem::onClicked()
{
    setState(!m_state);
    emit buttonStateDidChange();
}

void VisibleItem::setState(bool state)
{
    CButtonItem::setState(state);
    setIcon(QIcon(state ? QStringLiteral(":/images/visible.png")
                        : QStringLiteral(":/images/unvisible.png")));
}

void LockItem::setState(bool state)
{
    CButtonItem::setState(state);
    setIcon(
        QIcon(state ? QStringLiteral(":/images/lock.png") : QStringLiteral(":/images/unlock.png")));
}
