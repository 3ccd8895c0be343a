/*
 * Drives the exposure panels and the exposure-time dialog through their widgets and checks the
 * texts, signals and enabled states that result. Tests covering both panel kinds get one from
 * makeExp by variant number and use it through the KvExpPanel base. Table-driven tests pair a
 * _data method with the slot it feeds; QFETCH finds columns by name and type, so both sides must
 * agree. Each row builds its own panel or dialog, while the message box responder and the
 * translation map are shared state that has to be set before the dialog's OK button is clicked.
 */
#include "base/i18n.h"
#include "base/kvmessagebox.h"
#include "panels/kvexppanel.h"
#include "panels/kvexptimeeditdialog.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QtTest>

#include <memory>

namespace {
// Variant 0 gives the standard panel and any other number the low-light one; the caller owns the
// result.
std::unique_ptr<KvExpPanel> makeExp(int variant)
{
    if (variant == 0)
        return std::make_unique<KvNExpPanel>();
    return std::make_unique<KvLLExpPanel>();
}
} // namespace

class TestExpPanels : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs this before every data row. dialogAcceptReject installs a responder that
    // captures a local list by reference, so it must be gone before another test can raise a
    // message box.
    void init() { KvMessageBox::setTestResponder(nullptr); }
    void texts_data();
    void texts();
    void emissionMatrix_data();
    void emissionMatrix();
    void autoExposureEnabling();
    void timeSliderTolerance();
    void hideCode();

    void dialogAcceptReject_data();
    void dialogAcceptReject();
    void dialogInitialBoxes_data();
    void dialogInitialBoxes();
};

void TestExpPanels::texts_data()
{
    QTest::addColumn<int>("variant");
    QTest::addColumn<bool>("inMs");
    QTest::addColumn<int>("time");
    QTest::addColumn<QString>("timeText");
    QTest::addColumn<int>("gain");
    QTest::addColumn<QString>("gainText");
    // The standard panel divides gain by 100 and time in microseconds by 1000: 250 becomes 2.50
    // and 10500 becomes 10.50ms.
    QTest::newRow("N us") << 0 << false << 10500 << "10.50ms" << 250 << "2.50";
    QTest::newRow("N ms") << 0 << true << 10 << "10.00ms" << 100 << "1.00";
    // The low-light panel reads 10 as microseconds even with the flag set, hence 0.01ms, and shows
    // gain undivided with one decimal.
    QTest::newRow("LL ignores ms") << 1 << true << 10 << "0.01ms" << 100 << "100.0";
    // 72 minutes of a millisecond camera overflow 32-bit microseconds.
    QTest::newRow("N ms beyond 32 bits") << 0 << true << 4320000 << "72m00s0.00ms" << 7 << "0.07";
    // 65250000 us is 65.25 s, so 1 minute, 5 seconds and 250 ms.
    QTest::newRow("LL minutes") << 1 << false << 65250000 << "01m05s250.00ms" << 5 << "5.0";
}

void TestExpPanels::texts()
{
    QFETCH(int, variant);
    QFETCH(bool, inMs);
    QFETCH(int, time);
    QFETCH(QString, timeText);
    QFETCH(int, gain);
    QFETCH(QString, gainText);
    auto p = makeExp(variant);
    // The unit must be set before the text call, which turns the number into the string compared
    // below.
    p->expTimeInMs = inMs;
    p->setExpTimeText(time);
    QCOMPARE(p->timeRow().valueButton->text(), timeText);
    p->setExpGainText(gain);
    QCOMPARE(p->gainRow().value->text(), gainText);
}

// The rules behind the rows: gain is sent only in manual mode, time only in manual mode while its
// slider is held, and the target only in automatic mode. Target rows exist for variant 0 alone,
// because targetRow is reached through KvNExpPanel.
void TestExpPanels::emissionMatrix_data()
{
    QTest::addColumn<int>("variant");
    QTest::addColumn<bool>("autoExp");
    QTest::addColumn<int>("control"); // 0 target, 1 time, 2 gain
    QTest::addColumn<bool>("held");
    QTest::addColumn<bool>("emits");
    for (int v = 0; v < 2; ++v) {
        const char *n = v ? "LL" : "N";
        QTest::addRow("%s gain manual", n) << v << false << 2 << false << true;
        QTest::addRow("%s gain auto", n) << v << true << 2 << false << false;
        QTest::addRow("%s time held manual", n) << v << false << 1 << true << true;
        QTest::addRow("%s time not held", n) << v << false << 1 << false << false;
        QTest::addRow("%s time held auto", n) << v << true << 1 << true << false;
    }
    QTest::newRow("N target auto") << 0 << true << 0 << false << true;
    QTest::newRow("N target manual") << 0 << false << 0 << false << false;
}

void TestExpPanels::emissionMatrix()
{
    QFETCH(int, variant);
    QFETCH(bool, autoExp);
    QFETCH(int, control);
    QFETCH(bool, held);
    QFETCH(bool, emits);
    auto p = makeExp(variant);
    p->setAutoExp(autoExp);
    // For the target, the gain slider picked here is replaced below. Time has no label to check
    // because its text sits on a button.
    QSlider *slider = control == 1 ? p->timeRow().slider : p->gainRow().slider;
    QLabel *label = control == 2 ? p->gainRow().value : nullptr;
    QSignalSpy tgt(p.get(), &KvExpPanel::valueAETgtChanged);
    QSignalSpy time(p.get(), &KvExpPanel::valueExpTimeChanged);
    QSignalSpy gain(p.get(), &KvExpPanel::valueExpGainChanged);
    if (control == 0) {
        // Valid only because every target row uses variant 0; with the other panel this cast would
        // be undefined behaviour.
        auto *n = static_cast<KvNExpPanel *>(p.get());
        slider = n->targetRow().slider;
        label = n->targetRow().value;
    }
    slider->setSliderDown(held);
    // QSlider reports a change only if the value differs from the current one, so 57 must lie in
    // the range and not be the starting value.
    slider->setValue(57);
    // Released before counting, so a second emission on release would fail the held rows, which
    // expect exactly one.
    slider->setSliderDown(false);
    // Same order as the control column: a sent time change must give the counts 0, 1, 0.
    QSignalSpy *const spies[] = {&tgt, &time, &gain};
    for (int i = 0; i < 3; ++i)
        QCOMPARE(spies[i]->count(), i == control && emits ? 1 : 0);
    if (emits)
        QCOMPARE(spies[control]->at(0).at(0).toInt(), 57);
    // The value label follows a move whether or not it was sent.
    // Target in units, gain in hundredths (standard) or tenths (low-light).
    if (label) {
        const char *expected = control == 0 ? "57" : variant == 0 ? "0.57" : "57.0";
        QCOMPARE(label->text(), QLatin1String(expected));
    }
}

void TestExpPanels::autoExposureEnabling()
{
    KvNExpPanel p;
    QSignalSpy ae(&p, &KvExpPanel::stateAEChanged);
    p.expTimeEditable = true;
    p.setAutoExp(true);
    // The repeated call changes nothing and must not emit again; the one signal carries 2 rather
    // than 1 for "on".
    p.setAutoExp(true);
    QCOMPARE(ae.count(), 1);
    QCOMPARE(ae.at(0).at(0).toInt(), 2);
    QVERIFY(p.targetRow().slider->isEnabled());
    QVERIFY(!p.timeRow().slider->isEnabled());
    QVERIFY(!p.timeRow().valueButton->isEnabled());
    QVERIFY(!p.gainRow().slider->isEnabled());
    p.setAutoExp(false);
    QVERIFY(!p.targetRow().slider->isEnabled());
    QVERIFY(p.timeRow().valueButton->isEnabled());
    // Without the capability the time button stays off whatever enableExpTime gets.
    p.expTimeEditable = false;
    // The slider follows enableExpTime alone, while the button also needs expTimeEditable.
    p.enableExpTime(true);
    QVERIFY(p.timeRow().slider->isEnabled());
    QVERIFY(!p.timeRow().valueButton->isEnabled());

    KvLLExpPanel ll;
    QVERIFY(!ll.lowLightBox()->isEnabled());
    QSignalSpy llc(&ll, &KvExpPanel::stateLLCChanged);
    ll.enableLowLightComp(true);
    ll.setLowLightComp(true);
    QCOMPARE(llc.count(), 1);
    QSignalSpy edit(&ll, &KvExpPanel::valueExpTimeEdit);
    QSignalSpy dft(&ll, &KvExpPanel::clickedExpDft);
    // Enabled by hand because a disabled button would swallow the click.
    ll.timeRow().valueButton->setEnabled(true);
    QTest::mouseClick(ll.timeRow().valueButton, Qt::LeftButton);
    QTest::mouseClick(ll.defaultsButton(), Qt::LeftButton);
    QCOMPARE(edit.count(), 1);
    QCOMPARE(dft.count(), 1);
}

// A difference of 1 leaves the slider alone (501 against 500), a difference of 2 moves it (498).
// The later calls pass 0, 0 and the position still stays near 500, so that pair does not shrink
// the range to nothing.
void TestExpPanels::timeSliderTolerance()
{
    KvLLExpPanel p;
    p.setExpTime(500, 0, 900);
    QCOMPARE(p.expTimePosition(), 500);
    p.setExpTime(501, 0, 0);
    QCOMPARE(p.expTimePosition(), 500);
    p.setExpTime(498, 0, 0);
    QCOMPARE(p.expTimePosition(), 498);
}

void TestExpPanels::hideCode()
{
    KvNExpPanel p;
    QSignalSpy spy(&p, &KvExpPanel::expPanelHideStatusChanged);
    p.hideGroupBox();
    p.hideGroupBox();
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(1).at(0).toInt(), 1);
    QCOMPARE(p.iconPath(), QStringLiteral(":/images/exposure.png"));
}

void TestExpPanels::dialogAcceptReject_data()
{
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<bool>("inMs");
    QTest::addColumn<int>("minutes");
    QTest::addColumn<int>("seconds");
    QTest::addColumn<double>("ms");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("time");
    // The limit is inclusive: 1 s + 500.5 ms = 1500500 us. One step of 0.01 ms more gives 1500510
    // and is refused.
    QTest::newRow("exact maximum") << 100 << 1500500 << false << 0 << 1 << 500.5 << true << 1500500;
    QTest::newRow("maximum + 0.01 ms") << 100 << 1500500 << false << 0 << 1 << 500.51 << false << 0;
    // 2.01 ms is 2009.999... as a double: rounding keeps the microsecond.
    QTest::newRow("2.01 ms is the maximum")
        << 100 << 2010 << false << 0 << 0 << 2.01 << true << 2010;
    QTest::newRow("below minimum") << 100 << 2010 << false << 0 << 0 << 0.09 << false << 0;
    // A millisecond camera with an hour's maximum: beyond 32-bit microseconds.
    QTest::newRow("ms camera 60 min")
        << 1 << 3600000 << true << 59 << 59 << 1000.0 << true << 3600000;
    // 40 minutes are 2400000 ms and fit, though as microseconds they would pass 2147483647.
    QTest::newRow("ms camera 40 min") << 1 << 3600000 << true << 40 << 0 << 0.0 << true << 2400000;
    QTest::newRow("us camera 40 min above max")
        << 10 << 2000000000 << false << 40 << 0 << 0.0 << false << 0;
}

void TestExpPanels::dialogAcceptReject()
{
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    QFETCH(bool, inMs);
    QFETCH(int, minutes);
    QFETCH(int, seconds);
    QFETCH(double, ms);
    QFETCH(bool, accepted);
    QFETCH(int, time);
    createI18nMap();
    // The two %s take the limits in order, while %n has to reach the user unchanged.
    i18nMap->insert(QStringLiteral("ids_exptimeoutofrange"), QStringLiteral("Out of %s .. %s %n"));
    QStringList shown;
    KvMessageBox::setTestResponder([&shown](KvMessageBox &box) {
        shown << box.text();
        return int(KvMessageBox::Ok);
    });
    // Opened at the minimum, so a refused entry can be recognised later by time() still returning
    // that value.
    KvExpTimeEditDialog dlg(minimum, minimum, maximum, inMs);
    dlg.show();
    dlg.minutesBox()->setValue(minutes);
    dlg.secondsBox()->setValue(seconds);
    dlg.millisecondsBox()->setValue(ms);
    QTest::mouseClick(dlg.okButton(), Qt::LeftButton);
    QCOMPARE(dlg.result() == QDialog::Accepted, accepted);
    if (accepted) {
        QCOMPARE(dlg.time(), time);
        QVERIFY(shown.isEmpty());
    } else {
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.at(0), QStringLiteral("Out of ") + dlg.minimumText() +
                                  QStringLiteral(" .. ") + dlg.maximumText() +
                                  QStringLiteral(" %n"));
        QVERIFY(dlg.isVisible());
        QCOMPARE(dlg.time(), minimum);
    }
    destroyI18nMap();
}

void TestExpPanels::dialogInitialBoxes_data()
{
    QTest::addColumn<int>("time");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<bool>("inMs");
    QTest::addColumn<QList<bool>>("shown");
    QTest::addColumn<QList<double>>("values");
    // Lists run minutes, seconds, milliseconds; 250 us is 0.25 ms.
    QTest::newRow("under a second")
        << 250 << 900000 << false << QList<bool>{false, false, true} << QList<double>{0, 0, 0.25};
    // 1500500 us leaves 500.5 ms after the second, and the box is expected to hold 500; under a
    // second the fraction is kept.
    QTest::newRow("seconds") << 1500500 << 5000000 << false << QList<bool>{false, true, true}
                             << QList<double>{0, 1, 500};
    QTest::newRow("minutes, ms camera")
        << 125000 << 3600000 << true << QList<bool>{true, true, true} << QList<double>{2, 5, 0};
}

void TestExpPanels::dialogInitialBoxes()
{
    QFETCH(int, time);
    QFETCH(int, maximum);
    QFETCH(bool, inMs);
    QFETCH(QList<bool>, shown);
    QFETCH(QList<double>, values);
    KvExpTimeEditDialog dlg(time, 0, maximum, inMs);
    dlg.show();
    QWidget *const boxes[] = {dlg.minutesBox(), dlg.secondsBox(), dlg.millisecondsBox()};
    // isVisible is false for children of a hidden window, so the dialog has to be shown first.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(boxes[i]->isVisible(), shown.at(i));
    QCOMPARE(double(dlg.minutesBox()->value()), values.at(0));
    QCOMPARE(double(dlg.secondsBox()->value()), values.at(1));
    QCOMPARE(dlg.millisecondsBox()->value(), values.at(2));
    QCOMPARE(dlg.maximumText(), dlg.limitText(maximum));
}

// Supplies main with the application object that widgets need. The moc output is included after it
// because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestExpPanels)
#include "tst_exppanels.moc"
