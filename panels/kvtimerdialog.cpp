/*
 * Shows a countdown driven by a one-second timer and accepts the dialog at its end. Call start
 * before exec, since exec blocks and nothing else starts the timer.
 */
#include "panels/kvtimerdialog.h"

#include "base/appglobals.h"
#include "base/i18n.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>

KvTimerDialog::KvTimerDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("waitDialog"));
    setWindowTitle(i18nText("IDD_WAIT.t"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint &
                   ~Qt::WindowMaximizeButtonHint);
    auto *caption = new QLabel(i18nText("IDD_WAIT.p") + QLatin1Char(':'));
    m_count = new QLabel;
    m_count->setFixedSize(dpiScale(120), dpiScale(40));
    m_count->setAlignment(Qt::AlignCenter);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(caption);
    layout->addWidget(m_count);
    // Comes after the layout is filled, because the size hint is computed from it.
    setFixedSize(sizeHint());
    m_timer = new QTimer(this);
    connect(m_timer, &QTimer::timeout, this, &KvTimerDialog::onTick);
}

void KvTimerDialog::start(int seconds)
{
    m_remaining = seconds;
    m_count->setText(QString::number(seconds));
    m_timer->start(1000);
}

void KvTimerDialog::onTick()
{
    m_remaining -= 1;
    m_count->setText(QString::number(m_remaining));
    // start(3) shows 3, 2, 1, 0 and accepts at 0, after three seconds; start(0) still waits for
    // one tick.
    if (m_remaining < 1) {
        m_timer->stop();
        accept();
    }
}
