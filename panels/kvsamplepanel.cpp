/*
 * Offers binning or skipping as two radio buttons and reports the user's pick as mode 0 or 1. The
 * radios are connected through clicked, which setChecked does not emit, so setSampling can load a
 * mode without an echo.
 */
#include "panels/kvsamplepanel.h"

#include "base/i18n.h"

#include <QRadioButton>
#include <QVBoxLayout>

KvSamplePanel::KvSamplePanel(QWidget *parent) : KvPanel(parent), m_parent(parent)
{
    init();
}

void KvSamplePanel::initTitle()
{
    makeTitle("sample", "ids_sampling", m_parent);
}

void KvSamplePanel::initUI()
{
    m_bin = new QRadioButton(i18nText("ids_bin"));
    m_skip = new QRadioButton(i18nText("ids_skip"));
    connect(m_bin, &QRadioButton::clicked, this, &KvSamplePanel::onClickedSubsample);
    connect(m_skip, &QRadioButton::clicked, this, &KvSamplePanel::onClickedSubsample);
    auto *content = new QVBoxLayout;
    content->addWidget(m_bin);
    content->addWidget(m_skip);
    setContent(content);
}

void KvSamplePanel::setSampling(int mode, bool checked)
{
    // Both radios are set, since an exclusive group may refuse to uncheck its checked button: for
    // (0, false), checking skip is what clears bin.
    if (mode == 0) {
        m_bin->setChecked(checked);
        m_skip->setChecked(!checked);
    } else if (mode == 1) {
        m_skip->setChecked(checked);
        m_bin->setChecked(!checked);
    } else {
        setContentEnabled(false);
    }
}

void KvSamplePanel::onClickedSubsample(bool checked)
{
    const int index = m_bin->isChecked() ? 0 : m_skip->isChecked() ? 1 : -1;
    emit clickedSubSample(index, checked);
}
