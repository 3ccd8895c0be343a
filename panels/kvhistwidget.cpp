/*
 * Draws 256-bin curves with two level lines over them and lets the mouse drag those lines. Bins
 * arrive directly or through a locked mailbox, are scaled to 0..1 and are stored for the next
 * repaint. The channel shown decides which curves are drawn and, through levelIndex, which level
 * pair the lines, hover and drags work on. Drags and the merge for channel 3 report all four pairs
 * at once, whereas setLevels only stores and repaints.
 */
#include "panels/kvhistwidget.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {
constexpr int Colours = 3 * KvHistWidget::BinCount;
// A press or a hover this close to a line (strictly less, in pixels) takes it.
constexpr double GrabDistance = 3.0;

const QColor curveColours[KvHistWidget::ChannelCount] = {
    QColor(255, 0, 0, 100), QColor(0, 255, 0, 100), QColor(0, 0, 255, 100),
    QColor(192, 192, 192, 100)};

// Divides values by their largest, never by less than the smallest normal float.
void normalise(float *values, int count)
{
    float m = 0.0f;
    for (int i = 0; i < count; ++i)
        m = std::max(m, values[i]);
    // With all bins zero the divisor becomes FLT_MIN, so the result is 0 instead of 0 / 0, which
    // is NaN.
    if (std::fabs(m) < FLT_MIN)
        m = FLT_MIN;
    for (int i = 0; i < count; ++i)
        values[i] /= m;
}
} // namespace

KvHistWidget::KvHistWidget(QWidget *parent) : QWidget(parent)
{
    setAutoFillBackground(true);
    // Without tracking, moves arrive only while a button is held and the cursor could not change
    // on hover.
    setMouseTracking(true);
}

void KvHistWidget::setHistData(const float *bins)
{
    std::copy(bins, bins + ValueCount, m_bins.begin());
    // One scale keeps the colours comparable: with peaks of 200 in red and 100 in green, green
    // tops out at 0.5.
    normalise(m_bins.data(), Colours);
    normalise(m_bins.data() + Colours, BinCount);
    update();
}

void KvHistWidget::postHistData(const float *bins)
{
    if (!m_showing.load())
        return;
    std::lock_guard<std::mutex> lock(m_postMutex);
    std::copy(bins, bins + ValueCount, m_posted.begin());
    // A pickup already queued will find these newer bins, so three quick posts end in one pickup
    // of the third set.
    if (m_pickupPending)
        return;
    m_pickupPending = true;
    QMetaObject::invokeMethod(this, &KvHistWidget::takePosted, Qt::QueuedConnection);
}

void KvHistWidget::showEvent(QShowEvent *event)
{
    m_showing = true;
    QWidget::showEvent(event);
}

void KvHistWidget::hideEvent(QHideEvent *event)
{
    m_showing = false;
    QWidget::hideEvent(event);
}

void KvHistWidget::postHistData(const uint32_t *red, const uint32_t *green, const uint32_t *blue,
                                const uint32_t *gray)
{
    if (!m_showing.load())
        return;
    std::array<float, ValueCount> values;
    const uint32_t *sources[ChannelCount] = {red, green, blue, gray};
    for (int c = 0; c < ChannelCount; ++c)
        for (int i = 0; i < BinCount; ++i)
            values[c * BinCount + i] = float(sources[c][i]);
    postHistData(values.data());
}

void KvHistWidget::takePosted()
{
    std::array<float, ValueCount> values;
    {
        // The flag is cleared under the same lock as the copy, so a post that comes later queues a
        // new pickup and is not lost. Scaling runs after the lock is released, so the poster waits
        // only for the copy.
        std::lock_guard<std::mutex> lock(m_postMutex);
        values = m_posted;
        m_pickupPending = false;
    }
    setHistData(values.data());
}

int KvHistWidget::levelIndex() const
{
    switch (m_channel) {
    case 0:
    case 1:
    case 2:
        return m_channel;
    case 3:
        return 2; // RGB keeps the blue pair equal to red and green
    case 4:
        return 3;
    default:
        return -1;
    }
}

double KvHistWidget::lineX(ushort level) const
{
    // Level 255 falls on the right edge; at width 510, level 128 is at 256.
    return width() * level / 255.0;
}

void KvHistWidget::emitLevels()
{
    ushort low[ChannelCount];
    ushort high[ChannelCount];
    for (int i = 0; i < ChannelCount; ++i) {
        low[i] = m_levels[i].low;
        high[i] = m_levels[i].high;
    }
    emit levelChanged(low, high);
}

void KvHistWidget::setChannel(int channel)
{
    m_channel = channel;
    if (channel == 3) {
        // The widest span wins: pairs 10..200, 20..250 and 5..240 all become 5..250. The separate
        // pairs are not kept, so going back to one colour shows the merged levels.
        const ushort low = std::min({m_levels[0].low, m_levels[1].low, m_levels[2].low}) & 255;
        const ushort high = std::max({m_levels[0].high, m_levels[1].high, m_levels[2].high}) & 255;
        for (int i = 0; i < 3; ++i)
            m_levels[i] = {low, high};
        emitLevels();
    }
    update();
}

void KvHistWidget::setLevels(const ushort *low, const ushort *high)
{
    // Taken as given, without merging: with channel 3 the lines show the blue pair, so the three
    // colour pairs need to be equal.
    for (int i = 0; i < ChannelCount; ++i)
        m_levels[i] = {low[i], high[i]};
    update();
}

void KvHistWidget::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const int li = levelIndex();
    if (li < 0)
        return;
    // Low is tried first, so where the lines coincide a press takes low; dragging it to the right
    // then turns into a high drag through the swap in mouseMoveEvent.
    const double x = std::round(event->localPos().x());
    if (std::fabs(lineX(m_levels[li].low) - x) < GrabDistance)
        m_lowDrag = true;
    else if (std::fabs(lineX(m_levels[li].high) - x) < GrabDistance)
        m_highDrag = true;
}

void KvHistWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_lowDrag = false;
    m_highDrag = false;
}

void KvHistWidget::mouseMoveEvent(QMouseEvent *event)
{
    const int w = width();
    const int x = int(std::lround(event->localPos().x()));
    // Keeps the level in 0..255 and the division valid. Once the pointer leaves by the sides, a
    // drag holds its last level until it returns.
    if (x < 0 || x > w || w <= 0)
        return;
    const int li = levelIndex();
    if (li < 0) {
        setCursor(Qt::ArrowCursor);
        return;
    }
    LevelPair &pair = m_levels[li];
    const bool nearLine = std::fabs(lineX(pair.low) - x) < GrabDistance ||
                          std::fabs(lineX(pair.high) - x) < GrabDistance;
    setCursor(nearLine ? Qt::SizeHorCursor : Qt::ArrowCursor);

    // Low first, then high; a drag across the other line swaps the two levels and the
    // drag continues on the line under the mouse.
    for (int which = 0; which < 2; ++which) {
        const bool dragging = which == 0 ? m_lowDrag : m_highDrag;
        if (!dragging)
            continue;
        (which == 0 ? pair.low : pair.high) = ushort(x * 255 / w);
        // Low dragged to 150 past a high of 120 gives 120..150 with the high drag active. The
        // loop's second turn then handles that drag in the same event, sets 150 again and emits
        // once more.
        if (pair.low > pair.high) {
            std::swap(pair.low, pair.high);
            std::swap(m_lowDrag, m_highDrag);
        }
        if (m_channel == 3)
            for (int i = 0; i < 3; ++i)
                m_levels[i] = pair;
        update();
        emitLevels();
    }
}

void KvHistWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int w = width();
    const int h = height();
    const int f = p.fontMetrics().height();
    const int axisY = h - f;
    p.fillRect(rect(), Qt::white);

    // Axis, ticks and their labels in the bottom text row.
    p.drawLine(0, axisY, w, axisY);
    const int tickEnd = h - 2 * f / 3;
    const QRect textRow(0, axisY, w, f);
    for (int v : {0, 50, 100, 150, 200}) {
        const int x = v * w / 255;
        p.drawLine(x, axisY, x, tickEnd);
        const QString t = QString::number(v);
        if (v == 0) {
            p.drawText(textRow, Qt::AlignLeft | Qt::AlignVCenter, t);
        } else {
            const int tw = p.fontMetrics().horizontalAdvance(t);
            p.drawText(QRect(x - tw / 2, axisY, tw, f), Qt::AlignCenter, t);
        }
    }
    p.drawLine(w, axisY, w, tickEnd);
    p.drawText(textRow, Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("255"));

    // Curves of the channel shown.
    int first = 0, last = -1;
    switch (m_channel) {
    case 0:
    case 1:
    case 2:
        first = last = m_channel;
        break;
    case 3:
        first = 0;
        last = 2;
        break;
    case 4:
        first = last = 3;
        break;
    default:
        break;
    }
    for (int c = first; c <= last; ++c) {
        QPolygonF poly;
        poly.reserve(BinCount + 2);
        // Bin 255 lands on the right edge; a value of 1 reaches the top and 0 lies on the axis.
        for (int i = 0; i < BinCount; ++i)
            poly << QPointF(double(i) * w / 255.0, (1.0 - m_bins[c * BinCount + i]) * axisY);
        poly << QPointF(w, axisY) << QPointF(0, axisY);
        p.setPen(curveColours[c]);
        p.setBrush(curveColours[c]);
        p.drawPolygon(poly, Qt::OddEvenFill);
    }

    // Level lines with their values.
    const int li = levelIndex();
    if (li < 0)
        return;
    p.setBrush(Qt::NoBrush);
    const int labelY = (h - f) / 2;
    const QString lowText = QString::number(m_levels[li].low);
    const QString highText = QString::number(m_levels[li].high);
    const double lowX = lineX(m_levels[li].low);
    const double highX = lineX(m_levels[li].high);
    p.setPen(QPen(QColor(255, 0, 255), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    p.drawLine(QPointF(lowX, 0), QPointF(lowX, h - f / 2.0));
    const int lowW = p.fontMetrics().horizontalAdvance(lowText);
    // Both labels sit on the inner side of their lines, low to the right and high to the left, 2
    // pixels away.
    p.drawText(QRectF(lowX + 2, labelY, lowW, f), Qt::AlignLeft | Qt::AlignVCenter, lowText);
    p.setPen(QPen(QColor(0, 255, 255), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    p.drawLine(QPointF(highX, 0), QPointF(highX, h - f / 2.0));
    const int highW = p.fontMetrics().horizontalAdvance(highText);
    p.drawText(QRectF(highX - highW - 2, labelY, highW, f), Qt::AlignRight | Qt::AlignVCenter,
               highText);
}
