/*
 * Builds two exclusive radio groups and turns each choice into a plain number. addGroup numbers
 * the buttons by position, values reads the checked numbers, and setValues goes the other way
 * through press.
 */
#include "app/kvstitchsetpanel.h"

#include "base/i18n.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

QButtonGroup *addGroup(QWidget *page, QVBoxLayout *layout, const QString &title,
                       std::initializer_list<const char *> keys)
{
    auto *box = new QGroupBox(title, page);
    auto *rows = new QVBoxLayout(box);
    // The page owns the group, since a button group is no widget; the box owns the buttons.
    auto *group = new QButtonGroup(page);
    group->setExclusive(true);
    // Ids follow the key order, so reordering a list changes what the numbers in StitchSettings
    // mean: "ids_medium" comes third in both lists and has id 2.
    int id = 0;
    for (const char *key : keys) {
        auto *button = new QRadioButton(i18nText(key), box);
        group->addButton(button, id++);
        rows->addWidget(button);
    }
    layout->addWidget(box);
    return group;
}

void press(QButtonGroup *group, int id)
{
    // button() returns null for an unknown id, such as 5, and the earlier choice then stays.
    if (QAbstractButton *button = group->button(id))
        button->setChecked(true);
}

} // namespace

KvStitchSetPanel::KvStitchSetPanel(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(10);
    const auto title = [](const char *a, const char *b) {
        return i18nText(a) + QLatin1Char('(') + i18nText(b) + QLatin1Char(')');
    };
    m_precision = addGroup(this, layout, title("ids_precs", "ids_stitchpre"),
                           {"ids_lower", "ids_low", "ids_medium", "ids_high", "ids_higher"});
    m_threshold = addGroup(this, layout, title("ids_threshold", "ids_stitchthr"),
                           {"ids_smaller", "ids_small", "ids_medium", "ids_large", "ids_larger"});
    layout->addStretch(1);
}

StitchSettings KvStitchSetPanel::values() const
{
    return StitchSettings{m_precision->checkedId(), m_threshold->checkedId()};
}

void KvStitchSetPanel::setValues(const StitchSettings &values)
{
    press(m_precision, values.precision);
    press(m_threshold, values.threshold);
}
