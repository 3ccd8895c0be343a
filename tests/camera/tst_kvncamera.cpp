// The network camera against the built libdorvi.so: its events come from the
// library's threads and reach the camera queued, as the main window's callback
// hands them on in the program.
#include "app/sdkloader.h"
#include "base/sdkbinding.h"
#include "camera/kvncamera.h"
#include "support/eventwait.h"
#include "support/fakecamerahost.h"
#include "support/sharingcamerahost.h"
#include "support/spyvalues.h"
#include "support/videoprobe.h"

#include <QPointer>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <mutex>

namespace {

// Hands the library's events to the camera under test on its own thread.
struct Relay
{
    static std::mutex mutex;
    static QPointer<KvCamera> camera;
    static int context;

    static void callback(int event, int value, void *ctx)
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (ctx != &context || !camera)
            return;
        QPointer<KvCamera> target = camera;
        QMetaObject::invokeMethod(
            target,
            [target, event, value] {
                if (target)
                    emit target->eventOccurred(uint(event), uint(value));
            },
            Qt::QueuedConnection);
    }
    static void follow(KvCamera *cam)
    {
        std::lock_guard<std::mutex> lock(mutex);
        camera = cam;
    }
};
std::mutex Relay::mutex;
QPointer<KvCamera> Relay::camera;
int Relay::context = 0;

// A host that keeps a copy of the last frame the camera shows.
class FrameHost : public FakeCameraHost
{
public:
    QImage last;
    FrameHost() { netContext = &Relay::context; }
    void showFrame(const void *pixels, int width, int height) override
    {
        FakeCameraHost::showFrame(pixels, width, height);
        last = QImage(static_cast<const uchar *>(pixels), width, height,
                      ((width * 24 + 31) >> 3) & ~3, QImage::Format_RGB888)
                   .copy();
    }
};

using EventList = QList<QPair<int, int>>;

} // namespace

class TestKvNCamera : public QObject
{
    Q_OBJECT
private:
    SdkBinding binding;
    QTemporaryDir dir;
    std::vector<NetDeviceRecord> devices;

    void configure(const QByteArray &text)
    {
        QFile f(dir.filePath("dorvi.ini"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
        f.close();
        qputenv("DORVI_CONFIG", QFile::encodeName(dir.filePath("dorvi.ini")));
        devices.assign(64, NetDeviceRecord{});
        devices.resize(size_t(std::max(0, binding.dorvi_Enum(devices.data(), 64))));
    }
    // The camera of that name, opened and followed by the relay; waits for a frame.
    bool openStreaming(KvNCamera &cam, FakeCameraHost &host)
    {
        Relay::follow(&cam);
        if (cam.open() != 0)
            return false;
        const int shown = host.framesShown;
        return waitUntil([&] { return host.framesShown > shown; });
    }
    const NetDeviceRecord &named(const char *name)
    {
        for (const NetDeviceRecord &d : devices)
            if (QByteArray(d.name) == name)
                return d;
        return devices.front();
    }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        qRegisterMetaType<eEvent>("eEvent");
        QVERIFY(dir.isValid());
        QVERIFY(bindSdkLibraries(&binding, QStringLiteral(OSTREL_BIN_DIR)));
        binding.dorvi_Init(&Relay::callback, &Relay::context);
        configure("[library]\ncameras = NC-210, NC-520\n");
        QCOMPARE(int(devices.size()), 2);
        QCOMPARE(QByteArray(devices[0].name), QByteArray("NC-210"));
    }
    void cleanupTestCase()
    {
        Relay::follow(nullptr);
        binding.dorvi_Fini();
        qunsetenv("DORVI_CONFIG");
    }
    // Every test meets a network of its own: another configuration text is another
    // network, whose cameras start from their defaults.
    void init()
    {
        QSettings().clear();
        static int run = 0;
        configure("[library]\ncameras = NC-210, NC-520\n; run " + QByteArray::number(++run) + "\n");
    }

    // Open: the blocks from the descriptors and the device, the frame size, the
    // resolutions, frames in the common form (top-down R, G, B): the picture the
    // device records of its stream.
    void opensAndStreams()
    {
        FrameHost host;
        KvNCamera cam(named("NC-210"));
        const auto closeAtEnd = qScopeGuard([&cam] { cam.close(); });
        QCOMPARE(cam.cameraType(), 2);
        QVERIFY(cam.title().endsWith("[NC-210]"));
        QVERIFY(openStreaming(cam, host));
        QCOMPARE(QSize(cam.frameHeader.biWidth, cam.frameHeader.biHeight), QSize(1920, 1080));
        QCOMPARE(cam.resolutions.size(), 3);
        const CameraParamBlock &p = cam.currentParams;
        QVERIFY(p[ParamExpTime].valid && p[ParamExpTime].min == 50);
        QVERIFY(p[ParamWbR].valid && !p[ParamWbTemp].valid);
        QVERIFY(p[ParamColor].valid && cam.hasWhiteBalance() && cam.hasWbRoi());
        QVERIFY(p[ParamHFlip].valid && p[ParamExpTimeEdit].valid);
        QVERIFY(!p[ParamTriggerNum].valid && p[ParamTriggerNum].max == 65534);
        QCOMPARE(p[ParamAexp].value, 1);
        QCOMPARE(cam.afZoneColumns, 3);
        QCOMPARE(cam.afZoneRows, 3);
        QCOMPARE(cam.defaultParams[ParamWbR].value, 128);
        QCOMPARE(p[ParamAwb].max, 2); // automatic in the region too

        cam.restartDelayMs = 0;
        cam.onCurPreviewResIndexChanged(2); // 640 x 360 keeps the comparison quick
        QVERIFY(waitUntil([&] { return host.lastFrameSize == QSize(640, 360); }));
        host.paths << dir.filePath("nc.mp4");
        QSignalSpy started(&cam, &KvCamera::startedRecVideo);
        QSignalSpy stopped(&cam, &KvCamera::stopedRecVideo);
        cam.onRecordVideoClicked(true);
        QCOMPARE(started.count(), 1);
        QCOMPARE(started.at(0).at(0).toInt(), 0);
        const int shown = host.framesShown;
        QVERIFY(waitUntil([&] { return host.framesShown >= shown + 8; }));
        cam.onAutoExpStateChanged(0); // a still picture from here on
        QVERIFY(waitUntil([&] { return host.framesShown >= shown + 14; }));
        const QImage seen = host.last;
        // Stop returns at once; the file is complete when stopedRecVideo comes.
        QSignalSpy finishing(&cam, &KvCamera::recordingFinishing);
        cam.onRecordVideoClicked(false);
        QCOMPARE(finishing.count(), 1);
        QVERIFY(!cam.isRecording());
        QVERIFY(waitUntil([&] { return stopped.count() == 1; }));
        cam.close();
        const VideoProbe v = VideoProbe::read(stopped.at(0).at(1).toString());
        QCOMPARE(QSize(v.width, v.height), QSize(640, 360));
        double diff = 0;
        for (int y = 0; y < 360; y += 6)
            for (int x = 0; x < 640; x += 6) {
                const QRgb a = seen.pixel(x, y), b = v.lastFrame.pixel(x, y);
                diff += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
                        std::abs(qBlue(a) - qBlue(b));
            }
        diff /= (640 / 6 + 1) * (360 / 6) * 3;
        QVERIFY2(diff < 6.0, qPrintable(QString::number(diff)));
    }

    // The live view keeps a frame by sharing the camera's image: the camera converts
    // the next frame elsewhere, so no frame a view or a capture still holds changes
    // under it, whether one or many are held.
    void sharedFramesStayAsShown_data()
    {
        SharingCameraHost::addKeepRows();
    }
    void sharedFramesStayAsShown()
    {
        QFETCH(bool, keepAll);
        SharingCameraHost host;
        host.netContext = &Relay::context;
        host.keepAll = keepAll;
        KvNCamera cam(named("NC-210"));
        const auto closeAtEnd = qScopeGuard([&cam] { cam.close(); });
        QVERIFY(openStreaming(cam, host));
        QVERIFY(waitUntil([&] { return host.snapshots.size() >= 6; }));
        cam.close();
        QVERIFY(host.keptAsShown());
        // Noise makes every frame differ: the images compared are not all one.
        QVERIFY(host.snapshots.first() != host.snapshots.last());
        QVERIFY(FakeCameraHost().showSharedFrame(host.snapshots.first()) == false);
    }

    // What the device changes itself comes back: its auto exposure, after a higher
    // target, moves the exposure time, which the camera keeps and shows. While a
    // slider is held the reports are ignored.
    void deviceReportsReachThePanels()
    {
        FakeCameraHost host;
        host.netContext = &Relay::context;
        KvNCamera cam(named("NC-210"));
        const auto closeAtEnd = qScopeGuard([&cam] { cam.close(); });
        QVERIFY(openStreaming(cam, host));
        QSignalSpy events(&cam, &KvCamera::sendEvent);
        const int64_t before = cam.currentParams[ParamExpTime].value;
        cam.onExpTgtValueChanged(220);
        QCOMPARE(intPairs(events).value(0), qMakePair(int(EventExposureTarget), 220));
        // (Reports of the exposure it had settled on before may come first.)
        QVERIFY(waitUntil([&] { return cam.currentParams[ParamExpTime].value > before; }));
        QVERIFY(std::any_of(events.begin(), events.end(), [&](const QList<QVariant> &e) {
            return e.at(0).toInt() == EventExposureTime &&
                   e.at(1).toInt() == cam.currentParams[ParamExpTime].value;
        }));
        cam.onSliderPressed();
        events.clear();
        cam.onParamChanged(1);
        QVERIFY(events.isEmpty());
        cam.onSliderReleased();
        QSignalSpy feedback(&cam, &KvCamera::afFeedback);
        cam.onParamChanged(28);
        QCOMPARE(feedback.count(), 1);
        QVERIFY(events.isEmpty());
        cam.close();
    }

    // Defaults of the white balance with only temperature and tint: two values to
    // the device and three events; the colour defaults go to the device too.
    void defaultsReachTheDevice()
    {
        configure("[library]\ncameras = NC-130\n; white-balance defaults\n");
        FakeCameraHost host;
        host.netContext = &Relay::context;
        KvNCamera cam(named("NC-130"));
        const auto closeAtEnd = qScopeGuard([&cam] { cam.close(); });
        QVERIFY(openStreaming(cam, host));
        cam.onWBTempValueChanged(4000);
        cam.onHueValueChanged(33);
        QSignalSpy events(&cam, &KvCamera::sendEvent);
        cam.onWBDftClicked(true);
        QCOMPARE(intPairs(events),
                 (EventList{{EventTemperature, 6503}, {EventTint, 1000}, {EventPanelRefresh, 2}}));
        cam.onColorDftClicked(true);
        cam.saveParamsCfg(); // reads the device back
        QCOMPARE(cam.currentParams[ParamWbTemp].value, 6503);
        QCOMPARE(cam.currentParams[ParamHue].value, 0);
        // The device's value is what is stored, not the one the camera kept.
        cam.onHueValueChanged(5);
        cam.currentParams[ParamHue].value = -5;
        cam.saveParamsCfg();
        QCOMPARE(cam.currentParams[ParamHue].value, 5);
        QCOMPARE(QSettings().value("NC-130/Hue").toInt(), 5);
        cam.close();
    }

    // A click on the view picks the auto-focus zone, mirrored with the flips.
    void clickPicksFocusZone_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("vflip");
        QTest::addColumn<QPointF>("click");
        QTest::addColumn<int>("zone");
        QTest::addColumn<QRect>("cell");
        QTest::newRow("middle") << 1 << false << QPointF(700, 500) << 4
                                << QRect(QPoint(640, 360), QPoint(1279, 719));
        QTest::newRow("middle, flipped") << 1 << true << QPointF(700, 500) << 4 << QRect();
        QTest::newRow("top, flipped")
            << 1 << true << QPointF(700, 100) << 7 << QRect(QPoint(640, 0), QPoint(1279, 359));
        QTest::newRow("continuous mode") << 2 << false << QPointF(700, 100) << -1 << QRect();
        QTest::newRow("right border") << 1 << false << QPointF(1920, 100) << -1 << QRect();
    }
    void clickPicksFocusZone()
    {
        QFETCH(int, mode);
        QFETCH(bool, vflip);
        QFETCH(QPointF, click);
        QFETCH(int, zone);
        QFETCH(QRect, cell);
        FakeCameraHost host;
        KvNCamera cam(named("NC-210"));
        const auto closeAtEnd = qScopeGuard([&cam] { cam.close(); });
        QCOMPARE(cam.open(), 0);
        cam.onAfModeChanged(mode);
        cam.onVFlipClicked(vflip);
        const int64_t before = cam.currentParams[ParamAfZone].value;
        QCOMPARE(before, 4);
        QSignalSpy rects(&cam, &KvCamera::auxRectChanged);
        cam.onAfRectChanged(click);
        if (zone < 0 || zone == before) {
            QCOMPARE(cam.currentParams[ParamAfZone].value, before);
            QCOMPARE(rects.count(), 0);
        } else {
            QCOMPARE(cam.currentParams[ParamAfZone].value, zone);
            QCOMPARE(cam.afRect(), cell);
            QCOMPARE(rects.count(), 1);
        }
        cam.close();
    }

    // A zoom change sets the focus mode shown to 1; the same zoom does nothing.
    void zoomChangesFocusMode()
    {
        FakeCameraHost host;
        KvNCamera cam(named("NC-210"));
        const auto closeAtEnd = qScopeGuard([&cam] { cam.close(); });
        QCOMPARE(cam.open(), 0);
        QSignalSpy events(&cam, &KvCamera::sendEvent);
        cam.onZoomChanged(10);
        QVERIFY(events.isEmpty());
        cam.onZoomChanged(25);
        QCOMPARE(intPairs(events), (EventList{{EventAfMode, 1}}));
        cam.close();
    }

    // A resolution change closes, waits and opens again at the new size; the index
    // the camera already shows, reported by the device or set again by the panel,
    // restarts nothing.
    void resolutionChangeRestarts()
    {
        FakeCameraHost host;
        host.netContext = &Relay::context;
        KvNCamera cam(named("NC-520"));
        const auto closeAtEnd = qScopeGuard([&cam] { cam.close(); });
        cam.restartDelayMs = 0;
        QVERIFY(openStreaming(cam, host));
        QCOMPARE(cam.currentParams[ParamResPre].value, 1);
        QSignalSpy events(&cam, &KvCamera::sendEvent);
        cam.onCurPreviewResIndexChanged(2);
        QVERIFY(!cam.isOpen()); // closed while the device restarts
        QVERIFY(waitUntil([&] { return cam.isOpen() && host.lastFrameSize == QSize(648, 486); }));
        QCOMPARE(intPairs(events).count({EventStreamStarted, 0}), 1);
        QCOMPARE(QSize(cam.frameHeader.biWidth, cam.frameHeader.biHeight), QSize(648, 486));
        cam.onParamChanged(39);
        cam.onCurPreviewResIndexChanged(2); // as the panel sets its combo again
        QVERIFY(cam.isOpen());
        waitUntil([] { return false; }, 50);
        QCOMPARE(intPairs(events).count({EventStreamStarted, 0}), 1);
        cam.close();
    }

    // Recording: a folder the device cannot write does not start; closing ends it.
    void recordingFailsAndEnds()
    {
        FakeCameraHost host;
        host.netContext = &Relay::context;
        KvNCamera cam(named("NC-210"));
        const auto closeAtEnd = qScopeGuard([&cam] { cam.close(); });
        QVERIFY(openStreaming(cam, host));
        QSignalSpy started(&cam, &KvCamera::startedRecVideo);
        QSignalSpy stopped(&cam, &KvCamera::stopedRecVideo);
        host.paths << dir.filePath("missing/folder/a.mp4") << dir.filePath("b.mp4");
        cam.onRecordVideoClicked(true);
        QCOMPARE(started.at(0).at(0).toInt(), 1);
        QVERIFY(!cam.isRecording());
        cam.onRecordVideoClicked(true);
        QCOMPARE(started.at(1).at(0).toInt(), 0);
        QVERIFY(!cam.recordInfoText().isEmpty());
        cam.close();
        QCOMPARE(stopped.count(), 1);
        QCOMPARE(stopped.at(0).at(1).toString(), dir.filePath("b.mp4"));
        QVERIFY(QFileInfo(dir.filePath("b.mp4")).size() > 0);
    }

    // Faults: an open or a stream start the device refuses fails the open; a
    // device error is reported as error 3.
    void deviceFaults()
    {
        configure("[library]\ncameras = NC-210\n[NC-210]\nopen_fails = 1\nstart_fails = 1\n"
                  "error_after_frames = 4\n");
        FakeCameraHost host;
        host.netContext = &Relay::context;
        KvNCamera cam(devices.front());
        const auto closeAtEnd = qScopeGuard([&cam] { cam.close(); });
        Relay::follow(&cam);
        QVERIFY(cam.open() < 0);
        cam.close();
        QVERIFY(cam.open() < 0);
        cam.close();
        QVERIFY(!cam.isOpen());
        QSignalSpy events(&cam, &KvCamera::sendEvent);
        QCOMPARE(cam.open(), 0);
        QVERIFY(waitUntil([&] { return intPairs(events).contains({EventError, 3}); }));
    }
};

QTEST_MAIN(TestKvNCamera)
#include "tst_kvncamera.moc"
