#include "canvas/kvmeasureinfo.h"

#include "canvas/infotable.h"

#include <QKeyEvent>
#include <QVBoxLayout>

KvMeasureInfo::KvMeasureInfo(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("measureInfo"));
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
