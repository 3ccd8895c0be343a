// The wiring between the open camera, the panels and the control panel: every
// connection made on open carries its signal's values to its receiver, once; none is
// left when the camera closes; the variants a camera does not use send nothing.
#include "canvas/kvauxrect.h"
#include "canvas/kvmeasuremanager.h"
#include "canvas/kvpresentwidget.h"
#include "canvas/shapes/kvshape.h"
#include "canvas/shapes/shapefactory.h"
#include "panels/kvafpanel.h"
#include "panels/kvbbpanel.h"
#include "panels/kvbitdepthpanel.h"
#include "panels/kvblacklevelpanel.h"
#include "panels/kvbpspanel.h"
#include "panels/kvchromapanel.h"
#include "panels/kvcolorpanel.h"
#include "panels/kvcorrectionpanel.h"
#include "panels/kvexppanel.h"
#include "panels/kvexptimeeditdialog.h"
#include "panels/kvflippanel.h"
#include "panels/kvframepanel.h"
#include "panels/kvgainpanel.h"
#include "panels/kvhbinningpanel.h"
#include "panels/kvheatpanel.h"
#include "panels/kvhistpanel.h"
#include "panels/kvhistwidget.h"
#include "panels/kvmiscpanel.h"
#include "panels/kvncapturepanel.h"
#include "panels/kvpowerpanel.h"
#include "panels/kvsamplepanel.h"
#include "panels/kvsharppanel.h"
#include "panels/kvtecpanel.h"
#include "panels/kvtriggerpanel.h"
#include "panels/kvwbpanel.h"
#include "support/ctrlpanelrig.h"
#include "support/signalpeek.h"

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QMetaMethod>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace {

// Accepts the exposure-time dialog with milliseconds entered once it is shown.
void acceptExposureDialog(double milliseconds)
{
    // The zero delay puts the lambda into the next event-loop turn. The caller emits right
    // afterwards, the modal dialog blocks inside that emit, and its own event loop runs the
    // lambda. So this function must be called before the signal that opens the dialog, not after
    // it.
    QTimer::singleShot(0, [milliseconds] {
        auto *dialog = qobject_cast<KvExpTimeEditDialog *>(QApplication::activeModalWidget());
        // If no exposure dialog is the active modal window, nothing is clicked. The row then fails
        // on its list of camera calls, because no time was sent.
        if (!dialog)
            return;
        // Minutes and seconds are zeroed so that the accepted time is the milliseconds alone,
        // whatever the dialog opened with. Entering 35.5 has to come out as 35500 at the camera.
        dialog->minutesBox()->setValue(0);
        dialog->secondsBox()->setValue(0);
        dialog->millisecondsBox()->setValue(milliseconds);
        dialog->okButton()->click();
    });
}

using Step = std::function<void(CtrlPanelRig &)>;

// One row of the table: what is emitted and what its receiver must show. A row that
// ends in the camera names the calls it must have received, exactly; the others
// check the receiver's state.
struct Row
{
    // Identifies the row in the test's name and in the table of relayed signals in
    // everyConnection, which looks rows up by this number and not by their position. Renumbering a
    // row means changing that table too.
    int number;
    const char *name;
    // May also prepare the camera's state first, or emit several signals in order, when the
    // receiver needs it.
    Step emitSignal;
    // Compared as a whole list, so an extra call, a missing one or a different order fails the
    // row. It is ignored when check is set.
    QStringList cameraCalls;
    // An empty function here is what selects the comparison with cameraCalls. A lambda with an
    // empty body still counts as set, so such a row does not compare the camera's calls.
    Step check;
};

// Gives the canvas, measurements and watermark to the rows that look at the live view. Callers use
// the result without testing it, so it is meant for the time a camera's video view is open.
KvVideoView *liveView(CtrlPanelRig &r)
{
    // The cast gives null when there is no first video view or when it is of another class.
    return qobject_cast<KvVideoView *>(r.host.firstVideoView());
}

// Builds the whole table anew on each call. everyConnection_data stores only an index, and
// everyConnection looks that index up in a second table, so the rows must come out in the same
// order every time.
QList<Row> rows()
{
    // These two arrays end with this function, while the lambdas run after it has returned. Rows
    // 19 and 97 therefore capture them by value.
    ushort low[4] = {3, 4, 5, 6};
    ushort high[4] = {200, 210, 220, 230};
    // Static, so that row 18 can name it without a capture and hand out a pointer that is still
    // valid when the row runs.
    static ushort bb[3] = {9, 8, 7};
    // Wraps one call, as the recording camera writes it, into the one-element list that a camera
    // row expects.
    auto expectCall = [](const char *call) { return QStringList{QString::fromLatin1(call)}; };
    QList<Row> t;
    // Adds a row that ends in the camera. Its check stays empty, which makes everyConnection
    // compare the recorded calls. The reference to t is harmless to hold because the helper is
    // used only while the table is being built.
    auto cam = [&t](int n, const char *name, Step e, QStringList calls) {
        t.append(Row{n, name, std::move(e), std::move(calls), {}});
    };
    // Adds a row that is judged by its own check. The list of camera calls stays empty and is not
    // compared, so a row that needs the camera to stay silent has to say so in its check.
    auto ctl = [&t](int n, const char *name, Step e, Step check) {
        t.append(Row{n, name, std::move(e), {}, std::move(check)});
    };

    // --- 1-20: the camera's reports.
    ctl(
        1, "saveDone", [](CtrlPanelRig &r) { emit r.camera->saveDone(QStringLiteral("a7.png")); },
        [](CtrlPanelRig &) {});
    // The three numbers are minimum, maximum and current value in tenths: 50 and 300 are shown as
    // 5.0 and 30.0. The current value 450 lies above the maximum on purpose, and the slider has to
    // end at 300.
    ctl(
        2, "preciseFramerate",
        [](CtrlPanelRig &r) { emit r.camera->preciseFramerate(50, 300, 450); },
        [](CtrlPanelRig &r) {
            QSlider *s = r.panel->framePanel()->preciseSlider();
            QCOMPARE(s->minimum(), 50);
            QCOMPARE(s->maximum(), 300);
            QCOMPARE(s->value(), 300);
            QCOMPARE(r.panel->framePanel()->frameRateRangeLabel()->text(),
                     QStringLiteral("[5.0,30.0]"));
            // The same report comes a second time so that a receiver which connected the slider
            // anew on each report would be found out: the single move below would then reach the
            // camera twice.
            emit r.camera->preciseFramerate(50, 300, 450);
            // Drops whatever the reports themselves caused, leaving just the effect of the move to
            // 123.
            r.camera->calls.clear();
            s->setValue(123);
            QCOMPARE(r.camera->calls, QStringList{QStringLiteral("onPFRValueChange(123)")});
            // The label uses tenths as well, so position 123 reads 12.3.
            QCOMPARE(r.panel->framePanel()->frameRateValueLabel()->text(), QStringLiteral("12.3"));
        });
    // The bytes C2 B5 are the UTF-8 form of the micro sign. Reading the name as Latin-1 would turn
    // them into two characters and fail the comparison.
    ctl(
        3, "setPixelFormatName",
        [](CtrlPanelRig &r) { emit r.camera->setPixelFormatName("Mono 12 \xc2\xb5"); },
        [](CtrlPanelRig &r) {
            QComboBox *c = r.panel->bitdepthPanel()->pixelFormatCombo();
            // The new name is expected as the last entry, however many entries stand before it.
            QCOMPARE(c->itemText(c->count() - 1), QString::fromUtf8("Mono 12 \xc2\xb5"));
            // Adding an entry can change a combo box's current index, and that change must not go
            // to the camera as if the user had picked a format.
            QVERIFY(r.camera->calls.isEmpty());
        });
    // The names have to arrive before the preselection, since index 2 exists only once three
    // entries are there. The preselection is sent twice to show that a repeat does not connect the
    // combo box a second time.
    ctl(
        4, "setPrePixelFormat",
        [](CtrlPanelRig &r) {
            emit r.camera->setPixelFormatName("RGB8");
            emit r.camera->setPixelFormatName("RGB12");
            emit r.camera->setPixelFormatName("RGB16");
            emit r.camera->setPrePixelFormat(2);
            emit r.camera->setPrePixelFormat(2);
        },
        [](CtrlPanelRig &r) {
            QComboBox *c = r.panel->bitdepthPanel()->pixelFormatCombo();
            QCOMPARE(c->currentIndex(), 2);
            // The camera reported this choice itself, so showing it must not send it back.
            QVERIFY(r.camera->calls.isEmpty());
            // Stands for a choice by the user. It moves from 2 to 1 because a combo box signals no
            // change when it is set to the index it already has.
            c->setCurrentIndex(1);
            QCOMPARE(r.camera->calls, QStringList{QStringLiteral("onSetPixelFormat(1)")});
        });
    // At 12 bits the slider's maximum is (1 << 12) - 1 = 4095. The red value 7 is carried over to
    // the wider scale by 12 - 8 = 4 bits, so it becomes 7 << 4 = 112.
    ctl(
        5, "getBitdepth to the black balance",
        [](CtrlPanelRig &r) { emit r.camera->getBitdepth(12, 1, false); },
        [](CtrlPanelRig &r) {
            QCOMPARE(r.panel->blackBalancePanel()->row(KvBBPanel::Red).slider->maximum(), 4095);
            QCOMPARE(r.panel->blackBalancePanel()->bbRedValue(), 7 << 4);
        });
    // The same signal as in row 5, with another receiver. The expected maximum 496 is 31 * 16, the
    // same factor of 16 by which 12 bits exceed 8.
    ctl(
        6, "getBitdepth to the black level",
        [](CtrlPanelRig &r) { emit r.camera->getBitdepth(12, 1, false); },
        [](CtrlPanelRig &r) {
            QCOMPARE(r.panel->blackLevelPanel()->slider()->maximum(), 496);
            QCOMPARE(r.panel->blackLevelPanel()->maximumLabel()->text(), QStringLiteral("496"));
        });
    // The third receiver of getBitdepth. With 12 bits the list has two formats, and the second
    // one, RGB48, becomes the current one.
    ctl(
        7, "getBitdepth to the formats",
        [](CtrlPanelRig &r) { emit r.camera->getBitdepth(12, 1, false); },
        [](CtrlPanelRig &r) {
            // QSKIP leaves just this lambda. everyConnection still goes on to its own checks,
            // which also have to hold for a skipped row.
            if (!currentTriggerPanel(*r.panel))
                QSKIP("only the trigger capture panel lists formats");
            QComboBox *c = r.panel->triggerPanel()->formatCombo();
            QCOMPARE(c->count(), 2);
            QCOMPARE(c->itemText(1), QStringLiteral("RGB48"));
            QCOMPARE(c->currentIndex(), 1);
        });
    // Width and height differ, so an image with swapped sides would be noticed. At 23 pixels a
    // line of RGB888 takes 69 bytes and is padded to 72, so the width also tells whether the line
    // length was mistaken for it.
    ctl(
        8, "imageCaptured",
        [](CtrlPanelRig &r) {
            QImage image(23, 17, QImage::Format_RGB888);
            image.fill(Qt::darkCyan);
            emit r.camera->imageCaptured(image);
        },
        [](CtrlPanelRig &r) {
            // Tab 0 is the live view, and the captured image has to open as a tab of its own at
            // index 1.
            QCOMPARE(r.host.tabs->count(), 2);
            auto *view = qobject_cast<KvImageView *>(r.host.tabs->widget(1));
            QVERIFY(view);
            QCOMPARE(view->imageSize(), QSize(23, 17));
        });
    // The image may be null here, as the row is about the signal alone. The empty check is still a
    // check, so the camera's calls are not compared; everyConnection expects one
    // autoCaptureFinished instead.
    ctl(
        9, "imageAutoCaptured",
        [](CtrlPanelRig &r) {
            // Set before the signal, so that the report arrives while the camera says a timed
            // capture is running.
            r.camera->timedCaptureOn = true;
            emit r.camera->imageAutoCaptured(QImage());
        },
        [](CtrlPanelRig &) {});
    // The event must move the hue slider to 37 without the slider's own change signal going back
    // to the camera.
    ctl(
        10, "sendEvent", [](CtrlPanelRig &r) { emit r.camera->sendEvent(EventHue, 37); },
        [](CtrlPanelRig &r) {
            QCOMPARE(r.panel->colorPanel()->row(KvColorPanel::Hue).slider->value(), 37);
            QVERIFY(r.camera->calls.isEmpty());
        });
    // The code 0 stands for a recording that did start, as recordingFailures shows by sending 1.
    // The controls that must not change during a recording are then disabled.
    ctl(
        11, "startedRecVideo", [](CtrlPanelRig &r) { emit r.camera->startedRecVideo(0); },
        [](CtrlPanelRig &r) {
            QVERIFY(!r.panel->capturePanel()->previewCombo()->isEnabled());
            QVERIFY(!r.panel->framePanel()->groupBox()->isEnabled());
        });
    // The start has to come first, otherwise the controls would be enabled anyway and the check
    // would prove nothing. The file name is checked in everyConnection, where it must come out of
    // the panel's saveDone.
    ctl(
        12, "stopedRecVideo",
        [](CtrlPanelRig &r) {
            emit r.camera->startedRecVideo(0);
            emit r.camera->stopedRecVideo(0, QStringLiteral("v9.mp4"));
        },
        [](CtrlPanelRig &r) {
            QVERIFY(r.panel->capturePanel()->previewCombo()->isEnabled());
            QVERIFY(r.panel->framePanel()->groupBox()->isEnabled());
        });
    // The signal carries no rectangle, so the receiver has to read it from the camera. That is why
    // aeRect is changed before the emit.
    ctl(
        13, "auxRectChanged",
        [](CtrlPanelRig &r) {
            r.camera->aeRect = QRect(51, 52, 53, 54);
            emit r.camera->auxRectChanged();
        },
        [](CtrlPanelRig &r) {
            QCOMPARE(liveView(r)->canvas()->auxRect(AuxRectAutoExposure)->rect(),
                     QRect(51, 52, 53, 54));
            // The black-balance rectangle was not changed, and it must still be the camera's own
            // and not a copy of the exposure rectangle.
            QCOMPARE(liveView(r)->canvas()->auxRect(AuxRectBlackBalance)->rect(), r.camera->bbRect);
        });
    // The size 5 by 3 identifies the image, and the list must hold it once, so a doubled
    // connection shows as a second entry.
    ctl(
        14, "multiTriggerd",
        [](CtrlPanelRig &r) { emit r.camera->multiTriggerd(QImage(5, 3, QImage::Format_RGB888)); },
        [](CtrlPanelRig &r) {
            QCOMPARE(r.host.asked.multiTriggers.size(), 1);
            QCOMPARE(r.host.asked.multiTriggers.first().size(), QSize(5, 3));
        });
    // Rows 15 to 17 use different pairs of numbers for the three correction panels, so a signal
    // wired to the wrong panel cannot show the expected text.
    ctl(
        15, "dfcCaptureCallback", [](CtrlPanelRig &r) { emit r.camera->dfcCaptureCallback(3, 10); },
        [](CtrlPanelRig &r) {
            QCOMPARE(r.panel->dfcPanel()->statusLabel()->text(), QStringLiteral("3 / 10"));
        });
    ctl(
        16, "ffcCapture", [](CtrlPanelRig &r) { emit r.camera->ffcCapture(4, 9); },
        [](CtrlPanelRig &r) {
            QCOMPARE(r.panel->ffcPanel()->statusLabel()->text(), QStringLiteral("4 / 9"));
        });
    ctl(
        17, "fpncCapture", [](CtrlPanelRig &r) { emit r.camera->fpncCapture(6, 8); },
        [](CtrlPanelRig &r) {
            QCOMPARE(r.panel->fpncPanel()->statusLabel()->text(), QStringLiteral("6 / 8"));
        });
    // The signal passes a pointer to three values in the order red, green, blue. They are all
    // different, so an exchanged channel fails.
    ctl(
        18, "setBbVal", [](CtrlPanelRig &r) { emit r.camera->setBbVal(bb); },
        [](CtrlPanelRig &r) {
            KvBBPanel *p = r.panel->blackBalancePanel();
            QCOMPARE(p->bbRedValue(), 9);
            QCOMPARE(p->bbGreenValue(), 8);
            QCOMPARE(p->bbBlueValue(), 7);
            QVERIFY(r.camera->calls.isEmpty()); // shown, not sent back
        });
    // The captured arrays are const inside the lambda, while the signal takes pointers to plain
    // ushort. The local copies supply those, and they live until the receivers called directly by
    // the emit have returned.
    ctl(
        19, "histLevelChanged",
        [low, high](CtrlPanelRig &r) {
            ushort l[4] = {low[0], low[1], low[2], low[3]};
            ushort h[4] = {high[0], high[1], high[2], high[3]};
            emit r.camera->histLevelChanged(l, h);
        },
        [](CtrlPanelRig &r) {
            // The first, a middle and the last channel are sampled, which shows that all four
            // elements are read and that low and high are not exchanged.
            KvHistWidget *w = r.panel->histPanel()->histWidget();
            QCOMPARE(int(w->lowLevel(0)), 3);
            QCOMPARE(int(w->lowLevel(3)), 6);
            QCOMPARE(int(w->highLevel(2)), 220);
            QVERIFY(r.camera->calls.isEmpty());
        });
    // The code 2 has to appear as the focusing text at the autofocus rectangle of the live view.
    ctl(
        20, "afFeedback", [](CtrlPanelRig &r) { emit r.camera->afFeedback(2); },
        [](CtrlPanelRig &r) {
            QCOMPARE(liveView(r)->canvas()->auxRect(AuxRectAutoFocus)->statusText(),
                     i18nText("ids_affocusing"));
        });

    // --- 21-46: the current capture panel (the trigger panel of this camera).
    auto capture = [](CtrlPanelRig &r) { return r.panel->capturePanel(); };
    // This signal has two receivers, and each gets a row: here the control panel's reaction is
    // checked, in row 36 the camera's call. Leaving the mode turns off the dark-field and power
    // groups and hides the exposure rectangle.
    ctl(
        21, "captureModeChanged to the panel",
        [capture](CtrlPanelRig &r) { emit capture(r)->captureModeChanged(false); },
        [](CtrlPanelRig &r) {
            QVERIFY(!r.panel->dfcPanel()->groupBox()->isEnabled());
            QVERIFY(liveView(r)->canvas()->auxRect(AuxRectAutoExposure)->isHidden());
            QVERIFY(!r.panel->powerPanel()->groupBox()->isEnabled());
        });
    // Here and in the other camera rows the signal is emitted straight from the panel, without
    // moving its widgets. The row therefore tests the connection alone and does not depend on the
    // widget's range or state.
    cam(
        22, "curPrevResIndexChanged",
        [capture](CtrlPanelRig &r) { emit capture(r)->curPrevResIndexChanged(2); },
        expectCall("onCurPreviewResIndexChanged(2)"));
    cam(
        23, "curSnapResIndexChanged",
        [capture](CtrlPanelRig &r) { emit capture(r)->curSnapResIndexChanged(1); },
        expectCall("onCurSnapResIndexChanged(1)"));
    cam(
        24, "curFormatIndexChanged",
        [capture](CtrlPanelRig &r) { emit capture(r)->curFormatIndexChanged(1); },
        expectCall("onCurFormatIndexChanged(1)"));
    cam(
        25, "clickedBtnRecord",
        [capture](CtrlPanelRig &r) { emit capture(r)->clickedBtnRecord(true); },
        expectCall("onRecordVideoClicked(true)"));
    cam(
        26, "clickedBtnCapture",
        [capture](CtrlPanelRig &r) { emit capture(r)->clickedBtnCapture(false); },
        expectCall("onCaptureImageClicked(false)"));
    // The capture, exposure, focus, bit-rate and light panels have this pair of signals, and all
    // of them end in the same two camera calls. Each sender therefore has rows of its own.
    cam(
        27, "sliderPressed", [capture](CtrlPanelRig &r) { emit capture(r)->sliderPressed(); },
        expectCall("onSliderPressed()"));
    cam(
        28, "sliderReleased", [capture](CtrlPanelRig &r) { emit capture(r)->sliderReleased(); },
        expectCall("onSliderReleased()"));
    cam(
        29, "aexpStateChanged to the camera",
        [capture](CtrlPanelRig &r) { emit capture(r)->aexpStateChanged(2); },
        expectCall("onAutoExpStateChanged(2)"));
    cam(
        30, "expPanelHideStatusChanged",
        [capture](CtrlPanelRig &r) { emit capture(r)->expPanelHideStatusChanged(1); },
        expectCall("onPanelHideStatusChanged(1)"));
    // State 2 locks the time slider but leaves the target slider usable. The camera's side of the
    // same signal is row 29.
    ctl(
        31, "aexpStateChanged to the panel",
        [capture](CtrlPanelRig &r) { emit capture(r)->aexpStateChanged(2); },
        [](CtrlPanelRig &r) {
            if (!currentTriggerPanel(*r.panel))
                QSKIP("the OEM capture panel has no exposure controls");
            QVERIFY(!r.panel->triggerPanel()->timeRow().slider->isEnabled());
            QVERIFY(r.panel->triggerPanel()->targetRow().slider->isEnabled());
        });
    cam(
        32, "expTgtValueChanged",
        [capture](CtrlPanelRig &r) { emit capture(r)->expTgtValueChanged(77); },
        expectCall("onExpTgtValueChanged(77)"));
    // The slider's lowest position is the camera's shortest time exactly.
    cam(
        33, "expTimeValueChanged",
        [capture](CtrlPanelRig &r) {
            // The signal carries a slider position, which is turned into an exposure time on the
            // way to the camera. Position and time need not be equal, so the row takes the
            // position from the slider and expects the time 100.
            emit capture(r)->expTimeValueChanged(
                r.panel->triggerPanel()->timeRow().slider->minimum());
        },
        expectCall("onExpTimeValueChanged(100)"));
    // The signal has no value of its own. The time 20000 must be supplied on the receiving side
    // from the exposure time in force.
    cam(
        34, "expTimeSliderReleased",
        [capture](CtrlPanelRig &r) { emit capture(r)->expTimeSliderReleased(); },
        expectCall("onExpTimeValueChanged(20000)"));
    cam(
        35, "expGainValueChanged",
        [capture](CtrlPanelRig &r) { emit capture(r)->expGainValueChanged(333); },
        expectCall("onExpGainValueChanged(333)"));
    cam(
        36, "captureModeChanged to the camera",
        [capture](CtrlPanelRig &r) { emit capture(r)->captureModeChanged(false); },
        expectCall("onCaptureModeChanged(false)"));
    // An odd number with many digits, which would show a loss of precision or a rounding to steps
    // on the way. The ull suffix makes it a 64-bit value.
    cam(
        37, "triggerTimeChange",
        [capture](CtrlPanelRig &r) { emit capture(r)->triggerTimeChange(123457ull); },
        expectCall("onTriggerTimeChanged(123457)"));
    cam(
        38, "triggerSourceChange",
        [capture](CtrlPanelRig &r) { emit capture(r)->triggerSourceChange(4); },
        expectCall("onTriggerSourceChanged(4)"));
    cam(
        39, "triggerNumberChange",
        [capture](CtrlPanelRig &r) { emit capture(r)->triggerNumberChange(6); },
        expectCall("onTriggerNumberChanged(6)"));
    // Through the control panel's check and its trigger request (137).
    cam(
        40, "trigger", [capture](CtrlPanelRig &r) { emit capture(r)->trigger(TriggerSequence); },
        expectCall("onEventTrigger(2)"));
    // The receiver is a signal of the control panel, so there is nothing to look at here.
    // everyConnection counts openTriggerOptionDlg and expects it once.
    ctl(
        41, "btnOptionClicked", [capture](CtrlPanelRig &r) { emit capture(r)->btnOptionClicked(); },
        [](CtrlPanelRig &) {});
    // The dialog is armed before the emit because valueExpTimeEdit opens it and returns only after
    // it was closed. The 35.5 milliseconds reach the camera as 35500, a factor of 1000.
    cam(
        42, "valueExpTimeEdit (capture)",
        [capture](CtrlPanelRig &r) {
            acceptExposureDialog(35.5);
            emit capture(r)->valueExpTimeEdit();
        },
        expectCall("onExpTimeValueChanged(35500)"));
    cam(
        43, "focusValueChanged",
        [capture](CtrlPanelRig &r) { emit capture(r)->focusValueChanged(71); },
        expectCall("onFocusValueChanged(71)"));
    cam(
        44, "lightValueChanged",
        [capture](CtrlPanelRig &r) { emit capture(r)->lightValueChanged(9); },
        expectCall("onLightValueChanged(9)"));
    // One signal has several effects that must all appear: one request to the host, one light call
    // and the camera's timed capture switched on.
    ctl(
        45, "startCapture", [capture](CtrlPanelRig &r) { emit capture(r)->startCapture(true); },
        [](CtrlPanelRig &r) {
            QCOMPARE(r.host.asked.panelTimedCapture, QList<bool>{true});
            // The light stays off during a light lead time.
            const bool lead = r.panel->capturePanel()->lightCompensation() > 0;
            // Compares the light calls alone, since starting a timed capture may make other calls
            // too. The list must have one element, so switching the light off and on again would
            // fail as well.
            QCOMPARE(r.camera->callsOf(QStringLiteral("setLightOn")),
                     QStringList{lead ? QStringLiteral("setLightOn(false)")
                                      : QStringLiteral("setLightOn(true)")});
            QVERIFY(r.camera->timedCaptureOn);
            // Switches the timed capture off again, because the control panel is shared and the
            // next row starts from it.
            r.camera->setAutoCapture(false);
        });
    ctl(
        46, "showWatermark",
        [capture](CtrlPanelRig &r) { emit capture(r)->showWatermark(QStringLiteral("mark 7")); },
        [](CtrlPanelRig &r) { QCOMPARE(liveView(r)->watermark(), QStringLiteral("mark 7")); });

    // --- 47-59: the current exposure panel.
    auto exposure = [](CtrlPanelRig &r) { return r.panel->exposurePanel(); };
    cam(
        47, "sliderPressed (exposure)",
        [exposure](CtrlPanelRig &r) { emit exposure(r)->sliderPressed(); },
        expectCall("onSliderPressed()"));
    cam(
        48, "sliderReleased (exposure)",
        [exposure](CtrlPanelRig &r) { emit exposure(r)->sliderReleased(); },
        expectCall("onSliderReleased()"));
    // As in rows 29 and 31, this signal reaches both the camera and the control panel, and row 50
    // checks the second receiver.
    cam(
        49, "stateAEChanged to the camera",
        [exposure](CtrlPanelRig &r) { emit exposure(r)->stateAEChanged(2); },
        expectCall("onAutoExpStateChanged(2)"));
    // State 2 locks time and gain together in the exposure panel.
    ctl(
        50, "stateAEChanged to the panel",
        [exposure](CtrlPanelRig &r) { emit exposure(r)->stateAEChanged(2); },
        [](CtrlPanelRig &r) {
            QVERIFY(!r.panel->exposurePanel()->timeRow().slider->isEnabled());
            QVERIFY(!r.panel->exposurePanel()->gainRow().slider->isEnabled());
        });
    cam(
        51, "stateLLCChanged",
        [exposure](CtrlPanelRig &r) { emit exposure(r)->stateLLCChanged(2); },
        expectCall("onLowLightCompStateChanged(2)"));
    // The camera resets its values; the control panel sets its own exposure time again.
    cam(
        52, "clickedExpDft", [exposure](CtrlPanelRig &r) { emit exposure(r)->clickedExpDft(true); },
        (QStringList{QStringLiteral("onExpDftClicked(true)"),
                     QStringLiteral("onExpTimeValueChanged(20000)")}));
    // The default is set to 41000, which differs from the 20000 of row 52. The call therefore
    // proves that the time is read from the camera's defaults after the click and is not a
    // leftover of the earlier value.
    ctl(
        53, "clickedExpDft to the panel",
        [exposure](CtrlPanelRig &r) {
            r.camera->defaultParams[ParamExpTime].value = 41000;
            emit exposure(r)->clickedExpDft(false);
        },
        [](CtrlPanelRig &r) {
            // Filtered by name because the click also causes the camera's reset call, which row 52
            // covers together with its order.
            QCOMPARE(r.camera->callsOf(QStringLiteral("onExpTimeValueChanged")),
                     QStringList{QStringLiteral("onExpTimeValueChanged(41000)")});
        });
    cam(
        54, "valueAETgtChanged",
        [exposure](CtrlPanelRig &r) { emit exposure(r)->valueAETgtChanged(88); },
        expectCall("onExpTgtValueChanged(88)"));
    // The slider's highest position is the camera's longest time exactly (its own
    // maximum, also with trigger support).
    cam(
        55, "valueExpTimeChanged",
        [exposure](CtrlPanelRig &r) {
            emit exposure(r)->valueExpTimeChanged(exposure(r)->timeRow().slider->maximum());
        },
        expectCall("onExpTimeValueChanged(2000000)"));
    cam(
        56, "expTimeSliderReleased (exposure)",
        [exposure](CtrlPanelRig &r) { emit exposure(r)->expTimeSliderReleased(); },
        expectCall("onExpTimeValueChanged(20000)"));
    cam(
        57, "valueExpGainChanged",
        [exposure](CtrlPanelRig &r) { emit exposure(r)->valueExpGainChanged(222); },
        expectCall("onExpGainValueChanged(222)"));
    cam(
        58, "expPanelHideStatusChanged (exposure)",
        [exposure](CtrlPanelRig &r) { emit exposure(r)->expPanelHideStatusChanged(1); },
        expectCall("onPanelHideStatusChanged(1)"));
    // 2.25 milliseconds become 2250, so the fraction has to survive the way through the dialog.
    cam(
        59, "valueExpTimeEdit (exposure)",
        [exposure](CtrlPanelRig &r) {
            acceptExposureDialog(2.25);
            emit exposure(r)->valueExpTimeEdit();
        },
        expectCall("onExpTimeValueChanged(2250)"));

    // --- 60-68: black balance and black level.
    auto bbp = [](CtrlPanelRig &r) { return r.panel->blackBalancePanel(); };
    cam(
        60, "clickedBB", [bbp](CtrlPanelRig &r) { emit bbp(r)->clickedBB(true); },
        expectCall("onBBClicked(true)"));
    // There is no single call for the defaults. They go to the camera as three zero values in the
    // order red, green, blue, and the comparison of the whole list fixes that order.
    cam(
        61, "clickedBBDft", [bbp](CtrlPanelRig &r) { emit bbp(r)->clickedBBDft(false); },
        (QStringList{QStringLiteral("onBBRedValueChanged(0)"),
                     QStringLiteral("onBBGreenValueChanged(0)"),
                     QStringLiteral("onBBBlueValueChanged(0)")}));
    // The four channel rows use 17, 18, 19 and 21, so two exchanged channels cannot pass
    // unnoticed.
    cam(
        62, "valueBBRedChanged", [bbp](CtrlPanelRig &r) { emit bbp(r)->valueBBRedChanged(17); },
        expectCall("onBBRedValueChanged(17)"));
    cam(
        63, "valueBBGreenChanged", [bbp](CtrlPanelRig &r) { emit bbp(r)->valueBBGreenChanged(18); },
        expectCall("onBBGreenValueChanged(18)"));
    cam(
        64, "valueBBBlueChanged", [bbp](CtrlPanelRig &r) { emit bbp(r)->valueBBBlueChanged(19); },
        expectCall("onBBBlueValueChanged(19)"));
    cam(
        65, "valueBBGrayChanged", [bbp](CtrlPanelRig &r) { emit bbp(r)->valueBBGrayChanged(21); },
        expectCall("onBBGrayValueChanged(21)"));
    cam(
        66, "bbPanelHideStatusChanged",
        [bbp](CtrlPanelRig &r) { emit bbp(r)->bbPanelHideStatusChanged(2); },
        expectCall("onPanelHideStatusChanged(2)"));
    // The signal goes to the camera here and to the panel's own label in row 68. One emit serves
    // both, but each row looks at one receiver.
    cam(
        67, "sliderValChanged to the camera",
        [](CtrlPanelRig &r) { emit r.panel->blackLevelPanel()->sliderValChanged(9); },
        expectCall("onBlackBlanceValueChanged(9)"));
    ctl(
        68, "sliderValChanged to the panel",
        [](CtrlPanelRig &r) { emit r.panel->blackLevelPanel()->sliderValChanged(9); },
        [](CtrlPanelRig &r) {
            QCOMPARE(r.panel->blackLevelPanel()->valueLabel()->text(), QStringLiteral("9"));
        });

    // --- 69-78: the current white-balance panel.
    auto wb = [](CtrlPanelRig &r) { return r.panel->whiteBalancePanel(); };
    cam(
        69, "stateAutoWBChanged", [wb](CtrlPanelRig &r) { emit wb(r)->stateAutoWBChanged(1); },
        expectCall("onAWBStateChanged(1)"));
    cam(
        70, "clickedWB", [wb](CtrlPanelRig &r) { emit wb(r)->clickedWB(false); },
        expectCall("onWBClicked(false)"));
    cam(
        71, "clickedWBDft", [wb](CtrlPanelRig &r) { emit wb(r)->clickedWBDft(true); },
        expectCall("onWBDftClicked(true)"));
    cam(
        72, "valueWBTempChanged", [wb](CtrlPanelRig &r) { emit wb(r)->valueWBTempChanged(5003); },
        expectCall("onWBTempValueChanged(5003)"));
    cam(
        73, "valueWBTintChanged", [wb](CtrlPanelRig &r) { emit wb(r)->valueWBTintChanged(907); },
        expectCall("onWBTintValueChanged(907)"));
    // The three gains have different amounts and mixed signs, which shows both an exchanged
    // channel and a lost sign.
    cam(
        74, "valueWBRChanged", [wb](CtrlPanelRig &r) { emit wb(r)->valueWBRChanged(-31); },
        expectCall("onWBRValueChanged(-31)"));
    cam(
        75, "valueWBGChanged", [wb](CtrlPanelRig &r) { emit wb(r)->valueWBGChanged(32); },
        expectCall("onWBGValueChanged(32)"));
    cam(
        76, "valueWBBChanged", [wb](CtrlPanelRig &r) { emit wb(r)->valueWBBChanged(-33); },
        expectCall("onWBBValueChanged(-33)"));
    cam(
        77, "wbPanelHideStatusChanged",
        [wb](CtrlPanelRig &r) { emit wb(r)->wbPanelHideStatusChanged(2); },
        expectCall("onPanelHideStatusChanged(2)"));
    cam(
        78, "wbMode", [wb](CtrlPanelRig &r) { emit wb(r)->wbMode(2); }, expectCall("onWBMode(2)"));

    // --- 79-84: colour.
    auto colour = [](CtrlPanelRig &r) { return r.panel->colorPanel(); };
    cam(
        79, "clickedColorDft", [colour](CtrlPanelRig &r) { emit colour(r)->clickedColorDft(true); },
        expectCall("onColorDftClicked(true)"));
    cam(
        80, "valueHueChanged", [colour](CtrlPanelRig &r) { emit colour(r)->valueHueChanged(-41); },
        expectCall("onHueValueChanged(-41)"));
    cam(
        81, "valueSatChanged", [colour](CtrlPanelRig &r) { emit colour(r)->valueSatChanged(142); },
        expectCall("onSatValueChanged(142)"));
    // A negative brightness next to a positive contrast keeps these two neighbouring connections
    // apart.
    cam(
        82, "valueBriChanged", [colour](CtrlPanelRig &r) { emit colour(r)->valueBriChanged(-43); },
        expectCall("onBriValueChanged(-43)"));
    cam(
        83, "valueConChanged", [colour](CtrlPanelRig &r) { emit colour(r)->valueConChanged(44); },
        expectCall("onContrastValueChanged(44)"));
    cam(
        84, "valueGamChanged", [colour](CtrlPanelRig &r) { emit colour(r)->valueGamChanged(145); },
        expectCall("onGammaValueChanged(145)"));

    // --- 85-100.
    cam(
        85, "clickedLightFrequency",
        [](CtrlPanelRig &r) { emit r.panel->powerPanel()->clickedLightFrequency(1, true); },
        expectCall("onLightFrequencyClicked(1,true)"));
    // 50 Hz: exposure times in steps of 10 ms; the one in force is rounded at once.
    ctl(
        86, "expTimeStepChanged",
        [](CtrlPanelRig &r) {
            // 24999 lies just below the middle between 20000 and 30000 and must come out as 20000.
            // It has to be in force before the step changes, because the rounding is done in
            // response to that signal.
            r.camera->currentParams[ParamExpTime].value = 24999;
            emit r.panel->powerPanel()->expTimeStepChanged(10.0f);
        },
        [](CtrlPanelRig &r) {
            // The step arrives as 10.0 milliseconds and is kept in the unit of the exposure times,
            // so it is 10000.
            QCOMPARE(r.panel->exposureTimeStep(), 10000);
            QCOMPARE(r.camera->calls, QStringList{QStringLiteral("onExpTimeValueChanged(20000)")});
        });
    cam(
        87, "valueFrameSpeedChanged",
        [](CtrlPanelRig &r) { emit r.panel->framePanel()->valueFrameSpeedChanged(3); },
        expectCall("onFrameSpeedLevelChanged(3)"));
    cam(
        88, "valueBandWidthChanged",
        [](CtrlPanelRig &r) { emit r.panel->framePanel()->valueBandWidthChanged(47); },
        expectCall("onBandWidthValueChanged(47)"));
    // Where a signal has two arguments, both appear in the expected call. The index is 1 and not
    // 0, so a dropped or defaulted argument shows.
    cam(
        89, "clickedColorMode",
        [](CtrlPanelRig &r) { emit r.panel->chromaPanel()->clickedColorMode(1, false); },
        expectCall("onColorModeClicked(1,false)"));
    cam(
        90, "clickedSubSample",
        [](CtrlPanelRig &r) { emit r.panel->samplePanel()->clickedSubSample(1, true); },
        expectCall("onSubsampleClicked(1,true)"));
    cam(
        91, "clickedBitdepth",
        [](CtrlPanelRig &r) { emit r.panel->bitdepthPanel()->clickedBitdepth(1, true); },
        expectCall("onBitdepthClicked(1,true)"));
    cam(
        92, "showPixelFormatName",
        [](CtrlPanelRig &r) { emit r.panel->bitdepthPanel()->showPixelFormatName(); },
        expectCall("onShowPixelFormatName()"));
    // The camera's side of the flips; what they do to the measurements is checked in rows 95 and
    // 96.
    cam(
        93, "clickedHFlip to the camera",
        [](CtrlPanelRig &r) { emit r.panel->flipPanel()->clickedHFlip(true); },
        expectCall("onHFlipClicked(true)"));
    cam(
        94, "clickedVFlip to the camera",
        [](CtrlPanelRig &r) { emit r.panel->flipPanel()->clickedVFlip(false); },
        expectCall("onVFlipClicked(false)"));
    // The live view's measurements follow the flips, once per click.
    auto addLine = [](CtrlPanelRig &r) {
        // Puts one line into the live view's measurements. Its first point (10, 20) has different
        // coordinates, so the rows can tell which axis was mirrored.
        KvMeasureManager *m = liveView(r)->measureManager();
        KvShape *line = createShape(ShapeArbLine);
        line->setPoint(0, QPointF(10, 20));
        line->setPoint(1, QPointF(30, 25));
        m->insertShape(line, -1);
        return line;
    };
    // The value sent is false, and the line must be mirrored all the same: the points follow the
    // click and not the new state of the button.
    ctl(
        95, "clickedHFlip to the panel",
        [addLine](CtrlPanelRig &r) {
            addLine(r);
            emit r.panel->flipPanel()->clickedHFlip(false);
        },
        [](CtrlPanelRig &r) {
            const QPointF p = liveView(r)->measureManager()->shapes().first()->controlPoint(0);
            // With integer division (640 - 1) / 2 * 2 is 638, so x goes from 10 to 628 while y
            // stays 20. A second connection would mirror the point back to 10 and fail.
            QCOMPARE(p, QPointF((640 - 1) / 2 * 2 - 10, 20));
        });
    ctl(
        96, "clickedVFlip to the panel",
        [addLine](CtrlPanelRig &r) {
            addLine(r);
            emit r.panel->flipPanel()->clickedVFlip(true);
        },
        [](CtrlPanelRig &r) {
            const QPointF p = liveView(r)->measureManager()->shapes().first()->controlPoint(0);
            // The same for the height: (480 - 1) / 2 * 2 is 478, so y goes from 20 to 458 and x
            // stays 10.
            QCOMPARE(p, QPointF(10, (480 - 1) / 2 * 2 - 20));
        });
    // The arrays have four elements each, and the recorded call shows the first and the last of
    // them: 3 and 6 from low, 200 and 230 from high. The copies are needed for the same reason as
    // in row 19.
    cam(
        97, "levelChanged",
        [low, high](CtrlPanelRig &r) {
            ushort l[4] = {low[0], low[1], low[2], low[3]};
            ushort h[4] = {high[0], high[1], high[2], high[3]};
            emit r.panel->histPanel()->levelChanged(l, h);
        },
        expectCall("onLevelChanged(3,6,200,230)"));
    cam(
        98, "currentIndexChanged",
        [](CtrlPanelRig &r) { emit r.panel->histPanel()->currentIndexChanged(2); },
        expectCall("onCurHistChanneltIndexChanged(2)"));
    cam(
        99, "clickedHisDft",
        [](CtrlPanelRig &r) { emit r.panel->histPanel()->clickedHisDft(true); },
        expectCall("onHistDftClicked(true)"));
    cam(
        100, "clickedHisAuto",
        [](CtrlPanelRig &r) { emit r.panel->histPanel()->clickedHisAuto(false); },
        expectCall("onHistAutoClicked(false)"));

    // --- 101-108: the current misc panel.
    auto misc = [](CtrlPanelRig &r) { return r.panel->miscPanel(); };
    cam(
        101, "valueSharpnessChanged",
        [misc](CtrlPanelRig &r) { emit misc(r)->valueSharpnessChanged(61); },
        expectCall("onSharpnessValueChanged(61)"));
    cam(
        102, "valueDenoiseChanged",
        [misc](CtrlPanelRig &r) { emit misc(r)->valueDenoiseChanged(4); },
        expectCall("onDenoiseValueChanged(4)"));
    cam(
        103, "clickedMiscDefault", [misc](CtrlPanelRig &r) { emit misc(r)->clickedMiscDefault(); },
        expectCall("onMiscDftClicked()"));
    // The following rows send a different index or value where neighbours could be confused, and
    // the recorded name tells which receiver was reached.
    cam(
        104, "enableLowNoise", [misc](CtrlPanelRig &r) { emit misc(r)->enableLowNoise(1); },
        expectCall("onEnableLowNoise(1)"));
    cam(
        105, "setAntiShutter", [misc](CtrlPanelRig &r) { emit misc(r)->setAntiShutter(2); },
        expectCall("onSetAntiShutter(2)"));
    cam(
        106, "ShutterCbbIndexChanged",
        [misc](CtrlPanelRig &r) { emit misc(r)->ShutterCbbIndexChanged(1); },
        expectCall("onShutterCbbIndexChanged(1)"));
    cam(
        107, "ToneMappingCbbIndexChanged",
        [misc](CtrlPanelRig &r) { emit misc(r)->ToneMappingCbbIndexChanged(3); },
        expectCall("onToneMappingCbbIndexChanged(3)"));
    cam(
        108, "DebayerCbbIndexChanged",
        [misc](CtrlPanelRig &r) { emit misc(r)->DebayerCbbIndexChanged(2); },
        expectCall("onDebayerCbbIndexChanged(2)"));

    // --- 109-119.
    cam(
        109, "tecStatusChanged",
        [](CtrlPanelRig &r) { emit r.panel->tecPanel()->tecStatusChanged(true, -7); },
        expectCall("onTecStatusChanged(true,-7)"));
    // Negative, since a cooling target may lie below zero and the sign has to reach the camera.
    cam(
        110, "tecTempChanged",
        [](CtrlPanelRig &r) { emit r.panel->tecPanel()->tecTempChanged(-12); },
        expectCall("onTecTempChanged(-12)"));
    cam(
        111, "fanSpeedLevelChanged",
        [](CtrlPanelRig &r) { emit r.panel->tecPanel()->fanSpeedLevelChanged(2); },
        expectCall("onFanSpeedLevelChanged(2)"));
    cam(
        112, "heatvalchanged",
        [](CtrlPanelRig &r) { emit r.panel->heatPanel()->heatvalchanged(4); },
        expectCall("onHeatLevelChanged(4)"));
    // Collapsed and not compact: the camera's histogram callback is switched off.
    cam(
        113, "histPanelHideStatusChanged",
        [](CtrlPanelRig &r) { emit r.panel->histPanel()->histPanelHideStatusChanged(9); },
        expectCall("setHistogramCallback(false)"));
    // The signal has no argument, so the number 10 in the call comes from the receiving side. The
    // flat-field and fixed-pattern rows differ in this: they pass on the number that their signal
    // carries.
    cam(
        114, "clickedDfcCapture",
        [](CtrlPanelRig &r) { emit r.panel->dfcPanel()->clickedDfcCapture(); },
        expectCall("startDarkFieldCapture(10)"));
    cam(
        115, "dfcStatusChanged",
        [](CtrlPanelRig &r) { emit r.panel->dfcPanel()->dfcStatusChanged(true); },
        expectCall("setDarkFieldEnabled(true)"));
    cam(
        116, "clickedFfcCapture",
        [](CtrlPanelRig &r) { emit r.panel->ffcPanel()->clickedFfcCapture(25); },
        expectCall("onCaptureFfc(25)"));
    cam(
        117, "ffcStatusChanged",
        [](CtrlPanelRig &r) { emit r.panel->ffcPanel()->ffcStatusChanged(true); },
        expectCall("onFfcEnabled(true)"));
    cam(
        118, "clickedFpncCapture",
        [](CtrlPanelRig &r) { emit r.panel->fpncPanel()->clickedFpncCapture(26); },
        expectCall("onCaptureFpnc(26)"));
    cam(
        119, "fpncStatusChanged",
        [](CtrlPanelRig &r) { emit r.panel->fpncPanel()->fpncStatusChanged(false); },
        expectCall("onFpncEnabled(false)"));

    // --- 120-136.
    cam(
        120, "clickedGain",
        [](CtrlPanelRig &r) { emit r.panel->gainPanel()->clickedGain(2, true); },
        expectCall("onGainClicked(2,true)"));
    cam(
        121, "clickedSharpDft",
        [](CtrlPanelRig &r) { emit r.panel->sharpPanel()->clickedSharpDft(); },
        expectCall("onSharpDftClicked()"));
    // 0x30005 is 3 * 65536 + 5 = 196613. The value has to arrive whole, so nothing on the way may
    // cut it to 16 bits.
    cam(
        122, "valueSharpChanged",
        [](CtrlPanelRig &r) { emit r.panel->sharpPanel()->valueSharpChanged(0x30005); },
        expectCall("onSharpValueChanged(196613)"));
    cam(
        123, "clickedAfMode", [](CtrlPanelRig &r) { emit r.panel->afPanel()->clickedAfMode(1); },
        expectCall("onAfModeChanged(1)"));
    cam(
        124, "valuePositionChanged",
        [](CtrlPanelRig &r) { emit r.panel->afPanel()->valuePositionChanged(63); },
        expectCall("onAfPositionChanged(63)"));
    cam(
        125, "valueZoomChanged",
        [](CtrlPanelRig &r) { emit r.panel->afPanel()->valueZoomChanged(27); },
        expectCall("onZoomChanged(27)"));
    cam(
        126, "sliderPressed (focus)",
        [](CtrlPanelRig &r) { emit r.panel->afPanel()->sliderPressed(); },
        expectCall("onSliderPressed()"));
    cam(
        127, "sliderReleased (focus)",
        [](CtrlPanelRig &r) { emit r.panel->afPanel()->sliderReleased(); },
        expectCall("onSliderReleased()"));
    cam(
        128, "afPanelHideStatusChanged",
        [](CtrlPanelRig &r) { emit r.panel->afPanel()->afPanelHideStatusChanged(13); },
        expectCall("onPanelHideStatusChanged(13)"));
    cam(
        129, "clickedBpsDft", [](CtrlPanelRig &r) { emit r.panel->bpsPanel()->clickedBpsDft(); },
        expectCall("onBpsDftClicked()"));
    cam(
        130, "valueBpsChanged",
        [](CtrlPanelRig &r) { emit r.panel->bpsPanel()->valueBpsChanged(2222); },
        expectCall("onBpsValueChanged(2222)"));
    cam(
        131, "sliderPressed (bit rate)",
        [](CtrlPanelRig &r) { emit r.panel->bpsPanel()->sliderPressed(); },
        expectCall("onSliderPressed()"));
    cam(
        132, "sliderReleased (bit rate)",
        [](CtrlPanelRig &r) { emit r.panel->bpsPanel()->sliderReleased(); },
        expectCall("onSliderReleased()"));
    // The two arguments differ, so passing them on in the wrong order would give (0,1) and fail.
    cam(
        133, "curHBinningChanged",
        [](CtrlPanelRig &r) { emit r.panel->hbinningPanel()->curHBinningChanged(1, 0); },
        expectCall("onHBinningChanged(1,0)"));
    // The light panel ends in the same camera call as the capture panel's light value in row 44,
    // from a sender of its own.
    cam(
        134, "valueLightChanged",
        [](CtrlPanelRig &r) { emit r.panel->lightPanel()->valueLightChanged(8); },
        expectCall("onLightValueChanged(8)"));
    cam(
        135, "sliderPressed (light)",
        [](CtrlPanelRig &r) { emit r.panel->lightPanel()->sliderPressed(); },
        expectCall("onSliderPressed()"));
    cam(
        136, "sliderReleased (light)",
        [](CtrlPanelRig &r) { emit r.panel->lightPanel()->sliderReleased(); },
        expectCall("onSliderReleased()"));

    // --- 137, 138: the control panel's own requests.
    cam(
        137, "eventTrigger", [](CtrlPanelRig &r) { emit r.panel->eventTrigger(TriggerLoop); },
        expectCall("onEventTrigger(3)"));
    // Two different values with different signs show that neither the order nor the sign is lost.
    cam(
        138, "platformPosChanged", [](CtrlPanelRig &r) { emit r.panel->platformPosChanged(7, -5); },
        expectCall("onPlatformPosChanged(7,-5)"));
    return t;
}

} // namespace

// Runs the table of connections on one shared control panel, while the tests after it build a rig
// of their own. Those change the camera's parameters, repeat the setup or count connections from
// before the open, and so must not inherit state from the rows.
class TestCtrlPanelWiring : public QObject
{
    Q_OBJECT

    // One control panel for the table: each row opens a new camera on it.
    SharedCtrlPanel shared;

private slots:
    // A failure here makes Qt Test skip the test functions, so the rows need not test for
    // themselves whether the shared panel exists.
    void initTestCase() { QVERIFY(shared.setUp()); }
    void cleanupTestCase() { shared.tearDown(); }

    // Each connection, from a camera of the camera library with every parameter and
    // trigger support (the trigger capture panel is current): the receiver gets the
    // signal's values, exactly once.
    void everyConnection_data()
    {
        // Only the index goes into the data table. A Row holds functions, which cannot be stored
        // in a test column without being registered as a metatype.
        QTest::addColumn<int>("index");
        const QList<Row> table = rows();
        // Three digits with leading zeros keep the names in table order, for example "007
        // getBitdepth to the formats", and the name can be used to run a single row.
        for (int i = 0; i < table.size(); ++i)
            QTest::addRow("%03d %s", table.at(i).number, table.at(i).name) << i;
    }
    void everyConnection()
    {
        QFETCH(int, index);
        const Row row = rows().at(index);
        CtrlPanelRig &rig = *shared;
        // Opens a new camera, so parameters and flags that an earlier row changed on its camera do
        // not carry over.
        QVERIFY(rig.reopen());
        // The rows assume that the trigger panel is the current capture panel. If it is not, the
        // test stops here instead of failing later in a less clear way.
        QCOMPARE(rig.panel->capturePanel(), triggerCameraCapturePanel(*rig.panel));
        // Opening makes calls of its own. They have to be dropped before the emit, because the
        // camera rows compare the whole list.
        rig.camera->calls.clear();
        // The spies are made after the open and before the emit, so they count what the row causes
        // and nothing from the setup.
        QSignalSpy saved(rig.panel.get(), &KvCtrlPanel::saveDone);
        QSignalSpy option(rig.panel.get(), &KvCtrlPanel::openTriggerOptionDlg);
        QSignalSpy finished(rig.panel.get(), &KvCtrlPanel::autoCaptureFinished);
        QSignalSpy errors(rig.panel.get(), &KvCtrlPanel::errorOccured);

        row.emitSignal(rig);
        // A failed comparison inside the check returns from the lambda, not from this function.
        // The failure is recorded, and the lines below still run.
        if (row.check) {
            row.check(rig);
        } else {
            QCOMPARE(rig.camera->calls, row.cameraCalls);
        }
        // The rows whose receiver is a signal of the control panel.
        const QHash<int, int> relayed = {
            {1, saved.size()}, {12, saved.size()}, {41, option.size()}, {9, finished.size()}};
        // The counts were copied into the table after the emit, which is why it is built here and
        // not next to the spies. A count of 2 would mean a doubled connection.
        if (relayed.contains(row.number))
            QCOMPARE(relayed.value(row.number), 1);
        // Taking the first entry needs no test of its own: the count was compared with 1 just
        // above, and a mismatch has already left the function.
        if (row.number == 1)
            QCOMPARE(saved.first().first().toString(), QStringLiteral("a7.png"));
        if (row.number == 12)
            QCOMPARE(saved.first().first().toString(), QStringLiteral("v9.mp4"));
        // Applies to all rows, including those that check nothing else: passing on a signal must
        // not raise an error.
        QVERIFY(errors.isEmpty());
    }

    // A recording that does not start is reported; one the disk ended is reported
    // with the file that keeps what was recorded, and nothing is said saved. The
    // panel returns to idle as soon as the recording stops, before its file is
    // finished.
    void recordingFailures()
    {
        CtrlPanelRig rig;
        QVERIFY(rig.open());
        QSignalSpy errors(rig.panel.get(), &KvCtrlPanel::errorOccured);
        QSignalSpy texts(rig.panel.get(), &KvCtrlPanel::errorTextOccured);
        QSignalSpy saved(rig.panel.get(), &KvCtrlPanel::saveDone);
        // A code other than 0 means that the recording did not start. The controls must stay
        // enabled, since no stop would follow to release them.
        emit rig.camera->startedRecVideo(1);
        QVERIFY(rig.panel->capturePanel()->previewCombo()->isEnabled());
        // A successful start, needed so that there is a busy state from which the next report can
        // return.
        emit rig.camera->startedRecVideo(0);
        QVERIFY(!rig.panel->capturePanel()->previewCombo()->isEnabled());
        // Sent before the final result, and the controls must be enabled by this signal alone.
        emit rig.camera->recordingFinishing(QStringLiteral("/videos/kept.mp4"));
        QVERIFY(rig.panel->capturePanel()->previewCombo()->isEnabled());
        // The code 1 marks a recording that ended early. Compare row 12, where the code 0 leads to
        // saveDone.
        emit rig.camera->stopedRecVideo(1, QStringLiteral("/videos/kept.mp4"));
        QVERIFY(rig.panel->capturePanel()->previewCombo()->isEnabled());
        // The one error belongs to the failed start. The early end goes through errorTextOccured,
        // because its message needs the file name and not just a code.
        QCOMPARE(errors.size(), 1);
        QCOMPARE(errors.at(0).first().toInt(), int(ErrorRecordStart));
        QCOMPARE(texts.size(), 1);
        // Checked apart from the exact text: if the translation had no place for the path, both
        // sides of the next comparison would lack it and still be equal.
        QVERIFY(texts.at(0).first().toString().contains(QStringLiteral("/videos/kept.mp4")));
        QCOMPARE(texts.at(0).first().toString(),
                 i18nFormat("ids_recorddiskfull", {QStringLiteral("/videos/kept.mp4")}));
        QVERIFY(saved.isEmpty());
    }

    // Setting the panels up again for the same camera (after a project was loaded)
    // leaves one connection per row.
    void setupAgainKeepsOneConnection()
    {
        CtrlPanelRig rig;
        QVERIFY(rig.open());
        // Two more setups with the camera still open. Connections that were added without removing
        // the earlier ones would make each signal below arrive several times.
        rig.panel->setupCameraPanels();
        rig.panel->setupCameraPanels();
        rig.camera->calls.clear();
        QSignalSpy saved(rig.panel.get(), &KvCtrlPanel::saveDone);
        // One signal from a panel to the camera and one from the camera to the control panel, so
        // both directions are tested for doubled connections.
        emit rig.panel->heatPanel()->heatvalchanged(3);
        emit rig.camera->saveDone(QStringLiteral("once.png"));
        QCOMPARE(rig.camera->calls, QStringList{QStringLiteral("onHeatLevelChanged(3)")});
        QCOMPARE(saved.size(), 1);
        // The live view still reaches the camera.
        emit liveView(rig)->mousePress(QPointF(3, 4));
        // The point of the mouse press reaches the camera as 3;4, and exactly one such call is
        // allowed. So the repeated setup has neither cut nor doubled this connection.
        QCOMPARE(rig.camera->callsOf(QStringLiteral("onAfRectChanged")),
                 QStringList{QStringLiteral("onAfRectChanged(3;4)")});
    }

    // A variant the camera does not use is not wired.
    void unusedVariantsSendNothing()
    {
        CtrlPanelRig rig;
        // Has to be set before the open, because the choice of the capture panel depends on the
        // parameters that the camera then has.
        rig.params[ParamTrigger].valid = false;
        QVERIFY(rig.open());
        // Which of the two panels is used without trigger support depends on the build or setup of
        // the control panel, so the test asks for it. The cast gives both branches the same
        // pointer type.
        KvCapturePanel *used =
            rig.panel->hasOemCapturePanel()
                ? rig.panel->oemCapturePanel()
                : static_cast<KvCapturePanel *>(rig.panel->standardCapturePanel());
        QCOMPARE(rig.panel->capturePanel(), used);
        rig.camera->calls.clear();
        emit rig.panel->triggerPanel()->clickedBtnCapture(true);
        emit rig.panel->triggerPanel()->expGainValueChanged(200);
        // The standard panel is tried only when it is not the one in use. Otherwise its click
        // would rightly reach the camera and spoil the check for silence.
        if (used != rig.panel->standardCapturePanel())
            emit rig.panel->standardCapturePanel()->clickedBtnCapture(true);
        emit rig.panel->lowLightExposurePanel()->valueExpGainChanged(201);
        emit rig.panel->autoWBPanel()->valueWBTempChanged(4000);
        emit rig.panel->miscVariant(0)->valueDenoiseChanged(3);
        QVERIFY(rig.camera->calls.isEmpty());
        // The counterpart to the silence above: the panel in use does send, so the empty list was
        // not due to a camera that receives nothing at all.
        emit used->clickedBtnCapture(true);
        QCOMPARE(rig.camera->calls, QStringList{QStringLiteral("onCaptureImageClicked(true)")});
    }

    // Closing removes every connection made for the camera: the panels' and the
    // control panel's signals reach no more receivers than before the open.
    void closeLeavesNoConnection()
    {
        CtrlPanelRig rig;
        QList<QObject *> senders;
        for (KvPanel *p : rig.panel->allPanels())
            senders << p;
        // The format combo box is listed separately because its own change signal leads to the
        // camera, as row 4 shows, and counting the panel would not include it.
        senders << rig.panel.get() << rig.panel->bitdepthPanel()->pixelFormatCombo();
        // Adds up the receivers of all senders. The sum is enough here, since it is compared with
        // a sum over the same objects.
        auto count = [&senders] {
            int n = 0;
            for (QObject *s : senders)
                n += receiverCount(s);
            return n;
        };
        // Taken before the open, so connections the panels have among themselves are in both
        // counts and cancel out.
        const int before = count();
        QVERIFY(rig.open());
        // A name and a preselection bring the format combo box into the state of row 4, where its
        // changes reach the camera. What was connected for that must be gone after the close as
        // well.
        emit rig.camera->setPixelFormatName("A");
        emit rig.camera->setPrePixelFormat(0);
        // Makes sure that the open did connect a large number of signals. Without it, equal counts
        // before and after would also result from an open that wired nothing.
        QVERIFY(count() > before + 100);
        QPointer<RecordingCamera> camera = rig.camera;
        // Made while the camera still exists, and counts its destruction.
        QSignalSpy closed(rig.camera, &QObject::destroyed);
        rig.panel->onViewClosed(ViewVideo);
        QCOMPARE(count(), before);
        // No event loop runs between the close and this line, so the camera must be destroyed
        // within onViewClosed itself and not at some later time.
        QCOMPARE(closed.size(), 1);
        QVERIFY(!rig.panel->camera());
    }
};

// Supplies main with the application object that the widgets need. The moc file is included below
// it because the test class, with its Q_OBJECT, is declared in a source file and not in a header.
QTEST_MAIN(TestCtrlPanelWiring)
#include "tst_ctrlpanelwiring.moc"
