/*
 * Runs KvUCamera against a fake device library that logs calls, lends out frame buffers and can be
 * told to refuse a step, so the camera is tested without hardware. A test sets up the fake, opens
 * the camera, fires library events through deliver(), then checks the call log, the lent and
 * returned frame counts, the emitted signals and the camera's public fields. An event only takes
 * effect once the Qt event loop runs, because the camera queues it to itself. Fake host objects
 * stand in for the application window and record what is shown. Statuses, sizes and flags must be
 * set on the fake before the call that reads them, often before open().
 */
#include "camera/kvucamera.h"

#include "app/savenaming.h"
#include "canvas/kvpresentwidget.h"
#include "canvas/kvvideoview.h"
#include "support/fakecamerahost.h"
#include "support/fakekelvo.h"
#include "support/spyvalues.h"
#include "support/viewcamerahost.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using EventList = QList<QPair<int, int>>;

namespace {

// The calls of a log by entry, with the option code for option writes:
// "put_Option(0x10, 53, 0) = 0" gives "put_Option 53".
QStringList callKeys(const QStringList &calls)
{
    QStringList keys;
    for (const QString &c : calls) {
        const QString name = c.section('(', 0, 0);
        // The text is split at ", ", so field 0 still holds the name and the handle and field 1 is
        // the option code. Other calls keep just their name, which makes a comparison ignore their
        // arguments.
        keys << (name == "put_Option" ? name + " " + c.section(", ", 1, 1) : name);
    }
    return keys;
}

// Runs the event loop after each fired event, so one frame is fully handled before the next is
// raised. Firing them all first would test a backlog, not a steady stream.
void deliver(FakeKelvo &lib, unsigned event, int times = 1)
{
    for (int i = 0; i < times; ++i) {
        lib.fire(event);
        QCoreApplication::processEvents();
    }
}

} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data supplies the rows for the
// slot of the same name. The fakes are declared before the camera in the tests, so the camera is
// destroyed first, while the library and host it uses are still alive.
class TestKvUCamera : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Redirects the standard paths to test locations, so that a run does not touch the user's
        // own files there.
        QStandardPaths::setTestModeEnabled(true);
        // A signal spy can only record an argument whose type the meta-type system knows, so this
        // has to happen before the first spy on a signal that carries an eEvent.
        qRegisterMetaType<eEvent>("eEvent");
    }
    // Every test starts from an empty settings store (a camera stores its values at
    // close and reads them back at open).
    void init() { QSettings().clear(); }

    void openOrderAndResult()
    {
        FakeKelvo lib;
        KvUCamera cam(lib.device);
        QSignalSpy bits(&cam, &KvCamera::getBitdepth);
        QCOMPARE(cam.open(), 0);
        QCOMPARE(lib.calls.value(0), QString("Open(\"sim-7;fake=\") = 0x10"));
        // Open is entry 0 of the log, so o42 > 0 means that the write was found after it. Each
        // later index must be larger than the one before, which also rules out -1 for a missing
        // call. The limit of 50 is what frameRateLimit() gives for a small picture.
        const int o42 = lib.indexOf("put_Option(0x10, 42, 0)"),
                  o35 = lib.indexOf("put_Option(0x10, 35, 0)"),
                  o150 = lib.indexOf("put_Option(0x10, 150, 1)"),
                  limit = lib.indexOf("put_Option(0x10, 17, 50)"),
                  start = lib.indexOf("StartPullModeWithCallback");
        QVERIFY(o42 > 0 && o42 < o35 && o35 < o150 && o150 < limit && limit < start);
        QCOMPARE(cam.frameHeader.biWidth, 7);
        QCOMPARE(cam.frameHeader.biHeight, 5);
        // Rows are padded to a multiple of 4 bytes: 7 pixels of 3 bytes make 21, rounded up to 24,
        // times 5 rows.
        QCOMPARE(cam.frameHeader.biSizeImage, 24u * 5u);
        QCOMPARE(cam.resolutions.size(), 2);
        QCOMPARE(cam.cameraType(), 1);
        QCOMPARE(bits.count(), 1);
        QCOMPARE(bits.at(0).at(0).toInt(), 8);
        QCOMPARE(bits.at(0).at(2).toBool(), false);
        QVERIFY(cam.title().endsWith("[Sim Cam]"));
        cam.close();
    }

    // 0 is streaming; every failure is a non-zero (negative) result.
    void openResults_data()
    {
        QTest::addColumn<bool>("openFails");
        QTest::addColumn<int>("startStatus");
        QTest::addColumn<bool>("streams");
        QTest::newRow("no handle") << true << 0 << false;
        QTest::newRow("stream refused") << false << int(E_FAIL) << false;
        // S_FALSE is positive and counts as success for an HRESULT, so open() has to turn it into
        // 0 and not pass it on, since callers take a non-zero result as failure.
        QTest::newRow("positive start status") << false << int(S_FALSE) << true;
    }
    void openResults()
    {
        QFETCH(bool, openFails);
        QFETCH(int, startStatus);
        QFETCH(bool, streams);
        FakeKelvo lib;
        lib.openFails = openFails;
        lib.startStatus = startStatus;
        KvUCamera cam(lib.device);
        const int result = cam.open();
        QCOMPARE(result == 0, streams);
        if (!streams)
            QVERIFY(result < 0);
        // Closing is also done after a failed open, so close() must cope with a camera that has no
        // handle or no running stream.
        cam.close();
        QVERIFY(!cam.isOpen());
    }

    // N frames into the live view; every lent frame given back exactly once, one held
    // between events; close gives back before it stops and nothing arrives after it.
    void streamAndClose()
    {
        FakeKelvo lib;
        FakeCameraHost host;
        KvUCamera cam(lib.device);
        QCOMPARE(cam.open(), 0);
        deliver(lib, KelvoEventImage, 5);
        QCOMPARE(host.sdkImagesShown, 5);
        QCOMPARE(lib.lentTotal, 5);
        // Four of the five frames have gone back, each when a newer one replaced it. The last
        // stays lent because the camera still shows it.
        QCOMPARE(lib.outstanding(), 1);
        QCOMPARE(cam.displayedFrame().ticket, 5u);
        // Equal pointers mean that frameData points into the lent buffer and is no copy. It is
        // valid only until that frame is given back, which is why it must be null after close().
        QVERIFY(cam.frameData == lib.lent8.at(5).data());

        // A failed pull changes nothing and gives nothing back.
        lib.pullFails = true;
        const int returned = lib.returnedTotal;
        deliver(lib, KelvoEventImage);
        QCOMPARE(lib.returnedTotal, returned);
        QCOMPARE(cam.displayedFrame().ticket, 5u);
        lib.pullFails = false;

        // An event queued before close arrives after it and is ignored.
        lib.fire(KelvoEventImage);
        cam.close();
        QCoreApplication::processEvents();
        QCOMPARE(lib.outstanding(), 0);
        QCOMPARE(lib.unknownReturns, 0);
        QCOMPARE(lib.lentTotal, lib.returnedTotal);
        // The last give-back must come before the last Stop, and that before Close, since the
        // buffers belong to the library and need a live handle to be returned.
        QVERIFY(lib.calls.lastIndexOf(QRegularExpression("^PushImagePtr")) <
                lib.calls.lastIndexOf("Stop(0x10) = 0"));
        QVERIFY(lib.calls.lastIndexOf("Stop(0x10) = 0") < lib.calls.lastIndexOf("Close(0x10)"));
        QCOMPARE(host.sdkImagesShown, 5);
        QVERIFY(!cam.frameData);
    }

    // The live view keeps its own copy: the frame's buffers are given back (and freed
    // by the library) while the view still shows the picture.
    void streamIntoLiveView()
    {
        FakeKelvo lib;
        ViewCameraHost host;
        KvVideoView view;
        qint64 now = 0;
        // Each reading is 1000 later than the one before, so the canvas sees time pass between
        // frames however fast the test runs, and all six must be accepted.
        view.canvas()->setClock([&now] { return now += 1000; });
        view.initCanvas(7, 5, QImage::Format_RGB888);
        host.view = &view;
        KvUCamera cam(lib.device);
        QCOMPARE(cam.open(), 0);
        deliver(lib, KelvoEventImage, 6);
        QCOMPARE(view.canvas()->acceptedFrames(), quint64(6));
        const uint8_t *last = lib.lent8.at(6).data();
        // Pixel (4, 2) starts at byte 3 * 4 + 24 * 2 = 60 of the 24-byte rows. It is read before
        // close() because the lent buffer is gone afterwards.
        const QRgb expected =
            qRgb(last[3 * 4 + 24 * 2], last[3 * 4 + 24 * 2 + 1], last[3 * 4 + 24 * 2 + 2]);
        cam.close();
        QCOMPARE(lib.outstanding(), 0);
        QCOMPARE(view.canvas()->pixelAt(4, 2), expected);
    }

    // An event reported on the camera's own thread is still handled after the call
    // that raised it, never inside it.
    void eventsAlwaysQueued()
    {
        FakeKelvo lib;
        KvUCamera cam(lib.device);
        QCOMPARE(cam.open(), 0);
        // Emitting on the thread that owns the camera would run a slot directly under Qt's default
        // connection type. The count of 0 on the next line shows that the connection is explicitly
        // queued.
        emit cam.eventOccurred(KelvoEventImage, 0);
        QCOMPARE(lib.lentTotal, 0);
        QCoreApplication::processEvents();
        QCOMPARE(lib.lentTotal, 1);
        QCOMPARE(cam.open(), 0); // a second open connects once only
        // One more event must lend one more frame, 2 in total. A doubled connection from the
        // second open() would handle it twice and give 3.
        emit cam.eventOccurred(KelvoEventImage, 0);
        QCoreApplication::processEvents();
        QCOMPARE(lib.lentTotal, 2);
    }

    // With this view type the frames are still pulled and the newest one is still held, so two
    // events leave one outstanding. Only the step that shows them is left out.
    void imageViewGetsNoFrames()
    {
        FakeKelvo lib;
        FakeCameraHost host;
        host.viewType = 1;
        KvUCamera cam(lib.device);
        QCOMPARE(cam.open(), 0);
        deliver(lib, KelvoEventImage, 2);
        QCOMPARE(host.sdkImagesShown, 0);
        QCOMPARE(lib.outstanding(), 1);
    }

    // Equal indices: the next live frame serves the snapshot; different indices: a
    // still through _SnapV2 and event 5, which live frames do not serve.
    void snapshots_data()
    {
        QTest::addColumn<int>("resSnap");
        QTest::addColumn<bool>("viaStill");
        // The preview index is 0 after open, so a snapshot index of 0 matches it and 1 does not.
        QTest::newRow("preview resolution") << 0 << false;
        QTest::newRow("other resolution") << 1 << true;
    }
    void snapshots()
    {
        QFETCH(int, resSnap);
        QFETCH(bool, viaStill);
        QTemporaryDir tmp;
        FakeKelvo lib;
        FakeCameraHost host;
        KvUCamera cam(lib.device);
        QCOMPARE(cam.open(), 0);
        cam.currentParams[ParamResSnap].value = resSnap;
        SaveNamingRule rule;
        rule.path = tmp.path();
        rule.type = 1;
        // The folder is still empty when the name is made, which is why the file is expected to be
        // 0001.png.
        host.paths =
            QStringList{SaveNaming::nextFilePath(rule, false, QDateTime::currentDateTime())};
        QSignalSpy done(&cam, &KvCamera::saveDone);
        cam.snap(1);
        QCOMPARE(lib.indexOf("SnapV2") >= 0, viaStill);
        // An ordinary live frame finishes the request only when the indices match. While a still
        // is awaited, it must leave the request open.
        deliver(lib, KelvoEventImage);
        QCOMPARE(done.count(), viaStill ? 0 : 1);
        if (viaStill) {
            deliver(lib, KelvoEventStillImage);
            QCOMPARE(done.count(), 1);
            QCOMPARE(lib.outstanding(), 1); // the still was given back at once
        }
        const QString path = done.at(0).at(0).toString();
        QCOMPARE(QFileInfo(path).fileName(), QString("0001.png"));
        QCOMPARE(QImage(path).size(), QSize(7, 5));
        deliver(lib, KelvoEventImage);
        QCOMPARE(done.count(), 1); // one request, one file
    }

    // The differing snapshot index forces the still path, which the library then refuses. The
    // pending flag must be cleared along with the error, or a later frame would answer a request
    // already reported as failed.
    void refusedStillReports()
    {
        FakeKelvo lib;
        lib.snapStatus = E_FAIL;
        KvUCamera cam(lib.device);
        QCOMPARE(cam.open(), 0);
        cam.currentParams[ParamResSnap].value = 1;
        QSignalSpy events(&cam, &KvCamera::sendEvent);
        cam.onCaptureImageClicked(true);
        QCOMPARE(intPairs(events), (EventList{{EventError, 4}}));
        QVERIFY(!cam.capturePending);
    }

    // An error event from the library is passed on as error 3 and nothing more. The camera does
    // not close itself, so that decision stays with the receiver.
    void deviceErrorKeepsCameraOpen()
    {
        FakeKelvo lib;
        KvUCamera cam(lib.device);
        QCOMPARE(cam.open(), 0);
        QSignalSpy events(&cam, &KvCamera::sendEvent);
        deliver(lib, KelvoEventError);
        QCOMPARE(intPairs(events), (EventList{{EventError, 3}}));
        QVERIFY(cam.isOpen());
    }

    // High bit depth: captures take the 16-bit picture, its 12 significant bits
    // shifted up to fill 16.
    void highBitDepthCapture()
    {
        FakeKelvo lib;
        // Must be set before open(), which is where the frame header gets its bit count: four
        // channels of 16 bits make 64.
        lib.wide = true;
        KvUCamera cam(lib.device);
        QCOMPARE(cam.open(), 0);
        QCOMPARE(int(cam.frameHeader.biBitCount), 64);
        QSignalSpy captured(&cam, &KvCamera::imageCaptured);
        cam.onCaptureImageClicked(true);
        deliver(lib, KelvoEventImage);
        QCOMPARE(captured.count(), 1);
        const QImage image = captured.at(0).at(0).value<QImage>();
        QCOMPARE(image.format(), QImage::Format_RGBX64);
        QCOMPARE(image.size(), QSize(7, 5));
        // Row 4, pixel 3, first channel, with four 16-bit values per pixel. The 12-bit value 0xABC
        // shifted left by 4 becomes 0xABC0.
        QCOMPARE(int(reinterpret_cast<const uint16_t *>(image.constScanLine(4))[3 * 4 + 0]),
                 0xABC0);
    }

    // A software sequence of N: N images, the Nth ends it; a single trigger ends every
    // frame; a loop never does.
    void triggeredSequence_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<int>("images");
        QTest::addColumn<int>("doneEvents");
        QTest::addColumn<int>("frames");
        // The columns are images, done events and frames delivered. The sequence gets exactly its
        // 3 frames and reports done once, while the other rows get 4 frames to show that nothing
        // builds up over several.
        QTest::newRow("sequence of 3") << int(TriggerSequence) << 3 << 1 << 3;
        QTest::newRow("single") << int(TriggerSingle) << 0 << 4 << 4;
        QTest::newRow("loop") << int(TriggerLoop) << 0 << 0 << 4;
    }
    void triggeredSequence()
    {
        QFETCH(int, command);
        QFETCH(int, images);
        QFETCH(int, doneEvents);
        QFETCH(int, frames);
        QTemporaryDir tmp;
        FakeKelvo lib;
        KvUCamera cam(lib.device);
        QCOMPARE(cam.open(), 0);
        cam.onCaptureModeChanged(false);
        QVERIFY(cam.inTriggerMode());
        // The number has to be set before the trigger is sent, as the sequence command passes it
        // on in Trigger(0x10, 3).
        cam.onTriggerNumberChanged(3);
        QSignalSpy events(&cam, &KvCamera::sendEvent);
        SaveNamingRule rule;
        rule.path = tmp.path();
        rule.type = 1;
        QStringList saved;
        // The name is worked out anew for each image, after the previous one was written, so the
        // naming sees that file and moves on. The later count of files in the folder would come
        // out too low if one image had overwritten another.
        connect(&cam, &KvCamera::multiTriggerd, &cam, [&](QImage img) {
            const QString path =
                SaveNaming::nextFilePath(rule, false, QDateTime::currentDateTime());
            if (img.save(path))
                saved.append(path);
        });
        cam.onEventTrigger(eTriggerType(command));
        if (command == TriggerSequence)
            QVERIFY(lib.indexOf("Trigger(0x10, 3)") >= 0);
        deliver(lib, KelvoEventImage, frames);
        QCOMPARE(saved.size(), images);
        QCOMPARE(QDir(tmp.path()).entryList(QDir::Files).size(), images);
        // Only done events are counted, so other events sent during the sequence do not disturb
        // the result.
        int done = 0;
        for (const auto &e : intPairs(events))
            done += e.first == EventTriggerDone;
        QCOMPARE(done, doneEvents);
        cam.onCaptureModeChanged(true);
        QVERIFY(!cam.inTriggerMode());
    }

    // In trigger mode snapshot and capture serve the held frame at once, without a
    // still request; nothing is held before the first frame.
    void triggerModeServesHeldFrame()
    {
        QTemporaryDir tmp;
        FakeKelvo lib;
        FakeCameraHost host;
        KvUCamera cam(lib.device);
        QCOMPARE(cam.open(), 0);
        // Outside trigger mode this differing index would lead to a still request. Here it shows
        // that trigger mode takes priority over the index comparison.
        cam.currentParams[ParamResSnap].value = 1;
        cam.onCaptureModeChanged(false);
        QVERIFY(cam.inTriggerMode());
        SaveNamingRule rule;
        rule.path = tmp.path();
        rule.type = 1;
        host.paths =
            QStringList{SaveNaming::nextFilePath(rule, false, QDateTime::currentDateTime())};
        QSignalSpy done(&cam, &KvCamera::saveDone);
        QSignalSpy captured(&cam, &KvCamera::imageCaptured);
        // No frame has arrived yet, so both requests must come to nothing. They must not stay
        // pending either: if the first frame answered them, the counts below would be 2 instead of
        // 1.
        cam.snap(1);
        cam.onCaptureImageClicked(true);
        QCOMPARE(done.count() + captured.count(), 0);
        deliver(lib, KelvoEventImage);
        cam.snap(1);
        cam.onCaptureImageClicked(true);
        QCOMPARE(lib.indexOf("SnapV2"), -1);
        QCOMPARE(done.count(), 1);
        QCOMPARE(QImage(done.at(0).at(0).toString()).size(), QSize(7, 5));
        QCOMPARE(captured.count(), 1);
        const QImage image = captured.at(0).at(0).value<QImage>();
        QCOMPARE(image.size(), QSize(7, 5));
        const uint8_t *held = cam.displayedFrame().picture8;
        // Pixel (2, 1) lies one 24-byte row and two 3-byte pixels in, at bytes 30 to 32. The held
        // buffer can be read here because the camera has not given it back yet.
        QCOMPARE(image.pixel(2, 1), qRgb(held[24 + 6], held[24 + 7], held[24 + 8]));
        QVERIFY(!cam.snapPending && !cam.capturePending);
    }

    void previewResolutionChange()
    {
        FakeKelvo lib;
        // One still size against two preview sizes makes the counts unequal, and then a preview
        // change also moves the snapshot index.
        lib.model.stillCount = 1; // the snapshot index follows the preview index
        KvUCamera cam(lib.device);
        QCOMPARE(cam.open(), 0);
        QVERIFY(!cam.resolutionCountsEqual);
        deliver(lib, KelvoEventImage, 2);
        QSignalSpy events(&cam, &KvCamera::sendEvent);
        // The fake's size is changed before the index, so that the restart reads the new one: 3
        // pixels take 9 bytes, padded to 12, times 2 rows.
        lib.width = 3;
        lib.height = 2;
        cam.onCurPreviewResIndexChanged(1);
        QCOMPARE(cam.currentParams[ParamResSnap].value, qint64(1));
        QCOMPARE(lib.eSize, 1);
        QCOMPARE(cam.frameHeader.biSizeImage, 12u * 2u);
        QCOMPARE(intPairs(events), (EventList{{EventStreamStarted, 0}}));
        QCOMPARE(cam.frameCount, 0u);
        cam.onCurPreviewResIndexChanged(1); // unchanged: ignored
        QCOMPARE(events.count(), 1);
        deliver(lib, KelvoEventImage, 2);
        // A single outstanding frame after two more events shows that the frame held before the
        // restart was given back as well.
        QCOMPARE(lib.outstanding(), 1);
    }

    // A refused restart step sends error 1 and leaves the stream stopped; a binning
    // change streams again before it announces the start.
    void restartResults_data()
    {
        QTest::addColumn<bool>("binning");
        QTest::addColumn<int>("binningStatus");
        QTest::addColumn<int>("startStatus");
        QTest::addColumn<EventList>("events");
        QTest::addColumn<bool>("streams");
        QTest::newRow("preview") << false << 0 << 0 << EventList{{EventStreamStarted, 0}} << true;
        // The preview path announces the start before the start is known to have worked, so a
        // refusal shows up as a started event followed by error 1. The binning path announces only
        // after success and so sends the error alone.
        QTest::newRow("preview, start refused")
            << false << 0 << int(E_FAIL) << EventList{{EventStreamStarted, 0}, {EventError, 1}}
            << false;
        QTest::newRow("binning") << true << 0 << 0 << EventList{{EventStreamStarted, 0}} << true;
        QTest::newRow("binning refused")
            << true << int(E_FAIL) << 0 << EventList{{EventError, 1}} << false;
        QTest::newRow("binning, start refused")
            << true << 0 << int(E_FAIL) << EventList{{EventError, 1}} << false;
    }
    void restartResults()
    {
        QFETCH(bool, binning);
        QFETCH(int, binningStatus);
        QFETCH(int, startStatus);
        QFETCH(EventList, events);
        QFETCH(bool, streams);
        FakeKelvo lib;
        KvUCamera cam(lib.device);
        QCOMPARE(cam.open(), 0);
        // Filled by hand so that the indices (1, 1) passed below select "2x2" and "average", the
        // texts expected in the put_Binning call.
        cam.binningValues = QStringList{"1x1", "2x2"};
        cam.binningMethods = QStringList{"sum", "average"};
        // The refusals are set only after open(), which would otherwise fail on the start status
        // itself.
        lib.binningStatus = binningStatus;
        lib.startStatus = startStatus;
        lib.width = 3;
        lib.height = 2;
        QSignalSpy spy(&cam, &KvCamera::sendEvent);
        if (binning)
            cam.onHBinningChanged(1, 1);
        else
            cam.onCurPreviewResIndexChanged(1);
        QCOMPARE(intPairs(spy), events);
        QCOMPARE(lib.streaming, streams);
        if (binning && binningStatus == 0)
            QVERIFY(lib.indexOf("put_Binning(0x10, \"2x2\", \"average\")") >= 0);
        if (streams)
            QCOMPARE(cam.frameHeader.biSizeImage, 12u * 2u);
    }

    // After a restart to a larger size the held frame still has the old size: the
    // timed-capture timer takes nothing until a frame of the new size arrives.
    void restartDropsHeldFrameData()
    {
        FakeKelvo lib;
        FakeCameraHost host;
        host.interval = 1.0;
        lib.width = 3;
        lib.height = 2;
        KvUCamera cam(lib.device);
        QCOMPARE(cam.open(), 0);
        deliver(lib, KelvoEventImage);
        QVERIFY(cam.frameData);
        cam.setAutoCapture(true);
        QVERIFY(cam.autoCaptureTimer);
        QSignalSpy spy(&cam, &KvCamera::imageAutoCaptured);
        // The held 3x2 frame has 12 * 2 = 24 bytes, while a 9x8 picture needs 28 * 8 = 224.
        // Reading the old buffer with the new header would run far past its end, so frameData must
        // be null until a new frame comes.
        lib.width = 9;
        lib.height = 8;
        cam.onCurPreviewResIndexChanged(1);
        QVERIFY(!cam.frameData);
        // The timer's slot is called directly, so the test does not have to wait for the interval
        // and the outcome does not depend on timing.
        cam.autoCaptureFrame();
        QCOMPARE(spy.count(), 0);
        deliver(lib, KelvoEventImage);
        cam.autoCaptureFrame();
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).value<QImage>().size(), QSize(9, 8));
        cam.setAutoCapture(false);
        cam.close();
        QCOMPARE(lib.outstanding(), 0);
    }

    // Compared writes only where the block differs from the device's state at open,
    // in their order; the unconditional ones whenever valid; binning last.
    void applyParamsWrites_data()
    {
        QTest::addColumn<bool>("differ");
        QTest::addColumn<QStringList>("expected");
        // These calls are expected in both rows, since they are made for a valid entry without
        // comparing it with the device's state.
        const QStringList always{"put_TempTint",  "put_Option 53", "put_Option 75",
                                 "put_Option 18", "put_Option 10", "put_BlackBalance"};
        QTest::newRow("equal to the defaults") << false << always;
        // The whole list is compared, so an added, missing or moved write in applyParams() fails
        // this row. The log holds reads too, which is why the two binning queries stand before
        // put_Binning.
        QTest::newRow("every entry differs")
            << true
            << QStringList{"put_eSize",          "put_AutoExpoEnable",
                           "put_AutoExpoTarget", "put_ExpoTime",
                           "put_ExpoAGain",      "put_Hue",
                           "put_Saturation",     "put_Brightness",
                           "put_Contrast",       "put_Gamma",
                           "put_Speed",          "put_HFlip",
                           "put_VFlip",          "put_HZ",
                           "put_Mode",           "put_Chrome",
                           "put_Option 6",       "put_Option 26",
                           "put_Option 8",       "put_Option 15",
                           "put_Option 7",       "put_Option 55",
                           "put_Option 25"} +
                   always + QStringList{"get_BinningValue", "get_BinningMethod", "put_Binning"};
    }
    void applyParamsWrites()
    {
        QFETCH(bool, differ);
        QFETCH(QStringList, expected);
        FakeKelvo lib;
        KvUCamera cam(lib.device);
        QCOMPARE(cam.open(), 0);
        // The copy of the defaults matches the device's state at open, so without the +1 below no
        // compared entry differs.
        auto *block = new CameraParamBlock(cam.defaultParams);
        for (CameraParamEntry &e : block->entries) {
            // Entries that this device does not support are made valid too, otherwise their writes
            // would be skipped and the expected list could not be complete.
            e.valid = true;
            e.value += differ ? 1 : 0;
        }
        // Drops the calls made by open(), which writes some options itself.
        lib.calls.clear();
        cam.applyParams(block);
        QCOMPARE(callKeys(lib.calls), expected);
        cam.close();
    }

    // The precise rate is a 32.32 fraction of the device's maximum (option 44); a
    // fraction near its top times a large maximum does not overflow.
    void preciseFrameRate_data()
    {
        QTest::addColumn<qint64>("fraction");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("rate");
        // A fraction of 2^31 over 2^32 is one half, and half of 1000 is 500. In the next row 2^32
        // stands for exactly 1.0 and gives the maximum itself.
        QTest::newRow("half of 1000") << (qint64(1) << 31) << 1000 << 500;
        QTest::newRow("the maximum") << (qint64(1) << 32) << 218 << 218;
        // The 64-bit product is about 9.007e18, just below the signed limit of about 9.223e18, and
        // the resulting rate of 2097150000 still fits an int.
        QTest::newRow("top of the range") << (qint64(0xFFFFF) << 32) << 2000 << 2000 * 0xFFFFF;
        QTest::newRow("no maximum: the raw value") << qint64(1234) << 0 << 1234;
    }
    void preciseFrameRate()
    {
        QFETCH(qint64, fraction);
        QFETCH(int, maximum);
        QFETCH(int, rate);
        FakeKelvo lib;
        // The flag and the option values must be in place before open(), which decides there
        // whether the precise rate is a valid parameter.
        lib.model.flags |= KELVO_FLAG_PRECISE_FRAMERATE;
        lib.options = {{KelvoOptionPreciseMin, 10},
                       {KelvoOptionPreciseMax, maximum},
                       {KelvoOptionPrecise, 0},
                       {KelvoOptionBandwidth, 100}};
        KvUCamera cam(lib.device);
        QCOMPARE(cam.open(), 0);
        QVERIFY(cam.currentParams[ParamPreciseFramerate].valid);
        cam.currentParams[ParamPreciseFramerate].value = fraction;
        QCOMPARE(cam.preciseFrameRate(), rate);
        // A rate entered without a known maximum is not divided by it.
        lib.calls.clear();
        // Enters a rate other than the current one. In the first row that is 251, stored as (251
        // << 32) / 1000 = 1078036791. With a maximum of 0 no write of option 45 may appear at all.
        cam.onPFRValueChange(rate / 2 + 1);
        QCOMPARE(lib.indexOf("put_Option(0x10, 45,") >= 0, maximum > 0);
        if (maximum > 0)
            QCOMPARE(cam.currentParams[ParamPreciseFramerate].value,
                     (qint64(rate / 2 + 1) << 32) / maximum);
        cam.close();
    }

    void helpers_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("limit");
        QTest::newRow("small") << 1920 << 1080 << 50;
        // 2560 * 1922 is exactly 4920320 and already gets 35, so the bound belongs to the slower
        // group. A 1920x1080 picture with 2073600 pixels stays at 50.
        QTest::newRow("exactly 4920320") << 2560 << 1922 << 35;
        QTest::newRow("below 15200000") << 4000 << 3799 << 25;
        // 4000 * 3800 is exactly 15200000 and gets 15, while one row less, 15196000 pixels, still
        // gets 25.
        QTest::newRow("exactly 15200000") << 4000 << 3800 << 15;
    }
    void helpers()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, limit);
        QCOMPARE(KvUCamera::frameRateLimit(width, height), limit);
    }

    void pixelFormatTableBounded()
    {
        QCOMPARE(KvUCamera::pixelFormatBits(2), 12);
        QCOMPARE(KvUCamera::pixelFormatBits(20), 14);
        // Codes beyond the known ones, and negative ones, must fall back to 8 bits and not index
        // past the table, as the code may come straight from a device.
        QCOMPARE(KvUCamera::pixelFormatBits(21), 8);
        QCOMPARE(KvUCamera::pixelFormatBits(255), 8);
        QCOMPARE(KvUCamera::pixelFormatBits(-1), 8);
    }

    // The count query decides the mode; a refused count or index adds no format.
    void pixelFormatProbe_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("formatMode");
        QTest::addColumn<QList<int>>("codes");
        QTest::newRow("bit-depth mode") << 2 << false << QList<int>{};
        // One of the three queries is refused, so just two codes remain and the list closes up:
        // code 4 is found at position 1, whatever index the device gave it.
        QTest::newRow("three formats, one refused") << 3 << true << QList<int>{0, 4};
        QTest::newRow("count refused") << int(E_FAIL) << false << QList<int>{};
    }
    void pixelFormatProbe()
    {
        QFETCH(int, count);
        QFETCH(bool, formatMode);
        QFETCH(QList<int>, codes);
        FakeKelvo lib;
        lib.formatCount = count;
        KvUCamera cam(lib.device);
        QCOMPARE(cam.open(), 0);
        QCOMPARE(cam.currentParams[ParamPixelFormat].valid, formatMode);
        for (int i = 0; i < codes.size(); ++i)
            QCOMPARE(cam.pixelFormatIndex(codes.at(i)), i);
        QCOMPARE(cam.pixelFormatIndex(1), -1);
        // A refused query yields a status and no code. Finding that status in the list would mean
        // it had been stored as a format.
        QCOMPARE(cam.pixelFormatIndex(int(E_INVALIDARG)), -1);
    }

    // The binning lists follow the device's count, bounded to 64 texts.
    void binningLists_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("values");
        QTest::addColumn<int>("methods");
        // The status arrives where a count is expected and is negative. It must be read as no
        // binning, which leaves the list of methods empty too.
        QTest::newRow("not supported") << int(E_NOTIMPL) << 0 << 0;
        QTest::newRow("three") << 3 << 3 << 2;
        // The cap keeps a wrong count from making open() ask for two billion texts.
        QTest::newRow("bogus count") << 2000000000 << 64 << 2;
    }
    void binningLists()
    {
        QFETCH(int, count);
        QFETCH(int, values);
        QFETCH(int, methods);
        FakeKelvo lib;
        lib.binningCount = count;
        KvUCamera cam(lib.device);
        QCOMPARE(cam.open(), 0);
        QCOMPARE(cam.binningValues.size(), values);
        QCOMPARE(cam.binningMethods.size(), methods);
        if (values > 0) {
            // arg() replaces both %1 markers, giving "3x3" for three values and "64x64" for the
            // capped list.
            QCOMPARE(cam.binningValues.last(), QString("%1x%1").arg(values));
            QCOMPARE(cam.binningMethods, (QStringList{"sum", "average"}));
        }
    }

    // Zeros reported by the device must not reach a division. A resolution ratio with a zero part
    // is taken as 1.0, and a frame rate measured over zero milliseconds is 0.0 and not infinite.
    void deviceZerosNeverDivide()
    {
        FakeKelvo lib;
        lib.resolutionRatioA = 0;
        lib.resolutionRatioB = 5;
        KvUCamera cam(lib.device);
        QCOMPARE(cam.open(), 0);
        QCOMPARE(cam.resolutionRatio(1), 1.0);
        deliver(lib, KelvoEventImage);
        QVERIFY(cam.statusText().contains("0.0")); // zero milliseconds reported
        QCOMPARE(cam.frameRate, 0.0f);
    }
};

// The test class is defined in a .cpp file, so its generated meta-object code has to be included
// after it. Without that the slots could not be found and the program would not link.
QTEST_MAIN(TestKvUCamera)
#include "tst_kvucamera.moc"
