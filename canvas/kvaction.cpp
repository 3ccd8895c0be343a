/*
 * Fills a choice action's menu from paired ids and icons, and turns a pick reported by the
 * exclusive group into a new id and a trigger of the action itself.
 */
#include "canvas/kvaction.h"

#include "canvas/iconproxystyle.h"

#include <QActionGroup>
#include <QMenu>

KvAction::KvAction(int id, QObject *parent) : QAction(parent), m_id(id) {}

KvAction::KvAction(int currentId, const QList<int> &ids, const QList<QIcon> &icons, QObject *parent)
    : QAction(parent), m_id(currentId), m_menu(new QMenu)
{
    auto *style = new IconProxyStyle;
    style->setParent(m_menu.get());
    m_menu->setStyle(style);
    m_group = new QActionGroup(this);
    m_group->setExclusive(true);
    // The shorter list decides how many entries are made: three ids with two icons give two.
    const int n = qMin(ids.size(), icons.size());
    for (int i = 0; i < n; ++i) {
        auto *entry = new KvAction(ids.at(i), m_group);
        entry->setCheckable(true);
        entry->setIcon(icons.at(i));
        entry->setChecked(ids.at(i) == currentId);
        m_group->addAction(entry);
    }
    m_menu->addActions(m_group->actions());
    connect(m_group, &QActionGroup::triggered, this, &KvAction::onTriggered);
    setMenu(m_menu.get());
}

KvAction::~KvAction()
{
    // The menu refers to the entries, which the group (a child of this action)
    // deletes after this destructor: let the menu go first.
    setMenu(nullptr);
    m_menu.reset();
}

QList<QAction *> KvAction::entries() const
{
    return m_group ? m_group->actions() : QList<QAction *>();
}

void KvAction::onTriggered(QAction *action)
{
    if (auto *entry = qobject_cast<KvAction *>(action))
        m_id = entry->id();
    // The id is already replaced here, so a slot connected directly to triggered reads the chosen
    // tool from id().
    setChecked(true);
    emit triggered(false);
}
