/*
 * Lists the V4L2 capture nodes and makes devices for them. Both methods walk the sysfs tree afresh
 * through v4l2map and keep no list between calls, so a display name is the link from
 * listVideoInputs() to openDevice(). Listing opens each node briefly to ask what it can do.
 */
#include "platform/capture/v4l2captureport.h"

#include "platform/capture/v4l2capturedevice.h"
#include "platform/capture/v4l2mapping.h"

#include <QFile>

#include <linux/videodev2.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// Whether the node captures video with streaming I/O (metadata and output nodes
// of the same camera do not); its card name when it does.
std::optional<QString> captureCard(const QString &node)
{
    const int fd = ::open(QFile::encodeName(node).constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    v4l2_capability cap{};
    int r;
    do {
        r = ioctl(fd, VIDIOC_QUERYCAP, &cap);
    } while (r < 0 && errno == EINTR);
    ::close(fd);
    // Judged by the node's own capabilities where given, since those of the whole device would let
    // a metadata node pass.
    const uint32_t caps =
        cap.capabilities & V4L2_CAP_DEVICE_CAPS ? cap.device_caps : cap.capabilities;
    const uint32_t need = V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING;
    if (r < 0 || (caps & need) != need)
        return std::nullopt;
    // The length is bounded by the field, in case the name fills it without a terminating zero.
    return QString::fromUtf8(
        reinterpret_cast<const char *>(cap.card),
        int(strnlen(reinterpret_cast<const char *>(cap.card), sizeof(cap.card))));
}

} // namespace

const char *const V4l2CapturePort::namePrefix = "v4l2:";

V4l2CapturePort::V4l2CapturePort(const QString &sysRoot, const QString &devRoot)
    : m_sysRoot(sysRoot), m_devRoot(devRoot)
{
}

std::optional<std::vector<VideoInput>> V4l2CapturePort::listVideoInputs()
{
    std::vector<VideoInput> inputs;
    for (const v4l2map::NodeInfo &info : v4l2map::sysfsNodes(m_sysRoot, m_devRoot)) {
        const auto card = captureCard(info.node);
        if (!card)
            continue;
        inputs.push_back({v4l2map::displayName(info), card->isEmpty() ? info.card : *card});
    }
    return inputs;
}

std::unique_ptr<CaptureDevice> V4l2CapturePort::openDevice(const QString &displayName)
{
    const QString node = v4l2map::nodeOf(displayName);
    if (node.isEmpty())
        return nullptr;
    // The whole name must match, not just the node: after replugging, the same node may belong to
    // another camera. The device returned is not yet open; bindSource() does that.
    for (const v4l2map::NodeInfo &info : v4l2map::sysfsNodes(m_sysRoot, m_devRoot))
        if (info.node == node && v4l2map::displayName(info) == displayName)
            return std::make_unique<V4l2CaptureDevice>(info.node, info.usbPath);
    return nullptr;
}
