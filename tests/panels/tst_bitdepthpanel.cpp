/*
 * Checks the panel that offers a low and a high bit depth as radios, or a combo of pixel format
 * names in their place. The tests share one translation map, created before the first test and
 * destroyed after the last, so that radio texts can be compared. A setBitdepth call must change
 * the widgets silently, while a click is reported once.
 */
#include "base/i18n.h"
#include "panels/kvbitdepthpanel.h"

#include <QComboBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QSignalSpy>
#include <QtTest>

class TestBitdepthPanel : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        createI18nMap();
        // The text has both a placeholder and a bare percent sign, so putting in the number must
        // leave "100%" intact: 12 gives "12-bit 100%".
        i18nMap->insert(QStringLiteral("ids_bits"), QStringLiteral("%d-bit 100%"));
    }
    void cleanupTestCase() { destroyI18nMap(); }
    void setBitdepth_data();
    void setBitdepth();
    void clicksEmitOnce();
    void pixelFormats();
};

void TestBitdepthPanel::setBitdepth_data()
{
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("highText");
    QTest::addColumn<bool>("highEnabled");
    QTest::addColumn<int>("checked"); // 0 low, 1 high
    QTest::addColumn<bool>("contentEnabled");
    QTest::newRow("12 high") << 12 << 1 << "12-bit 100%" << true << 1 << true;
    // With a maximum of 8 there is no higher depth to choose, so the high radio is disabled and
    // reads 16-bit.
    QTest::newRow("8 low") << 8 << 0 << "16-bit 100%" << false << 0 << true;
    QTest::newRow("14 low") << 14 << 0 << "14-bit 100%" << true << 0 << true;
    QTest::newRow("odd maximum keeps radios") << 11 << 1 << "16-bit 100%" << true << 1 << true;
    // The -1 means that neither radio is checked by the test, since the whole group box is
    // disabled.
    QTest::newRow("value 2 greys out") << 12 << 2 << "12-bit 100%" << true << -1 << false;
}

void TestBitdepthPanel::setBitdepth()
{
    QFETCH(int, maximum);
    QFETCH(int, value);
    QFETCH(QString, highText);
    QFETCH(bool, highEnabled);
    QFETCH(int, checked);
    QFETCH(bool, contentEnabled);
    KvBitdepthPanel p;
    QCOMPARE(p.lowRadio()->text(), QStringLiteral("8-bit 100%"));
    QSignalSpy spy(&p, &KvBitdepthPanel::clickedBitdepth);
    p.setBitdepth(maximum, value, true);
    QCOMPARE(spy.count(), 0);
    QCOMPARE(p.highRadio()->text(), highText);
    // isEnabledTo leaves out the state of the group box itself, so the radio's own flag can be
    // read even when the box is greyed out.
    QCOMPARE(p.highRadio()->isEnabledTo(p.groupBox()), highEnabled);
    QVERIFY(p.lowRadio()->isEnabledTo(p.groupBox()));
    if (checked >= 0) {
        QCOMPARE(p.lowRadio()->isChecked(), checked == 0);
        QCOMPARE(p.highRadio()->isChecked(), checked == 1);
    }
    QCOMPARE(p.groupBox()->isEnabled(), contentEnabled);
}

void TestBitdepthPanel::clicksEmitOnce()
{
    KvBitdepthPanel p;
    p.setBitdepth(12, 0, true);
    QSignalSpy spy(&p, &KvBitdepthPanel::clickedBitdepth);
    // The low radio is checked at this point, so the click toggles both radios, yet only one
    // report may come out.
    p.highRadio()->click();
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), 1);
    QCOMPARE(spy.at(0).at(1).toBool(), true);
    p.lowRadio()->click();
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(1).at(0).toInt(), 0);
}

void TestBitdepthPanel::pixelFormats()
{
    KvBitdepthPanel p;
    p.show();
    QSignalSpy ask(&p, &KvBitdepthPanel::showPixelFormatName);
    // The camera answers the request with its names.
    connect(&p, &KvBitdepthPanel::showPixelFormatName, &p, [&p] {
        p.pixelFormatCombo()->addItems({QStringLiteral("RAW8"), QStringLiteral("RAW12")});
    });
    p.showPixelFormats();
    // Each request makes the lambda add two names. A final count of 2, not 4, means the old names
    // are gone before the second answer arrives.
    p.showPixelFormats();
    QCOMPARE(ask.count(), 2);
    QCOMPARE(p.pixelFormatCombo()->count(), 2);
    QVERIFY(p.pixelFormatCombo()->isVisible());
    QVERIFY(!p.lowRadio()->isVisible());
    p.showBitdepthRadios();
    QVERIFY(!p.pixelFormatCombo()->isVisible());
    QVERIFY(p.highRadio()->isVisible());
}

QTEST_MAIN(TestBitdepthPanel)
#include "tst_bitdepthpanel.moc"
