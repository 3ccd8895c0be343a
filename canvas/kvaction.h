#pragma once

#include <QAction>
#include <QIcon>
#include <QList>

#include <memory>

class QActionGroup;
class QMenu;

// A tool-bar action that carries a tool id. The choice form stands for a family of
// tools: it holds the id of the tool chosen last and a drop-down menu of icon-only
// entries, one per tool, exactly one of them checked. Choosing an entry makes its id
// the action's id and triggers the action, as if the action itself had been clicked.
class KvAction : public QAction
{
    Q_OBJECT
public:
    // A plain action with an id (the menu entries are of this form).
    explicit KvAction(int id, QObject *parent = nullptr);
    // The choice action: entries ids[i] with icons[i] (the lists have the same
    // length), the entry of currentId checked.
    KvAction(int currentId, const QList<int> &ids, const QList<QIcon> &icons,
             QObject *parent = nullptr);
    ~KvAction() override;

    int id() const { return m_id; }
    // The menu entries, in list order; empty for a plain action.
    QList<QAction *> entries() const;

private slots:
    void onTriggered(QAction *action);

private:
    int m_id;
    // QAction::setMenu does not take ownership: the action owns its menu (and the
    // menu its style).
    std::unique_ptr<QMenu> m_menu;
    QActionGroup *m_group = nullptr;
};
