/*
 * Checks the cooler, heater and gain panels: what their setters show and what user actions report.
 * In the cooler panel the controls drive each other, as switching on takes the fan to its maximum
 * and a fan level of 0 switches the cooler off. Much of the testing is therefore about how many
 * signals such a chain sends and in which state it ends. Target temperatures are set in tenths but
 * shown and reported in whole units.
 */
#include "panels/kvgainpanel.h"
#include "panels/kvheatpanel.h"
#include "panels/kvtecpanel.h"
#include "support/boxtitles.h"
#include "support/shellsetup.h"
#include "support/spyvalues.h"

#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QtTest>

namespace {
// Turns each recorded status into its on flag and temperature, in order of emission. Comparing the
// whole list also catches repeated or surplus calls.
QList<QPair<bool, int>> statusCalls(const QSignalSpy &spy)
{
    QList<QPair<bool, int>> out;
    for (const QList<QVariant> &args : spy)
        out << qMakePair(args.at(0).toBool(), args.at(1).toInt());
    return out;
}

} // namespace

class TestCoolingPanels : public QObject
{
    Q_OBJECT
private slots:
    void coolerSwitchByUser();
    void fanToZeroSwitchesOff();
    void cameraLoadReports_data();
    void cameraLoadReports();
    void fanLevelZeroFromCamera();
    void targetTemperature_data();
    void targetTemperature();
    void availability();
    void heater();
    void gainVariants_data();
    void gainVariants();
    void boxTitlesClearOfTheirContents();
};

void TestCoolingPanels::coolerSwitchByUser()
{
    KvTecPanel p;
    // The fan starts at 0, so switching on has to raise it to the maximum of 6 and report that.
    p.setFanSpeed(0, 0, 6);
    p.targetSpin()->setValue(20);
    QSignalSpy status(&p, &KvTecPanel::tecStatusChanged);
    QSignalSpy fan(&p, &KvTecPanel::fanSpeedLevelChanged);
    // The first choice on a fresh panel gives one status, as no other radio loses its check mark.
    p.onRadio()->click();
    QCOMPARE(statusCalls(status), (QList<QPair<bool, int>>{{true, 20}}));
    QCOMPARE(firstInts(fan), QList<int>{6});
    QVERIFY(p.targetSpin()->isEnabled());

    p.offRadio()->click();
    status.clear();
    fan.clear();
    p.onRadio()->click();
    // A switch runs the status twice (losing and gaining radio); the fan is already up.
    QCOMPARE(statusCalls(status), (QList<QPair<bool, int>>{{true, 20}, {true, 20}}));
    QCOMPARE(fan.count(), 0);

    QSignalSpy temp(&p, &KvTecPanel::tecTempChanged);
    // The edit and the click on apply together give a single 17, so they do not each send it.
    p.targetSpin()->setValue(17);
    p.applyButton()->click();
    QCOMPARE(firstInts(temp), QList<int>{17});
}

void TestCoolingPanels::fanToZeroSwitchesOff()
{
    KvTecPanel p;
    p.setFanSpeed(2, 0, 6);
    p.onRadio()->click();
    QSignalSpy status(&p, &KvTecPanel::tecStatusChanged);
    QSignalSpy fan(&p, &KvTecPanel::fanSpeedLevelChanged);
    // Switching on has taken the fan from 2 to 6, so this is a real change to 0.
    p.fanSlider()->setValue(0);
    QVERIFY(p.offRadio()->isChecked());
    // Both radios toggle and each runs the status. The temperature sent with an off status is 0,
    // not the target.
    QCOMPARE(statusCalls(status), (QList<QPair<bool, int>>{{false, 0}, {false, 0}}));
    QCOMPARE(firstInts(fan), QList<int>{0});
    QVERIFY(!p.applyButton()->isEnabled());
}

void TestCoolingPanels::cameraLoadReports_data()
{
    QTest::addColumn<int>("before"); // -1 a fresh panel, 0 a previous camera's cooler off, 1 on
    QTest::addColumn<bool>("coolerOn");
    for (int before : {-1, 0, 1})
        for (bool on : {true, false})
            QTest::addRow("%s, %s",
                          before < 0 ? "fresh"
                          : before   ? "was on"
                                     : "was off",
                          on ? "on" : "off")
                << before << on;
}

void TestCoolingPanels::cameraLoadReports()
{
    // The cooler state set by the control panel reaches the camera once, whatever the
    // radios showed before; a cooler that is on drives the fan to its maximum, and the
    // camera's own fan level follows.
    QFETCH(int, before);
    QFETCH(bool, coolerOn);
    KvTecPanel p;
    p.setFanSpeed(2, 0, 9);
    if (before >= 0)
        (before ? p.onRadio() : p.offRadio())->click();
    // Switching on in the loop of cases moves the fan to 9, so it is put back to 2 to give each
    // row the same start. A level of 0 would switch the cooler off.
    p.fanSlider()->setValue(2);
    // Set before setTecOn, because the on status carries this temperature: -150 tenths become -15.
    p.setTargetTemperature(-150, -500, 300);
    QSignalSpy status(&p, &KvTecPanel::tecStatusChanged);
    QSignalSpy fan(&p, &KvTecPanel::fanSpeedLevelChanged);
    p.setTecOn(coolerOn);
    // From on to on no radio toggles, while from off to on two do. Both must give one call, so the
    // toggles alone cannot decide what is sent.
    QCOMPARE(statusCalls(status), (QList<QPair<bool, int>>{{coolerOn, coolerOn ? -15 : 0}}));
    QCOMPARE(firstInts(fan), coolerOn ? QList<int>{9} : QList<int>{});
    QCOMPARE(p.onRadio()->isChecked(), coolerOn);
    QCOMPARE(p.offRadio()->isChecked(), !coolerOn);
    QCOMPARE(p.targetSpin()->isEnabled(), coolerOn);

    fan.clear();
    p.setFanSpeed(3, 0, 7);
    // With the cooler on, the fan stands at 9 and the new maximum of 7 cuts it down first. The
    // list may hold only the final 3, not that 7.
    QCOMPARE(firstInts(fan), QList<int>{3});
    QCOMPARE(p.fanSlider()->maximum(), 7);
}

void TestCoolingPanels::fanLevelZeroFromCamera()
{
    // A range that clamps the old level reports nothing; level 0 switches the cooler off.
    KvTecPanel p;
    p.setFanSpeed(0, 0, 9);
    p.setTecOn(true);
    QCOMPARE(p.fanSlider()->value(), 9);
    QSignalSpy status(&p, &KvTecPanel::tecStatusChanged);
    QSignalSpy fan(&p, &KvTecPanel::fanSpeedLevelChanged);
    // The fan passes from 9 through the clamped 4 to 0, and only the 0 may be reported.
    p.setFanSpeed(0, 0, 4);
    QCOMPARE(firstInts(fan), QList<int>{0});
    QVERIFY(p.offRadio()->isChecked());
    QCOMPARE(statusCalls(status).last(), qMakePair(false, 0));
    QCOMPARE(p.fanSlider()->maximum(), 4);
}

void TestCoolingPanels::targetTemperature_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("min");
    QTest::addColumn<int>("max");
    QTest::addColumn<int>("shownMin");
    QTest::addColumn<int>("shownMax");
    QTest::addColumn<int>("shown");
    QTest::newRow("below zero") << -150 << -500 << 300 << -50 << 30 << -15;
    // Integer division drops the fraction, so -55 gives -5; rounding down would give -6.
    QTest::newRow("truncates toward zero") << -55 << -500 << 300 << -50 << 30 << -5;
    // Zero for both limits leaves the spin box at its default range of 0 to 99.
    QTest::newRow("event keeps the range") << 250 << 0 << 0 << 0 << 99 << 25;
}

void TestCoolingPanels::targetTemperature()
{
    QFETCH(int, value);
    QFETCH(int, min);
    QFETCH(int, max);
    QFETCH(int, shownMin);
    QFETCH(int, shownMax);
    QFETCH(int, shown);
    KvTecPanel p;
    p.setTargetTemperature(value, min, max);
    QCOMPARE(p.targetSpin()->minimum(), shownMin);
    QCOMPARE(p.targetSpin()->maximum(), shownMax);
    QCOMPARE(p.targetSpin()->value(), shown);
}

void TestCoolingPanels::availability()
{
    KvTecPanel p;
    p.setTecOn(true);
    p.setTecAvailable(false);
    QVERIFY(!p.onRadio()->isEnabled() && !p.offRadio()->isEnabled());
    QVERIFY(!p.targetSpin()->isEnabled() && !p.applyButton()->isEnabled());
    p.setTecAvailable(true);
    QVERIFY(p.onRadio()->isEnabled() && p.offRadio()->isEnabled());
    // Making the cooler available again frees the radios only. The target box stays disabled
    // although the cooler was set on before.
    QVERIFY(!p.targetSpin()->isEnabled());
    p.setFanEnabled(false);
    QVERIFY(!p.fanSlider()->isEnabled());
}

void TestCoolingPanels::heater()
{
    KvHeatPanel p;
    QCOMPARE(p.slider()->maximum(), 5);
    QSignalSpy spy(&p, &KvHeatPanel::heatvalchanged);
    // Level 7 lies above the initial maximum of 5, so the new range must be applied before the
    // value.
    p.setHeatLevel(7, 0, 8);
    QCOMPARE(p.slider()->value(), 7);
    QCOMPARE(spy.count(), 0);
    p.slider()->setValue(4);
    QCOMPARE(firstInts(spy), QList<int>{4});
}

void TestCoolingPanels::gainVariants_data()
{
    QTest::addColumn<int>("variant");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("checkedRadio"); // empty: none
    QTest::addColumn<bool>("mcgShown");
    QTest::addColumn<bool>("hdrShown");
    QTest::addColumn<bool>("enabled");
    // Mode 0 is low and 1 is high, while the meaning of 2 depends on the variant: none for 0,
    // medium for 1, HDR for 2.
    QTest::newRow("plain, low") << 0 << 0 << "LCG" << false << false << true;
    QTest::newRow("plain, high") << 0 << 1 << "HCG" << false << false << true;
    QTest::newRow("plain lacks a third") << 0 << 2 << "" << false << false << false;
    QTest::newRow("medium gain") << 1 << 2 << "MCG" << true << false << true;
    QTest::newRow("hdr") << 2 << 2 << "HDR" << false << true << true;
    // A mode that the variant lacks checks no radio and disables the box. The unknown variant
    // below also checks none, but shows both extra radios and stays enabled.
    QTest::newRow("unknown mode") << 2 << 5 << "" << false << true << false;
    QTest::newRow("unknown variant") << 3 << 1 << "" << true << true << true;
}

void TestCoolingPanels::gainVariants()
{
    QFETCH(int, variant);
    QFETCH(int, mode);
    QFETCH(QString, checkedRadio);
    QFETCH(bool, mcgShown);
    QFETCH(bool, hdrShown);
    QFETCH(bool, enabled);
    KvGainPanel p;
    p.show();
    QSignalSpy spy(&p, &KvGainPanel::clickedGain);
    p.setGain(variant, mode, true);
    QCOMPARE(spy.count(), 0);
    QCOMPARE(p.mcgRadio()->isVisible(), mcgShown);
    QCOMPARE(p.hdrRadio()->isVisible(), hdrShown);
    QCOMPARE(p.groupBox()->isEnabled(), enabled);
    // Stays empty when no radio is checked, which matches the empty text in the table.
    QString checked;
    for (QRadioButton *r : {p.hcgRadio(), p.mcgRadio(), p.lcgRadio(), p.hdrRadio()})
        if (r->isChecked())
            checked = r->text();
    QCOMPARE(checked, checkedRadio);

    // The user's choice reports the mode the camera uses.
    if (mcgShown && variant == 1) {
        // Only the medium gain row gets here: the unknown variant shows this radio too but fails
        // the variant test.
        p.mcgRadio()->click();
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toInt(), 2);
        QCOMPARE(spy.at(0).at(1).toBool(), true);
        p.lcgRadio()->click();
        QCOMPARE(spy.at(1).at(0).toInt(), 0);
    }
}

// Inside the panel's frameless content, the cooler and fan boxes still keep their
// titles above their controls: no control covers a title.
void TestCoolingPanels::boxTitlesClearOfTheirContents()
{
    // A local guard whose destructor removes the map even when a failed check returns early. It is
    // declared before the panel, so the panel is destroyed first, while the map still exists.
    struct Texts
    {
        Texts() { setUpSourceTexts(); }
        ~Texts() { destroyI18nMap(); }
    } texts;
    KvTecPanel p;
    // The height is exactly what the layout asks for, so no spare room can hide an overlap.
    p.resize(330, p.sizeHint().height());
    p.show();
    QVERIFY(QTest::qWaitForWindowExposed(&p));
    QCOMPARE(boxTitles(&p), (QStringList{i18nText("ids_tec"), i18nText("ids_fan")}));
}

QTEST_MAIN(TestCoolingPanels)
#include "tst_coolingpanels.moc"
