/*
 * Tests the panels that handle packed sharpening values, bit rate, light level and binning. Each
 * test drives a panel through its setter, which must stay silent for the sharpening, bit rate and
 * light panels, then moves the child controls as a user would and checks what is emitted. The
 * sharpening panel carries three fields in one 32-bit word, so a change to one slider must resend
 * the other two unchanged. The binning panel reports a pair of indexes and does so for each combo
 * box that changes. Its method names are translated through the global text map, which
 * initTestCase() fills before the other slots run.
 */
#include "base/i18n.h"
#include "panels/kvbpspanel.h"
#include "panels/kvhbinningpanel.h"
#include "panels/kvsharppanel.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QtTest>

class TestSharpBpsPanels : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void packing_data();
    void packing();
    void sliderMovesReportPackedValue();
    void sharpSetter_data();
    void sharpSetter();
    void bitRateDisplay_data();
    void bitRateDisplay();
    void lightSource();
    void binningLists();
    void binningReports();
};

// Qt Test calls this once before the other slots. The texts differ from the method names passed in
// by binningLists(), so an untranslated name cannot pass for a translated one.
void TestSharpBpsPanels::initTestCase()
{
    createI18nMap();
    i18nMap->insert(QStringLiteral("ids_skip"), QStringLiteral("Skip it"));
    i18nMap->insert(QStringLiteral("ids_avg"), QStringLiteral("Mean"));
    i18nMap->insert(QStringLiteral("ids_sk"), QStringLiteral("Sum"));
}

void TestSharpBpsPanels::packing_data()
{
    QTest::addColumn<int>("strength");
    QTest::addColumn<int>("radius");
    QTest::addColumn<int>("threshold");
    QTest::addColumn<uint>("packed");
    // Radius 2 sits at bit 16: 2 * 65536 = 0x20000.
    QTest::newRow("default") << 0 << 2 << 0 << uint(0x20000);
    // Threshold from bit 24, radius from bit 16, strength in the low 16 bits.
    QTest::newRow("mixed") << 300 << 5 << 10 << uint(10u << 24 | 5u << 16 | 300u);
    // 255, 10 and 500 are 0xFF, 0x0A and 0x01F4. The threshold reaches the top bit, so the word
    // does not fit a positive int and the column is unsigned.
    QTest::newRow("top bit set") << 500 << 10 << 255 << uint(0xFF0A01F4);
    QTest::newRow("minimum") << 0 << 1 << 0 << uint(0x10000);
}

void TestSharpBpsPanels::packing()
{
    QFETCH(int, strength);
    QFETCH(int, radius);
    QFETCH(int, threshold);
    QFETCH(uint, packed);
    QCOMPARE(KvSharpPanel::pack({strength, radius, threshold}), uint32_t(packed));
    const KvSharpPanel::Fields f = KvSharpPanel::unpack(packed);
    QCOMPARE(f.strength, strength);
    QCOMPARE(f.radius, radius);
    QCOMPARE(f.threshold, threshold);
}

void TestSharpBpsPanels::sliderMovesReportPackedValue()
{
    KvSharpPanel p;
    QCOMPARE(uint32_t(p.packedValue()), KvSharpPanel::DefaultPacked);
    // Limits of 0 leave the ranges as they are. The starting fields are threshold 10, radius 2 and
    // strength 300.
    p.setSharp(int(10u << 24 | 2u << 16 | 300u), 0, 0);
    QSignalSpy spy(&p, &KvSharpPanel::valueSharpChanged);
    p.radiusRow().slider->setValue(5);
    QCOMPARE(spy.count(), 1);
    // Only the radius bits change; threshold 10 and strength 300 go out again with it.
    QCOMPARE(spy.at(0).at(0).toInt(), int(10u << 24 | 5u << 16 | 300u));
    QCOMPARE(p.radiusRow().valueText(), QStringLiteral("5"));
    p.thresholdRow().slider->setValue(200);
    // 200 << 24 is above the largest int, so the signal carries a negative number; the cast back
    // to unsigned restores the bits.
    QCOMPARE(uint32_t(spy.at(1).at(0).toInt()), 200u << 24 | 5u << 16 | 300u);

    QSignalSpy dft(&p, &KvSharpPanel::clickedSharpDft);
    p.defaultsButton()->click();
    QCOMPARE(dft.count(), 1);
    p.setSharpEnabled(false);
    QVERIFY(!p.strengthRow().slider->isEnabled() && !p.defaultsButton()->isEnabled());
}

void TestSharpBpsPanels::sharpSetter_data()
{
    QTest::addColumn<uint>("packed");
    QTest::addColumn<uint>("min");
    QTest::addColumn<uint>("max");
    QTest::addColumn<int>("strength");
    QTest::addColumn<int>("radius");
    QTest::addColumn<int>("threshold");
    QTest::addColumn<int>("strengthMax");
    // Without limits the strength slider keeps its maximum of 500.
    QTest::newRow("defaults, no limits") << uint(0x20000) << 0u << 0u << 0 << 2 << 0 << 500;
    QTest::newRow("strength 400") << uint(2u << 16 | 400u) << 0u << 0u << 400 << 2 << 0 << 500;
    // 0xC8070190 holds threshold 200, radius 7 and strength 400. The limits unpack field by field
    // as well: 0xFF0A01F4 allows 255, 10 and 500.
    QTest::newRow("the camera's limits")
        << uint(0xC8070190) << uint(0x10000) << uint(0xFF0A01F4) << 400 << 7 << 200 << 500;
    // 0x03E8 raises the strength maximum to 1000. A strength of 900 survives only if that limit is
    // applied before the value.
    QTest::newRow("wider strength")
        << uint(3u << 16 | 900u) << uint(0x10000) << uint(0xFF0A03E8) << 900 << 3 << 0 << 1000;
}

void TestSharpBpsPanels::sharpSetter()
{
    QFETCH(uint, packed);
    QFETCH(uint, min);
    QFETCH(uint, max);
    QFETCH(int, strength);
    QFETCH(int, radius);
    QFETCH(int, threshold);
    QFETCH(int, strengthMax);
    KvSharpPanel p;
    QSignalSpy spy(&p, &KvSharpPanel::valueSharpChanged);
    // A word with the top bit set becomes negative here, and packedValue() must still give back
    // the same bits.
    p.setSharp(int(packed), int(min), int(max));
    QCOMPARE(spy.count(), 0);
    QCOMPARE(p.strengthRow().slider->value(), strength);
    QCOMPARE(p.radiusRow().slider->value(), radius);
    QCOMPARE(p.thresholdRow().slider->value(), threshold);
    QCOMPARE(p.strengthRow().slider->maximum(), strengthMax);
    QCOMPARE(p.thresholdRow().valueText(), QString::number(threshold));
    QCOMPARE(uint32_t(p.packedValue()), uint32_t(packed));
}

void TestSharpBpsPanels::bitRateDisplay_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("min");
    QTest::addColumn<int>("max");
    QTest::addColumn<QString>("minText");
    QTest::addColumn<QString>("maxText");
    QTest::addColumn<QString>("valueText");
    QTest::addColumn<int>("userValue");
    QTest::addColumn<QString>("userText");
    // With limits of 500..8000 the texts are in thousands with one decimal, so 500 reads 0.5. With
    // 10..1000 in the next row they stay plain numbers.
    QTest::newRow("thousands") << 4000 << 500 << 8000 << "0.5"
                               << "8.0"
                               << "4.0" << 2500 << "2.5";
    QTest::newRow("plain") << 100 << 10 << 1000 << "10"
                           << "1000"
                           << "100" << 770 << "770";
}

void TestSharpBpsPanels::bitRateDisplay()
{
    QFETCH(int, value);
    QFETCH(int, min);
    QFETCH(int, max);
    QFETCH(QString, minText);
    QFETCH(QString, maxText);
    QFETCH(QString, valueText);
    QFETCH(int, userValue);
    QFETCH(QString, userText);
    KvBpsPanel p;
    QSignalSpy spy(&p, &KvBpsPanel::valueBpsChanged);
    p.setBitRate(value, min, max);
    QCOMPARE(spy.count(), 0);
    QCOMPARE(p.minimumLabel()->text(), minText);
    QCOMPARE(p.maximumLabel()->text(), maxText);
    QCOMPARE(p.valueLabel()->text(), valueText);
    p.slider()->setValue(userValue);
    QCOMPARE(spy.count(), 1);
    // The label is scaled but the signal is not: 2500 shows as 2.5 and is reported as 2500.
    QCOMPARE(spy.at(0).at(0).toInt(), userValue);
    QCOMPARE(p.valueLabel()->text(), userText);
}

void TestSharpBpsPanels::lightSource()
{
    KvLightPanel p;
    QSignalSpy spy(&p, &KvLightPanel::valueLightChanged);
    p.setLightLevel(150, 0, 200);
    QCOMPARE(p.slider()->value(), 150);
    QCOMPARE(p.maximumLabel()->text(), QStringLiteral("200"));
    QCOMPARE(p.valueLabel()->text(), QStringLiteral("150"));
    // Both limits 0 keep the range 0..200 from the call before.
    p.setLightLevel(50, 0, 0);
    QCOMPARE(p.slider()->value(), 50);
    QCOMPARE(p.maximumLabel()->text(), QStringLiteral("200"));
    QCOMPARE(spy.count(), 0);
    p.slider()->setValue(60);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(p.valueLabel()->text(), QStringLiteral("60"));
}

void TestSharpBpsPanels::binningLists()
{
    KvHBinningPanel p;
    for (const char *m : {"Average", "Skip", "Add", "Bin2"})
        p.addMethodItem(QString::fromLatin1(m));
    // An empty name must add no entry, so four items are expected and not five.
    p.addMethodItem(QString());
    QStringList shown;
    for (int i = 0; i < p.methodCombo()->count(); ++i)
        shown << p.methodCombo()->itemText(i);
    // Average, Skip and Add show their translated texts, while Bin2 has none and appears as given.
    // The extra parentheses keep the commas in the braces from splitting the macro arguments.
    QCOMPARE(shown, (QStringList{"Mean", "Skip it", "Sum", "Bin2"}));
    p.addValueItem(QStringLiteral("1x1"));
    p.addValueItem(QString());
    p.addValueItem(QStringLiteral("2x2"));
    QCOMPARE(p.valueCombo()->count(), 2);
    p.clearItems();
    QCOMPARE(p.valueCombo()->count() + p.methodCombo()->count(), 0);
}

void TestSharpBpsPanels::binningReports()
{
    KvHBinningPanel p;
    for (const char *v : {"1x1", "2x2", "3x3"})
        p.addValueItem(QString::fromLatin1(v));
    for (const char *m : {"Skip", "Average"})
        p.addMethodItem(QString::fromLatin1(m));
    // Attached after the lists are filled, because the first item added to an empty combo box
    // moves its index from -1 to 0.
    QSignalSpy spy(&p, &KvHBinningPanel::curHBinningChanged);
    p.clearSelection();
    // The two combo boxes are cleared one after the other and each change reports the pair (value,
    // method), so the first report still holds the old method index 0.
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(0), (QList<QVariant>{-1, 0}));
    QCOMPARE(spy.at(1), (QList<QVariant>{-1, -1}));
    spy.clear();
    p.setHBinning(2, 1);
    QCOMPARE(spy.count(), 2);
    // The value index is set first, so a receiver briefly sees 2 with no method before the
    // complete pair (2, 1) follows.
    QCOMPARE(spy.at(0), (QList<QVariant>{2, -1}));
    QCOMPARE(spy.at(1), (QList<QVariant>{2, 1}));
    p.valueCombo()->setCurrentIndex(0);
    // The spy was not cleared after setHBinning(), so this user change is the third entry; it
    // carries the method index that is still selected.
    QCOMPARE(spy.at(2), (QList<QVariant>{0, 1}));
}

QTEST_MAIN(TestSharpBpsPanels)
#include "tst_sharpbpspanels.moc"
