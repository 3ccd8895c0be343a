/*
 * Drives the black balance, black level and colour panels as a camera and a user would, then
 * compares slider positions, label texts and recorded signals. Each test builds its own panel, so
 * no slider state passes from one test to the next. Spies are made before the action they judge,
 * because a QSignalSpy records only what is emitted after its construction. For the colour panel
 * two opposite rules are held: its setters stay silent, while a move of a slider is reported once.
 */
#include "panels/kvbbpanel.h"
#include "panels/kvblacklevelpanel.h"
#include "panels/kvcolorpanel.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QtTest>

// Qt Test finds the private slots through the meta-object. A slot ending in _data is not a test
// itself: it fills the table for the slot of the same name, which then runs once per row.
class TestBbColorPanels : public QObject
{
    Q_OBJECT
private slots:
    void blackBalanceValuesAndRanges();
    void blackBalanceFacesAndButtons();
    void blackLevelForwardsItsSlider();
    void colourSettersEmitNothing_data();
    void colourSettersEmitNothing();
    void colourUserMovesReport_data();
    void colourUserMovesReport();
};

void TestBbColorPanels::blackBalanceValuesAndRanges()
{
    KvBBPanel p;
    QSignalSpy red(&p, &KvBBPanel::valueBBRedChanged);
    QSignalSpy gray(&p, &KvBBPanel::valueBBGrayChanged);
    // A slider clamps to its current range, so the range comes before the value. The single report
    // below also shows that setting the range alone emitted nothing.
    p.setBBRedRange(0, 4095);
    p.setBBRedValue(700);
    QCOMPARE(red.count(), 1);
    QCOMPARE(red.at(0).at(0).toInt(), 700);
    QCOMPARE(p.row(KvBBPanel::Red).valueText(), QStringLiteral("700"));
    p.setBBRedValue(700);
    QCOMPARE(red.count(), 1); // the same value again is silent

    // A narrower range clamps and reports, unless the caller blocks the panel.
    p.setBBGrayRange(0, 4095);
    p.setBBGrayValue(1000);
    // The slider stands at 1000, above the new maximum of 255, so it drops to 255 and makes the
    // second report after the one for 1000.
    p.setBBGrayRange(0, 255);
    QCOMPARE(gray.count(), 2);
    QCOMPARE(gray.at(1).at(0).toInt(), 255);
    QCOMPARE(p.bbGrayValue(), 255);
    p.blockSignals(true);
    // blockSignals silences only what the panel itself emits, not its child widgets, so the row
    // text must still follow to 17 while the spy stays at 2.
    p.setBBGrayValue(17);
    p.blockSignals(false);
    QCOMPARE(gray.count(), 2);
    QCOMPARE(p.row(KvBBPanel::Gray).valueText(), QStringLiteral("17"));
}

void TestBbColorPanels::blackBalanceFacesAndButtons()
{
    KvBBPanel p;
    // isVisible is true only when the whole parent chain is shown, so the panel is shown before
    // its rows are checked.
    p.show();
    p.showGrayRow();
    for (int c = KvBBPanel::Red; c <= KvBBPanel::Blue; ++c)
        QVERIFY(!p.row(KvBBPanel::Channel(c)).slider->isVisible());
    QVERIFY(p.row(KvBBPanel::Gray).slider->isVisible());
    QVERIFY(p.row(KvBBPanel::Gray).caption->isVisible());
    p.showColorRows();
    QVERIFY(p.row(KvBBPanel::Green).value->isVisible());
    QVERIFY(!p.row(KvBBPanel::Gray).value->isVisible());

    QSignalSpy bb(&p, &KvBBPanel::clickedBB);
    QSignalSpy dft(&p, &KvBBPanel::clickedBBDft);
    QSignalSpy hide(&p, &KvBBPanel::bbPanelHideStatusChanged);
    p.bbButton()->click();
    p.defaultsButton()->click();
    p.hideGroupBox();
    QCOMPARE(bb.count(), 1);
    QCOMPARE(dft.count(), 1);
    QCOMPARE(hide.count(), 1);
    QCOMPARE(hide.at(0).at(0).toInt(), 2);
}

void TestBbColorPanels::blackLevelForwardsItsSlider()
{
    KvBlackLevelPanel p;
    QCOMPARE(p.slider()->minimum(), 0);
    QCOMPARE(p.slider()->maximum(), 31);
    QCOMPARE(p.maximumLabel()->text(), QStringLiteral("31"));
    QCOMPARE(p.valueLabel()->text(), QStringLiteral("0"));
    QSignalSpy spy(&p, &KvBlackLevelPanel::sliderValChanged);
    p.slider()->setValue(23);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), 23);
}

void TestBbColorPanels::colourSettersEmitNothing_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("min");
    QTest::addColumn<int>("max");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("text");
    QTest::newRow("hue, new range first")
        << int(KvColorPanel::Hue) << 10 << -90 << 90 << 10 << "10";
    // A minimum and maximum of 0 keep the present range. The slider therefore stops at 180, while
    // the text shows the requested 250 as hundredths, 2.50.
    QTest::newRow("gamma above its range")
        << int(KvColorPanel::Gamma) << 250 << 0 << 0 << 180 << "2.50";
    QTest::newRow("contrast event") << int(KvColorPanel::Contrast) << -7 << 0 << 0 << -7 << "-7";
    QTest::newRow("saturation widened")
        << int(KvColorPanel::Saturation) << 300 << 0 << 511 << 300 << "300";
}

void TestBbColorPanels::colourSettersEmitNothing()
{
    QFETCH(int, row);
    QFETCH(int, value);
    QFETCH(int, min);
    QFETCH(int, max);
    QFETCH(int, position);
    QFETCH(QString, text);
    KvColorPanel p;
    QSignalSpy hue(&p, &KvColorPanel::valueHueChanged);
    QSignalSpy sat(&p, &KvColorPanel::valueSatChanged);
    QSignalSpy con(&p, &KvColorPanel::valueConChanged);
    QSignalSpy gam(&p, &KvColorPanel::valueGamChanged);
    // Indexed by the row number, so the order must match the Row enumerators.
    void (KvColorPanel::*const setters[])(int, int, int) = {
        &KvColorPanel::setHue, &KvColorPanel::setSaturation, &KvColorPanel::setBrightness,
        &KvColorPanel::setContrast, &KvColorPanel::setGamma};
    (p.*setters[row])(value, min, max);
    const SliderRow &r = p.row(KvColorPanel::Row(row));
    QCOMPARE(r.slider->value(), position);
    QCOMPARE(r.valueText(), text);
    // Rows with 0 and 0 set no range and so have none to compare.
    if (min || max) {
        QCOMPARE(r.slider->minimum(), min);
        QCOMPARE(r.slider->maximum(), max);
    }
    QCOMPARE(hue.count() + sat.count() + con.count() + gam.count(), 0);
}

void TestBbColorPanels::colourUserMovesReport_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("saturation") << int(KvColorPanel::Saturation) << 129 << "129";
    // The gamma text is the slider value in hundredths with two decimals, while the signal carries
    // the plain 20.
    QTest::newRow("gamma") << int(KvColorPanel::Gamma) << 20 << "0.20";
    QTest::newRow("brightness") << int(KvColorPanel::Brightness) << -5 << "-5";
}

void TestBbColorPanels::colourUserMovesReport()
{
    QFETCH(int, row);
    QFETCH(int, value);
    QFETCH(QString, text);
    KvColorPanel p;
    QCOMPARE(p.row(KvColorPanel::Gamma).valueText(), QStringLiteral("1.00"));
    void (KvColorPanel::*const signalsOf[])(int) = {
        &KvColorPanel::valueHueChanged, &KvColorPanel::valueSatChanged,
        &KvColorPanel::valueBriChanged, &KvColorPanel::valueConChanged,
        &KvColorPanel::valueGamChanged};
    QSignalSpy spy(&p, signalsOf[row]);
    p.row(KvColorPanel::Row(row)).slider->setValue(value);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), value);
    QCOMPARE(p.row(KvColorPanel::Row(row)).valueText(), text);
}

QTEST_MAIN(TestBbColorPanels)
#include "tst_bbcolorpanels.moc"
