#pragma once

#include <QIcon>
#include <QToolButton>

class QToolBar;

// The icon-and-caption button of a panel title bar. It is disabled so that it never
// takes a click of its own: the title bar's event filter reacts to its releases (a
// disabled button still accepts mouse events, so they do not reach the bar twice).
class KvToolButton : public QToolButton
{
    Q_OBJECT
public:
    KvToolButton(const QIcon &icon, const QString &text, QToolBar *parent);

    // Compact: caption only; otherwise the icon given at construction again.
    void setCompactIcon(bool compact);

private:
    QIcon m_icon;
};
