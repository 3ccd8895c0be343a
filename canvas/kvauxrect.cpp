/*
 * Hit-tests, drags and paints one region rectangle. A drag needs a fixed order: hitTest stores the
 * grabbed handle, setPressPoint gives the start, dragTo applies each move and finishDrag reports
 * the result and lets go. The zoom and the image size are shared by all rectangles, so the canvas
 * has to set them before the limits of a drag and the sizes used in painting are right. Painting
 * works in coordinates whose origin is the image centre, while the stored rectangle stays in image
 * pixels.
 */
#include "canvas/kvauxrect.h"

#include "canvas/kvcanvasmath.h"
#include "canvas/kvpresentwidget.h"

#include <QFontMetricsF>
#include <QPainter>

namespace {

double g_liveZoom = 1.0;
// Until real bounds are set, this empty size makes dragTo refuse every step.
QSize g_regionBounds(0, 0);

// Handle codes with their points, in the order the hit test visits them; the last
// near handle wins.
struct HandlePoint
{
    int code;
    int xSel; // 0 left, 1 centre, 2 right
    int ySel; // 0 top, 1 centre, 2 bottom
};
// Corners come before sides, so where the areas of a very small rectangle overlap, the side handle
// is taken.
constexpr HandlePoint kHitOrder[] = {
    {1, 0, 0}, {3, 2, 0}, {6, 0, 2}, {8, 2, 2}, {4, 0, 1}, {5, 2, 1}, {2, 1, 0}, {7, 1, 2},
};

// The initialiser registers the type when the program loads, so that it can be carried by queued
// signals.
const int kRegisterMetaType = qRegisterMetaType<eAuxRectType>("eAuxRectType");

} // namespace

double KvAuxRect::liveZoom()
{
    return g_liveZoom;
}

void KvAuxRect::setLiveZoom(double zoom)
{
    g_liveZoom = zoom;
}

QSize KvAuxRect::regionBounds()
{
    return g_regionBounds;
}

void KvAuxRect::setRegionBounds(const QSize &bounds)
{
    g_regionBounds = bounds;
}

KvAuxRect::KvAuxRect(const QString &caption, const QColor &color, eAuxRectType kind,
                     KvPresentWidget *owner)
    : QObject(nullptr), m_kind(kind), m_caption(caption),
      m_resizable(kind != AuxRectAutoFocus && kind != AuxRectPredict),
      m_pen(QBrush(color), 0, Qt::SolidLine, Qt::FlatCap, Qt::BevelJoin), m_owner(owner)
{
    Q_UNUSED(kRegisterMetaType);
}

int KvAuxRect::hitCode(const QPointF &p, const QRect &r) const
{
    const int x = int(p.x());
    const int y = int(p.y());
    const int x1 = r.left(), y1 = r.top(), x2 = r.right(), y2 = r.bottom();
    // QRect's right() is the last pixel inside, hence the + 1: left 100 and right 199 give a width
    // of 100 and a centre of 150.
    const int cx = x1 + (x2 - x1 + 1) / 2;
    const int cy = y1 + (y2 - y1 + 1) / 2;
    const int xs[3] = {x1, cx, x2};
    const int ys[3] = {y1, cy, y2};

    int code = (x1 < x && x < x2 && y1 < y && y < y2) ? HitInside : HitNone;
    for (const HandlePoint &h : kHitOrder) {
        const int hx = xs[h.xSel], hy = ys[h.ySel];
        // Both limits are exclusive, so a handle reaches 4 pixels each way: for a left edge at
        // 100, x from 96 to 104 is near.
        if (hx - 5 < x && x < hx + 5 && hy - 5 < y && y < hy + 5)
            code = h.code;
    }
    // A handle code has already replaced HitInside here, so a point 2 pixels inside the corner of
    // a fixed rectangle counts as no hit; only the interior away from the handle positions can be
    // grabbed.
    if (!m_resizable && code != HitInside)
        return HitNone;
    return code;
}

int KvAuxRect::handleAt(const QPointF &p) const
{
    return m_hidden ? HitNone : hitCode(p, m_rect);
}

bool KvAuxRect::hitTest(const QPointF &p)
{
    m_grabbed = hitCode(p, m_rect);
    return !m_hidden && m_grabbed != HitNone;
}

void KvAuxRect::dragTo(const QPointF &p)
{
    if (m_grabbed == HitNone)
        return;
    const int dx = int(KvCanvasMath::roundHalfUp(p.x() - m_pressPoint.x()));
    const int dy = int(KvCanvasMath::roundHalfUp(p.y() - m_pressPoint.y()));
    const int px = int(p.x());
    const int py = int(p.y());

    QRect r = m_rect;
    // Moving the whole rectangle uses the distance from the last point, while a handle puts its
    // edges straight at the pointer's pixel.
    switch (m_grabbed) {
    case 0:
        r.translate(dx, dy);
        break;
    case 1:
        r.setLeft(px);
        r.setTop(py);
        break;
    case 2:
        r.setTop(py);
        break;
    case 3:
        r.setTop(py);
        r.setRight(px);
        break;
    case 4:
        r.setLeft(px);
        break;
    case 5:
        r.setRight(px);
        break;
    case 6:
        r.setLeft(px);
        r.setBottom(py);
        break;
    case 7:
        r.setBottom(py);
        break;
    case 8:
        r.setRight(px);
        r.setBottom(py);
        break;
    default:
        break;
    }
    // The point advances even if the step is refused below, so the next move is measured from here
    // and not from the last accepted position.
    m_pressPoint = p;

    const QSize bounds = g_regionBounds;
    // A step that breaks one limit is dropped whole, without clamping and without a signal. The
    // edges must lie at least 25 apart and 5 pixels inside the image; the top margin grows as the
    // zoom shrinks, so at zoom 0.5 the top must be at least 10 / 0.5 + 5 = 25.
    if (r.right() - r.left() < 25 || r.bottom() - r.top() < 25 || r.left() < 5 ||
        r.top() < 10.0 / g_liveZoom + 5 || r.right() > bounds.width() - 5 ||
        r.bottom() > bounds.height() - 5)
        return;
    m_rect = r;
    emit sizeChanged(m_rect, m_kind);
}

void KvAuxRect::finishDrag()
{
    emit sizeChangedFini(m_rect, m_kind);
    // Cleared after the signal, so that a directly connected slot can still ask grabbedHandle().
    m_grabbed = HitNone;
}

void KvAuxRect::paint(QPainter *painter, const QPoint &c) const
{
    const QRect &r = m_rect;
    if (m_hidden || r.left() > r.right() || r.top() > r.bottom() || r.width() <= 10)
        return;
    painter->save();
    const QRect local = r.translated(-c);

    QColor frame = m_pen.color();
    // A status text that is a key of the class colours recolours the frame and the texts;
    // otherwise the rectangle's own colour stays.
    if (!m_classColors.isEmpty() && m_classColors.contains(m_statusText))
        frame = m_classColors.value(m_statusText);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(frame, 1, Qt::SolidLine, Qt::FlatCap, Qt::BevelJoin));
    painter->drawRect(local);

    const double zoom = g_liveZoom > 0 ? g_liveZoom : 1.0;
    QFont font = painter->font();
    // Dividing by the zoom offsets the canvas scaling: zoom 2 gives 7.5 points.
    font.setPointSizeF(15.0 / zoom);
    painter->setFont(font);
    painter->drawText(QPointF(local.left() + 10, local.top() - 10), m_caption);

    if (!m_statusText.isEmpty()) {
        painter->save();
        if (m_kind == AuxRectPredict) {
            QFont big = font;
            big.setPointSizeF(45.0 / zoom);
            painter->setFont(big);
            const QFontMetricsF fm(big);
            // drawText expects the baseline, so the ascent is added to keep the large text inside
            // the frame, below its top edge.
            painter->drawText(QPointF(local.left() + 10, local.top() + 10 + fm.ascent()),
                              m_statusText);
        } else {
            const QFontMetricsF fm(font);
            painter->drawText(
                QPointF(local.right() - fm.horizontalAdvance(m_statusText) - 10, local.top() - 10),
                m_statusText);
        }
        painter->restore();
    }
    if (m_resizable)
        paintHandles(painter, local, c);
    painter->restore();
}

void KvAuxRect::paintHandles(QPainter *painter, const QRect &local, const QPoint &c) const
{
    // Half the side of a handle square: zoom 1 gives 5 and a 10-pixel square, zoom 2 gives
    // int(2.5) = 2 and a 4-pixel one.
    const int a = int(5.0 / (g_liveZoom > 0 ? g_liveZoom : 1.0));
    const int x1 = local.left(), y1 = local.top(), x2 = local.right(), y2 = local.bottom();
    const int w2 = (x2 - x1 + 1) / 2;
    const int h2 = (y2 - y1 + 1) / 2;
    const QPoint points[8] = {{x1, y1},      {x1, y2},      {x2, y1},      {x2, y2},
                              {x1, y2 - h2}, {x2 - w2, y1}, {x2, y2 - h2}, {x2 - w2, y2}};
    painter->setBrush(Qt::NoBrush);
    for (const QPoint &pt : points) {
        QColor color(Qt::black);
        if (m_owner) {
            // Adding the centre leads back to image pixels. The handle takes the inverse grey of
            // the picture under it, so lightness 200 is drawn with 55.
            const int l = QColor(m_owner->pixelAt(pt.x() + c.x(), pt.y() + c.y())).lightness();
            color = QColor(255 - l, 255 - l, 255 - l);
        }
        QPen pen(color, 0, Qt::SolidLine, Qt::FlatCap, Qt::BevelJoin);
        pen.setCosmetic(true);
        painter->setPen(pen);
        painter->drawRect(
            QRect(QPoint(pt.x() - a, pt.y() - a), QPoint(pt.x() + a - 1, pt.y() + a - 1)));
    }
}
