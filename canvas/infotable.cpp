#include "canvas/infotable.h"

#include "canvas/kvmeasureitem.h"

#include <QHeaderView>
#include <QMouseEvent>

InfoTable::InfoTable(const QStringList &titles, bool rowMode, QWidget *parent)
    : QTableWidget(parent), m_rowMode(rowMode)
{
    if (rowMode) {
        setColumnCount(titles.size());
        setHorizontalHeaderLabels(titles);
        verticalHeader()->hide();
        setShowGrid(false);
    } else {
        setColumnCount(1);
        setRowCount(titles.size());
        setVerticalHeaderLabels(titles);
        verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
        verticalHeader()->setDefaultSectionSize(26);
        horizontalHeader()->hide();
        horizontalHeader()->setStretchLastSection(true);
        setShowGrid(true);
    }
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_clickTimer.setParent(this);
    m_clickTimer.setSingleShot(true);
    connect(&m_clickTimer, &QTimer::timeout, this, &InfoTable::onSingleClicked);
}

void InfoTable::mousePressEvent(QMouseEvent *event)
{
    // The base class's handling does not run: a press selects nothing by itself.
    m_pressPos = event->pos();
    m_pressModifiers = event->modifiers();
    m_pressedIndex = indexAt(m_pressPos);
    if (!m_pressedIndex.isValid() || m_pressPos.isNull()) {
        setCurrentCell(-1, -1);
        return;
    }
    if (event->button() == Qt::LeftButton)
        m_clickTimer.start(200);
}

void InfoTable::mouseDoubleClickEvent(QMouseEvent *)
{
    m_clickTimer.stop();
    setCurrentIndex(m_pressedIndex);
    emit tableCellDoubleClicked(m_pressedIndex);
}

void InfoTable::onSingleClicked()
{
    m_clickTimer.stop();
    if (m_pressedIndex.isValid() && m_pressedIndex.row() == currentRow()) {
        if (auto *cell = qobject_cast<KvMeasureItem *>(
                cellWidget(m_pressedIndex.row(), m_pressedIndex.column())))
            cell->beginEditAt(m_pressPos.x() - visualRect(m_pressedIndex).x());
    } else {
        setCurrentIndex(m_pressedIndex);
    }
    emit tableCellSingleClicked(m_pressedIndex);
}
