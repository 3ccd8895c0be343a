#pragma once

#include "base/shelltypes.h"

#include <QList>
#include <QWidget>

class KvToggleList;
class QButtonGroup;
class QListWidgetItem;

// Settings page: the side of the camera dock (1 left, 2 right, shown at the next
// start) and which panel groups of the control panel are shown.
class KvCamSidePanel : public QWidget
{
    Q_OBJECT
public:
    explicit KvCamSidePanel(QWidget *parent = nullptr);

    // The checked side; -1 when none.
    int panelArea() const;
    void setPanelArea(int area);
    // The kept groups with bit 2 (hidden by the user) taken from the rows; empty
    // until a list of matching length was set.
    QList<PanelGroup> panelLayout() const;
    // A list whose length differs from the row count changes nothing.
    void setPanelLayout(const QList<PanelGroup> &groups);
    // One row per caption, all checked; the fixed groups are disabled.
    void setCaptions(const QStringList &captions);
    KvToggleList *list() const { return m_list; }
    QButtonGroup *sideGroup() const { return m_side; }

public slots:
    void onItemClicked(QListWidgetItem *item);

private:
    QButtonGroup *m_side = nullptr;
    KvToggleList *m_list = nullptr;
    QList<PanelGroup> m_groups;
};
