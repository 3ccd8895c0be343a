/*
 * Checks the white-balance panels through their shared KvWBPanel interface, then the rules
 * particular to single variants. A factory turns a number into a panel, and two tables of member
 * pointers give the signal and setter of a channel, so one data-driven test can serve all five
 * variants. The other tests follow how mode choices, enable calls and values set from outside
 * decide which sliders and buttons are usable. Signal counts separate user input from values that
 * are merely displayed, a distinction the automatic panel's setter does not make.
 */
#include "panels/kvwbpanel.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSlider>
#include <QtTest>

#include <memory>

namespace {
// Variants 2 and 3 are the same class built with mode 0 and mode 1. Any number outside 0 to 3
// gives the ROI panel, which the tests request as 4. The caller owns the result.
std::unique_ptr<KvWBPanel> makeWb(int variant)
{
    switch (variant) {
    case 0:
        return std::make_unique<KvTWBPanel>();
    case 1:
        return std::make_unique<KvAWBPanel>();
    case 2:
        return std::make_unique<KvRGBWBPanel>(nullptr, 0);
    case 3:
        return std::make_unique<KvRGBWBPanel>(nullptr, 1);
    default:
        return std::make_unique<KvROIWBPanel>();
    }
}
using Signal = void (KvWBPanel::*)(int);
// Indexed by the numeric value of KvWBPanel::Channel, so the entries must stay in the enum's
// order. The loop in channels() runs to ChannelCount, so a new channel needs an entry here too, or
// the lookup reads past the end.
const Signal channelSignal[] = {&KvWBPanel::valueWBTempChanged, &KvWBPanel::valueWBTintChanged,
                                &KvWBPanel::valueWBRChanged, &KvWBPanel::valueWBGChanged,
                                &KvWBPanel::valueWBBChanged};
using Setter = void (KvWBPanel::*)(int, int, int);
// Must keep the same order as channelSignal, because one index selects from both tables.
const Setter channelSetter[] = {&KvWBPanel::setWBTemp, &KvWBPanel::setWBTint, &KvWBPanel::setWBRed,
                                &KvWBPanel::setWBGreen, &KvWBPanel::setWBBlue};
// A radio button reacts only to presses on its indicator and text. The default click position is
// the centre of the widget, which can miss both when a layout stretches the button, so this aims
// near the left edge at half height.
void clickIndicator(QAbstractButton *b)
{
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(4, b->height() / 2));
}
} // namespace

class TestWbPanels : public QObject
{
    Q_OBJECT
private slots:
    void channels_data();
    void channels();
    void rgbModeOneEnabling();
    void rgbModeZeroIsNotManual();
    void roiRadios();
    void autoPanel();
    void buttonsAndHideCode();
};

void TestWbPanels::channels_data()
{
    QTest::addColumn<int>("variant");
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("start");
    QTest::addColumn<bool>("visible");
    QTest::newRow("T temp") << 0 << int(KvWBPanel::Temp) << 6503 << true;
    QTest::newRow("T tint") << 0 << int(KvWBPanel::Tint) << 1000 << true;
    QTest::newRow("A temp") << 1 << int(KvWBPanel::Temp) << 6503 << true;
    QTest::newRow("RGB0 red") << 2 << int(KvWBPanel::Red) << -101 << true;
    QTest::newRow("RGB0 green") << 2 << int(KvWBPanel::Green) << -112 << true;
    QTest::newRow("RGB1 blue") << 3 << int(KvWBPanel::Blue) << -95 << true;
    // A hidden row still has a working slider: it holds its start value, takes camera values and
    // emits when moved, and only its visibility differs.
    QTest::newRow("RGB1 hidden green") << 3 << int(KvWBPanel::Green) << -112 << false;
    QTest::newRow("ROI green") << 4 << int(KvWBPanel::Green) << -112 << true;
}

// For "T temp" the slider starts at 6503, the setter shows 6510 with no signal, and the user's
// move to 6505 gives exactly one signal carrying 6505. The offsets differ because a slider reports
// only a real change of value.
void TestWbPanels::channels()
{
    QFETCH(int, variant);
    QFETCH(int, channel);
    QFETCH(int, start);
    QFETCH(bool, visible);
    auto p = makeWb(variant);
    p->show();
    const auto c = KvWBPanel::Channel(channel);
    const SliderRow &r = p->row(c);
    // A failed QVERIFY leaves the test here, before the null slider would be dereferenced.
    QVERIFY(r.slider);
    QCOMPARE(r.slider->value(), start);
    QCOMPARE(r.value->text(), QString::number(start));
    QCOMPARE(r.slider->isVisible(), visible);
    QSignalSpy spy(p.get(), channelSignal[channel]);
    // A camera value is shown without travelling back.
    (p.get()->*channelSetter[channel])(start + 7, 0, 0);
    QCOMPARE(spy.count(), 0);
    QCOMPARE(r.value->text(), QString::number(start + 7));
    // A user's move is sent once and shown.
    r.slider->setValue(start + 2);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), start + 2);
    QCOMPARE(r.value->text(), QString::number(start + 2));
    // Other channels of the variant are silent.
    for (int other = 0; other < KvWBPanel::ChannelCount; ++other) {
        if (other == channel)
            continue;
        // The signals belong to the base class, so a spy can attach whether or not this variant
        // has a row for the channel.
        QSignalSpy o(p.get(), channelSignal[other]);
        r.slider->setValue(start + 3);
        QCOMPARE(o.count(), 0);
    }
}

void TestWbPanels::rgbModeOneEnabling()
{
    KvRGBWBPanel p(nullptr, 1);
    p.show();
    QVERIFY(QTest::qWaitForWindowExposed(&p));
    QVERIFY(!p.modeRadio(2)->isVisible());
    p.enableWBRed(true);
    // The enable request has no effect until manual mode is chosen.
    QVERIFY(!p.row(KvWBPanel::Red).slider->isEnabled());
    p.enableWBButtons(true);
    QVERIFY(!p.whiteBalanceButton()->isEnabled()); // one-push only with ROI chosen
    QSignalSpy mode(&p, &KvWBPanel::wbMode);
    clickIndicator(p.modeRadio(1));
    QCOMPARE(mode.count(), 1);
    // Radio ids and reported modes are crossed: radio 1 sends 0, and radio 0, clicked further
    // down, sends 1.
    QCOMPARE(mode.at(0).at(0).toInt(), 0);
    // Choosing manual does not replay the earlier enable request; the slider becomes usable only
    // after enableWBRed is called again.
    QVERIFY(!p.row(KvWBPanel::Red).slider->isEnabled());
    QVERIFY(p.isManualWB());
    p.enableWBRed(true);
    QVERIFY(p.row(KvWBPanel::Red).slider->isEnabled());
    clickIndicator(p.modeRadio(0));
    QCOMPARE(mode.at(1).at(0).toInt(), 1);
    // Setting the mode from outside selects ROI without a third wbMode signal, and the one-push
    // button can then be enabled.
    p.setWBMode(2);
    QCOMPARE(mode.count(), 2);
    p.enableWBOnePush(true);
    QVERIFY(p.whiteBalanceButton()->isEnabled());
}

void TestWbPanels::rgbModeZeroIsNotManual()
{
    KvRGBWBPanel p(nullptr, 0);
    p.show();
    // With mode 0 there is no mode choice to gate the controls: the panel does not count as
    // manual, yet the sliders and the one-push button follow their enable calls directly.
    QVERIFY(!p.isManualWB());
    QVERIFY(p.isWBRectActive());
    p.enableWBRed(true);
    p.enableWBOnePush(true);
    QVERIFY(p.row(KvWBPanel::Red).slider->isEnabled());
    QVERIFY(p.whiteBalanceButton()->isEnabled());
    for (int id = 0; id < 3; ++id)
        QVERIFY(!p.modeRadio(id)->isVisible());
}

void TestWbPanels::roiRadios()
{
    KvROIWBPanel p;
    p.show();
    QVERIFY(QTest::qWaitForWindowExposed(&p));
    for (int s = 0; s < 3; ++s)
        QVERIFY(!p.modeRadio(s)->isChecked());
    QSignalSpy state(&p, &KvWBPanel::stateAutoWBChanged);
    clickIndicator(p.modeRadio(2));
    QVERIFY(p.isWBRectActive());
    QVERIFY(!p.row(KvWBPanel::Green).slider->isEnabled());
    clickIndicator(p.modeRadio(0));
    QVERIFY(p.isManualWB());
    QVERIFY(p.row(KvWBPanel::Blue).slider->isEnabled());
    clickIndicator(p.modeRadio(1));
    QList<int> states;
    for (const auto &a : state)
        states << a.at(0).toInt();
    // Here the reported state equals the radio's id, unlike the crossed values of the RGB panel.
    QCOMPARE(states, (QList<int>{2, 0, 1}));
    // Set by the camera: no signal.
    p.setAutoWB(2);
    QCOMPARE(state.count(), 3);
    QVERIFY(p.modeRadio(2)->isChecked() && !p.modeRadio(1)->isChecked());
}

void TestWbPanels::autoPanel()
{
    KvAWBPanel p;
    QVERIFY(!p.autoBox()->isEnabled());
    QSignalSpy state(&p, &KvWBPanel::stateAutoWBChanged);
    p.enableAutoWB(true);
    p.autoBox()->setChecked(true);
    p.autoBox()->setCheckState(Qt::PartiallyChecked);
    p.autoBox()->setChecked(false);
    QList<int> states;
    for (const auto &a : state)
        states << a.at(0).toInt();
    // A partially checked box is reported as 1, just like a checked one, so the three changes give
    // 1, 1, 0.
    QCOMPARE(states, (QList<int>{1, 1, 0}));
    // Set by the control panel: a real change is reported like the user's.
    state.clear();
    p.setAutoWB(1);
    QVERIFY(p.isAutoWB());
    QVERIFY(!p.row(KvWBPanel::Temp).slider->isEnabled());
    // Repeating the current state is not reported, so the three setAutoWB calls give two signals.
    p.setAutoWB(1);
    p.setAutoWB(0);
    QVERIFY(!p.isAutoWB());
    QVERIFY(p.row(KvWBPanel::Temp).slider->isEnabled());
    QCOMPARE(state.count(), 2);
    QCOMPARE(state.at(0).at(0).toInt(), 1);
    QCOMPARE(state.at(1).at(0).toInt(), 0);
    QCOMPARE(p.wbTintPosition(), 0); // no tint in this variant
}

void TestWbPanels::buttonsAndHideCode()
{
    for (int v = 0; v < 5; ++v) {
        auto p = makeWb(v);
        QSignalSpy hide(p.get(), &KvWBPanel::wbPanelHideStatusChanged);
        QSignalSpy dft(p.get(), &KvWBPanel::clickedWBDft);
        QSignalSpy wb(p.get(), &KvWBPanel::clickedWB);
        p->hideGroupBox();
        QCOMPARE(hide.count(), 1);
        QCOMPARE(hide.at(0).at(0).toInt(), 2);
        p->defaultsButton()->click();
        QCOMPARE(dft.count(), 1);
        // The button pointer can be null, since a variant need not offer one-push white balance.
        if (p->whiteBalanceButton()) {
            p->whiteBalanceButton()->click();
            QCOMPARE(wb.count(), 1);
        }
        QCOMPARE(p->iconPath(), QStringLiteral(":/images/wb.png"));
    }
}

QTEST_MAIN(TestWbPanels)
#include "tst_wbpanels.moc"
