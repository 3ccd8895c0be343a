/*
 * Offers the conversion gain modes as radio buttons and translates between the checked button and
 * a mode number. onClickedGain() turns a click into a mode, and setGain() goes the other way after
 * choosing which radios the variant shows. HDR and MCG share mode 2, which works because setGain()
 * shows at most one of them.
 */
#include "panels/kvgainpanel.h"

#include <QRadioButton>
#include <QVBoxLayout>

KvGainPanel::KvGainPanel(QWidget *parent) : KvPanel(parent), m_parent(parent)
{
    init();
}

void KvGainPanel::initTitle()
{
    makeTitle("cg", "ids_cvtgain", m_parent);
}

void KvGainPanel::initUI()
{
    // The mode names are the sensor's own terms and stay untranslated.
    m_hcg = new QRadioButton(QStringLiteral("HCG"));
    m_lcg = new QRadioButton(QStringLiteral("LCG"));
    m_hdr = new QRadioButton(QStringLiteral("HDR"));
    m_mcg = new QRadioButton(QStringLiteral("MCG"));
    auto *content = new QVBoxLayout;
    for (QRadioButton *r : {m_hcg, m_mcg, m_lcg, m_hdr}) {
        connect(r, &QRadioButton::clicked, this, &KvGainPanel::onClickedGain);
        content->addWidget(r);
    }
    setContent(content);
}

void KvGainPanel::onClickedGain(bool checked)
{
    int mode = -1;
    if (m_lcg->isChecked())
        mode = 0;
    else if (m_hcg->isChecked())
        mode = 1;
    else if (m_hdr->isChecked() || m_mcg->isChecked())
        mode = 2;
    emit clickedGain(mode, checked);
}

void KvGainPanel::setGain(int variant, int mode, bool checked)
{
    QRadioButton *third = nullptr;
    switch (variant) {
    case 0:
        m_hdr->hide();
        m_mcg->hide();
        break;
    case 1:
        m_hdr->hide();
        m_mcg->show();
        third = m_mcg;
        break;
    case 2:
        m_hdr->show();
        m_mcg->hide();
        third = m_hdr;
        break;
    // An unknown variant leaves visibility and checks as they were.
    default:
        return;
    }
    // Which radio of LCG, HCG, third gets the check; set in that order.
    int target = -1;
    if (mode == 0 || mode == 1)
        target = mode;
    else if (mode == 2 && third)
        target = 2;
    // Mode 2 with variant 0 ends here, for example: third is null, so target stays -1 and no check
    // changes.
    if (target < 0) {
        setContentEnabled(false);
        return;
    }
    QRadioButton *const order[] = {m_lcg, m_hcg, third};
    // Variant 1, mode 2 and checked true clear LCG and HCG and check MCG; with variant 0 the null
    // third entry is skipped.
    for (int i = 0; i < 3; ++i)
        if (order[i])
            order[i]->setChecked(i == target ? checked : !checked);
}
