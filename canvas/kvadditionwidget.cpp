/*
 * Keeps one RGB888 picture that is fed either by raw rows, to which an SDK record is reduced
 * first, or by a finished QImage; both ways size it with allocate, overwrite its rows and schedule
 * a repaint. Dragging is separate and runs through m_position: moves set it, and the release
 * reports what the last move left there. The widget never moves itself, it only emits the corner.
 */
#include "canvas/kvadditionwidget.h"

#include "canvas/framerecord.h"

#include <QMouseEvent>
#include <QPainter>

#include <cstring>

KvAdditionWidget::KvAdditionWidget(QWidget *parent, int position)
    : QWidget(parent), m_position(position)
{
    qRegisterMetaType<ePOS>("ePOS");
}

void KvAdditionWidget::allocate(int width, int height)
{
    // An unchanged size keeps the picture and its old pixels, so a steady stream of frames does
    // not allocate again.
    if (QSize(width, height) == m_pictureSize)
        return;
    m_picture = QImage(width, height, QImage::Format_RGB888);
    if (!m_picture.isNull())
        m_picture.fill(QColor(171, 171, 171));
    m_pictureSize = QSize(width, height);
}

void KvAdditionWidget::showFrame(const void *data, int width, int height)
{
    if (width <= 0 || height <= 0)
        return;
    allocate(width, height);
    if (!m_picture.isNull())
        FrameRecord::copyRows(static_cast<const uchar *>(data), width, height, &m_picture);
    update();
}

void KvAdditionWidget::showSdkImage(ZenoImagePtr record)
{
    const FrameRecord::Lent frame = FrameRecord::lent(record);
    showFrame(frame.picture, frame.width, frame.height);
}

void KvAdditionWidget::showImage(const QImage &frame)
{
    if (frame.isNull())
        return;
    allocate(frame.width(), frame.height());
    const QImage rgb = frame.format() == QImage::Format_RGB888
                           ? frame
                           : frame.convertToFormat(QImage::Format_RGB888);
    // The two images may pad their rows differently, so only the shorter row length is copied.
    for (int y = 0; y < rgb.height() && !m_picture.isNull(); ++y)
        std::memcpy(m_picture.scanLine(y), rgb.constScanLine(y),
                    size_t(qMin(rgb.bytesPerLine(), m_picture.bytesPerLine())));
    update();
}

void KvAdditionWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (!m_picture.isNull())
        painter.drawImage(rect(), m_picture);
}

void KvAdditionWidget::enterEvent(QEvent *event)
{
    setCursor(Qt::OpenHandCursor);
    QWidget::enterEvent(event);
}

void KvAdditionWidget::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        setCursor(Qt::ClosedHandCursor);
    QWidget::mousePressEvent(event);
}

void KvAdditionWidget::mouseMoveEvent(QMouseEvent *event)
{
    QWidget *parent = parentWidget();
    if (!parent || event->buttons() == Qt::NoButton)
        return;
    // The corner areas are in the parent's coordinates, so the pointer is mapped there first. A
    // 100 x 80 widget in a 400 x 300 parent has its bottom-left area at x 0 to 99, y 220 to 299.
    const QPoint p = mapToParent(event->localPos().toPoint());
    const int w = width(), h = height(), pw = parent->width(), ph = parent->height();
    // Tested in this order; the first corner area holding the pointer wins.
    const struct
    {
        QRect area;
        int corner;
    } corners[] = {
        {QRect(0, ph - h, w, h), PosBottomLeft},
        {QRect(0, 0, w, h), PosTopLeft},
        {QRect(pw - w, 0, w, h), PosTopRight},
        {QRect(pw - w, ph - h, w, h), PosBottomRight},
    };
    for (const auto &c : corners) {
        if (c.area.contains(p)) {
            m_position = c.corner;
            emit regionWillChange(c.area);
            return;
        }
    }
    // Away from the corners nothing is chosen, and a release here emits no signal.
    m_position = PosNone;
}

void KvAdditionWidget::mouseReleaseEvent(QMouseEvent *event)
{
    setCursor(Qt::OpenHandCursor);
    // After a press without a move this is still the previous corner, which is then reported
    // again.
    if (m_position != PosNone)
        emit regionDidChange(ePOS(m_position));
    QWidget::mouseReleaseEvent(event);
}
