// The camera-library camera against the built simulated camera library, loaded from
// the program folder as the program loads it. Frames arrive on the library's thread
// and reach the camera queued, as in the program.
#include "app/savenaming.h"
#include "camera/kvucamera.h"
#include "canvas/kvpresentwidget.h"
#include "canvas/kvvideoview.h"
#include "support/eventwait.h"
#include "support/simkelvo.h"
#include "support/viewcamerahost.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <vector>

class TestKvUCameraSim : public QObject
{
    Q_OBJECT
private:
    SimKelvo sim;
    SdkBinding &binding = sim.binding;
    std::vector<SdkDeviceRecord> &devices = sim.devices;

    // The first camera whose model satisfies want, or null.
    const SdkDeviceRecord *find(bool (*want)(const SdkModelRecord &)) { return sim.find(want); }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        qRegisterMetaType<eEvent>("eEvent");
        QVERIFY(sim.load());
        if (devices.empty())
            QSKIP("the simulated camera library lists no camera");
    }

    // Every test starts from an empty settings store (a camera stores its values at
    // close and reads them back at open).
    void init() { QSettings().clear(); }

    // Open, N frames into the live view, close in order with nothing after it.
    void streamIntoLiveViewAndClose()
    {
        ViewCameraHost host;
        KvVideoView view;
        host.view = &view;
        KvUCamera cam(devices.front());
        QCOMPARE(cam.open(), 0);
        view.initCanvas(cam.frameHeader.biWidth, cam.frameHeader.biHeight, QImage::Format_RGB888);
        qint64 now = 0;
        view.canvas()->setClock([&now] { return now += 1000; });
        QVERIFY(waitUntil([&] { return host.sdkImagesShown >= 8; }));
        QVERIFY(view.canvas()->acceptedFrames() >= 8);
        QCOMPARE(cam.previousFrame().ticket, 0u); // only the displayed frame is lent
        QVERIFY(cam.displayedFrame().ticket != 0);
        cam.close();
        QCOMPARE(cam.displayedFrame().ticket, 0u);
        const int shown = host.sdkImagesShown;
        waitUntil([] { return false; }, 200); // events already queued are handled (and ignored)
        QCOMPARE(host.sdkImagesShown, shown);
        QVERIFY(!cam.isOpen());
    }

    // A snapshot lands as a file named by the rule, at the frame's size.
    void snapshotSavedUnderRule()
    {
        QTemporaryDir tmp;
        ViewCameraHost host;
        KvUCamera cam(devices.front());
        QCOMPARE(cam.open(), 0);
        SaveNamingRule rule;
        rule.path = tmp.path();
        rule.prefix = QStringLiteral("snap_");
        rule.number = 7;
        rule.type = 1;
        host.paths =
            QStringList{SaveNaming::nextFilePath(rule, false, QDateTime::currentDateTime())};
        QSignalSpy done(&cam, &KvCamera::saveDone);
        cam.snap(1);
        QVERIFY(waitUntil([&] { return done.count() == 1; }));
        const QString path = done.at(0).at(0).toString();
        QCOMPARE(QFileInfo(path).fileName(), QString("snap_0007.png"));
        const QImage saved(path);
        QCOMPARE(saved.size(), QSize(cam.frameHeader.biWidth, cam.frameHeader.biHeight));
        cam.close();
    }

    // A software-triggered sequence of N gives N images, saved as N files.
    void triggeredSequenceSavesN()
    {
        const SdkDeviceRecord *dev = find(
            [](const SdkModelRecord &m) { return (KELVO_TRIGGER_CAPABILITY(m.flags) & 1) != 0; });
        if (!dev)
            QSKIP("no simulated camera with a software trigger");
        QTemporaryDir tmp;
        ViewCameraHost host;
        KvUCamera cam(*dev);
        QCOMPARE(cam.open(), 0);
        QVERIFY(cam.currentParams[ParamTrigger].valid);
        // The smallest preview keeps the GUI thread ahead of the burst: the library
        // lends the newest frame, so frames the thread falls behind on are lost.
        cam.onCurPreviewResIndexChanged(cam.resolutions.size() - 1);
        cam.onCaptureModeChanged(false);
        // The software source: the sequence ends on its Nth frame.
        if (cam.currentParams[ParamTriggerSource].valid)
            cam.onTriggerSourceChanged(dev->model->ioLineCount ? KELVO_TRIGGER_SOURCE_SOFTWARE_IO
                                                               : 0);
        const int n = 4;
        cam.onTriggerNumberChanged(n);
        const qint64 exposureUs = 50000;
        cam.onTriggerTimeChanged(qulonglong(exposureUs));
        QCOMPARE(cam.currentParams[ParamTrigger].value, exposureUs);
        SaveNamingRule rule;
        rule.path = tmp.path();
        rule.type = 1;
        QSignalSpy events(&cam, &KvCamera::sendEvent);
        QList<QImage> images;
        QString frames;
        QElapsedTimer since;
        since.start();
        connect(&cam, &KvCamera::multiTriggerd, &cam, [&](QImage img) {
            images.append(img);
            frames += QStringLiteral(" #%1/%2@%3")
                          .arg(cam.displayedFrame().frameNumber)
                          .arg(cam.displayedFrame().flags)
                          .arg(since.elapsed());
        });
        // The library lends only its newest frame, so a GUI thread that falls a whole
        // frame behind (a loaded machine) would lose one. With the library's manual
        // clock each frame is made only after the previous one was handled.
        sim.setManualClock(true);
        cam.onEventTrigger(TriggerSequence);
        bool all = true;
        for (int i = 1; i <= n && all; ++i) {
            sim.advance(uint64_t(exposureUs));
            all = waitUntil([&] { return images.size() >= i; });
        }
        sim.setManualClock(false);
        QString seen;
        for (const auto &e : events)
            seen += QStringLiteral(" %1:%2").arg(e.at(0).toInt()).arg(e.at(1).toInt());
        QVERIFY2(all,
                 qPrintable(
                     QStringLiteral("%1 images%3, events%2").arg(images.size()).arg(seen, frames)));
        QVERIFY(std::any_of(events.begin(), events.end(), [](const QList<QVariant> &e) {
            return e.at(0).toInt() == EventTriggerDone;
        }));
        for (const QImage &img : images)
            QVERIFY(img.save(SaveNaming::nextFilePath(rule, false, QDateTime::currentDateTime())));
        QCOMPARE(QDir(tmp.path()).entryList(QDir::Files).size(), n);
        cam.onCaptureModeChanged(true);
        cam.close();
    }

    // Faults injected by the library's configuration: an open that fails reports a
    // non-zero result; a device error is reported and leaves the camera open.
    void injectedFaults()
    {
        QTemporaryDir tmp;
        auto config = std::make_unique<SimKelvoConfig>(
            tmp.filePath("kelvo.ini"),
            "[library]\nmodels = KV-P130\n[KV-P130]\nopen_fails = 1\nerror_after_frames = 5\n");
        std::vector<SdkDeviceRecord> list(KELVO_MAX_DEVICES);
        QCOMPARE(binding.DllEnumCamera(list.data()), 1u);
        {
            KvUCamera cam(list[0]);
            QVERIFY(cam.open() != 0);
            cam.close();
            QSignalSpy events(&cam, &KvCamera::sendEvent);
            QCOMPARE(cam.open(), 0);
            QVERIFY(waitUntil([&] {
                return std::any_of(events.begin(), events.end(), [](const QList<QVariant> &e) {
                    return e.at(0).toInt() == EventError && e.at(1).toInt() == 3;
                });
            }));
            QVERIFY(cam.isOpen());
            cam.close();
        }
        config.reset();
        QVERIFY(binding.DllEnumCamera(list.data()) > 0);
    }
};

QTEST_MAIN(TestKvUCameraSim)
#include "tst_kvucamera_sim.moc"
