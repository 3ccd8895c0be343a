/*
 * Drives a KvMiscPanel the way a user and a camera would, through its widgets and its setters, and
 * counts the signals that come out. Each test builds its own panel, so no state passes from one to
 * the next, and attaches a QSignalSpy before the action it measures. The second constructor
 * argument picks the variant: true leaves sharpness out, false includes it. Silent setter calls
 * have to leave the spy empty, while an ordinary change of index has to report the new index once.
 */
#include "panels/kvmiscpanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QtTest>

class TestKvMiscPanel : public QObject
{
    Q_OBJECT
private slots:
    void variantWithoutSharpness();
    void checkBoxes();
    void comboSetters_data();
    void comboSetters();
    void shutterFillIsSilent();
    void denoiseMove();
};

void TestKvMiscPanel::variantWithoutSharpness()
{
    KvMiscPanel p(nullptr, true);
    // isVisible() is false for every child of a window that was not shown, so without this call
    // the slider check below would pass for either variant.
    p.show();
    QVERIFY(!p.hasSharpness());
    QVERIFY(!p.sharpnessRow().slider->isVisible());
    QSignalSpy sharp(&p, &KvMiscPanel::valueSharpnessChanged);
    p.setSharpness(40, 0, 100);
    QCOMPARE(p.sharpnessRow().slider->value(), 0);
    // Moves the slider itself, past the setter, to show that its movement is not forwarded in this
    // variant either.
    p.sharpnessRow().slider->setValue(12);
    QCOMPARE(sharp.count(), 0);

    // The same move on the other variant is the control: one signal and the text "12" show that
    // the zero above comes from the variant.
    KvMiscPanel first(nullptr, false);
    QSignalSpy firstSharp(&first, &KvMiscPanel::valueSharpnessChanged);
    first.sharpnessRow().slider->setValue(12);
    QCOMPARE(firstSharp.count(), 1);
    QCOMPARE(first.sharpnessRow().valueText(), QStringLiteral("12"));
}

void TestKvMiscPanel::checkBoxes()
{
    KvMiscPanel p(nullptr, false);
    QSignalSpy anti(&p, &KvMiscPanel::setAntiShutter);
    QSignalSpy low(&p, &KvMiscPanel::enableLowNoise);
    QSignalSpy dft(&p, &KvMiscPanel::clickedMiscDefault);
    p.antiShutterBox()->click();
    p.antiShutterBox()->click();
    p.lowNoiseBox()->click();
    p.lowNoiseBox()->click();
    p.defaultsButton()->click();
    QCOMPARE(anti.count(), 2);
    // The two boxes use different numbers for "on": anti-shutter reports 2, the value of
    // Qt::Checked, and low noise reports 1. Both report 0 for "off".
    QCOMPARE(anti.at(0).at(0).toInt(), 2);
    QCOMPARE(anti.at(1).at(0).toInt(), 0);
    QCOMPARE(low.count(), 2);
    QCOMPARE(low.at(0).at(0).toInt(), 1);
    QCOMPARE(low.at(1).at(0).toInt(), 0);
    QCOMPARE(dft.count(), 1);
}

void TestKvMiscPanel::comboSetters_data()
{
    QTest::addColumn<bool>("toneMapping");
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("silent");
    QTest::addColumn<int>("emissions");
    QTest::newRow("debayer silent") << false << 2 << true << 0;
    QTest::newRow("debayer event") << false << 2 << false << 1;
    // Index 0 is already current in a new panel, so nothing changes and no signal is due although
    // the call is not silent.
    QTest::newRow("debayer unchanged") << false << 0 << false << 0;
    QTest::newRow("tone mapping silent") << true << 1 << true << 0;
    QTest::newRow("tone mapping event") << true << 1 << false << 1;
}

void TestKvMiscPanel::comboSetters()
{
    QFETCH(bool, toneMapping);
    QFETCH(int, index);
    QFETCH(bool, silent);
    QFETCH(int, emissions);
    KvMiscPanel p(nullptr, false);
    QComboBox *combo = toneMapping ? p.toneMappingCombo() : p.debayerCombo();
    QSignalSpy spy(&p, toneMapping ? &KvMiscPanel::ToneMappingCbbIndexChanged
                                   : &KvMiscPanel::DebayerCbbIndexChanged);
    if (toneMapping)
        p.setToneMapping(index, silent);
    else
        p.setDebayer(index, silent);
    QCOMPARE(combo->currentIndex(), index);
    QCOMPARE(spy.count(), emissions);
    // The argument can be read only where a signal was expected; the spy of a silent row is empty.
    if (emissions)
        QCOMPARE(spy.at(0).at(0).toInt(), index);
    // A block left on the combo after a silent call would also swallow the user's later choices.
    QVERIFY(!combo->signalsBlocked());
}

void TestKvMiscPanel::shutterFillIsSilent()
{
    // Refilling on every camera open used to send -1 and then 0 to the device.
    KvMiscPanel p(nullptr, false);
    // Attached before the first fill, because a QComboBox changes its index from -1 to 0 on the
    // first item and back to -1 when cleared.
    QSignalSpy spy(&p, &KvMiscPanel::ShutterCbbIndexChanged);
    p.addShutterItem(QStringLiteral("Rolling"));
    p.addShutterItem(QStringLiteral("Global reset"));
    p.setShutter(1, true);
    p.clearShutterItems();
    p.addShutterItem(QStringLiteral("Rolling"));
    p.addShutterItem(QStringLiteral("Global reset"));
    p.setShutter(1, true);
    QCOMPARE(spy.count(), 0);
    QCOMPARE(p.shutterCombo()->currentIndex(), 1);
    QVERIFY(!p.shutterCombo()->signalsBlocked());
    // A camera event and a user choice still report.
    p.setShutter(0);
    // The index goes 1, 0, 1, so both steps are real changes; a combo does not report an index it
    // already has.
    p.shutterCombo()->setCurrentIndex(1);
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(0).at(0).toInt(), 0);
    QCOMPARE(spy.at(1).at(0).toInt(), 1);
}

void TestKvMiscPanel::denoiseMove()
{
    KvMiscPanel p(nullptr, true);
    QSignalSpy spy(&p, &KvMiscPanel::valueDenoiseChanged);
    p.denoiseRow().slider->setValue(7);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), 7);
    QCOMPARE(p.denoiseRow().valueText(), QStringLiteral("7"));
    p.setDenoiseEnabled(false);
    QVERIFY(!p.denoiseRow().slider->isEnabled());
}

QTEST_MAIN(TestKvMiscPanel)
#include "tst_kvmiscpanel.moc"
