/*
 * Builds the exposure controls and turns their widget signals into panel signals, with a base
 * class for the shared rows and two variants that each add one control and format the gain text. A
 * variant's initUI() calls buildCommon(), puts its own control into a grid row left free, and then
 * calls finishContent(), which adds the time and gain rows and hands over the layout. The auto
 * exposure check box is shared state: the slider enable methods and the value handlers read it
 * through isAutoExp() to decide which sliders are usable and which changes are sent on.
 */
#include "panels/kvexppanel.h"

#include "base/i18n.h"
#include "panels/panelformat.h"
#include "panels/silentsetters.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

// init() is left to the variants' constructors: while this base is being constructed, virtual
// calls would not reach their overrides.
KvExpPanel::KvExpPanel(QWidget *parent) : KvPanel(parent), m_parent(parent) {}

void KvExpPanel::initTitle()
{
    makeTitle("exposure", "ids_expandgain", m_parent);
}

void KvExpPanel::hideStatusChanged()
{
    emit expPanelHideStatusChanged(1);
}

void KvExpPanel::forwardPresses(QSlider *slider)
{
    connect(slider, &QSlider::sliderPressed, this, &KvExpPanel::sliderPressed);
    connect(slider, &QSlider::sliderReleased, this, &KvExpPanel::sliderReleased);
}

QGridLayout *KvExpPanel::buildCommon()
{
    auto *grid = new QGridLayout;
    m_autoExp = new QCheckBox(i18nText("ids_autoe"));
    connect(m_autoExp, &QCheckBox::stateChanged, this, &KvExpPanel::stateAEChanged);
    grid->addWidget(m_autoExp, 0, 0, 1, 8, Qt::AlignLeft);
    m_defaults = new QPushButton(i18nText("ids_defaults"));
    connect(m_defaults, &QPushButton::clicked, this, &KvExpPanel::clickedExpDft);
    return grid;
}

void KvExpPanel::finishContent(QGridLayout *grid)
{
    SliderRowSpec timeSpec;
    timeSpec.valueText = QStringLiteral("10ms");
    timeSpec.valueButton = true;
    m_time = addSliderRow(grid, 4, i18nText("ids_expti"), timeSpec);
    connect(m_time.slider, &QSlider::valueChanged, this, &KvExpPanel::onValueChangedExpTime);
    m_gain = addSliderRow(grid, 6, i18nText("ids_gain"), {0, 99, 0, QStringLiteral("1.00")});
    connect(m_gain.slider, &QSlider::valueChanged, this, &KvExpPanel::onValueChangedExpGain);
    forwardPresses(m_time.slider);
    // A release of the time slider thus raises two signals, first the general sliderReleased and
    // then this one, which tells the owner that it was the time that moved.
    connect(m_time.slider, &QSlider::sliderReleased, this, &KvExpPanel::expTimeSliderReleased);
    forwardPresses(m_gain.slider);
    connect(m_time.valueButton, &QPushButton::clicked, this, &KvExpPanel::valueExpTimeEdit);

    auto *content = new QVBoxLayout;
    content->addLayout(grid);
    content->addWidget(m_defaults);
    setContent(content);
}

// A request to enable is granted only with auto exposure off. The button needs expTimeEditable as
// well; that is a plain field, so a change to it shows only at the next call.
void KvExpPanel::enableExpTime(bool on)
{
    m_time.slider->setEnabled(on && !isAutoExp());
    m_time.valueButton->setEnabled(m_time.slider->isEnabled() && expTimeEditable);
}

void KvExpPanel::enableExpGain(bool on)
{
    m_gain.slider->setEnabled(on && !isAutoExp());
}

void KvExpPanel::enableAutoExp(bool on)
{
    m_autoExp->setEnabled(on);
}

void KvExpPanel::enableExpDefault(bool on)
{
    m_defaults->setEnabled(on);
}

// The box has to be set first, because the enable calls below read it back: going from auto to
// manual in the other order, enableExpTime(true) would still see auto exposure on and leave the
// slider disabled. setChecked() is not silenced, so an actual change also emits stateAEChanged.
void KvExpPanel::setAutoExp(bool on)
{
    m_autoExp->setChecked(on);
    enableExpTime(!on);
    enableExpGain(!on);
    enableAETarget(on);
}

bool KvExpPanel::isAutoExp() const
{
    return m_autoExp->isChecked();
}

void KvExpPanel::setExpGain(int value, int min, int max)
{
    setExpGainText(setSliderSilently(m_gain.slider, value, min, max));
}

// Leaves the value text alone: a position is in slider units and not a time, so the text has to be
// set separately through setExpTimeText().
void KvExpPanel::setExpTime(int position, int min, int max)
{
    setSliderSilently(m_time.slider, position, min, max, 1);
}

int KvExpPanel::expTimePosition() const
{
    return m_time.slider->value();
}

int KvExpPanel::expGainPosition() const
{
    return m_gain.slider->value();
}

void KvExpPanel::setExpTimeText(int time)
{
    m_time.setValueText(exposureTimeText(uint32_t(time)));
}

// Steps made with the keyboard or wheel do not hold the handle down, so they move the slider
// without sending a value.
void KvExpPanel::onValueChangedExpTime(int value)
{
    if (m_time.slider->isSliderDown() && !isAutoExp())
        emit valueExpTimeChanged(value);
}

void KvExpPanel::onValueChangedExpGain(int value)
{
    if (!isAutoExp())
        emit valueExpGainChanged(value);
    setExpGainText(value);
}

// --- KvNExpPanel

KvNExpPanel::KvNExpPanel(QWidget *parent) : KvExpPanel(parent)
{
    init();
}

void KvNExpPanel::initUI()
{
    QGridLayout *grid = buildCommon();
    m_target = addSliderRow(grid, 2, i18nText("ids_expta"), {16, 220, 120, QStringLiteral("120")});
    connect(m_target.slider, &QSlider::valueChanged, this, &KvNExpPanel::onValueChangedAETgt);
    finishContent(grid);
    forwardPresses(m_target.slider);
}

void KvNExpPanel::enableAETarget(bool on)
{
    m_target.slider->setEnabled(on && isAutoExp());
}

void KvNExpPanel::setAETarget(int value, int min, int max)
{
    setAETargetText(setSliderSilently(m_target.slider, value, min, max));
}

void KvNExpPanel::setAETargetText(int value)
{
    m_target.setValueText(QString::number(value));
}

// With expTimeInMs set, 250 becomes 250000 us; otherwise it stays 250 us. The inner cast to
// uint32_t reads the int as unsigned before widening, where a direct cast to 64 bits would
// sign-extend a negative value.
void KvNExpPanel::setExpTimeText(int time)
{
    // Milliseconds of some cameras, in 64 bits: an hour of them overflows 32.
    const uint64_t us = expTimeInMs ? uint64_t(uint32_t(time)) * 1000 : uint64_t(uint32_t(time));
    m_time.setValueText(exposureTimeText(us));
}

void KvNExpPanel::setExpGainText(int gain)
{
    m_gain.setValueText(hundredthsText(gain, 2));
}

void KvNExpPanel::onValueChangedAETgt(int value)
{
    if (isAutoExp())
        emit valueAETgtChanged(value);
    setAETargetText(value);
}

// --- KvLLExpPanel

KvLLExpPanel::KvLLExpPanel(QWidget *parent) : KvExpPanel(parent)
{
    init();
}

void KvLLExpPanel::initUI()
{
    QGridLayout *grid = buildCommon();
    m_lowLight = new QCheckBox(i18nText("IDD_CAMERAEXPOSURE.ll"));
    connect(m_lowLight, &QCheckBox::stateChanged, this, &KvExpPanel::stateLLCChanged);
    m_lowLight->setEnabled(false);
    grid->addWidget(m_lowLight, 1, 0, 1, 8, Qt::AlignLeft);
    finishContent(grid);
}

void KvLLExpPanel::enableLowLightComp(bool on)
{
    m_lowLight->setEnabled(on);
}

// Not silenced: a change of state emits stateLLCChanged, while setting the state it already has
// emits nothing.
void KvLLExpPanel::setLowLightComp(bool on)
{
    m_lowLight->setChecked(on);
}

void KvLLExpPanel::setExpGainText(int gain)
{
    m_gain.setValueText(fixedText(gain, 1));
}
