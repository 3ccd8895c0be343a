#include "canvas/kvmeasureinfo.h"

#include "canvas/infodialog.h"
#include "canvas/infotable.h"
#include "canvas/kvmeasureitem.h"
#include "canvas/measureunits.h"

#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>

namespace {
// Columns of a row, in measureTableColumns order.
enum Column
{
    ColVisible = 0,
    ColLock,
    ColType,
    ColName,
    ColLabel,
    ColText,
    ColCenter,
    ColStart,
    ColEnd,
    ColDiameter,
    ColPerimeter,
    ColArea,
    ColLength,
    ColAngle,
    ColDistance,
    ColWidth,
    ColPenWidth,
    ColPenColor,
    ColPenStyle,
    ColLabelColor,
    ColumnCount
};

bool isZero(QPointF p)
{
    return p.x() == 0.0 && p.y() == 0.0;
}
} // namespace

KvMeasureInfo::KvMeasureInfo(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("measureInfo"));
    m_columns = measureTableColumns(true);
    m_keys = measureTableColumnKeys();
    m_table = new InfoTable(m_columns, true, this);
    m_table->setObjectName(QStringLiteral("measureTable"));
    m_dialog = new InfoDialog(this);
    auto *layout = new QHBoxLayout(this);
    layout->setSpacing(5);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->addWidget(m_table);
    connect(m_table, &InfoTable::tableCellDoubleClicked, this, &KvMeasureInfo::onCellDoubleClicked);
    connect(m_table, &InfoTable::tableCellSingleClicked, this, &KvMeasureInfo::onCellSingleClicked);
}

int KvMeasureInfo::rowCount() const
{
    return m_table->rowCount();
}

KvMeasureItem *KvMeasureInfo::cell(int row, int column) const
{
    return qobject_cast<KvMeasureItem *>(m_table->cellWidget(row, column));
}

void KvMeasureInfo::setColumnVisibility(const QList<bool> &states)
{
    if (states.size() != m_table->columnCount())
        return;
    for (int i = 0; i < states.size(); ++i)
        m_table->setColumnHidden(i, !states.at(i));
}

void KvMeasureInfo::insertShapeRow(const ShapeInfo &info)
{
    const int row = info.row >= 0 && info.row < m_rows.size() ? info.row : m_rows.size();
    m_rows.insert(row, info);
    m_table->insertRow(row);
    for (int column = 0; column < m_columns.size(); ++column)
        m_table->setCellWidget(row, column, new KvMeasureItem(columnKind(m_columns.at(column))));
    fillRow(row, info);
    // Sized once filled, so that a label choice shows its entries whole.
    fitColumns(row);
    m_table->resizeRowsToContents();
}

// The columns fit the cells of a row: the table's only row sets their widths,
// any other row only widens them, so that a narrower row filled later cuts no
// other row's entry or value. One row's cells are measured, not the table's.
void KvMeasureInfo::fitColumns(int row)
{
    const bool onlyRow = m_table->rowCount() == 1;
    for (int column = 0; column < m_columns.size(); ++column) {
        KvMeasureItem *item = cell(row, column);
        if (!item)
            continue;
        const int width = item->sizeHint().width();
        if (onlyRow || width > m_table->columnWidth(column))
            m_table->setColumnWidth(column, width);
    }
}

void KvMeasureInfo::updateShapeRow(const ShapeInfo &info)
{
    if (info.row < 0 || info.row >= m_table->rowCount() || info.row >= m_rows.size())
        return;
    m_rows[info.row] = info;
    fillRow(info.row, info);
    fitColumns(info.row);
    // A text that gained lines needs a taller row.
    m_table->resizeRowToContents(info.row);
}

void KvMeasureInfo::removeShapeRow(int row)
{
    if (row >= 0) {
        if (row < m_rows.size())
            m_rows.removeAt(row);
        if (row < m_table->rowCount())
            m_table->removeRow(row);
        return;
    }
    for (int r = m_table->rowCount() - 1; r >= 0; --r)
        m_table->removeRow(r);
    m_rows.clear();
}

ShapeInfo KvMeasureInfo::shapeInfoAt(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows.at(row) : ShapeInfo();
}

void KvMeasureInfo::connectRow(int row, bool on)
{
    for (int column = 0; column < m_table->columnCount(); ++column) {
        KvMeasureItem *item = cell(row, column);
        if (!item)
            continue;
        if (on)
            connect(item, &KvMeasureItem::contentChanged, this, &KvMeasureInfo::onContentChanged,
                    Qt::UniqueConnection);
        else
            disconnect(item, &KvMeasureItem::contentChanged, this,
                       &KvMeasureInfo::onContentChanged);
    }
}

void KvMeasureInfo::fillRow(int row, const ShapeInfo &info)
{
    connectRow(row, false);
    for (int column = 0; column < m_table->columnCount(); ++column) {
        KvMeasureItem *c = cell(row, column);
        if (!c)
            continue;
        bool editable = true;
        switch (column) {
        case ColVisible:
            c->setState(info.visible);
            break;
        case ColLock:
            c->setState(info.locked);
            break;
        case ColType:
            editable = false;
            c->setText(shapeKindName(info.type));
            break;
        case ColName:
            c->setText(info.name);
            break;
        case ColLabel:
            c->setAvailableLabels(info.availableBits);
            c->setLabelStates(info.shownBits);
            break;
        case ColText:
            editable = info.type == ShapeText || !info.text.isEmpty();
            c->setText(info.text);
            break;
        case ColCenter:
        case ColStart:
        case ColEnd: {
            const QPointF p = column == ColCenter  ? info.center
                              : column == ColStart ? info.start
                                                   : info.end;
            editable = !isZero(p);
            c->setPoint(p);
            break;
        }
        case ColDiameter:
            editable = false;
            c->setValue(info.diameter);
            break;
        case ColPerimeter:
            editable = false;
            c->setValue(info.perimeter);
            break;
        case ColArea:
            editable = false;
            c->setValue(info.area);
            break;
        case ColLength:
            editable = !info.lengthText.isEmpty();
            c->setText(info.lengthText);
            break;
        case ColAngle:
            editable = false;
            c->setValue(info.angle);
            break;
        case ColDistance:
            editable = false;
            c->setValue(info.distance);
            break;
        case ColWidth:
            editable = false;
            c->setValue(info.width);
            break;
        case ColPenWidth:
            c->setPenWidth(info.penWidth);
            break;
        case ColPenColor:
            c->setPenColor(info.penColor);
            break;
        case ColPenStyle:
            c->setPenStyle(info.penStyle);
            break;
        case ColLabelColor:
            c->setPenColor(info.labelColor);
            break;
        default:
            editable = false;
            break;
        }
        c->setEditable(editable);
        c->setLocked(info.locked);
    }
    connectRow(row, true);
}

void KvMeasureInfo::applyCellEdit(int row, int column)
{
    if (row < 0 || row >= m_rows.size())
        return;
    KvMeasureItem *c = cell(row, column);
    if (!c)
        return;
    ShapeInfo edited = m_rows.at(row);
    edited.row = row;
    switch (column) {
    case ColVisible:
        edited.visible = c->state();
        break;
    case ColLock:
        edited.locked = c->state();
        break;
    case ColName:
        edited.name = c->text();
        break;
    case ColLabel:
        edited.shownBits = c->labelStates();
        break;
    case ColText:
        edited.text = c->text();
        break;
    case ColCenter:
        edited.center = clampedPoint(c->point());
        break;
    case ColStart:
        edited.start = clampedPoint(c->point());
        break;
    case ColEnd:
        edited.end = clampedPoint(c->point());
        break;
    case ColPenWidth:
        edited.penWidth = c->penWidth();
        break;
    case ColPenColor:
        edited.penColor = c->penColor();
        break;
    case ColPenStyle:
        edited.penStyle = c->penStyle();
        break;
    case ColLabelColor:
        edited.labelColor = c->penColor();
        break;
    default:
        return; // values and the type are shown only
    }
    if (edited == m_rows.at(row))
        return;
    m_rows[row] = edited;
    emit postTableMsg(MMsgChanged, row);
}

void KvMeasureInfo::onContentChanged()
{
    auto *sender = qobject_cast<KvMeasureItem *>(QObject::sender());
    if (!sender)
        return;
    m_table->setFocus();
    for (int row = 0; row < m_table->rowCount(); ++row) {
        for (int column = 0; column < m_table->columnCount(); ++column) {
            if (cell(row, column) != sender)
                continue;
            m_table->setCurrentCell(row, column);
            applyCellEdit(row, column);
            return;
        }
    }
}

void KvMeasureInfo::showSelection(bool focus)
{
    if (focus)
        m_table->setFocus();
    QItemSelectionModel *model = m_table->selectionModel();
    QItemSelection selection;
    for (int row : qAsConst(m_selectedRows))
        if (row >= 0 && row < m_table->rowCount())
            selection.select(m_table->model()->index(row, 0),
                             m_table->model()->index(row, m_table->columnCount() - 1));
    model->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void KvMeasureInfo::selectRow(int row, bool exclusive)
{
    if (row < 0)
        return;
    if (exclusive) {
        m_selectedRows = {row};
        const int column = m_table->currentColumn() >= 0 ? m_table->currentColumn() : 0;
        m_table->setCurrentCell(row, column);
        return;
    }
    if (m_selectedRows.contains(row))
        m_selectedRows.removeAll(row);
    else
        m_selectedRows.append(row);
    showSelection(true);
}

void KvMeasureInfo::selectAllRows(bool focus)
{
    m_selectedRows.clear();
    for (int row = 0; row < m_table->rowCount(); ++row)
        m_selectedRows.append(row);
    showSelection(focus);
    emit postTableMsg(MMsgSelectRange, m_table->rowCount() << 16);
}

void KvMeasureInfo::clearSelection(bool focus)
{
    m_selectedRows.clear();
    showSelection(focus);
    emit postTableMsg(MMsgSelectRange, -1);
}

void KvMeasureInfo::onCellSingleClicked(QModelIndex index)
{
    const int r = index.row();
    if (r < 0)
        return;
    const Qt::KeyboardModifiers keys = m_table->pressModifiers();
    if (keys & Qt::ControlModifier) {
        if (m_selectedRows.contains(r))
            m_selectedRows.removeAll(r);
        else
            m_selectedRows.append(r);
        showSelection(true);
        emit postTableMsg(MMsgSelectRow, r);
    } else if (!(keys & Qt::ShiftModifier)) {
        m_anchorRow = r;
        m_selectedRows = {r};
        emit postTableMsg(MMsgCurrentChanged, r);
    } else if (m_anchorRow != -1) {
        m_selectedRows.clear();
        const int last = qMin(qMax(m_anchorRow, r), m_table->rowCount() - 1);
        for (int row = qMin(m_anchorRow, r); row <= last; ++row)
            m_selectedRows.append(row);
        showSelection(true);
        emit postTableMsg(MMsgSelectRange, (r << 16) | m_anchorRow);
    } else {
        m_anchorRow = r;
    }
}

void KvMeasureInfo::onCellDoubleClicked(QModelIndex index)
{
    const int r = index.row();
    if (r < 0 || r >= m_rows.size())
        return;
    emit postTableMsg(MMsgCurrentChanged, r);
    // The table row is the shape's row now, whatever the kept record says.
    ShapeInfo info = m_rows.at(r);
    info.row = r;
    m_dialog->setShapeInfo(info);
    if (m_dialog->exec() != QDialog::Accepted)
        return;
    // The rows may have changed while the dialog ran.
    if (r >= m_rows.size() || m_dialog->record() == m_rows.at(r))
        return;
    m_rows[r] = m_dialog->record();
    emit postTableMsg(MMsgChanged, r);
}

bool KvMeasureInfo::handleKeyPress(QKeyEvent *event, bool focus)
{
    if (!event)
        return false;
    if (event->key() == Qt::Key_Control)
        measureKeyFlags |= 1;
    else if (event->key() == Qt::Key_Shift)
        measureKeyFlags |= 2;
    if (event->key() == Qt::Key_A && (event->modifiers() & Qt::ControlModifier)) {
        selectAllRows(focus);
        return true;
    }
    if (event->key() == Qt::Key_Escape) {
        clearSelection(focus);
        return true;
    }
    return false;
}

void KvMeasureInfo::keyPressEvent(QKeyEvent *event)
{
    handleKeyPress(event, true);
    QWidget::keyPressEvent(event);
}

void KvMeasureInfo::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Control && (measureKeyFlags & 1))
        measureKeyFlags &= ~1;
    else if (event->key() == Qt::Key_Shift && (measureKeyFlags & 2))
        measureKeyFlags &= ~2;
    QWidget::keyReleaseEvent(event);
}
