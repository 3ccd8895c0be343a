/*
 * Shows cell widgets in a table whose titles are either columns (row mode) or row headers beside
 * one value column. Presses are handled here instead of by the base class: a press records its
 * cell and starts a timer, whose timeout becomes a single click unless a double click stops it
 * first. In row mode a row without widgets requests them through rowWidgetsNeeded() on hover,
 * press or click, and a press that lands on a button-like editor made just then is passed on to
 * it.
 */
#include "canvas/infotable.h"

#include "canvas/kvmeasureitem.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QHeaderView>
#include <QMouseEvent>

namespace {
// The editor under a viewport point that takes presses itself (a button, choice
// or spin box), or null.
QWidget *pressableAt(QWidget *viewport, const QPoint &pos)
{
    // childAt() may return an inner part of an editor, such as the line edit of a spin box, so its
    // parents are tried up to the viewport. A disabled editor counts as none.
    for (QWidget *w = viewport->childAt(pos); w && w != viewport; w = w->parentWidget()) {
        if (qobject_cast<QAbstractButton *>(w) || qobject_cast<QComboBox *>(w) ||
            qobject_cast<QAbstractSpinBox *>(w))
            return w->isEnabled() ? w : nullptr;
    }
    return nullptr;
}
} // namespace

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
    // Hovering reaches mouseMoveEvent() only with tracking on.
    if (rowMode)
        setMouseTracking(true);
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
    if (m_rowMode) {
        const int row = rowAt(event->pos().y());
        if (row >= 0 && !cellWidget(row, 0)) {
            // The receiver has to create the widgets during this signal, since the next step
            // already looks for one under the mouse.
            emit rowWidgetsNeeded(row);
            if (QWidget *target = pressableAt(viewport(), event->pos())) {
                // Remembered so that mouseReleaseEvent() sends the matching release to the same
                // widget; a button needs both to click.
                m_pressTarget = target;
                QMouseEvent press(event->type(), target->mapFrom(viewport(), event->pos()),
                                  event->windowPos(), event->screenPos(), event->button(),
                                  event->buttons(), event->modifiers());
                QCoreApplication::sendEvent(target, &press);
                return;
            }
        }
    }
    m_pressPos = event->pos();
    m_pressModifiers = event->modifiers();
    m_pressedIndex = indexAt(m_pressPos);
    if (!m_pressedIndex.isValid() || m_pressPos.isNull()) {
        setCurrentCell(-1, -1);
        return;
    }
    // The 200 ms leave time for a double click, which cancels the single one.
    if (event->button() == Qt::LeftButton)
        m_clickTimer.start(200);
}

void InfoTable::mouseDoubleClickEvent(QMouseEvent *)
{
    m_clickTimer.stop();
    setCurrentIndex(m_pressedIndex);
    emit tableCellDoubleClicked(m_pressedIndex);
}

void InfoTable::mouseMoveEvent(QMouseEvent *event)
{
    if (m_rowMode && event->buttons() == Qt::NoButton) {
        const int row = rowAt(event->pos().y());
        if (row >= 0 && !cellWidget(row, 0))
            emit rowWidgetsNeeded(row);
    }
    // A drag over the rows selects nothing, as over editor widgets.
    if (event->buttons() == Qt::NoButton)
        QTableWidget::mouseMoveEvent(event);
}

void InfoTable::mouseReleaseEvent(QMouseEvent *event)
{
    if (QWidget *target = m_pressTarget) {
        m_pressTarget = nullptr;
        QMouseEvent release(event->type(), target->mapFrom(viewport(), event->pos()),
                            event->windowPos(), event->screenPos(), event->button(),
                            event->buttons(), event->modifiers());
        QCoreApplication::sendEvent(target, &release);
        return;
    }
    QTableWidget::mouseReleaseEvent(event);
}

void InfoTable::onSingleClicked()
{
    m_clickTimer.stop();
    // Comes before the lookup below, so that a cell widget created now can be found by
    // cellWidget().
    if (m_rowMode && m_pressedIndex.isValid())
        emit rowWidgetsNeeded(m_pressedIndex.row());
    // The first click on a row only makes it current; a click on the row that is already current
    // starts an edit. A press at x = 150 in a cell that begins at 140 is passed on as 10.
    if (m_pressedIndex.isValid() && m_pressedIndex.row() == currentRow()) {
        if (auto *cell = qobject_cast<KvMeasureItem *>(
                cellWidget(m_pressedIndex.row(), m_pressedIndex.column())))
            cell->beginEditAt(m_pressPos.x() - visualRect(m_pressedIndex).x());
    } else {
        setCurrentIndex(m_pressedIndex);
    }
    emit tableCellSingleClicked(m_pressedIndex);
}
