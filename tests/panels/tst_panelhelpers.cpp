/*
 * Tests the small helpers the settings panels share: time and number texts, setters that move a
 * control without emitting signals, the grid row and end-labelled slider builders, and the step
 * button. Where a slot has a partner ending in _data, Qt Test calls the partner first and then
 * runs the slot once per row, with QFETCH reading the columns by name. The setter tests attach
 * signal spies after the starting state is in place, so a count covers just the calls under test.
 * The widget tests build real widgets and read positions, texts and visibility back from them.
 */
#include "base/i18n.h"
#include "panels/endlabelledslider.h"
#include "panels/kvstepbutton.h"
#include "panels/panelformat.h"
#include "panels/silentsetters.h"
#include "panels/sliderrow.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QtTest>

class TestPanelHelpers : public QObject
{
    Q_OBJECT
private slots:
    void exposureTime_data();
    void exposureTime();
    void exposureLimit_data();
    void exposureLimit();
    void numberTexts();
    void bitsTextFillsOnlyItsPlaceholder_data();
    void bitsTextFillsOnlyItsPlaceholder();
    void sliderSetterRangeFirstAndSilent_data();
    void sliderSetterRangeFirstAndSilent();
    void comboAndButtonSetters();
    void sliderRowLayout();
    void endLabelledSliderStyles();
    void stepButton();
};

void TestPanelHelpers::exposureTime_data()
{
    QTest::addColumn<quint64>("us");
    QTest::addColumn<QString>("text");
    // 90250000 us is 90.25 s, which splits into 1 min, 30 s and 250 ms.
    QTest::newRow("minutes") << quint64(90250000) << "01m30s250.00ms";
    // Once minutes appear the odd microseconds are cut: the 777 us left after 250 ms would
    // otherwise show as 250.78ms.
    QTest::newRow("minutes drop us") << quint64(65250777) << "01m05s250.00ms";
    QTest::newRow("ms with us") << quint64(10500) << "10.50ms";
    // Below a minute the seconds are not split off, so 1500250 us stays 1500.25ms.
    QTest::newRow("seconds as ms") << quint64(1500250) << "1500.25ms";
    QTest::newRow("zero") << quint64(0) << "0.00ms";
    // 4320000000 is above 4294967295, so a 32-bit count would wrap. It is 4320 s, or 72 min, and
    // the zero milliseconds are not padded.
    QTest::newRow("beyond 32 bits") << quint64(4320000000ULL) << "72m00s0.00ms";
}

void TestPanelHelpers::exposureTime()
{
    QFETCH(quint64, us);
    QFETCH(QString, text);
    QCOMPARE(exposureTimeText(us), text);
}

void TestPanelHelpers::exposureLimit_data()
{
    QTest::addColumn<quint64>("us");
    QTest::addColumn<QString>("text");
    QTest::newRow("100 us") << quint64(100) << "0.10ms";
    // Whole milliseconds lose their decimals, while the 100 us row above keeps two of them.
    QTest::newRow("10 ms") << quint64(10000) << "10ms";
    QTest::newRow("5 s") << quint64(5000000) << "05s00ms";
    // The limit text splits off seconds already below a minute, unlike exposureTimeText: 1 s and
    // 500.5 ms.
    QTest::newRow("1.5005 s") << quint64(1500500) << "01s500.50ms";
    QTest::newRow("2 m 5 s") << quint64(125000000) << "02m05s00ms";
    QTest::newRow("60 min") << quint64(3600000000ULL) << "60m00s00ms";
}

void TestPanelHelpers::exposureLimit()
{
    QFETCH(quint64, us);
    QFETCH(QString, text);
    QCOMPARE(exposureLimitText(us), text);
}

void TestPanelHelpers::numberTexts()
{
    // The first argument counts hundredths and the second sets the decimals, so 150 with one
    // decimal is 1.5.
    QCOMPARE(hundredthsText(150, 1), QStringLiteral("1.5"));
    QCOMPARE(hundredthsText(250, 2), QStringLiteral("2.50"));
    // With no decimals the result carries a leading space, which is part of the expected text.
    QCOMPARE(hundredthsText(5, 0), QStringLiteral(" 0"));
    // fixedText does not scale: 100 stays 100 and just gains the decimal.
    QCOMPARE(fixedText(100, 1), QStringLiteral("100.0"));
}

void TestPanelHelpers::bitsTextFillsOnlyItsPlaceholder_data()
{
    QTest::addColumn<QString>("translation");
    QTest::addColumn<QString>("text");
    QTest::newRow("plain") << "%d bits"
                           << "12 bits";
    // A printf-style call would treat %s and %n as conversions without arguments, so %d alone may
    // be replaced and the rest must come through as typed.
    QTest::newRow("stray conversions") << "%d bits %s %n"
                                       << "12 bits %s %n";
    QTest::newRow("no placeholder") << "bits"
                                    << "bits";
}

void TestPanelHelpers::bitsTextFillsOnlyItsPlaceholder()
{
    QFETCH(QString, translation);
    QFETCH(QString, text);
    // bitsText takes its pattern from the global map, so the map has to exist and hold ids_bits
    // before the call.
    createI18nMap();
    i18nMap->insert(QStringLiteral("ids_bits"), translation);
    QCOMPARE(bitsText(12), text);
    destroyI18nMap();
}

void TestPanelHelpers::sliderSetterRangeFirstAndSilent_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("min");
    QTest::addColumn<int>("max");
    QTest::addColumn<int>("tolerance");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("rangeMax");
    // Starting from 0..99 at 40.
    QTest::newRow("value beyond old range") << 300 << 100 << 1600 << 0 << 300 << 1600;
    // 7 lies below the new minimum of 20, so the slider ends at 20.
    QTest::newRow("value below new min") << 7 << 20 << 50 << 0 << 20 << 50;
    // A min and max of 0 mean that no range was given: 0..99 stays and 77 fits into it.
    QTest::newRow("no range keeps range") << 77 << 0 << 0 << 0 << 77 << 99;
    QTest::newRow("no range clamps") << 150 << 0 << 0 << 0 << 99 << 99;
    // With a tolerance of 1, a value one step from 40 leaves the slider alone; 42 in the next row
    // is two steps away and moves it.
    QTest::newRow("within tolerance stays") << 41 << 0 << 0 << 1 << 40 << 99;
    QTest::newRow("beyond tolerance moves") << 42 << 0 << 0 << 1 << 42 << 99;
    // 500 is held only because the range grows to 900 before the value is set.
    QTest::newRow("tolerance with new range") << 500 << 0 << 900 << 1 << 500 << 900;
}

void TestPanelHelpers::sliderSetterRangeFirstAndSilent()
{
    QFETCH(int, value);
    QFETCH(int, min);
    QFETCH(int, max);
    QFETCH(int, tolerance);
    QFETCH(int, position);
    QFETCH(int, rangeMax);
    QSlider s;
    // QSlider starts with the range 0..99, so 40 is accepted as it is.
    s.setValue(40);
    QSignalSpy values(&s, &QSlider::valueChanged);
    QSignalSpy ranges(&s, &QSlider::rangeChanged);
    // Rows with tolerance 0 use the shorter call, so both ways of calling the setter are covered.
    const int got = tolerance ? setSliderSilently(&s, value, min, max, tolerance)
                              : setSliderSilently(&s, value, min, max);
    // The return value is the position reached, not the one asked for: 7 with the range 20..50
    // returns 20.
    QCOMPARE(got, position);
    QCOMPARE(s.value(), position);
    QCOMPARE(s.maximum(), rangeMax);
    QCOMPARE(values.count(), 0);
    QCOMPARE(ranges.count(), 0);
    QVERIFY(!s.signalsBlocked());
}

void TestPanelHelpers::comboAndButtonSetters()
{
    QComboBox c;
    // Qt 5 also has a QString version of this signal, so the int one must be named.
    QSignalSpy spy(&c, qOverload<int>(&QComboBox::currentIndexChanged));
    // Adding the first item to an empty combo box moves its index from -1 to 0, which would emit
    // if signals were not blocked.
    appendSilently(&c, QStringLiteral("a"), 5);
    appendSilently(&c, QStringLiteral("b"), 7);
    QCOMPARE(spy.count(), 0);
    QCOMPARE(c.itemData(1).toInt(), 7);
    setComboIndex(&c, 1, true);
    QCOMPARE(c.currentIndex(), 1);
    QCOMPARE(spy.count(), 0);
    // With false the change is announced. Setting index 0 again changes nothing, so the count
    // stays at 1.
    setComboIndex(&c, 0, false);
    QCOMPARE(spy.count(), 1);
    setComboIndex(&c, 0, false);
    QCOMPARE(spy.count(), 1);
    // A blocked state set by the caller survives.
    c.blockSignals(true);
    setComboIndex(&c, 1, true);
    QVERIFY(c.signalsBlocked());
    c.blockSignals(false);

    QPushButton b;
    b.setCheckable(true);
    QSignalSpy toggled(&b, &QPushButton::toggled);
    setCheckedSilently(&b, true);
    QVERIFY(b.isChecked());
    QCOMPARE(toggled.count(), 0);
}

void TestPanelHelpers::sliderRowLayout()
{
    QWidget w;
    auto *grid = new QGridLayout(&w);
    SliderRowSpec spec;
    spec.min = 16;
    spec.max = 220;
    spec.position = 120;
    spec.valueText = QStringLiteral("120");
    SliderRow r = addSliderRow(grid, 2, QStringLiteral("Target"), spec);
    // The same spec is reused with a button in place of the label, so value is null in t and the
    // text calls go to valueButton.
    spec.valueButton = true;
    spec.valueText = QStringLiteral("10ms");
    SliderRow t = addSliderRow(grid, 4, QStringLiteral("Time"), spec);
    int row, col, rs, cs;
    // A slider row takes two grid rows: caption and value in row 2, the slider below in row 3
    // across all 8 columns. The second slider row therefore starts at 4.
    grid->getItemPosition(grid->indexOf(r.value), &row, &col, &rs, &cs);
    QCOMPARE(QPoint(col, row), QPoint(7, 2));
    grid->getItemPosition(grid->indexOf(r.slider), &row, &col, &rs, &cs);
    QCOMPARE(QPoint(col, row), QPoint(0, 3));
    QCOMPARE(cs, 8);
    QCOMPARE(r.slider->value(), 120);
    QVERIFY(!t.value);
    QCOMPARE(t.valueText(), QStringLiteral("10ms"));
    t.setValueText(QStringLiteral("5ms"));
    QCOMPARE(t.valueButton->text(), QStringLiteral("5ms"));
    w.show();
    r.setVisible(false);
    QVERIFY(!r.slider->isVisibleTo(&w) && !r.caption->isVisibleTo(&w) && !r.value->isVisibleTo(&w));
}

void TestPanelHelpers::endLabelledSliderStyles()
{
    const EndLabelledSlider a =
        makeEndLabelledSlider(EndLabelStyle::ValueAbove, "0", "31", {0, 31, 7});
    QCOMPARE(a.value->text(), QStringLiteral("7"));
    QCOMPARE(a.layout->count(), 3); // value row, end row, slider
    const EndLabelledSlider b =
        makeEndLabelledSlider(EndLabelStyle::ValueBetween, "off", "high", {});
    QCOMPARE(b.layout->count(), 2);
    QCOMPARE(b.slider->maximum(), 99);
    const EndLabelledSlider c =
        makeEndLabelledSlider(EndLabelStyle::NoValue, "off", "high", {0, 5, 0});
    QVERIFY(!c.value);
    // The layouts come back without a parent. Setting each on a temporary widget hands it over
    // together with its widgets, and all are freed when that widget goes.
    for (auto *l : {a.layout, b.layout, c.layout}) {
        QWidget w;
        w.setLayout(l);
    }
}

void TestPanelHelpers::stepButton()
{
    KvStepButton plain(QStringLiteral("+"), 10);
    QSignalSpy steps(&plain, &KvStepButton::stepped);
    QTest::mouseClick(&plain, Qt::LeftButton);
    QCOMPARE(steps.count(), 1);
    QCOMPARE(steps.at(0).at(0).toInt(), 10);
    QVERIFY(!plain.isRepeating());

    // The third argument turns on repeating while the button is held; the button above has none
    // and does not repeat.
    KvStepButton rep(QStringLiteral("-"), -1, 100);
    QSignalSpy r(&rep, &KvStepButton::stepped);
    QTest::mousePress(&rep, Qt::LeftButton);
    QVERIFY(rep.isRepeating());
    // Calling the tick directly keeps the count independent of how fast the test runs.
    rep.repeatTick();
    rep.repeatTick();
    QTest::mouseRelease(&rep, Qt::LeftButton);
    QVERIFY(!rep.isRepeating());
    // Two repeats and the click itself.
    QCOMPARE(r.count(), 3);
    QCOMPARE(r.at(2).at(0).toInt(), -1);
}

QTEST_MAIN(TestPanelHelpers)
#include "tst_panelhelpers.moc"
