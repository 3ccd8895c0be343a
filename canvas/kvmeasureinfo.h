#pragma once

#include "canvas/measuretypes.h"

#include <QHash>
#include <QList>
#include <QModelIndex>
#include <QPersistentModelIndex>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <vector>

class InfoDialog;
class InfoTable;
class KvMeasureCellDelegate;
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
//
// A row costs its record: its cells are painted by KvMeasureCellDelegate from
// prototype cells, and the row gets its editor widgets (one KvMeasureItem a cell)
// only when it is pointed at, pressed, clicked for editing or asked for by cell().
// At most kLiveRows rows keep their widgets; the one longest unused gives them
// up, unless it is the current row or one of its editors is in use. Column widths
// and row heights follow the prototypes filled with the row inserted or updated,
// so an insert, update or removal works on its own row only.
class KvMeasureInfo : public QWidget
{
    Q_OBJECT
public:
    explicit KvMeasureInfo(QWidget *parent = nullptr);
    ~KvMeasureInfo() override;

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
    // The editor of a cell; the row gets its widgets first. Null for a cell that
    // does not exist.
    KvMeasureItem *cell(int row, int column);
    // True when the row has its editor widgets now.
    bool hasRowWidgets(int row) const;

    // For the cell painter: the kept record of a row (a valid row), the prototype
    // cell of a column filled with a record, and a text that is equal for two
    // records exactly when the column's cell shows them alike.
    const ShapeInfo &recordAt(int row) const { return m_rows.at(row); }
    KvMeasureItem *prototypeCell(int column, const ShapeInfo &info);
    QString cellKey(int column, const ShapeInfo &info) const;

    // Rows that keep their editor widgets at most.
    static constexpr int kLiveRows = 16;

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
    void ensureRowWidgets(int row);
    void releaseRowWidgets(int row);
    bool rowInUse(int row) const;
    void fitRow(int row, const ShapeInfo &info);
    void repaintRow(int row);
    bool fillCell(KvMeasureItem *c, int column, const ShapeInfo &info);
    void fillRow(int row, const ShapeInfo &info);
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
    KvMeasureCellDelegate *m_delegate = nullptr;
    // Rows with editor widgets, the one used last at the end.
    QList<QPersistentModelIndex> m_liveRows;
    // Prototype cells by column (the label column by the record's available bits,
    // whose entries a label choice cannot drop again), never shown.
    std::vector<std::unique_ptr<KvMeasureItem>> m_prototypes;
    QHash<int, KvMeasureItem *> m_labelPrototypes;
    std::vector<std::unique_ptr<KvMeasureItem>> m_labelPrototypeStore;
};
