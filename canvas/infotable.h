#pragma once

#include <QModelIndex>
#include <QStringList>
#include <QTableWidget>

// The table widget of the measurement dock (row mode: one row per shape, the
// titles as column headers) and of the property dialog's measurement list (list
// mode: one column, one row per title).
class InfoTable : public QTableWidget
{
    Q_OBJECT
public:
    InfoTable(const QStringList &titles, bool rowMode, QWidget *parent = nullptr);

    bool rowMode() const { return m_rowMode; }

signals:
    void tableCellSingleClicked(QModelIndex index);
    void tableCellDoubleClicked(QModelIndex index);

private:
    bool m_rowMode;
};
