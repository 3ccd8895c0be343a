/*
 * Shows a panorama while it is being stitched and afterwards as a still image. Each progress
 * report records the frame's place and, when needed, has the stitching library render the visible
 * part into a preview; camera frames are copied separately and painted over it. Changes of zoom,
 * scroll, size or track mode only set a flag while the session runs, and the next report that can
 * read serves it. finishStitch stops the library, reads the cropped result and lets go of the
 * session. Measurement shapes are painted last in both states.
 */
#include "canvas/kvstitchwidget.h"

#include "base/i18n.h"
#include "base/kvmessagebox.h"
#include "canvas/framerecord.h"
#include "canvas/hvistrastitchwrapper.h"
#include "canvas/kvcanvasservices.h"
#include "canvas/kvmeasuremanager.h"
#include "canvas/kvview.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QThread>
#include <QUndoStack>

#include <cfloat>
#include <cmath>

namespace {

// One axis of the visible region: [first, last] in panorama pixels.
void clampAxis(int start, int view, int total, int *first, int *last)
{
    // A view wider than the panorama takes the whole axis: view 800 of total 500 gives 0 to 499.
    // Otherwise the start is pushed back so that the view stays inside at its full length: start
    // 900, view 300, total 1000 gives 700 to 999.
    if (view > total) {
        *first = 0;
        *last = total - 1;
        return;
    }
    *first = qBound(0, start, total - view);
    *last = *first + view - 1;
}

// The shapes size their handles, fonts and pens by the zoom they are drawn at.
void publishZoom(double zoom)
{
    // This context is not a member of the canvas, so the mouse handlers and paintEvent write their
    // zoom into it right before they call the manager.
    measureContext.hasView = true;
    measureContext.zoom = zoom;
}

} // namespace

KvStitchWidget::KvStitchWidget(KvView *parent) : KvWidget(parent)
{
    m_warnFont = QApplication::font();
    m_warnFont.setPixelSize(32);
}

KvStitchWidget::~KvStitchWidget() = default;

bool KvStitchWidget::started() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_started;
}

QRect KvStitchWidget::visibleRegion() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_visible;
}

QImage KvStitchWidget::imageCopy() const
{
    return m_image.copy();
}

void KvStitchWidget::replaceImage(const QImage &image)
{
    m_image = image;
}

void KvStitchWidget::setTrackMode(bool track)
{
    m_trackMode = track;
    if (started())
        m_needRead = true;
    emit trackModeChanged(track);
}

void KvStitchWidget::setCanvasSize(int width, int height)
{
    m_imageSize = QSize(width, height);
    // The frame's place decides the offset while started, so onStitchProgress must store position
    // and size before it calls this. A frame 200 wide at x 600 in a panorama 1000 wide gives 600 +
    // 100 - 500 = 200 pixels right of the centre.
    m_imageCentre = QPoint((width - 1) / 2, (height - 1) / 2);
    setSharedImageSize(QSizeF(width, height));
    if (started())
        m_scrollOffset = QPoint(m_curPos.x() + m_curSize.width() / 2 - width / 2,
                                m_curPos.y() + m_curSize.height() / 2 - height / 2);
    else
        m_scrollOffset = QPoint(0, 0);
}

void KvStitchWidget::setStitchSession(std::shared_ptr<HVistraStitchWrapper> session)
{
    m_session = std::move(session);
}

void KvStitchWidget::setExpandWarning(bool on)
{
    m_expandWarning = on;
    update();
}

void KvStitchWidget::viewChanged()
{
    if (started())
        m_needRead = true;
    else
        update();
}

QRect KvStitchWidget::visibleRegionFor(QSize widget, double zoom, QSize panorama, bool track,
                                       QPoint framePos, QSize frameSize, QPoint scroll)
{
    // Written as a negation so that a NaN zoom is turned away along with zero and negative ones,
    // before the divisions below.
    if (!(zoom > 0))
        return QRect();
    // The widget's size in panorama pixels: 800 wide at zoom 0.25 covers 3200. Tracking a frame
    // 400 wide at x 2000 then starts at 2000 + 200 - 1600 = 600, and in a panorama 5000 wide the
    // axis runs from 600 to 3799.
    const int vw = int(widget.width() / zoom), vh = int(widget.height() / zoom);
    const int w = panorama.width(), h = panorama.height();
    int left, top;
    if (track) {
        left = framePos.x() + frameSize.width() / 2 - vw / 2;
        top = framePos.y() + frameSize.height() / 2 - vh / 2;
    } else {
        left = w / 2 + scroll.x() - vw / 2;
        top = h / 2 + scroll.y() - vh / 2;
    }
    int l, r, t, b;
    clampAxis(left, vw, w, &l, &r);
    clampAxis(top, vh, h, &t, &b);
    return QRect(QPoint(l, t), QPoint(r, b));
}

void KvStitchWidget::readVisible()
{
    // Needs a session, as its handle is used below without a test; onStitchProgress has already
    // returned if there is none.
    const QRect region = visibleRegionFor(size(), m_zoom, m_imageSize, m_trackMode, m_curPos,
                                          m_curSize, m_scrollOffset);
    {
        // Held only for the assignment, because showFrame tests the region on the thread that
        // delivers frames.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_visible = region;
    }
    if (m_trackMode) {
        // The offset is taken from the clamped region, so it matches what is shown near the
        // panorama's edges too, and scrolling goes on from there when tracking ends. Region 600 to
        // 3799 has its centre at 2199; with the image centre at 2499 the offset is -300 and the
        // bar goes to -30.
        const QPoint centre((region.left() + region.right()) / 2,
                            (region.top() + region.bottom()) / 2);
        m_scrollOffset = centre - m_imageCentre;
        emit changeHorScrollValue(m_scrollOffset.x() / 10);
        emit changeVerScrollValue(m_scrollOffset.y() / 10);
    }
    if (region.isEmpty())
        return;
    const int pw = int(region.width() * m_zoom), ph = int(region.height() * m_zoom);
    // A region that rounds to nothing on screen (or a preview that cannot be
    // made) reads nothing: the library is never handed a null buffer.
    QImage preview = pw > 0 && ph > 0 ? QImage(pw, ph, QImage::Format_RGB888) : QImage();
    if (preview.isNull()) {
        m_preview = QImage();
        return;
    }
    vistra_stitch_readdata(m_session->handle(), preview.bits(), pw, ph, region.left(), region.top(),
                           region.width(), region.height());
    m_preview = preview;
}

void KvStitchWidget::onStitchProgress(void *outData, int outW, int outH, int curW, int curH,
                                      int posX, int posY, int quality, float sharpness, int bupdate,
                                      int bsize)
{
    // The output buffer is only tested for null here; the pixels come from readVisible.
    if (!m_session || !outData)
        return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_started = true;
    }
    m_curPos = QPoint(posX, posY);
    m_curSize = QSize(curW, curH);
    // A nonzero bsize sets the size again even when it is unchanged, which also centres the scroll
    // offset on the frame and refits the scroll bars.
    if (m_imageSize != QSize(outW, outH) || bsize != 0) {
        setCanvasSize(outW, outH);
        emit canvasSizeChanged(m_zoom);
    }
    m_frameColor = quality == 2   ? QColor(255, 255, 0)
                   : quality == 3 ? QColor(255, 0, 0)
                                  : QColor(0, 255, 0);
    // Values up to about 0.01 become zero, and paintLiveFrame then leaves out the sharpness bar.
    m_sharpness = sharpness - 0.01f > 1e-6f ? sharpness : 0.0f;
    // A frame without size, or one exactly at the origin, reads nothing. A pending request stays
    // set in m_needRead for a later report.
    const bool nothingToRead = m_curSize == QSize(0, 0) || m_curPos == QPoint(0, 0);
    // Track mode reads at each such report, since the region moves with the frame.
    if (!nothingToRead && (bupdate != 0 || m_needRead || m_trackMode)) {
        m_needRead = false;
        readVisible();
    }
    update();
}

void KvStitchWidget::showSdkImage(ZenoImagePtr record)
{
    const FrameRecord::Lent frame = FrameRecord::lent(record);
    showFrame(frame.picture, frame.width, frame.height);
}

void KvStitchWidget::showFrame(const void *data, int width, int height)
{
    if (!data || width <= 0 || height <= 0)
        return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Frames are dropped until a report has set the started flag and a region has been read,
        // as there is no place to draw them before that.
        if (!m_started || m_visible.isEmpty())
            return;
        // The buffer is kept from frame to frame and made again only when the size or format
        // differs.
        if (m_liveFrame.size() != QSize(width, height) ||
            m_liveFrame.format() != QImage::Format_RGB888)
            m_liveFrame = QImage(width, height, QImage::Format_RGB888);
        if (m_liveFrame.isNull())
            return;
        FrameRecord::copyRows(static_cast<const uchar *>(data), width, height, &m_liveFrame);
    }
    requestRepaint();
}

void KvStitchWidget::requestRepaint()
{
    if (QThread::currentThread() == thread()) {
        update();
        return;
    }
    // Frames that arrive before the GUI thread gets round to the queued call share it, so a fast
    // camera cannot pile up events.
    if (m_repaintPending.exchange(true))
        return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before update(), so that a frame arriving from now on queues a call of its
            // own.
            m_repaintPending = false;
            update();
        },
        Qt::QueuedConnection);
}

void KvStitchWidget::finishStitch()
{
    m_needRead = false;
    {
        // Flag and frame change under one lock, so a frame delivered later finds the session
        // stopped and is dropped. With the flag down, setCanvasSize below also resets the scroll
        // offset to zero.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_started = false;
        m_liveFrame = QImage();
    }
    m_preview = QImage();
    m_trackMode = false;
    emit trackModeChanged(false);
    m_manager->deleteAllShapes();
    if (QUndoStack *stack = undoStack())
        stack->clear();
    if (!m_session)
        return;
    // The bare handle is used down to the final read, so m_session is reset only after it. The
    // library is stopped first, then asked for the crop rectangle, then read.
    const HVistraStitch h = m_session->handle();
    vistra_stitch_stop(h, 0, 0);
    int x = 0, y = 0, w = 0, hh = 0;
    vistra_stitch_cropparams(h, &x, &y, &w, &hh);
    // An empty crop reads nothing and leaves the image and canvas size as they were; the session
    // is still released.
    if (w != 0 && hh != 0) {
        setCanvasSize(w, hh);
        m_image = QImage(w, hh, QImage::Format_RGB888);
        if (m_image.isNull()) {
            KvMessageBox box(KvCanvasServices::instance().messageParent(),
                             i18nText("ids_stitchfail"), KvMessageBox::Ok, KvMessageBox::Ok);
            box.exec();
            m_session.reset();
            return;
        }
        emit canvasSizeChanged(m_zoom);
        vistra_stitch_readdata(h, m_image.bits(), w, hh, x, y, w, hh);
    }
    m_session.reset();
    update();
}

void KvStitchWidget::mousePressEvent(QMouseEvent *event)
{
    publishZoom(m_zoom);
    m_manager->onMousePress(event, mapToImage(event->localPos()));
    QWidget::mousePressEvent(event);
}

void KvStitchWidget::mouseReleaseEvent(QMouseEvent *event)
{
    publishZoom(m_zoom);
    m_manager->onMouseRelease(event, mapToImage(event->localPos()));
    update();
    QWidget::mouseReleaseEvent(event);
}

void KvStitchWidget::mouseMoveEvent(QMouseEvent *event)
{
    publishZoom(m_zoom);
    m_manager->onMouseMove(mapToImage(event->localPos()));
    QWidget::mouseMoveEvent(event);
}

void KvStitchWidget::mouseDoubleClickEvent(QMouseEvent *event)
{
    publishZoom(m_zoom);
    // The manager gets the double click first; only one it does not take switches track mode.
    if (m_manager->onMouseDoubleClick(event, mapToImage(event->localPos())))
        return;
    m_trackMode = !m_trackMode;
    if (started())
        m_needRead = true;
    emit trackModeChanged(m_trackMode);
}

void KvStitchWidget::resizeEvent(QResizeEvent *event)
{
    KvWidget::resizeEvent(event);
    if (started())
        m_needRead = true;
}

void KvStitchWidget::paintLiveFrame(QPainter &painter, const QPoint &centre)
{
    // Held for the whole drawing, because showFrame writes into the same pixels from its own
    // thread.
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_liveFrame.isNull() || m_visible.isEmpty())
        return;
    painter.save();
    painter.translate(centre);
    painter.scale(m_zoom, m_zoom);
    // The painter is already scaled, so this is in panorama pixels: from the centre of the visible
    // region to the centre of the frame. With region 600 to 3799 and a frame 400 wide at x 2000 it
    // is 2200 - 2199 = 1.
    painter.translate(
        m_curPos.x() + m_curSize.width() / 2 - (m_visible.left() + m_visible.right()) / 2,
        m_curPos.y() + m_curSize.height() / 2 - (m_visible.top() + m_visible.bottom()) / 2);
    const int fw = m_liveFrame.width(), fh = m_liveFrame.height();
    const int l = -fw / 2, t = -fh / 2, r = l + fw, b = t + fh;
    painter.drawImage(QPoint(l, t), m_liveFrame);

    QPen pen(m_frameColor, 6, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // The pen is 6 wide and runs 3 outside the picture, so the border surrounds the frame without
    // covering it.
    painter.drawRect(QRect(QPoint(l - 3, t - 3), QPoint(r + 3, b + 3)));

    if (m_sharpness > FLT_EPSILON) {
        const QColor grey(98, 98, 98);
        painter.setPen(QPen(grey, 4, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter.drawRect(QRect(QPoint(l - 2, t - 35), QPoint(r + 2, t - 12)));
        // The fill is a share of the outline's width, r - l + 5. For a frame 400 wide at sharpness
        // 0.5 that is int(405 * 0.5) = 202 pixels; at 1.0 the fill ends at r + 2, like the
        // outline.
        const QRect filled(QPoint(l - 2, t - 35),
                           QPoint(l - 3 + int((r - l + 5) * m_sharpness), t - 12));
        painter.fillRect(filled, grey);
        painter.setPen(QPen(QColor(10, 10, 10), 4));
        painter.drawText(QRect(filled.left(), t - 35, filled.width(), 24), 0,
                         QString::number(double(m_sharpness) * 100.0, 'f', 1));
    }
    if (m_expandWarning) {
        QFont font = m_warnFont;
        // Divided by the zoom to cancel the painter's scale: at zoom 0.25 the font is 80 points
        // and appears as 20.
        font.setPointSizeF(20.0 / (m_zoom > 0 ? m_zoom : 1.0));
        painter.setFont(font);
        painter.setPen(QColor(Qt::red));
        const int fontHeight = QFontMetrics(font).height();
        painter.drawText(QRect(l + 10, b - fontHeight - 9, fw - 20, fontHeight), 0,
                         i18nText("ids_stitchexpand"));
    }
    painter.restore();
}

void KvStitchWidget::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::HighQualityAntialiasing);
    painter.fillRect(event->rect(), QColor(171, 171, 171));
    const QRect area = event->rect();
    const QPoint centre((area.left() + area.right()) / 2, (area.top() + area.bottom()) / 2);

    if (started()) {
        // The preview was read at the zoom already, so it is drawn before any scaling; the still
        // image below is at full size and needs the painter's scale.
        if (!m_preview.isNull())
            painter.drawImage(centre - QPoint(m_preview.width() / 2, m_preview.height() / 2),
                              m_preview);
        paintLiveFrame(painter, centre);
    } else if (!m_image.isNull()) {
        painter.save();
        painter.translate(centre);
        painter.scale(m_zoom, m_zoom);
        painter.translate(-m_scrollOffset);
        painter.drawImage(QRect(-m_imageCentre, m_image.size()), m_image);
        painter.restore();
    }

    painter.translate(centre);
    painter.scale(m_zoom, m_zoom);
    painter.translate(-m_scrollOffset);
    // Shapes share the panorama's transform, with the image centre at the origin. For a width of
    // 1000 the centre is 499, so the clip runs from -499 to 500 and cuts shapes off at the
    // panorama's edge.
    setPaintOffset(QPointF(-m_imageCentre));
    publishZoom(m_zoom);
    const int w = m_imageSize.width(), h = m_imageSize.height();
    painter.setClipRect(
        QRect(-m_imageCentre, QPoint(w - 1 - m_imageCentre.x(), h - 1 - m_imageCentre.y())));
    m_manager->paint(&painter, event->region());
}
