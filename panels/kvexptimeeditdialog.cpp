/*
 * Lets the user type an exposure time into up to three boxes and hands it back only if it lies
 * within the limits. The constructor converts the given time and the maximum to microseconds and
 * splits both, the first to fill the boxes and the second to choose which of them are shown. OK
 * takes the way back through enteredTime() and compares in the camera's unit. m_time changes only
 * on an accepted entry, so Cancel leaves the starting time in place.
 */
#include "panels/kvexptimeeditdialog.h"

#include "base/i18n.h"
#include "base/kvmessagebox.h"
#include "base/settingshelpers.h"
#include "panels/panelformat.h"

#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>

KvExpTimeEditDialog::KvExpTimeEditDialog(int time, int minimum, int maximum, bool inMilliseconds,
                                         QWidget *parent)
    : QDialog(parent), m_time(time), m_minimum(minimum), m_maximum(maximum), m_inMs(inMilliseconds)
{
    setWindowTitle(i18nText("ids_expti"));
    setWindowFlags(
        (windowFlags() & ~Qt::WindowMaximizeButtonHint & ~Qt::WindowContextHelpButtonHint) |
        Qt::WindowStaysOnTopHint);
    m_minText = limitText(minimum);
    m_maxText = limitText(maximum);

    auto *rangeCaption = new QLabel(i18nText("ids_range") + QLatin1Char(':'));
    auto *rangeLabel =
        new QLabel(QLatin1Char('[') + m_minText + QLatin1Char(',') + m_maxText + QLatin1Char(']'));

    m_minutes = new QSpinBox(this);
    m_seconds = new QSpinBox(this);
    m_milliseconds = new QDoubleSpinBox(this);
    for (QAbstractSpinBox *b :
         {static_cast<QAbstractSpinBox *>(m_minutes), static_cast<QAbstractSpinBox *>(m_seconds),
          static_cast<QAbstractSpinBox *>(m_milliseconds)})
        b->setFixedWidth(100);
    m_minutes->setRange(0, 59);
    m_seconds->setRange(0, 59);
    m_milliseconds->setDecimals(2);
    m_milliseconds->setSingleStep(0.01);
    m_milliseconds->setRange(0, 1000);

    int m = 0, s = 0, ms = 0, us = 0;
    splitMicroseconds(toMicroseconds(time), m, s, ms, us);
    // The box of the largest non-zero unit gets its text selected, so that typing replaces it; for
    // a time below one second that is the milliseconds box.
    QAbstractSpinBox *selected = m_milliseconds;
    if (m != 0) {
        m_minutes->setValue(m);
        m_seconds->setValue(s);
        m_milliseconds->setValue(ms);
        selected = m_minutes;
    } else if (s != 0) {
        m_seconds->setValue(s);
        m_milliseconds->setValue(ms);
        selected = m_seconds;
    } else {
        // Below one second the microseconds appear as a fraction: 12 ms and 340 us give 12.34.
        m_milliseconds->setValue(ms + us / 1000.0);
    }
    selected->selectAll();

    // The boxes shown follow the maximum.
    int maxM = 0, maxS = 0, maxMs = 0, maxUs = 0;
    splitMicroseconds(toMicroseconds(maximum), maxM, maxS, maxMs, maxUs);
    auto *grid = new QGridLayout;
    grid->setSpacing(5);
    QList<QPair<QWidget *, QString>> boxes;
    if (maxM != 0)
        boxes << qMakePair(static_cast<QWidget *>(m_minutes), QStringLiteral("(min)"));
    // The minutes are tested too, because a maximum of exactly 2 min has a seconds part of 0 and
    // still needs this box for times such as 1 min 30 s.
    if (maxM != 0 || maxS != 0)
        boxes << qMakePair(static_cast<QWidget *>(m_seconds), QStringLiteral("(s)"));
    boxes << qMakePair(static_cast<QWidget *>(m_milliseconds), QStringLiteral("(ms)"));
    if (boxes.size() == 1) {
        grid->addWidget(m_milliseconds, 0, 0);
        grid->addWidget(new QLabel(QStringLiteral("(ms)")), 0, 1);
    } else {
        for (int i = 0; i < boxes.size(); ++i) {
            grid->addWidget(boxes[i].first, 0, i);
            grid->addWidget(new QLabel(boxes[i].second), 1, i, Qt::AlignCenter);
        }
    }
    // A box left out of the grid is still a child of the dialog and would be drawn over the other
    // widgets if not hidden. enteredTime() reads it all the same; it holds 0 as long as the
    // starting time does not exceed the maximum.
    for (QWidget *w : {static_cast<QWidget *>(m_minutes), static_cast<QWidget *>(m_seconds)})
        if (grid->indexOf(w) < 0)
            w->hide();

    auto *group = new QGroupBox;
    auto *inner = new QVBoxLayout(group);
    inner->setSpacing(20);
    auto *rangeRow = new QHBoxLayout;
    rangeRow->addWidget(rangeCaption);
    rangeRow->addStretch();
    rangeRow->addWidget(rangeLabel);
    inner->addLayout(rangeRow);
    auto *boxRow = new QHBoxLayout;
    boxRow->addStretch();
    boxRow->addLayout(grid);
    inner->addLayout(boxRow);

    m_cancel = new QPushButton(i18nText("ids_cancel"));
    // Keeps Enter from triggering Cancel.
    m_cancel->setAutoDefault(false);
    m_ok = new QPushButton(i18nText("ids_ok"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_ok);
    auto *outer = new QVBoxLayout(this);
    outer->addWidget(group);
    outer->addLayout(buttons);
    // Must follow the last change to the layout, since the size is computed once here and then
    // fixed.
    setFixedSize(sizeHint());

    connect(m_cancel, &QPushButton::released, this, &QDialog::reject);
    connect(m_ok, &QPushButton::released, this, &KvExpTimeEditDialog::onOk);
}

// Negative values are clamped to 0 before the unsigned cast, which would otherwise wrap them to
// huge times.
uint64_t KvExpTimeEditDialog::toMicroseconds(qint64 v) const
{
    const uint64_t u = uint64_t(qMax<qint64>(v, 0));
    return m_inMs ? u * 1000 : u;
}

QString KvExpTimeEditDialog::limitText(qint64 v) const
{
    return exposureLimitText(toMicroseconds(v));
}

// 1 min, 2 s and 3.45 ms give 62000000 + 3450 = 62003450 us, or 62003 in milliseconds, where the
// division drops the rest. The sum needs 64 bits: 59 min, 59 s and 1000 ms make 3600000000 us,
// beyond a 32-bit int.
qint64 KvExpTimeEditDialog::enteredTime() const
{
    const qint64 whole = (qint64(m_minutes->value()) * 60 + m_seconds->value()) * 1000000;
    // The box holds hundredths of a millisecond: round to whole microseconds.
    const qint64 us = whole + std::llround(m_milliseconds->value() * 1000.0);
    return m_inMs ? us / 1000 : us;
}

void KvExpTimeEditDialog::onOk()
{
    const qint64 t = enteredTime();
    if (t >= m_minimum && t <= m_maximum) {
        // The narrowing loses nothing, because t was just found to lie between two int limits,
        // both inclusive.
        m_time = int(t);
        accept();
        return;
    }
    // The dialog stays open after the message with the entry untouched, so the user can correct
    // it.
    KvMessageBox box(this,
                     fillPlaceholders(i18nText("ids_exptimeoutofrange"), {m_minText, m_maxText}),
                     KvMessageBox::Ok, KvMessageBox::Ok);
    box.exec();
}
