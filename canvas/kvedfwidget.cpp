#include "canvas/kvedfwidget.h"

#include "base/appglobals.h"
#include "canvas/kvmeasuremanager.h"
#include "kelvo.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QThread>
#include <QUndoStack>

#include <cstring>

namespace {

qint64 frameRowBytes(int width)
{
    return ((qint64(width) * 24 + 31) >> 3) & ~qint64(3);
}

// A copy of a frame in the common layout.
QImage copyFrame(const void *data, int width, int height)
{
    if (!data || width <= 0 || height <= 0)
        return QImage();
    QImage image(width, height, QImage::Format_RGB888);
    if (image.isNull())
        return image;
    const qint64 src = frameRowBytes(width);
    for (int y = 0; y < height; ++y)
        std::memcpy(image.scanLine(y), static_cast<const uchar *>(data) + src * y,
                    size_t(width) * 3);
    return image;
}

} // namespace

KvEdfWidget::KvEdfWidget(KvView *parent, int corner) : KvPresentWidget(false, parent)
{
    m_addition = new KvAdditionWidget(nullptr, PosBottomLeft);
    m_addition->setFixedWidth(dpiScale(300));
    m_layout = new QHBoxLayout;
    m_layout->addWidget(m_addition, 0);
    m_layout->setContentsMargins(0, 0, 0, 0);
    setLayout(m_layout);
    m_layout->setAlignment(m_addition, cornerAlignment(corner));

    connect(this, qOverload<ZenoImagePtr>(&KvEdfWidget::presentAddtion), this,
            qOverload<ZenoImagePtr>(&KvEdfWidget::onPresentAddtion), Qt::DirectConnection);
    connect(this, qOverload<void *, int, int>(&KvEdfWidget::presentAddtion), this,
            qOverload<void *, int, int>(&KvEdfWidget::onPresentAddtion), Qt::DirectConnection);
    connect(m_addition, &KvAdditionWidget::regionWillChange, this,
            &KvEdfWidget::onAdditionRegionWillChange);
    connect(m_addition, &KvAdditionWidget::regionDidChange, this,
            &KvEdfWidget::onAdditionRegionDidChange);
}

Qt::Alignment KvEdfWidget::cornerAlignment(int corner)
{
    switch (corner) {
    case PosTopLeft:
        return Qt::AlignLeft | Qt::AlignTop;
    case PosTopRight:
        return Qt::AlignRight | Qt::AlignTop;
    case PosBottomRight:
        return Qt::AlignRight | Qt::AlignBottom;
    default:
        return Qt::AlignLeft | Qt::AlignBottom;
    }
}

void KvEdfWidget::setAdditionHidden(bool hidden)
{
    m_addition->setHidden(hidden);
    if (QUndoStack *stack = undoStack())
        stack->clear();
}

void KvEdfWidget::presentFrame(const void *data, int width, int height)
{
    if (QThread::currentThread() == thread()) {
        emit presentAddtion(const_cast<void *>(data), width, height);
        return;
    }
    presentCopy(copyFrame(data, width, height));
}

void KvEdfWidget::presentSdkImage(ZenoImagePtr record)
{
    if (QThread::currentThread() == thread()) {
        emit presentAddtion(record);
        return;
    }
    // Records are lent on the GUI thread only; elsewhere their pixels are
    // copied like a raw frame.
    if (!record)
        return;
    const int *size = nullptr;
    const uchar *picture = nullptr;
    std::memcpy(&size, reinterpret_cast<const uchar *>(record) + 16, sizeof(size));
    std::memcpy(&picture, reinterpret_cast<const uchar *>(record) + 40, sizeof(picture));
    if (size && picture)
        presentCopy(copyFrame(picture, size[0], size[1]));
}

void KvEdfWidget::presentCopy(const QImage &frame)
{
    if (frame.isNull())
        return;
    QMetaObject::invokeMethod(
        this,
        [this, frame] {
            fitAdditionHeight(frame.width(), frame.height());
            m_addition->showImage(frame);
        },
        Qt::QueuedConnection);
}

void KvEdfWidget::fitAdditionHeight(int width, int height)
{
    // A frame without width keeps the side view's height.
    if (width > 0)
        m_addition->setFixedHeight(int(double(m_addition->minimumWidth()) * height / width));
}

void KvEdfWidget::onPresentAddtion(ZenoImagePtr record)
{
    if (!record)
        return;
    const int *size = nullptr;
    std::memcpy(&size, reinterpret_cast<const uchar *>(record) + 16, sizeof(size));
    if (size)
        fitAdditionHeight(size[0], size[1]);
    m_addition->showSdkImage(record);
}

void KvEdfWidget::onPresentAddtion(void *data, int w, int h)
{
    fitAdditionHeight(w, h);
    m_addition->showFrame(data, w, h);
}

void KvEdfWidget::onAdditionRegionWillChange(QRect rect)
{
    m_dropArea = rect;
    update();
}

void KvEdfWidget::onAdditionRegionDidChange(ePOS position)
{
    m_dropArea = QRect();
    update();
    m_layout->setAlignment(m_addition, cornerAlignment(position));
}

void KvEdfWidget::paintEvent(QPaintEvent *event)
{
    KvPresentWidget::paintEvent(event);
    if (m_dropArea.isValid()) {
        QPainter painter(this);
        painter.fillRect(m_dropArea, QColor(102, 102, 102, 120));
    }
}
