#pragma once

#include <QPushButton>

class QTimer;

// A "+" or "-" button that emits stepped(delta) once per click and, when built with a
// repeat interval, once more per interval while it is held down (the repeat starts on
// press; QAbstractButton's auto-repeat has a different initial delay).
//
//   auto *plus = new KvStepButton("+", +10);          // focus motor: no repeat
//   auto *zoomIn = new KvStepButton("+", +1, 100);    // held: one step per 100 ms
//   connect(plus, &KvStepButton::stepped, this, &MyPanel::stepFocus);
class KvStepButton : public QPushButton
{
    Q_OBJECT
public:
    KvStepButton(const QString &text, int delta, int repeatMs = 0, QWidget *parent = nullptr);

    int delta() const { return m_delta; }
    bool isRepeating() const;

signals:
    void stepped(int delta);

public slots:
    // One repeat step; the repeat timer calls it (tests may call it directly).
    void repeatTick();

private:
    int m_delta;
    QTimer *m_timer = nullptr;
};
