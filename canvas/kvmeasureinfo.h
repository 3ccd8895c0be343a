#pragma once

#include "canvas/measuretypes.h"

#include <QList>
#include <QModelIndex>
#include <QStringList>
#include <QWidget>

class InfoDialog;
class InfoTable;
class KvMeasureItem;
class QKeyEvent;

// The measurement table of the main window's measurement dock: one row per shape of
// the current view, whose cells are editors. It keeps its own copy of each row's
// record and never changes a shape itself: selections and edits go to the main
// window as measurement messages (postTableMsg) with the table row, which the main
// window applies through the shape manager's undo commands.
//
// Ctrl and Shift clicks follow the keys held at the click (the click's own
// modifiers), not key presses that another widget may have received.
class KvMeasureInfo : public QWidget
{
    Q_OBJECT
public:
    explicit KvMeasureInfo(QWidget *parent = nullptr);

    // A row for the record at info.row (appended when that is not a row).
    void insertShapeRow(const ShapeInfo &info);
    // The row info.row takes the record; nothing for a row that does not exist.
    void updateShapeRow(const ShapeInfo &info);
    // Removes one row; a negative row removes every row.
    void removeShapeRow(int row);
    // The kept record of a row; a fresh record for a row that does not exist.
    ShapeInfo shapeInfoAt(int row) const;
    // Every kept record, in row order.
    QList<ShapeInfo> records() const { return m_rows; }
    int rowCount() const;
    // Shows column i exactly when states[i] is true; a list whose length differs
    // from the column count changes nothing.
    void setColumnVisibility(const QList<bool> &states);

    // Exclusive: the row alone is selected and current. Otherwise the row is added to
    // or taken out of the selection. Nothing for a negative row.
    void selectRow(int row, bool exclusive);
    void selectAllRows(bool focus = false);
    void clearSelection(bool focus = false);
    QList<int> selectedRows() const { return m_selectedRows; }
    int anchorRow() const { return m_anchorRow; }
    // Keys of the main window that the table serves: Ctrl+A selects all rows, Escape
    // none. True when the key was one of them.
    bool handleKeyPress(QKeyEvent *event, bool focus = false);

    InfoTable *table() const { return m_table; }
    InfoDialog *dialog() const { return m_dialog; }
    QStringList columns() const { return m_columns; }
    KvMeasureItem *cell(int row, int column) const;

signals:
    // eMMsg kind and its value (a row, or a range for MMsgSelectRange).
    void postTableMsg(int msg, int value);

public slots:
    void onCellDoubleClicked(QModelIndex index);
    void onCellSingleClicked(QModelIndex index);
    void onContentChanged();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    void fillRow(int row, const ShapeInfo &info);
    void fitColumns(int row);
    void applyCellEdit(int row, int column);
    void showSelection(bool focus);
    void connectRow(int row, bool on);

    QStringList m_columns;
    QStringList m_keys; // the untranslated keys behind m_columns
    InfoTable *m_table = nullptr;
    InfoDialog *m_dialog = nullptr;
    int m_anchorRow = -1;
    QList<ShapeInfo> m_rows;
    QList<int> m_selectedRows;
};
