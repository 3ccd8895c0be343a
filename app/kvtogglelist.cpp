/*
 * Fills a list with checked rows and flips a row's check state when itemClicked reports it.
 * setRows decides which rows can be toggled, and onItemClicked tests the same enabled flag before
 * it flips one.
 */
#include "app/kvtogglelist.h"

KvToggleList::KvToggleList(QWidget *parent) : QListWidget(parent)
{
    connect(this, &QListWidget::itemClicked, this, &KvToggleList::onItemClicked);
}

void KvToggleList::setRows(const QStringList &texts, const QStringList &fixedTexts)
{
    clear();
    for (const QString &text : texts) {
        auto *item = new QListWidgetItem(text, this);
        // Not user-checkable through the box alone: the click on the row toggles.
        Qt::ItemFlags flags = Qt::ItemIsSelectable;
        // Rows are matched by their text, so duplicates of a fixed text are all disabled.
        if (!fixedTexts.contains(text))
            flags |= Qt::ItemIsEnabled;
        item->setFlags(flags);
        item->setCheckState(Qt::Checked);
    }
}

QList<bool> KvToggleList::states() const
{
    QList<bool> out;
    for (int i = 0; i < count(); ++i)
        out.append(isChecked(i));
    return out;
}

bool KvToggleList::isChecked(int row) const
{
    // A row outside the list gives a null item and counts as unchecked.
    const QListWidgetItem *it = item(row);
    return it && it->checkState() == Qt::Checked;
}

void KvToggleList::setChecked(int row, bool checked)
{
    // Item flags do not bind this call: it changes disabled rows too.
    if (QListWidgetItem *it = item(row))
        it->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

void KvToggleList::onItemClicked(QListWidgetItem *item)
{
    if (!item || !(item->flags() & Qt::ItemIsEnabled))
        return;
    item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}
