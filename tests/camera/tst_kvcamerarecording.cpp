// The camera base's recorder, fed by the camera-library camera on the built
// simulated camera library, writing through the built network library's video
// writer; every file is read back with libavformat.
#include "base/i18n.h"
#include "camera/kvucamera.h"
#include "support/eventwait.h"
#include "support/fakecamerahost.h"
#include "support/filesizelimit.h"
#include "support/simkelvo.h"
#include "support/videoprobe.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <random>

namespace {

// Counts the frames the camera hands to the view, with the time each came.
class TimingHost : public FakeCameraHost
{
public:
    QElapsedTimer clock;
    QList<qint64> shownAt;
    TimingHost() { clock.start(); }
    void showSdkImage(const SdkImageRecord *record) override
    {
        FakeCameraHost::showSdkImage(record);
        shownAt.append(clock.elapsed());
    }
};

} // namespace

class TestKvCameraRecording : public QObject
{
    Q_OBJECT
private:
    SimKelvo sim;
    const std::vector<SdkDeviceRecord> &devices = sim.devices;
    QTemporaryDir dir;
    std::unique_ptr<SimKelvoConfig> config;
    int files = 0;

    QString nextFile(const QString &suffix = QStringLiteral(".mp4"))
    {
        return dir.filePath(QStringLiteral("rec%1%2").arg(++files).arg(suffix));
    }
    // The 1080p camera, opened at the given resolution index and showing frames of
    // that width to the host.
    bool openStreaming(KvUCamera &cam, const TimingHost &host, int index, int width)
    {
        if (cam.open() != 0)
            return false;
        cam.onCurPreviewResIndexChanged(index);
        return cam.resolutions.size() > index && waitUntil([&] {
                   return cam.frameHeader.biWidth == width && !host.shownAt.isEmpty();
               });
    }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        qRegisterMetaType<eEvent>("eEvent");
        QVERIFY(dir.isValid());
        config = std::make_unique<SimKelvoConfig>(dir.filePath("kelvo.ini"),
                                                  "[library]\nmodels = KV-F3840\n");
        QVERIFY(QFile::exists(dir.filePath("kelvo.ini")));
        QVERIFY(sim.load());
        QCOMPARE(int(devices.size()), 1);
    }
    void cleanupTestCase() { config.reset(); }

    // 60 frames at 1920x1080: an H.264 file of that size with every frame, as
    // long as the frames took to come.
    void records1080pFromTheCamera()
    {
        TimingHost host;
        KvUCamera cam(devices.front());
        QVERIFY(openStreaming(cam, host, 1, 1920));
        host.paths << nextFile();
        QSignalSpy started(&cam, &KvCamera::startedRecVideo);
        QSignalSpy stopped(&cam, &KvCamera::stopedRecVideo);
        cam.startRecording(1920, 1080);
        QCOMPARE(started.count(), 1);
        QCOMPARE(started.at(0).at(0).toInt(), 0);
        QVERIFY(cam.isRecording());
        const int before = host.shownAt.size();
        QVERIFY(waitUntil([&] { return host.shownAt.size() >= before + 60; }, 60000));
        cam.startRecording(1920, 1080); // the second click stops
        const QList<qint64> times = host.shownAt.mid(before, host.shownAt.size() - before);
        QCOMPARE(stopped.count(), 1);
        QCOMPARE(stopped.at(0).at(0).toInt(), 0);
        const QString path = stopped.at(0).at(1).toString();
        QCOMPARE(path, cam.videoPath);
        cam.close();

        const VideoProbe p = VideoProbe::read(path);
        QVERIFY(p.opened);
        QCOMPARE(p.codec, QString("h264"));
        QCOMPARE(QSize(p.width, p.height), QSize(1920, 1080));
        QCOMPARE(p.packets, times.size());
        QCOMPARE(p.decoded, times.size());
        // The frames keep the pace they came at: the file's frames are as far apart
        // as the view saw them come (it sees each just after its write; the first
        // write also starts the encoder, so the spans are compared from the second
        // frame on). The file lasts from its first frame to one interval past its
        // last, within one frame.
        const double seen = double(times.last() - times.at(1));
        const double interval = seen / (times.size() - 2);
        const double stored = double(p.ptsMs.last() - p.ptsMs.at(1));
        QVERIFY2(std::abs(stored - seen) <= std::max(3 * interval, 0.05 * seen),
                 qPrintable(QString("%1 ms of frames, %2 ms seen").arg(stored).arg(seen)));
        const double span = double(p.ptsMs.last() - p.ptsMs.first());
        const double fileInterval = span / (p.packets - 1);
        const double expected = (span + fileInterval) / 1000.0;
        QVERIFY2(std::abs(p.durationSeconds - expected) <= fileInterval / 1000.0,
                 qPrintable(QString("%1 s, expected %2 s").arg(p.durationSeconds).arg(expected)));
    }

    // The frame size changes under a recording: it ends there, and its file holds
    // only frames of the size it began with.
    void sizeChangeEndsTheRecording()
    {
        TimingHost host;
        KvUCamera cam(devices.front());
        QVERIFY(openStreaming(cam, host, 2, 1280));
        host.paths << nextFile();
        QSignalSpy stopped(&cam, &KvCamera::stopedRecVideo);
        cam.startRecording(1280, 720);
        const int before = host.shownAt.size();
        QVERIFY(waitUntil([&] { return host.shownAt.size() >= before + 5; }));
        cam.onCurPreviewResIndexChanged(1);
        QVERIFY(waitUntil([&] { return stopped.count() == 1; }));
        QCOMPARE(stopped.at(0).at(0).toInt(), 0);
        QVERIFY(!cam.isRecording());
        cam.close();
        const VideoProbe p = VideoProbe::read(stopped.at(0).at(1).toString());
        QCOMPARE(QSize(p.width, p.height), QSize(1280, 720));
        QVERIFY(p.packets >= 5);
        QCOMPARE(p.decoded, p.packets);
    }

    // The disk fills: the recording ends with flag 1 and what was written plays.
    // The frames are noise (the simulated specimen compresses too well to fill a
    // disk quickly), fed to the base recorder as a camera's frame road feeds it.
    void diskFullEndsWithFlagOne()
    {
        FakeCameraHost host;
        KvCamera cam;
        cam.streamClock.start();
        host.paths << nextFile();
        const int w = 480, h = 360;
        QByteArray frame(w * 3 * h, '\0');
        std::mt19937 random(5);
        QSignalSpy stopped(&cam, &KvCamera::stopedRecVideo);
        int fed = 0;
        {
            FileSizeLimit limit(2 * 1024 * 1024);
            cam.startRecording(w, h);
            QVERIFY(cam.isRecording());
            while (cam.isRecording() && fed < 500) {
                for (char &c : frame)
                    c = char(random());
                cam.writeVideoFrame(frame.constData(), w, h);
                ++fed;
            }
        }
        QCOMPARE(stopped.count(), 1);
        QCOMPARE(stopped.at(0).at(0).toInt(), 1);
        QVERIFY(fed < 500);
        const VideoProbe p = VideoProbe::read(stopped.at(0).at(1).toString());
        QVERIFY(p.opened);
        QVERIFY(p.packets > 0 && p.packets < fed);
        QCOMPARE(p.decoded, p.packets);
        QCOMPARE(p.decodeErrors, 0);
    }

    // No path: the path warning and no recording signal; no writer: flag 1.
    void failuresToStart()
    {
        FakeCameraHost host;
        KvUCamera cam(devices.front());
        QCOMPARE(cam.open(), 0);
        QSignalSpy events(&cam, &KvCamera::sendEvent);
        QSignalSpy started(&cam, &KvCamera::startedRecVideo);
        cam.startRecording(640, 480); // the host has no path to give
        QCOMPARE(started.count(), 0);
        QCOMPARE(events.count(), 1);
        QCOMPARE(events.at(0).at(0).value<eEvent>(), EventWarning);
        QCOMPARE(events.at(0).at(1).toInt(), 1);
        host.paths << dir.filePath("no/such/folder/x.mp4");
        cam.startRecording(640, 480);
        QCOMPARE(started.count(), 1);
        QCOMPARE(started.at(0).at(0).toInt(), 1);
        QVERIFY(!cam.isRecording());
        QVERIFY(cam.recordInfoText().isEmpty());
        cam.close();
    }

    // Closing the camera ends the recording first: the signal comes, the file is whole.
    void closeEndsTheRecording()
    {
        TimingHost host;
        KvUCamera cam(devices.front());
        QVERIFY(openStreaming(cam, host, 2, 1280));
        host.paths << nextFile();
        cam.startRecording(1280, 720);
        const int before = host.shownAt.size();
        QVERIFY(waitUntil([&] { return host.shownAt.size() >= before + 3; }));
        QSignalSpy stopped(&cam, &KvCamera::stopedRecVideo);
        cam.close();
        QCOMPARE(stopped.count(), 1);
        const VideoProbe p = VideoProbe::read(stopped.at(0).at(1).toString());
        QVERIFY(p.packets >= 3);
        QCOMPARE(p.decoded, p.packets);
    }

    // Minutes are not wrapped into hours.
    void recordTimeText()
    {
        FakeCameraHost host;
        KvUCamera cam(devices.front());
        QCOMPARE(cam.open(), 0);
        host.paths << nextFile();
        cam.startRecording(cam.frameHeader.biWidth, cam.frameHeader.biHeight);
        QVERIFY(cam.isRecording());
        cam.recordStart = KvCamera::recordClockMs() - (75 * 60 + 3) * 1000 - 400;
        QCOMPARE(cam.recordInfoText(), i18nText("ids_record") + QStringLiteral(": 75:03"));
        cam.close();
        QVERIFY(cam.recordInfoText().isEmpty());
    }
};

QTEST_MAIN(TestKvCameraRecording)
#include "tst_kvcamerarecording.moc"
