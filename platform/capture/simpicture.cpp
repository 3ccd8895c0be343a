/*
 * Renders a synthetic camera picture in two stages. A fixed specimen is drawn once per size and
 * kept in m_base; each render then copies it pixel by pixel, applying exposure level, channel
 * gains, orientation, a moving bar and optional grey conversion. The look never alters the cached
 * specimen, so only a size change redraws it.
 */
#include "platform/capture/simpicture.h"

#include <QPainter>
#include <QRadialGradient>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

QImage drawSpecimen(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB888);
    QPainter p(&image);
    QLinearGradient background(0, 0, width, height);
    background.setColorAt(0, QColor(40, 60, 90));
    background.setColorAt(1, QColor(150, 120, 80));
    p.fillRect(image.rect(), background);
    p.setRenderHint(QPainter::Antialiasing);
    // Scales the shapes with the shorter side, at least 1 pixel: 640x480 gives 60, hence discs of
    // radius 72.
    const int unit = std::max(1, std::min(width, height) / 8);
    const QColor discs[] = {QColor(220, 60, 50), QColor(60, 200, 80), QColor(70, 90, 230)};
    for (int i = 0; i < 3; ++i) {
        QRadialGradient g(QPointF(width * (0.25 + 0.25 * i), height * 0.4), unit * 1.2);
        g.setColorAt(0, discs[i].lighter(150));
        g.setColorAt(1, discs[i]);
        p.setBrush(g);
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(width * (0.25 + 0.25 * i), height * 0.4), unit * 1.2, unit * 1.2);
    }
    // Grey patches along the bottom: a visible exposure scale.
    for (int i = 0; i < 8; ++i) {
        const int v = i * 255 / 7;
        p.fillRect(QRect(i * width / 8, height - unit, width / 8, unit), QColor(v, v, v));
    }
    // An asymmetric mark in the top-left corner shows the orientation.
    p.fillRect(QRect(unit / 4, unit / 4, unit, unit / 3), Qt::white);
    p.fillRect(QRect(unit / 4, unit / 4, unit / 3, unit), Qt::white);
    return image;
}

} // namespace

QImage SimPicture::render(int width, int height, const Look &look)
{
    if (width <= 0 || height <= 0)
        return QImage();
    if (m_base.width() != width || m_base.height() != height)
        m_base = drawSpecimen(width, height);
    std::array<std::array<uint8_t, 256>, 3> lut;
    const double gains[3] = {look.red, look.green, look.blue};
    // One table per channel saves floating-point work per pixel. Clamping comes before the
    // narrowing cast: 200 at level 1.5 and gain 1 gives 300, stored as 255 instead of wrapping.
    for (int c = 0; c < 3; ++c)
        for (int v = 0; v < 256; ++v)
            lut[c][v] = uint8_t(std::clamp(std::lround(v * look.level * gains[c]), 0L, 255L));
    QImage out(width, height, QImage::Format_RGB888);
    const int barX = (look.phase % phases) * width / phases;
    const int barW = std::max(1, width / (phases * 2));
    for (int y = 0; y < height; ++y) {
        // Rows are fetched one by one because QImage pads scan lines to 4-byte multiples.
        const uint8_t *src = m_base.constScanLine(look.flip ? height - 1 - y : y);
        uint8_t *dst = out.scanLine(y);
        for (int x = 0; x < width; ++x) {
            const int sx = look.mirror ? width - 1 - x : x;
            const uint8_t *s = src + sx * 3;
            // Tested in output coordinates, so mirror and flip do not move the bar, and gains do
            // not tint it.
            const bool bar = x >= barX && x < barX + barW && y < height / 6;
            dst[x * 3 + 0] = bar ? 255 : lut[0][s[0]];
            dst[x * 3 + 1] = bar ? 255 : lut[1][s[1]];
            dst[x * 3 + 2] = bar ? 255 : lut[2][s[2]];
            if (look.gray) {
                // The weights add up to 256, so after the shift white stays 255, and 128 rounds to
                // nearest.
                const uint8_t v = uint8_t(
                    (dst[x * 3] * 77 + dst[x * 3 + 1] * 150 + dst[x * 3 + 2] * 29 + 128) >> 8);
                dst[x * 3] = dst[x * 3 + 1] = dst[x * 3 + 2] = v;
            }
        }
    }
    return out;
}
