/*
 * Wraps a toggle list of measurement table columns and passes their states in and out by row
 * position, so the order given by measureTableColumns decides which state belongs to which column.
 */
#include "app/kvoptionpanel.h"

#include "app/kvtogglelist.h"
#include "base/i18n.h"
#include "canvas/measureunits.h"

#include <QVBoxLayout>

KvOptionPanel::KvOptionPanel(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(10);
    m_list = new KvToggleList(this);
    m_list->setRows(measureTableColumns(true),
                    {i18nText("ids_layer0"), i18nText("ids_lock"), i18nText("ids_type")});
    layout->addWidget(m_list);
}

QList<bool> KvOptionPanel::columns() const
{
    return m_list->states();
}

void KvOptionPanel::setColumns(const QList<bool> &states)
{
    // Position is the sole link between a state and its column, so a list of another length cannot
    // be matched.
    if (states.size() != m_list->count())
        return;
    for (int i = 0; i < states.size(); ++i)
        m_list->setChecked(i, states.at(i));
}

void KvOptionPanel::onItemClicked(QListWidgetItem *item)
{
    m_list->onItemClicked(item);
}
