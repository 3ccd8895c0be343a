/*
 * Maps three radio buttons to the camera's light-frequency code and to an exposure step. A checked
 * radio, whether by a click or through setLightFrequency, runs onClickedLightFrequency, which
 * emits the code first and the step second. Setting a radio that is already checked changes
 * nothing and emits nothing.
 */
#include "panels/kvpowerpanel.h"

#include "base/i18n.h"

#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

KvPowerPanel::KvPowerPanel(QWidget *parent) : KvPanel(parent), m_parent(parent)
{
    init();
}

void KvPowerPanel::initTitle()
{
    makeTitle("light", "ids_power", m_parent);
}

void KvPowerPanel::initUI()
{
    m_50 = new QRadioButton(i18nText("IDD_CAMERALS.ac50"));
    m_60 = new QRadioButton(i18nText("IDD_CAMERALS.ac60"));
    m_dc = new QRadioButton(i18nText("IDD_CAMERALS.dc"));
    auto *desc = new QLabel(i18nText("IDD_CAMERALS.desc"));
    desc->setWordWrap(true);
    auto *content = new QVBoxLayout;
    for (QRadioButton *r : {m_50, m_60, m_dc}) {
        connect(r, &QRadioButton::toggled, this, &KvPowerPanel::onClickedLightFrequency);
        content->addWidget(r);
    }
    content->addWidget(desc);
    setContent(content);
}

QRadioButton *KvPowerPanel::radio(int code) const
{
    switch (code) {
    case 0:
        return m_60;
    case 1:
        return m_50;
    case 2:
        return m_dc;
    default:
        return nullptr;
    }
}

void KvPowerPanel::setLightFrequency(int index, bool checked)
{
    if (QRadioButton *r = radio(index))
        r->setChecked(checked);
}

void KvPowerPanel::onClickedLightFrequency(bool checked)
{
    // A switch toggles two radios, one off and one on; dropping the "off" half leaves one report
    // per switch.
    if (!checked)
        return;
    struct Choice
    {
        QRadioButton *radio;
        int index;
        float stepMs;
    };
    // Lamps flicker at twice the mains frequency, so a step is half a mains period: 1000 / 100 =
    // 10 ms at 50 Hz, 1000 / 120 = 8.333 ms at 60 Hz.
    const Choice choices[] = {{m_50, 1, 10.0f}, {m_60, 0, 8.333333f}, {m_dc, 2, 0.001f}};
    int index = -1;
    float step = 0.001f;
    for (const Choice &c : choices) {
        if (c.radio->isChecked()) {
            index = c.index;
            step = c.stepMs;
            break;
        }
    }
    emit clickedLightFrequency(index, checked);
    emit expTimeStepChanged(step);
}
