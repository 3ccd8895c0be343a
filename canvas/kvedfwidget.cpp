/*
 * Docks a live side view in a corner of the result canvas and feeds it frames from any thread. On
 * the widget's own thread a frame goes through a directly connected signal to a slot that fits the
 * side view's height and shows it; on another thread a copy is queued and then handled alike. The
 * side view's region signals set and clear the drop area that paintEvent shades.
 */
#include "canvas/kvedfwidget.h"

#include "base/appglobals.h"
#include "canvas/framerecord.h"
#include "canvas/kvmeasuremanager.h"
#include "kelvo.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QThread>
#include <QUndoStack>

KvEdfWidget::KvEdfWidget(KvView *parent, int corner) : KvPresentWidget(false, parent)
{
    m_addition = new KvAdditionWidget(nullptr, PosBottomLeft);
    m_addition->setFixedWidth(dpiScale(300));
    m_layout = new QHBoxLayout;
    m_layout->addWidget(m_addition, 0);
    m_layout->setContentsMargins(0, 0, 0, 0);
    setLayout(m_layout);
    // setAlignment looks the widget up among the layout's items, so it has to follow addWidget.
    m_layout->setAlignment(m_addition, cornerAlignment(corner));

    // A direct connection runs the slot before emit returns, so the caller's buffer is read within
    // the call and needs no copy.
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
    presentCopy(FrameRecord::copied(data, width, height));
}

void KvEdfWidget::presentSdkImage(ZenoImagePtr record)
{
    if (QThread::currentThread() == thread()) {
        emit presentAddtion(record);
        return;
    }
    // Records are lent on the GUI thread only; elsewhere their pixels are
    // copied like a raw frame.
    const FrameRecord::Lent frame = FrameRecord::lent(record);
    presentCopy(FrameRecord::copied(frame.picture, frame.width, frame.height));
}

// The lambda holds its own QImage, which keeps the shared pixels alive until the GUI thread runs
// it. With this as the context object, a call still queued when the widget is destroyed is
// dropped. A null copy queues nothing.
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

// setFixedWidth made the minimum width the actual width, so the height follows the frame's
// proportions: at a width of 300, a 1920 x 1080 frame gives 168.75, cut to 168.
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
    const FrameRecord::Lent frame = FrameRecord::lent(record);
    fitAdditionHeight(frame.width, frame.height);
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
    // A default QRect is invalid, which makes the next paint leave the shading out.
    m_dropArea = QRect();
    update();
    m_layout->setAlignment(m_addition, cornerAlignment(position));
}

void KvEdfWidget::paintEvent(QPaintEvent *event)
{
    // The base paints first so that the translucent grey (alpha 120 of 255) lies over the picture.
    KvPresentWidget::paintEvent(event);
    if (m_dropArea.isValid()) {
        QPainter painter(this);
        painter.fillRect(m_dropArea, QColor(102, 102, 102, 120));
    }
}
