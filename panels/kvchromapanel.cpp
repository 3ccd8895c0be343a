/*
 * Offers the output modes as radio buttons in one exclusive group, whose ids are what
 * clickedColorMode reports. Only user clicks are reported; setting a mode from code stays silent
 * because setChecked does not emit clicked.
 */
#include "panels/kvchromapanel.h"

#include "base/i18n.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QVBoxLayout>

KvChromaPanel::KvChromaPanel(QWidget *parent, bool negative)
    : KvPanel(parent), m_parent(parent), m_withNegative(negative)
{
    // Runs after m_withNegative is set, since initUI reads it.
    init();
}

void KvChromaPanel::initTitle()
{
    makeTitle("mode", "ids_colorgray", m_parent);
}

void KvChromaPanel::initUI()
{
    m_group = new QButtonGroup(this);
    m_group->setExclusive(true);
    auto *content = new QVBoxLayout;
    auto add = [&](const char *key, int id) {
        auto *r = new QRadioButton(i18nText(key));
        m_group->addButton(r, id);
        connect(r, &QRadioButton::clicked, this, &KvChromaPanel::onClickedColorMode);
        content->addWidget(r);
        return r;
    };
    m_colour = add("IDD_CAMERAMODE.color", 0);
    m_gray = add("IDD_CAMERAMODE.gray", 1);
    if (m_withNegative)
        m_negative = add("IDD_CAMERAMODE.neg", 2);
    m_colour->setChecked(true);
    setContent(content);
}

void KvChromaPanel::setColorMode(bool colour)
{
    m_colour->setChecked(colour);
    // An exclusive group ignores unchecking its checked button, so for gray it is this line that
    // moves the selection and releases colour.
    m_gray->setChecked(!colour);
}

void KvChromaPanel::setNegativeAvailable(bool available)
{
    if (m_negative)
        m_negative->setVisible(available);
}

void KvChromaPanel::onClickedColorMode()
{
    // The group is already updated when clicked arrives: gray gives (1, false), negative (2,
    // false).
    emit clickedColorMode(m_group->checkedId(), m_colour->isChecked());
}
