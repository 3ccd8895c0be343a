/*
 * Streams frames and handles camera controls on one V4L2 node. bindSource() opens the node, makes
 * the wake pipe and collects extension units. caps() fills the list that setFormat() indexes,
 * renderPreview() stores the sink, and run() maps buffers and starts the thread that feeds it.
 * stop() joins that thread before the buffers go, and unbindSource() does so before closing the
 * node. Properties are looked up in the v4l2map table, while nodeProperty() addresses an extension
 * unit directly.
 */
#include "platform/capture/v4l2capturedevice.h"

#include <QFile>

#include <linux/usb/video.h>
#include <linux/uvcvideo.h>
#include <linux/videodev2.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

constexpr unsigned bufferCount = 4;

// Reads the errno of the ioctl that just failed, so nothing that may change errno can come in
// between. V4L2 answers an unknown control or request with EINVAL or ENOTTY, hence "not
// implemented".
SdkResult fromErrno()
{
    return errno == EINVAL || errno == ENOTTY ? E_NOTIMPL : E_FAIL;
}

} // namespace

V4l2CaptureDevice::V4l2CaptureDevice(const QString &node, const QString &usbPath)
    : m_node(node), m_usbPath(usbPath)
{
}

// Destroying a joinable std::thread ends the program, so streaming has to stop before the members
// go.
V4l2CaptureDevice::~V4l2CaptureDevice()
{
    unbindSource();
}

int V4l2CaptureDevice::xioctl(unsigned long request, void *arg) const
{
    int r;
    // A signal can interrupt the call, so EINTR is retried; other errors return with errno intact
    // for fromErrno().
    do {
        r = ioctl(m_fd, request, arg);
    } while (r < 0 && errno == EINTR);
    return r;
}

SdkResult V4l2CaptureDevice::bindSource()
{
    if (m_fd >= 0)
        return S_OK;
    // O_NONBLOCK makes VIDIOC_DQBUF return at once when no frame is ready, so the stream thread
    // waits in poll(), where the wake pipe can reach it.
    m_fd = ::open(QFile::encodeName(m_node).constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (m_fd < 0)
        return E_ACCESSDENIED;
    v4l2_capability cap{};
    // capabilities covers the whole device and device_caps just this node, so the second is used
    // when the driver fills it.
    const uint32_t need = V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING;
    if (xioctl(VIDIOC_QUERYCAP, &cap) < 0 ||
        ((cap.capabilities & V4L2_CAP_DEVICE_CAPS ? cap.device_caps : cap.capabilities) & need) !=
            need) {
        ::close(m_fd);
        m_fd = -1;
        return E_FAIL;
    }
    if (pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) < 0) {
        ::close(m_fd);
        m_fd = -1;
        return E_FAIL;
    }
    // Descriptors are optional: with no path or an unreadable file, binding still succeeds,
    // m_units stays empty and hasKsControl() answers false.
    if (!m_usbPath.isEmpty()) {
        QFile f(m_usbPath + QStringLiteral("/descriptors"));
        if (f.open(QIODevice::ReadOnly)) {
            // The controls unit first, then the registers unit, whatever their order.
            const auto all = v4l2map::extensionUnits(f.read(65536));
            // The position in m_units is the node id nodeProperty() takes, so callers depend on
            // this order.
            for (const QUuid &wanted : {controlsUnitSet(), registersUnitSet()})
                for (const auto &u : all)
                    if (u.guid == wanted)
                        m_units.push_back(u);
        }
    }
    return S_OK;
}

void V4l2CaptureDevice::unbindSource()
{
    // Comes before the close because stopping the stream sends ioctls through m_fd.
    teardown();
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    for (int &w : m_wake) {
        if (w >= 0)
            ::close(w);
        // Back to -1 so that a repeated call, such as the destructor's, cannot close a number
        // since given to another file.
        w = -1;
    }
    m_units.clear();
}

// The set is not examined; getRange() tells control by control what the camera has.
bool V4l2CaptureDevice::hasPropSet(PropSet)
{
    return m_fd >= 0;
}

std::optional<std::vector<MediaCap>> V4l2CaptureDevice::caps()
{
    if (m_fd < 0)
        return std::nullopt;
    m_caps.clear();
    for (uint32_t i = 0;; ++i) {
        v4l2_fmtdesc desc{};
        desc.index = i;
        desc.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        // The driver ends the list with an error; the limit on i stops the loop if it never does.
        if (xioctl(VIDIOC_ENUM_FMT, &desc) < 0 || i > 64)
            break;
        for (uint32_t j = 0; j < 256; ++j) {
            v4l2_frmsizeenum size{};
            size.index = j;
            size.pixel_format = desc.pixelformat;
            // A format with stepwise or continuous sizes leaves the loop here and adds no entry.
            if (xioctl(VIDIOC_ENUM_FRAMESIZES, &size) < 0 ||
                size.type != V4L2_FRMSIZE_TYPE_DISCRETE)
                break;
            const uint32_t subtype = v4l2map::subtypeFor(desc.pixelformat);
            m_caps.push_back({true, subtype, FormatBlock::VideoInfo, int32_t(size.discrete.width),
                              int32_t(size.discrete.height), subtype});
        }
    }
    return m_caps;
}

std::optional<MediaCap> V4l2CaptureDevice::currentFormat()
{
    if (m_fd < 0)
        return std::nullopt;
    v4l2_format f{};
    f.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (xioctl(VIDIOC_G_FMT, &f) < 0)
        return std::nullopt;
    const uint32_t subtype = v4l2map::subtypeFor(f.fmt.pix.pixelformat);
    return MediaCap{true,
                    subtype,
                    FormatBlock::VideoInfo,
                    int32_t(f.fmt.pix.width),
                    int32_t(f.fmt.pix.height),
                    subtype};
}

SdkResult V4l2CaptureDevice::setFormat(size_t capIndex)
{
    // The index refers to the list of the latest caps() call. The thread stays joinable even after
    // its loop has ended by itself, so stop() must come before a format change.
    if (m_fd < 0 || capIndex >= m_caps.size() || m_thread.joinable())
        return E_INVALIDARG;
    const MediaCap &cap = m_caps[capIndex];
    v4l2_format f{};
    f.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    f.fmt.pix.width = uint32_t(cap.width);
    f.fmt.pix.height = uint32_t(std::abs(cap.height));
    f.fmt.pix.pixelformat = v4l2map::pixelFormatFor(cap.subtype);
    f.fmt.pix.field = V4L2_FIELD_ANY;
    // The driver may adjust the size or format and still report success, which is why run() reads
    // the format back.
    return xioctl(VIDIOC_S_FMT, &f) < 0 ? fromErrno() : S_OK;
}

SdkResult V4l2CaptureDevice::renderPreview(uint32_t grabberSubtype, SampleSink sink)
{
    if (m_fd < 0)
        return E_FAIL;
    const auto format = currentFormat();
    if (!format)
        return E_FAIL;
    // Uncompressed frames are converted here; only YUYV is.
    if (grabberSubtype == FourccRgb24 && format->subtype != FourccYuy2)
        return E_NOTIMPL;
    m_grabber = grabberSubtype;
    m_sink = std::move(sink);
    return S_OK;
}

SdkResult V4l2CaptureDevice::run()
{
    if (m_fd < 0 || !m_sink)
        return E_FAIL;
    if (m_thread.joinable())
        return S_OK;
    v4l2_format f{};
    f.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (xioctl(VIDIOC_G_FMT, &f) < 0)
        return E_FAIL;
    m_width = int(f.fmt.pix.width);
    m_height = int(f.fmt.pix.height);
    // When the driver gives no row length, two bytes a pixel are assumed, as in YUYV: 640 pixels
    // make 1280 bytes.
    m_stride = int(f.fmt.pix.bytesperline ? f.fmt.pix.bytesperline : f.fmt.pix.width * 2);
    m_pixelFormat = f.fmt.pix.pixelformat;
    v4l2_requestbuffers req{};
    req.count = bufferCount;
    req.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    req.memory = V4L2_MEMORY_MMAP;
    // The driver may grant another number of buffers than asked and writes it into req.count,
    // which bounds the loop below.
    if (xioctl(VIDIOC_REQBUFS, &req) < 0 || req.count == 0)
        return E_FAIL;
    for (uint32_t i = 0; i < req.count; ++i) {
        v4l2_buffer b{};
        b.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        b.memory = V4L2_MEMORY_MMAP;
        b.index = i;
        if (xioctl(VIDIOC_QUERYBUF, &b) < 0) {
            releaseBuffers();
            return E_FAIL;
        }
        void *p = mmap(nullptr, b.length, PROT_READ | PROT_WRITE, MAP_SHARED, m_fd, b.m.offset);
        if (p == MAP_FAILED) {
            releaseBuffers();
            return E_FAIL;
        }
        m_buffers.push_back({p, b.length});
        // Buffers are queued before streaming starts so that the driver has somewhere to put the
        // first frame. On failure releaseBuffers() unmaps those already in m_buffers.
        if (xioctl(VIDIOC_QBUF, &b) < 0) {
            releaseBuffers();
            return E_FAIL;
        }
    }
    int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (xioctl(VIDIOC_STREAMON, &type) < 0) {
        releaseBuffers();
        return E_FAIL;
    }
    // Cleared before the thread starts, or the loop could see the value left by the last stop()
    // and end at once.
    m_stopping = false;
    m_thread = std::thread(&V4l2CaptureDevice::streamLoop, this);
    return S_OK;
}

// Runs on m_thread, and so does the sink. The sink must not call stop(), which would make the
// thread join itself.
void V4l2CaptureDevice::streamLoop()
{
    // DIB rows are padded to 4 bytes: 642 pixels need 1926 bytes and take (15408 + 31) >> 3 =
    // 1929, cut to 1928.
    const size_t frameBytes = size_t(((m_width * 24 + 31) >> 3) & ~3) * size_t(m_height);
    if (m_grabber == FourccRgb24)
        m_converted.assign(frameBytes, 0);
    while (!m_stopping) {
        pollfd fds[2] = {{m_fd, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        if (poll(fds, 2, 1000) < 0 && errno != EINTR)
            break;
        if (m_stopping || (fds[1].revents & POLLIN))
            break;
        if (fds[0].revents & (POLLERR | POLLHUP))
            break; // unplugged
        // Reached after a timeout or an interrupted poll(), where revents is still zero.
        if (!(fds[0].revents & POLLIN))
            continue;
        v4l2_buffer b{};
        b.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        b.memory = V4L2_MEMORY_MMAP;
        if (xioctl(VIDIOC_DQBUF, &b) < 0)
            continue;
        // A frame flagged as faulty is not delivered, but its buffer is queued again below;
        // otherwise the driver would run out of buffers.
        if (b.index < m_buffers.size() && !(b.flags & V4L2_BUF_FLAG_ERROR)) {
            const auto *data = static_cast<const uint8_t *>(m_buffers[b.index].start);
            const size_t used = std::min<size_t>(b.bytesused, m_buffers[b.index].length);
            if (m_grabber == FourccRgb24) {
                // The converter reads whole rows and is not told the buffer's size, so a short
                // frame is dropped. At 640x480 with a 1280-byte stride, 614400 bytes are needed.
                if (used >= size_t(m_stride) * size_t(m_height)) {
                    v4l2map::yuyvToBgrDib(data, m_stride, m_converted.data(), m_width, m_height);
                    m_sink(m_converted.data(), m_converted.size());
                }
            } else {
                // The sink gets the mapped buffer itself, valid until it returns; after that the
                // driver may refill it.
                m_sink(data, used);
            }
        }
        xioctl(VIDIOC_QBUF, &b);
    }
}

void V4l2CaptureDevice::stop()
{
    if (!m_thread.joinable())
        return;
    // Set before the byte is written, so the woken thread finds the flag already true.
    m_stopping = true;
    const char byte = 1;
    (void)!write(m_wake[1], &byte, 1);
    // The thread reads the mapped buffers, so it has to end before they are released.
    m_thread.join();
    char drain[16];
    // Empties the pipe, or a leftover byte would end the next run() at once. The read end is
    // non-blocking, so the loop stops when nothing is left.
    while (read(m_wake[0], drain, sizeof(drain)) > 0) {
    }
    int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    xioctl(VIDIOC_STREAMOFF, &type);
    releaseBuffers();
}

// Unmaps first, since a driver may refuse to free buffers that are still mapped. The request with
// a count of 0 then frees them, which also lets the format be changed.
void V4l2CaptureDevice::releaseBuffers()
{
    for (const Buffer &b : m_buffers)
        munmap(b.start, b.length);
    m_buffers.clear();
    if (m_fd >= 0) {
        v4l2_requestbuffers req{};
        req.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        req.memory = V4L2_MEMORY_MMAP;
        xioctl(VIDIOC_REQBUFS, &req);
    }
}

void V4l2CaptureDevice::teardown()
{
    stop();
    // Cleared after the join, as the loop calls the sink without testing it; run() then fails
    // until renderPreview() is called again.
    m_sink = nullptr;
}

SdkResult V4l2CaptureDevice::getRange(PropSet set, int32_t id, PropRange &range)
{
    const auto control = v4l2map::controlFor(set, id);
    if (!control || m_fd < 0)
        return E_NOTIMPL;
    v4l2_queryctrl q{};
    q.id = control->cid;
    if (xioctl(VIDIOC_QUERYCTRL, &q) < 0 || (q.flags & V4L2_CTRL_FLAG_DISABLED))
        return E_NOTIMPL;
    // Exposure limits become log2 seconds: 3 to 2047 units of 100 us give -12 to -2.
    range.min = v4l2map::fromV4l2(control->conversion, q.minimum);
    range.max = v4l2map::fromV4l2(control->conversion, q.maximum);
    range.step = q.step;
    range.def = v4l2map::fromV4l2(control->conversion, q.default_value);
    range.caps = PropFlagManual;
    if (control->autoCid) {
        v4l2_queryctrl a{};
        a.id = control->autoCid;
        // Automatic mode is offered only if this camera really has the switch, not just because
        // the table names one.
        if (xioctl(VIDIOC_QUERYCTRL, &a) == 0 && !(a.flags & V4L2_CTRL_FLAG_DISABLED))
            range.caps |= PropFlagAuto;
    }
    return S_OK;
}

SdkResult V4l2CaptureDevice::get(PropSet set, int32_t id, int32_t &value, int32_t &flags)
{
    const auto control = v4l2map::controlFor(set, id);
    if (!control || m_fd < 0)
        return E_NOTIMPL;
    v4l2_control c{control->cid, 0};
    if (xioctl(VIDIOC_G_CTRL, &c) < 0)
        return fromErrno();
    value = v4l2map::fromV4l2(control->conversion, c.value);
    flags = PropFlagManual;
    if (control->autoCid) {
        v4l2_control a{control->autoCid, 0};
        // The exposure switch is a menu in which manual is not zero, so it cannot be tested like
        // the on/off switches. An unreadable switch counts as manual.
        const bool isAuto =
            xioctl(VIDIOC_G_CTRL, &a) == 0 &&
            (control->autoCid == V4L2_CID_EXPOSURE_AUTO ? a.value != V4L2_EXPOSURE_MANUAL
                                                        : a.value != 0);
        if (isAuto)
            flags = PropFlagAuto;
    }
    return S_OK;
}

SdkResult V4l2CaptureDevice::set(PropSet set, int32_t id, int32_t value, int32_t flags)
{
    const auto control = v4l2map::controlFor(set, id);
    if (!control || m_fd < 0)
        return E_NOTIMPL;
    // The switch goes first because a camera may refuse a manual value while automatic mode is on.
    // PropFlagNone leaves the mode alone and writes just the value.
    if (control->autoCid && flags != PropFlagNone) {
        const bool on = flags == PropFlagAuto;
        v4l2_control a{control->autoCid, 0};
        if (control->autoCid == V4L2_CID_EXPOSURE_AUTO)
            a.value = on ? V4L2_EXPOSURE_APERTURE_PRIORITY : V4L2_EXPOSURE_MANUAL;
        else
            a.value = on ? 1 : 0;
        xioctl(VIDIOC_S_CTRL, &a);
        if (on)
            return S_OK; // the value is the camera's own while automatic
    }
    v4l2_control c{control->cid, v4l2map::toV4l2(control->conversion, value)};
    return xioctl(VIDIOC_S_CTRL, &c) < 0 ? fromErrno() : S_OK;
}

std::optional<std::vector<QUuid>> V4l2CaptureDevice::topologyNodeTypes()
{
    if (m_fd < 0 || m_units.empty())
        return std::nullopt;
    // All units report the same type, so callers tell them apart by index, the nodeId of
    // nodeProperty().
    return std::vector<QUuid>(m_units.size(), nodeTypeDevSpecific());
}

bool V4l2CaptureDevice::hasKsControl()
{
    return m_fd >= 0 && !m_units.empty();
}

SdkResult V4l2CaptureDevice::nodeProperty(const QUuid &, uint32_t selector, bool isSet,
                                          uint32_t nodeId, uint8_t *data, uint32_t length,
                                          uint32_t &bytesReturned)
{
    bytesReturned = 0;
    // The length has to fit the 16-bit size field of the query; a larger one would be cut
    // silently.
    if (m_fd < 0 || nodeId >= m_units.size() || length > 0xFFFF)
        return E_INVALIDARG;
    uvc_xu_control_query q{};
    q.unit = uint8_t(m_units[nodeId].unitId);
    q.selector = uint8_t(selector);
    q.query = isSet ? UVC_SET_CUR : UVC_GET_CUR;
    q.size = uint16_t(length);
    q.data = data;
    if (xioctl(UVCIOC_CTRL_QUERY, &q) < 0)
        return fromErrno();
    // The driver transfers exactly the control's length or refuses.
    bytesReturned = length;
    return S_OK;
}

void V4l2CaptureDevice::pause(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms < 0 ? 0 : ms));
}
