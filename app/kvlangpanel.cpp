/*
 * Shows the language table as a list of exclusive radio buttons and converts between the checked
 * button and its language code. Table row and button id are the same number, which both directions
 * rely on.
 */
#include "app/kvlangpanel.h"

#include "base/i18n.h"

#include <QButtonGroup>
#include <QFrame>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

KvLangPanel::KvLangPanel(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(10);
    layout->addWidget(new QLabel(i18nText("ids_miscte"), this));
    auto *frame = new QFrame(this);
    frame->setFrameShape(QFrame::StyledPanel);
    auto *rows = new QVBoxLayout(frame);
    rows->setContentsMargins(10, 5, 10, 5);
    m_group = new QButtonGroup(this);
    m_group->setExclusive(true);
    const int n = int(sizeof languageTable / sizeof languageTable[0]);
    for (int i = 0; i < n; ++i) {
        // The "def" row has no fixed name to show, so its label comes from the translated texts.
        const bool def = QLatin1String(languageTable[i].code) == QLatin1String("def");
        const QString text =
            def ? i18nText("ids_default") : QString::fromUtf8(languageTable[i].name);
        auto *button = new QRadioButton(text, frame);
        m_group->addButton(button, i);
        rows->addWidget(button);
    }
    layout->addWidget(frame);
    layout->addStretch(1);
}

QString KvLangPanel::language() const
{
    // checkedId() is -1 while no button is checked, and this must be caught before it is used as a
    // table index.
    const int id = m_group->checkedId();
    return id < 0 ? QString() : QString::fromLatin1(languageTable[id].code);
}

void KvLangPanel::setLanguage(const QString &code)
{
    const int row = languageIndex(code);
    if (row >= 0)
        m_group->button(row)->setChecked(true);
}
