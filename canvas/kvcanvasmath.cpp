/*
 * Converts positions by measuring from the widget's centre, scaling by the zoom and shifting by
 * the scroll offset and the image centre. It also picks zoom steps and display rates, models
 * scroll bars and resamples images. Results depend only on the arguments and, for the zoom steps,
 * on the shared zoomSteps table, so no order of calls is needed.
 */
#include "canvas/kvcanvasmath.h"

#include "base/appglobals.h"

#include <cmath>

namespace KvCanvasMath {

QPoint imageCentre(const QSize &image)
{
    return QPoint((image.width() - 1) / 2, (image.height() - 1) / 2);
}

double roundHalfUp(double v)
{
    // Differs from std::round below zero: -2.5 becomes -2, not -3.
    return std::floor(v + 0.5);
}

static QPointF halfWidget(const QSize &widget)
{
    // The division is done in integers before the conversion to QPointF, so a width of 800 gives
    // 399, not 399.5. Both mapping directions share it and so stay inverse.
    return QPointF((widget.width() - 1) / 2, (widget.height() - 1) / 2);
}

QPointF widgetToImageRaw(const QPointF &pos, const CanvasFrame &f)
{
    const QPointF half = halfWidget(f.widget);
    // Avoids dividing by zero. Example: widget width 801, x 500, zoom 2, scroll 10 and centre 319
    // give 100 / 2 + 10 + 319 = 379.
    const double zoom = f.zoom > 0 ? f.zoom : 1.0;
    return QPointF((pos.x() - half.x()) / zoom + f.scroll.x() + f.centre.x(),
                   (pos.y() - half.y()) / zoom + f.scroll.y() + f.centre.y());
}

QPointF widgetToImage(const QPointF &pos, const CanvasFrame &f)
{
    QPointF p = widgetToImageRaw(pos, f);
    double x = p.x() < 0 ? 0 : p.x();
    double y = p.y() < 0 ? 0 : p.y();
    if (x > f.bounds.width())
        x = f.bounds.width();
    if (y > f.bounds.height())
        y = f.bounds.height();
    // Rounding comes after the clamp, so with whole-number bounds the result cannot leave the
    // range.
    return QPointF(roundHalfUp(x), roundHalfUp(y));
}

QPointF imageToWidget(const QPointF &image, const CanvasFrame &f)
{
    const QPointF half = halfWidget(f.widget);
    return QPointF((image.x() - f.scroll.x() - f.centre.x()) * f.zoom + half.x(),
                   (image.y() - f.scroll.y() - f.centre.y()) * f.zoom + half.y());
}

int displayCapFps(qint64 n)
{
    // Tested from the largest limit down, each limit included: 4000 x 3000 is exactly 12000000
    // pixels and gets 25.
    if (n >= 15200000)
        return 15;
    if (n >= 12000000)
        return 25;
    if (n >= 4920320)
        return 35;
    return 50;
}

int displayIntervalMs(int fps)
{
    return fps > 0 ? 1000 / fps : 0;
}

int zoomStepPercent(int index)
{
    if (index < 0)
        index = 0;
    if (index >= kZoomStepCount)
        index = kZoomStepCount - 1;
    return zoomSteps[index];
}

int fitStepIndex(double ratio)
{
    int index = 0;
    // Searching from the end finds the largest match only while zoomSteps ascends.
    for (int i = kZoomStepCount - 1; i >= 0; --i) {
        if (ratio > zoomSteps[i]) {
            index = i;
            break;
        }
    }
    return index >= kZoom100Index ? kZoom100Index : index;
}

int zoomIndexFor(double zoom)
{
    const int percent = int(zoom * 100);
    for (int i = kZoomStepCount - 1; i >= 0; --i) {
        if (zoomSteps[i] == percent)
            return i;
    }
    return kZoom100Index;
}

int visibleExtent(int viewport, double zoom)
{
    return int(roundHalfUp(viewport / zoom));
}

ScrollAxis scrollAxis(int image, int viewport, double zoom, int offset)
{
    ScrollAxis a;
    const int visible = visibleExtent(viewport, zoom);
    if (image > visible) {
        // A bar unit stands for ten image pixels, with half the overflow on each side. Image 2000
        // and viewport 800 at zoom 1 give d = 1200, a range of -60 to 60, and 5 for an offset of
        // 45.
        const int d = image - visible;
        a.overflow = true;
        a.minimum = -(d / 20);
        a.maximum = d / 20;
        a.value = int(roundHalfUp(offset / 10.0));
    }
    return a;
}

} // namespace KvCanvasMath

#include <QImage>
#include <vector>

namespace KvCanvasMath {

QImage scaleNearest(const QImage &src, const QSize &size)
{
    if (src.isNull() || size.isEmpty())
        return QImage();
    const int sw = src.width(), sh = src.height();
    const int dw = size.width(), dh = size.height();
    if (src.format() != QImage::Format_RGB888)
        return src.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation)
            .convertToFormat(QImage::Format_RGB32);
    QImage dst(dw, dh, QImage::Format_RGB32);
    // Byte offsets of the source columns, the same for each row and so computed once. The 64-bit
    // product cannot overflow for large images; from width 100 to 50, x = 7 reads column 14 at
    // byte 42.
    std::vector<int> xOffsets(static_cast<size_t>(dw));
    for (int x = 0; x < dw; ++x)
        xOffsets[size_t(x)] = int(qint64(x) * sw / dw) * 3;
    for (int y = 0; y < dh; ++y) {
        const int sy = int((qint64(y) * sh) / dh);
        const uchar *in = src.constScanLine(sy);
        QRgb *out = reinterpret_cast<QRgb *>(dst.scanLine(y));
        for (int x = 0; x < dw; ++x) {
            const uchar *px = in + xOffsets[size_t(x)];
            out[x] = 0xff000000u | (uint(px[0]) << 16) | (uint(px[1]) << 8) | px[2];
        }
    }
    return dst;
}

} // namespace KvCanvasMath
