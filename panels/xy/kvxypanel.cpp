/*
 * Builds the jog panel of the column: a row with the continuous switch and the option button, and
 * the arrow pad centred below it. The pad decides when a step is due, and its stepMove signal
 * leaves through this panel's signal of the same name.
 */
#include "panels/xy/kvxypanel.h"

#include "base/i18n.h"
#include "panels/xy/xyarrowpad.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

KvXYPanel::KvXYPanel(QWidget *parent) : KvPanel(parent), m_owner(parent)
{
    // initTitle and initUI are virtual, so init() is called here, where this class's versions are
    // already in place; m_owner is set by then for the title.
    init();
}

void KvXYPanel::initTitle()
{
    makeTitle("xy", "IDD_XYCONTROL.xy", m_owner);
}

void KvXYPanel::initUI()
{
    m_continuousMode = new QCheckBox(i18nText("ids_conmode"));
    m_optionButton = new QPushButton(i18nText("ids_option"));
    connect(m_optionButton, &QPushButton::clicked, this, &KvXYPanel::btnOptionClicked);
    m_pad = new XyArrowPad(m_continuousMode);
    connect(m_pad, &XyArrowPad::stepMove, this, &KvXYPanel::stepMove);

    auto *first = new QHBoxLayout;
    first->addWidget(m_continuousMode);
    first->addStretch();
    first->addWidget(m_optionButton);
    auto *second = new QHBoxLayout;
    second->addStretch();
    second->addWidget(m_pad);
    second->addStretch();
    auto *content = new QVBoxLayout;
    content->addLayout(first);
    content->addLayout(second);
    setContent(content);
}

void KvXYPanel::setControlsEnabled(bool enable)
{
    m_continuousMode->setEnabled(enable);
    m_pad->setArrowsEnabled(enable);
}

void KvXYPanel::onJogTimeout()
{
    m_pad->onJogTimeout();
}
