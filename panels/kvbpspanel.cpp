/*
 * Two slider panels, for bit rate and light level, that work alike. A user's move updates the
 * value label and then emits the change, while the setters move the slider silently and write the
 * labels themselves. The bit rate also passes through a divisor, chosen from the last range given
 * and used for its value and end labels alike.
 */
#include "panels/kvbpspanel.h"

#include "base/i18n.h"
#include "panels/silentsetters.h"

#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

namespace {
// From this maximum on the bit rate is shown in thousands.
constexpr int ThousandsFrom = 2000;
} // namespace

KvBpsPanel::KvBpsPanel(QWidget *parent) : KvPanel(parent), m_parent(parent)
{
    init();
}

void KvBpsPanel::initTitle()
{
    makeTitle("bps", "ids_bpsmb", m_parent);
}

void KvBpsPanel::initUI()
{
    m_bps = makeEndLabelledSlider(EndLabelStyle::ValueAbove, QStringLiteral("0"),
                                  QStringLiteral("0"), {0, 99, 0});
    m_defaults = new QPushButton(i18nText("ids_defaults"));
    connect(m_bps.slider, &QSlider::valueChanged, this, &KvBpsPanel::onSliderValueChanged);
    connect(m_bps.slider, &QSlider::sliderPressed, this, &KvBpsPanel::sliderPressed);
    connect(m_bps.slider, &QSlider::sliderReleased, this, &KvBpsPanel::sliderReleased);
    connect(m_defaults, &QPushButton::clicked, this, &KvBpsPanel::clickedBpsDft);
    auto *content = new QVBoxLayout;
    content->addLayout(m_bps.layout);
    content->addWidget(m_defaults);
    setContent(content);
}

QString KvBpsPanel::displayText(int value) const
{
    if (m_divisor == 1)
        return QString::number(value);
    // With divisor 1000, 2500 becomes "2.5" and 20000 becomes "20.0"; signals and the slider keep
    // the undivided number.
    return QString::number(double(value) / m_divisor, 'f', 1);
}

void KvBpsPanel::showBitRate(int value)
{
    m_bps.value->setText(displayText(value));
}

void KvBpsPanel::onSliderValueChanged(int value)
{
    showBitRate(value);
    emit valueBpsChanged(value);
}

void KvBpsPanel::setBitRate(int value, int min, int max)
{
    // 0, 0 means no new range, so the divisor and end labels of the previous range stay in force.
    if (min != 0 || max != 0) {
        // Must precede the label texts, since displayText reads the divisor: 100..20000 gives
        // "0.1" and "20.0", 100..1999 stays as it is.
        m_divisor = max >= ThousandsFrom ? 1000 : 1;
        m_bps.low->setText(displayText(min));
        m_bps.high->setText(displayText(max));
    }
    // The silent change does not reach onSliderValueChanged, so the label is written here, from
    // the value setSliderSilently returns.
    showBitRate(setSliderSilently(m_bps.slider, value, min, max));
}

KvLightPanel::KvLightPanel(QWidget *parent) : KvPanel(parent), m_parent(parent)
{
    init();
}

void KvLightPanel::initTitle()
{
    makeTitle("lightsource", "ids_lightsource", m_parent);
}

void KvLightPanel::initUI()
{
    m_light = makeEndLabelledSlider(EndLabelStyle::ValueAbove, QStringLiteral("0"),
                                    QStringLiteral("0"), {0, 99, 0});
    connect(m_light.slider, &QSlider::valueChanged, this, &KvLightPanel::onSliderValueChanged);
    connect(m_light.slider, &QSlider::sliderPressed, this, &KvLightPanel::sliderPressed);
    connect(m_light.slider, &QSlider::sliderReleased, this, &KvLightPanel::sliderReleased);
    setContent(m_light.layout);
}

void KvLightPanel::onSliderValueChanged(int value)
{
    m_light.value->setText(QString::number(value));
    emit valueLightChanged(value);
}

void KvLightPanel::setLightLevel(int value, int min, int max)
{
    // As for the bit rate, 0, 0 leaves the end labels alone.
    if (min != 0 || max != 0) {
        m_light.low->setText(QString::number(min));
        m_light.high->setText(QString::number(max));
    }
    m_light.value->setText(QString::number(setSliderSilently(m_light.slider, value, min, max)));
}
