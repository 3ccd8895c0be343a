/*
 * Turns presses of four arrows into stepMove signals, either one at once or a series driven by the
 * jog timer. Mouse presses and outside callers both enter through press() and release(), so one
 * set of jog fields serves both. Loss of window activation ends a jog as a release does.
 */
#include "panels/xy/xyarrowpad.h"

#include "base/appglobals.h"
#include "base/i18n.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QIcon>
#include <QPushButton>
#include <QTimer>

XyArrowPad::XyArrowPad(QCheckBox *continuousMode, QWidget *parent)
    : QWidget(parent), m_continuous(continuousMode)
{
    m_up = makeArrow("xyup", "ids_up", 1, +1, 40, 20);
    m_down = makeArrow("xydown", "ids_down", 1, -1, 40, 20);
    m_left = makeArrow("xyleft", "ids_scrleft", 0, -1, 20, 40);
    m_right = makeArrow("xyright", "ids_scrright", 0, +1, 20, 40);

    auto *grid = new QGridLayout(this);
    grid->setSpacing(dpiScale(2));
    grid->setContentsMargins(0, dpiScale(10), 0, dpiScale(10));
    // The side arrows span both rows in the outer columns, while up and down share the two middle
    // columns, which gives the cross shape.
    grid->addWidget(m_up, 0, 1, 1, 2, Qt::AlignCenter);
    grid->addWidget(m_left, 0, 0, 2, 1, Qt::AlignRight);
    grid->addWidget(m_right, 0, 3, 2, 1, Qt::AlignLeft);
    grid->addWidget(m_down, 1, 1, 1, 2, Qt::AlignCenter);

    m_jogTimer = new QTimer(this);
    m_jogTimer->setInterval(1000);
    connect(m_jogTimer, &QTimer::timeout, this, &XyArrowPad::onJogTimeout);
}

QPushButton *XyArrowPad::makeArrow(const char *icon, const char *tipKey, int axis, int dir,
                                   int width, int height)
{
    auto *button = new QPushButton(this);
    button->setIcon(QIcon(QStringLiteral(":/images/%1.png").arg(QLatin1String(icon))));
    button->setToolTip(i18nText(tipKey));
    button->setFixedSize(dpiScale(width), dpiScale(height));
    // Without focus an arrow takes no keyboard input away from the widget in use.
    button->setFocusPolicy(Qt::NoFocus);
    connect(button, &QPushButton::pressed, this, [this, axis, dir] { press(axis, dir); });
    connect(button, &QPushButton::released, this, &XyArrowPad::release);
    return button;
}

void XyArrowPad::press(int axis, int dir)
{
    if (!m_continuous || !m_continuous->isChecked()) {
        emit stepMove(axis, dir);
        return;
    }
    // The first direction wins: a second arrow pressed during a jog neither turns it nor restarts
    // the interval.
    if (m_jogging)
        return;
    m_jogging = true;
    m_jogAxis = axis;
    m_jogDir = dir;
    // No step is emitted here, so with 1000 ms an arrow held for 2.5 s gives two steps, at 1 s and
    // 2 s.
    m_jogTimer->start();
}

void XyArrowPad::release()
{
    // Also runs after a single step, where there is no jog and stopping changes nothing.
    stopJog();
}

void XyArrowPad::stopJog()
{
    m_jogging = false;
    m_jogTimer->stop();
}

void XyArrowPad::onJogTimeout()
{
    emit stepMove(m_jogAxis, m_jogDir);
}

void XyArrowPad::setArrowsEnabled(bool enable)
{
    for (QPushButton *b : {m_up, m_down, m_left, m_right})
        b->setEnabled(enable);
}

void XyArrowPad::setJogInterval(int ms)
{
    m_jogTimer->setInterval(ms);
}

void XyArrowPad::changeEvent(QEvent *event)
{
    // A release that happens while another window is active never reaches the
    // arrows: the stage must not go on stepping.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow())
        stopJog();
    QWidget::changeEvent(event);
}
