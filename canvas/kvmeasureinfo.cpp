/*
 * Keeps a list of shape records, shows it as table rows and turns the user's edits and clicks into
 * messages. A record enters through insertShapeRow or updateShapeRow, is stored in m_rows and
 * measured on shared prototype cells; real editors appear only when ensureRowWidgets makes them.
 * An edit runs back from a cell's contentChanged through onContentChanged and applyCellEdit into
 * m_rows, then out as postTableMsg. m_rows must stay index for index with the table's rows. The
 * switches in fillCell, cellKey and applyCellEdit describe the same columns and have to change
 * together.
 */
#include "canvas/kvmeasureinfo.h"

#include "canvas/infodialog.h"
#include "canvas/infobaseitem.h"
#include "canvas/infotable.h"
#include "canvas/kvmeasurecelldelegate.h"
#include "canvas/kvmeasureitem.h"
#include "canvas/measureunits.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>

namespace {
// Columns of a row, in measureTableColumns order.
enum Column
{
    // The values also index m_columns, m_prototypes and the table's sections, so they have to
    // start at 0 and leave no gaps.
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

// An exact test, with no tolerance: (0, 12) is not zero. fillCell reads a zero point as one the
// shape does not have and shows it without letting it be edited.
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
    m_delegate = new KvMeasureCellDelegate(this);
    m_table->setItemDelegate(m_delegate);
    connect(m_table, &InfoTable::rowWidgetsNeeded, this, &KvMeasureInfo::ensureRowWidgets);
    // Null slots that prototypeCell fills on first use. The loop below already calls it, so the
    // vector needs its size by now. The label column's slot stays null, as its prototypes live in
    // m_labelPrototypes.
    m_prototypes.resize(m_columns.size());
    // Rows are as high as an ordinary row's cells; a row whose cells need more
    // (a text of several lines) gets its own height.
    int height = m_table->verticalHeader()->minimumSectionSize();
    // An empty record stands for an ordinary row. prototypeCell copies the table's font and
    // palette, so the table has to exist before this runs.
    for (int column = 0; column < m_columns.size(); ++column)
        height = qMax(height, prototypeCell(column, ShapeInfo())->sizeHint().height());
    // fitRow starts from this default, so no fitted row gets lower than it.
    m_table->verticalHeader()->setDefaultSectionSize(height);
}

// Defaulted here, not in the header, because destroying the unique_ptr prototypes needs the
// complete KvMeasureItem type, which the header only declares.
KvMeasureInfo::~KvMeasureInfo() = default;

int KvMeasureInfo::rowCount() const
{
    return m_table->rowCount();
}

// The pointer is for use at once: asking for cells of other rows can make this row give its
// widgets up, which destroys the editor.
KvMeasureItem *KvMeasureInfo::cell(int row, int column)
{
    if (row < 0 || row >= m_table->rowCount() || column < 0 || column >= m_table->columnCount())
        return nullptr;
    ensureRowWidgets(row);
    return qobject_cast<KvMeasureItem *>(m_table->cellWidget(row, column));
}

// Column 0 speaks for the whole row, since ensureRowWidgets and releaseRowWidgets make and remove
// a row's widgets together.
bool KvMeasureInfo::hasRowWidgets(int row) const
{
    return row >= 0 && row < m_table->rowCount() && m_table->cellWidget(row, 0);
}

// The cell returned is shared: the next call for the same column refills it, so measure or paint
// it before asking again. Label cells are shared only between records with equal available bits;
// bits 3 and 5 get a prototype each, and a second record with 3 reuses the first.
KvMeasureItem *KvMeasureInfo::prototypeCell(int column, const ShapeInfo &info)
{
    KvMeasureItem *cell = nullptr;
    if (column == ColLabel) {
        // A key that is not in the hash gives a null pointer here, which is the sign to build the
        // prototype.
        cell = m_labelPrototypes.value(info.availableBits);
        if (!cell) {
            // The store owns the cells and the hash only points at them. When the vector grows it
            // moves the unique_ptrs, not the cells, so the pointers in the hash stay good.
            m_labelPrototypeStore.push_back(
                std::make_unique<KvMeasureItem>(columnKind(m_columns.at(column))));
            cell = m_labelPrototypeStore.back().get();
            m_labelPrototypes.insert(info.availableBits, cell);
        }
    } else {
        std::unique_ptr<KvMeasureItem> &slot = m_prototypes.at(column);
        if (!slot)
            slot = std::make_unique<KvMeasureItem>(columnKind(m_columns.at(column)));
        cell = slot.get();
    }
    // Looks like a cell of the table: its font and colours.
    cell->setAttribute(Qt::WA_DontShowOnScreen);
    // Setting a font makes the widget and its children lay out again, so it is done only when the
    // table's font has changed.
    if (cell->font() != m_table->font())
        cell->setFont(m_table->font());
    // The viewport's palette is inherited, so it marks no role as its own: as
    // given, setPalette would keep the cell's default colours.
    QPalette colours = m_table->viewport()->palette();
    colours.resolve(~0u);
    if (cell->palette() != colours)
        cell->setPalette(colours);
    fillCell(cell, column, info);
    return cell;
}

// Builds the key from the column, the lock state and whatever fillCell reads for that column. A
// pen width of 3 in an unlocked row gives "16|0|3". If fillCell starts to use another field of the
// record, it has to be added here too, or two cells that look different would share a key.
QString KvMeasureInfo::cellKey(int column, const ShapeInfo &info) const
{
    const QChar sep(QLatin1Char('|'));
    // The lock is in the prefix because fillCell passes it to the cell of every column.
    QString key = QString::number(column) + sep + QString::number(int(info.locked)) + sep;
    auto point = [](QPointF p) {
        // 17 significant digits tell any two different doubles apart. With the default 6, 0.1 +
        // 0.2 and 0.3 would both read "0.3" and share a key.
        return QString::number(p.x(), 'g', 17) + QLatin1Char(',') + QString::number(p.y(), 'g', 17);
    };
    switch (column) {
    case ColVisible:
        return key + QString::number(int(info.visible));
    case ColLock:
        return key;
    case ColType:
        return key + QString::number(info.type);
    case ColName:
        // The flag keeps a null name apart from an empty one: unlocked, they give "3|0|1|" and
        // "3|0|0|".
        return key + QString::number(int(info.name.isNull())) + sep + info.name;
    case ColLabel:
        return key + QString::number(info.availableBits) + sep + QString::number(info.shownBits);
    case ColText:
        // The type counts as well, because an empty text is editable for a ShapeText record and
        // not for others.
        return key + QString::number(info.type) + sep + QString::number(int(info.text.isNull())) +
               sep + info.text;
    case ColCenter:
        return key + point(info.center);
    case ColStart:
        return key + point(info.start);
    case ColEnd:
        return key + point(info.end);
    case ColDiameter:
        return key + QString::number(info.diameter, 'g', 17);
    case ColPerimeter:
        return key + QString::number(info.perimeter, 'g', 17);
    case ColArea:
        return key + QString::number(info.area, 'g', 17);
    case ColLength:
        return key + QString::number(int(info.lengthText.isNull())) + sep + info.lengthText;
    case ColAngle:
        return key + QString::number(info.angle, 'g', 17);
    case ColDistance:
        return key + QString::number(info.distance, 'g', 17);
    case ColWidth:
        return key + QString::number(info.width, 'g', 17);
    case ColPenWidth:
        return key + QString::number(info.penWidth);
    case ColPenColor:
        // HexArgb includes the alpha, so colours that differ only in transparency get different
        // keys.
        return key + info.penColor.name(QColor::HexArgb);
    case ColPenStyle:
        return key + QString::number(info.penStyle);
    case ColLabelColor:
        return key + info.labelColor.name(QColor::HexArgb);
    default:
        return key;
    }
}

// Works as a least recently used list: a row that already has widgets moves to the end of
// m_liveRows, any other row gets new ones and the oldest idle rows pay for them. A row without a
// record is refused, since the cells are filled from m_rows.
void KvMeasureInfo::ensureRowWidgets(int row)
{
    if (row < 0 || row >= m_table->rowCount() || row >= m_rows.size())
        return;
    const QModelIndex index = m_table->model()->index(row, 0);
    for (int i = 0; i < m_liveRows.size(); ++i) {
        if (m_liveRows.at(i) == index) {
            m_liveRows.move(i, m_liveRows.size() - 1);
            return;
        }
    }
    for (int column = 0; column < m_columns.size(); ++column) {
        auto *item = new KvMeasureItem(columnKind(m_columns.at(column)));
        // The table takes ownership of the widget here, which is why it is created without a
        // parent.
        m_table->setCellWidget(row, column, item);
        // In place at once: a press that made the row's widgets reaches them.
        item->setGeometry(m_table->visualRect(m_table->model()->index(row, column)));
    }
    // Comes after the widgets are in the table, because fillRow finds them there. It also connects
    // their contentChanged, so without it edits in the new row would go unnoticed.
    fillRow(row, m_rows.at(row));
    // A persistent index follows its row: when a row is inserted at 2, the entry for row 5 becomes
    // 6 without work here.
    m_liveRows.append(QPersistentModelIndex(index));
    // The row used longest ago gives its widgets up, unless they are in use.
    for (int i = 0; m_liveRows.size() > kLiveRows && i < m_liveRows.size() - 1;) {
        // The loop ends before the last entry, so the row just served keeps its widgets. With 17
        // live rows and the oldest one current, i moves on to 1 and that row is released instead.
        // When all the older rows are in use, the list stays longer than kLiveRows for a while.
        const QPersistentModelIndex old = m_liveRows.at(i);
        // The row was removed from the table and its widgets went with it, so only the entry is
        // left to drop.
        if (!old.isValid()) {
            m_liveRows.removeAt(i);
            continue;
        }
        if (rowInUse(old.row())) {
            ++i;
            continue;
        }
        // i stays put, as the next entry has moved into this place.
        m_liveRows.removeAt(i);
        releaseRowWidgets(old.row());
    }
}

// Guards the release of widgets: taking away a row that is current, focused or being edited would
// destroy an editor under the user's hands.
bool KvMeasureInfo::rowInUse(int row) const
{
    if (row == m_table->currentRow())
        return true;
    QWidget *focus = QApplication::focusWidget();
    for (int column = 0; column < m_table->columnCount(); ++column) {
        QWidget *w = m_table->cellWidget(row, column);
        if (!w)
            continue;
        if (focus && w->isAncestorOf(focus))
            return true;
        // Edit mode lives in the InfoBaseItem inside a cell, and a point cell has two of them, so
        // the search goes through all descendants.
        for (const InfoBaseItem *base : w->findChildren<InfoBaseItem *>())
            if (base->isEditing())
                return true;
    }
    return false;
}

// Nothing has to be saved first: accepted edits are already in m_rows, from which the row is
// painted once its widgets are gone.
void KvMeasureInfo::releaseRowWidgets(int row)
{
    for (int column = 0; column < m_table->columnCount(); ++column)
        if (m_table->cellWidget(row, column))
            m_table->removeCellWidget(row, column);
}

// A row without widgets is only paint, so a changed record stays invisible until its strip of the
// viewport is redrawn.
void KvMeasureInfo::repaintRow(int row)
{
    QWidget *viewport = m_table->viewport();
    viewport->update(QRect(0, m_table->rowViewportPosition(row), viewport->width(),
                           m_table->rowHeight(row)));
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
    // With 3 rows, row 1 pushes the old rows 1 and 2 down, while -1 or 3 appends. The record's own
    // row field is stored as given and not renumbered later, so code that hands a record on sets
    // it from the table row.
    const int row = info.row >= 0 && info.row < m_rows.size() ? info.row : m_rows.size();
    // The record goes in before the table row, so that whatever the table triggers while inserting
    // already finds it in m_rows.
    m_rows.insert(row, info);
    m_table->insertRow(row);
    fitRow(row, info);
}

// The columns fit the cells of a row: the table's only row sets their widths,
// any other row only widens them, so that a narrower row filled later cuts no
// other row's entry or value; the row is as high as its cells. One row's cells
// are measured (by the prototypes), not the table's.
void KvMeasureInfo::fitRow(int row, const ShapeInfo &info)
{
    const bool onlyRow = m_table->rowCount() == 1;
    // Starting from the default and not from the present height lets a row shrink again when its
    // text loses lines.
    int height = m_table->verticalHeader()->defaultSectionSize();
    for (int column = 0; column < m_columns.size(); ++column) {
        const QSize hint = prototypeCell(column, info)->sizeHint();
        // A column 120 wide stays so for a hint of 90 and grows to 150 for a hint of 150; if this
        // is the table's only row, it takes 90 as well.
        if (onlyRow || hint.width() > m_table->columnWidth(column))
            m_table->setColumnWidth(column, hint.width());
        // A hidden column still gets its width, ready to be shown, but must not make the row
        // taller.
        if (!m_table->isColumnHidden(column))
            height = qMax(height, hint.height());
    }
    if (m_table->rowHeight(row) != height)
        m_table->setRowHeight(row, height);
}

// Posts no message: the cells are filled with their signals disconnected, so a record coming from
// outside is not echoed as an edit.
void KvMeasureInfo::updateShapeRow(const ShapeInfo &info)
{
    if (info.row < 0 || info.row >= m_table->rowCount() || info.row >= m_rows.size())
        return;
    // Stored first, because the repaint of a row without widgets reads the record from m_rows.
    m_rows[info.row] = info;
    if (hasRowWidgets(info.row))
        fillRow(info.row, info);
    else
        repaintRow(info.row);
    // A text that gained lines needs a taller row.
    fitRow(info.row, info);
}

void KvMeasureInfo::removeShapeRow(int row)
{
    // The record and the table row go together, or every later row would show its neighbour's
    // record. An entry in m_liveRows turns invalid by itself and is dropped by a later
    // ensureRowWidgets.
    if (row >= 0) {
        if (row < m_rows.size())
            m_rows.removeAt(row);
        if (row < m_table->rowCount())
            m_table->removeRow(row);
        return;
    }
    m_table->setRowCount(0);
    m_rows.clear();
    m_liveRows.clear();
}

ShapeInfo KvMeasureInfo::shapeInfoAt(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows.at(row) : ShapeInfo();
}

// Acts only on cells that have a widget. UniqueConnection keeps a repeated call from connecting
// twice, which would handle each edit twice.
void KvMeasureInfo::connectRow(int row, bool on)
{
    for (int column = 0; column < m_table->columnCount(); ++column) {
        auto *item = qobject_cast<KvMeasureItem *>(m_table->cellWidget(row, column));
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

// Setters report contentChanged like a user's edit does. If the cells stayed connected, filling
// them would move the focus and the current cell and could post changes nobody made.
void KvMeasureInfo::fillRow(int row, const ShapeInfo &info)
{
    connectRow(row, false);
    for (int column = 0; column < m_table->columnCount(); ++column)
        if (auto *c = qobject_cast<KvMeasureItem *>(m_table->cellWidget(row, column)))
            fillCell(c, column, info);
    connectRow(row, true);
}

// Sets a cell as the cell table says; true when it takes input.
bool KvMeasureInfo::fillCell(KvMeasureItem *c, int column, const ShapeInfo &info)
{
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
        // A text shape can be typed into even when it is empty; another kind only when it already
        // carries a text.
        editable = info.type == ShapeText || !info.text.isEmpty();
        c->setText(info.text);
        break;
    case ColCenter:
    case ColStart:
    case ColEnd: {
        const QPointF p = column == ColCenter  ? info.center
                          : column == ColStart ? info.start
                                               : info.end;
        // Tests the point picked for this column: a record with a centre but a start of (0, 0) has
        // an editable centre cell and a fixed start cell.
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
    // Editability and lock are passed on separately and combined in the cell. The result leaves
    // the lock out: the name cell of a locked row takes no input, yet this returns true.
    c->setEditable(editable);
    c->setLocked(info.locked);
    return editable;
}

void KvMeasureInfo::applyCellEdit(int row, int column)
{
    if (row < 0 || row >= m_rows.size())
        return;
    auto *c = qobject_cast<KvMeasureItem *>(m_table->cellWidget(row, column));
    if (!c)
        return;
    // Starts from the kept record and replaces the edited field only, so a value that another cell
    // shows rounded or limited cannot flow back into the record.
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
        // The typed point is limited before it is compared and stored, so the record holds the
        // clamped value even if the editor reported one beyond it.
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
    // An edit that ends on the old value, such as pen width 3 set to 3 again, posts nothing.
    if (edited == m_rows.at(row))
        return;
    // Stored before the signal, so that a receiver calling shapeInfoAt(row) gets the new record.
    m_rows[row] = edited;
    emit postTableMsg(MMsgChanged, row);
}

// Finds the row by looking for the sending widget, not by a stored number, since rows inserted or
// removed above it shift its row. Called directly, without a signal, it has no sender and does
// nothing.
void KvMeasureInfo::onContentChanged()
{
    auto *sender = qobject_cast<KvMeasureItem *>(QObject::sender());
    if (!sender)
        return;
    m_table->setFocus();
    // Only rows with widgets have cells that can report an edit.
    for (const QPersistentModelIndex &live : qAsConst(m_liveRows)) {
        // The row is -1 once the persistent index has lost its row.
        const int row = live.row();
        if (row < 0)
            continue;
        for (int column = 0; column < m_table->columnCount(); ++column) {
            if (m_table->cellWidget(row, column) != sender)
                continue;
            // Making the edited cell current also protects its row from losing its widgets, as
            // rowInUse spares the current row. The return right after the edit matters too: these
            // calls can change m_liveRows, so the loop must not go on.
            m_table->setCurrentCell(row, column);
            applyCellEdit(row, column);
            return;
        }
    }
}

// m_selectedRows is the master and the table's selection is rebuilt from it in one step. Rows
// beyond the end are skipped, and an empty list clears the selection. The current cell is not
// moved.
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

// Posts no message, unlike selectAllRows and clearSelection, and leaves the anchor for Shift
// clicks alone.
void KvMeasureInfo::selectRow(int row, bool exclusive)
{
    if (row < 0)
        return;
    if (exclusive) {
        m_selectedRows = {row};
        // Stays in the current column, so choosing a row does not scroll sideways; column 0 serves
        // when there is no current cell.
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
    // With 5 rows the value is 5 << 16 = 327680: the count in the high half and 0 in the low half.
    emit postTableMsg(MMsgSelectRange, m_table->rowCount() << 16);
}

void KvMeasureInfo::clearSelection(bool focus)
{
    m_selectedRows.clear();
    showSelection(focus);
    // Packed ranges are not negative for rows up to 32767, so -1 can stand for no range.
    emit postTableMsg(MMsgSelectRange, -1);
}

// Ctrl is tested first and wins when Shift is held too; it toggles one row without moving the
// anchor. After a plain click on row 2 and a Ctrl click on row 7, a Shift click on row 4 selects
// 2, 3 and 4, drops 7 and posts (4 << 16) | 2 = 262146.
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
        // The anchor can lie beyond the end after rows were removed: with anchor 9, a click on 3
        // and 6 rows left, last is 5 and rows 3 to 5 are selected.
        const int last = qMin(qMax(m_anchorRow, r), m_table->rowCount() - 1);
        for (int row = qMin(m_anchorRow, r); row <= last; ++row)
            m_selectedRows.append(row);
        showSelection(true);
        emit postTableMsg(MMsgSelectRange, (r << 16) | m_anchorRow);
    } else {
        // A Shift click before any anchor exists only sets it; there is no range to select or post
        // yet.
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
    // exec() runs its own event loop, so messages can add or remove rows before it returns; r has
    // to be checked again afterwards.
    if (m_dialog->exec() != QDialog::Accepted)
        return;
    // The rows may have changed while the dialog ran.
    if (r >= m_rows.size() || m_dialog->record() == m_rows.at(r))
        return;
    // The comparison above was with the record as it is now, not with the copy given to the
    // dialog, so a change that arrived meanwhile counts.
    m_rows[r] = m_dialog->record();
    emit postTableMsg(MMsgChanged, r);
}

bool KvMeasureInfo::handleKeyPress(QKeyEvent *event, bool focus)
{
    if (!event)
        return false;
    // Bit 1 stands for Ctrl and bit 2 for Shift, so both held give 3. Noting them does not consume
    // the key: the method still returns false unless the key is one it serves.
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
    // The result is ignored on purpose of the call below: the base class gets the key either way
    // and lets it travel on to the parent widget.
    handleKeyPress(event, true);
    QWidget::keyPressEvent(event);
}

void KvMeasureInfo::keyReleaseEvent(QKeyEvent *event)
{
    // Clears only the released key's bit: with both held, 3 becomes 2 when Ctrl goes up.
    if (event->key() == Qt::Key_Control && (measureKeyFlags & 1))
        measureKeyFlags &= ~1;
    else if (event->key() == Qt::Key_Shift && (measureKeyFlags & 2))
        measureKeyFlags &= ~2;
    QWidget::keyReleaseEvent(event);
}
