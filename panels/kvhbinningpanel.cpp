/*
 * Shows two drop-down lists and reports the pair of chosen indices whenever either one changes.
 * Each combo's slot takes its own new index from the signal and reads the other from its widget,
 * so both travel together. Items come from outside one at a time, and selections made in code pass
 * through the same slots as the user's, so they emit too.
 */
#include "panels/kvhbinningpanel.h"

#include "base/i18n.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {
struct MethodName
{
    const char *name;
    const char *key;
};
const MethodName methodNames[] = {{"Skip", "ids_skip"}, {"Average", "ids_avg"}, {"Add", "ids_sk"}};
} // namespace

KvHBinningPanel::KvHBinningPanel(QWidget *parent) : KvPanel(parent), m_parent(parent)
{
    init();
}

void KvHBinningPanel::initTitle()
{
    makeTitle("binning", "ids_hwbin", m_parent);
}

void KvHBinningPanel::initUI()
{
    m_method = new QComboBox;
    m_value = new QComboBox;
    connect(m_method, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &KvHBinningPanel::curMethodChanged);
    connect(m_value, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &KvHBinningPanel::curValueChanged);
    auto *methodRow = new QHBoxLayout;
    methodRow->addWidget(new QLabel(i18nText("IDD_CAMERABIN.m")));
    methodRow->addWidget(m_method);
    auto *valueRow = new QHBoxLayout;
    valueRow->addWidget(new QLabel(i18nText("ids_number") + QLatin1Char(':')));
    valueRow->addWidget(m_value);
    auto *content = new QVBoxLayout;
    content->addLayout(methodRow);
    content->addLayout(valueRow);
    setContent(content);
}

void KvHBinningPanel::clearItems()
{
    // With both combos selected, emptying them emits twice: first (-1, method), then (-1, -1).
    m_value->clear();
    m_method->clear();
}

void KvHBinningPanel::addValueItem(const QString &text)
{
    // An empty but non-null string is still added, which keeps later indices in step with the
    // caller's list.
    if (!text.isNull())
        m_value->addItem(text);
}

void KvHBinningPanel::addMethodItem(const QString &text)
{
    if (text.isNull())
        return;
    for (const MethodName &m : methodNames) {
        if (text == QLatin1String(m.name)) {
            m_method->addItem(i18nText(m.key));
            return;
        }
    }
    m_method->addItem(text);
}

void KvHBinningPanel::clearSelection()
{
    m_value->setCurrentIndex(-1);
    m_method->setCurrentIndex(-1);
}

void KvHBinningPanel::setHBinning(int valueIndex, int methodIndex)
{
    // Not silent: each index that changes emits on its own. Going from value 0, method 0 to value
    // 2, method 1 sends (2, 0) and then (2, 1).
    m_value->setCurrentIndex(valueIndex);
    m_method->setCurrentIndex(methodIndex);
}

void KvHBinningPanel::curMethodChanged(int index)
{
    emit curHBinningChanged(m_value->currentIndex(), index);
}

void KvHBinningPanel::curValueChanged(int index)
{
    emit curHBinningChanged(index, m_method->currentIndex());
}
