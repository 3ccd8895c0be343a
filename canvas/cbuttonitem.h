#pragma once

#include <QPushButton>

// A flat two-state button of a measurement cell: a click flips the state (and the
// icon of the subclass) and reports it.
class CButtonItem : public QPushButton
{
    Q_OBJECT
public:
    explicit CButtonItem(bool state, QWidget *parent = nullptr);

    bool state() const { return m_state; }
    // Stores the state; the subclasses also show its icon. Emits nothing.
    virtual void setState(bool state);

signals:
    void buttonStateDidChange();

public slots:
    void onClicked();

private:
    bool m_state;
};

// The visibility cell: ":/images/visible.png" when visible, else "unvisible.png".
class VisibleItem : public CButtonItem
{
    Q_OBJECT
public:
    explicit VisibleItem(bool state, QWidget *parent = nullptr) : CButtonItem(state, parent) {}
    void setState(bool state) override;
};

// The lock cell: ":/images/lock.png" when locked, else "unlock.png".
class LockItem : public CButtonItem
{
    Q_OBJECT
public:
    explicit LockItem(bool state, QWidget *parent = nullptr) : CButtonItem(state, parent) {}
    void setState(bool state) override;
};
