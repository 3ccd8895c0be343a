/*
 * Draws table cells as cached pictures instead of keeping a widget for each. paint lays down the
 * style's panel, then looks up a picture by cell content, size and pixel ratio, and on a miss has
 * the column's prototype cell render one. An event filter on the table and its viewport empties
 * the cache when their look changes, since the keys do not cover that.
 */
#include "canvas/kvmeasurecelldelegate.h"

#include "canvas/infotable.h"
#include "canvas/kvmeasureinfo.h"
#include "canvas/kvmeasureitem.h"

#include <QApplication>
#include <QEvent>
#include <QLayout>
#include <QPainter>

#include <functional>

namespace {

// Calls reset when a watched widget's font, palette, style or language changes;
// lets every event through.
class LookWatch : public QObject
{
public:
    LookWatch(QObject *parent, std::function<void()> reset)
        : QObject(parent), m_reset(std::move(reset))
    {
    }

protected:
    // Returning false passes the event on, so the watched widgets still handle the change
    // themselves.
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::FontChange:
        case QEvent::PaletteChange:
        case QEvent::StyleChange:
        case QEvent::LanguageChange:
            m_reset();
            break;
        default:
            break;
        }
        return false;
    }

private:
    std::function<void()> m_reset;
};

} // namespace

// The budget is 8 MiB, counted in bytes of pixels at 4 per pixel. A 120 x 24 cell at pixel ratio
// 1.5 is rendered as 180 x 36 and costs 25920, so about 323 such pictures fit before the least
// recently used are evicted.
KvMeasureCellDelegate::KvMeasureCellDelegate(KvMeasureInfo *info)
    : QStyledItemDelegate(info), m_info(info), m_pictures(8 * 1024 * 1024)
{
    // The pictures show the table's font and the viewport's colours, which their
    // keys leave out: a change of either drops them.
    auto *watch = new LookWatch(this, [this] { clearPictures(); });
    info->table()->installEventFilter(watch);
    info->table()->viewport()->installEventFilter(watch);
}

void KvMeasureCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                  const QModelIndex &index) const
{
    // The background and the selection, as under an editor widget.
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QWidget *widget = opt.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, widget);
    InfoTable *table = m_info->table();
    // A cell with its own widget is painted by that widget, and a row beyond the record count has
    // no record to ask for.
    if (!index.isValid() || table->indexWidget(index) || index.row() >= m_info->rowCount())
        return;
    const QSize size = option.rect.size();
    if (size.isEmpty())
        return;
    const ShapeInfo &record = m_info->recordAt(index.row());
    const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    // The row number is left out, so rows with equal content share a picture. Size and pixel ratio
    // are in, so a resized column or a move to another screen renders anew.
    const QString key = m_info->cellKey(index.column(), record) + QLatin1Char('|') +
                        QString::number(size.width()) + QLatin1Char('x') +
                        QString::number(size.height()) + QLatin1Char('@') +
                        QString::number(dpr);
    // The cache owns this picture and a later insert may evict it, so the pointer must not outlive
    // the call.
    QPixmap *picture = m_pictures.object(key);
    if (!picture) {
        KvMeasureItem *cell = m_info->prototypeCell(index.column(), record);
        cell->resize(size);
        // Places the child widgets for the new size at once; rendering would otherwise show them
        // where the previous layout left them.
        if (cell->layout())
            cell->layout()->activate();
        auto *rendered = new QPixmap(size * dpr);
        rendered->setDevicePixelRatio(dpr);
        // A new pixmap has undefined content. With a transparent ground and only the children
        // drawn, the panel and selection painted above show through.
        rendered->fill(Qt::transparent);
        cell->render(rendered, QPoint(), QRegion(), QWidget::DrawChildren);
        const int cost = rendered->width() * rendered->height() * 4;
        if (!m_pictures.insert(key, rendered, qMax(1, cost))) {
            // Larger than the whole budget: drawn once, not kept.
            painter->drawPixmap(option.rect.topLeft(), *rendered);
            return;
        }
        picture = m_pictures.object(key);
    }
    painter->drawPixmap(option.rect.topLeft(), *picture);
}

// Fills the same prototype that paint uses, so neither method may count on it still holding an
// earlier record.
QSize KvMeasureCellDelegate::sizeHint(const QStyleOptionViewItem &option,
                                      const QModelIndex &index) const
{
    if (!index.isValid() || index.row() >= m_info->rowCount())
        return QStyledItemDelegate::sizeHint(option, index);
    return m_info->prototypeCell(index.column(), m_info->recordAt(index.row()))->sizeHint();
}
