#pragma once

#include "platform/capture/capturetypes.h"

#include <QByteArray>
#include <QString>
#include <QUuid>

#include <cstdint>
#include <optional>
#include <vector>

// The pure pieces of the V4L2 side of the capture port: which V4L2 control stands
// for a camera-control or video-processing property and how its value converts,
// V4L2 pixel formats as capture subtypes, the video-class extension units in a
// device's USB descriptors, display names from the sysfs tree, and the YUYV to
// bottom-up BGR conversion of uncompressed frames.
namespace v4l2map {

// How a property's value converts to the V4L2 control's.
enum class Conversion
{
    Same,
    Log2SecondsTo100us, // exposure: log2 seconds <-> 100 us units
};

struct Control
{
    PropSet set;
    int32_t id;
    uint32_t cid;     // the V4L2 control
    uint32_t autoCid; // its automatic switch, 0 when none
    Conversion conversion;
};

// The control of a property; none for the properties V4L2 does not carry (roll,
// the digital multipliers, the white-balance component).
std::optional<Control> controlFor(PropSet set, int32_t id);
const std::vector<Control> &controlTable();

int32_t toV4l2(Conversion c, int32_t value);
int32_t fromV4l2(Conversion c, int32_t value);

// A V4L2 pixel format as a capture subtype (MJPG, H264 and YUYV by their capture
// names, other codes unchanged).
uint32_t subtypeFor(uint32_t pixelFormat);
uint32_t pixelFormatFor(uint32_t subtype);

// One extension unit of a VideoControl interface: its unit id and code.
struct ExtensionUnit
{
    int unitId;
    QUuid guid;
};
// The extension units of a device's USB descriptors (the sysfs "descriptors"
// file), in descriptor order; malformed descriptors end the walk.
std::vector<ExtensionUnit> extensionUnits(const QByteArray &descriptors);

// A capture node of the sysfs tree and what names it.
struct NodeInfo
{
    QString node;        // "/dev/video0" under the dev root
    QString card;        // the node's name
    uint16_t vendor = 0; // 0 when the node belongs to no USB device
    uint16_t product = 0;
    QString usbPath; // sysfs folder of the USB device
    QString busId;   // e.g. "1-2.3"
};
// Every video4linux node of the tree, sorted by node number.
std::vector<NodeInfo> sysfsNodes(const QString &sysRoot, const QString &devRoot);
// "v4l2:<node>#usb-<bus>#vid_xxxx&pid_yyyy" for USB nodes, and a software name
// ("@device:sw:v4l2:<node>") for the others.
QString displayName(const NodeInfo &info);
// The node of a display name of this port, empty for another name.
QString nodeOf(const QString &displayName);

// Packed YUYV (4:2:2, limited range) to 24-bit bottom-up BGR rows padded to 4
// bytes; width even, srcStride bytes a source row.
void yuyvToBgrDib(const uint8_t *src, int srcStride, uint8_t *dst, int width, int height);

} // namespace v4l2map
