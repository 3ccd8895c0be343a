/*
 * Checks the standard capture panel and the trigger panel, which share the base KvCapturePanel.
 * Behaviour common to both runs on each variant, and the rest builds the panel it needs directly.
 * Setters play the camera's part and widget actions the user's, with spies on the base class
 * signals showing what would be sent. Trigger sources are chosen by camera code, not by row, so a
 * test that selects one first fills the list with setTriggerSources. Times are in microseconds and
 * are spread over four spin boxes.
 */
#include "camera/cameraparamblock.h"
#include "panels/kvncapturepanel.h"
#include "panels/kvtriggerpanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QtTest>

#include <memory>

namespace {
// Returns the base type so that one test body can run on both panels: 0 gives the standard panel,
// any other number the trigger panel. The caller owns the result, and deleting it through the base
// is sound because QObject's destructor is virtual.
std::unique_ptr<KvCapturePanel> makeVariant(int variant)
{
    if (variant == 0)
        return std::make_unique<KvNCapturePanel>();
    return std::make_unique<KvTriggerPanel>();
}
// Reads the camera code from each item's data, since code and row can differ: code 5 may be the
// only item and so sit in row 0. An empty combo gives an empty list.
QList<int> comboCodes(QComboBox *c)
{
    QList<int> out;
    for (int i = 0; i < c->count(); ++i)
        out << c->itemData(i).toInt();
    return out;
}
} // namespace

class TestCapturePanels : public QObject
{
    Q_OBJECT
private slots:
    void resolutionCombos_data();
    void resolutionCombos();
    void recordShortcutSurvivesText();
    void itemCodes_data();
    void itemCodes();
    void standardGetterDefaults();

    void triggerSources_data();
    void triggerSources();
    void sourceDisablesTimeAndNumber_data();
    void sourceDisablesTimeAndNumber();
    void limitTimeSpins_data();
    void limitTimeSpins();
    void triggerTimeIn64Bits();
    void setTriggerTimeSendsOnlyTheFinalTime();
    void triggerButtons();
    void sliderEmissionRules();
    void captureModeAndAutoExposure();
};

void TestCapturePanels::resolutionCombos_data()
{
    QTest::addColumn<int>("variant");
    QTest::newRow("standard") << 0;
    QTest::newRow("trigger") << 1;
}

void TestCapturePanels::resolutionCombos()
{
    QFETCH(int, variant);
    auto p = makeVariant(variant);
    QSignalSpy prev(p.get(), &KvCapturePanel::curPrevResIndexChanged);
    QSignalSpy snap(p.get(), &KvCapturePanel::curSnapResIndexChanged);
    QSignalSpy format(p.get(), &KvCapturePanel::curFormatIndexChanged);
    for (const char *r : {"2048 x 1536", "1024 x 768", "512 x 384"}) {
        p->addSnapResolution(QLatin1String(r));
        p->addPreviewResolution(QLatin1String(r));
    }
    p->addFormat(QStringLiteral("RGB24"));
    p->addFormat(QStringLiteral("RGB48"));
    // The first item added to an empty QComboBox moves its index from -1 to 0, which would
    // normally emit. The zero sum shows that filling the combos is kept silent.
    QCOMPARE(prev.count() + snap.count() + format.count(), 0);
    p->resetSelections();
    QCOMPARE(prev.count(), 1);
    QCOMPARE(prev.at(0).at(0).toInt(), -1);
    QCOMPARE(snap.count(), 1);
    // Only the trigger variant reports its format combo on a reset, so the expected count depends
    // on the variant.
    QCOMPARE(format.count(), variant == 1 ? 1 : 0);

    // The last argument decides whether the change is silent: true moves the preview combo to 2
    // without a report, while false lets the snap index 1 through. Repeating that index changes
    // nothing and so sends nothing.
    p->setPreviewResIndex(2, true);
    QCOMPARE(p->previewCombo()->currentIndex(), 2);
    QCOMPARE(prev.count(), 1);
    p->setSnapResIndex(1, false);
    QCOMPARE(snap.count(), 2);
    QCOMPARE(snap.at(1).at(0).toInt(), 1);
    p->setSnapResIndex(1, false);
    QCOMPARE(snap.count(), 2);

    p->clearResolutions();
    QCOMPARE(p->previewCombo()->count(), 0);
    QCOMPARE(p->snapCombo()->count(), 0);
}

void TestCapturePanels::recordShortcutSurvivesText()
{
    KvNCapturePanel p;
    // A shortcut fires only for an enabled button in an active window, hence this call and the
    // wait below.
    p.setItemEnabled(1, true);
    p.show();
    p.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&p));
    QSignalSpy rec(&p, &KvCapturePanel::clickedBtnRecord);
    QSignalSpy cap(&p, &KvCapturePanel::clickedBtnCapture);
    // QAbstractButton::setText drops a shortcut that the new text does not define, so a change of
    // text on recording has to put F9 back. The key is pressed once in each state to prove it.
    p.setRecording(true);
    // A shortcut clicks the button after its press animation.
    QTest::keyClick(&p, Qt::Key_F9);
    QTRY_COMPARE(rec.count(), 1);
    p.setRecording(false);
    QTest::keyClick(&p, Qt::Key_F9);
    QTRY_COMPARE(rec.count(), 2);
    QCOMPARE(cap.count(), 0); // the snap button is still disabled
    p.setItemEnabled(0, true);
    QTest::keyClick(&p, Qt::Key_F8);
    QTRY_COMPARE(cap.count(), 1);
}

void TestCapturePanels::itemCodes_data()
{
    QTest::addColumn<int>("variant");
    QTest::addColumn<int>("code");
    for (int v = 0; v < 2; ++v)
        for (int code = 0; code < 4; ++code)
            QTest::addRow("%s code %d", v ? "trigger" : "standard", code) << v << code;
}

void TestCapturePanels::itemCodes()
{
    QFETCH(int, variant);
    QFETCH(int, code);
    auto p = makeVariant(variant);
    // The position in this array is the item code: 0 snap button, 1 record button, 2 snap combo, 3
    // preview combo.
    QWidget *const items[] = {p->snapButton(), p->recordButton(), p->snapCombo(),
                              p->previewCombo()};
    p->setItemEnabled(code, true);
    QVERIFY(items[code]->isEnabled());
    p->setItemEnabled(code, false);
    QVERIFY(!items[code]->isEnabled());
}

void TestCapturePanels::standardGetterDefaults()
{
    KvNCapturePanel p;
    p.setItemEnabled(7, true); // no such item here: nothing happens
    // Callers may use the whole base interface on either panel. Here the call is accepted, and the
    // getters still answer false or 0.
    p.setExpTarget(300, 100, 1600);
    QVERIFY(!p.isAutoExposure());
    QVERIFY(!p.isTriggerMode());
    QCOMPARE(p.triggerTime(), 0ULL);
    QCOMPARE(p.captureInterval() + p.captureCount() + p.captureTotalTime() + p.lightCompensation() +
                 p.expTimeSliderValue() + p.gainSliderValue(),
             0);
    QVERIFY(!p.snapButton()->isEnabled());
    QCOMPARE(p.iconPath(), QStringLiteral(":/images/res.png"));
}

void TestCapturePanels::triggerSources_data()
{
    QTest::addColumn<qint64>("flags");
    QTest::addColumn<bool>("io");
    QTest::addColumn<QList<int>>("codes");
    QTest::addColumn<bool>("enabled");
    // Held as qint64 because the type streamed into a row must match its column exactly; the row
    // without flags casts its 0 for the same reason.
    const qint64 sw = KvTriggerPanel::SoftwareTriggerFlag,
                 ext = KvTriggerPanel::ExternalTriggerFlag;
    // With IO lines, software is code 5 and the hardware sources are 0 to 4; without them,
    // software is 0 and external is 1. The combo is enabled only when it offers a choice, so a
    // list of one or no codes greys it out.
    QTest::newRow("io both") << (sw | ext) << true << QList<int>{0, 1, 2, 3, 4, 5} << true;
    QTest::newRow("plain both") << (sw | ext) << false << QList<int>{0, 1} << true;
    // A camera with IO lines that triggers by software only: its code is 5.
    QTest::newRow("io software only") << sw << true << QList<int>{5} << false;
    // Without IO lines an external-only camera's code is 1, not software.
    QTest::newRow("plain external only") << ext << false << QList<int>{1} << false;
    QTest::newRow("io external only") << ext << true << QList<int>{0, 1, 2, 3, 4} << true;
    QTest::newRow("none") << qint64(0) << true << QList<int>{} << false;
}

void TestCapturePanels::triggerSources()
{
    QFETCH(qint64, flags);
    QFETCH(bool, io);
    QFETCH(QList<int>, codes);
    QFETCH(bool, enabled);
    KvTriggerPanel p;
    // The initial list is not connected yet.
    QSignalSpy src(&p, &KvCapturePanel::triggerSourceChange);
    p.sourceCombo()->setCurrentIndex(3);
    QCOMPARE(src.count(), 0);

    p.setTriggerSources(flags, io);
    QCOMPARE(comboCodes(p.sourceCombo()), codes);
    QCOMPARE(p.sourceCombo()->isEnabled(), enabled);
    QCOMPARE(p.softwareSource(), io ? 5 : 0);
    // With neither flag set there is no first code for the steps below.
    if (codes.isEmpty())
        return;
    // Drops anything emitted so far, so that the last report below belongs to the selections.
    src.clear();
    // Select every code the camera reports: the chosen item carries it back.
    for (int code : codes) {
        p.setTriggerSource(code, true);
        QCOMPARE(p.currentSource(), code);
    }
    p.setTriggerSource(codes.first(), true);
    // A list with one code has it selected already, so selecting it again may send nothing. The
    // report is checked only when there is one.
    if (!src.isEmpty())
        QCOMPARE(src.last().at(0).toInt(), codes.first());
    // Passing false selects trigger mode. Single and loop are then enabled only for the software
    // source: the first code, 0, is software without IO lines but hardware with them.
    p.setCaptureMode(false);
    const bool software = codes.first() == p.softwareSource();
    QCOMPARE(p.singleButton()->isEnabled(), software);
    QCOMPARE(p.loopButton()->isEnabled(), software);
}

void TestCapturePanels::sourceDisablesTimeAndNumber_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("timeEnabled");
    QTest::addColumn<bool>("numberEnabled");
    QTest::newRow("pulse width") << 4 << false << false;
    QTest::newRow("counter") << 3 << true << false;
    QTest::newRow("line 1") << 1 << true << true;
    QTest::newRow("software") << 5 << true << true;
}

void TestCapturePanels::sourceDisablesTimeAndNumber()
{
    QFETCH(int, code);
    QFETCH(bool, timeEnabled);
    QFETCH(bool, numberEnabled);
    KvTriggerPanel p;
    p.setTriggerSources(KvTriggerPanel::SoftwareTriggerFlag | KvTriggerPanel::ExternalTriggerFlag,
                        true);
    // The maximum of 70 s exceeds one minute, so it leaves all four boxes available. A disabled
    // box below is then due to the source alone.
    p.setTriggerTime(0, 70000000);
    // Starts from a different code, so that the selection under test is a real change and gives
    // exactly one report.
    p.setTriggerSource(code == 0 ? 1 : 0, true);
    QSignalSpy src(&p, &KvCapturePanel::triggerSourceChange);
    p.setTriggerSource(code, true);
    QCOMPARE(src.count(), 1);
    QCOMPARE(src.at(0).at(0).toInt(), code);
    for (int unit = 0; unit < 4; ++unit)
        QCOMPARE(p.timeSpin(unit)->isEnabled(), timeEnabled);
    QCOMPARE(p.numberSpin()->isEnabled(), numberEnabled);
}

void TestCapturePanels::limitTimeSpins_data()
{
    QTest::addColumn<int>("maximum");
    QTest::addColumn<QList<bool>>("enabled");
    // The boxes are minutes, seconds, milliseconds and microseconds, and each is enabled when one
    // of its units fits into the maximum. 59000000 falls short of the 60000000 in a minute, so
    // only the first box is off; 7000 leaves just the last two.
    QTest::newRow("59 s") << 59000000 << QList<bool>{false, true, true, true};
    QTest::newRow("500 us") << 500 << QList<bool>{false, false, false, true};
    QTest::newRow("0") << 0 << QList<bool>{false, false, false, false};
    QTest::newRow("1 min") << 60000000 << QList<bool>{true, true, true, true};
    QTest::newRow("7 ms") << 7000 << QList<bool>{false, false, true, true};
}

void TestCapturePanels::limitTimeSpins()
{
    QFETCH(int, maximum);
    QFETCH(QList<bool>, enabled);
    KvTriggerPanel p;
    p.limitTimeSpins(maximum);
    for (int unit = 0; unit < 4; ++unit)
        QCOMPARE(p.timeSpin(unit)->isEnabled(), enabled.at(unit));
}

void TestCapturePanels::triggerTimeIn64Bits()
{
    KvTriggerPanel p;
    p.timeSpin(0)->setValue(72);
    // 72 times 60000000 exceeds the 4294967295 that 32 unsigned bits can hold, so the product must
    // be formed in 64 bits.
    QCOMPARE(p.triggerTime(), 4320000000ULL);
    p.timeSpin(1)->setValue(5);
    p.timeSpin(2)->setValue(7);
    p.timeSpin(3)->setValue(3);
    // The other boxes add 5000000, 7000 and 3.
    QCOMPARE(p.triggerTime(), 4325007003ULL);
}

void TestCapturePanels::setTriggerTimeSendsOnlyTheFinalTime()
{
    KvTriggerPanel p;
    p.setTriggerTime(59000000, 30 * 60000000);
    QSignalSpy spy(&p, &KvCapturePanel::triggerTimeChange);
    // The boxes go from 0 min 59 s to 1 min, 1 s, 2 ms and 3 us. Each passing combination would be
    // a time nobody asked for, so only the final sum may be sent.
    p.setTriggerTime(61002003, 30 * 60000000);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toULongLong(), 61002003ULL);
    QCOMPARE(p.timeSpin(0)->value(), 1);
    QCOMPARE(p.timeSpin(3)->value(), 3);
    // The same time leaves all the boxes as they are, so nothing more is sent.
    p.setTriggerTime(61002003, 30 * 60000000);
    QCOMPARE(spy.count(), 1);
    // A user's change of one box is sent.
    p.timeSpin(2)->setValue(9);
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(1).at(0).toULongLong(), 61009003ULL);
}

void TestCapturePanels::triggerButtons()
{
    KvTriggerPanel p;
    p.setTriggerSources(KvTriggerPanel::SoftwareTriggerFlag | KvTriggerPanel::ExternalTriggerFlag,
                        false);
    // Without IO lines, code 0 is the software source. Together with trigger mode it enables the
    // single and loop buttons, and a disabled button would ignore the mouse events below.
    p.setTriggerSource(0, true);
    p.setCaptureMode(false);
    p.show();
    QSignalSpy spy(&p, &KvCapturePanel::trigger);
    QTest::mousePress(p.singleButton(), Qt::LeftButton);
    QTest::mouseRelease(p.singleButton(), Qt::LeftButton);
    QCOMPARE(p.singleButton()->text(), QString()); // "ids_stop" without translations
    QTest::mousePress(p.singleButton(), Qt::LeftButton);
    QTest::mouseRelease(p.singleButton(), Qt::LeftButton);
    QTest::mousePress(p.loopButton(), Qt::LeftButton);
    QTest::mouseRelease(p.loopButton(), Qt::LeftButton);
    p.stopTrigger();
    QTest::mousePress(p.sequenceButton(), Qt::LeftButton);
    QTest::mouseRelease(p.sequenceButton(), Qt::LeftButton);
    QList<int> types;
    for (const auto &args : spy)
        types << args.at(0).toInt();
    // In order: single starts with 1, its second press stops with 0, loop starts with 3,
    // stopTrigger sends 0, and sequence starts with 2.
    QCOMPARE(types, (QList<int>{1, 0, 3, 0, 2}));

    // The sequence button does nothing with a hardware source.
    p.stopTrigger();
    p.setTriggerSource(1, true);
    // Enabled by hand so that the press reaches the button. The silence then comes from the
    // hardware source and not from a greyed-out widget.
    p.sequenceButton()->setEnabled(true);
    spy.clear();
    QTest::mousePress(p.sequenceButton(), Qt::LeftButton);
    QCOMPARE(spy.count(), 0);
}

void TestCapturePanels::sliderEmissionRules()
{
    KvTriggerPanel p;
    p.setExpTimeSlider(0, 0, 1000);
    QSignalSpy time(&p, &KvCapturePanel::expTimeValueChanged);
    QSignalSpy gain(&p, &KvCapturePanel::expGainValueChanged);
    QSignalSpy tgt(&p, &KvCapturePanel::expTgtValueChanged);
    QSlider *t = p.timeRow().slider;
    // A change while the slider is not held is not reported. The 20 below is set with the slider
    // down, as in a drag, and is sent.
    t->setValue(10);
    QCOMPARE(time.count(), 0);
    t->setSliderDown(true);
    t->setValue(20);
    t->setSliderDown(false);
    QCOMPARE(time.count(), 1);
    QCOMPARE(time.at(0).at(0).toInt(), 20);
    // +-1 is not moved by the setter, 2 is.
    p.setExpTimeSlider(21, 0, 0);
    QCOMPARE(t->value(), 20);
    p.setExpTimeSlider(22, 0, 0);
    QCOMPARE(t->value(), 22);

    // Unlike the time slider, gain is reported without a drag. Under auto exposure the 9 still
    // moves the slider but is not sent, unless the panel is in trigger mode.
    p.gainRow().slider->setValue(7);
    QCOMPARE(gain.count(), 1);
    p.setAutoExposure(true);
    p.gainRow().slider->setValue(9);
    QCOMPARE(gain.count(), 1);
    p.setCaptureMode(false); // auto exposure in trigger mode: gain is sent
    p.gainRow().slider->setValue(11);
    QCOMPARE(gain.count(), 2);
    p.targetRow().slider->setValue(130);
    QCOMPARE(tgt.count(), 1);
    QCOMPARE(p.targetRow().value->text(), QStringLiteral("130"));

    // Gain is given in hundredths, so 150 reads 1.5. The time of 90250000 us splits into 1 min, 30
    // s and 250 ms.
    p.setGainText(150);
    QCOMPARE(p.gainRow().value->text(), QStringLiteral("1.5"));
    p.setExpTimeText(90250000);
    QCOMPARE(p.timeRow().valueButton->text(), QStringLiteral("01m30s250.00ms"));
}

void TestCapturePanels::captureModeAndAutoExposure()
{
    KvTriggerPanel p;
    QSignalSpy mode(&p, &KvCapturePanel::captureModeChanged);
    QSignalSpy ae(&p, &KvCapturePanel::aexpStateChanged);
    // This flag outranks the exposure mode: while it is false, the time button stays disabled even
    // when manual exposure brings the slider back.
    p.expTimeEditAvailable = false;
    p.setAutoExposure(true);
    QCOMPARE(ae.count(), 1);
    QCOMPARE(ae.at(0).at(0).toInt(), 2);
    QVERIFY(!p.timeRow().slider->isEnabled());
    QVERIFY(p.targetRow().slider->isEnabled());
    p.setAutoExposure(false);
    QVERIFY(p.timeRow().slider->isEnabled());
    QVERIFY(!p.timeRow().valueButton->isEnabled()); // the edit flag is off
    p.expTimeEditAvailable = true;
    // On this panel code 7 covers the time button, whereas the standard panel has no such item.
    p.setItemEnabled(7, true);
    QVERIFY(p.timeRow().valueButton->isEnabled());

    p.show();
    QVERIFY(QTest::qWaitForWindowExposed(&p));
    // On the indicator: without translations the radio has no text to click.
    const QPoint indicator(4, p.triggerRadio()->height() / 2);
    QTest::mouseClick(p.triggerRadio(), Qt::LeftButton, {}, indicator);
    QTest::mouseClick(p.triggerRadio(), Qt::LeftButton, {}, indicator);
    // The second click finds the radio already checked and is still reported, so the signal
    // follows clicks and not changes of state.
    QCOMPARE(mode.count(), 2);
    QCOMPARE(mode.at(1).at(0).toBool(), false);
    QVERIFY(p.isTriggerMode());
    p.setGainVisible(false);
    QVERIFY(!p.gainRow().slider->isVisibleTo(&p));
    // Called before the spy exists, so the recorded 1 is the status after the second call.
    p.hideGroupBox();
    QSignalSpy hide(&p, &KvCapturePanel::expPanelHideStatusChanged);
    p.hideGroupBox();
    QCOMPARE(hide.count(), 1);
    QCOMPARE(hide.at(0).at(0).toInt(), 1);
}

QTEST_MAIN(TestCapturePanels)
#include "tst_capturepanels.moc"
