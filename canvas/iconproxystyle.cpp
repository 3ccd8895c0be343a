/*
 * Draws menu entries as an optional fill with an icon on top and passes other controls to the base
 * style unchanged. The icon size drawControl() asks for comes from this class's own pixelMetric(),
 * and its offsets suit the proportions set in sizeFromContents().
 */
#include "canvas/iconproxystyle.h"

#include <QPainter>
#include <QStyleOptionMenuItem>

void IconProxyStyle::drawControl(ControlElement element, const QStyleOption *option,
                                 QPainter *painter, const QWidget *widget) const
{
    if (element != CE_MenuItem) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
    if (!item)
        return;
    painter->save();
    const QRect r = item->rect;
    // Selection is tested first, so a hovered entry that is also checked shows blue.
    if (item->state & State_Selected)
        painter->fillRect(r, QColor(0, 150, 250, 170));
    else if (item->checked)
        painter->fillRect(r, QColor(170, 170, 170, 170));
    if (!item->icon.isNull()) {
        const int s = pixelMetric(PM_SmallIconSize, option, widget);
        const QPixmap pixmap = item->icon.pixmap(QSize(s, s), QIcon::Active, QIcon::Off);
        // In a 39 x 26 entry the left offset is (39 - 26 + 2) / 2 = 7, leaving 8 pixels to the
        // right of a 24-pixel icon.
        painter->drawPixmap(r.left() + (r.width() - r.height() + 2) / 2, r.top() + 1, pixmap);
    }
    painter->restore();
}

int IconProxyStyle::pixelMetric(PixelMetric metric, const QStyleOption *option,
                                const QWidget *widget) const
{
    if (metric == PM_SmallIconSize)
        return 24;
    return QProxyStyle::pixelMetric(metric, option, widget);
}

QSize IconProxyStyle::sizeFromContents(ContentsType type, const QStyleOption *option,
                                       const QSize &size, const QWidget *widget) const
{
    QSize s = QProxyStyle::sizeFromContents(type, option, size, widget);
    if (type == CT_MenuItem)
        s.setWidth(int(s.height() * 1.5));
    return s;
}
