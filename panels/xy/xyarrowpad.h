#pragma once

#include <QWidget>

class QCheckBox;
class QPushButton;
class QTimer;

// The four arrow buttons of the XY stage and their jogging rules, shared by the
// dock's jog panel and the settings dialog's XY page.
//
// Without continuous mode a press is one step at once. With it, a held arrow (or
// key) starts the jog timer: the first step follows one interval later, then one per
// interval, until the arrow is released. A jog also ends when the window loses
// activation, since the release may then never arrive here, and whenever the timer
// is stopped for any reason the jog is over (so a later press starts a new one).
//
// Directions (axis, dir): up (1, +1), down (1, -1), left (0, -1), right (0, +1).
class XyArrowPad : public QWidget
{
    Q_OBJECT
public:
    // continuousMode: the owner's switch, read at each press.
    explicit XyArrowPad(QCheckBox *continuousMode, QWidget *parent = nullptr);

    QPushButton *upButton() const { return m_up; }
    QPushButton *downButton() const { return m_down; }
    QPushButton *leftButton() const { return m_left; }
    QPushButton *rightButton() const { return m_right; }
    QTimer *jogTimer() const { return m_jogTimer; }

    // An arrow (or its key) pressed and released.
    void press(int axis, int dir);
    void release();
    // Ends a running jog and stops the timer.
    void stopJog();
    bool isJogging() const { return m_jogging; }
    int jogAxis() const { return m_jogAxis; }
    int jogDir() const { return m_jogDir; }

    void setArrowsEnabled(bool enable);
    // The jog interval, 1000 ms unless a test shortens it.
    void setJogInterval(int ms);

signals:
    void stepMove(int axis, int dir);

public slots:
    // One step of the running jog.
    void onJogTimeout();

protected:
    void changeEvent(QEvent *event) override;

private:
    QPushButton *makeArrow(const char *icon, const char *tipKey, int axis, int dir, int width,
                           int height);

    QCheckBox *m_continuous = nullptr;
    QPushButton *m_up = nullptr;
    QPushButton *m_down = nullptr;
    QPushButton *m_left = nullptr;
    QPushButton *m_right = nullptr;
    QTimer *m_jogTimer = nullptr;
    int m_jogAxis = 0;
    int m_jogDir = 0;
    bool m_jogging = false;
};
