// The video-class camera against the simulated port: open, the frame road with
// real threads, the parameter block per family, the value slots, the region
// rectangles and the zone grid, resolution changes and close.
#include "base/i18n.h"
#include "camera/directshow/kvscmos.h"
#include "camera/kvscamera.h"
#include "support/fakecamerahost.h"
#include "support/sharingcamerahost.h"
#include "support/scmosrig.h"

#include "app/sdkloader.h"
#include "base/sdkbinding.h"
#include "support/spyvalues.h"
#include "support/videoprobe.h"
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

#include <QtTest>

namespace {

// Keeps a copy of the last frame the view was given.
class PixelHost : public FakeCameraHost
{
public:
    // This is a deep copy, so tests can read pixels from it after the buffer passed to showFrame
    // has been reused or released. It is replaced on every call and stays null until the first
    // frame.
    QImage last;
    void showFrame(const void *pixels, int width, int height) override
    {
        // The base class runs first, so framesShown and lastFrameSize keep working for the tests
        // that wait on them.
        FakeCameraHost::showFrame(pixels, width, height);
        // The third size argument is the row length in bytes, rounded up to a multiple of 4. A
        // width of 1280 gives 3840 with no padding, while 1281 gives 3844 for 3843 bytes of
        // pixels. QImage only wraps the buffer here, hence the copy() that follows.
        last = QImage(static_cast<const uchar *>(pixels), width, height,
                      int(((width * 24 + 31) >> 3) & ~3), QImage::Format_RGB888)
                   .copy();
    }
};

// One simulated device and the camera that opens it by display name. Tests declare their host
// before this rig, so the camera is destroyed before the host that receives its frames.
struct CameraRig
{
    // Must stay declared before the camera: members are destroyed in reverse order, and the camera
    // was given a pointer to this rig's enumerator.
    ScmosRig rig;
    std::unique_ptr<KvSCamera> camera;

    explicit CameraRig(SimCameraSpec spec)
    {
        // The device goes on the port before the camera is built, and both take the same
        // displayName, by which the camera has to find it at open. A spec without a friendly name
        // gives the camera an empty one.
        rig.port->addCamera(spec);
        camera = std::make_unique<KvSCamera>(
            ScmosDeviceEntry{spec.displayName, spec.friendlyName.value_or(QString())},
            rig.enumerator.get());
    }
    explicit CameraRig(SimPersonality p) : CameraRig(ScmosRig::spec(p)) {}
    SimCaptureDevice *sim() const { return rig.sim(); }
    // Returns a reference into the camera's live block, so calling it again after a slot shows the
    // new value. The index is a Param constant and is not checked here.
    const CameraParamEntry &current(int i) const { return camera->currentParams[i]; }
};

using EventList = QList<QPair<int, int>>;

} // namespace

// Lets the enum travel in a QVariant, which addColumn and QFETCH need. The macro has to stand at
// global scope, outside the anonymous namespace.
Q_DECLARE_METATYPE(SimPersonality)

class TestKvSCamera : public QObject
{
    Q_OBJECT
    SdkBinding binding;
    QTemporaryDir files; // this run's own: suites of other trees run beside it

private slots:
    void initTestCase()
    {
        // Compressed samples are decoded by the network library's decoder.
        QVERIFY(bindSdkLibraries(&binding, QStringLiteral(OSTREL_BIN_DIR)));
        QStandardPaths::setTestModeEnabled(true);
        // QSignalSpy stores signal arguments as QVariants and needs the type registered under the
        // name used in the signal. Without it the sendEvent checks could not read the event back.
        qRegisterMetaType<eEvent>("eEvent");
    }
    // Runs before each test and each data row. A camera stores its parameters at close and reads
    // them at the next open, so settings left by one row would change the starting state of the
    // next. A reopen within one test still finds what it stored.
    void init() { QSettings().clear(); }

    void opensAndStreamsEachFamily_data()
    {
        QTest::addColumn<SimPersonality>("personality");
        // The type expected after open. Before open the type is 3 for all rows, so the rows for
        // families 4 to 6 prove that open itself recognises the family.
        QTest::addColumn<int>("type");
        QTest::newRow("plain") << SimPersonality::Plain << 3;
        QTest::newRow("model") << SimPersonality::Model << 3;
        QTest::newRow("family 4") << SimPersonality::Family4 << 4;
        QTest::newRow("family 5") << SimPersonality::Family5 << 5;
        QTest::newRow("family 6") << SimPersonality::Family6 << 6;
    }

    void opensAndStreamsEachFamily()
    {
        QFETCH(SimPersonality, personality);
        PixelHost host;
        CameraRig c(personality);
        QCOMPARE(c.camera->cameraType(), 3);
        QCOMPARE(c.camera->open(), 0);
        QTEST(c.camera->cameraType(), "type");
        QCOMPARE(c.camera->title(),
                 i18nText("ids_video") + QStringLiteral("[Cam %1]").arg(int(personality)));
        QCOMPARE(QSize(c.camera->frameHeader.biWidth, c.camera->frameHeader.biHeight),
                 QSize(1280, 720));
        // The QTRY macros keep the event loop running while they wait. That is needed here,
        // because frames are produced on the streaming thread but shown on this one.
        QTRY_VERIFY(host.framesShown >= 3);
        QCOMPARE(host.lastFrameSize, QSize(1280, 720));
        // Upright: the specimen's corner mark is top left.
        const QColor mark = host.last.pixelColor(1280 / 32 + 40, 720 / 8 / 4 + 5);
        // The sampled pixel is (80, 27): 1280 / 32 + 40 and, in whole numbers, 720 / 8 / 4 + 5.
        // Lightness runs from 0 to 255, so the threshold asks for a clearly bright pixel without
        // demanding pure white.
        QVERIFY2(mark.lightness() > 150, qPrintable(mark.name()));
        QVERIFY(c.camera->frameCount > 0);
        c.camera->close();
        QVERIFY(!c.camera->device());
        QVERIFY(!c.camera->frameData);
        const int shown = host.framesShown;
        // qWait also runs the event loop, so a frame queued before close would be delivered now
        // and change the count.
        QTest::qWait(30);
        QCOMPARE(host.framesShown, shown);
    }

    void openFailsWithoutDevice()
    {
        ScmosRig rig;
        KvSCamera camera(ScmosDeviceEntry{QStringLiteral("sim:gone"), QStringLiteral("Gone")},
                         rig.enumerator.get());
        // Nothing has been added to the port yet, so no device carries this name. A failed open
        // returns a negative value and leaves no device behind.
        QVERIFY(camera.open() < 0);
        QVERIFY(!camera.device());
        rig.port->addCamera(ScmosRig::spec(SimPersonality::Plain));
        // Now the device exists but starting it fails, so the second camera gets further into open
        // than the first. It must still end without a device.
        rig.port->log()->failCalls("run()");
        KvSCamera refused(ScmosDeviceEntry{ScmosRig::spec(SimPersonality::Plain).displayName,
                                           QStringLiteral("Cam")},
                          rig.enumerator.get());
        QVERIFY(refused.open() < 0);
        QVERIFY(!refused.device());
    }

    void softwareFlipsTurnThePicture()
    {
        PixelHost host;
        CameraRig c(SimPersonality::Plain);
        QCOMPARE(c.camera->open(), 0);
        // The plain camera has its vertical flip done in software, so the picture itself must show
        // the turn, not just a value on the device.
        QVERIFY(c.camera->softwareFlipVertical());
        c.camera->onVFlipClicked(true);
        c.camera->onHFlipClicked(true);
        // Counting starts again after both flips, and two frames are awaited, because the first
        // one counted may have been converted before the flips were set.
        host.framesShown = 0;
        QTRY_VERIFY(host.framesShown >= 2);
        // The corner mark is now bottom right.
        const QColor mark = host.last.pixelColor(1280 - 1 - (1280 / 32 + 40), 719 - (720 / 32 + 5));
        // The sampled pixel is (1199, 692), the mirror image of (80, 27) in a 1280 x 720 frame:
        // 1279 - 80 and 719 - 27.
        QVERIFY2(mark.lightness() > 150, qPrintable(mark.name()));
    }

    // The live view keeps the image it is given; the streaming thread, which keeps
    // converting frames meanwhile, never writes into one the view still holds.
    void sharedFramesStayAsShown_data()
    {
        SharingCameraHost::addKeepRows();
    }
    void sharedFramesStayAsShown()
    {
        QFETCH(bool, keepAll);
        SharingCameraHost host;
        host.keepAll = keepAll;
        CameraRig c(SimPersonality::Plain);
        QCOMPARE(c.camera->open(), 0);
        // Several frames must pass while the host holds earlier ones, otherwise there would be no
        // later conversion that could overwrite a held image.
        QTRY_VERIFY(host.framesShown >= 8);
        // Closing first ends the conversions, so the comparison below looks at a settled set of
        // images.
        c.camera->close();
        QVERIFY(!host.kept.isEmpty());
        QVERIFY(host.keptAsShown());
        // The frames compared are not all one picture.
        QVERIFY(host.snapshots.first() != host.snapshots.last());
        QCOMPARE(host.snapshots.last().size(), QSize(1280, 720));
    }

    void frameOfAnotherSizeIsDropped()
    {
        FakeCameraHost host;
        CameraRig c(SimPersonality::Plain);
        QCOMPARE(c.camera->open(), 0);
        c.camera->close();
        // Streaming stopped: a stray frame of another size reaches no sink.
        QByteArray frame(64 * 48 * 3, '\0');
        // Calls the frame entry directly, as the streaming side would, with 64 x 48 against the
        // 1280 x 720 the camera was opened at. Rows are 192 bytes, already a multiple of 4, so the
        // buffer needs no padding.
        c.camera->onImageCome(frame.data(), 64, 48);
        // A frame is shown through the event loop, so the count proves nothing until pending
        // events have run. The test has not run the loop itself before this point, so the zero
        // also covers frames queued between open and close.
        QCoreApplication::processEvents();
        QCOMPARE(host.framesShown, 0);
    }

    void block_data()
    {
        // The two lists are samples, not the whole block: an entry named in neither of them is not
        // checked for that row.
        QTest::addColumn<SimPersonality>("personality");
        QTest::addColumn<int>("firmware");
        QTest::addColumn<QList<int>>("validEntries");
        QTest::addColumn<QList<int>>("invalidEntries");
        QTest::newRow("plain") << SimPersonality::Plain << 0
                               << QList<int>{ParamAexp, ParamExpGain,    ParamWbTemp,
                                             ParamHue,  ParamBrightness, ParamExpComp}
                               << QList<int>{ParamWbR, ParamDenoise, ParamAfMode, ParamBps};
        QTest::newRow("model") << SimPersonality::Model << 0
                               << QList<int>{ParamWbR, ParamWbG, ParamWbB, ParamExpTgt,
                                             ParamSharpness}
                               << QList<int>{ParamDenoise, ParamAfMode};
        QTest::newRow("family 4") << SimPersonality::Family4 << 0
                                  << QList<int>{ParamDenoise, ParamWbR, ParamWbB}
                                  << QList<int>{ParamWbG, ParamHue, ParamBrightness, ParamAfMode};
        // The three family 5 rows differ only in firmware. At 39 there is neither focus mode nor
        // zoom, at 50 there is focus with an absolute position but no zoom, and at 60 zoom and
        // light source appear while the absolute position is gone.
        QTest::newRow("family 5, firmware 50")
            << SimPersonality::Family5 << 50
            << QList<int>{ParamAfMode, ParamAfAbsolutePosition, ParamBps}
            << QList<int>{ParamZoom, ParamLightSource, ParamWbG};
        QTest::newRow("family 5, firmware 60")
            << SimPersonality::Family5 << 60 << QList<int>{ParamZoom, ParamLightSource}
            << QList<int>{ParamAfAbsolutePosition};
        QTest::newRow("family 5, firmware 39")
            << SimPersonality::Family5 << 39 << QList<int>{ParamBps}
            << QList<int>{ParamAfMode, ParamZoom};
        QTest::newRow("family 6") << SimPersonality::Family6 << 60
                                  << QList<int>{ParamWbG, ParamBrightness, ParamExpTimeEdit}
                                  << QList<int>{ParamHue};
    }

    void block()
    {
        QFETCH(SimPersonality, personality);
        QFETCH(int, firmware);
        QFETCH(QList<int>, validEntries);
        QFETCH(QList<int>, invalidEntries);
        FakeCameraHost host;
        SimCameraSpec spec = ScmosRig::spec(personality);
        // The firmware must be set before the rig is built, because the constructor puts the spec
        // on the port.
        spec.firmwareVersion = firmware;
        CameraRig c(spec);
        QCOMPARE(c.camera->open(), 0);
        for (int i : validEntries)
            QVERIFY2(c.current(i).valid, qPrintable(QString::number(i)));
        for (int i : invalidEntries)
            QVERIFY2(!c.current(i).valid, qPrintable(QString::number(i)));
        // An index into the resolution list, never one past it.
        QCOMPARE(c.current(ParamResPre).max, int64_t(c.camera->resolutions.size() - 1));
        // The grid is checked only where the camera has a focus zone. Four columns by three rows
        // give zones 0 to 11.
        if (c.current(ParamAfZone).valid) {
            QCOMPARE(c.camera->zoneColumns(), 4);
            QCOMPARE(c.camera->zoneRows(), 3);
        }
        // The default block must carry the same range as the current one, not only default values.
        QCOMPARE(c.camera->defaultParams[ParamExpTime].max, c.current(ParamExpTime).max);
    }

    void mainsChoiceRoundTrip_data()
    {
        QTest::addColumn<SimPersonality>("personality");
        QTest::newRow("plain") << SimPersonality::Plain;
        QTest::newRow("family 4") << SimPersonality::Family4;
        QTest::newRow("family 5") << SimPersonality::Family5;
        QTest::newRow("family 6") << SimPersonality::Family6;
    }

    // The panel's choice (0 60 Hz, 1 50 Hz) reaches the camera as its code, and the
    // camera's state comes back as the same choice on the next open.
    void mainsChoiceRoundTrip()
    {
        QFETCH(SimPersonality, personality);
        FakeCameraHost host;
        CameraRig c(personality);
        QCOMPARE(c.camera->open(), 0);
        c.camera->onLightFrequencyClicked(0, true);
        QCOMPARE(c.current(ParamHz).value, int64_t(0));
        // Kept from before applyParams, so that the device in use afterwards can be compared with
        // it.
        KvSCMOS *dev = c.camera->device();
        pCameraParam block = c.camera->loadParamsCfg();
        QCOMPARE(block->entries[ParamHz].value, int64_t(0));
        c.camera->applyParams(block);
        QCOMPARE(c.camera->device()->getLightFrequency(), dev->getLightFrequency());
        // Loaded a second time after the block was applied: a mapping that was wrong in one
        // direction only would turn the choice around here.
        pCameraParam again = c.camera->loadParamsCfg();
        QCOMPARE(again->entries[ParamHz].value, int64_t(0));
        // This block was never handed to applyParams, so the test releases it itself.
        delete again;
        // Only the plain row looks at the raw property. Choice 0 arrives there as 2, so the
        // panel's number and the device's code must not be mixed up.
        if (personality == SimPersonality::Plain)
            QCOMPARE(c.sim()->propertyValue(PropSet::VideoProcAmp, 13), 2); // 60 Hz
    }

    // The choice stored at close is the choice shown and sent at the next open.
    void mainsChoiceSurvivesReopen()
    {
        QFETCH(SimPersonality, personality);
        FakeCameraHost host;
        CameraRig c(personality);
        QCOMPARE(c.camera->open(), 0);
        c.camera->onLightFrequencyClicked(0, true);
        // The device's own code is remembered rather than written out as a number, so the check
        // after the reopen works for each family in the rows.
        const int device = c.camera->device()->getLightFrequency();
        c.camera->close();
        QCOMPARE(c.camera->open(), 0);
        QCOMPARE(c.current(ParamHz).value, int64_t(0));
        QCOMPARE(c.camera->device()->getLightFrequency(), device);
    }
    void mainsChoiceSurvivesReopen_data() { mainsChoiceRoundTrip_data(); }

    void valueSlots()
    {
        FakeCameraHost host;
        CameraRig c(SimPersonality::Family5);
        QCOMPARE(c.camera->open(), 0);
        QSignalSpy spy(c.camera.get(), &KvCamera::sendEvent);
        // Empties the call log of everything open did, so the next take() holds only what the slot
        // under test caused.
        c.rig.take();

        // Auto exposure on: the exposure is kept and shown, not written.
        QVERIFY(c.current(ParamAexp).value != 0);
        c.camera->onExpTimeValueChanged(4321);
        QCOMPARE(c.current(ParamExpTime).value, int64_t(4321));
        QVERIFY(!c.rig.take().join(' ').contains("VPA.Set(0"));
        // An unchanged value does nothing.
        c.camera->onExpTimeValueChanged(4321);
        // Two calls with 4321 leave exactly one event. The exact list also shows that keeping the
        // value raised nothing else.
        QCOMPARE(intPairs(spy), (EventList{{EventExposureTimeText, 4321}}));
        spy.clear();

        // These four calls are judged together: the list below fixes the order of their events
        // across the different slots, so moving one call changes what is expected.
        c.camera->onAfModeChanged(2);
        c.camera->onAfPositionChanged(300);
        c.camera->onZoomChanged(4);
        c.camera->onAfModeChanged(3);
        QCOMPARE(intPairs(spy), (EventList{{EventAfMode, 2},
                                           {EventAfMode, 1},
                                           {EventAfMode, 0},
                                           {EventAfPosition, 500},
                                           {EventZoom, 0}}));
        // The register holds the 3 asked for last, although the last focus mode event told the
        // panel 0. The mode shown and the mode on the device are separate things.
        QCOMPARE(c.sim()->registerValue(34), 3);
        // The 300 set above is not kept: by the end of the sequence the position is back at its
        // default.
        QCOMPARE(c.current(ParamAfPosition).value, c.camera->defaultParams[ParamAfPosition].value);
        spy.clear();

        // Defaults put on the device are kept.
        c.camera->onBpsValueChanged(80);
        c.camera->onBpsDftClicked();
        QCOMPARE(c.current(ParamBps).value, int64_t(50));
        // The first 50 is the register number and the second is the value. The 80 set just before
        // makes sure that the default really had to be written.
        QCOMPARE(c.sim()->registerValue(50), 50);
        c.camera->onContrastValueChanged(40);
        c.camera->onColorDftClicked(true);
        QCOMPARE(c.current(ParamContrast).value, c.camera->defaultParams[ParamContrast].value);
        // Only the last event is compared, since the contrast change and the individual defaults
        // may raise events of their own before the refresh.
        QCOMPARE(intPairs(spy).last(), (QPair<int, int>{EventPanelRefresh, 3}));
    }

    void pollReportsChangesOnly()
    {
        FakeCameraHost host;
        CameraRig c(SimPersonality::Family6);
        QCOMPARE(c.camera->open(), 0);
        c.camera->onAfModeChanged(1);
        // The spies are created after the mode change, so the events it raises are not counted.
        QSignalSpy spy(c.camera.get(), &KvCamera::sendEvent);
        QSignalSpy feedback(c.camera.get(), &KvCamera::afFeedback);
        c.sim()->setPropertyValue(PropSet::VideoProcAmp, 0, 7777); // exposure moves by itself
        c.camera->onMonitor();
        // The second poll finds the same 7777 and must stay silent about it, so the event is
        // counted once. The focus feedback has no such rule and comes with both polls.
        c.camera->onMonitor();
        QCOMPARE(intPairs(spy).count({EventExposureTime, 7777}), 1);
        QCOMPARE(feedback.count(), 2);
    }

    void zoneClicks_data()
    {
        QTest::addColumn<QPointF>("click");
        QTest::addColumn<bool>("hflip");
        QTest::addColumn<bool>("vflip");
        QTest::addColumn<int>("zone");
        // Cells are 320 x 240 in a 1280 x 720 frame, and a zone is row * 4 + column. The point
        // (10, 10) is zone 0; with both flips, column 0 becomes 3 and row 0 becomes 2, giving 11.
        QTest::newRow("top left") << QPointF(10, 10) << false << false << 0;
        QTest::newRow("top left, both flips") << QPointF(10, 10) << true << true << 11;
        QTest::newRow("bottom right") << QPointF(1279, 719) << false << false << 11;
        // The click falls in column 1 of row 1, which is zone 5. The horizontal flip turns column
        // 1 into 2, and the row stays, so zone 6 is expected.
        QTest::newRow("mirrored row") << QPointF(330, 250) << true << false << 6;
        // Valid x values end at 1279, so this click is ignored. The 5 is the zone the camera
        // already held, not one worked out from the click.
        QTest::newRow("far border belongs to no cell") << QPointF(1280, 100) << false << false << 5;
    }

    void zoneClicks()
    {
        QFETCH(QPointF, click);
        QFETCH(bool, hflip);
        QFETCH(bool, vflip);
        FakeCameraHost host;
        CameraRig c(SimPersonality::Family5);
        QCOMPARE(c.camera->open(), 0);
        c.camera->onAfModeChanged(1);
        // Both flips are set before the click, because the zone is worked out from the flips in
        // force when the click arrives.
        c.camera->onHFlipClicked(hflip);
        c.camera->onVFlipClicked(vflip);
        c.camera->onAfRectChanged(click);
        QTEST(int(c.current(ParamAfZone).value), "zone");
        // The device must receive the same mirrored number that the camera keeps.
        QTEST(c.sim()->registerValue(35), "zone");
    }

    void zoneRect()
    {
        // Zone 5 of a 4 x 3 grid is column 1, row 1. QRect built from two points includes both, so
        // the cell ends at 639 and 479 and not at 640 and 480.
        QCOMPARE(KvSCamera::zoneRect(4, 3, 1280, 720, 5),
                 QRect(QPoint(320, 240), QPoint(639, 479)));
        // A grid without columns must give a null rectangle rather than a division by zero.
        QCOMPARE(KvSCamera::zoneRect(0, 3, 1280, 720, 5), QRect());
    }

    void whiteBalanceRectangle()
    {
        FakeCameraHost host;
        CameraRig c(SimPersonality::Family6);
        QCOMPARE(c.camera->open(), 0);
        QVERIFY(c.camera->hasWbRoi());
        QSignalSpy redraw(c.camera.get(), &KvCamera::auxRectChanged);
        QCOMPARE(c.camera->largestPreviewSize(), QSize(1920, 1080));
        // Narrower than 2 pixels of the largest preview size: refused, redrawn.
        c.rig.take();
        // The preview is 1280 wide and the largest size 1920, a factor of 1.5. A width of 1
        // becomes 1.5, under the limit of 2. The redraw signal still comes, but nothing is sent to
        // the device.
        c.camera->onAuxRectChanged(QRect(100, 100, 1, 200), AuxRectWhiteBalance);
        QCOMPARE(redraw.count(), 1);
        QVERIFY(c.rig.take().isEmpty());
        const QRect accepted(QPoint(320, 180), QPoint(639, 359));
        c.camera->onAuxRectChanged(accepted, AuxRectWhiteBalance);
        QRect ae, wb;
        c.camera->getAuxRects(nullptr, &ae, &wb);
        QCOMPARE(wb, accepted);
        // 320 * 1.5 = 480. The width below matches the distance between the edges, 319 * 1.5 =
        // 478.5 cut to 478, and not the 320 pixels that the rectangle covers.
        QCOMPARE(c.sim()->registerValue(6), 480); // x in largest-preview pixels
        QCOMPARE(c.sim()->registerValue(7), 478); // width
        // After a resolution change the rectangle keeps its place and size.
        QSignalSpy events(c.camera.get(), &KvCamera::sendEvent);
        // Index 1 is 1920 x 1080. The restart is finished when the call returns: the started event
        // is checked without waiting.
        c.camera->onCurPreviewResIndexChanged(1);
        QCOMPARE(events.last().at(0).value<eEvent>(), EventStreamStarted);
        c.camera->getAuxRects(nullptr, &ae, &wb);
        // All edges grow by 1.5, so the rectangle covers the same part of the picture: 320 to 639
        // becomes 480 to 959, and 180 to 359 becomes 270 to 539.
        QCOMPARE(wb, QRect(QPoint(480, 270), QPoint(959, 539)));
        QCOMPARE(QSize(c.camera->frameHeader.biWidth, c.camera->frameHeader.biHeight),
                 QSize(1920, 1080));
        // Stored scaled to the largest preview size, read back at the next open (which
        // comes back at the stored preview resolution).
        c.camera->close();
        QCOMPARE(c.camera->open(), 0);
        QCOMPARE(c.camera->currentParams[ParamResPre].value, qint64(1));
        c.camera->getAuxRects(nullptr, &ae, &wb);
        QCOMPARE(wb, QRect(QPoint(480, 270), QPoint(959, 539)));
    }

    void failedRestartIsAnError()
    {
        FakeCameraHost host;
        CameraRig c(SimPersonality::Plain);
        QCOMPARE(c.camera->open(), 0);
        QSignalSpy spy(c.camera.get(), &KvCamera::sendEvent);
        // Set only after the first open has succeeded, so it is the restart that fails. The exact
        // list below also rules out a started event beside the error.
        c.rig.port->log()->failCalls("run()");
        c.camera->onCurPreviewResIndexChanged(2);
        QCOMPARE(intPairs(spy), (EventList{{EventError, 1}}));
    }

    void snapshotIsSavedOnTheGuiThread()
    {
        FakeCameraHost host;
        const QString path = files.filePath(QStringLiteral("scmos-snap.png"));
        // The host hands this path out when the camera asks where to save, so it must be queued
        // before the snapshot is requested.
        host.paths << path;
        CameraRig c(SimPersonality::Model);
        QCOMPARE(c.camera->open(), 0);
        QSignalSpy saved(c.camera.get(), &KvCamera::saveDone);
        QSignalSpy captured(c.camera.get(), &KvCamera::imageCaptured);
        // Two different requests are made before any event is processed. They end separately, one
        // in saveDone and the other in imageCaptured, and the host sees a single snapshot.
        c.camera->snap(1);
        c.camera->onCaptureImageClicked(true);
        QTRY_COMPARE(saved.count(), 1);
        QTRY_COMPARE(captured.count(), 1);
        QCOMPARE(captured.first().at(0).value<QImage>().size(), QSize(1280, 720));
        QCOMPARE(host.snapshots.size(), 1);
        QFile::remove(path);
    }

    // Every frame the device delivers is recorded on the streaming thread, at the
    // time it came, also while the GUI thread is busy and the view sees only the
    // newest; stop returns at once and the file follows.
    void recordsEveryFrameWhileTheWindowIsBusy()
    {
        FakeCameraHost host;
        const QString path = files.filePath(QStringLiteral("scmos-rec.mp4"));
        host.paths << path;
        CameraRig c(SimPersonality::Model);
        QCOMPARE(c.camera->open(), 0);
        QTRY_VERIFY(host.framesShown >= 2);
        QSignalSpy stopped(c.camera.get(), &KvCamera::stopedRecVideo);
        c.camera->startRecording(1280, 720);
        QVERIFY(c.camera->isRecording());
        const int shownBefore = host.framesShown;
        // The GUI thread busy while the device delivers ten frames.
        const uint64_t from = c.sim()->samplesDelivered();
        QElapsedTimer busy;
        busy.start();
        // msleep does not run the event loop, so no frame can be shown meanwhile. The 60 second
        // bound turns a stalled stream into a failed check instead of a hang.
        while (c.sim()->samplesDelivered() < from + 10 && busy.elapsed() < 60000)
            QThread::msleep(5);
        QVERIFY(c.sim()->samplesDelivered() >= from + 10);
        // Gives the event loop its first chance since the busy stretch, so the view catches up
        // with at least one frame.
        QTRY_VERIFY(host.framesShown > shownBefore);
        c.camera->stopRecording();
        // Taken before the wait for stopedRecVideo, which runs the event loop: frames shown during
        // that wait are not in the recording and would spoil the comparison with its packet count.
        const int shown = host.framesShown - shownBefore;
        QVERIFY(!c.camera->isRecording());
        QTRY_COMPARE_WITH_TIMEOUT(stopped.count(), 1, 60000);
        QCOMPARE(stopped.at(0).at(1).toString(), path);
        QCOMPARE(c.camera->videoDropped, qint64(0));
        c.camera->close();
        const VideoProbe p = VideoProbe::read(path);
        QCOMPARE(QSize(p.width, p.height), QSize(1280, 720));
        // At least ten frames came while none could be shown, so a recording fed by the view would
        // hold no more than the shown count and fail here.
        QVERIFY2(p.packets >= 10 && p.packets > shown,
                 qPrintable(QString("%1 recorded, %2 shown").arg(p.packets).arg(shown)));
        QCOMPARE(p.decoded, p.packets);
        QFile::remove(path);
    }

    void exposureSlider_data()
    {
        QTest::addColumn<SimPersonality>("personality");
        QTest::addColumn<int>("sliderMin");
        QTest::addColumn<int>("sliderMax");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("time"); // us; ms on families 4 to 6
        // 1953 us is 1/512 s, a whole power of two, cut to whole microseconds.
        QTest::newRow("plain: powers of two") << SimPersonality::Plain << 1 << 13 << 5 << 1953;
        // Position 1000 is half of the slider's 2000. Half cubed is an eighth, and 250000 us is an
        // eighth of 2 s, so short times get more of the slider's travel than a linear scale would
        // give them.
        QTest::newRow("model: cube law") << SimPersonality::Model << 74 << 2000 << 1000 << 250000;
        QTest::newRow("family 5: linear, in ms")
            << SimPersonality::Family5 << 1 << 2000 << 91 << 91;
    }

    void exposureSlider()
    {
        QFETCH(SimPersonality, personality);
        FakeCameraHost host;
        CameraRig c(personality);
        QCOMPARE(c.camera->open(), 0);
        int lo = 0, hi = 0;
        // Has to come before the two conversions, which take no range of their own. It also
        // returns the slider's limits, which need not equal the limits of the exposure time.
        c.camera->setExpTimeRange(int(c.current(ParamExpTime).min),
                                  int(c.current(ParamExpTime).max), &lo, &hi);
        QTEST(lo, "sliderMin");
        QTEST(hi, "sliderMax");
        QFETCH(int, position);
        QFETCH(int, time);
        QCOMPARE(c.camera->sliderToExpTime(position), time);
        QVERIFY(qAbs(c.camera->expTimeToSlider(time) - position) <= 1); // the cube law rounds
    }
};

// Supplies main() with an application object, which the queued frame delivery needs. The test
// class is defined in this source file, so its generated meta-object code is included right after.
QTEST_MAIN(TestKvSCamera)
#include "tst_kvscamera.moc"
