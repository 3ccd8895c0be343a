#pragma once

#include <QModelIndex>
#include <QPoint>
#include <QPointer>
#include <QStringList>
#include <QTableWidget>
#include <QTimer>

// The table of the measurement dock (row mode: one row per shape, the titles as
// column headers) and of the property dialog's measurement list (list mode: one
// column, one row per title). Its cells are editor widgets, so the table itself
// edits nothing; it tells single from double clicks with a 200 ms timer: a second
// press within that time gives only the double click, and a single click on the
// current row starts editing the clicked cell.
//
// In row mode a row may be painted without its editor widgets: the table asks for
// them (rowWidgetsNeeded) when the pointer moves onto the row, before a press on
// it is handled and before a click edits one of its cells; a press that made the
// row's widgets goes on to the button, choice or spin box under it.
class InfoTable : public QTableWidget
{
    Q_OBJECT
public:
    InfoTable(const QStringList &titles, bool rowMode, QWidget *parent = nullptr);

    bool rowMode() const { return m_rowMode; }
    QModelIndex pressedIndex() const { return m_pressedIndex; }
    // The keyboard modifiers of the last press: what a click selects follows the
    // keys held at the click.
    Qt::KeyboardModifiers pressModifiers() const { return m_pressModifiers; }
    bool clickPending() const { return m_clickTimer.isActive(); }

signals:
    void tableCellSingleClicked(QModelIndex index);
    void tableCellDoubleClicked(QModelIndex index);
    // The row's cells should be editor widgets now (connected directly).
    void rowWidgetsNeeded(int row);

public slots:
    void onSingleClicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool m_rowMode;
    QTimer m_clickTimer;
    QModelIndex m_pressedIndex;
    QPoint m_pressPos;
    Qt::KeyboardModifiers m_pressModifiers = Qt::NoModifier;
    // The editor a press was passed on to; it gets the release too.
    QPointer<QWidget> m_pressTarget;
};
