/*
 * Translates between V4L2 and the capture types, without opening a video node. Property calls find
 * their control with controlFor() and pass values through toV4l2() or fromV4l2(). For naming,
 * sysfsNodes() gathers what displayName() puts together and nodeOf() takes apart. extensionUnits()
 * parses raw USB descriptors, and yuyvToBgrDib() turns a frame into a bottom-up picture.
 */
#include "platform/capture/v4l2mapping.h"

#include "platform/capture/reversedrows.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <linux/videodev2.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace v4l2map {

namespace {

constexpr PropSet CC = PropSet::CameraControl;
constexpr PropSet VPA = PropSet::VideoProcAmp;

// A file that cannot be opened reads as empty, so callers see no difference between missing and
// empty.
QByteArray readSmall(const QString &path, qint64 limit = 4096)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.read(limit);
}

QString readText(const QString &path)
{
    return QString::fromUtf8(readSmall(path, 256)).trimmed();
}

} // namespace

// Each row gives the property set and id, the V4L2 control, its automatic switch or 0, and the
// conversion. An id without a row ends as E_NOTIMPL in the device's property calls.
const std::vector<Control> &controlTable()
{
    static const std::vector<Control> table = {
        {CC, 3, V4L2_CID_ZOOM_ABSOLUTE, 0, Conversion::Same},
        {CC, 4, V4L2_CID_EXPOSURE_ABSOLUTE, V4L2_CID_EXPOSURE_AUTO, Conversion::Log2SecondsTo100us},
        {CC, 6, V4L2_CID_FOCUS_ABSOLUTE, V4L2_CID_FOCUS_AUTO, Conversion::Same},
        {VPA, 0, V4L2_CID_BRIGHTNESS, 0, Conversion::Same},
        {VPA, 1, V4L2_CID_CONTRAST, 0, Conversion::Same},
        {VPA, 2, V4L2_CID_HUE, V4L2_CID_HUE_AUTO, Conversion::Same},
        {VPA, 3, V4L2_CID_SATURATION, 0, Conversion::Same},
        {VPA, 4, V4L2_CID_SHARPNESS, 0, Conversion::Same},
        {VPA, 5, V4L2_CID_GAMMA, 0, Conversion::Same},
        {VPA, 7, V4L2_CID_WHITE_BALANCE_TEMPERATURE, V4L2_CID_AUTO_WHITE_BALANCE, Conversion::Same},
        {VPA, 8, V4L2_CID_BACKLIGHT_COMPENSATION, 0, Conversion::Same},
        {VPA, 9, V4L2_CID_GAIN, 0, Conversion::Same},
        {VPA, 13, V4L2_CID_POWER_LINE_FREQUENCY, 0, Conversion::Same},
    };
    return table;
}

std::optional<Control> controlFor(PropSet set, int32_t id)
{
    for (const Control &c : controlTable())
        if (c.set == set && c.id == id)
            return c;
    return std::nullopt;
}

int32_t toV4l2(Conversion c, int32_t value)
{
    if (c != Conversion::Log2SecondsTo100us)
        return value;
    // -3 means 1/8 second, so 0.125 * 10000 = 1250 units. The exponent is clamped first, and the
    // result is then kept within 1 and INT32_MAX: -14 gives 0.61, rounded to 1, while 20 would
    // overflow int32_t.
    const double units = std::round(std::pow(2.0, std::clamp(value, -30, 20)) * 10000.0);
    return int32_t(std::clamp(units, 1.0, double(INT32_MAX)));
}

int32_t fromV4l2(Conversion c, int32_t value)
{
    if (c != Conversion::Log2SecondsTo100us)
        return value;
    // Rounds to the nearest whole exponent: 156 units are 0.0156 s, about -6.002, so -6. Values
    // below 1 count as 1, as the logarithm of zero is not finite; the lowest result is thus -13.
    return int32_t(std::lround(std::log2(std::max(value, 1) / 10000.0)));
}

uint32_t subtypeFor(uint32_t pixelFormat)
{
    switch (pixelFormat) {
    // Both JPEG codes share one subtype, so the mapping is not one to one; pixelFormatFor() picks
    // MJPEG.
    case V4L2_PIX_FMT_MJPEG:
    case V4L2_PIX_FMT_JPEG:
        return FourccMjpg;
    case V4L2_PIX_FMT_H264:
        return FourccH264;
    case V4L2_PIX_FMT_YUYV:
        return FourccYuy2;
    default:
        return pixelFormat;
    }
}

uint32_t pixelFormatFor(uint32_t subtype)
{
    switch (subtype) {
    case FourccMjpg:
        return V4L2_PIX_FMT_MJPEG;
    case FourccH264:
        return V4L2_PIX_FMT_H264;
    case FourccYuy2:
        return V4L2_PIX_FMT_YUYV;
    default:
        return subtype;
    }
}

std::vector<ExtensionUnit> extensionUnits(const QByteArray &descriptors)
{
    std::vector<ExtensionUnit> units;
    const auto *p = reinterpret_cast<const uint8_t *>(descriptors.constData());
    const int n = descriptors.size();
    bool inVideoControl = false;
    for (int i = 0; i + 2 <= n;) {
        const int length = p[i];
        // Each descriptor starts with its length and type. A length below 2 could not cover these
        // two bytes, and 0 would keep the walk in place for ever; one past the end would read
        // outside the data.
        if (length < 2 || i + length > n)
            break;
        const int type = p[i + 1];
        if (type == 0x04 && length >= 9) // interface: class video (14), subclass control (1)
            inVideoControl = p[i + 5] == 0x0E && p[i + 6] == 0x01;
        // The same type and subtype numbers mean something else under a streaming interface, hence
        // the flag. 20 bytes cover the 4-byte head, with the unit id at offset 3, and the 16-byte
        // code.
        if (inVideoControl && type == 0x24 && length >= 20 && p[i + 2] == 0x06) {
            const uint8_t *g = p + i + 4;
            // The first three fields of the code are little-endian and the last eight bytes stand
            // as they are: 01 02 03 04 becomes 0x04030201.
            const uint32_t d1 =
                uint32_t(g[0]) | uint32_t(g[1]) << 8 | uint32_t(g[2]) << 16 | uint32_t(g[3]) << 24;
            const uint16_t d2 = uint16_t(g[4] | g[5] << 8);
            const uint16_t d3 = uint16_t(g[6] | g[7] << 8);
            units.push_back({p[i + 3], QUuid(d1, d2, d3, g[8], g[9], g[10], g[11], g[12], g[13],
                                             g[14], g[15])});
        }
        i += length;
    }
    return units;
}

std::vector<NodeInfo> sysfsNodes(const QString &sysRoot, const QString &devRoot)
{
    std::vector<NodeInfo> nodes;
    const QDir classDir(sysRoot + QStringLiteral("/class/video4linux"));
    static const QRegularExpression videoName(QStringLiteral("^video(\\d+)$"));
    QList<QPair<int, QString>> found;
    for (const QString &entry :
         classDir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System)) {
        const auto m = videoName.match(entry);
        if (m.hasMatch())
            found.append({m.captured(1).toInt(), entry});
    }
    // Sorts by number, since by name video10 would come before video2.
    std::sort(found.begin(), found.end());
    for (const auto &f : qAsConst(found)) {
        NodeInfo info;
        const QString dir = classDir.filePath(f.second);
        info.node = devRoot + QLatin1Char('/') + f.second;
        info.card = readText(dir + QStringLiteral("/name"));
        // Up from the node's device to the USB device that has the ids.
        QString at = QFileInfo(dir + QStringLiteral("/device")).canonicalFilePath();
        // The link usually leads to a USB interface folder, whose parent holds the ids. A missing
        // link gives an empty path and skips the loop, leaving vendor and product 0.
        for (int depth = 0; !at.isEmpty() && depth < 8; ++depth) {
            if (QFileInfo::exists(at + QStringLiteral("/idVendor"))) {
                bool okV = false, okP = false;
                const uint v = readText(at + QStringLiteral("/idVendor")).toUInt(&okV, 16);
                const uint p = readText(at + QStringLiteral("/idProduct")).toUInt(&okP, 16);
                if (okV && okP && v <= 0xFFFF && p <= 0xFFFF) {
                    info.vendor = uint16_t(v);
                    info.product = uint16_t(p);
                    info.usbPath = at;
                    info.busId = QFileInfo(at).fileName();
                }
                // Stops at the first folder with ids even if they cannot be parsed, so that a hub
                // further up is not taken for the camera.
                break;
            }
            const QString up = QFileInfo(at).path();
            // The root is its own parent, so the climb ends there.
            if (up == at)
                break;
            at = up;
        }
        nodes.push_back(info);
    }
    return nodes;
}

QString displayName(const NodeInfo &info)
{
    if (info.vendor == 0 && info.product == 0)
        return QStringLiteral("@device:sw:v4l2:") + info.node;
    // Ids are padded to four lower-case hex digits, 0x12 as 0012. openDevice() compares the whole
    // text, so a change here must keep equal devices giving equal names.
    return QString::asprintf("v4l2:%s#usb-%s#vid_%04x&pid_%04x", qPrintable(info.node),
                             qPrintable(info.busId), unsigned(info.vendor), unsigned(info.product));
}

QString nodeOf(const QString &displayName)
{
    if (!displayName.startsWith(QLatin1String("v4l2:")))
        return QString();
    const int hash = displayName.indexOf(QLatin1Char('#'));
    // In "v4l2:/dev/video0#usb-1-2.3" the # is at 16, so 11 characters from 5 on give
    // "/dev/video0". Without a # the rest is taken.
    return displayName.mid(5, hash < 0 ? -1 : hash - 5);
}

void yuyvToBgrDib(const uint8_t *src, int srcStride, uint8_t *dst, int width, int height)
{
    if (!src || !dst || width < 2 || height <= 0 || srcStride < width * 2)
        return;
    // YUYV pixels share colour in pairs, so an odd width is converted one pixel short while the
    // row length still follows the full width: 641 passes 640 pixels and 1924 bytes a row.
    const size_t row = size_t(((width * 24 + 31) >> 3) & ~3);
    // BT.601 limited range, vectorised; rows reversed on the way (bottom-up).
    convertRowsReversed(src, size_t(srcStride), CV_8UC2, dst, row, CV_8UC3, width & ~1, height,
                        cv::COLOR_YUV2BGR_YUYV);
}

} // namespace v4l2map
