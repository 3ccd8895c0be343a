/*
 * Emits a fixed step on each click and, given a positive interval, on each timer tick between
 * press and release. With 100 ms, a hold of 350 ms gives three ticks plus the final click: four
 * steps.
 */
#include "panels/kvstepbutton.h"

#include <QTimer>

KvStepButton::KvStepButton(const QString &text, int delta, int repeatMs, QWidget *parent)
    : QPushButton(text, parent), m_delta(delta)
{
    connect(this, &QPushButton::clicked, this, [this] { emit stepped(m_delta); });
    if (repeatMs > 0) {
        m_timer = new QTimer(this);
        m_timer->setInterval(repeatMs);
        connect(m_timer, &QTimer::timeout, this, &KvStepButton::repeatTick);
        connect(this, &QPushButton::pressed, m_timer, qOverload<>(&QTimer::start));
        connect(this, &QPushButton::released, m_timer, &QTimer::stop);
    }
}

bool KvStepButton::isRepeating() const
{
    return m_timer && m_timer->isActive();
}

void KvStepButton::repeatTick()
{
    emit stepped(m_delta);
}
