// The control panel's value slots: exposure rounding and the trigger check, captured
// images and timed captures, ranges that follow the bit depth, the histogram handed
// over from the library's thread, corrections and the device exports.
#include "canvas/kvimageview.h"
#include "canvas/kvmeasuremanager.h"
#include "canvas/kvpresentwidget.h"
#include "canvas/shapes/kvshape.h"
#include "canvas/shapes/shapefactory.h"
#include "panels/addressdialog.h"
#include "panels/kvbbpanel.h"
#include "panels/kvblacklevelpanel.h"
#include "panels/kvcorrectionpanel.h"
#include "panels/kvhistpanel.h"
#include "panels/kvhistwidget.h"
#include "panels/kvpowerpanel.h"
#include "panels/kvtriggerpanel.h"
#include "support/ctrlpanelrig.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTimer>
#include <QtTest>

#include <thread>

// Drives one shared control panel against a simulated camera and host, and checks the values that
// come out in widgets, signals and the camera's call list. Tests that need a camera first edit the
// shared type and parameter block, then call reopened(), since the panel takes its limits and
// steps over when the camera opens. From there they call the panel's slots or emit the camera's
// signals as the real sender would. The rig outlives the single test, so cleanup() restores the
// shared settings after each one, while tests that change the host or camera flags put those back
// themselves.
class TestCtrlPanelValues : public QObject
{
    Q_OBJECT

    SharedCtrlPanel shared;

    // Opens the camera anew with the current type and parameters. It returns a reference to the
    // same rig each time, so one fetched earlier in a test stays usable after another call.
    // QVERIFY cannot stand here because it returns without a value, hence the fatal exit.
    CtrlPanelRig &reopened()
    {
        CtrlPanelRig &rig = *shared;
        if (!rig.reopen())
            qFatal("no camera");
        // Opening may itself talk to the camera; with the list emptied, tests can compare all of
        // it with just the calls they cause.
        rig.camera->calls.clear();
        return rig;
    }

private slots:
    void initTestCase() { QVERIFY(shared.setUp()); }
    void cleanupTestCase() { shared.tearDown(); }
    // QtTest runs this after each data row as well as after each plain test, so limits set by one
    // row do not leak into the next.
    void cleanup()
    {
        shared->type = 1;
        shared->params = fullParamBlock();
        shared->prepare = nullptr;
    }

    // --- Exposure -----------------------------------------------------------------

    // Times are rounded to the step of the mains frequency, nudged by one step into the
    // camera's limits; the video-class families keep theirs.
    void roundExposure_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<float>("stepMs");
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("maximum"); // the camera's own; 0 when it has none
        QTest::addColumn<bool>("trigger");
        QTest::addColumn<int>("time");
        QTest::addColumn<int>("rounded");
        const int m = 2000000;
        // With 10000 us steps 14999 is 1.4999 steps and goes down to one; the next row's 15000 is
        // exactly 1.5 and goes up to two. The pair pins down the half-step boundary.
        QTest::newRow("50 Hz, just below a half step")
            << 1 << 10.0f << 100 << m << true << 14999 << 10000;
        QTest::newRow("50 Hz, half a step up") << 1 << 10.0f << 100 << m << true << 15000 << 20000;
        // The step is 8333 us in whole microseconds; 20000 is 2.4 steps, so two remain: 2 x 8333 =
        // 16666.
        QTest::newRow("60 Hz") << 1 << 8.333333f << 100 << m << true << 20000 << 16666;
        // 3000 rounds to zero steps, which is below the minimum of 100, so one step of 10000 is
        // added.
        QTest::newRow("below the minimum, one step up")
            << 1 << 10.0f << 100 << m << true << 3000 << 10000;
        QTest::newRow("DC keeps the time") << 1 << 0.001f << 100 << m << true << 12345 << 12345;
        // The nudge adds one step and is no clamp: with a step of 1 us, 150 becomes 151, not 200.
        QTest::newRow("DC nudges to the minimum") << 1 << 0.001f << 200 << m << true << 150 << 151;
        // 1995000 is 66.5 steps of 30000 and rounds up to 67, or 2010000. That passes the maximum
        // of 2000000, so one step comes off.
        QTest::newRow("above the maximum, one step down")
            << 1 << 30.0f << 100 << m << false << 1995000 << 1980000;
        QTest::newRow("trigger support stops at the camera's maximum")
            << 1 << 30.0f << 100 << m << true << 2010000 << 1980000;
        // 3000000 is exactly 100 steps, so rounding changes nothing. The row shows that a maximum
        // of 0 is not taken as a limit when the trigger entry is valid.
        QTest::newRow("trigger support without a maximum reaches 5 s")
            << 1 << 30.0f << 100 << 0 << true << 3000000 << 3000000;
        QTest::newRow("network camera rounds") << 2 << 10.0f << 100 << m << true << 14999 << 10000;
        QTest::newRow("video class keeps") << 3 << 10.0f << 100 << m << true << 14999 << 14999;
    }
    void roundExposure()
    {
        QFETCH(int, type);
        QFETCH(float, stepMs);
        QFETCH(int, minimum);
        QFETCH(int, maximum);
        QFETCH(bool, trigger);
        QFETCH(int, time);
        // The type and limits have to be in place before reopened(), because they are taken over
        // as the camera opens.
        shared->type = type;
        shared->params[ParamExpTime].min = minimum;
        shared->params[ParamExpTime].max = maximum;
        shared->params[ParamTrigger].valid = trigger;
        CtrlPanelRig &rig = reopened();
        // Sent after the opening, because opening sets a step of its own from the mains frequency
        // entry. The signal carries milliseconds while the panel counts in microseconds, so 10.0
        // stands for 10000.
        emit rig.panel->powerPanel()->expTimeStepChanged(stepMs);
        QTEST(rig.panel->roundExposureTime(time), "rounded");
    }

    // A camera without a mains-frequency entry keeps its exposure times, also after a
    // camera that had 50 Hz.
    void noMainsFrequencyNoRounding()
    {
        shared->params[ParamHz].value = 1;
        CtrlPanelRig &rig = reopened();
        QCOMPARE(rig.panel->exposureTimeStep(), 10000);
        shared->params[ParamHz] = CameraParamEntry{};
        // The return value can be dropped, as rig refers to the same object. The step must fall
        // back to 1 us here; had the 10000 of the first opening stayed, 12345 would be rounded to
        // 10000.
        reopened();
        QCOMPARE(rig.panel->exposureTimeStep(), 1);
        QCOMPARE(rig.panel->roundExposureTime(12345), 12345);
    }

    void exposureRangeText()
    {
        // The entry holds value, minimum, maximum and validity in that order. The maximum of
        // 65000000 us is 65 s, which shows as "1m5s".
        shared->params[ParamTrigger] = CameraParamEntry{20000, 100, 65000000, true};
        CtrlPanelRig &rig = reopened();
        // The text starts with "<" to show that the limit is appended to what the caller passes in
        // and does not replace it.
        QString minText = QStringLiteral("<");
        QString maxText;
        rig.panel->exposureRangeText(minText, maxText);
        QCOMPARE(minText, QStringLiteral("<100") + i18nText("ids_us"));
        QCOMPARE(maxText, QStringLiteral("1m5s"));
        // Once the video view is closed there are no limits to tell, and the strings passed in
        // must be left as they are.
        rig.panel->onViewClosed(ViewVideo);
        QString none;
        rig.panel->exposureRangeText(none, none);
        QVERIFY(none.isEmpty());
    }

    // Triggers are checked against the trigger exposure limits; a stop always goes.
    void triggerCheck_data()
    {
        QTest::addColumn<int>("triggerTime");
        QTest::addColumn<int>("type");
        QTest::addColumn<QList<int>>("requests");
        QTest::addColumn<int>("warnings");
        QTest::newRow("single in range") << 20000 << int(TriggerSingle) << QList<int>{1} << 0;
        QTest::newRow("loop in range") << 20000 << int(TriggerLoop) << QList<int>{3} << 0;
        // A trigger time of 0 is dropped in silence, with neither a request nor a warning. A time
        // out of range differs: the single trigger below still sends a request of 0 and warns
        // once.
        QTest::newRow("no trigger time") << 0 << int(TriggerSingle) << QList<int>{} << 0;
        QTest::newRow("single out of range") << 5 << int(TriggerSingle) << QList<int>{0} << 1;
        // A stop sends its 0 with the same bad time of 5 and without a warning, so a running
        // trigger can be ended whatever the time says.
        QTest::newRow("stop out of range") << 5 << int(TriggerStop) << QList<int>{0} << 0;
    }
    void triggerCheck()
    {
        QFETCH(int, triggerTime);
        QFETCH(int, type);
        QFETCH(QList<int>, requests);
        QFETCH(int, warnings);
        shared->params[ParamTrigger].value = triggerTime;
        CtrlPanelRig &rig = reopened();
        KvTriggerPanel *trigger = currentTriggerPanel(*rig.panel);
        if (!trigger)
            QSKIP("the OEM capture panel has no trigger controls");
        trigger->setCaptureMode(false);
        // Both spies are set up after the opening, so signals sent while the camera opens are not
        // counted.
        QSignalSpy request(rig.panel.get(), &KvCtrlPanel::eventTrigger);
        QSignalSpy warned(rig.panel.get(), &KvCtrlPanel::warnOccured);
        rig.panel->onTrigger(eTriggerType(type));
        QList<int> got;
        for (const auto &args : request)
            got << args.first().toInt();
        QCOMPARE(got, requests);
        QCOMPARE(warned.size(), warnings);
        // Only an accepted single trigger gets here. While it is pending, recording is locked but
        // the single button stays usable; the stop then unlocks recording.
        if (type == TriggerSingle && warnings == 0 && !requests.isEmpty()) {
            QVERIFY(!rig.panel->capturePanel()->recordButton()->isEnabled());
            QVERIFY(trigger->singleButton()->isEnabled());
            rig.panel->onTrigger(TriggerStop);
            QVERIFY(rig.panel->capturePanel()->recordButton()->isEnabled());
        }
    }

    // --- Bit depth ----------------------------------------------------------------

    void blackBalanceFollowsBitDepth()
    {
        CtrlPanelRig &rig = reopened();
        KvBBPanel *bb = rig.panel->blackBalancePanel();
        bb->showGrayRow();
        // A value of 3 at 8 bits becomes 3 << 4 = 48 at 12 bits, and the slider's maximum becomes
        // 2^12 - 1 = 4095.
        bb->setBBGrayValue(3);
        // Driven by the pixel format: from the last depth (8 at start) to 12.
        rig.panel->UpdateBlackBalanceRange(12, 1, true);
        QCOMPARE(bb->row(KvBBPanel::Gray).slider->maximum(), 4095);
        QCOMPARE(bb->bbGrayValue(), 48);
        // Emptied so that only the repeated call below is judged. The depth has not changed, so
        // nothing may be shifted or sent; a second shift would turn 48 into 768.
        rig.camera->calls.clear();
        rig.panel->UpdateBlackBalanceRange(12, 1, true);
        QCOMPARE(bb->bbGrayValue(), 48);
        QVERIFY(rig.camera->calls.isEmpty());
        // Not driven by the pixel format, 8-bit output: shifted right by 4.
        rig.panel->UpdateBlackBalanceRange(12, 0, false);
        // The value goes back from 48 to 48 >> 4 = 3, along with the range of 8 bits.
        QCOMPARE(bb->row(KvBBPanel::Gray).slider->maximum(), 255);
        QCOMPARE(bb->bbGrayValue(), 3);
        // A depth below 8 shifts nothing (and never by a negative amount).
        rig.panel->UpdateBlackBalanceRange(6, 1, false);
        QCOMPARE(bb->bbGrayValue(), 3);
    }

    void blackLevelFollowsBitDepth_data()
    {
        QTest::addColumn<int>("bits");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("value");
        // Both range and value are shifted left by bits - 8. Here that is 2: 31 becomes 124 and 5
        // becomes 20.
        QTest::newRow("10 bits") << 10 << 1 << 5 << 124 << 20;
        // With mode 0 the range stays at 31 and the value is shifted right instead: 29 >> 2 = 7,
        // with the remainder lost.
        QTest::newRow("10 bits, 8-bit output") << 10 << 0 << 29 << 31 << 7;
        // A shift of 8 gives 31 x 256 = 7936 and 3 x 256 = 768.
        QTest::newRow("16 bits") << 16 << 1 << 3 << 7936 << 768;
        // The value is still shifted by one, from 6 to 12, although the maximum stays at 31.
        QTest::newRow("9 bits keeps the range") << 9 << 1 << 6 << 31 << 12;
    }
    void blackLevelFollowsBitDepth()
    {
        QFETCH(int, bits);
        QFETCH(int, mode);
        QFETCH(int, start);
        CtrlPanelRig &rig = reopened();
        QSlider *s = rig.panel->blackLevelPanel()->slider();
        // The range has to be set before the value, since QSlider clamps a value to the range it
        // has at that moment. An earlier row can have left another range on the shared panel.
        s->setRange(0, 31);
        rig.panel->blackLevelPanel()->maximumLabel()->setText(QStringLiteral("31"));
        s->setValue(start);
        rig.panel->UpdateBlackLevelRange(bits, mode, false);
        QTEST(s->maximum(), "maximum");
        QTEST(s->value(), "value");
        QCOMPARE(rig.panel->blackLevelPanel()->maximumLabel()->text(),
                 QString::number(s->maximum()));
    }

    // --- Histogram ------------------------------------------------------------------

    // The library's callback runs on its own thread; its bins reach the histogram on
    // the GUI thread, only while the panel shows, and the channels in their order.
    void histogramFromLibraryThread()
    {
        CtrlPanelRig &rig = reopened();
        rig.panel->show();
        KvHistPanel *hist = rig.panel->histPanel();
        QVERIFY(hist->hideStatus());
        // The panel has to be truly on screen, because bins are only taken while it shows. Without
        // the wait the later checks would depend on the window system's timing.
        QVERIFY(QTest::qWaitForWindowExposed(rig.panel.get()));
        // Each channel has its own base level, and only red bin 10 and gray bin 20 stand out, so
        // swapped channels would show up in the checks below.
        std::vector<uint32_t> gray(256, 1), blue(256, 2), green(256, 3), red(256, 4);
        red[10] = 400;
        gray[20] = 900;
        // The thread is joined at once, so the callback has returned before the test goes on. It
        // must not wait for the GUI thread, which is blocked in join() here and would never
        // answer.
        auto call = [&] {
            std::thread library([&] {
                KvCtrlPanel::histogramCallback(gray.data(), blue.data(), green.data(), red.data(),
                                               rig.panel.get());
            });
            library.join();
        };
        call();
        QCoreApplication::processEvents();
        QCOMPARE(hist->histWidget()->binValue(0, 10), 0.0f); // collapsed: dropped
        hist->hideGroupBox();
        // Opening the group may not take effect at once, so the test waits until the widget
        // accepts bins; a call made earlier would be dropped like the first.
        QTRY_VERIFY(hist->histWidget()->acceptsHistData());
        call();
        // The callback takes gray first and red last, but the widget has red as channel 0 and gray
        // as channel 3. Bins are compared with their neighbour, which holds whatever scale the
        // widget applies.
        QTRY_VERIFY(hist->histWidget()->binValue(0, 10) > hist->histWidget()->binValue(0, 11));
        QVERIFY(hist->histWidget()->binValue(3, 20) > hist->histWidget()->binValue(3, 21));
        // Collapses the group again and hides the panel, because later tests share it.
        hist->hideGroupBox();
        rig.panel->hide();
    }

    // --- Captured images ------------------------------------------------------------

    // A snapshot at the live resolution carries the live view's measurements; one at
    // another resolution carries none and scales the resolution by the two sizes.
    void snapshot_data()
    {
        QTest::addColumn<int>("snapIndex");
        QTest::addColumn<int>("shapes");
        QTest::addColumn<double>("resolution");
        // The calibrated 2000.0 is carried over unchanged at the live size; a quarter of that size
        // gives 2000 / 4 = 500.
        QTest::newRow("live resolution") << 0 << 1 << 2000.0;
        QTest::newRow("quarter size") << 2 << 0 << 500.0;
    }
    void snapshot()
    {
        QFETCH(int, snapIndex);
        // The chosen snapshot index alone decides between the two outcomes: the image sent below
        // is 64 x 48 in both rows.
        shared->params[ParamResSnap].value = snapIndex;
        CtrlPanelRig &rig = reopened();
        rig.host.calibration.resolution = 2000.0;
        auto *live = qobject_cast<KvVideoView *>(rig.host.firstVideoView());
        KvShape *line = createShape(ShapeArbLine);
        line->setPoint(0, QPointF(1, 2));
        line->setPoint(1, QPointF(30, 40));
        // The line and the watermark go onto the live view before the image arrives, since they
        // are read from there when the snapshot's view is made.
        live->measureManager()->insertShape(line, -1);
        live->setWatermark(QStringLiteral("wm 5"));
        QImage image(64, 48, QImage::Format_RGB888);
        image.fill(Qt::darkRed);
        emit rig.camera->imageCaptured(image);
        // The live view and the new image view.
        QCOMPARE(rig.host.tabs->count(), 2);
        auto *view = qobject_cast<KvImageView *>(rig.host.tabs->widget(1));
        QVERIFY(view);
        QCOMPARE(rig.host.tabs->currentIndex(), 0); // not made current
        QTEST(int(view->measureManager()->shapes().size()), "shapes");
        QTEST(view->measureManager()->resolution, "resolution");
        QCOMPARE(view->watermark(), QStringLiteral("wm 5"));
        QCOMPARE(QColor(view->image().pixel(5, 5)), QColor(Qt::darkRed));
        // The host is shared and cleanup() does not touch its calibration, so it is reset here.
        rig.host.calibration.resolution = 0.0;
    }

    // Timed captures: "fits" in lower case writes FITS; other suffixes the image
    // writer; a null image ends a running series only.
    void timedCapture()
    {
        CtrlPanelRig &rig = reopened();
        QTemporaryDir dir;
        const QString fits = dir.filePath(QStringLiteral("x.fits"));
        const QString png = dir.filePath(QStringLiteral("y.png"));
        // The host hands out one name per image, in this order.
        rig.host.autoCaptureFiles = QStringList{fits, png, QString()};
        QSignalSpy finished(rig.panel.get(), &KvCtrlPanel::autoCaptureFinished);
        QImage frame(9, 7, QImage::Format_RGB888);
        frame.fill(Qt::white);
        emit rig.camera->imageAutoCaptured(frame);
        emit rig.camera->imageAutoCaptured(frame);
        emit rig.camera->imageAutoCaptured(frame); // no file name: dropped
        QFile f(fits);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // A FITS file begins with the keyword SIMPLE, so its first six bytes tell it from a file
        // made by the image writer.
        QVERIFY(f.read(6) == "SIMPLE");
        QCOMPARE(QImage(png).size(), QSize(9, 7));
        // A null image means the end of a series. Whether it is announced depends on the camera's
        // timed capture flag, so the same image is sent once with the flag off and once with it
        // on.
        emit rig.camera->imageAutoCaptured(QImage());
        QCOMPARE(finished.size(), 0); // not running
        rig.camera->timedCaptureOn = true;
        emit rig.camera->imageAutoCaptured(QImage());
        QCOMPARE(finished.size(), 1);
        rig.camera->timedCaptureOn = false;
        // The image that had no file name must not count as a failed save either.
        QVERIFY(rig.host.asked.failedSaves.isEmpty());
    }

    // A series into a folder that takes no files reports its first failure and goes
    // on; after an image that was written, the next failure is told again; a new
    // series starts untold.
    void timedCaptureFailureToldOnce()
    {
        CtrlPanelRig &rig = reopened();
        QTemporaryDir dir;
        // /proc refuses new files even to root, which a folder made read-only would not.
        const QString bad = QStringLiteral("/proc/timed%1.png");
        const QString badFits = QStringLiteral("/proc/timed.fits");
        const QString good = dir.filePath(QStringLiteral("good.png"));
        // Traced through: bad 1 is told, the FITS file and bad 2 stay silent, the good file is
        // written and rearms the report, bad 3 is told and bad 4 stays silent.
        rig.host.autoCaptureFiles =
            QStringList{bad.arg(1), badFits, bad.arg(2), good, bad.arg(3), bad.arg(4)};
        QImage frame(9, 7, QImage::Format_RGB888);
        frame.fill(Qt::white);
        for (int i = 0; i < 6; ++i)
            emit rig.camera->imageAutoCaptured(frame);
        QVERIFY(QFileInfo(good).isFile()); // the series went on
        // The flag has to be on for the null image to end the series. That end rearms the report;
        // otherwise bad 5 would stay silent, as bad 4 failed just before it.
        rig.camera->timedCaptureOn = true;
        emit rig.camera->imageAutoCaptured(QImage()); // the series ends
        rig.camera->timedCaptureOn = false;
        rig.host.autoCaptureFiles = QStringList{bad.arg(5)};
        emit rig.camera->imageAutoCaptured(frame);
        QCOMPARE(rig.host.asked.failedSaves, (QStringList{bad.arg(1), bad.arg(3), bad.arg(5)}));
    }

    // Compares the whole call list, so a quick save must ask the camera for exactly one snapshot
    // and nothing else.
    void quickSaveTakesSnapshot()
    {
        CtrlPanelRig &rig = reopened();
        rig.panel->onQuickSaveImage();
        QCOMPARE(rig.camera->calls, QStringList{QStringLiteral("snap(1)")});
    }

    // Codes outside the known states must leave the text of the autofocus rectangle alone. Both
    // sides of the range are tried, 6 above and -1 below, after a valid 1 has set a text to
    // compare with.
    void focusFeedbackOutOfRange()
    {
        CtrlPanelRig &rig = reopened();
        auto *live = qobject_cast<KvVideoView *>(rig.host.firstVideoView());
        rig.panel->onafFeedback(1);
        const QString shown = live->canvas()->auxRect(AuxRectAutoFocus)->statusText();
        QCOMPARE(shown, i18nText("ids_affocused"));
        rig.panel->onafFeedback(6);
        rig.panel->onafFeedback(-1);
        QCOMPARE(live->canvas()->auxRect(AuxRectAutoFocus)->statusText(), shown);
    }

    // The move in pixels is divided by the calibrated resolution and scaled for the stage: at
    // 2000000, 100 pixels give 250 and -40 give -100, so the sign is kept. An uncalibrated
    // resolution of 0 must give 0 and not a division by zero.
    void stageMoveInPixels()
    {
        CtrlPanelRig &rig = reopened();
        rig.host.calibration.resolution = 2000000.0;
        QSignalSpy pos(rig.panel.get(), &KvCtrlPanel::platformPosChanged);
        rig.panel->onMovePlatform(1, 100, -40);
        QCOMPARE(pos.first().at(0).toInt(), 250);
        QCOMPARE(pos.first().at(1).toInt(), -100);
        rig.host.calibration.resolution = 0.0;
        rig.panel->onMovePlatform(1, 100, -40);
        QCOMPARE(pos.last().at(0).toInt(), 0);
    }

    // --- Corrections ----------------------------------------------------------------

    void darkFieldRun()
    {
        CtrlPanelRig &rig = reopened();
        KvDfcPanel *dfc = rig.panel->dfcPanel();
        // Starts with no correction at hand, so that the enable box found usable at the end can
        // only come from this run.
        dfc->setCorrectionAvailable(false);
        emit dfc->clickedDfcCapture();
        QCOMPARE(rig.camera->calls, QStringList{QStringLiteral("startDarkFieldCapture(10)")});
        QCOMPARE(dfc->captureButton()->text(), i18nText("ids_stop"));
        emit rig.camera->dfcCaptureCallback(4, 10);
        QCOMPARE(dfc->statusLabel()->text(), QStringLiteral("4 / 10"));
        // The camera must hold a dark frame before the closing callback, as the panel decides then
        // whether the correction can be enabled. A callback of 0 of 0 ends the run: the progress
        // gives way to a single blank and the caption returns to capture.
        rig.camera->darkFrame = true;
        emit rig.camera->dfcCaptureCallback(0, 0);
        QCOMPARE(dfc->statusLabel()->text(), QStringLiteral(" "));
        QCOMPARE(dfc->captureButton()->text(), i18nText("ids_capture"));
        QVERIFY(dfc->enableBox()->isEnabled());
        // A press that ends a run early starts none: the caption stays.
        rig.camera->darkRunStarts = false;
        // The camera now reports that no run started, so the caption must not switch to stop as it
        // did on the first press.
        emit dfc->clickedDfcCapture();
        QCOMPARE(dfc->captureButton()->text(), i18nText("ids_capture"));
    }

    // A total of 0 ends the flat field run, whatever the first number is: 2 of 7 is progress, 7 of
    // 0 is the end. Only then is the enable box usable, and the status text is emptied.
    void flatFieldEnd()
    {
        CtrlPanelRig &rig = reopened();
        KvFfcPanel *ffc = rig.panel->ffcPanel();
        ffc->setCorrectionAvailable(false);
        emit rig.camera->ffcCapture(2, 7);
        QCOMPARE(ffc->statusLabel()->text(), QStringLiteral("2 / 7"));
        QVERIFY(!ffc->enableBox()->isEnabled());
        emit rig.camera->ffcCapture(7, 0);
        QVERIFY(ffc->enableBox()->isEnabled());
        QVERIFY(ffc->statusLabel()->text().isEmpty());
    }

    // --- Exports ----------------------------------------------------------------------

    void addressParsing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("parses");
        QTest::addColumn<quint64>("address");
        // The same 31 in hexadecimal, decimal, octal and binary; the prefix letter may be in
        // either case, and blanks around the text are ignored.
        for (const char *t : {"0x1F", "0X1f", "31", "0o37", "0b11111", " 0B11111 "})
            QTest::newRow(t) << QString::fromLatin1(t) << true << quint64(31);
        QTest::newRow("blanks around 42") << QStringLiteral("  42 ") << true << quint64(42);
        // 2^64 - 1 still fits; 18446744073709551616 in the failing list below is one more and must
        // be refused instead of wrapping to 0.
        QTest::newRow("largest") << QStringLiteral("0xffffffffffffffff") << true
                                 << quint64(0xffffffffffffffffull);
        // Covers a prefix without digits, digits outside the base, signs, inner blanks and a
        // doubled prefix. Number conversions often accept a sign or a prefix of their own, so "+5"
        // and "0x0x1F" need an explicit refusal. The empty text gets a row name of its own.
        for (const char *t :
             {"0x", "12a", "0b102", "-1", "+5", "0x0x1F", "1 2", "", "18446744073709551616", "0o8"})
            QTest::newRow(t[0] ? t : "empty") << QString::fromLatin1(t) << false << quint64(0);
    }
    void addressParsing()
    {
        QFETCH(QString, text);
        QFETCH(bool, parses);
        quint64 address = 0;
        QCOMPARE(AddressDialog::parseAddress(text, &address), parses);
        // The address is compared only after a successful parse; what a failed one leaves in it is
        // not laid down.
        if (parses)
            QTEST(address, "address");
    }

    // The dialog keeps an address that does not parse; an accepted one goes to the
    // camera as "0x" with eight hex digits at least.
    void exportToAddress()
    {
        CtrlPanelRig &rig = reopened();
        QStringList seenTexts;
        QTimer watch;
        watch.setInterval(5);
        // The export call blocks in the modal dialog, so the timer works the dialog from inside
        // its event loop. Ticks before the dialog is up find no modal widget and simply wait for
        // the next one.
        connect(&watch, &QTimer::timeout, [&] {
            auto *dialog = qobject_cast<AddressDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            dialog->edit()->setText(QStringLiteral("0b102"));
            dialog->onAccept();
            // Visibility is noted between the two attempts: "0b102" must leave the dialog open,
            // and "0x1F" then closes it and lets the export call return.
            seenTexts << (dialog->isVisible() ? QStringLiteral("open") : QStringLiteral("closed"));
            dialog->edit()->setText(QStringLiteral("0x1F"));
            dialog->onAccept();
            watch.stop();
        });
        // Has to run before the export call, which returns only when the dialog is closed.
        watch.start();
        rig.panel->exportDfcToAddress();
        QCOMPARE(seenTexts, QStringList{QStringLiteral("open")});
        QCOMPARE(rig.camera->calls, QStringList{QStringLiteral("exportConfig(0x0000001f)")});
    }

    void configFileNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("written");
        const QString ini = QStringLiteral("INI (*.ini)");
        QTest::newRow("ini appended") << "conf" << ini << "conf.ini";
        // The suffix is compared without regard to case, so no second one is added.
        QTest::newRow("ini kept in any case") << "conf.INI" << ini << "conf.INI";
        // Only the chosen filter's suffix counts; another known suffix is kept as part of the
        // name.
        QTest::newRow("json appended") << "a.ini"
                                       << "JSON (*.json)"
                                       << "a.ini.json";
        QTest::newRow("all files keep the name") << "conf"
                                                 << "All files (*)"
                                                 << "conf";
    }
    void configFileNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, filter);
        QTEST(KvCtrlPanel::configExportFileName(name, filter), "written");
    }

    // The export menu belongs to the open camera's own row only.
    void exportMenuOnOwnRow()
    {
        CtrlPanelRig &rig = reopened();
        int menus = 0;
        QTimer watch;
        watch.setInterval(5);
        // Counts each popup and closes it at once. The counts are read right after each click, so
        // a menu must open and be closed within that call.
        connect(&watch, &QTimer::timeout, [&] {
            if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
                ++menus;
                menu->close();
            }
        });
        watch.start();
        // Row 0 is the open camera and row 1 another one. The list is fetched once, so the same
        // row can be clicked again after the view is closed.
        const QList<KVCamList> rows = rig.panel->cameraList()->cameraItems();
        rig.panel->onRightClicked(QPoint(10, 10), rows.at(1));
        QCOMPARE(menus, 0);
        rig.panel->onRightClicked(QPoint(10, 10), rows.at(0));
        QCOMPARE(menus, 1);
        // With the view closed no camera is open, so even its former row gives no menu and the
        // count stays at 1.
        rig.panel->onViewClosed(ViewVideo);
        rig.panel->onRightClicked(QPoint(10, 10), rows.at(0));
        QCOMPARE(menus, 1);
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc include after it is
// required because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(TestCtrlPanelValues)
#include "tst_ctrlpanelvalues.moc"
