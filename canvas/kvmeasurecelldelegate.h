#pragma once

#include <QCache>
#include <QPixmap>
#include <QString>
#include <QStyledItemDelegate>

class KvMeasureInfo;

// Paints the cells of the measurement table that have no editor widget (every
// row nobody has pointed at or edited): the row's background and selection as the
// table paints them, then the picture of the row's cell rendered by the table's
// prototype cell of that column, the same KvMeasureItem a row's widgets are, filled
// with the row's record. Pictures are kept by what they show under a budget, so
// rows that look alike are rendered once, and dropped when the table's font,
// palette, style or language changes. The size hint is the prototype's.
class KvMeasureCellDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit KvMeasureCellDelegate(KvMeasureInfo *info);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // Forgets every picture (the table's font or palette changed).
    void clearPictures() { m_pictures.clear(); }

private:
    KvMeasureInfo *m_info;
    mutable QCache<QString, QPixmap> m_pictures;
};
