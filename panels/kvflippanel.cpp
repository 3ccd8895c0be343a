/*
 * Builds independent check boxes for horizontal and vertical flip, forwards their clicks as
 * signals, and lets the owner set their state and whether they can be used.
 */
#include "panels/kvflippanel.h"

#include "base/i18n.h"

#include <QCheckBox>
#include <QVBoxLayout>

KvFlipPanel::KvFlipPanel(QWidget *parent) : KvPanel(parent), m_parent(parent)
{
    init();
}

void KvFlipPanel::initTitle()
{
    makeTitle("flip", "ids_flip", m_parent);
}

void KvFlipPanel::initUI()
{
    m_h = new QCheckBox(i18nText("ids_horz"));
    m_v = new QCheckBox(i18nText("ids_vert"));
    // clicked is not emitted by setChecked(), so setHFlip() and setVFlip() can mirror a state
    // without a signal coming back.
    connect(m_h, &QCheckBox::clicked, this, &KvFlipPanel::clickedHFlip);
    connect(m_v, &QCheckBox::clicked, this, &KvFlipPanel::clickedVFlip);
    auto *content = new QVBoxLayout;
    content->addWidget(m_h);
    content->addWidget(m_v);
    setContent(content);
}

void KvFlipPanel::setHFlip(bool on)
{
    m_h->setChecked(on);
}
void KvFlipPanel::setVFlip(bool on)
{
    m_v->setChecked(on);
}
void KvFlipPanel::setHFlipEnabled(bool on)
{
    m_h->setEnabled(on);
}
void KvFlipPanel::setVFlipEnabled(bool on)
{
    m_v->setEnabled(on);
}
