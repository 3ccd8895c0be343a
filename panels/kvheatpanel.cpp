/*
 * Offers one slider for a level and forwards its value as a signal when it moves, while
 * setHeatLevel sets range and position without emitting.
 */
#include "panels/kvheatpanel.h"

#include "base/i18n.h"
#include "panels/silentsetters.h"

#include <QSlider>
#include <QVBoxLayout>

KvHeatPanel::KvHeatPanel(QWidget *parent) : KvPanel(parent), m_parent(parent)
{
    init();
}

void KvHeatPanel::initTitle()
{
    makeTitle("heat", "ids_heat", m_parent);
}

void KvHeatPanel::initUI()
{
    m_heat = makeEndLabelledSlider(EndLabelStyle::NoValue, i18nText("ids_off"),
                                   i18nText("ids_high"), {0, 5, 0});
    m_heat.slider->setTickInterval(1);
    m_heat.slider->setTickPosition(QSlider::TicksAbove);
    // The slider's signal is wired straight to the panel's, so the level goes out unchanged.
    connect(m_heat.slider, &QSlider::valueChanged, this, &KvHeatPanel::heatvalchanged);
    setContent(m_heat.layout);
}

void KvHeatPanel::setHeatLevel(int value, int min, int max)
{
    setSliderSilently(m_heat.slider, value, min, max);
}
