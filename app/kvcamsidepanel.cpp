/*
 * Lets the user pick the dock's side and tick the panel groups to show, and converts between those
 * ticks and the groups' flag bits. The rows come from setCaptions and have to exist before
 * setPanelLayout, which compares lengths. The last accepted groups are kept, and panelLayout
 * combines them with the current ticks.
 */
#include "app/kvcamsidepanel.h"

#include "app/kvtogglelist.h"
#include "base/i18n.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

KvCamSidePanel::KvCamSidePanel(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(10);
    auto *box = new QGroupBox(i18nText("ids_camsidebar") + QLatin1Char('(') +
                                  i18nText("ids_miscte") + QLatin1Char(')'),
                              this);
    auto *sides = new QHBoxLayout(box);
    m_side = new QButtonGroup(this);
    m_side->setExclusive(true);
    auto *left = new QRadioButton(i18nText("ids_leftside"), box);
    auto *right = new QRadioButton(i18nText("ids_rightside"), box);
    // The button ids are the panelArea values themselves, so checkedId() needs no translation.
    m_side->addButton(left, 1);
    m_side->addButton(right, 2);
    sides->addWidget(left);
    sides->addWidget(right);
    layout->addWidget(box);
    layout->addWidget(new QLabel(i18nText("ids_shsidebar") + QLatin1Char('(') +
                                     i18nText("ids_tecam") + QLatin1Char(')'),
                                 this));
    m_list = new KvToggleList(this);
    layout->addWidget(m_list);
}

void KvCamSidePanel::setCaptions(const QStringList &captions)
{
    m_list->setRows(captions, {i18nText("ids_cameralist"), i18nText("ids_capres"),
                               i18nText("ids_expandgain"), i18nText("ids_nosep")});
}

int KvCamSidePanel::panelArea() const
{
    return m_side->checkedId();
}

void KvCamSidePanel::setPanelArea(int area)
{
    // An area without a button, such as 0, leaves the present choice alone.
    if (QAbstractButton *button = m_side->button(area))
        button->setChecked(true);
}

QList<PanelGroup> KvCamSidePanel::panelLayout() const
{
    QList<PanelGroup> out;
    for (int i = 0; i < m_groups.size() && i < m_list->count(); ++i) {
        PanelGroup g = m_groups.at(i);
        // Bits 0 and 1 are kept and bit 2 is rebuilt from the row. Flags 5 with a checked row give
        // 1; flags 1 with an unchecked row give 5.
        g.flags = (g.flags & 3) | (m_list->isChecked(i) ? 0 : 4);
        out.append(g);
    }
    return out;
}

void KvCamSidePanel::setPanelLayout(const QList<PanelGroup> &groups)
{
    if (groups.size() != m_list->count())
        return;
    m_groups = groups;
    // Rows and groups are paired by position, and the caption must match as well. A row with a
    // different caption keeps its check state, though its group is still stored.
    for (int i = 0; i < groups.size(); ++i)
        if (m_list->item(i)->text() == groups.at(i).caption)
            m_list->setChecked(i, !(groups.at(i).flags & 4));
}

void KvCamSidePanel::onItemClicked(QListWidgetItem *item)
{
    m_list->onItemClicked(item);
}
