// The V4L2 side of the capture port without a device: the control and format
// tables, extension units from USB descriptors, display names from a fake sysfs
// tree, the YUYV conversion, and a machine without video devices.
#include "platform/capture/v4l2captureport.h"
#include "platform/capture/v4l2mapping.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <linux/videodev2.h>

namespace {

// Makes the parent directories first, so callers can name a file deep in a tree that does not
// exist yet. A failed open marks the test as failed but returns only from this helper, not from
// the calling test.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A VideoControl interface with one extension unit of the given code (in the
// descriptor's byte order) and unit id.
QByteArray videoControlWith(const QByteArray &guidBytes, int unitId, int interfaceClass = 0x0E)
{
    QByteArray d;
    // Standard 9-byte interface descriptor: the class byte sits at offset 5, followed by the
    // subclass, protocol and string index.
    d += QByteArray::fromHex("0904000001") + char(interfaceClass) + QByteArray::fromHex("010000");
    QByteArray xu = QByteArray::fromHex("1a2406") + char(unitId) + guidBytes +
                    QByteArray::fromHex("0801010203");
    // The length byte is set from the real size, here 3 + 1 + 16 + 5 = 25. USB descriptors are
    // chained by this byte, so a wrong value would misplace whatever is appended after the unit.
    xu[0] = char(xu.size());
    return d + xu;
}

const QByteArray controlsGuidBytes = QByteArray::fromHex("c385b80fc268474590f78f47579d95fc");
const QByteArray registersGuidBytes = QByteArray::fromHex("820661637050ab49b8ccb3855e8d221d");

} // namespace

class TestV4l2Port : public QObject
{
    Q_OBJECT

private slots:
    // The set travels as int and is cast back in controls(). A cid of 0 marks a property that must
    // have no V4L2 control.
    void controls_data()
    {
        QTest::addColumn<int>("set");
        QTest::addColumn<int>("id");
        QTest::addColumn<uint>("cid");
        QTest::newRow("exposure") << int(PropSet::CameraControl) << 4
                                  << uint(V4L2_CID_EXPOSURE_ABSOLUTE);
        QTest::newRow("focus") << int(PropSet::CameraControl) << 6 << uint(V4L2_CID_FOCUS_ABSOLUTE);
        QTest::newRow("roll is not carried") << int(PropSet::CameraControl) << 2 << 0u;
        QTest::newRow("gain") << int(PropSet::VideoProcAmp) << 9 << uint(V4L2_CID_GAIN);
        QTest::newRow("colour temperature")
            << int(PropSet::VideoProcAmp) << 7 << uint(V4L2_CID_WHITE_BALANCE_TEMPERATURE);
        QTest::newRow("mains") << int(PropSet::VideoProcAmp) << 13
                               << uint(V4L2_CID_POWER_LINE_FREQUENCY);
        QTest::newRow("digital multiplier is not carried")
            << int(PropSet::VideoProcAmp) << 10 << 0u;
        QTest::newRow("white-balance component is not carried")
            << int(PropSet::VideoProcAmp) << 12 << 0u;
    }

    void controls()
    {
        QFETCH(int, set);
        QFETCH(int, id);
        QFETCH(uint, cid);
        const auto c = v4l2map::controlFor(PropSet(set), id);
        // A missing mapping is read as 0, which lets the "not carried" rows share this one
        // comparison.
        QCOMPARE(c ? c->cid : 0u, cid);
    }

    void exposureInLog2Seconds()
    {
        using v4l2map::Conversion;
        // 2^-5 s is 31.25 ms, or 312.5 units of 100 us, rounded up to 313.
        QCOMPARE(v4l2map::toV4l2(Conversion::Log2SecondsTo100us, -5), 313);
        QCOMPARE(v4l2map::fromV4l2(Conversion::Log2SecondsTo100us, 313), -5);
        // 2^-14 s is about 61 us, less than one unit, yet the result must stay at 1 and not fall
        // to 0.
        QCOMPARE(v4l2map::toV4l2(Conversion::Log2SecondsTo100us, -14), 1);
        // Zero has no logarithm, so it is expected to give the value of one unit: log2(0.0001) is
        // about -13.3, hence -13.
        QCOMPARE(v4l2map::fromV4l2(Conversion::Log2SecondsTo100us, 0), -13);
        QCOMPARE(v4l2map::toV4l2(Conversion::Same, 42), 42);
    }

    void formats()
    {
        QCOMPARE(v4l2map::subtypeFor(V4L2_PIX_FMT_MJPEG), FourccMjpg);
        QCOMPARE(v4l2map::subtypeFor(V4L2_PIX_FMT_YUYV), FourccYuy2);
        QCOMPARE(v4l2map::pixelFormatFor(FourccH264), uint32_t(V4L2_PIX_FMT_H264));
        QCOMPARE(v4l2map::pixelFormatFor(v4l2map::subtypeFor(V4L2_PIX_FMT_NV12)),
                 uint32_t(V4L2_PIX_FMT_NV12));
    }

    void extensionUnitsOfTheDescriptors()
    {
        const QByteArray device = QByteArray::fromHex("12010002ef0201406d04250800010102"
                                                      "0301");
        // Unit 4 comes before unit 3, so the checks below also hold the result to descriptor
        // order, not id order. The 18-byte device descriptor in front has to be stepped over.
        QByteArray d = device + videoControlWith(registersGuidBytes, 4) +
                       videoControlWith(controlsGuidBytes, 3);
        auto units = v4l2map::extensionUnits(d);
        QCOMPARE(int(units.size()), 2);
        QCOMPARE(units[0].unitId, 4);
        QCOMPARE(units[0].guid, registersUnitSet());
        QCOMPARE(units[1].guid, controlsUnitSet());
        // Units outside a VideoControl interface and a cut descriptor count for nothing.
        QVERIFY(v4l2map::extensionUnits(videoControlWith(controlsGuidBytes, 3, 0x01)).empty());
        QByteArray cut = videoControlWith(controlsGuidBytes, 3);
        // The unit still claims 25 bytes but only 21 are left.
        cut.chop(4);
        QVERIFY(v4l2map::extensionUnits(cut).empty());
    }

    void namesFromTheSysfsTree()
    {
        QTemporaryDir dir;
        const QString sys = dir.filePath("sys"), dev = dir.filePath("dev");
        const QString usb = sys + "/devices/pci0000:00/usb1/1-2";
        // The values end in a newline, as in real sysfs, and the names expected below hold none.
        writeFile(usb + "/idVendor", "046d\n");
        writeFile(usb + "/idProduct", "0825\n");
        writeFile(usb + "/1-2:1.0/video4linux/video0/name", "USB Camera\n");
        // This node has no device link and no USB ids above it, which is why its display name
        // takes the "@device:sw:" form.
        writeFile(sys + "/devices/virtual/video4linux/video1/name", "Loopback\n");
        QDir().mkpath(sys + "/class/video4linux");
        QVERIFY(
            QFile::link(usb + "/1-2:1.0/video4linux/video0", sys + "/class/video4linux/video0"));
        // The link leads from the node to its USB interface directory; the vendor and product ids
        // lie one level above that, in 1-2.
        QVERIFY(QFile::link(usb + "/1-2:1.0", usb + "/1-2:1.0/video4linux/video0/device"));
        QVERIFY(QFile::link(sys + "/devices/virtual/video4linux/video1",
                            sys + "/class/video4linux/video1"));
        const auto nodes = v4l2map::sysfsNodes(sys, dev);
        QCOMPARE(int(nodes.size()), 2);
        QCOMPARE(nodes[0].card, QStringLiteral("USB Camera"));
        QCOMPARE(v4l2map::displayName(nodes[0]),
                 "v4l2:" + dev + "/video0#usb-1-2#vid_046d&pid_0825");
        QCOMPARE(v4l2map::displayName(nodes[1]), "@device:sw:v4l2:" + dev + "/video1");
        QCOMPARE(v4l2map::nodeOf(v4l2map::displayName(nodes[0])), dev + "/video0");
        QVERIFY(v4l2map::nodeOf(QStringLiteral("sim:usb#vid_fff0&pid_0f31")).isEmpty());

        // The nodes are files, not capture devices: nothing is listed, a device made
        // from the name does not bind, and nothing fails on the way.
        V4l2CapturePort port(sys, dev);
        const auto inputs = port.listVideoInputs();
        QVERIFY(inputs.has_value());
        QVERIFY(inputs->empty());
        auto device = port.openDevice(v4l2map::displayName(nodes[0]));
        QVERIFY(device);
        QVERIFY(device->bindSource() < 0);
        // Unlike the listed node above, which yields a device that fails only at binding, this
        // name must yield no device at all.
        QVERIFY(!port.openDevice(QStringLiteral("v4l2:/dev/nothing#usb-1#vid_0000&pid_0000")));
    }

    // Runs against the real system paths. With no video devices the list is empty and the loop
    // checks nothing, but the listing itself must still succeed.
    void thisMachineFailsNothing()
    {
        V4l2CapturePort port;
        const auto inputs = port.listVideoInputs();
        QVERIFY(inputs.has_value());
        for (const VideoInput &in : *inputs)
            QVERIFY(in.displayName.startsWith("v4l2:") || in.displayName.startsWith("@device:sw:"));
    }

    void yuyvToBottomUpBgr()
    {
        // Two rows of two pixels: white over black, then red-ish chroma.
        const uint8_t src[8] = {235, 128, 235, 128, 16, 90, 81, 240};
        // Two BGR pixels take 6 bytes, padded to 8 because DIB rows are aligned to 4 bytes.
        uint8_t dst[2 * 8];
        v4l2map::yuyvToBgrDib(src, 4, dst, 2, 2);
        // Bottom-up: the first source row is the last destination row (8 bytes a row).
        QCOMPARE(QByteArray(reinterpret_cast<char *>(dst + 8), 6), QByteArray(6, char(255)));
        // The first pixel of the second source row has Y = 16, U = 90, V = 240. With BT.601
        // factors red is about 1.596 * 112 = 179, and blue falls below zero and is clamped to 0.
        QVERIFY(dst[2] > 150 && dst[0] < 60); // red: R high, B low
    }
};

// Needs no display, as only a core application is created. The moc file is included below because
// the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestV4l2Port)
#include "tst_v4l2port.moc"
