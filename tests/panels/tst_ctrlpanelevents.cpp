// The open camera's events reach the panel setters that show them, each with its own
// effect; the wait dialog counts down and closes itself.
#include "canvas/kvauxrect.h"
#include "canvas/kvpresentwidget.h"
#include "panels/kvafpanel.h"
#include "panels/kvbpspanel.h"
#include "panels/kvcolorpanel.h"
#include "panels/kvcorrectionpanel.h"
#include "panels/kvexppanel.h"
#include "panels/kvhistpanel.h"
#include "panels/kvmiscpanel.h"
#include "panels/kvpowerpanel.h"
#include "panels/kvsamplepanel.h"
#include "panels/kvsharppanel.h"
#include "panels/kvtimerdialog.h"
#include "panels/kvtriggerpanel.h"
#include "panels/kvwbpanel.h"
#include "panels/panelformat.h"
#include "support/ctrlpanelrig.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace {

using Check = std::function<void(CtrlPanelRig &)>;

// One row of the event table: the camera to open, the events sent to the panel in list order, and
// the check run after the last of them. The name is a bare pointer, so it has to be a string
// literal that outlives the row.
struct EventCase
{
    const char *name;
    int type; // camera type to open
    // Copied to the recording camera before it opens. It matters for type 3: with false the rows
    // expect the low-light exposure and automatic white-balance panels, with true the panel with
    // red, green and blue rows.
    bool aeRoi;
    QList<QPair<int, int>> events;
    Check check;
};

// Needs an open camera, since the cast gives null without a video view and the callers use the
// result directly.
KvVideoView *liveView(CtrlPanelRig &r)
{
    return qobject_cast<KvVideoView *>(r.host.firstVideoView());
}

// The table is built anew on each call, once for the row names and again for each row that runs.
// An index from events_data() fits in events() because the order of the add() calls is fixed.
QList<EventCase> cases()
{
    QList<EventCase> t;
    // Rows that name no camera get type 1 with aeRoi true. The check lambdas return void because
    // QVERIFY and QCOMPARE leave the enclosing function with a plain return, which here means the
    // lambda and not the test function.
    auto add = [&t](const char *name, QList<QPair<int, int>> events, Check check, int type = 1,
                    bool aeRoi = true) {
        t.append(EventCase{name, type, aeRoi, std::move(events), std::move(check)});
    };
    // All three corrections were ticked before the event, so the flat-field box still being ticked
    // shows that a reset touches its own panel alone. The next two rows do the same with another
    // neighbour.
    add("2 dark-field reset", {{EventDfcReset, 0}}, [](CtrlPanelRig &r) {
        QVERIFY(!r.panel->dfcPanel()->enableBox()->isChecked());
        QVERIFY(!r.panel->dfcPanel()->enableBox()->isEnabled());
        QVERIFY(r.panel->ffcPanel()->enableBox()->isChecked());
    });
    add("3 flat-field reset", {{EventFfcReset, 0}}, [](CtrlPanelRig &r) {
        QVERIFY(!r.panel->ffcPanel()->enableBox()->isChecked());
        QVERIFY(r.panel->fpncPanel()->enableBox()->isChecked());
    });
    add("4 fixed-pattern reset", {{EventFpncReset, 0}}, [](CtrlPanelRig &r) {
        QVERIFY(!r.panel->fpncPanel()->enableBox()->isChecked());
        QVERIFY(r.panel->dfcPanel()->enableBox()->isChecked());
    });
    add("5 auto exposure", {{EventAutoExposure, 1}}, [](CtrlPanelRig &r) {
        QVERIFY(r.panel->exposurePanel()->autoExpBox()->isChecked());
        // currentTriggerPanel() gives null when the current capture panel has no trigger controls,
        // as in the OEM edition. The plain exposure panel is checked in either case, so the event
        // has to reach both.
        if (KvTriggerPanel *t = currentTriggerPanel(*r.panel))
            QVERIFY(t->autoExposureCheck()->isChecked());
    });
    // An event carries a value and no range: the slider goes to 99 while its maximum stays at 235.
    add("6 target, range kept", {{EventExposureTarget, 99}}, [](CtrlPanelRig &r) {
        if (KvTriggerPanel *t = currentTriggerPanel(*r.panel)) {
            QCOMPARE(t->targetRow().slider->value(), 99);
            QCOMPARE(t->targetRow().slider->maximum(), 235);
        }
        QCOMPARE(r.panel->standardExposurePanel()->targetRow().slider->value(), 99);
    });
    add(
        "7 low-light compensation", {{EventLowLightComp, 1}},
        [](CtrlPanelRig &r) {
            // Type 3 with aeRoi false gets the low-light variant, so the current exposure panel
            // must be that very object. The cast is there because QCOMPARE wants both sides to be
            // of one type.
            QCOMPARE(r.panel->exposurePanel(),
                     static_cast<KvExpPanel *>(r.panel->lowLightExposurePanel()));
            QVERIFY(r.panel->lowLightExposurePanel()->lowLightBox()->isChecked());
        },
        3, false);
    add("8 exposure text", {{EventExposureTimeText, 12345}}, [](CtrlPanelRig &r) {
        QCOMPARE(r.panel->standardExposurePanel()->timeRow().valueText(), exposureTimeText(12345));
        if (KvTriggerPanel *t = currentTriggerPanel(*r.panel))
            QCOMPARE(t->timeRow().valueText(), exposureTimeText(12345));
    });
    // The text and the slider share the last time shown: the slider stays.
    add("8 then 12 with the same time",
        {{EventExposureTimeText, 900000}, {EventExposureTime, 900000}}, [](CtrlPanelRig &r) {
            QVERIFY(r.panel->standardExposurePanel()->timeRow().slider->value() !=
                    r.camera->expTimeToSlider(900000));
        });
    // The same 900000 as in the row above, but with no text event before it, so here the slider
    // does move and the text changes along with it.
    add("12 exposure time", {{EventExposureTime, 900000}}, [](CtrlPanelRig &r) {
        QCOMPARE(r.panel->standardExposurePanel()->timeRow().slider->value(),
                 r.camera->expTimeToSlider(900000));
        if (KvTriggerPanel *t = currentTriggerPanel(*r.panel))
            QCOMPARE(t->timeRow().slider->value(), r.camera->expTimeToSlider(900000));
        QCOMPARE(r.panel->standardExposurePanel()->timeRow().valueText(), exposureTimeText(900000));
    });
    // The text event changes the label alone: the slider keeps the 150 it had after opening. The
    // gain event in the next row brings the same 321 and moves slider and label together.
    add("9 gain text", {{EventGainText, 321}}, [](CtrlPanelRig &r) {
        QCOMPARE(r.panel->standardExposurePanel()->gainRow().valueText(), hundredthsText(321, 2));
        QCOMPARE(r.panel->standardExposurePanel()->gainRow().slider->value(), 150);
    });
    add("11 gain", {{EventGain, 321}}, [](CtrlPanelRig &r) {
        if (KvTriggerPanel *t = currentTriggerPanel(*r.panel))
            QCOMPARE(t->gainRow().slider->value(), 321);
        QCOMPARE(r.panel->standardExposurePanel()->gainRow().slider->value(), 321);
        QCOMPARE(r.panel->standardExposurePanel()->gainRow().valueText(), hundredthsText(321, 2));
    });
    add(
        "14 auto white balance", {{EventAutoWhiteBalance, 1}},
        [](CtrlPanelRig &r) {
            QCOMPARE(r.panel->whiteBalancePanel(),
                     static_cast<KvWBPanel *>(r.panel->autoWBPanel()));
            QVERIFY(r.panel->autoWBPanel()->autoBox()->isChecked());
            // The box's change goes to the camera like the user's.
            QCOMPARE(r.camera->callsOf(QStringLiteral("onAWBStateChanged")),
                     QStringList{QStringLiteral("onAWBStateChanged(1)")});
        },
        3, false);
    add(
        "15 white-balance mode 1 then 0", {{EventWhiteBalanceMode, 1}},
        [](CtrlPanelRig &r) {
            // Of the three modes sent here, 1 locks the colour rows and the defaults button, 0
            // frees them, and 3 leaves them free. Modes 0 and 3 are sent from inside the check
            // because events() delivers the whole table list before the check begins, and the
            // locked state has to be seen in between.
            KvWBPanel *wb = r.panel->whiteBalancePanel();
            QVERIFY(!wb->row(KvWBPanel::Red).slider->isEnabled());
            QVERIFY(!wb->defaultsButton()->isEnabled());
            emit r.camera->sendEvent(EventWhiteBalanceMode, 0);
            QVERIFY(wb->row(KvWBPanel::Red).slider->isEnabled());
            QVERIFY(wb->row(KvWBPanel::Blue).slider->isEnabled());
            QVERIFY(wb->defaultsButton()->isEnabled());
            emit r.camera->sendEvent(EventWhiteBalanceMode, 3);
            QVERIFY(wb->row(KvWBPanel::Red).slider->isEnabled());
        },
        3, true);
    add("17 and 16 temperature and tint", {{EventTemperature, 5555}, {EventTint, 777}},
        [](CtrlPanelRig &r) {
            KvWBPanel *wb = r.panel->tempTintWBPanel();
            QCOMPARE(wb->row(KvWBPanel::Temp).slider->value(), 5555);
            QCOMPARE(wb->row(KvWBPanel::Tint).slider->value(), 777);
            QCOMPARE(wb->row(KvWBPanel::Temp).slider->maximum(), 12000);
        });
    // The three values differ in size and two are negative, so a value that lands in a neighbour's
    // row, or loses its sign on the way, fails the comparison.
    add(
        "18 to 20 red, green, blue", {{EventWbRed, -21}, {EventWbGreen, 22}, {EventWbBlue, -23}},
        [](CtrlPanelRig &r) {
            KvWBPanel *wb = r.panel->whiteBalancePanel();
            QCOMPARE(wb->row(KvWBPanel::Red).slider->value(), -21);
            QCOMPARE(wb->row(KvWBPanel::Green).slider->value(), 22);
            QCOMPARE(wb->row(KvWBPanel::Blue).slider->value(), -23);
        },
        3, true);
    add("21 to 25 colour",
        {{EventHue, -31},
         {EventSaturation, 132},
         {EventGamma, 133},
         {EventContrast, -34},
         {EventBrightness, 35}},
        [](CtrlPanelRig &r) {
            KvColorPanel *c = r.panel->colorPanel();
            QCOMPARE(c->row(KvColorPanel::Hue).slider->value(), -31);
            QCOMPARE(c->row(KvColorPanel::Saturation).slider->value(), 132);
            QCOMPARE(c->row(KvColorPanel::Gamma).slider->value(), 133);
            QCOMPARE(c->row(KvColorPanel::Contrast).slider->value(), -34);
            QCOMPARE(c->row(KvColorPanel::Brightness).slider->value(), 35);
            // The recording camera logs the calls it gets. An empty log shows that sliders moved
            // by an event do not send their new value back to the camera that reported it.
            QVERIFY(r.camera->calls.isEmpty());
        });
    add("26 colour mode monochrome", {{EventColorMode, 1}},
        [](CtrlPanelRig &r) { QCOMPARE(r.panel->histPanel()->channelBox()->count(), 1); });
    // The mains frequency also sets the step of the exposure time, so the radio button alone is
    // not enough: for value 1 the step has to be 10000 as well.
    add("29 mains frequency", {{EventPowerFrequency, 1}}, [](CtrlPanelRig &r) {
        QVERIFY(r.panel->powerPanel()->radio(1)->isChecked());
        QCOMPARE(r.panel->exposureTimeStep(), 10000);
    });
    add("30 sampling", {{EventSampling, 1}},
        [](CtrlPanelRig &r) { QVERIFY(r.panel->samplePanel()->skipRadio()->isChecked()); });
    // The event value is already the packed form and must come back unchanged, 0x20007 in and
    // 0x20007 out, although the panel takes it apart for its controls.
    add("31 sharpness", {{EventSharpness, 0x20007}},
        [](CtrlPanelRig &r) { QCOMPARE(r.panel->sharpPanel()->packedValue(), 0x20007); });
    add("32 denoise", {{EventDenoise, 8}},
        [](CtrlPanelRig &r) { QCOMPARE(r.panel->miscPanel()->denoiseRow().slider->value(), 8); });
    // Debayer and tone mapping are set like a user's choice: the camera hears them.
    add("33 debayer", {{EventDebayer, 2}}, [](CtrlPanelRig &r) {
        QCOMPARE(r.panel->miscPanel()->debayerCombo()->currentIndex(), 2);
        QCOMPARE(r.camera->calls, QStringList{QStringLiteral("onDebayerCbbIndexChanged(2)")});
    });
    add("35 shutter", {{EventShutterMode, 1}},
        [](CtrlPanelRig &r) { QCOMPARE(r.panel->miscPanel()->shutterCombo()->currentIndex(), 1); });
    add("36 trigger done", {{EventTriggerDone, 0}}, [](CtrlPanelRig &r) {
        // The trigger panel's stop reaches the camera; other capture panels have none.
        QCOMPARE(r.camera->calls, currentTriggerPanel(*r.panel)
                                      ? QStringList{QStringLiteral("onEventTrigger(0)")}
                                      : QStringList());
    });
    // The events are held as plain integers, so numbers written without a named constant, here 10,
    // 13 and 45, can be sent too. None of the five may lead to a call on the camera.
    add("37 refresh of no panel, 39, 10, 13 and 45",
        {{EventPanelRefresh, 5}, {EventBitDepth, 3}, {10, 1}, {13, 1}, {45, 1}},
        [](CtrlPanelRig &r) { QVERIFY(r.camera->calls.isEmpty()); });
    add("40 focus mode auto, then manual", {{EventAfMode, 1}}, [](CtrlPanelRig &r) {
        QVERIFY(r.panel->afPanel()->isAutoMode());
        KvAuxRect *af = liveView(r)->canvas()->auxRect(AuxRectAutoFocus);
        QVERIFY(!af->isHidden());
        // Manual mode is sent from the check, once the automatic state has been seen. The focus
        // rectangle on the live canvas has to follow the mode in both directions, shown for 1 and
        // hidden for 0.
        emit r.camera->sendEvent(EventAfMode, 0);
        QVERIFY(af->isHidden());
        QVERIFY(!r.panel->afPanel()->isAutoMode());
    });
    add("41 to 44 focus, zoom, bit rate, light",
        {{EventAfPosition, 61}, {EventZoom, 27}, {EventBitRate, 2345}, {EventLightSource, 7}},
        [](CtrlPanelRig &r) {
            // Four different values for four sliders, so a mix-up between the panels would show.
            // The empty log at the end again rules out an echo to the camera.
            QCOMPARE(r.panel->afPanel()->focusSlider()->value(), 61);
            QCOMPARE(r.panel->afPanel()->zoomSlider()->value(), 27);
            QCOMPARE(r.panel->bpsPanel()->slider()->value(), 2345);
            QCOMPARE(r.panel->lightPanel()->slider()->value(), 7);
            QVERIFY(r.camera->calls.isEmpty());
        });
    return t;
}

} // namespace

// The tests share one panel rig and each opens its camera afresh with reopen(). What a test wants
// of the camera, its type and its preparation, has to be set before that call, and is put back
// afterwards because the rig lives on into the next test.
class TestCtrlPanelEvents : public QObject
{
    Q_OBJECT

    SharedCtrlPanel shared;

private slots:
    void initTestCase() { QVERIFY(shared.setUp()); }
    void cleanupTestCase() { shared.tearDown(); }

    // Only the index travels through the test data; events() looks the case up again, so
    // EventCase, which holds a function, need not be a metatype.
    void events_data()
    {
        QTest::addColumn<int>("index");
        const QList<EventCase> table = cases();
        for (int i = 0; i < table.size(); ++i)
            QTest::addRow("%s", table.at(i).name) << i;
    }
    void events()
    {
        QFETCH(int, index);
        const EventCase c = cases().at(index);
        CtrlPanelRig &rig = *shared;
        // Both the type and the preparation are used while reopen() makes and opens the camera, so
        // setting them later would have no effect on this row.
        rig.type = c.type;
        rig.prepare = [&c](RecordingCamera &cam) { cam.aeRoi = c.aeRoi; };
        QVERIFY(rig.reopen());
        // Every correction starts available and ticked, which gives the reset rows something to
        // clear and something to leave alone.
        for (KvCorrectionPanel *p : std::initializer_list<KvCorrectionPanel *>{
                 rig.panel->dfcPanel(), rig.panel->ffcPanel(), rig.panel->fpncPanel()}) {
            p->setCorrectionAvailable(true);
            p->setCorrectionChecked(true);
        }
        // Opening the camera and ticking the boxes may have logged calls. Several checks compare
        // the whole log, so it has to be empty when the events start.
        rig.camera->calls.clear();
        for (const auto &e : c.events)
            emit rig.camera->sendEvent(eEvent(e.first), e.second);
        // A check that fails returns from its lambda only, so the two lines after it still run and
        // the next test finds the rig in its usual state.
        c.check(rig);
        rig.type = 1;
        rig.prepare = nullptr;
    }

    // An error of a camera of the camera library is only reported; any other camera
    // is closed first. The report reaches the shell once the camera's call returned.
    void errorEvent_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("staysOpen");
        QTest::newRow("camera library") << 1 << true;
        QTest::newRow("network") << 2 << false;
        QTest::newRow("video class") << 3 << false;
    }
    void errorEvent()
    {
        QFETCH(int, type);
        QFETCH(bool, staysOpen);
        CtrlPanelRig &rig = *shared;
        rig.type = type;
        QVERIFY(rig.reopen());
        // The type was used up by reopen(). It goes back to 1 before the comparisons, any of which
        // may end the function early.
        rig.type = 1;
        QSignalSpy errors(rig.panel.get(), &KvCtrlPanel::errorOccured);
        QSignalSpy warnings(rig.panel.get(), &KvCtrlPanel::warnOccured);
        // A guarded pointer, since the panel may delete the camera while the test still asks about
        // it: it turns null by itself when the object goes.
        QPointer<RecordingCamera> camera = rig.camera;
        emit rig.camera->sendEvent(EventError, ErrorDevice);
        // Sent even when the error has just closed the camera. For types 2 and 3 the panel must no
        // longer listen, so no warning is counted, yet the object must still exist: it is the
        // sender of the call in progress and may be deleted only after that call has returned.
        emit camera->sendEvent(EventWarning, WarningMakePath);
        // No event loop has run since the error was sent, so a report seen here would have been
        // made inside the camera's call. QTRY_COMPARE below turns the loop and lets it arrive. The
        // closing itself does not wait, as the next line checks.
        QVERIFY(errors.isEmpty());
        QCOMPARE(rig.panel->camera() != nullptr, staysOpen);
        QTRY_COMPARE(errors.size(), 1);
        QCOMPARE(errors.first().first().toInt(), int(ErrorDevice));
        QCOMPARE(warnings.size(), staysOpen ? 1 : 0);
        // A closed camera goes once its call returned.
        QTRY_COMPARE(camera.isNull(), !staysOpen);
    }

    // A restart at another size: the combos follow silently, the live view starts over
    // at the camera's size, the histogram is asked for only while its panel is open.
    void streamStarted()
    {
        CtrlPanelRig &rig = *shared;
        QVERIFY(rig.reopen());
        rig.camera->calls.clear();
        // The camera's own values change before the event, and the event carries none of them. The
        // panel therefore has to ask the camera again: preview index 1 and a view of 320 by 240.
        rig.camera->currentParams[ParamResPre].value = 1;
        rig.camera->frameHeader.biWidth = 320;
        rig.camera->frameHeader.biHeight = 240;
        emit rig.camera->sendEvent(EventStreamStarted, 0);
        QCOMPARE(rig.panel->capturePanel()->previewCombo()->currentIndex(), 1);
        QCOMPARE(liveView(rig)->imageSize(), QSize(320, 240));
        // The preview combo has just moved to index 1. Had it done so with its signal live, the
        // camera would have been told to change resolution in answer to its own restart, and the
        // log would show it.
        QVERIFY(rig.camera->calls.isEmpty());
        QVERIFY(rig.host.asked.statusRefreshes > 0);

        rig.panel->histPanel()->hideGroupBox(); // expanded now
        rig.camera->calls.clear();
        emit rig.camera->sendEvent(EventStreamStarted, 0);
        QVERIFY(rig.camera->calls.contains(QStringLiteral("setHistogramCallback(true)")));
        // The histogram callback gets back the context pointer it was registered with, so that
        // pointer has to be the control panel itself.
        QCOMPARE(rig.camera->histogramContext, static_cast<void *>(rig.panel.get()));
        // Puts the panel back as it was, for the tests that share this rig.
        rig.panel->histPanel()->hideGroupBox();
    }

    // The wait dialog shows the seconds left, one less each second, and closes itself
    // when it shows 0; it runs once the camera's call returned.
    void waitDialog()
    {
        KvTimerDialog dialog;
        QSignalSpy accepted(&dialog, &QDialog::accepted);
        dialog.start(3);
        QCOMPARE(dialog.countLabel()->text(), QStringLiteral("3"));
        QCOMPARE(dialog.timer()->interval(), 1000);
        QStringList shown;
        // The ticks are called by hand and no event loop runs here, so the real timer cannot add
        // one of its own. From 3 the label goes to 2, 1 and 0, and the third tick both shows 0 and
        // accepts the dialog.
        for (int i = 0; i < 3; ++i) {
            dialog.onTick();
            shown << dialog.countLabel()->text();
        }
        QCOMPARE(shown,
                 (QStringList{QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("0")}));
        QCOMPARE(accepted.size(), 1);
        QVERIFY(!dialog.timer()->isActive());

        KvTimerDialog none;
        QSignalSpy noneAccepted(&none, &QDialog::accepted);
        // A wait of zero seconds still has to end: the first tick accepts the dialog instead of
        // counting on below zero.
        none.start(0);
        none.onTick();
        QCOMPARE(noneAccepted.size(), 1);
    }

    void waitDialogFromEvent()
    {
        CtrlPanelRig &rig = *shared;
        QVERIFY(rig.reopen());
        bool seen = false;
        QString firstText;
        // Watches for the dialog inside its own event loop and lets two seconds pass.
        QTimer watch;
        watch.setInterval(5);
        // The lambda refers to locals of this function. The timer is declared after seen and
        // firstText and so is destroyed before them, which ends the connection in time.
        connect(&watch, &QTimer::timeout, [&] {
            // Null until the dialog has entered its own event loop. The timer keeps running in
            // that nested loop as well, and so can look again 5 ms later.
            auto *dialog = dynamic_cast<KvTimerDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            // Stopped before the ticks so that the lambda acts on the dialog just once. The two
            // ticks take the count from 2 to 1 to 0, which closes the dialog without two real
            // seconds passing.
            watch.stop();
            seen = true;
            firstText = dialog->countLabel()->text();
            dialog->onTick();
            dialog->onTick();
        });
        watch.start();
        emit rig.camera->sendEvent(EventWaitDialog, 2);
        QVERIFY(!QApplication::activeModalWidget()); // not inside the camera's call
        QTRY_VERIFY(seen);
        QCOMPARE(firstText, QStringLiteral("2"));
        QTRY_VERIFY(!QApplication::activeModalWidget());
        // The wait is not an error, so the camera must still be open after the dialog has gone.
        QVERIFY(rig.panel->camera());
    }
};

QTEST_MAIN(TestCtrlPanelEvents)
#include "tst_ctrlpanelevents.moc"
