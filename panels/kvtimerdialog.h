#pragma once

#include <QDialog>

class QLabel;
class QTimer;

// The wait dialog of a camera that needs time (EventWaitDialog): it counts whole
// seconds down and accepts itself when the count falls below 1. The user may close
// it earlier (rejected).
//
//   KvTimerDialog dlg(nullptr);
//   dlg.start(seconds);
//   dlg.exec();
class KvTimerDialog : public QDialog
{
public:
    explicit KvTimerDialog(QWidget *parent = nullptr);

    // Shows seconds and ticks once a second from now on.
    void start(int seconds);
    // One second passed: the count goes down by one; below 1 the dialog is accepted.
    void onTick();

    int remaining() const { return m_remaining; }
    QLabel *countLabel() const { return m_count; }
    QTimer *timer() const { return m_timer; }

private:
    QLabel *m_count = nullptr;
    QTimer *m_timer = nullptr;
    int m_remaining = 0;
};
