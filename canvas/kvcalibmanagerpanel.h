#pragma once

#include "base/shelltypes.h"

#include <QList>
#include <QWidget>

class QPushButton;
class QTableWidget;
class QTableWidgetItem;

// The calibration page of the settings dialog: the list of calibrations (name and
// resolution) with Edit, Delete and Clear. It works on its own copy of the list,
// which the settings dialog's owner fills before the dialog runs and reads back
// after OK, so Cancel discards every change made here.
class KvCalibManagerPanel : public QWidget
{
    Q_OBJECT
public:
    explicit KvCalibManagerPanel(QWidget *parent = nullptr);

    void setCalibrations(const QList<Calibration> &calibrations);
    // The page copy.
    QList<Calibration> calibrations() const { return m_calibrations; }

    QTableWidget *table() const { return m_table; }
    QPushButton *editButton() const { return m_edit; }
    QPushButton *deleteButton() const { return m_delete; }
    QPushButton *clearButton() const { return m_clear; }

public slots:
    void onItemClicked(QTableWidgetItem *item);
    void onItemDoubleClicked(QTableWidgetItem *item);
    void onEditBtnClicked();
    void onDeleteBtnClicked();
    void onClearBtnClicked();

private:
    void addRow(const Calibration &c);
    void setRow(int row, const Calibration &c);
    // Edit and Delete act on a chosen row only.
    void setRowActionsEnabled(bool enabled);

    QList<Calibration> m_calibrations;
    QTableWidget *m_table = nullptr;
    QPushButton *m_edit = nullptr;
    QPushButton *m_delete = nullptr;
    QPushButton *m_clear = nullptr;
};
