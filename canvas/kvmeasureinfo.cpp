#include "canvas/kvmeasureinfo.h"

#include "canvas/infotable.h"
#include "canvas/measureunits.h"

#include <QKeyEvent>
#include <QVBoxLayout>

KvMeasureInfo::KvMeasureInfo(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("measureInfo"));
    m_columns = measureTableColumns(true);
    m_table = new InfoTable(m_columns, true, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_table);
}

void KvMeasureInfo::setColumnVisibility(const QList<bool> &states)
{
    if (states.size() != m_table->columnCount())
        return;
    for (int i = 0; i < states.size(); ++i)
        m_table->setColumnHidden(i, !states.at(i));
}

bool KvMeasureInfo::handleKeyPress(QKeyEvent *)
{
    return false;
}

int KvMeasureInfo::rowCount() const
{
    return m_table->rowCount();
}

void KvMeasureInfo::selectAllRows()
{
    m_table->selectAll();
}

void KvMeasureInfo::clearSelection()
{
    m_table->clearSelection();
}

void KvMeasureInfo::insertShapeRow(int row, const ShapeInfo &info)
{
    if (row < 0 || row > m_rows.size())
        row = m_rows.size();
    m_rows.insert(row, info);
    m_table->insertRow(row);
    const QStringList keys = measureTableColumnKeys();
    const int typeColumn = keys.indexOf(QStringLiteral("ids_type"));
    const int nameColumn = keys.indexOf(QStringLiteral("ids_name"));
    if (typeColumn >= 0)
        m_table->setItem(row, typeColumn, new QTableWidgetItem(shapeKindName(info.type)));
    if (nameColumn >= 0)
        m_table->setItem(row, nameColumn, new QTableWidgetItem(info.name));
}

void KvMeasureInfo::removeShapeRow(int row)
{
    if (row < 0) {
        m_rows.clear();
        m_table->setRowCount(0);
    } else if (row < m_rows.size()) {
        m_rows.removeAt(row);
        m_table->removeRow(row);
    }
}

ShapeInfo KvMeasureInfo::shapeInfoAt(int row) const
{
    return m_rows.value(row);
}
