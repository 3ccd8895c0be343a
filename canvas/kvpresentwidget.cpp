/*
 * Shows camera frames or still images with region rectangles and measurement shapes drawn over
 * them. Frames may arrive on any thread; they pass a rate cap, replace m_image under m_mutex, and
 * a repaint is then requested on the GUI thread. Mouse positions are mapped to image coordinates
 * and go to a region rectangle or to the manager. Edge snapping and classification for the live
 * picture run in a worker task whose result comes back through taskFinished. m_mutex is not
 * recursive, so the functions ending in Locked, and passesCap, need it held, while the public ones
 * take it themselves.
 */
#include "canvas/kvpresentwidget.h"

#include "base/i18n.h"
#include "canvas/framerecord.h"
#include "canvas/kvcanvasservices.h"
#include "canvas/kvmeasuremanager.h"
#include "canvas/kvview.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDateTime>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPainter>
#include <QThread>
#include <QtConcurrent>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// The six region rectangles: kind, caption key, frame colour.
struct RegionSpec
{
    eAuxRectType kind;
    const char *caption;
    Qt::GlobalColor color;
};
// The constructor stores each rectangle in slot kind - 1, so the order of these rows does not
// matter, but the kinds must be 1 to 6.
constexpr RegionSpec kRegions[6] = {
    {AuxRectWhiteBalance, "ids_whitebalance", Qt::red},
    {AuxRectBlackBalance, "ids_blackbalance", Qt::red},
    {AuxRectAutoExposure, "ids_autoe", Qt::green},
    {AuxRectAutoFocus, "ids_farea", Qt::red},
    {AuxRectSaveRoi, "ids_capture", Qt::blue},
    {AuxRectPredict, "ids_live", Qt::yellow},
};
// Order in which a point is offered to the rectangles (auto focus never), and the
// paint order.
constexpr eAuxRectType kHitOrder[] = {AuxRectBlackBalance, AuxRectWhiteBalance, AuxRectAutoExposure,
                                      AuxRectSaveRoi, AuxRectPredict};
// A later rectangle is painted over an earlier one, so the prediction rectangle ends up on top.
constexpr eAuxRectType kPaintOrder[] = {AuxRectBlackBalance, AuxRectWhiteBalance,
                                        AuxRectAutoExposure, AuxRectAutoFocus,
                                        AuxRectSaveRoi,      AuxRectPredict};

// Posted by a camera thread to have the GUI thread repaint after a frame.
const QEvent::Type kFrameEvent = QEvent::Type(QEvent::registerEventType());

// The codes fit eight handles counted row by row, 1 2 3, then 4 5, then 6 7 8. Opposite handles
// such as 1 and 8 share a cursor, and 0 moves the whole rectangle.
Qt::CursorShape cursorForHandle(int code)
{
    switch (code) {
    case 0:
        return Qt::SizeAllCursor;
    case 1:
    case 8:
        return Qt::SizeFDiagCursor;
    case 3:
    case 6:
        return Qt::SizeBDiagCursor;
    case 4:
    case 5:
        return Qt::SizeHorCursor;
    case 2:
    case 7:
        return Qt::SizeVerCursor;
    default:
        return Qt::ArrowCursor;
    }
}

// The shapes size handles, fonts and one-pixel pens by the zoom of the canvas they
// are drawn on or hit on.
void publishZoom(double zoom)
{
    // measureContext is shared by the canvases, so the last one to publish wins. The mouse
    // handlers and paintCanvas therefore publish their own zoom before shapes are hit or drawn.
    measureContext.hasView = true;
    measureContext.zoom = zoom;
}

QPointF roundedPos(const QMouseEvent *event)
{
    return QPointF(KvCanvasMath::roundHalfUp(event->localPos().x()),
                   KvCanvasMath::roundHalfUp(event->localPos().y()));
}

} // namespace

KvPresentWidget::KvPresentWidget(bool withRegionRects, KvView *parent)
    : KvWidget(parent), m_withRegions(withRegionRects)
{
    // passesCap reads the time through this function, so setClock can put another time source in
    // its place.
    m_clock = [] { return QDateTime::currentMSecsSinceEpoch(); };
    if (m_withRegions) {
        for (const RegionSpec &spec : kRegions) {
            auto *rect = new KvAuxRect(i18nText(spec.caption), QColor(spec.color), spec.kind, this);
            m_rects[spec.kind - 1] = rect;
            connect(rect, &KvAuxRect::sizeChanged, this, &KvPresentWidget::auxRectChanged);
            connect(rect, &KvAuxRect::sizeChangedFini, this, &KvPresentWidget::auxRectChangedFini);
        }
    }
    // The watcher lives on the widget's thread, so taskFinished is delivered there and may touch
    // widgets.
    m_watcher = new QFutureWatcher<TaskResult>(this);
    connect(m_watcher, &QFutureWatcherBase::finished, this, &KvPresentWidget::taskFinished);
}

KvPresentWidget::~KvPresentWidget()
{
    // The task uses this widget, its mutex and its edge detector, so it has to end before any of
    // them goes away.
    m_watcher->waitForFinished();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        releaseEdgeDetectorLocked();
    }
    for (KvAuxRect *&rect : m_rects) {
        // The rectangles are also children of the widget. Deleting a child takes it off the
        // parent's list, so QObject does not delete it a second time.
        delete rect;
        rect = nullptr;
    }
}

void KvPresentWidget::setClock(Clock clock)
{
    // Camera threads call m_clock under this mutex in passesCap, so it must not be swapped without
    // it.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_clock = std::move(clock);
}

int KvPresentWidget::maxDisplayFps() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_maxDisplayFps;
}

void KvPresentWidget::initCanvas(int width, int height, QImage::Format format)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    initCanvasLocked(width, height, format);
}

// Makes a grey canvas of the given size and brings everything that depends on the size into line:
// geometry, region bounds, rate cap and edge detector. Negative sizes become 0, which gives a null
// image that is not filled.
void KvPresentWidget::initCanvasLocked(int width, int height, QImage::Format format)
{
    if (width < 0)
        width = 0;
    if (height < 0)
        height = 0;
    if (format == QImage::Format_Invalid)
        format = QImage::Format_RGB888;
    m_image = QImage(width, height, format);
    if (!m_image.isNull())
        m_image.fill(QColor(171, 171, 171));
    // The serial tells the scaled picture and the edge detector's copy that they are out of date,
    // so every change of m_image has to raise it.
    ++m_frameSerial;
    setImageGeometry(QSize(width, height));
    setSharedImageSize(QSizeF(width, height));
    if (m_withRegions)
        KvAuxRect::setRegionBounds(QSize(width, height));
    // The frame due next keeps its place, one new interval after the last one.
    const int oldInterval = KvCanvasMath::displayIntervalMs(m_maxDisplayFps);
    // The 64-bit product cannot overflow for large images. If the interval goes from 40 to 100 ms,
    // a frame due at 1040 is now due at 1100, still counted from 1000.
    m_maxDisplayFps = KvCanvasMath::displayCapFps(qint64(width) * height);
    if (m_nextDue >= 0)
        m_nextDue += KvCanvasMath::displayIntervalMs(m_maxDisplayFps) - oldInterval;
    // A detector serves one image size: one that exists is made again for this one.
    if (m_edge) {
        releaseEdgeDetectorLocked();
        const uchar *bits = nullptr;
        edgeDetectorLocked(KvCanvasServices::instance().autoEdge().radius, &bits);
    }
}

// Takes a slot in the schedule when it returns true, so it must be called once per frame and with
// m_mutex held.
bool KvPresentWidget::passesCap()
{
    // A frame is judged against the time the next one is due (the last due time plus
    // the interval), not against the last frame's arrival: a camera at or below the
    // cap, whose frames come a fraction early now and then, loses none, and a faster
    // one is held to the cap's average rate. After a pause (more than an interval
    // late) the schedule starts afresh from the frame.
    const qint64 now = m_clock();
    const int interval = KvCanvasMath::displayIntervalMs(m_maxDisplayFps);
    // A negative due time means that there is no schedule yet, so the first frame is always taken.
    if (m_nextDue < 0 || now - m_nextDue > interval) {
        m_nextDue = now + interval;
        return true;
    }
    if (now + kDisplayCapToleranceMs < m_nextDue)
        return false;
    // The step is counted from the due time, not from now. With an interval of 40 ms, a frame due
    // at 1040 that arrives at 1050 makes the next one due at 1080, not 1090, so lateness does not
    // add up.
    m_nextDue += interval;
    return true;
}

bool KvPresentWidget::copyFrameLocked(const uchar *data, int width, int height)
{
    // A frame that does not match the canvas image in size and format is never
    // copied.
    if (!data || m_image.width() != width || m_image.height() != height ||
        m_image.format() != QImage::Format_RGB888)
        return false;
    FrameRecord::copyRows(data, width, height, &m_image);
    ++m_frameSerial;
    return true;
}

void KvPresentWidget::showFrame(const void *data, int width, int height)
{
    bool accepted = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // passesCap stands last because it moves the schedule on; a null or empty frame must not
        // use up a slot.
        if (data && width > 0 && height > 0 && passesCap())
            accepted = copyFrameLocked(static_cast<const uchar *>(data), width, height);
    }
    // The lock is already released here. The dropped count takes in frames refused for their size
    // or format as well as those over the cap.
    if (accepted)
        frameAccepted();
    else
        ++m_dropped;
}

void KvPresentWidget::showSharedFrame(const QImage &frame)
{
    bool accepted = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!frame.isNull() && passesCap() && frame.size() == m_image.size() &&
            frame.format() == QImage::Format_RGB888 && m_image.format() == QImage::Format_RGB888) {
            // The pixels are shared, not copied. If the QImage wraps a buffer of the caller's,
            // that buffer has to stay alive and unchanged for as long as the picture is in use.
            m_image = frame;
            ++m_frameSerial;
            accepted = true;
        }
    }
    if (accepted)
        frameAccepted();
    else
        ++m_dropped;
}

void KvPresentWidget::showSdkImage(ZenoImagePtr record)
{
    bool accepted = false;
    const FrameRecord::Lent frame = FrameRecord::lent(record);
    if (frame.picture && frame.width > 0 && frame.height > 0) {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (passesCap())
            accepted = copyFrameLocked(frame.picture, frame.width, frame.height);
    }
    if (accepted)
        frameAccepted();
    else
        ++m_dropped;
}

void KvPresentWidget::setImage(const QImage &image)
{
    bool accepted = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (passesCap()) {
            // Unlike the other frame entries, this one adapts the canvas to a new size. passesCap
            // has just set the next due time with the old interval, and initCanvasLocked corrects
            // it to the new one.
            if (image.size() != m_image.size() || m_image.isNull())
                initCanvasLocked(image.width(), image.height(), image.format());
            // A deep copy, so the canvas does not depend on the caller's pixels afterwards.
            m_image = image.copy();
            ++m_frameSerial;
            accepted = true;
        }
    }
    if (accepted)
        frameAccepted();
    else
        ++m_dropped;
}

// Swaps the picture without the rate cap, the size update, the frame counts or a repaint; those
// are left to the caller.
void KvPresentWidget::replaceImage(const QImage &image)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_image = image;
    ++m_frameSerial;
}

QImage KvPresentWidget::imageCopy() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_image.copy();
}

QRgb KvPresentWidget::pixelAt(int x, int y) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Outside the image the answer is black, which the caller cannot tell from a black pixel.
    if (m_image.isNull() || !m_image.valid(x, y))
        return qRgb(0, 0, 0);
    return m_image.pixel(x, y);
}

void KvPresentWidget::frameAccepted()
{
    ++m_accepted;
    // update() and the classification start may only run on the GUI thread, so any other thread
    // goes through a posted event.
    if (QThread::currentThread() == thread()) {
        startClassification();
        update();
        return;
    }
    requestRepaint();
}

void KvPresentWidget::requestRepaint()
{
    // One queued repaint at a time; the GUI thread clears the mark before it
    // repaints, so a frame arriving meanwhile posts the next one.
    if (m_repaintPending.exchange(true))
        return;
    // postEvent may be called from any thread, and the event queue takes ownership of the event.
    QCoreApplication::postEvent(this, new QEvent(kFrameEvent));
}

bool KvPresentWidget::event(QEvent *event)
{
    if (event->type() == kFrameEvent) {
        m_repaintPending = false;
        startClassification();
        update();
        return true;
    }
    return KvWidget::event(event);
}

KvAuxRect *KvPresentWidget::auxRect(int kind) const
{
    if (!m_withRegions || kind < 1 || kind > 6)
        return nullptr;
    return m_rects[kind - 1];
}

KvAuxRect *KvPresentWidget::regionRectAt(const QPointF &p) const
{
    if (!m_withRegions)
        return nullptr;
    // The first hit wins, so where rectangles overlap the order in kHitOrder decides which one is
    // grabbed.
    for (eAuxRectType kind : kHitOrder) {
        KvAuxRect *rect = m_rects[kind - 1];
        if (rect->hitTest(p))
            return rect;
    }
    return nullptr;
}

void KvPresentWidget::setPredictClasses(int kind, const QHash<QString, QColor> &classes)
{
    if (m_withRegions && kind == AuxRectPredict)
        m_rects[AuxRectPredict - 1]->setClassColors(classes);
}

namespace {

// The edge detector's pixel format for an image format; -1 for the formats it
// does not read (those are searched in an 8-bit RGB copy).
int edgeFormatOf(QImage::Format format)
{
    switch (format) {
    case QImage::Format_RGB888:
        return VISTRA_EDGE_RGB888;
    case QImage::Format_RGBX64:
    case QImage::Format_RGBA64:
    case QImage::Format_RGBA64_Premultiplied:
        return VISTRA_EDGE_RGBX64;
    default:
        return -1;
    }
}

// The classifier's pixel type: 3 for 8-bit RGB, 9 for the 64-bit formats.
int classPixelTypeOf(QImage::Format format)
{
    switch (format) {
    case QImage::Format_RGB888:
        return 3;
    case QImage::Format_RGBX64:
    case QImage::Format_RGBA64:
    case QImage::Format_RGBA64_Premultiplied:
        return 9;
    default:
        // 0 marks a format the classifier is not given; classifyPredictRegion then returns false.
        return 0;
    }
}

// The classifier is not told this size, so its text has to fit in it, terminator included.
constexpr int kClassTextBytes = 1024;

} // namespace

void KvPresentWidget::releaseEdgeDetectorLocked()
{
    vistra_edge_delete(m_edge);
    m_edge = nullptr;
    m_edgeCopy = QImage();
    // No frame is expected to carry this serial, so the next search in a converted copy makes that
    // copy afresh.
    m_edgeCopySerial = ~quint64(0);
}

// Returns the detector for the current image, making it on demand, and null when there is no
// image. In that case bits is left as it was.
HVistraEdge KvPresentWidget::edgeDetectorLocked(int radius, const uchar **bits)
{
    if (m_image.isNull())
        return nullptr;
    int format = edgeFormatOf(m_image.format());
    *bits = m_image.constBits();
    if (format < 0) {
        // Never a buffer of another layout than the detector reads.
        if (m_edgeCopySerial != m_frameSerial) {
            // The conversion is done once per frame: further searches in the same frame find an
            // equal serial and reuse the copy.
            m_edgeCopy = m_image.convertToFormat(QImage::Format_RGB888);
            m_edgeCopySerial = m_frameSerial;
        }
        format = VISTRA_EDGE_RGB888;
        *bits = m_edgeCopy.constBits();
    }
    if (m_edge && (m_edgeSize != m_image.size() || m_edgeFormat != format))
        releaseEdgeDetectorLocked();
    if (!m_edge) {
        m_edge = vistra_edge_new(format, m_image.width(), m_image.height(), radius);
        m_edgeSize = m_image.size();
        m_edgeFormat = format;
    }
    return m_edge;
}

bool KvPresentWidget::hasEdgeDetector() const
{
    // This takes the mutex itself, so calling it from code that already holds it would deadlock.
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_edge != nullptr;
}

QPointF KvPresentWidget::snapToEdge(const QPointF &p)
{
    return snapToEdgeWith(p, KvCanvasServices::instance().autoEdge());
}

// The settings come as a parameter so that the worker task uses the values read on the GUI thread
// when it was started.
QPointF KvPresentWidget::snapToEdgeWith(const QPointF &p, const AutoEdgeSettings &edge)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!edge.enable) {
        // With snapping off the detector is given up, and hasEdgeDetector then reports false,
        // which also hides the predicted point.
        releaseEdgeDetectorLocked();
        return p;
    }
    const uchar *bits = nullptr;
    HVistraEdge detector = edgeDetectorLocked(edge.radius, &bits);
    if (!detector || !bits)
        return p; // the next call tries again
    // The search starts from the truncated position, (10, 20) for (10.7, 20.2), and the result is
    // a whole pixel.
    int x = int(p.x()), y = int(p.y());
    vistra_edge_get(detector, bits, &x, &y, edge.radius);
    return QPointF(x, y);
}

bool KvPresentWidget::classifyPredictRegion(const QRect &region,
                                            const KvCanvasServices::Classifier &classify,
                                            QString *text)
{
    if (!m_withRegions || !classify)
        return false;
    // The lock is held while the classifier runs, so new frames and painting wait for it, and the
    // classifier must not call back into a function that locks.
    std::lock_guard<std::mutex> lock(m_mutex);
    const int type = classPixelTypeOf(m_image.format());
    // The rectangle as placed may reach beyond the image: only its part inside
    // is copied.
    const QRect r = region.intersected(m_image.rect());
    if (type == 0 || r.isEmpty())
        return false;
    const size_t c = size_t(m_image.depth() / 8);
    const size_t row = c * size_t(r.width());
    const size_t bytes = row * size_t(r.height());
    // The buffer only grows, so a region that keeps its size needs no new memory for each frame.
    if (m_classBuffer.size() < bytes)
        m_classBuffer.resize(bytes, 0);
    // Rows are copied one by one because QImage pads its scan lines, while the classifier gets
    // them packed.
    for (int i = 0; i < r.height(); ++i)
        std::memcpy(m_classBuffer.data() + row * size_t(i),
                    m_image.constScanLine(r.y() + i) + c * size_t(r.x()), row);
    char result[kClassTextBytes] = {};
    classify(m_classBuffer.data(), r.width(), r.height(), type, result);
    *text = QString::fromUtf8(result, int(strnlen(result, sizeof(result))));
    return true;
}

void KvPresentWidget::startClassification()
{
    // Runs on the GUI thread only (camera threads reach it through the posted
    // frame event). The task is for the live canvas, one at a time, and only while
    // prediction is on or the prediction rectangle is shown.
    if (!m_withRegions || m_classifying)
        return;
    const AutoEdgeSettings edge = KvCanvasServices::instance().autoEdge();
    KvAuxRect *predict = m_rects[AuxRectPredict - 1];
    if (!edge.prediction && predict->isHidden())
        return;
    // Set before the task starts and cleared in taskFinished, so frames arriving in between start
    // no second task.
    m_classifying = true;
    // What the task needs of the widget, read here on the GUI thread.
    const bool follow = edge.prediction;
    // The cursor position and the mapping from the screen belong to the GUI thread, so they are
    // read before the task starts.
    const QPointF cursor = mapToImage(QPointF(mapFromGlobal(QCursor::pos())));
    // With the rectangle hidden the classifier stays empty. The task then only follows the cursor.
    const KvCanvasServices::Classifier classifier = predict->isHidden()
                                                        ? KvCanvasServices::Classifier()
                                                        : KvCanvasServices::instance().classify;
    const QRect region = predict->rect();
    // The values are captured by copy, so later changes to the settings or the rectangle do not
    // reach a running task.
    m_watcher->setFuture(QtConcurrent::run([this, follow, edge, cursor, classifier, region] {
        TaskResult result;
        if (follow) {
            result.moved = true;
            result.edgePoint = snapToEdgeWith(cursor, edge);
        }
        if (classifier)
            result.classified = classifyPredictRegion(region, classifier, &result.text);
        return result;
    }));
}

void KvPresentWidget::taskFinished()
{
    m_classifying = false;
    const TaskResult result = m_watcher->result();
    // A task that did not follow the cursor leaves the last edge point as it was.
    if (result.moved)
        m_edgePoint = result.edgePoint;
    if (result.classified)
        m_rects[AuxRectPredict - 1]->setStatusText(result.text);
    update();
}

bool KvPresentWidget::managerCreating() const
{
    return m_manager && m_manager->creationState() == 1;
}

void KvPresentWidget::pressCanvas(QMouseEvent *event)
{
    publishZoom(m_zoom);
    const QPointF pos = roundedPos(event);
    const QPointF p = mapToImage(pos);
    // While a shape is being created, presses go straight to the manager, past the region
    // rectangles and without edge snapping.
    if (managerCreating()) {
        m_manager->onMousePress(event, p);
        QWidget::mousePressEvent(event);
        return;
    }
    if (event->button() == Qt::LeftButton && m_withRegions) {
        // The active rectangle is normally set by hovering in mouseMoveEvent, so this press starts
        // its drag. If none was active, the press only picks the rectangle under it.
        if (m_activeRect) {
            m_activeRect->setPressPoint(p);
            m_dragging = true;
            update();
            // Grabbing a rectangle puts the manager back to selecting with no current shape.
            m_manager->setTool(ActSelect);
            m_manager->setCurrentShape(nullptr);
        } else {
            m_activeRect = regionRectAt(p);
        }
    }
    // The unclamped position is needed to tell whether the press was really inside the image.
    const QPointF raw = mapToImageUnclamped(pos);
    const QSizeF bounds = sharedImageSize();
    if (m_withRegions && !m_rects[AuxRectAutoFocus - 1]->isHidden() && raw.x() > 0 && raw.y() > 0 &&
        raw.x() < bounds.width() && raw.y() < bounds.height())
        emit mousePress(p);
    // A press on a region rectangle does not reach the manager. Any other press is snapped to an
    // edge first.
    if (!m_activeRect) {
        const QPointF snapped = snapToEdge(p);
        m_manager->onMousePress(event, snapped);
    }
    QWidget::mousePressEvent(event);
}

void KvPresentWidget::mouseMoveEvent(QMouseEvent *event)
{
    publishZoom(m_zoom);
    const QPointF p = mapToImage(roundedPos(event));
    if (managerCreating()) {
        m_manager->onMouseMove(p);
        QWidget::mouseMoveEvent(event);
        return;
    }
    if (m_withRegions) {
        if (m_dragging) {
            if (m_activeRect) {
                m_activeRect->dragTo(p);
                update();
            } else {
                m_activeRect = regionRectAt(p);
            }
        } else {
            // Without a drag the rectangle under the pointer is looked up on every move, so
            // leaving it also clears it.
            m_activeRect = regionRectAt(p);
            if (m_activeRect)
                setCursor(cursorForHandle(m_activeRect->handleAt(p)));
        }
    }
    if (!m_activeRect) {
        if (KvCanvasServices::instance().autoEdge().prediction) {
            m_edgePoint = snapToEdge(p);
            // Asked after snapToEdge has returned, because both take the mutex. A detector exists
            // only if snapping is on and one could be made.
            if (hasEdgeDetector())
                update();
        }
        // The manager gets the pointer's own position; the snapped one only serves the predicted
        // point.
        m_manager->onMouseMove(p);
    }
    QWidget::mouseMoveEvent(event);
}

void KvPresentWidget::mouseReleaseEvent(QMouseEvent *event)
{
    publishZoom(m_zoom);
    const QPointF p = mapToImage(roundedPos(event));
    // The drag ends here, but the active rectangle stays until the next move looks it up again.
    m_dragging = false;
    if (m_withRegions && m_activeRect)
        m_activeRect->finishDrag();
    m_manager->onMouseRelease(event, p);
    update();
    QWidget::mouseReleaseEvent(event);
}

void KvPresentWidget::mouseDoubleClickEvent(QMouseEvent *event)
{
    publishZoom(m_zoom);
    const QPointF p = mapToImage(roundedPos(event));
    m_manager->onMouseDoubleClick(event, p);
}

// The caller must hold m_mutex, since m_image is read here and camera threads may replace it.
void KvPresentWidget::drawImage(QPainter &painter, const QRect &target)
{
    if (m_image.isNull())
        return;
    if (m_zoom < 1.0) {
        // Zoomed out: scale once per frame and zoom (nearest neighbour), then blit
        // the result at its device position without a transform.
        const QRectF device = painter.transform().mapRect(QRectF(target));
        // An image of 4000 x 3000 at zoom 0.25 gives 1000 x 750. The lower limit of 1 keeps a very
        // small zoom from giving an empty size.
        const QSize size(qMax(1, qRound(device.width())), qMax(1, qRound(device.height())));
        if (m_scaledSerial != m_frameSerial || m_scaled.size() != size) {
            m_scaled = KvCanvasMath::scaleNearest(m_image, size);
            m_scaledSerial = m_frameSerial;
        }
        painter.save();
        // The scaled picture already has its device size, so the zoom must not be applied to it
        // again.
        painter.resetTransform();
        painter.drawImage(QPoint(qRound(device.left()), qRound(device.top())), m_scaled);
        painter.restore();
        return;
    }
    // At 100 % and above only the exposed part of the image is drawn.
    const QRectF visible = painter.transform().inverted().mapRect(QRectF(rect()));
    // The visible area is rounded outwards, so partly shown pixels at the border are drawn, then
    // shifted by the target's corner to give image pixels.
    const QRect source = visible.toAlignedRect()
                             .translated(-target.topLeft())
                             .intersected(QRect(QPoint(0, 0), m_image.size()));
    if (source.isEmpty())
        return;
    painter.drawImage(source.translated(target.topLeft()), m_image, source);
}

namespace {
// With OSTREL_PAINT_TRACE set, each canvas writes once a second how often it
// painted, how long its paints took and how many frames it took and dropped.
// It also times the mouse presses, which is where a shape is added, its row made
// and its last point set.
struct PaintTrace
{
    QElapsedTimer window;
    int paints = 0;
    qint64 totalNs = 0;
    qint64 maxNs = 0;
    int presses = 0;
    qint64 pressTotalNs = 0;
    qint64 pressMaxNs = 0;
};
bool paintTraceOn()
{
    // The variable is read once, at the first call; later changes to it have no effect.
    static const bool on = qEnvironmentVariableIsSet("OSTREL_PAINT_TRACE");
    return on;
}
PaintTrace &paintTraceOf(const KvPresentWidget *canvas)
{
    // One record per canvas, made at its first use. The table has no lock, so only GUI thread code
    // may use it.
    static QHash<const KvPresentWidget *, PaintTrace> traces;
    PaintTrace &t = traces[canvas];
    if (!t.window.isValid())
        t.window.start();
    return t;
}
} // namespace

void KvPresentWidget::mousePressEvent(QMouseEvent *event)
{
    // With the trace off this costs only the test; otherwise the same handler runs between two
    // clock readings.
    if (!paintTraceOn()) {
        pressCanvas(event);
        return;
    }
    QElapsedTimer clock;
    clock.start();
    pressCanvas(event);
    const qint64 ns = clock.nsecsElapsed();
    PaintTrace &t = paintTraceOf(this);
    ++t.presses;
    t.pressTotalNs += ns;
    t.pressMaxNs = std::max(t.pressMaxNs, ns);
}

void KvPresentWidget::paintEvent(QPaintEvent *event)
{
    if (!paintTraceOn()) {
        paintCanvas(event);
        return;
    }
    PaintTrace &t = paintTraceOf(this);
    QElapsedTimer clock;
    clock.start();
    paintCanvas(event);
    const qint64 ns = clock.nsecsElapsed();
    ++t.paints;
    t.totalNs += ns;
    t.maxNs = std::max(t.maxNs, ns);
    // A line is written only from a paint, so an idle canvas writes nothing and its window grows
    // beyond a second. At least one paint has been counted, so the mean never divides by zero.
    if (t.window.elapsed() >= 1000) {
        fprintf(stderr,
                "paint-trace %p: %d paints in %lld ms, mean %.2f ms, max %.2f ms, %d shapes, "
                "%llu frames taken, %llu dropped, %d layer builds, %d presses, mean %.2f ms, "
                "max %.2f ms\n",
                static_cast<const void *>(this), t.paints, t.window.elapsed(),
                t.totalNs / 1e6 / t.paints, t.maxNs / 1e6, m_manager->shapeCount(),
                static_cast<unsigned long long>(m_accepted.load()),
                static_cast<unsigned long long>(m_dropped.load()), m_shapeLayer.builds(),
                t.presses, t.presses ? t.pressTotalNs / 1e6 / t.presses : 0.0,
                t.pressMaxNs / 1e6);
        // Paint and press figures start again with each window, while the taken and dropped frames
        // are running totals.
        t = PaintTrace();
        t.window.start();
    }
}

// Paints from the bottom up: background, image, region rectangles, shapes, predicted point,
// overlay text.
void KvPresentWidget::paintCanvas(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(event->rect(), QColor(171, 171, 171));

    painter.save();
    // The widget's own centre, the one mapToImage uses, also for partial repaints.
    const QRect all = rect();
    const QPoint widgetCentre((all.left() + all.right()) / 2, (all.top() + all.bottom()) / 2);
    // These three steps put a canvas point p at (p - scroll) * zoom + centre. With zoom 2 and
    // scroll (10, 0), the point (15, 0) lands 10 pixels right of the widget's centre.
    painter.translate(widgetCentre);
    painter.scale(m_zoom, m_zoom);
    painter.translate(-m_scrollOffset);

    QPoint c;
    QSize size;
    {
        // Centre and size are copied out together with drawing the image, so the rest of the paint
        // needs no lock. It must be released by then, because hasEdgeDetector below takes it
        // again.
        std::lock_guard<std::mutex> lock(m_mutex);
        c = m_imageCentre;
        size = m_image.size();
        drawImage(painter, QRect(-c, size));
    }
    if (m_withRegions) {
        for (eAuxRectType kind : kPaintOrder)
            m_rects[kind - 1]->paint(&painter, c);
    }
    // Shapes keep image coordinates, while the origin here is the image centre; the offset bridges
    // the two.
    setPaintOffset(QPointF(-c));
    publishZoom(m_zoom);
    // A QRect made from two points includes both, hence the -1: an image of 640 x 480 with centre
    // (320, 240) runs from (-320, -240) to (319, 239).
    const QRect imageClip(-c, QPoint(size.width() - 1 - c.x(), size.height() - 1 - c.y()));
    painter.setClipRect(imageClip, Qt::ReplaceClip);
    m_shapeLayer.paint(&painter, *m_manager, event->region(), imageClip);
    painter.setClipping(false);
    if (KvCanvasServices::instance().autoEdge().prediction && hasEdgeDetector()) {
        // The predicted snap point.
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(Qt::red));
        painter.drawEllipse(QRectF(m_edgePoint.x() - c.x() - 3, m_edgePoint.y() - c.y() - 3, 6, 6));
    }
    if (!m_overlayText.isEmpty()) {
        painter.setPen(QColor(Qt::green));
        QFont font = painter.font();
        font.setWeight(75);
        // Dividing by the zoom cancels the painter's scale: at zoom 2 the font is 5 points and
        // appears as 10. The margin below works the same way.
        font.setPointSizeF(10.0 / (m_zoom > 0 ? m_zoom : 1.0));
        painter.setFont(font);
        const int m = int(20.0 / (m_zoom > 0 ? m_zoom : 1.0));
        // The rectangle runs from the image centre towards its lower right corner. For 640 x 480
        // at zoom 1 it is 300 x 220, so the text ends 20 pixels inside the corner.
        painter.drawText(QRect(0, 0, c.x() - m, c.y() - m), Qt::AlignRight | Qt::AlignBottom,
                         m_overlayText);
    }
    painter.restore();
}
