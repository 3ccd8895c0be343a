#include "panels/kvtecpanel.h"

#include "base/i18n.h"
#include "panels/silentsetters.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

KvTecPanel::KvTecPanel(QWidget *parent) : KvPanel(parent), m_parent(parent)
{
    init();
}

void KvTecPanel::initTitle()
{
    makeTitle("cooling", "ids_cool", m_parent);
}

void KvTecPanel::initUI()
{
    m_on = new QRadioButton(i18nText("ids_on"));
    m_off = new QRadioButton(i18nText("ids_off"));
    m_target = new QSpinBox;
    m_apply = new QPushButton(i18nText("ids_apply"));
    auto *targetLabel = new QLabel(i18nText("ids_ttemp") + QLatin1Char('(') +
                                   i18nText("ids_ucelsius") + QStringLiteral("):"));
    connect(m_on, &QRadioButton::toggled, this, &KvTecPanel::onTecStatusChanged);
    connect(m_off, &QRadioButton::toggled, this, &KvTecPanel::onTecStatusChanged);
    connect(m_apply, &QPushButton::clicked, this, &KvTecPanel::onTecTempChanged);

    auto *tecBox = titledBox(i18nText("ids_tec"));
    auto *tecGrid = new QGridLayout(tecBox);
    tecGrid->addWidget(m_on, 0, 0);
    tecGrid->addWidget(targetLabel, 1, 0, 1, 2, Qt::AlignLeft);
    tecGrid->addWidget(m_target, 1, 2, Qt::AlignRight);
    tecGrid->addWidget(m_apply, 1, 3, Qt::AlignRight);
    tecGrid->addWidget(m_off, 2, 0);

    m_fan = makeEndLabelledSlider(EndLabelStyle::NoValue, i18nText("ids_off"), i18nText("ids_high"),
                                  {0, 99, 0});
    m_fan.slider->setTickInterval(1);
    m_fan.slider->setTickPosition(QSlider::TicksAbove);
    connect(m_fan.slider, &QSlider::valueChanged, this, &KvTecPanel::onFanSpeedLevelChanged);
    auto *fanBox = titledBox(i18nText("ids_fan"));
    fanBox->setLayout(m_fan.layout);

    auto *content = new QVBoxLayout;
    content->addWidget(tecBox);
    content->addWidget(fanBox);
    setContent(content);
}

void KvTecPanel::updateTargetEnabled()
{
    m_target->setEnabled(m_on->isChecked());
    m_apply->setEnabled(m_on->isChecked());
}

void KvTecPanel::onTecStatusChanged()
{
    updateTargetEnabled();
    if (m_on->isChecked()) {
        emit tecStatusChanged(true, m_target->value());
        m_fan.slider->setValue(m_fan.slider->maximum());
    } else if (m_off->isChecked()) {
        emit tecStatusChanged(false, 0);
    }
}

void KvTecPanel::onTecTempChanged()
{
    emit tecTempChanged(m_target->value());
}

void KvTecPanel::onFanSpeedLevelChanged(int level)
{
    if (level == 0)
        m_off->setChecked(true);
    emit fanSpeedLevelChanged(level);
}

void KvTecPanel::setTecAvailable(bool on)
{
    m_on->setEnabled(on);
    m_off->setEnabled(on);
    if (!on) {
        m_target->setEnabled(false);
        m_apply->setEnabled(false);
    }
}

void KvTecPanel::setFanEnabled(bool on)
{
    m_fan.slider->setEnabled(on);
}

void KvTecPanel::setTargetTemperature(int value, int min, int max)
{
    const QSignalBlocker blocker(m_target);
    if (min != 0 || max != 0)
        m_target->setRange(min / 10, max / 10);
    m_target->setValue(value / 10);
}

// The radios change silently and the status runs once: the camera hears the same
// report (and, when on, the fan follows to its maximum) whatever the radios showed
// before, on a fresh panel as on one a previous camera used.
void KvTecPanel::setTecOn(bool on)
{
    {
        const QSignalBlocker blockOn(m_on);
        const QSignalBlocker blockOff(m_off);
        (on ? m_on : m_off)->setChecked(true);
    }
    onTecStatusChanged();
}

// The range changes silently (a value clamped by the old range is not a level of
// the camera); the new level then goes out like a user's, and level 0 switches the
// cooler off.
void KvTecPanel::setFanSpeed(int value, int min, int max)
{
    setSliderRangeSilently(m_fan.slider, min, max);
    m_fan.slider->setValue(value);
}
