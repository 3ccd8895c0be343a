/*
 * Shows a list of calibrations as a two-column table and lets the user edit, delete or clear them.
 * Table row i always stands for m_calibrations[i], so each change is made to both at the same
 * index. The row buttons act on the table's current row, not on the highlighted one; they are
 * enabled by a click on an item and disabled again whenever the list is refilled, shortened or
 * cleared. Deleting and clearing ask for confirmation first, and editing goes through
 * KvCalibEditDlg.
 */
#include "canvas/kvcalibmanagerpanel.h"

#include "base/i18n.h"
#include "base/kvmessagebox.h"
#include "canvas/kvcalibeditdlg.h"
#include "canvas/measureunits.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

KvCalibManagerPanel::KvCalibManagerPanel(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("KvCalibManagerPanel"));
    m_table = new QTableWidget(0, 2, this);
    m_table->setObjectName(QStringLiteral("calibrationTable"));
    m_table->setHorizontalHeaderLabels({i18nText("ids_name"), i18nText("ids_res")});
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setDefaultSectionSize(20);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    // Cells cannot be typed into, so the edit dialog with its checks is the only way to change a
    // value.
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);

    m_edit = new QPushButton(i18nText("ids_edit"), this);
    m_edit->setObjectName(QStringLiteral("editButton"));
    m_delete = new QPushButton(i18nText("ids_del"), this);
    m_delete->setObjectName(QStringLiteral("deleteButton"));
    m_clear = new QPushButton(i18nText("IDD_MAG.cla"), this);
    m_clear->setObjectName(QStringLiteral("clearButton"));
    setRowActionsEnabled(false);
    m_clear->setEnabled(false);

    auto *buttons = new QVBoxLayout;
    buttons->setSpacing(10);
    buttons->addWidget(m_edit);
    buttons->addWidget(m_delete);
    buttons->addWidget(m_clear);
    buttons->addStretch();
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(m_table);
    layout->addLayout(buttons);

    connect(m_table, &QTableWidget::itemClicked, this, &KvCalibManagerPanel::onItemClicked);
    connect(m_table, &QTableWidget::itemDoubleClicked, this,
            &KvCalibManagerPanel::onItemDoubleClicked);
    connect(m_edit, &QPushButton::clicked, this, &KvCalibManagerPanel::onEditBtnClicked);
    connect(m_delete, &QPushButton::clicked, this, &KvCalibManagerPanel::onDeleteBtnClicked);
    connect(m_clear, &QPushButton::clicked, this, &KvCalibManagerPanel::onClearBtnClicked);
}

void KvCalibManagerPanel::setRowActionsEnabled(bool enabled)
{
    m_edit->setEnabled(enabled);
    m_delete->setEnabled(enabled);
}

void KvCalibManagerPanel::setRow(int row, const Calibration &c)
{
    // The unit has no column; it is kept only in m_calibrations.
    const QString texts[2] = {c.magnification, twoDecimals(c.resolution)};
    for (int column = 0; column < 2; ++column) {
        auto *item = new QTableWidgetItem(texts[column]);
        item->setTextAlignment(Qt::AlignCenter);
        // The table owns its items and deletes the one it replaces, so the same call serves new
        // and edited rows.
        m_table->setItem(row, column, item);
    }
}

void KvCalibManagerPanel::addRow(const Calibration &c)
{
    const int row = m_table->rowCount();
    m_table->insertRow(row);
    setRow(row, c);
}

void KvCalibManagerPanel::setCalibrations(const QList<Calibration> &calibrations)
{
    // The old rows go first, because addRow appends at the end and would otherwise put the new
    // rows behind them.
    m_table->setRowCount(0);
    m_clear->setEnabled(!calibrations.isEmpty());
    m_calibrations = calibrations;
    for (const Calibration &c : calibrations)
        addRow(c);
    // The last row is highlighted, but no row is current until one is clicked.
    m_table->setCurrentCell(-1, -1);
    // Selecting through the selection model leaves the current cell alone: with three calibrations
    // row 2 is highlighted while currentRow() stays -1.
    if (!calibrations.isEmpty())
        m_table->selectionModel()->select(m_table->model()->index(calibrations.size() - 1, 0),
                                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
    setRowActionsEnabled(false);
}

void KvCalibManagerPanel::onItemClicked(QTableWidgetItem *)
{
    // The press that led to this click has already made the row current, so the buttons have a row
    // to act on.
    setRowActionsEnabled(true);
}

void KvCalibManagerPanel::onItemDoubleClicked(QTableWidgetItem *)
{
    onEditBtnClicked();
}

void KvCalibManagerPanel::onEditBtnClicked()
{
    const int row = m_table->currentRow();
    // Without a current row there is nothing to edit, and the check keeps the index valid for the
    // list.
    if (row < 0 || row >= m_calibrations.size())
        return;
    // The whole list goes along so that the dialog can refuse a name another entry already has.
    KvCalibEditDlg dlg(m_calibrations.at(row), m_calibrations, this);
    if (dlg.exec() != QDialog::Accepted)
        return;
    // Reached only after OK; a cancelled dialog leaves both the list and the table as they were.
    m_calibrations[row] = dlg.calibration();
    setRow(row, m_calibrations.at(row));
}

void KvCalibManagerPanel::onDeleteBtnClicked()
{
    KvMessageBox box(this, i18nText("ids_deleteitem"), KvMessageBox::Cancel | KvMessageBox::Ok,
                     KvMessageBox::Ok);
    if (box.exec() != KvMessageBox::Ok)
        return;
    const int row = m_table->currentRow();
    if (row >= 0 && row < m_calibrations.size()) {
        // Both removals use the same index, which keeps them in step: after row 1 of three is
        // deleted, the former row 2 is row 1 in the list and in the table.
        m_calibrations.removeAt(row);
        m_table->removeRow(row);
    }
    // Removing the current row can make a neighbour current; clearing that means the next edit or
    // delete needs a new click.
    m_table->setCurrentCell(-1, -1);
    setRowActionsEnabled(false);
    m_clear->setEnabled(!m_calibrations.isEmpty());
}

void KvCalibManagerPanel::onClearBtnClicked()
{
    KvMessageBox box(this, i18nText("ids_deleteallitem"), KvMessageBox::Cancel | KvMessageBox::Ok,
                     KvMessageBox::Ok);
    if (box.exec() != KvMessageBox::Ok)
        return;
    m_calibrations.clear();
    // Going from the last row down keeps the remaining indices valid; counting up, the row after
    // each removed one would slip into its place and be skipped.
    for (int row = m_table->rowCount() - 1; row >= 0; --row)
        m_table->removeRow(row);
    setRowActionsEnabled(false);
    m_clear->setEnabled(false);
}
