/*
 * Builds a black-level slider that starts at 0..31 and passes its value changes straight on as
 * sliderValChanged; the value label is left to the control panel, which writes it through
 * valueLabel().
 */
#include "panels/kvblacklevelpanel.h"

#include <QSlider>
#include <QVBoxLayout>

KvBlackLevelPanel::KvBlackLevelPanel(QWidget *parent) : KvPanel(parent), m_parent(parent)
{
    init();
}

void KvBlackLevelPanel::initTitle()
{
    makeTitle("blacklevel", "ids_bl", m_parent);
}

void KvBlackLevelPanel::initUI()
{
    m_bl = makeEndLabelledSlider(EndLabelStyle::ValueAbove, QStringLiteral("0"),
                                 QStringLiteral("31"), {0, 31, 0});
    m_bl.slider->setTickInterval(1);
    connect(m_bl.slider, &QSlider::valueChanged, this, &KvBlackLevelPanel::sliderValChanged);
    setContent(m_bl.layout);
}
