/*
 * Drives five small camera panels through their setters and widgets and records the emitted
 * signals with QSignalSpy. Each test builds its own panel, so no widget state passes from one test
 * to the next. The central question is which route emits: clicks report to the outside, while the
 * chroma, flip and sampling setters only update the widgets, and the power setter does emit.
 * QtTest runs the private slots as tests and feeds the rows of powerChoices_data to powerChoices.
 */
#include "panels/kvchromapanel.h"
#include "panels/kvflippanel.h"
#include "panels/kvframepanel.h"
#include "panels/kvpowerpanel.h"
#include "panels/kvsamplepanel.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSlider>
#include <QtTest>

class TestSmallPanels : public QObject
{
    Q_OBJECT
private slots:
    void powerChoices_data();
    void powerChoices();
    void powerSetterReEmits();
    void frameModesAndBandwidth();
    void chromaVariants();
    void flipReportsClicksOnly();
    void sampling();
};

void TestSmallPanels::powerChoices_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<float>("step");
    // The step equals half a mains period in milliseconds: 1000 / (2 * 50) = 10 and 1000 / (2 *
    // 60) = 8.333333. The codes do not follow the frequencies: 0 is 60 Hz and 1 is 50 Hz.
    QTest::newRow("50 Hz") << 1 << 10.0f;
    QTest::newRow("60 Hz") << 0 << 8.333333f;
    QTest::newRow("DC") << 2 << 0.001f;
}

void TestSmallPanels::powerChoices()
{
    QFETCH(int, code);
    QFETCH(float, step);
    KvPowerPanel p;
    // Start from another choice, so the radio losing its check is part of the test.
    p.radio(code == 1 ? 0 : 1)->setChecked(true);
    // The spies attach after the preparatory check above, so the counts of 1 cover the click
    // alone, including the other radio being unchecked by it.
    QSignalSpy freq(&p, &KvPowerPanel::clickedLightFrequency);
    QSignalSpy steps(&p, &KvPowerPanel::expTimeStepChanged);
    p.radio(code)->click();
    QCOMPARE(freq.count(), 1);
    QCOMPARE(freq.at(0).at(0).toInt(), code);
    QCOMPARE(freq.at(0).at(1).toBool(), true);
    QCOMPARE(steps.count(), 1);
    QCOMPARE(steps.at(0).at(0).toFloat(), step);
}

void TestSmallPanels::powerSetterReEmits()
{
    KvPowerPanel p;
    QSignalSpy freq(&p, &KvPowerPanel::clickedLightFrequency);
    QSignalSpy steps(&p, &KvPowerPanel::expTimeStepChanged);
    // A code outside 0 to 2 is ignored without a signal; a known code, as in the next call, emits
    // both signals as a click would.
    p.setLightFrequency(3, true);
    QCOMPARE(freq.count(), 0);
    p.setLightFrequency(1, true);
    QCOMPARE(freq.count(), 1);
    QCOMPARE(freq.at(0).at(0).toInt(), 1);
    QCOMPARE(steps.at(0).at(0).toFloat(), 10.0f);
    QVERIFY(p.radio(1)->isChecked());
}

void TestSmallPanels::frameModesAndBandwidth()
{
    KvFramePanel p;
    // isVisible() is false for children of a window that is not shown, so the mode checks below
    // need this.
    p.show();
    QSignalSpy speed(&p, &KvFramePanel::valueFrameSpeedChanged);
    QSignalSpy band(&p, &KvFramePanel::valueBandWidthChanged);
    QCOMPARE(p.bandWidthSlider()->value(), 100);
    p.setFrameSpeed(2, 0, 0);
    QCOMPARE(p.speedSlider()->value(), 2);
    QCOMPARE(p.speedSlider()->maximum(), 3);
    p.speedSlider()->setValue(1);
    // The spy was attached before setFrameSpeed, so a count of 1 also proves that the setter
    // itself was silent.
    QCOMPARE(speed.count(), 1);
    QCOMPARE(speed.at(0).at(0).toInt(), 1);

    p.bandWidthSlider()->setValue(75);
    QCOMPARE(band.count(), 1);
    QCOMPARE(band.at(0).at(0).toInt(), 75);
    QCOMPARE(p.bandWidthValueLabel()->text(), QStringLiteral("75"));
    QCOMPARE(p.bandWidthMaxLabel()->text(), QStringLiteral("100%"));

    // Precise mode swaps the level slider for the precise one; the argument decides whether the
    // bandwidth controls appear with it.
    p.showPreciseMode(false);
    QVERIFY(!p.speedSlider()->isVisible());
    QVERIFY(p.preciseSlider()->isVisible());
    QVERIFY(p.frameRateRangeLabel()->isVisible());
    QVERIFY(!p.bandWidthSlider()->isVisible());
    p.showPreciseMode(true);
    QVERIFY(p.bandWidthSlider()->isVisible());
    p.showLevelMode();
    QVERIFY(p.speedSlider()->isVisible());
    QVERIFY(!p.preciseSlider()->isVisible());
    QVERIFY(!p.bandWidthValueLabel()->isVisible());
}

void TestSmallPanels::chromaVariants()
{
    for (bool negative : {false, true}) {
        KvChromaPanel p(nullptr, negative);
        QCOMPARE(p.negativeRadio() != nullptr, negative);
        QVERIFY(p.colourRadio()->isChecked());
        QSignalSpy mode(&p, &KvChromaPanel::clickedColorMode);
        p.setColorMode(false);
        QVERIFY(p.grayRadio()->isChecked());
        QVERIFY(!p.colourRadio()->isChecked());
        // Selecting gray through the setter moved the check without a report, which leaves the
        // colour radio free to be clicked as a real change.
        QCOMPARE(mode.count(), 0);
        p.colourRadio()->click();
        QCOMPARE(mode.count(), 1);
        QCOMPARE(mode.at(0).at(0).toInt(), 0);
        QCOMPARE(mode.at(0).at(1).toBool(), true);
        if (negative) {
            p.negativeRadio()->click();
            QCOMPARE(mode.at(1).at(0).toInt(), 2);
            QCOMPARE(mode.at(1).at(1).toBool(), false);
        }
    }
}

void TestSmallPanels::flipReportsClicksOnly()
{
    KvFlipPanel p;
    QSignalSpy h(&p, &KvFlipPanel::clickedHFlip);
    QSignalSpy v(&p, &KvFlipPanel::clickedVFlip);
    p.setHFlip(true);
    p.setVFlip(true);
    QCOMPARE(h.count() + v.count(), 0);
    QVERIFY(p.hFlipBox()->isChecked());
    // The setter left this box checked, so the click unchecks it and the reported value is false.
    p.vFlipBox()->click();
    QCOMPARE(v.count(), 1);
    QCOMPARE(v.at(0).at(0).toBool(), false);
    QCOMPARE(h.count(), 0);
    p.setHFlipEnabled(false);
    QVERIFY(!p.hFlipBox()->isEnabled());
    QVERIFY(p.vFlipBox()->isEnabled());
}

void TestSmallPanels::sampling()
{
    KvSamplePanel p;
    QSignalSpy spy(&p, &KvSamplePanel::clickedSubSample);
    p.setSampling(1, true);
    QVERIFY(p.skipRadio()->isChecked());
    p.setSampling(0, true);
    QVERIFY(p.binRadio()->isChecked());
    QCOMPARE(spy.count(), 0);
    p.skipRadio()->click();
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), 1);
    QCOMPARE(spy.at(0).at(1).toBool(), true);
    // Value 2 disables the group and leaves the last radio, skip, checked.
    p.setSampling(2, true);
    QVERIFY(!p.groupBox()->isEnabled());
    QVERIFY(p.skipRadio()->isChecked());
}

// The tests create widgets, so they need the QApplication that QTEST_MAIN sets up.
QTEST_MAIN(TestSmallPanels)
#include "tst_smallpanels.moc"
