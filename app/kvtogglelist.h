#pragma once

#include <QList>
#include <QListWidget>
#include <QStringList>

// A list of check rows that toggle on a click anywhere on an enabled row; disabled
// rows keep their state. Used by the settings pages that choose columns and panels.
class KvToggleList : public QListWidget
{
    Q_OBJECT
public:
    explicit KvToggleList(QWidget *parent = nullptr);

    // Replaces the rows: every row checked, the rows whose text is in fixedTexts
    // disabled (always shown).
    void setRows(const QStringList &texts, const QStringList &fixedTexts);
    QList<bool> states() const;
    bool isChecked(int row) const;
    void setChecked(int row, bool checked);

public slots:
    void onItemClicked(QListWidgetItem *item);
};
