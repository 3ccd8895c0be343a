#pragma once

#include <QPoint>
#include <QPointF>
#include <QSize>
#include <QSizeF>

// Pure arithmetic of the canvases and views: widget <-> image mapping, the display
// cap, the zoom steps and fit rules, and the scroll-bar model. No widget inside.
namespace KvCanvasMath {

// ((w - 1) / 2, (h - 1) / 2), integer halves truncated toward zero.
QPoint imageCentre(const QSize &image);

// What the mapping needs of a canvas: its widget size, zoom, scroll offset (image
// pixels from the image centre), the image centre and the shared image size that
// bounds the result.
struct CanvasFrame
{
    QSize widget;
    double zoom = 1.0;
    QPoint scroll;
    QPoint centre;
    QSizeF bounds;
};

// Widget position -> image position before clamping and rounding.
QPointF widgetToImageRaw(const QPointF &pos, const CanvasFrame &f);
// Widget position -> image pixel: clamped to [0, W] x [0, H] (W and H included)
// and each coordinate taken to the nearest whole number, halves upward.
QPointF widgetToImage(const QPointF &pos, const CanvasFrame &f);
// Image position -> widget position (the inverse of widgetToImageRaw).
QPointF imageToWidget(const QPointF &image, const CanvasFrame &f);

// Nearest whole number, halves upward (floor(v + 0.5)).
double roundHalfUp(double v);

// Display-rate cap in frames per second by pixel count, and the minimum interval
// in milliseconds between two accepted frames (1000 / cap, integer division).
int displayCapFps(qint64 pixelCount);
int displayIntervalMs(int fps);

// The zoom table shared with the main window's zoom combo.
constexpr int kZoomStepCount = 13;
constexpr int kZoom100Index = 8;
int zoomStepPercent(int index);
// Largest index whose step is strictly below ratio (0 when none), capped at the
// 100 % entry.
int fitStepIndex(double ratioPercent);
// The index of the step equal to (int)(zoom * 100), searched from the last entry
// down; the 100 % entry when none is equal.
int zoomIndexFor(double zoom);

// One axis of the scroll model: the visible extent at a zoom, and whether the
// image overflows it, with the bar range (+-overflow / 20) and the bar value for
// an offset (offset / 10, rounded).
struct ScrollAxis
{
    bool overflow = false;
    int minimum = 0;
    int maximum = 0;
    int value = 0;
};
int visibleExtent(int viewport, double zoom);
ScrollAxis scrollAxis(int image, int viewport, double zoom, int offset);

} // namespace KvCanvasMath

class QImage;
namespace KvCanvasMath {
// Nearest-neighbour scaling to the given size, as RGB32 for a fast blit. Reads each
// destination pixel once from the source; 8-bit RGB sources take a direct path.
QImage scaleNearest(const QImage &source, const QSize &size);
} // namespace KvCanvasMath
