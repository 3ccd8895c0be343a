#pragma once

#include <QProxyStyle>

// The style of the drop-down menus of KvAction: an entry shows only its icon, 24
// pixels, centred; the hovered entry is filled blue, the checked one grey; each
// entry is 1.5 times as wide as it is high. Everything else is the application's
// style.
class IconProxyStyle : public QProxyStyle
{
    Q_OBJECT
public:
    IconProxyStyle() = default;

    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption *option = nullptr,
                    const QWidget *widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                           const QWidget *widget) const override;
};
