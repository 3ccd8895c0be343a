/*
 * Drives a KvAfPanel through its buttons, sliders and setters, and compares the signals, labels
 * and enabled states that result. Two directions are kept apart: clicks, steps and slider moves
 * must emit, while values pushed in through setAfMode, setFocusPosition and setZoom must update
 * the widgets silently. Each test builds its own panel, so the one thing they share is the
 * translation map filled in initTestCase. Spies attached after the first setter calls count just
 * what follows them.
 */
#include "base/i18n.h"
#include "panels/kvafpanel.h"
#include "panels/kvstepbutton.h"
#include "support/spyvalues.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSlider>
#include <QtTest>

class TestKvAfPanel : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void focusModeClicks();
    void focusModeFromCamera_data();
    void focusModeFromCamera();
    void millimetres_data();
    void millimetres();
    void focusEventIsSilent();
    void zoomColumn();
    void zoomPositionZeroKeepsTheZoom();
    void zoomSteps();
    void focusStepsStopAtTheEnds();
    void hideStatusCode();
};

void TestKvAfPanel::initTestCase()
{
    // The map has to exist before the inserts, and both entries before zoomColumn() compares the
    // reset button: it expects "Calibrate" without a zoom and "Reset" with one.
    createI18nMap();
    i18nMap->insert(QStringLiteral("ids_reset"), QStringLiteral("Reset"));
    i18nMap->insert(QStringLiteral("IDD_CAMERAAF.c"), QStringLiteral("Calibrate"));
}

void TestKvAfPanel::focusModeClicks()
{
    KvAfPanel p;
    QSignalSpy mode(&p, &KvAfPanel::clickedAfMode);
    p.autoRadio()->click();
    QVERIFY(p.isAutoMode());
    QVERIFY(!p.onceButton()->isEnabled() && !p.focusSlider()->isEnabled());
    QVERIFY(!p.focusUpButton()->isEnabled() && !p.focusDownButton()->isEnabled());
    QVERIFY(p.zoomSlider()->isEnabled());
    p.manualRadio()->click();
    QVERIFY(!p.isAutoMode());
    QVERIFY(p.onceButton()->isEnabled() && p.focusSlider()->isEnabled());
    p.onceButton()->click();
    p.resetButton()->click();
    // One code for each click, in order: auto sends 1, manual 0, the once button 2 and the reset
    // button 3.
    QCOMPARE(firstInts(mode), (QList<int>{1, 0, 2, 3}));
}

void TestKvAfPanel::focusModeFromCamera_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("autoFlag");
    QTest::addColumn<bool>("autoChecked");
    QTest::addColumn<bool>("focusEnabled");
    QTest::newRow("manual") << 0 << false << false << true;
    QTest::newRow("auto") << 1 << true << true << false;
    // Mode 2 splits the outcomes: isAutoMode() is true as for mode 1, yet the auto radio stays
    // unchecked and the focus slider enabled as for mode 0.
    QTest::newRow("other") << 2 << true << false << true;
}

void TestKvAfPanel::focusModeFromCamera()
{
    QFETCH(int, mode);
    QFETCH(bool, autoFlag);
    QFETCH(bool, autoChecked);
    QFETCH(bool, focusEnabled);
    KvAfPanel p;
    QSignalSpy spy(&p, &KvAfPanel::clickedAfMode);
    p.setAfMode(mode);
    QCOMPARE(p.isAutoMode(), autoFlag);
    QCOMPARE(p.autoRadio()->isChecked(), autoChecked);
    QCOMPARE(p.focusSlider()->isEnabled(), focusEnabled);
    // An emission here would send the camera's own report back as if the user had clicked.
    QCOMPARE(spy.count(), 0);
}

void TestKvAfPanel::millimetres_data()
{
    QTest::addColumn<int>("absMax");
    QTest::addColumn<int>("focusMax");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("mm");
    QTest::newRow("10 um a step") << 10000 << 1000 << 250 << "2.50mm";
    // The micrometres for one step are an integer quotient: 9999 / 1000 gives 9, and 250 * 9 =
    // 2250 um. Unrounded arithmetic would show 2.50mm.
    QTest::newRow("steps truncate") << 9999 << 1000 << 250 << "2.25mm";
    QTest::newRow("offset start") << 20000 << 100 << 7 << "1.40mm";
}

void TestKvAfPanel::millimetres()
{
    QFETCH(int, absMax);
    QFETCH(int, focusMax);
    QFETCH(int, position);
    QFETCH(QString, mm);
    KvAfPanel p;
    // The arguments are position, focus minimum and maximum, then the start and end of the travel
    // in micrometres.
    p.setFocusPosition(0, 0, focusMax, 0, absMax);
    QCOMPARE(p.mmMaximumLabel()->text(), QString::number(absMax / 1000.0, 'f', 2) + "mm");
    QCOMPARE(p.focusMaximumLabel()->text(), QString::number(focusMax));
    QSignalSpy spy(&p, &KvAfPanel::valuePositionChanged);
    p.focusSlider()->setValue(position);
    QCOMPARE(p.mmCurrentLabel()->text(), mm);
    QCOMPARE(p.focusCurrentLabel()->text(), QString::number(position));
    QCOMPARE(firstInts(spy), QList<int>{position});
}

void TestKvAfPanel::focusEventIsSilent()
{
    KvAfPanel p;
    p.setFocusPosition(10, 0, 1000, 0, 10000);
    QSignalSpy spy(&p, &KvAfPanel::valuePositionChanged);
    // Zero maxima mean that just the position is new: the slider goes to 300 while the maximum
    // label keeps 1000 from the earlier call.
    p.setFocusPosition(300, 0, 0, 0, 0);
    QCOMPARE(p.focusSlider()->value(), 300);
    QCOMPARE(p.focusMaximumLabel()->text(), QStringLiteral("1000"));
    QVERIFY(p.focusCurrentLabel()->text().isEmpty());
    QCOMPARE(spy.count(), 0);

    // A focus slider without travel shows the travel's start and does not fail.
    KvAfPanel flat;
    flat.setFocusPosition(5, 0, 10, 3000, 9000);
    // Narrowing the range pushes the slider from 5 to 0, and that value change recomputes the
    // label. With no steps to divide the travel by, the result must fall back to the start, 3000
    // um.
    flat.focusSlider()->setRange(0, 0);
    QCOMPARE(flat.mmCurrentLabel()->text(), QStringLiteral("3.00mm"));
}

void TestKvAfPanel::zoomColumn()
{
    KvAfPanel p;
    // isVisible() is true only once the parent is shown too, so without this the visibility checks
    // below would fail.
    p.show();
    QSignalSpy zoom(&p, &KvAfPanel::valueZoomChanged);
    p.setFocusPosition(0, 0, 1000, 0, 10000);
    p.setZoom(0, 0, 0);
    QVERIFY(!p.zoomSlider()->isVisible());
    QVERIFY(!p.zoomUpButton()->isVisible());
    QVERIFY(p.mmCurrentLabel()->isVisible());
    QCOMPARE(p.resetButton()->text(), QStringLiteral("Calibrate"));

    p.setZoom(15, 10, 40);
    QVERIFY(p.zoomSlider()->isVisible());
    QVERIFY(!p.mmCurrentLabel()->isVisible());
    QCOMPARE(p.zoomMaximumLabel()->text(), QStringLiteral("4.0x"));
    QCOMPARE(p.zoomMinimumLabel()->text(), QStringLiteral("1.0x"));
    QCOMPARE(p.zoomCurrentLabel()->text(), QStringLiteral("1.5x"));
    QCOMPARE(p.resetButton()->text(), QStringLiteral("Reset"));
    // With a range already known, zeros for minimum and maximum change just the position, so 22
    // reads 2.2x on the old 10 to 40 scale.
    p.setZoom(22, 0, 0);
    QCOMPARE(p.zoomSlider()->value(), 22);
    QCOMPARE(p.zoomCurrentLabel()->text(), QStringLiteral("2.2x"));
    QCOMPARE(zoom.count(), 0);

    // The next camera's open decides afresh: this one has no zoom.
    p.setFocusPosition(0, 0, 500, 0, 0);
    // The zeros hide the column this time because setFocusPosition() with a real focus range came
    // in between and dropped the earlier zoom range.
    p.setZoom(0, 0, 0);
    QVERIFY(!p.zoomSlider()->isVisible());
    QVERIFY(!p.hasZoom());
}

void TestKvAfPanel::zoomPositionZeroKeepsTheZoom()
{
    // A camera whose zoom range includes 0 reports position 0 or is wheeled down to it:
    // the zoom controls stay.
    KvAfPanel p;
    p.show();
    p.setFocusPosition(0, 0, 1000, 0, 0);
    p.setZoom(20, 0, 50);
    // The same arguments mean "no zoom" straight after setFocusPosition(). Here the range 0 to 50
    // is known, so the 0 is a position.
    p.setZoom(0, 0, 0);
    QVERIFY(p.zoomSlider()->isVisible());
    QCOMPARE(p.zoomSlider()->value(), 0);
    QCOMPARE(p.zoomCurrentLabel()->text(), QStringLiteral("0.0x"));
    QCOMPARE(p.resetButton()->text(), QStringLiteral("Reset"));

    p.setZoom(1, 0, 0);
    QSignalSpy zoom(&p, &KvAfPanel::valueZoomChanged);
    p.stepZoom(-120);
    // The first step goes from 1 to 0 and emits; this one is already at the minimum and must not
    // emit again.
    p.stepZoom(-120);
    QVERIFY(p.zoomSlider()->isVisible());
    QCOMPARE(firstInts(zoom), QList<int>{0});
}

void TestKvAfPanel::zoomSteps()
{
    KvAfPanel p;
    // Starting at 38 leaves two steps to the maximum: the step goes to 39, the first tick to 40,
    // and the second tick has nowhere to go.
    p.setZoom(38, 10, 40);
    QSignalSpy zoom(&p, &KvAfPanel::valueZoomChanged);
    p.stepZoom(120);
    QCOMPARE(firstInts(zoom), QList<int>{39});
    // Holding "+": the repeat ticks step until the maximum, then stop reporting.
    p.zoomUpButton()->repeatTick();
    p.zoomUpButton()->repeatTick();
    QCOMPARE(firstInts(zoom), (QList<int>{39, 40}));
    QCOMPARE(p.zoomCurrentLabel()->text(), QStringLiteral("4.0x"));
    p.zoomDownButton()->click();
    QCOMPARE(zoom.count(), 3);
    QCOMPARE(p.zoomSlider()->value(), 39);
    // A press starts the repeat, a release stops it.
    QTest::mousePress(p.zoomDownButton(), Qt::LeftButton);
    QVERIFY(p.zoomDownButton()->isRepeating());
    QTest::mouseRelease(p.zoomDownButton(), Qt::LeftButton);
    QVERIFY(!p.zoomDownButton()->isRepeating());
}

void TestKvAfPanel::focusStepsStopAtTheEnds()
{
    KvAfPanel p;
    p.setFocusPosition(1, 0, 700, 0, 0);
    QSignalSpy spy(&p, &KvAfPanel::valuePositionChanged);
    p.focusDownButton()->click();
    p.focusDownButton()->click();
    p.focusUpButton()->repeatTick();
    // From 1, the first click down reports 0, the second is stopped at the minimum without a
    // signal, and the tick up reports 1.
    QCOMPARE(firstInts(spy), (QList<int>{0, 1}));
}

void TestKvAfPanel::hideStatusCode()
{
    KvAfPanel p;
    QSignalSpy spy(&p, &KvAfPanel::afPanelHideStatusChanged);
    p.hideGroupBox();
    p.hideGroupBox();
    // Both calls send the same value, so a receiver cannot tell from it whether the box is now
    // folded or open.
    QCOMPARE(firstInts(spy), (QList<int>{13, 13}));
}

// The Q_OBJECT class is defined in a .cpp file, so its moc output has to be included here, after
// the class, for the meta-object code to be built.
QTEST_MAIN(TestKvAfPanel)
#include "tst_kvafpanel.moc"
