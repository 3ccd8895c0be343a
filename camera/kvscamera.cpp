/*
 * Runs a camera on one device object: it opens and closes the stream, passes frames from the
 * device's streaming thread to the GUI thread, polls values the device adjusts itself, and
 * converts rectangles between view, device and settings. onImageCome writes into a back image and
 * swaps it into a hand-over slot; deliverFrame swaps that into the front image and feeds the view
 * and the other sinks. Buffers change size under m_frameMutex, and the slot has its own
 * m_handoverMutex, taken second where both are needed. Most methods return early without a device,
 * so open() has to succeed first. Its steps depend on each other: the frame header and largest
 * resolution must be known before the rectangles are loaded.
 */
#include "camera/kvscamera.h"

#include "base/i18n.h"
#include "base/settingshelpers.h"
#include "camera/directshow/kvscmos.h"
#include "camera/directshow/kvscmoscamerawin.h"
#include "camera/framehelpers.h"
#include "camera/kvcamerahost.h"

#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

constexpr int viewVideo = 0;

// Rounds up so that b cells of the result cover all of a: 1080 pixels in 7 rows give 155, where
// plain division gives 154 and leaves 2 pixels over. Expects a non-negative a and a positive b;
// onAfRectChanged checks both beforehand.
int ceilDiv(int a, int b)
{
    return (a + b - 1) / b;
}

} // namespace

KvSCamera::KvSCamera(const ScmosDeviceEntry &entry, KVSCMOSCAMERAWIN *enumerator)
    : m_entry(entry), m_enumerator(enumerator)
{
}

KvSCamera::~KvSCamera()
{
    // Inside a destructor this call resolves to this class's close(), so the device is gone before
    // the mutexes and images its thread uses are destroyed. After an earlier close() it does
    // nothing.
    close();
}

int KvSCamera::cameraType()
{
    // Family 3 stands in while no device is open.
    return m_device ? m_device->deviceFamily() : 3;
}

QString KvSCamera::title()
{
    return i18nText("ids_video") + QStringLiteral("[") + m_entry.friendlyName + QStringLiteral("]");
}

void KvSCamera::snap(int kind)
{
    // Only a request flag is set here. deliverFrame calls the snapshot sink on the GUI thread, and
    // not while a stitch or EDF session takes the frames.
    snapPending = kind != 0;
}

bool KvSCamera::hasWhiteBalance()
{
    return m_device && m_device->hasWhiteBalance();
}

bool KvSCamera::hasWbRoi()
{
    return m_device && m_device->deviceFamily() == 6;
}

bool KvSCamera::hasAeRoi()
{
    return m_device && m_device->hasModel();
}

QRect KvSCamera::afRect()
{
    return m_afRect;
}

// The first rectangle is left untouched, so the caller's value stays. Either of the other two
// pointers may be null when that rectangle is not wanted.
void KvSCamera::getAuxRects(QRect *, QRect *autoExposure, QRect *whiteBalance)
{
    if (autoExposure)
        *autoExposure = m_aeRect;
    if (whiteBalance)
        *whiteBalance = m_wbRect;
}

bool KvSCamera::modelRoad() const
{
    return m_device && m_device->hasModel() && m_device->deviceFamily() == 3;
}

bool KvSCamera::onVideoView() const
{
    return cameraHost()->currentViewType() == viewVideo;
}

// ---- life ----------------------------------------------------------------------------

int KvSCamera::open()
{
    // Opening again starts from a closed state, so the old device and poll timer are released
    // before new ones replace them.
    close();
    KVSCMOSCAMERAWIN *enumerator = m_enumerator ? m_enumerator : KVSCMOSCAMERAWIN::instance();
    m_device = enumerator ? enumerator->createDevice(m_entry.displayName) : nullptr;
    if (!m_device)
        return -1;
    // Connected before the stream starts: frames are taken only once the buffers
    // are sized, and no connection is made while the device's thread emits.
    connect(m_device, &KvSCMOS::imageCome, this, &KvSCamera::onImageCome, Qt::DirectConnection);
    if (!m_device->open()) {
        // The pointer is cleared as well, because close() and the slots take a non-null m_device
        // to mean an open camera.
        m_device->closeAndDelete();
        m_device = nullptr;
        return -1;
    }
    // Comes before the size is read, so the header and buffers follow the size the device reports
    // with the parameters already applied.
    applyParams(loadParamsCfg());
    const QSize size = m_device->frameSize();
    frameHeader.biWidth = size.width();
    frameHeader.biHeight = size.height();
    frameHeader.biBitCount = 24;
    sizeFrameBuffers(size.width(), size.height());
    // Fills m_largest, which loadAuxRects needs to scale the white-balance rectangle. The frame
    // header must be set by then too, since mirrored() works from it.
    readResolutions();
    loadAuxRects();
    // The timer has no parent, so close() deletes it. It is created only after the device has
    // opened, which leaves nothing to undo on the failure paths above.
    m_pollTimer = new QTimer;
    m_pollTimer->setInterval(500);
    connect(m_pollTimer, &QTimer::timeout, this, &KvSCamera::onMonitor);
    m_pollTimer->start();
    return 0;
}

void KvSCamera::close()
{
    if (!m_device)
        return;
    // Recording and sessions end while the device still exists. The settings are saved before the
    // device goes as well, because saveParamsCfg returns at once without one.
    if (isRecording())
        stopRecording();
    waitForVideoFiles(); // the files are complete before the camera goes
    if (isStitchOrEdfActive())
        stopStitchEdf();
    saveParamsCfg();
    {
        // Taking the lock waits for a frame that is being converted, and later frames are refused.
        // The lock is released before the device stops: a streaming thread waiting for it could
        // otherwise not finish while this thread waits for the stream to end.
        std::lock_guard<std::mutex> lock(m_frameMutex);
        m_accepting = false;
    }
    // Stops the stream before it returns: no frame arrives after this.
    m_device->closeAndDelete();
    m_device = nullptr;
    freeFrameBuffers();
    delete m_pollTimer;
    m_pollTimer = nullptr;
    frameCount = 0;
    m_streamFrames = 0;
}

void KvSCamera::sizeFrameBuffers(int width, int height)
{
    // Negative sizes count as zero. With zero bytes the images stay null, frameData is null and
    // frames are refused.
    const size_t bytes =
        size_t(std::max<int64_t>(frameRowBytes(width, 24), 0)) * size_t(std::max(height, 0));
    frameHeader.biSizeImage = uint32_t(bytes);
    // Red-green-blue images keep the frame's row-size rule (rows padded to four
    // bytes), so a frame image's bytes are the frame as the sinks read it.
    const auto blank = [&] {
        if (bytes == 0)
            return QImage();
        QImage image(width, height, QImage::Format_RGB888);
        image.fill(0);
        return image;
    };
    std::lock_guard<std::mutex> lock(m_frameMutex);
    m_streamWidth = width;
    m_streamHeight = height;
    m_back = blank();
    // Left null on purpose: writableBack allocates a spare's replacement only when the view still
    // holds the back image.
    m_spare = QImage();
    {
        std::lock_guard<std::mutex> handover(m_handoverMutex);
        m_ready = blank();
        m_readyFresh = false;
    }
    m_front = blank();
    // constBits() does not detach, so the pointer refers to m_front's own pixels; bits() could
    // make a copy first if the image were shared.
    frameData = bytes > 0 ? const_cast<uchar *>(m_front.constBits()) : nullptr;
    // The stream's clock starts with the buffers, under the lock the streaming
    // thread holds while it stamps a frame with it.
    streamClock.start();
    m_accepting = bytes > 0;
}

void KvSCamera::freeFrameBuffers()
{
    std::lock_guard<std::mutex> lock(m_frameMutex);
    m_accepting = false;
    m_back = QImage();
    m_spare = QImage();
    {
        std::lock_guard<std::mutex> handover(m_handoverMutex);
        m_ready = QImage();
        // A delivery still queued from before finds nothing fresh and returns without touching the
        // freed buffers.
        m_readyFresh = false;
    }
    m_front = QImage();
    frameData = nullptr;
}

void KvSCamera::updateStreamFlips()
{
    // A flip is done in software only when the device cannot do it and the user has it on. The
    // results are atomic because the streaming thread reads them for each frame.
    m_streamFlipV = m_softFlipV && currentParams[ParamVFlip].value != 0;
    m_streamFlipH = m_softFlipH && currentParams[ParamHFlip].value != 0;
}

// ---- frames ----------------------------------------------------------------------------

void KvSCamera::onImageCome(void *data, int width, int height)
{
    {
        std::lock_guard<std::mutex> lock(m_frameMutex);
        // Refuses frames that arrive before the buffers are sized, during a resolution change or
        // while closing. The size test also keeps a late frame of the old resolution from
        // overrunning a buffer made for the new one.
        if (!m_accepting || !data || width != m_streamWidth || height != m_streamHeight)
            return;
        // The device's frame is bottom-up BGR; a software vertical flip cancels the
        // turn upright.
        uint8_t *back = writableBack().bits();
        bgrDibToRgb(static_cast<const uint8_t *>(data), back, width, height, m_streamFlipV,
                    m_streamFlipH);
        // Every frame the device delivers is recorded here, on the streaming
        // thread, at the time it came (the GUI thread shows only the latest).
        if (!isStitchOrEdfActive())
            writeVideoFrame(back, width, height);
        std::lock_guard<std::mutex> handover(m_handoverMutex);
        // Swapping moves no pixels. The back image is now whatever was in the slot: a frame the
        // GUI never took, or a former front image that the view may still hold, which is why
        // writableBack checks it.
        m_back.swap(m_ready);
        m_readyFresh = true;
    }
    ++m_streamFrames;
    // At most one delivery waits in the GUI queue. If one is already posted, it will pick up this
    // newer frame, so a slow GUI does not build up a backlog.
    if (!m_deliveryPosted.exchange(true))
        QMetaObject::invokeMethod(this, &KvSCamera::deliverFrame, Qt::QueuedConnection);
}

// Call with m_frameMutex held. A detached image has no other holder, so writing to it cannot
// change what the view shows and bits() makes no copy.
QImage &KvSCamera::writableBack()
{
    // Only the GUI thread's front image is ever handed to the view, so an image that
    // is detached here stays so while it is written.
    if (m_back.isDetached())
        return m_back;
    // The held image is kept as the spare and can be used again once the view lets go of it. A
    // null spare does not count as detached, so the first swap leads to a fresh allocation.
    std::swap(m_back, m_spare);
    if (!m_back.isDetached() || m_back.size() != QSize(m_streamWidth, m_streamHeight))
        m_back = QImage(m_streamWidth, m_streamHeight, QImage::Format_RGB888);
    return m_back;
}

void KvSCamera::deliverFrame()
{
    // Cleared before the frame is taken. If it were cleared afterwards, a frame handed over in
    // between would see the flag still set, post nothing and wait for the next frame to bring it
    // along.
    m_deliveryPosted = false;
    {
        std::lock_guard<std::mutex> handover(m_handoverMutex);
        // The size test rejects a slot that does not match the front image.
        if (!m_readyFresh || m_ready.size() != m_front.size())
            return;
        // The old front image goes into the slot and from there back to the streaming side, so
        // images circulate instead of being allocated for each frame.
        m_ready.swap(m_front);
        m_readyFresh = false;
    }
    if (!m_device || m_front.isNull())
        return;
    // Read only from here on: the view may keep the image.
    frameData = const_cast<uchar *>(m_front.constBits());
    const int width = frameHeader.biWidth;
    const int height = frameHeader.biHeight;
    const bool session = isStitchOrEdfActive();
    showFrameImageInView(m_front);
    if (timedCaptureOn && !autoCaptureTimer)
        autoCaptureFrame();
    if (session) {
        pushStitchFrame(frameData, width, height, 8);
    } else {
        saveSnapFrame(frameData, width, height);
        emitCapturedImage(frameData, width, height);
        saveRoiImage(frameData, saveRoi, roiClassName);
    }
    // Counts the frames the stream accepted, including those replaced before the GUI took them, so
    // the rate is the stream's and not the display's. It is a mean since the clock started: 150
    // frames in 5000 ms give 30.
    frameCount = m_streamFrames;
    // No rate before a millisecond has passed: the first frame would give infinity.
    const qint64 ms = streamClock.isValid() ? streamClock.elapsed() : 0;
    if (ms >= 1)
        frameRate = meanFrameRate = float(double(frameCount) * 1000.0 / double(ms));
}

// ---- poll --------------------------------------------------------------------------------

void KvSCamera::onMonitor()
{
    if (!m_device)
        return;
    // Keeps a polled value and reports it only when it differs from the kept one, so a steady
    // device sends no events.
    auto follow = [this](int index, int value, eEvent event) {
        if (currentParams[index].value != value) {
            currentParams[index].value = value;
            emit sendEvent(event, value);
        }
    };
    // While automatic exposure is on the device moves time and gain itself, so they are read back.
    // In manual mode the kept values stand as the user set them.
    if (currentParams[ParamAexp].value != 0) {
        if (currentParams[ParamExpTime].valid)
            follow(ParamExpTime, m_device->getExpTime(), EventExposureTime);
        if (currentParams[ParamExpGain].valid)
            follow(ParamExpGain, m_device->getGain(), EventGain);
    }
    if (currentParams[ParamAwb].value != 0) {
        if (currentParams[ParamAwb].valid)
            follow(ParamWbTemp, m_device->getWbTemp(), EventTemperature);
        if (currentParams[ParamWbR].valid)
            follow(ParamWbR, m_device->getWbRed(), EventWbRed);
        if (currentParams[ParamWbG].valid)
            follow(ParamWbG, m_device->getWbGreen(), EventWbGreen);
        if (currentParams[ParamWbB].valid)
            follow(ParamWbB, m_device->getWbBlue(), EventWbBlue);
    }
    if (currentParams[ParamAfMode].value != 0 && currentParams[ParamAfPosition].valid) {
        follow(ParamAfPosition, m_device->getAfPosition(), EventAfPosition);
        // Unlike the values above, the feedback is emitted on each poll, changed or not.
        m_afFeedback = m_device->getAfFeedback();
        emit afFeedback(m_afFeedback);
    }
}

// ---- rectangles ------------------------------------------------------------------------

QRect KvSCamera::zoneRect(int columns, int rows, int width, int height, int zone)
{
    if (columns <= 0 || rows <= 0 || width <= 0 || height <= 0 || zone < 0)
        return QRect();
    // Zones are numbered row by row from the top left. With 16 columns and 9 rows on 1920 x 1080,
    // zone 17 is column 1, row 1, and its inclusive corners are (120, 120) and (239, 239).
    const int cellW = width / columns, cellH = height / rows;
    const int col = zone % columns, row = zone / columns;
    return QRect(QPoint(col * cellW, row * cellH),
                 QPoint(cellW * (col + 1) - 1, cellH * (row + 1) - 1));
}

// Applying it twice gives the first rectangle back, so the same function serves view to device and
// device to view. The edges trade places, which keeps left below right. A null rectangle stays
// null instead of turning into one at the far border.
QRect KvSCamera::mirrored(const QRect &rect) const
{
    if (rect.isNull())
        return rect;
    const int w = frameHeader.biWidth, h = frameHeader.biHeight;
    int left = rect.left(), right = rect.right(), top = rect.top(), bottom = rect.bottom();
    if (currentParams[ParamHFlip].value != 0 && w > 0) {
        const int l = w - right, r = w - left;
        left = l, right = r;
    }
    if (currentParams[ParamVFlip].value != 0 && h > 0) {
        const int t = h - bottom, b = h - top;
        top = t, bottom = b;
    }
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

void KvSCamera::loadAuxRects()
{
    if (!m_device)
        return;
    const QByteArray group = m_entry.friendlyName.toUtf8();
    const QSize frame = m_device->frameSize();
    const int fw = frame.width(), fh = frame.height();
    const int mw = m_largest.width(), mh = m_largest.height();
    // Any divisor that is not positive leaves its rectangle as it is.
    if (mw > 0 && mh > 0 && fw > 0 && fh > 0) {
        // White-balance edges are stored in pixels of the largest resolution, so they hold
        // whatever size is streaming. The 7/16 and 9/16 values mark a centred area an eighth of
        // each side: with 3840 as the largest width, 1680 becomes 840 on a 1920 frame.
        const int64_t l =
            readSetting(group.constData(), "WBRectLeftP", mw * 7 / 16, 0, std::max(mw - 32, 0));
        const int64_t t =
            readSetting(group.constData(), "WBRectTopP", mh * 7 / 16, 0, std::max(mh - 32, 0));
        const int64_t r =
            readSetting(group.constData(), "WBRectRightP", mw * 9 / 16, 0, std::max(mw - 32, 0));
        const int64_t b =
            readSetting(group.constData(), "WBRectBottomP", mh * 9 / 16, 0, std::max(mh - 32, 0));
        m_wbRect = QRect(QPoint(int(l * fw / mw), int(t * fh / mh)),
                         QPoint(int(r * fw / mw), int(b * fh / mh)));
    }
    if (fw > 0 && fh > 0) {
        // Exposure edges are stored in thousandths of the frame and need no largest size: 400 and
        // 600 on a 1920 frame become 768 and 1152.
        const int64_t l = readSetting(group.constData(), "ExpRectLeftP", 400, 0, 1000);
        const int64_t t = readSetting(group.constData(), "ExpRectTopP", 400, 0, 1000);
        const int64_t r = readSetting(group.constData(), "ExpRectRightP", 600, 0, 1000);
        const int64_t b = readSetting(group.constData(), "ExpRectBottomP", 600, 0, 1000);
        m_aeRect = QRect(QPoint(int(l * fw / 1000), int(t * fh / 1000)),
                         QPoint(int(r * fw / 1000), int(b * fh / 1000)));
    }
    // Sends the loaded rectangles to the device along the same path as a change made in the view.
    onAuxRectChanged(m_wbRect, AuxRectWhiteBalance);
    onAuxRectChanged(m_aeRect, AuxRectAutoExposure);
}

// Reverses the scaling of loadAuxRects. Both directions round down, so an edge can shift slightly:
// 100 on a 1920 frame is stored as 52 thousandths and loads as 99. Without a friendly name there
// is no settings group, and nothing is saved.
void KvSCamera::saveParamsCfg()
{
    if (!m_device || m_entry.friendlyName.isEmpty())
        return;
    const QByteArray group = m_entry.friendlyName.toUtf8();
    const int fw = frameHeader.biWidth, fh = frameHeader.biHeight;
    const int mw = m_largest.width(), mh = m_largest.height();
    if (fw > 0 && fh > 0 && mw > 0 && mh > 0 && !m_wbRect.isNull()) {
        writeSetting(group.constData(), "WBRectLeftP", int64_t(mw) * m_wbRect.left() / fw);
        writeSetting(group.constData(), "WBRectTopP", int64_t(mh) * m_wbRect.top() / fh);
        writeSetting(group.constData(), "WBRectRightP", int64_t(mw) * m_wbRect.right() / fw);
        writeSetting(group.constData(), "WBRectBottomP", int64_t(mh) * m_wbRect.bottom() / fh);
    }
    if (fw > 0 && fh > 0 && !m_aeRect.isNull()) {
        writeSetting(group.constData(), "ExpRectLeftP", int64_t(m_aeRect.left()) * 1000 / fw);
        writeSetting(group.constData(), "ExpRectTopP", int64_t(m_aeRect.top()) * 1000 / fh);
        writeSetting(group.constData(), "ExpRectRightP", int64_t(m_aeRect.right()) * 1000 / fw);
        writeSetting(group.constData(), "ExpRectBottomP", int64_t(m_aeRect.bottom()) * 1000 / fh);
    }
    saveParamsToSettings(m_entry.friendlyName);
}

void KvSCamera::onAuxRectChanged(QRect rect, eAuxRectType type)
{
    if (!m_device)
        return;
    switch (type) {
    case AuxRectWhiteBalance: {
        // The device takes this rectangle in its own orientation and in pixels of the largest
        // resolution, while the view's rectangle is kept as given. On a 1920 frame with 3840 as
        // the largest width, a left edge of 840 is sent as 1680.
        const QRect d = mirrored(rect);
        const int w = frameHeader.biWidth, h = frameHeader.biHeight;
        const int mw = m_largest.width(), mh = m_largest.height();
        if (w <= 0 || h <= 0 || mw <= 0 || mh <= 0)
            break;
        const int left = int(int64_t(mw) * d.left() / w);
        const int top = int(int64_t(mh) * d.top() / h);
        const int width = int(int64_t(d.right() - d.left()) * mw / w);
        const int height = int(int64_t(d.bottom() - d.top()) * mh / h);
        // Only a rectangle at least 2 pixels in each direction, and 32 short of the far borders,
        // is sent and kept. Otherwise m_wbRect still holds the last accepted one.
        if (left <= mw - 32 && width >= 2 && width <= mw - 32 && top <= mh - 32 && height >= 2 &&
            height <= mh - 32) {
            m_device->setWbRect(QRectF(left, top, width, height));
            m_wbRect = rect;
        } else {
            emit auxRectChanged(); // the view draws the kept rectangle again
        }
        break;
    }
    case AuxRectAutoExposure:
        m_aeRect = rect;
        // Sent in frame pixels, mirrored but not scaled, unlike white balance.
        m_device->setAeRect(mirrored(rect));
        break;
    case AuxRectAutoFocus:
        // Kept for display only; the device is told a zone number through onAfRectChanged.
        m_afRect = rect;
        break;
    case AuxRectSaveRoi:
    case AuxRectPredict:
        KvCamera::onAuxRectChanged(rect, type);
        break;
    default:
        break;
    }
}

// The shown white-balance rectangle stays in the view's orientation: only what is
// sent to the device is mirrored, so refreshes never move it.
void KvSCamera::refreshAuxRects()
{
    if (!m_device)
        return;
    // The device is the source for the exposure rectangle and the focus zone, so both are read
    // back and turned into the view's orientation.
    m_aeRect = mirrored(m_device->getAeRect());
    if (currentParams[ParamAfZone].valid && m_zoneColumns > 0 && m_zoneRows > 0)
        m_afRect = mirrored(zoneRect(m_zoneColumns, m_zoneRows, frameHeader.biWidth,
                                     frameHeader.biHeight, m_device->getAfZone()));
    emit auxRectChanged();
}

// Turns a point in the view into a focus zone, in focus mode 1 only. The cell is found in view
// orientation and then counted from the opposite side for each active flip. On a 16 x 9 grid over
// 1920 x 1080, point (250, 130) lies in column 2, row 1: zone 18, or zone 29 with a horizontal
// flip.
void KvSCamera::onAfRectChanged(QPointF point)
{
    if (!m_device || m_zoneColumns <= 0 || m_zoneRows <= 0 || currentParams[ParamAfMode].value != 1)
        return;
    const QSize frame = m_device->frameSize();
    const int w = frame.width(), h = frame.height();
    // Points on the far border belong to no cell.
    if (w <= 0 || h <= 0 || point.x() < 0 || point.y() < 0 || point.x() >= w || point.y() >= h)
        return;
    const int cellW = ceilDiv(w, m_zoneColumns), cellH = ceilDiv(h, m_zoneRows);
    const int col = std::min(int(point.x() / cellW), m_zoneColumns - 1);
    const int row = std::min(int(point.y() / cellH), m_zoneRows - 1);
    const bool vflip = currentParams[ParamVFlip].value != 0;
    const bool hflip = currentParams[ParamHFlip].value != 0;
    const int zone = (vflip ? m_zoneRows - 1 - row : row) * m_zoneColumns +
                     (hflip ? m_zoneColumns - 1 - col : col);
    // A click inside the current zone sends nothing to the device.
    if (zone == currentParams[ParamAfZone].value)
        return;
    m_afRect = QRect(col * cellW, row * cellH, cellW, cellH);
    onAfZoneChanged(zone);
    emit auxRectChanged();
}

// ---- resolution, panels, recording ---------------------------------------------------

void KvSCamera::readResolutions()
{
    if (!m_device)
        return;
    resolutions.clear();
    for (const QSize &s : m_device->resolutions()) {
        resolutions.append({s.width(), s.height()});
        // Largest means largest area, computed in 64 bits. The test for a negative width is needed
        // because the initial -1 x -1 has an area of 1, which a tiny or empty first size would not
        // exceed.
        if (int64_t(s.width()) * s.height() > int64_t(m_largest.width()) * m_largest.height() ||
            m_largest.width() < 0)
            m_largest = s;
    }
}

void KvSCamera::onCurPreviewResIndexChanged(int index)
{
    if (!m_device || index < 0)
        return;
    currentParams[ParamResPre].value = index;
    currentParams[ParamResSnap].value = index;
    const int oldW = frameHeader.biWidth, oldH = frameHeader.biHeight;
    {
        // Frames are refused while the device restarts, and the lock is released before the call,
        // for the same reason as in close().
        std::lock_guard<std::mutex> lock(m_frameMutex);
        m_accepting = false;
    }
    const bool restarted = m_device->changeResolution(index);
    // Read whether or not the restart worked, so the header and buffers match what the device now
    // reports.
    const QSize size = m_device->frameSize();
    frameHeader.biWidth = size.width();
    frameHeader.biHeight = size.height();
    sizeFrameBuffers(size.width(), size.height());
    frameCount = 0;
    m_streamFrames = 0;
    const int nw = size.width(), nh = size.height();
    if (oldW > 0 && oldH > 0 && !m_wbRect.isNull()) {
        // Keeps the rectangle on the same part of the picture: going from 1920 to 960 wide, left
        // 840 and width 240 become 420 and 120, so the inclusive right edge is 539. It is not sent
        // again, as the device got it in pixels of the largest size.
        const int left = int(int64_t(m_wbRect.left()) * nw / oldW);
        const int top = int(int64_t(m_wbRect.top()) * nh / oldH);
        const int right = int(int64_t(m_wbRect.width()) * nw / oldW) + left - 1;
        const int bottom = int(int64_t(m_wbRect.height()) * nh / oldH) + top - 1;
        m_wbRect = QRect(QPoint(left, top), QPoint(right, bottom));
    }
    refreshAuxRects();
    if (!restarted) {
        emit sendEvent(EventError, 1);
        return;
    }
    emit sendEvent(EventStreamStarted, 0);
}

void KvSCamera::onPanelHideStatusChanged(int panel)
{
    if (!m_device)
        return;
    if (panel == 1 || panel == 2 || panel == 13 || panel == 14 || panel == 15)
        refreshAuxRects();
    // Repeats the last polled feedback, since onMonitor emits it only while auto focus is on.
    if (panel == 13)
        emit afFeedback(m_afFeedback);
}

void KvSCamera::onRecordVideoClicked(bool)
{
    if (!m_device)
        return;
    const QSize size = m_device->frameSize();
    // The recorder is given the device's current frame size; the frames themselves reach it from
    // onImageCome on the streaming thread.
    startRecording(size.width(), size.height());
    emit sendEvent(EventPanelRefresh, 0);
}

void KvSCamera::onCaptureImageClicked(bool)
{
    // Only marks the request; deliverFrame passes frames to the capture sink.
    if (m_device)
        capturePending = true;
}

void KvSCamera::onSliderPressed()
{
    sliderPressed = true;
}

void KvSCamera::onSliderReleased()
{
    sliderPressed = false;
}

// Announces the defaults as events and changes neither the device nor the kept values itself. The
// automatic state goes first and decides what follows: time and gain when the default is manual,
// otherwise the exposure target. Entries without a valid default are skipped.
void KvSCamera::onExpDftClicked(bool)
{
    if (!m_device)
        return;
    const CameraParamBlock &d = defaultParams;
    if (d[ParamAexp].valid) {
        emit sendEvent(EventAutoExposure, int(d[ParamAexp].value));
        if (d[ParamAexp].value == 0) {
            if (d[ParamExpTime].valid)
                emit sendEvent(EventExposureTime, int(d[ParamExpTime].value));
            if (d[ParamExpGain].valid)
                emit sendEvent(EventGain, int(d[ParamExpGain].value));
        } else if (d[ParamExpTgt].valid) {
            emit sendEvent(EventExposureTarget, int(d[ParamExpTgt].value));
        }
    }
    emit sendEvent(EventPanelRefresh, 1);
}
