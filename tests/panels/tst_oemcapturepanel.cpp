/*
 * Tests the capture panel of the Tovik edition: the checks made before a run starts, the stored
 * settings, the light level, the focus slider and the watermark text. The settings, the
 * translation map and the message-box responder are shared by the whole process, so init() resets
 * them before each test and cleanup() takes the last two down. Tests that need a stored value
 * write it before they build a panel, and read results back after the panel is gone. In other
 * editions a placeholder class reports a skip instead.
 */
#include "base/i18n.h"
#include "base/kvmessagebox.h"
#include "panels/kvoemcapturepanel_tovik.h"

#include <QtTest>

#if defined(OSTREL_EDITION_Tovik)

#include "panels/kvstepbutton.h"
#include "support/boxtitles.h"
#include "support/shellsetup.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QStandardPaths>

#include <memory>

class TestOemCapturePanel : public QObject
{
    Q_OBJECT
private slots:
    // Runs once, ahead of the first init(), whose clear() empties whatever store a default
    // QSettings then refers to.
    void initTestCase() { setUpTestSettings(QStringLiteral("OstrelOemTest")); }
    void init()
    {
        QSettings().clear();
        // Answers each message box with Ok instead of waiting for a user, and keeps its text so
        // that a test can compare which message appeared.
        KvMessageBox::setTestResponder([this](KvMessageBox &box) {
            m_messages << box.text();
            return int(KvMessageBox::Ok);
        });
        m_messages.clear();
        createI18nMap();
        // Each key is its own text, so the expected errors can be written as keys and depend on no
        // language.
        for (const char *k : {"ids_capspanerr", "ids_captterr", "ids_capstless"})
            i18nMap->insert(QLatin1String(k), QLatin1String(k));
    }
    // QtTest also calls this after a failed test, so the responder and the map do not leak into
    // the next one.
    void cleanup()
    {
        KvMessageBox::setTestResponder(nullptr);
        destroyI18nMap();
    }
    void validation_data();
    void validation();
    void runStopsWithoutTranslations();
    void settingsRoundTrip();
    void lightLevel_data();
    void lightLevel();
    void lightLevelKeptWithoutCamera();
    void focusRangeFirstAndClampedSteps();
    void watermark_data();
    void watermark();
    void boxTitlesClearOfTheirContents();

private:
    QStringList m_messages;
};

void TestOemCapturePanel::validation_data()
{
    // Mode 1 uses the picture count and mode 2 the total time. comp switches the light
    // compensation on, and compSeconds is its lead time.
    QTest::addColumn<int>("minutes");
    QTest::addColumn<int>("seconds");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("comp");
    QTest::addColumn<int>("compSeconds");
    QTest::addColumn<int>("totalMinutes");
    QTest::addColumn<QString>("error");
    QTest::newRow("zero interval") << 0 << 0 << 2 << true << 1 << 30 << "ids_capspanerr";
    // With a 10 s interval a lead time of 5 s is refused, while the next row accepts 4 s. In mode
    // 2 the same 5 s pass.
    QTest::newRow("lead time too long") << 0 << 10 << 0 << true << 5 << 0 << "ids_capstless";
    QTest::newRow("lead time fits") << 0 << 10 << 1 << true << 4 << 0 << "";
    QTest::newRow("total mode skips lead time") << 0 << 10 << 2 << true << 5 << 30 << "";
    // A total of zero is an error in mode 2 only; the mode 1 rows have the same zero and start.
    QTest::newRow("total mode zero total") << 0 << 10 << 2 << false << 1 << 0 << "ids_captterr";
    // The lead time of 3600 s is far longer than the interval of 7 * 60 = 420 s, but compensation
    // is off, so it does not count.
    QTest::newRow("minutes count") << 7 << 0 << 1 << false << 3600 << 0 << "";
}

void TestOemCapturePanel::validation()
{
    QFETCH(int, minutes);
    QFETCH(int, seconds);
    QFETCH(int, mode);
    QFETCH(bool, comp);
    QFETCH(int, compSeconds);
    QFETCH(int, totalMinutes);
    QFETCH(QString, error);
    KvOemCapturePanel_TOVIK p;
    p.intervalMinutes()->setValue(minutes);
    p.intervalSeconds()->setValue(seconds);
    p.setCaptureModeRadio(mode);
    // A fresh panel starts with 24 hours. Without this line the zero-total row could not fail, and
    // the total would not equal totalMinutes * 60.
    p.totalHours()->setValue(0);
    p.totalMinutes()->setValue(totalMinutes);
    p.lightCompCheck()->setChecked(comp);
    p.lightCompSeconds()->setValue(compSeconds);
    QSignalSpy start(&p, &KvCapturePanel::startCapture);
    p.startButton()->click();
    if (error.isEmpty()) {
        QVERIFY(m_messages.isEmpty());
        QCOMPARE(start.count(), 1);
        QCOMPARE(start.at(0).at(0).toBool(), true);
        QVERIFY(p.isAutoCaptureRunning());
        QVERIFY(!p.intervalMinutes()->isEnabled());
        // The start button stays enabled while the inputs are locked, because the same button also
        // ends the run.
        QVERIFY(p.startButton()->isEnabled());
    } else {
        QCOMPARE(m_messages, QStringList{error});
        QCOMPARE(start.count(), 0);
        QVERIFY(!p.isAutoCaptureRunning());
    }
    // The getters follow the fields whether or not the run was accepted, and give 0 for what the
    // mode or check box leaves out. For "total mode skips lead time" they give 10, 0, 30 * 60 =
    // 1800 and 5.
    QCOMPARE(p.captureInterval(), minutes * 60 + seconds);
    QCOMPARE(p.captureCount(), mode == 1 ? p.countBox()->value() : 0);
    QCOMPARE(p.captureTotalTime(), mode == 2 ? totalMinutes * 60 : 0);
    QCOMPARE(p.lightCompensation(), comp ? compSeconds : 0);
}

void TestOemCapturePanel::runStopsWithoutTranslations()
{
    destroyI18nMap(); // every text empty: start and stop look alike
    KvOemCapturePanel_TOVIK p;
    p.intervalSeconds()->setValue(30);
    QSignalSpy start(&p, &KvCapturePanel::startCapture);
    p.startButton()->click();
    // The second click has to arrive as startCapture(false), so the panel must go by its own
    // running state and not by the button's text.
    p.startButton()->click();
    QCOMPARE(start.count(), 2);
    QCOMPARE(start.at(1).at(0).toBool(), false);
    QVERIFY(!p.isAutoCaptureRunning());
    // Locking does not nest: after two calls with true, a single false enables the controls again.
    p.setAutoCaptureRunning(true);
    p.setAutoCaptureRunning(true);
    QVERIFY(!p.lightSlider()->isEnabled());
    p.setAutoCaptureRunning(false);
    QVERIFY(p.lightSlider()->isEnabled());
    // cleanup() destroys the map after each test, so one is put back here.
    createI18nMap();
}

void TestOemCapturePanel::settingsRoundTrip()
{
    {
        // The store is empty at this point, so these are the built-in defaults, 300 s being 5
        // minutes. The enclosing scope destroys the panel before the store is read, so values
        // saved on destruction are seen too.
        KvOemCapturePanel_TOVIK p;
        QCOMPARE(p.captureInterval(), 300);
        QCOMPARE(p.countBox()->value(), 10);
        QCOMPARE(p.totalHours()->value(), 24);
        p.setCaptureModeRadio(1);
        p.countBox()->setValue(25);
        p.intervalMinutes()->setValue(7);
        p.intervalSeconds()->setValue(5);
        p.watermarkCheck(2)->setChecked(true);
        p.lightCompCheck()->setChecked(true);
    }
    QSettings s;
    QCOMPARE(s.value(QStringLiteral("OemCaptureMode")).toInt(), 1);
    QCOMPARE(s.value(QStringLiteral("OemCaptureNumber")).toInt(), 25);
    // The interval is stored as one number of seconds: 7 * 60 + 5 = 425.
    QCOMPARE(s.value(QStringLiteral("OemCaptureTime")).toInt(), 425);
    KvOemCapturePanel_TOVIK again;
    QCOMPARE(again.captureMode(), 1);
    QCOMPARE(again.captureCount(), 25);
    QCOMPARE(again.captureInterval(), 425);
    QVERIFY(again.watermarkCheck(2)->isChecked());
    // Restoring the check mark must also enable the field that depends on it.
    QVERIFY(again.lightCompSeconds()->isEnabled());

    // Stored nonsense falls back to the defaults.
    s.setValue(QStringLiteral("OemCaptureTime"), QStringLiteral("soon"));
    // 9 matches no mode, and "soon" does not convert to a number. Each value falls back by itself,
    // to mode 0 and to 300 s.
    s.setValue(QStringLiteral("OemCaptureMode"), 9);
    s.sync();
    KvOemCapturePanel_TOVIK bad;
    QCOMPARE(bad.captureInterval(), 300);
    QVERIFY(bad.modeRadio(0)->isChecked());
}

void TestOemCapturePanel::lightLevel_data()
{
    // In this column -1 means that no level is stored; in the last column it means that no signal
    // is expected.
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("camera");
    QTest::addColumn<int>("max");
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("sent");
    QTest::newRow("none stored adopts") << -1 << 20 << 50 << 20 << -1;
    // The stored 80 is cut to the camera's maximum of 50. That differs from the camera's own 20,
    // so 50 is sent.
    QTest::newRow("stored clamped and sent") << 80 << 20 << 50 << 50 << 50;
    QTest::newRow("stored sent") << 37 << 20 << 150 << 37 << 37;
    // The camera already has the stored level, so there is nothing to send.
    QTest::newRow("stored equal") << 20 << 20 << 50 << 20 << -1;
}

void TestOemCapturePanel::lightLevel()
{
    QFETCH(int, stored);
    QFETCH(int, camera);
    QFETCH(int, max);
    QFETCH(int, level);
    QFETCH(int, sent);
    QSettings().setValue(QStringLiteral("OemCaptureLightVal"), stored);
    KvOemCapturePanel_TOVIK p;
    QSignalSpy spy(&p, &KvCapturePanel::lightValueChanged);
    p.setLightValue(camera, 0, 0); // no range: ignored
    p.setLightValue(camera, 0, max);
    QCOMPARE(p.lightValue(), level);
    QCOMPARE(p.lightSlider()->value(), level);
    QCOMPARE(p.lightSlider()->maximum(), max);
    QCOMPARE(p.lightLabel()->text(), QString::number(level));
    // The spy covers both calls above, so this also shows that the one without a range sent
    // nothing.
    QCOMPARE(spy.count(), sent < 0 ? 0 : 1);
    if (sent >= 0)
        QCOMPARE(spy.at(0).at(0).toInt(), sent);
}

void TestOemCapturePanel::lightLevelKeptWithoutCamera()
{
    QSettings().setValue(QStringLiteral("OemCaptureLightVal"), 80);
    {
        // This panel never gets a light range. Destroying it must not replace the stored 80 with
        // the level of an unused slider.
        KvOemCapturePanel_TOVIK session;
    } // no camera with a light source
    QCOMPARE(QSettings().value(QStringLiteral("OemCaptureLightVal")).toInt(), 80);
    {
        KvOemCapturePanel_TOVIK session;
        session.setLightValue(20, 0, 100);
        // Attached after setLightValue(), which already sent the stored 80 to a camera that
        // reported 20.
        QSignalSpy spy(&session, &KvCapturePanel::lightValueChanged);
        // Imitates a user's press, one step and release. The step takes 80 to 81, and the whole
        // gesture may report only once.
        session.lightSlider()->setSliderDown(true);
        session.lightSlider()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        session.lightSlider()->setSliderDown(false);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(session.lightValue(), 81);
        // Reopening a camera in the same session keeps the user's level.
        session.setLightValue(20, 0, 100);
        QCOMPARE(session.lightValue(), 81);
    }
    QCOMPARE(QSettings().value(QStringLiteral("OemCaptureLightVal")).toInt(), 81);
    {
        KvOemCapturePanel_TOVIK never;
    }
    QSettings().remove(QStringLiteral("OemCaptureLightVal"));
    {
        KvOemCapturePanel_TOVIK never;
    }
    // A missing key would read as 0, so -1 shows that the panel itself wrote the "none stored"
    // value.
    QCOMPARE(QSettings().value(QStringLiteral("OemCaptureLightVal")).toInt(), -1);
}

void TestOemCapturePanel::focusRangeFirstAndClampedSteps()
{
    KvOemCapturePanel_TOVIK p;
    QSignalSpy spy(&p, &KvCapturePanel::focusValueChanged);
    p.setFocusPosition(300, 100, 1000);
    // The slider runs against the position: 100 + 1000 - 300 = 800. The range has to be set before
    // the value, or QSlider would clamp 800 to its old limits.
    QCOMPARE(p.focusSlider()->value(), 800);
    QCOMPARE(spy.count(), 0);
    // An empty range keeps the previous one, so the slider goes to 1100 - 105 = 995.
    p.setFocusPosition(105, 0, 0);
    QCOMPARE(p.focusSlider()->value(), 995);
    p.focusButton(0)->click(); // coarse +: the slider stops at its end
    // The coarse step ended at slider 1000, position 100. A fine step is 2, so this gives slider
    // 998 and position 102, and the next click returns to 100.
    p.focusButton(3)->click(); // fine -
    p.focusButton(2)->click(); // fine +
    QList<int> positions;
    for (const auto &a : spy)
        positions << a.at(0).toInt();
    QCOMPARE(positions, (QList<int>{100, 102, 100}));
    p.focusSlider()->setValue(400);
    // setValue() is not a release, so the signal is emitted by hand. The position reported is 1100
    // - 400 = 700.
    emit p.focusSlider()->sliderReleased();
    QCOMPARE(spy.last().at(0).toInt(), 700);
}

void TestOemCapturePanel::watermark_data()
{
    QTest::addColumn<QList<bool>>("checks");
    QTest::addColumn<bool>("camera");
    QTest::addColumn<QString>("text");
    QTest::newRow("none") << QList<bool>{false, false, false} << true << "";
    // The temperature is checked but has no source, so it is left out together with its separating
    // space.
    QTest::newRow("date and temperature, no camera")
        << QList<bool>{true, false, true} << false << "2026.12.21";
    QTest::newRow("all") << QList<bool>{true, true, true} << true << "2026.12.21 08:09:07 -5.0";
    QTest::newRow("time and temperature")
        << QList<bool>{false, true, true} << true << "08:09:07 -5.0";
}

void TestOemCapturePanel::watermark()
{
    QFETCH(QList<bool>, checks);
    QFETCH(bool, camera);
    QFETCH(QString, text);
    KvOemCapturePanel_TOVIK p;
    // A fixed clock makes the text predictable, and the single-digit hour, minute and second show
    // that each is padded to two digits.
    p.setClock([] { return QDateTime(QDate(2026, 12, 21), QTime(8, 9, 7)); });
    if (camera)
        p.setTemperatureSource([] { return QStringLiteral("-5.0"); });
    for (int i = 0; i < 3; ++i)
        p.watermarkCheck(i)->setChecked(checks.at(i));
    // Attached after the boxes are set, so only the explicit update is counted. With nothing
    // checked it still sends one signal, with an empty text.
    QSignalSpy spy(&p, &KvCapturePanel::showWatermark);
    p.updateWatermark();
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toString(), text);
}

// Inside the panel's frameless content, the focus, light and timed-capture boxes
// keep their titles above their controls.
void TestOemCapturePanel::boxTitlesClearOfTheirContents()
{
    // The keys serve as their own texts, so this list is both what the boxes show and what
    // boxTitles() has to return, in the same order.
    const QStringList titles = {QStringLiteral("ids_focus"), QStringLiteral("ids_lightsource"),
                                QStringLiteral("ids_dspz")};
    for (const QString &t : titles)
        i18nMap->insert(t, t);
    KvOemCapturePanel_TOVIK p;
    p.resize(330, p.sizeHint().height());
    p.show();
    // The check concerns where titles lie relative to controls, which is settled only once the
    // window is laid out.
    QVERIFY(QTest::qWaitForWindowExposed(&p));
    QCOMPARE(boxTitles(&p), titles);
}

QTEST_MAIN(TestOemCapturePanel)

#else

class TestOemCapturePanel : public QObject
{
    Q_OBJECT
private slots:
    // QSKIP reports the test as skipped, so a run in another edition is not mistaken for a pass.
    void otherEdition() { QSKIP("the OEM capture panel is built in the Tovik edition only"); }
};

QTEST_MAIN(TestOemCapturePanel)

#endif

#include "tst_oemcapturepanel.moc"
