// The camera base's recorder, fed by the camera-library camera on the built
// simulated camera library, writing through the built network library's video
// writer; every file is read back with libavformat. Time is the frames' own: the
// library's manual clock makes each frame, and the writer's backlog hook says
// when the encoder took it, so no check depends on how loaded the machine is.
#include "base/i18n.h"
#include "camera/kvucamera.h"
#include "support/eventwait.h"
#include "support/fakecamerahost.h"
#include "support/filesizelimit.h"
#include "support/simkelvo.h"
#include "support/videoprobe.h"
#include "dorvisim.h"

#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <random>

namespace {

// The frames the camera hands to the view, with their own time stamps.
class StampHost : public FakeCameraHost
{
public:
    QList<quint64> stampsUs;
    void showSdkImage(const SdkImageRecord *record) override
    {
        FakeCameraHost::showSdkImage(record);
        stampsUs.append(record->timestampUs);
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
    PFN_DorviSim_WriterBacklog backlog = nullptr;
    PFN_DorviSim_HoldEncoders holdEncoders = nullptr;
    int files = 0;

    QString nextFile(const QString &suffix = QStringLiteral(".mp4"))
    {
        return dir.filePath(QStringLiteral("rec%1%2").arg(++files).arg(suffix));
    }
    // The camera, opened at the given resolution index and showing frames of that
    // width to the host.
    bool openStreaming(KvUCamera &cam, const StampHost &host, int index, int width)
    {
        if (cam.open() != 0)
            return false;
        cam.onCurPreviewResIndexChanged(index);
        return cam.resolutions.size() > index && waitUntil([&] {
                   return cam.frameHeader.biWidth == width && !host.stampsUs.isEmpty();
               });
    }
    // Until the writers encoded every frame they took.
    bool encodersCaughtUp() const
    {
        return waitUntil([&] { return backlog() == 0; }, 60000);
    }
    // One frame on the manual clock: the clock steps until the view has it, then
    // the encoder takes it. False when no frame came.
    bool nextFrame(const StampHost &host)
    {
        const int before = host.stampsUs.size();
        for (int step = 0; step < 200 && host.stampsUs.size() == before; ++step) {
            sim.advance(10000);
            waitUntil([&] { return host.stampsUs.size() > before; }, 200);
        }
        return host.stampsUs.size() > before && encodersCaughtUp();
    }
    // A file lasts from its first frame to one mean interval past its last.
    static void checkDuration(const VideoProbe &p)
    {
        const double span = double(p.ptsMs.last() - p.ptsMs.first());
        const double fileInterval = span / (p.packets - 1);
        const double expected = (span + fileInterval) / 1000.0;
        QVERIFY2(std::abs(p.durationSeconds - expected) <= fileInterval / 1000.0,
                 qPrintable(QString("%1 s, expected %2 s").arg(p.durationSeconds).arg(expected)));
    }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        qRegisterMetaType<eEvent>("eEvent");
        QVERIFY(dir.isValid());
        config = std::make_unique<SimKelvoConfig>(
            dir.filePath("kelvo.ini"),
            "[library]\nmodels = KV-F3840, KV-P130\n[KV-P130]\nerror_after_frames = 30\n");
        QVERIFY(QFile::exists(dir.filePath("kelvo.ini")));
        QVERIFY(sim.load());
        QCOMPARE(int(devices.size()), 2);
        backlog = reinterpret_cast<PFN_DorviSim_WriterBacklog>(
            sim.binding.networkLibrary->resolve("DorviSim_WriterBacklog"));
        holdEncoders = reinterpret_cast<PFN_DorviSim_HoldEncoders>(
            sim.binding.networkLibrary->resolve("DorviSim_HoldEncoders"));
        QVERIFY(backlog && holdEncoders);
    }
    void cleanupTestCase() { config.reset(); }
    void cleanup() { sim.setManualClock(false); }

    // 40 frames at 1920x1080: an H.264 file of that size with every frame, at the
    // times the camera stamped them. Stop returns at once; the file is complete
    // when stopedRecVideo comes.
    void records1080pFromTheCamera()
    {
        StampHost host;
        KvUCamera cam(*sim.byModel("KV-F3840"));
        QVERIFY(openStreaming(cam, host, 1, 1920));
        host.paths << nextFile();
        QSignalSpy started(&cam, &KvCamera::startedRecVideo);
        QSignalSpy finishing(&cam, &KvCamera::recordingFinishing);
        QSignalSpy stopped(&cam, &KvCamera::stopedRecVideo);
        sim.setManualClock(true);
        cam.startRecording(1920, 1080);
        QCOMPARE(started.count(), 1);
        QCOMPARE(started.at(0).at(0).toInt(), 0);
        QVERIFY(cam.isRecording());
        const int before = host.stampsUs.size();
        for (int i = 0; i < 40; ++i)
            QVERIFY2(nextFrame(host), qPrintable(QString("frame %1").arg(i)));
        const QList<quint64> stamps = host.stampsUs.mid(before);
        cam.startRecording(1920, 1080); // the second click stops
        QCOMPARE(finishing.count(), 1);
        QVERIFY(!cam.isRecording());
        QCOMPARE(cam.recordInfoText(),
                 i18nFormat("ids_recordfinishing", {QFileInfo(cam.videoPath).fileName()}));
        QVERIFY(waitUntil([&] { return stopped.count() == 1; }, 60000));
        QCOMPARE(stopped.at(0).at(0).toInt(), 0);
        const QString path = stopped.at(0).at(1).toString();
        QCOMPARE(path, cam.videoPath);
        QCOMPARE(finishing.at(0).at(0).toString(), path);
        QVERIFY(cam.recordInfoText().isEmpty());
        QCOMPARE(cam.videoDropped, qint64(0));
        cam.close();

        const VideoProbe p = VideoProbe::read(path);
        QVERIFY(p.opened);
        QCOMPARE(p.codec, QString("h264"));
        QCOMPARE(QSize(p.width, p.height), QSize(1920, 1080));
        QCOMPARE(p.packets, stamps.size());
        QCOMPARE(p.decoded, stamps.size());
        // Each frame at its own time, counted from the first, in the file's
        // milliseconds: a frame stamped in the millisecond of the one before (one
        // already on its way when the clock was taken over) goes one past it.
        QList<qint64> expected;
        for (quint64 us : stamps) {
            qint64 ms = qint64(us / 1000) - qint64(stamps.first() / 1000);
            if (!expected.isEmpty() && ms <= expected.last())
                ms = expected.last() + 1;
            expected << ms;
        }
        QCOMPARE(p.ptsMs, expected);
        checkDuration(p);
    }

    // The frame size changes under a recording: it ends there, and its file holds
    // only frames of the size it began with.
    void sizeChangeEndsTheRecording()
    {
        StampHost host;
        KvUCamera cam(*sim.byModel("KV-F3840"));
        QVERIFY(openStreaming(cam, host, 2, 1280));
        host.paths << nextFile();
        QSignalSpy stopped(&cam, &KvCamera::stopedRecVideo);
        cam.startRecording(1280, 720);
        const int before = host.stampsUs.size();
        QVERIFY(waitUntil([&] { return host.stampsUs.size() >= before + 5; }));
        cam.onCurPreviewResIndexChanged(1);
        QVERIFY(waitUntil([&] { return stopped.count() == 1; }, 60000));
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
        QSignalSpy finishing(&cam, &KvCamera::recordingFinishing);
        QSignalSpy stopped(&cam, &KvCamera::stopedRecVideo);
        int fed = 0;
        {
            FileSizeLimit limit(2 * 1024 * 1024);
            cam.startRecording(w, h);
            QVERIFY(cam.isRecording());
            while (cam.isRecording() && fed < 500 && encodersCaughtUp()) {
                for (char &c : frame)
                    c = char(random());
                cam.writeVideoFrame(frame.constData(), w, h, 40 * fed);
                ++fed;
            }
            QCOMPARE(finishing.count(), 1);
            QVERIFY(waitUntil([&] { return stopped.count() == 1; }, 60000));
        }
        QCOMPARE(stopped.at(0).at(0).toInt(), 1);
        QVERIFY(fed < 500);
        const VideoProbe p = VideoProbe::read(stopped.at(0).at(1).toString());
        QVERIFY(p.opened);
        QVERIFY(p.packets > 0 && p.packets < fed);
        QCOMPARE(p.decoded, p.packets);
        QCOMPARE(p.decodeErrors, 0);
    }

    // The encoder is behind (held): the frame road goes on at once, the frames the
    // writer's queue cannot hold are left out and counted beside the record time,
    // and the frames kept carry their own times, so the file lasts as long as the
    // recording did. Streaming began 40 s before the recording.
    void framesLeftOutAreCounted()
    {
        FakeCameraHost host;
        KvCamera cam;
        host.paths << nextFile();
        const int w = 480, h = 360, queue = 16, behind = 5;
        QByteArray frame(w * 3 * h, '\x40');
        QSignalSpy stopped(&cam, &KvCamera::stopedRecVideo);
        cam.startRecording(w, h);
        QVERIFY(cam.isRecording());
        holdEncoders(1);
        for (int i = 0; i < queue + behind; ++i)
            cam.writeVideoFrame(frame.constData(), w, h, 40000 + 40 * i);
        QCOMPARE(cam.videoDropped, qint64(behind));
        QVERIFY(cam.recordInfoText().endsWith(
            QStringLiteral(", ") + i18nFormat("ids_recorddropped", {QString::number(behind)})));
        holdEncoders(0);
        QVERIFY(encodersCaughtUp());
        cam.writeVideoFrame(frame.constData(), w, h, 40000 + 40 * (queue + behind));
        QCOMPARE(cam.videoDropped, qint64(behind));
        QVERIFY(cam.isRecording());
        cam.stopRecording();
        QVERIFY(waitUntil([&] { return stopped.count() == 1; }, 60000));
        QCOMPARE(stopped.at(0).at(0).toInt(), 0);
        VideoProbe p = VideoProbe::read(stopped.at(0).at(1).toString());
        QCOMPARE(p.packets, queue + 1);
        QCOMPARE(p.decoded, queue + 1);
        QCOMPARE(p.ptsMs.first(), qint64(0));
        QCOMPARE(p.ptsMs.last(), qint64(40 * (queue + behind)));
        checkDuration(p);
    }

    // A device error stops the camera: the recording ends there and its file is
    // finished while the camera stays open, so that it plays even if nobody
    // presses Stop (and nothing is lost if the program goes down meanwhile).
    void deviceErrorFinishesTheFile()
    {
        StampHost host;
        KvUCamera cam(*sim.byModel("KV-P130"));
        QCOMPARE(cam.open(), 0);
        QVERIFY(waitUntil([&] { return !host.stampsUs.isEmpty(); }));
        sim.setManualClock(true);
        host.paths << nextFile();
        QSignalSpy events(&cam, &KvCamera::sendEvent);
        QSignalSpy stopped(&cam, &KvCamera::stopedRecVideo);
        cam.startRecording(cam.frameHeader.biWidth, cam.frameHeader.biHeight);
        QVERIFY(cam.isRecording());
        auto errorSeen = [&] {
            return std::any_of(events.begin(), events.end(), [](const QList<QVariant> &e) {
                return e.at(0).value<eEvent>() == EventError;
            });
        };
        const int before = host.stampsUs.size();
        for (int i = 0; i < 60 && !errorSeen(); ++i)
            QVERIFY(nextFrame(host));
        QVERIFY(errorSeen());
        const int recorded = host.stampsUs.size() - before;
        QVERIFY(recorded > 0);
        QVERIFY(!cam.isRecording());
        QVERIFY(waitUntil([&] { return stopped.count() == 1; }, 60000));
        QCOMPARE(stopped.at(0).at(0).toInt(), 0);
        // Read while the camera is still open.
        const VideoProbe p = VideoProbe::read(stopped.at(0).at(1).toString());
        QVERIFY(p.opened);
        QCOMPARE(p.packets, recorded);
        QCOMPARE(p.decoded, recorded);
        cam.close();
        QCOMPARE(stopped.count(), 1);
    }

    // No path: the path warning and no recording signal; no writer: flag 1.
    void failuresToStart()
    {
        FakeCameraHost host;
        KvUCamera cam(*sim.byModel("KV-F3840"));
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
        StampHost host;
        KvUCamera cam(*sim.byModel("KV-F3840"));
        QVERIFY(openStreaming(cam, host, 2, 1280));
        host.paths << nextFile();
        cam.startRecording(1280, 720);
        const int before = host.stampsUs.size();
        QVERIFY(waitUntil([&] { return host.stampsUs.size() >= before + 3; }));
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
        KvUCamera cam(*sim.byModel("KV-F3840"));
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
