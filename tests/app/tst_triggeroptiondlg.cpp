/*
 * Drives the trigger option dialog as a user would and reads the outcome back from its controls
 * and its options. The option tests load a TriggerIoOptions, change combos or spin boxes, and
 * compare either the enabled controls or the record that accept leaves behind. The data-driven
 * tests build a new dialog for each row, so no choice carries over from one row to the next. The
 * dialog is not shown, which is why enabled states are asked relative to it.
 */
#include "app/kvsavepanel.h"
#include "app/kvtriggeroptiondlg.h"
#include "base/appglobals.h"
#include "base/i18n.h"
#include "support/shellsetup.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QtTest>

using C = KvTriggerOptionDlg::Control;
Q_DECLARE_METATYPE(QList<int>)

class TestTriggerOptionDlg : public QObject
{
    Q_OBJECT

    static QComboBox *combo(KvTriggerOptionDlg &d, C c)
    {
        // The cast is unchecked, so c must name a control that really is a combo box; the same
        // holds for spin() and spin boxes.
        return static_cast<QComboBox *>(d.control(c));
    }
    static QSpinBox *spin(KvTriggerOptionDlg &d, C c)
    {
        return static_cast<QSpinBox *>(d.control(c));
    }
    // Walks the control numbers upwards, so the list comes back in ascending order.
    // isEnabledTo(&d) counts a control as off when a parent between it and the dialog is disabled,
    // but ignores the state of the dialog itself.
    static QList<int> enabledControls(KvTriggerOptionDlg &d)
    {
        QList<int> on;
        for (int c = 0; c < KvTriggerOptionDlg::ControlCount; ++c)
            if (d.control(C(c))->isEnabledTo(&d))
                on << c;
        return on;
    }
    // The values differ from each other, so one that ends up in the wrong field makes a comparison
    // fail. The 77 in reserved has to come through accept unchanged.
    static TriggerIoOptions sample()
    {
        TriggerIoOptions o;
        o.reserved = 77;
        o.debouncerIso = 700;
        o.debouncerGpio = 500;
        o.triggerDelay = 1234;
        o.strobeDelay = 11;
        o.strobeDuration = 13;
        o.userValue = 7;
        o.counterValue = 5;
        return o;
    }

private slots:
    void initTestCase() { setUpTexts(ShellTexts::English); }
    void cleanupTestCase() { destroyI18nMap(); }

    // Which controls are enabled after a choice of line, GPIO mode and output mode.
    void enableRules_data()
    {
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("gpioMode");
        QTest::addColumn<int>("outputMode");
        QTest::addColumn<QList<int>>("enabled");
        QTest::addColumn<QString>("circuit");
        QTest::addColumn<int>("inverter");
        // These four stay enabled in every row; the rows add to them. In the number columns -1
        // means that the combo is left untouched.
        const QList<int> always{C::LineCombo, C::CounterSourceCombo, C::CounterSpin,
                                C::PsSelectCombo};
        const QList<int> input =
            QList<int>{C::ActivationCombo, C::DebouncerSpin, C::TriggerDelaySpin} + always;
        QTest::newRow("start") << -1 << -1 << -1 << input << "Optocoupler" << 0;
        QTest::newRow("isolated output")
            << 1 << -1 << -1 << QList<int>{C::InverterCombo, C::OutputModeCombo} + always
            << "Optocoupler" << 0;
        QTest::newRow("gpio 0") << 2 << -1 << -1 << QList<int>{C::GpioModeCombo} + input << "TTL"
                                << 1;
        // Switching GPIO 0 to mode 1 swaps the input controls for the output ones, and output mode
        // 2 adds the three strobe controls. The circuit label and the inverter index stay as they
        // were for GPIO 0 as input.
        QTest::newRow("gpio 0 as output, strobe")
            << 2 << 1 << 2
            << QList<int>{C::GpioModeCombo,        C::InverterCombo,   C::OutputModeCombo,
                          C::StrobeDelayModeCombo, C::StrobeDelaySpin, C::StrobeDurationSpin} +
                   always
            << "TTL" << 1;
        QTest::newRow("output, user value")
            << 1 << -1 << 3
            << QList<int>{C::InverterCombo, C::OutputModeCombo, C::UserValueSpin} + always
            << "Optocoupler" << 0;
        // Line 3 after GPIO 0 changes nothing.
        QTest::newRow("gpio 1 after gpio 0")
            << 3 << -1 << -1 << QList<int>{C::GpioModeCombo} + input << "TTL" << 1;
    }
    void enableRules()
    {
        QFETCH(int, line);
        QFETCH(int, gpioMode);
        QFETCH(int, outputMode);
        QFETCH(QList<int>, enabled);
        QFETCH(QString, circuit);
        QFETCH(int, inverter);
        KvTriggerOptionDlg d;
        d.setOptions(sample());
        if (line == 3)
            combo(d, C::LineCombo)->setCurrentIndex(2);
        if (line >= 0)
            combo(d, C::LineCombo)->setCurrentIndex(line);
        if (gpioMode >= 0)
            combo(d, C::GpioModeCombo)->setCurrentIndex(gpioMode);
        if (outputMode >= 0)
            combo(d, C::OutputModeCombo)->setCurrentIndex(outputMode);
        // The rows join their lists in no fixed order, while enabledControls() returns ascending
        // numbers; sorting makes this a comparison of sets.
        std::sort(enabled.begin(), enabled.end());
        QCOMPARE(enabledControls(d), enabled);
        QCOMPARE(d.circuitLabel()->text(), circuit);
        QCOMPARE(combo(d, C::InverterCombo)->currentIndex(), inverter);
    }

    // Accept writes the debouncer to the field of its line; field 2 is never written.
    void acceptRouting_data()
    {
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("shown");
        QTest::addColumn<int>("iso");
        QTest::addColumn<int>("gpio");
        QTest::newRow("isolated input") << 0 << 700 << 900 << 500;
        QTest::newRow("isolated output shows 0") << 1 << 0 << 900 << 500;
        // GPIO 0 shows 500 from debouncerGpio; after accept that field holds 900 and debouncerIso
        // keeps its 700.
        QTest::newRow("gpio 0") << 2 << 500 << 700 << 900;
    }
    void acceptRouting()
    {
        QFETCH(int, line);
        QFETCH(int, shown);
        QFETCH(int, iso);
        QFETCH(int, gpio);
        KvTriggerOptionDlg d;
        d.setOptions(sample());
        combo(d, C::LineCombo)->setCurrentIndex(line);
        QCOMPARE(spin(d, C::DebouncerSpin)->value(), shown);
        spin(d, C::DebouncerSpin)->setValue(900);
        combo(d, C::PsSelectCombo)->setCurrentIndex(2);
        QTest::mouseClick(d.okButton(), Qt::LeftButton);
        QCOMPARE(d.result(), int(QDialog::Accepted));
        const TriggerIoOptions o = d.options();
        QCOMPARE(o.lineSelector, line);
        QCOMPARE(o.debouncerIso, iso);
        QCOMPARE(o.debouncerGpio, gpio);
        // Fields that the test did not touch must survive the trip through the controls: reserved,
        // the trigger delay and the counter value.
        QCOMPARE(o.reserved, 77);
        QCOMPARE(o.psSelect, 2);
        QCOMPARE(o.triggerDelay, 1234);
        QCOMPARE(o.counterValue, 5);
    }

    // A second run with GPIO 0 still chosen shows (and keeps) the GPIO debouncer,
    // not the isolated input's.
    void secondRunKeepsGpioDebouncer()
    {
        // One dialog serves both runs. If the second load showed 700 for GPIO 0, the second accept
        // would write that 700 over the 500 in debouncerGpio.
        KvTriggerOptionDlg d;
        d.setOptions(sample());
        combo(d, C::LineCombo)->setCurrentIndex(2);
        d.onAccept();
        d.setOptions(sample());
        QCOMPARE(spin(d, C::DebouncerSpin)->value(), 500);
        d.onAccept();
        QCOMPARE(d.options().debouncerGpio, 500);
        QCOMPARE(d.options().debouncerIso, 700);
    }

    // Values outside a range come back from accept as the nearest limit: counter 0 becomes 1, user
    // value 150 becomes 99, and delay 20000000 becomes 15000000.
    void rangesClamp()
    {
        KvTriggerOptionDlg d;
        TriggerIoOptions o;
        o.counterValue = 0;
        o.userValue = 150;
        o.triggerDelay = 20000000;
        d.setOptions(o);
        d.onAccept();
        QCOMPARE(d.options().counterValue, 1);
        QCOMPARE(d.options().userValue, 99);
        QCOMPARE(d.options().triggerDelay, 15000000);
    }

    // The save panel is enabled in mode 2 and disabled in mode 0, whether the mode is set directly
    // or by a click handler. Hiding the I/O tab takes it out of the tab widget, and showing it
    // again must put it back at index 1 with its title.
    void showModeAndTabs()
    {
        KvTriggerOptionDlg d;
        d.setShowMode(2);
        QVERIFY(d.savePanel()->isEnabledTo(&d));
        d.onTriggerModeClicked(0);
        QCOMPARE(d.showMode(), 0);
        QVERIFY(!d.savePanel()->isEnabledTo(&d));
        d.setIoTabVisible(false);
        QCOMPARE(d.tabs()->count(), 1);
        d.setIoTabVisible(true);
        QCOMPARE(d.tabs()->count(), 2);
        QCOMPARE(d.tabs()->tabText(1), i18nText("ids_ioctrl"));
        QSignalSpy reset(&d, &KvTriggerOptionDlg::counterReset);
        d.resetButton()->click();
        QCOMPARE(reset.count(), 1);
    }
};

QTEST_MAIN(TestTriggerOptionDlg)
#include "tst_triggeroptiondlg.moc"
