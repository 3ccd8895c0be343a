#pragma once

#include "canvas/measuretypes.h"

#include <QList>
#include <QStringList>
#include <QWidget>

class InfoTable;
class QKeyEvent;

// The measurement table of the main window's measurement dock: one row per shape
// of the current view. It reports selections and edits to the main window as
// measurement messages (postTableMsg) and never changes a shape itself.
class KvMeasureInfo : public QWidget
{
    Q_OBJECT
public:
    explicit KvMeasureInfo(QWidget *parent = nullptr);

    // Shows column i exactly when states[i] is true; a list whose length differs
    // from the column count changes nothing.
    void setColumnVisibility(const QList<bool> &states);
    // The table's key handling (Ctrl and Shift select); false when not handled.
    bool handleKeyPress(QKeyEvent *event);
    int rowCount() const;
    // Inserts a row for a shape (row clamped to the table); -1 appends.
    void insertShapeRow(int row, const ShapeInfo &info);
    // Removes one row; -1 removes every row.
    void removeShapeRow(int row);
    // The kept record of a row; an empty record for a row that does not exist.
    ShapeInfo shapeInfoAt(int row) const;
    void selectAllRows();
    void clearSelection();

    InfoTable *table() const { return m_table; }
    QStringList columns() const { return m_columns; }

signals:
    // eMMsg kind and its value (a row).
    void postTableMsg(int msg, int value);

private:
    QStringList m_columns;
    QList<ShapeInfo> m_rows;
    InfoTable *m_table = nullptr;
};
