// Enumeration and classification of video-class cameras, and the device's graph:
// format listing and choice, open failures, the grabber by capture format,
// decoding, the row fix-up, resolution changes and stopping while frames stream.
#include "camera/directshow/csamplegrabbercb.h"
#include "camera/directshow/kvscmosxuwin.h"
#include "support/scmosrig.h"

#include "app/sdkloader.h"
#include "base/sdkbinding.h"
#include <QBuffer>
#include <QImageWriter>

#include <QtTest>

#include <atomic>

// Drives the camera classes against a simulated capture port and judges them by the calls the port
// logged and the frames that come out. ScmosRig holds the port, the identifier tables and the
// enumerator. A test gives the port a camera spec, creates a device from its display name and
// opens it. Faults are armed in the log before open(), because the graph is built there. The
// grabber callback and the row fix-up are also called directly, without a port.
Q_DECLARE_METATYPE(SimPersonality)

class TestScmosGraph : public QObject
{
    Q_OBJECT
    SdkBinding binding;

private slots:
    // Qt Test runs this once before the other slots and skips them if it fails. The binding is a
    // member, so it outlives the decoding done by the tests.
    void initTestCase()
    {
        // Compressed samples are decoded by the network library's decoder.
        QVERIFY(bindSdkLibraries(&binding, QStringLiteral(OSTREL_BIN_DIR)));
    }

    void enumeration()
    {
        ScmosRig rig;
        const QString plain = ScmosRig::nameFor(0x0f31, 1);
        // This name is dropped because it starts with the software-device marker; the next input
        // has the same marker further inside and stays in the list.
        rig.port->addInput({QStringLiteral("@device:sw:") + plain, QStringLiteral("Software")});
        rig.port->addInput({QStringLiteral("pnp:") + plain + QStringLiteral("@device:sw:"),
                            QStringLiteral("Inner marker")});
        rig.port->addInput({ScmosRig::nameFor(0x0f31, 2), std::nullopt}); // name unreadable
        // Matching is case-sensitive: the digits are those of a known camera, yet the entry is
        // absent from the expected list.
        rig.port->addInput({QStringLiteral("usb#VID_FFF0&PID_0F31"), QStringLiteral("Upper case")});
        rig.port->addInput({QStringLiteral("usb#vid_fff0&pid_9999"), QStringLiteral("Unknown")});
        // Named by the family-6 table only, not by the known-camera table.
        ScmosIdTables tables = ScmosIdTables::placeholders();
        tables.family6 << QStringLiteral("vid_fff0&pid_9999");
        rig.port->addInput({ScmosRig::nameFor(0x0f34), QStringLiteral("Family 4")});
        rig.port->addInput({ScmosRig::nameFor(0x0f35), QStringLiteral("Family 5 B")});
        rig.port->addInput({ScmosRig::nameFor(0x0f25), QStringLiteral("Family 5 A")});
        rig.port->addInput({plain, QStringLiteral("Twin")});
        rig.port->addInput({plain, QStringLiteral("Twin")});
        KVSCMOSCAMERAWIN enumerator(rig.port, tables);
        const QVector<ScmosDeviceEntry> list = enumerator.enumerateDevices();
        QStringList names;
        for (const ScmosDeviceEntry &e : list)
            names << e.friendlyName;
        // The order is that of the port, and identical twins are not merged. Family 4 and 5
        // cameras come out under fixed names instead of the port's, while the display name stays
        // as it was, since createDevice() is given that one.
        QCOMPARE(names,
                 (QStringList{"Inner marker", "ZORVA-P", "ZORVA-B", "ZORVA-A", "Twin", "Twin"}));
        QCOMPARE(list[1].displayName, ScmosRig::nameFor(0x0f34));

        rig.port->setEnumerationFails(true);
        QVERIFY(enumerator.enumerateDevices().isEmpty());
    }

    void classification_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("family");
        QTest::addColumn<int>("model");
        const auto id = &ScmosIdTables::identifier;
        QTest::newRow("plain") << id(0xfff0, 0x0f31) << 3 << int(ScmosModel::None);
        QTest::newRow("family 4") << id(0xfff0, 0x0f34) << 4 << int(ScmosModel::None);
        QTest::newRow("family 5 before 6")
            << id(0xfff0, 0x0f35) + id(0xfff0, 0x0f36) << 5 << int(ScmosModel::None);
        QTest::newRow("family 6 with a model")
            << id(0xfff0, 0x0f36) + id(0xfff0, 0x0f3e) << 6 << int(ScmosModel::M3B);
        // 0f42 stands first in the name but the result is M1A, so the search follows the order of
        // the model table, not the position in the name.
        QTest::newRow("first model of the table")
            << id(0xfff0, 0x0f42) + id(0xfff0, 0x0f3a) << 3 << int(ScmosModel::M1A);
    }

    void classification()
    {
        QFETCH(QString, name);
        ScmosRig rig;
        KVSCMOSWIN dev(name, nullptr, rig.tables);
        QTEST(dev.deviceFamily(), "family");
        QTEST(int(dev.modelKind()), "model");
        QCOMPARE(dev.hasModel(), dev.modelKind() != ScmosModel::None);
    }

    void openBuildsAndStreams()
    {
        ScmosRig rig;
        SimCameraSpec spec = ScmosRig::spec(SimPersonality::Plain);
        rig.port->addCamera(spec);
        auto *dev = static_cast<KVSCMOSWIN *>(rig.enumerator->createDevice(spec.displayName));
        QVERIFY(dev);
        QVERIFY(dev->open());
        // The sequence itself is checked: the source is bound before its capabilities are read,
        // the format is set before the preview is rendered, because the grabber depends on it, and
        // run() comes last.
        QCOMPARE(rig.take(),
                 (QStringList{"bind()", "caps()", "caps()", "caps()", "setFormat(0)", "format()",
                              "format()", "render(MJPG)", "format()", "run()"}));
        QCOMPARE(dev->resolutions(), (QList<QSize>{{1280, 720}, {1920, 1080}, {640, 480}}));
        QCOMPARE(dev->frameSize(), QSize(1280, 720));
        QVERIFY(dev->isRunning());
        dev->closeAndDelete();
    }

    void openFails_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<bool>("cameraControl");
        // A fault is the start of a log line, so "render(" hits the call whatever format it names.
        // The row without camera control arms no fault: the missing interface alone must make
        // open() fail.
        QTest::newRow("source not bound") << "bind()" << true;
        QTest::newRow("no stream configuration") << "caps()" << true;
        QTest::newRow("no camera control") << "" << false;
        QTest::newRow("preview not rendered") << "render(" << true;
        QTest::newRow("stream does not run") << "run()" << true;
    }

    void openFails()
    {
        QFETCH(QString, fault);
        QFETCH(bool, cameraControl);
        ScmosRig rig;
        SimCameraSpec spec = ScmosRig::spec(SimPersonality::Plain);
        spec.hasCameraControl = cameraControl;
        rig.port->addCamera(spec);
        if (!fault.isEmpty())
            rig.port->log()->failCalls(fault);
        auto *dev = static_cast<KVSCMOSWIN *>(rig.enumerator->createDevice(spec.displayName));
        QVERIFY(!dev->open());
        QVERIFY(!dev->isRunning());
        dev->closeAndDelete();
    }

    void noPreviewPinStillStreams()
    {
        ScmosRig rig;
        // This result is not treated as a failure: open() goes on and streams, whereas the failed
        // render call in openFails() ends it.
        rig.port->log()->addFault({"render(", 1, CaptureNoPreviewPin, -1});
        KVSCMOSWIN *dev = rig.openDevice(ScmosRig::spec(SimPersonality::Plain));
        QVERIFY(dev);
        QVERIFY(dev->isRunning());
        dev->closeAndDelete();
    }

    void formatListing_data()
    {
        QTest::addColumn<uint16_t>("product");
        QTest::addColumn<QList<QSize>>("sizes");
        QTest::addColumn<QList<int>>("fourccs");
        const QList<QSize> all{{1280, 720}, {1920, 1080}, {640, 480}};
        QTest::newRow("MJPG sizes, duplicates once") << uint16_t(0x0f31) << all << QList<int>{};
        QTest::newRow("M1B never offers its last size")
            << uint16_t(0x0f3b) << QList<QSize>{{1280, 720}, {1920, 1080}} << QList<int>{};
        QTest::newRow("second vendor lists every subtype")
            << uint16_t(0) << all << QList<int>{int(FourccMjpg), int(FourccYuy2)};
    }

    void formatListing()
    {
        QFETCH(uint16_t, product);
        ScmosRig rig;
        SimCameraSpec spec = ScmosRig::spec(SimPersonality::Plain);
        // Product 0 selects the second vendor: its name puts a vid_fff1 identifier in front and
        // still carries the 0f31 one.
        if (product)
            spec.displayName = ScmosRig::nameFor(product);
        else
            spec.displayName =
                QStringLiteral("sim:usb#vid_fff1&pid_0001+") + ScmosRig::nameFor(0x0f31);
        spec.caps = simDefaultCaps();
        // A negative height marks a top-down picture and counts as 1080, so this entry repeats a
        // size already listed. The next one has a format block of another kind, and its 800x600
        // must not show up in any row.
        spec.caps.push_back({true, FourccMjpg, FormatBlock::VideoInfo2, 1920, -1080, FourccMjpg});
        spec.caps.push_back({true, FourccMjpg, FormatBlock::Other, 800, 600, FourccMjpg});
        KVSCMOSWIN *dev = rig.openDevice(spec);
        QVERIFY(dev);
        QTEST(dev->resolutions(), "sizes");
        QTEST(dev->captureFourccs(), "fourccs");
        dev->closeAndDelete();
    }

    void grabberFollowsTheCaptureFormat()
    {
        // A camera left in YUY2 (no MJPG capability matches) gets an RGB24 grabber.
        ScmosRig rig;
        SimCameraSpec spec = ScmosRig::spec(SimPersonality::Plain);
        // With this as the only capability, the graph has to be built from the format the camera
        // already has, and the frame size follows it too.
        spec.caps = {{true, FourccYuy2, FormatBlock::VideoInfo, 320, 240, FourccYuy2}};
        rig.port->addCamera(spec);
        auto *dev = static_cast<KVSCMOSWIN *>(rig.enumerator->createDevice(spec.displayName));
        QVERIFY(dev->open());
        QVERIFY(rig.take().contains("render(RGB3)"));
        QCOMPARE(dev->frameSize(), QSize(320, 240));
        dev->closeAndDelete();
    }

    void changeResolution()
    {
        ScmosRig rig;
        KVSCMOSWIN *dev = rig.openDevice(ScmosRig::spec(SimPersonality::Model));
        QVERIFY(dev);
        QVERIFY(dev->changeResolution(1));
        QCOMPARE(dev->frameSize(), QSize(1920, 1080));
        // The model's window is in the frame now chosen, sensor size the largest.
        KVSCMOSXUWIN *xu = dev->modelXu();
        QCOMPARE(QSize(xu->captureWidth(), xu->captureHeight()), QSize(1920, 1080));
        QCOMPARE(QSize(xu->sensorWidth(), xu->sensorHeight()), QSize(1920, 1080));
        const QStringList log = rig.take();
        // Four 16-bit values, low byte first: left 0x0300 = 768, top 0x01b0 = 432, width 0x0180 =
        // 384, height 0x00d8 = 216. That is the middle fifth of 1920x1080 in each direction,
        // unscaled because frame and sensor size are equal.
        QVERIFY(log.contains("XU.Set(ctl,8,0003b0018001d800)"));
        // Right and bottom are sums, 768 + 384 = 1152 and 432 + 216 = 648. QRect counts its corner
        // point as inside, so width() would give 385 here, not 384.
        QCOMPARE(dev->getAeRect(), QRect(QPoint(768, 432), QPoint(1152, 648)));
        // An index past the list keeps the format and streams again.
        QVERIFY(dev->changeResolution(7));
        QCOMPARE(dev->frameSize(), QSize(1920, 1080));
        QVERIFY(dev->isRunning());
        dev->closeAndDelete();
    }

    void samplesThroughTheCallback()
    {
        struct Seen
        {
            int frames = 0;
            QByteArray last;
        } seen;
        auto sink = [](void *owner, int w, int h, uint8_t *buffer) {
            auto *s = static_cast<Seen *>(owner);
            ++s->frames;
            s->last = QByteArray(reinterpret_cast<char *>(buffer),
                                 int(CSampleGrabberCB::frameBytes(w, h)));
        };
        // Uncompressed: short samples are dropped, long ones give one frame.
        CSampleGrabberCB raw(sink, &seen, false, false);
        raw.prepare(5, 2);
        // A row of 5 pixels is 15 bytes, padded to 16 to reach a multiple of four; two rows make
        // 32.
        QCOMPARE(CSampleGrabberCB::frameBytes(5, 2), size_t(32));
        QByteArray sample(40, 'x');
        raw.bufferCB(0, reinterpret_cast<const uint8_t *>(sample.constData()), 31);
        QCOMPARE(seen.frames, 0);
        raw.bufferCB(0, reinterpret_cast<const uint8_t *>(sample.constData()), 40);
        QCOMPARE(seen.frames, 1);
        QCOMPARE(seen.last.size(), 32);

        // MJPG: decoded bottom-up BGR; garbage and another size are dropped.
        QImage image(16, 8, QImage::Format_RGB888);
        image.fill(QColor(200, 30, 10));
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 16; ++x)
                image.setPixelColor(x, y, QColor(10, 30, 200)); // top half blue
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter(&buffer, "jpeg").write(image);
        CSampleGrabberCB mjpg(sink, &seen, true, false);
        mjpg.prepare(16, 8);
        QVERIFY(mjpg.hasDecoder());
        mjpg.bufferCB(0, reinterpret_cast<const uint8_t *>(jpeg.constData()), size_t(jpeg.size()));
        QCOMPARE(seen.frames, 2);
        const uint8_t *bottomRow = reinterpret_cast<const uint8_t *>(seen.last.constData());
        // Rows are 16 * 3 = 48 bytes and need no padding. The picture is bottom-up, so the eighth
        // row in memory is the top one. JPEG is lossy, hence the tolerances.
        const uint8_t *topRow = bottomRow + 48 * 7;
        QVERIFY(qAbs(bottomRow[0] - 10) < 20 && qAbs(bottomRow[2] - 200) < 20); // B, G, R
        QVERIFY(qAbs(topRow[0] - 200) < 30 && qAbs(topRow[2] - 10) < 30);
        mjpg.bufferCB(0, reinterpret_cast<const uint8_t *>("garbage"), 7);
        QCOMPARE(seen.frames, 2);
        CSampleGrabberCB wrongSize(sink, &seen, true, false);
        // The data decodes, but to 16x8 and not the prepared 32x8; passed on as it is, it would be
        // shorter than the frameBytes(32, 8) the sink reads.
        wrongSize.prepare(32, 8);
        wrongSize.bufferCB(0, reinterpret_cast<const uint8_t *>(jpeg.constData()),
                           size_t(jpeg.size()));
        QCOMPARE(seen.frames, 2);
    }

    void topLineRepeatsTheLineBelow()
    {
        QByteArray frame(12 * 3, '\0'); // width 3: rows of 12 bytes, three rows
        for (int i = 0; i < frame.size(); ++i)
            frame[i] = char(i / 12 + 1);
        KVSCMOSWIN dev(QStringLiteral("x"), nullptr, ScmosIdTables::placeholders());
        int seen = 0;
        QObject::connect(&dev, &KvSCMOS::imageCome, [&](void *, int, int) { ++seen; });
        KVSCMOSWIN::frameCallback(&dev, 3, 3, reinterpret_cast<uint8_t *>(frame.data()));
        QCOMPARE(seen, 1);
        // Offset 24 is the last row in memory and so the top line of a bottom-up frame. It held 3
        // and now holds the 2 of its neighbour; the change is made in the caller's buffer.
        QCOMPARE(frame.mid(24, 12), QByteArray(12, char(2)));
        QCOMPARE(frame.mid(0, 12), QByteArray(12, char(1)));
    }

    void stopWhileFramesArrive()
    {
        // Frames come on the port's thread; closing waits for the one being
        // delivered and none arrives afterwards.
        ScmosRig rig;
        SimCameraSpec spec = ScmosRig::spec(SimPersonality::Plain);
        spec.framesPerSecond = 500;
        spec.caps = {{true, FourccMjpg, FormatBlock::VideoInfo, 64, 48, FourccMjpg}};
        rig.port->addCamera(spec);
        auto *dev = static_cast<KVSCMOSWIN *>(rig.enumerator->createDevice(spec.displayName));
        QVERIFY(dev);
        // Written on the port's thread and read on the test's, so atomic. The lambda refers to
        // these locals, so no frame may come once the function has returned.
        std::atomic<int> frames{0};
        std::atomic<bool> closed{false};
        std::atomic<int> late{0};
        std::atomic<int> wrongSize{0};
        // The connection must be direct. dev lives in the test's thread, so an automatic one would
        // queue each frame to the event loop, and the handler would no longer run inside the
        // delivery that closing has to wait for.
        QObject::connect(
            dev, &KvSCMOS::imageCome, dev,
            [&](void *, int w, int h) {
                if (w != 64 || h != 48)
                    ++wrongSize;
                if (closed)
                    ++late;
                ++frames;
            },
            Qt::DirectConnection);
        QVERIFY(dev->open());
        QTRY_VERIFY(frames > 5);
        for (int i = 0; i < 5; ++i)
            QVERIFY(dev->changeResolution(0));
        const int before = frames;
        QTRY_VERIFY(frames > before);
        dev->closeAndDelete();
        // Set only after closing has returned: a frame still being delivered in the meantime is
        // allowed and does not count as late.
        closed = true;
        QCOMPARE(late.load(), 0);
        QCOMPARE(wrongSize.load(), 0);
    }
};

QTEST_MAIN(TestScmosGraph)
#include "tst_scmosgraph.moc"
