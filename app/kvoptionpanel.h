#pragma once

#include <QList>
#include <QWidget>

class KvToggleList;
class QListWidgetItem;

// Settings page: which columns the measurement table shows. The layer, lock and
// type columns are always shown.
class KvOptionPanel : public QWidget
{
    Q_OBJECT
public:
    explicit KvOptionPanel(QWidget *parent = nullptr);
    QList<bool> columns() const;
    // A list whose length differs from the row count changes nothing.
    void setColumns(const QList<bool> &states);
    KvToggleList *list() const { return m_list; }

public slots:
    void onItemClicked(QListWidgetItem *item);

private:
    KvToggleList *m_list = nullptr;
};
