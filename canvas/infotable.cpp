#include "canvas/infotable.h"

#include <QHeaderView>

InfoTable::InfoTable(const QStringList &titles, bool rowMode, QWidget *parent)
    : QTableWidget(parent), m_rowMode(rowMode)
{
    if (rowMode) {
        setColumnCount(titles.size());
        setHorizontalHeaderLabels(titles);
        setSelectionBehavior(QAbstractItemView::SelectRows);
        verticalHeader()->hide();
    } else {
        setColumnCount(1);
        setRowCount(titles.size());
        setVerticalHeaderLabels(titles);
        horizontalHeader()->hide();
        horizontalHeader()->setStretchLastSection(true);
    }
    setEditTriggers(QAbstractItemView::NoEditTriggers);
}
