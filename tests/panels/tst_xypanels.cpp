// The XY stage's jog panel, its settings page and the control panel's relays.
#include "app/sdkloader.h"
#include "base/i18n.h"
#include "panels/kvctrlpanel.h"
#include "panels/kvctrlpanelhost.h"
#include "panels/xy/kvxycontrol.h"
#include "panels/xy/kvxycontrolpanel.h"
#include "panels/xy/kvxypanel.h"
#include "panels/xy/motionstateworker.h"
#include "panels/xy/rangespinbox.h"
#include "panels/xy/xyarrowpad.h"
#include "support/shellsetup.h"
#include "support/simulatedstage.h"
#include "support/spyvalues.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTableWidget>
#include <QtTest>
#include <memory>

namespace {

constexpr int Interval = 200;

struct CalibratedHost : KvCtrlPanelHost
{
    Calibration calibration;
    Calibration currentCalibration() override { return calibration; }
};

} // namespace

class TestXYPanels : public QObject
{
    Q_OBJECT

    SdkBinding binding;

private slots:
    void initTestCase()
    {
        setUpTestSettings();
        QSettings().clear();
        createI18nMap();
        loadI18n(i18nMap, QStringLiteral("en"));
        QVERIFY(bindSdkLibraries(&binding, QStringLiteral(OSTREL_BIN_DIR)));
        QVERIFY(binding.accessoryLibrary);
    }
    void cleanupTestCase() { destroyI18nMap(); }

    // The jog rules, on the dock's panel: without continuous mode one step per
    // click; with it the first step one interval after the press, then one per
    // interval until the release.
    void jogging_data()
    {
        QTest::addColumn<bool>("continuous");
        QTest::addColumn<int>("holdMs");
        QTest::addColumn<int>("expected");
        QTest::newRow("single step") << false << 700 << 1;
        QTest::newRow("held 3.5 intervals") << true << 7 * Interval / 2 << 3;
        QTest::newRow("released before an interval") << true << Interval / 2 << 0;
    }
    void jogging()
    {
        QFETCH(bool, continuous);
        QFETCH(int, holdMs);
        QFETCH(int, expected);
        KvXYPanel panel;
        panel.arrowPad()->setJogInterval(Interval);
        panel.continuousMode()->setChecked(continuous);
        QSignalSpy spy(&panel, &KvXYPanel::stepMove);
        QPushButton *right = panel.arrowPad()->rightButton();
        QTest::mousePress(right, Qt::LeftButton);
        QTest::qWait(holdMs);
        QTest::mouseRelease(right, Qt::LeftButton);
        QTest::qWait(Interval + Interval / 2);
        QCOMPARE(spy.size(), expected);
        for (const auto &step : intPairs(spy))
            QCOMPARE(step, qMakePair(0, +1));
        QVERIFY(!panel.arrowPad()->isJogging());
    }

    // Each arrow's axis and direction.
    void directions()
    {
        KvXYPanel panel;
        QSignalSpy spy(&panel, &KvXYPanel::stepMove);
        XyArrowPad *pad = panel.arrowPad();
        for (QPushButton *b :
             {pad->upButton(), pad->downButton(), pad->leftButton(), pad->rightButton()})
            QTest::mouseClick(b, Qt::LeftButton);
        QCOMPARE(intPairs(spy), (QList<QPair<int, int>>{{1, 1}, {1, -1}, {0, -1}, {0, 1}}));
    }

    // Switching continuous mode off while an arrow is held does not keep the jog.
    void continuousOffWhileHeld()
    {
        KvXYPanel panel;
        panel.arrowPad()->setJogInterval(Interval);
        panel.continuousMode()->setChecked(true);
        QSignalSpy spy(&panel, &KvXYPanel::stepMove);
        QPushButton *up = panel.arrowPad()->upButton();
        QTest::mousePress(up, Qt::LeftButton);
        panel.continuousMode()->setChecked(false);
        QTest::mouseRelease(up, Qt::LeftButton);
        QVERIFY(!panel.arrowPad()->isJogging());
        QTest::qWait(2 * Interval);
        QCOMPARE(spy.size(), 0);
        // The option button is not greyed out with the stage controls.
        panel.setControlsEnabled(false);
        QVERIFY(panel.optionButton()->isEnabled());
        QVERIFY(!panel.continuousMode()->isEnabled());
        QVERIFY(!up->isEnabled());
    }

    // The page's editors follow the parameters' read and write rules.
    void pageEditors_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("kind");
        for (int id : {1, 2, 3, 4, 5, 6, 8, 9, 11, 13})
            QTest::addRow("id %d", id) << id << "range";
        for (int id : {7, 10, 14, 15})
            QTest::addRow("id %d", id) << id << "shown";
        QTest::newRow("id 12") << 12 << "typed";
    }
    void pageEditors()
    {
        QFETCH(int, id);
        QFETCH(QString, kind);
        qputenv("AUXDRIVE_STAGE_PORT", "/nonexistent/tty9");
        KvXYControlPanel page;
        for (int axis = 0; axis < 2; ++axis) {
            QWidget *w = page.editor(axis, id);
            QVERIFY(w);
            QCOMPARE(w->property("id").toInt(), id);
            QCOMPARE(w->property("axis").toInt(), axis);
            auto *edit = qobject_cast<QLineEdit *>(w);
            if (kind == QLatin1String("range")) {
                QVERIFY(qobject_cast<RangeSpinBox *>(w));
            } else {
                QVERIFY(edit);
                QCOMPARE(edit->isReadOnly(), kind == QLatin1String("shown"));
            }
            QCOMPARE(page.table()->cellWidget(id - 1, 2 * axis + 1), w);
        }
        qunsetenv("AUXDRIVE_STAGE_PORT");
    }

    // Without a stage the page holds no controller and only reconnect stays usable.
    void pageWithoutStage()
    {
        qputenv("AUXDRIVE_STAGE_PORT", "/nonexistent/tty9");
        KvXYControlPanel page;
        QSignalSpy init(&page, &KvXYControlPanel::initFinished);
        QTRY_COMPARE(init.size(), 1);
        QCOMPARE(init.at(0).at(0).toBool(), false);
        QVERIFY(!page.hasController());
        QVERIFY(page.reconnectButton()->isEnabled());
        QVERIFY(!page.rebootButton()->isEnabled());
        QVERIFY(!page.editor(0, XyParamPosition)->isEnabled());
        // A second loss report reaches a page without a controller.
        page.onInitFinished(false);
        QCOMPARE(init.size(), 2);

        // The stage appears; reconnect opens it and fills the table.
        SimulatedStage sim;
        QTest::mouseClick(page.reconnectButton(), Qt::LeftButton);
        QTRY_COMPARE(init.size(), 3);
        QCOMPARE(init.at(2).at(0).toBool(), true);
        QVERIFY(page.hasController());
        auto *position = qobject_cast<QSpinBox *>(page.editor(1, XyParamPosition));
        QTRY_COMPARE(position->value(), 40000);
        QCOMPARE(position->maximum(), 1000013);
        auto *step = qobject_cast<QLineEdit *>(page.editor(0, XyParamRelativeMove));
        QCOMPARE(step->text(), QStringLiteral("100"));
        QVERIFY(page.editor(0, XyParamPosition)->isEnabled());
    }

    // Page and stage together: typing a jog step, jogging by key, a reset that
    // leaves only its axis's stop button usable.
    void pageDrivesStage()
    {
        QSettings().clear();
        SimulatedStage sim;
        sim.stage.setMoveDuration(60);
        KvXYControlPanel page;
        QSignalSpy init(&page, &KvXYControlPanel::initFinished);
        page.show();
        QVERIFY(QTest::qWaitForWindowActive(&page));
        QTRY_COMPARE(init.size(), 1);
        QVERIFY(init.at(0).at(0).toBool());
        page.controller()->poller()->setTimings(20, 2000);

        QSignalSpy writes(&page, &KvXYControlPanel::writeParam);
        auto *step = qobject_cast<QLineEdit *>(page.editor(1, XyParamRelativeMove));
        step->setFocus();
        step->setText(QStringLiteral("123"));
        emit step->editingFinished();
        QCOMPARE(writes.size(), 1);
        QCOMPARE((QList<int>{writes.at(0).at(0).toInt(), writes.at(0).at(1).toInt(),
                             writes.at(0).at(2).toInt()}),
                 (QList<int>{12, 1, 123}));

        // A value arriving for the editor being typed in leaves the typing.
        xyParam typed;
        typed.value = 999;
        page.onParamRead(XyParamRelativeMove, 1, typed);
        QCOMPARE(step->text(), QStringLiteral("123"));

        // Jog Y up once; the move comes back as the page's movePlatform.
        QSignalSpy platform(&page, &KvXYControlPanel::movePlatform);
        QTest::mouseClick(page.arrowPad()->upButton(), Qt::LeftButton);
        QTRY_COMPARE(platform.size(), 1);
        QCOMPARE(platform.at(0).at(2).toInt(), 123);
        QCOMPARE(sim.stage.value(1, SimulatedStage::reg(XyParamPosition)), 40123);

        QWidget *stopY = page.editor(1, 18);
        QTest::mouseClick(static_cast<QPushButton *>(page.editor(1, 16)), Qt::LeftButton);
        QVERIFY(stopY->isEnabled());
        QVERIFY(!page.editor(0, 18)->isEnabled());
        QVERIFY(!page.editor(0, XyParamPosition)->isEnabled());
        QVERIFY(!page.arrowPad()->upButton()->isEnabled());
        QTest::mouseClick(static_cast<QPushButton *>(stopY), Qt::LeftButton);
        QVERIFY(page.editor(0, XyParamPosition)->isEnabled());
    }

    // While a go-home runs the stage refuses every command: a jog given then (from
    // the jog panel; the page is greyed) waits and is carried out once the homing
    // result came; a stop drops what waits.
    void commandsDuringAHomingWaitForIt_data()
    {
        QTest::addColumn<bool>("stop");
        QTest::newRow("carried out after the homing") << false;
        QTest::newRow("dropped by a stop") << true;
    }
    void commandsDuringAHomingWaitForIt()
    {
        QFETCH(bool, stop);
        QSettings().clear();
        SimulatedStage sim;
        sim.stage.setAutoResult(false);
        KvXYControlPanel page;
        QSignalSpy init(&page, &KvXYControlPanel::initFinished);
        page.show();
        QTRY_COMPARE(init.size(), 1);
        QVERIFY(init.at(0).at(0).toBool());
        page.controller()->poller()->setTimings(20, 2000);
        // What the page shows of the controller's cache.
        auto shown = [&page](int axis, int id) {
            QWidget *w = page.editor(axis, id);
            if (auto *spin = qobject_cast<QSpinBox *>(w))
                return QString::number(spin->value());
            auto *edit = qobject_cast<QLineEdit *>(w);
            return edit ? edit->text() : QString();
        };
        const uint16_t position = SimulatedStage::reg(XyParamPosition);

        QTest::mouseClick(static_cast<QPushButton *>(page.editor(1, 17)), Qt::LeftButton);
        QTRY_COMPARE(shown(1, XyParamMotionState), QStringLiteral("1"));
        // From the jog panel (the page itself is greyed during the homing).
        emit page.stepMove(0, 1);
        QTest::qWait(200);
        QCOMPARE(sim.stage.value(0, position), 50000);
        QCOMPARE(sim.stage.value(1, position), 40000);

        if (stop)
            QTest::mouseClick(static_cast<QPushButton *>(page.editor(1, 18)), Qt::LeftButton);
        sim.stage.send(SimStage::homeResult(1, 0));
        QTRY_COMPARE(shown(1, XyParamMotionState), QStringLiteral("0"));
        QTRY_VERIFY(page.editor(0, 17)->isEnabled());
        if (stop) {
            QTest::qWait(200);
            QCOMPARE(sim.stage.value(0, position), 50000);
            QCOMPARE(sim.stage.value(1, position), 40000);
            return;
        }
        // One step of 100; the page shows where the stage went.
        QTRY_COMPARE(sim.stage.value(0, position), 50100);
        QTRY_COMPARE(shown(0, XyParamPosition), QStringLiteral("50100"));
        QCOMPARE(sim.stage.value(1, position), 40000);
    }

    // Destroyed while an editor holds the focus and a half-typed value: the focus
    // change of the teardown writes nothing to the stage.
    void destroyedWithAFocusedEditorWritesNothing()
    {
        QSettings().clear();
        SimulatedStage sim;
        auto page = std::make_unique<KvXYControlPanel>();
        QSignalSpy init(page.get(), &KvXYControlPanel::initFinished);
        page->show();
        QVERIFY(QTest::qWaitForWindowActive(page.get()));
        QTRY_COMPARE(init.size(), 1);
        QVERIFY(init.at(0).at(0).toBool());
        QList<int> written;
        connect(page.get(), &KvXYControlPanel::writeParam, this,
                [&written](int id, int, int) { written << id; });
        auto *step = qobject_cast<QLineEdit *>(page->editor(0, XyParamRelativeMove));
        step->setFocus();
        QTRY_VERIFY(step->hasFocus());
        step->setText(QStringLiteral("321"));
        page.reset();
        QCOMPARE(written, QList<int>{});
    }

    // Keys: a held arrow key in continuous mode jogs until its real release;
    // auto-repeated releases do not end it, and neither does disabling leave the
    // jog half-running.
    void pageKeys()
    {
        qputenv("AUXDRIVE_STAGE_PORT", "/nonexistent/tty9");
        KvXYControlPanel page;
        QSignalSpy init(&page, &KvXYControlPanel::initFinished);
        QTRY_COMPARE(init.size(), 1);  // no stage: the controls are disabled ...
        page.setControlsEnabled(true); // ... and enabled here for the keys
        page.arrowPad()->setJogInterval(Interval);
        page.continuousMode()->setChecked(true);
        page.show();
        QVERIFY(QTest::qWaitForWindowActive(&page));
        QSignalSpy spy(&page, &KvXYControlPanel::stepMove);
        QTest::keyPress(&page, Qt::Key_Right);
        QVERIFY(page.arrowPad()->isJogging());
        QKeyEvent repeatRelease(QEvent::KeyRelease, Qt::Key_Right, Qt::NoModifier, QString(), true);
        QCoreApplication::sendEvent(&page, &repeatRelease);
        QVERIFY(page.arrowPad()->isJogging());
        QTest::qWait(Interval + Interval / 2);
        QTest::keyRelease(&page, Qt::Key_Right);
        QVERIFY(!page.arrowPad()->isJogging());
        QCOMPARE(intPairs(spy), (QList<QPair<int, int>>{{0, 1}}));

        // Disabled while jogging: the jog is over, and the next press starts anew.
        QTest::keyPress(&page, Qt::Key_Left);
        page.setControlsEnabled(false);
        QVERIFY(!page.arrowPad()->isJogging());
        page.setControlsEnabled(true);
        page.arrowPad()->press(0, -1);
        QVERIFY(page.arrowPad()->isJogging());

        // The focus goes to another window while the key is held: its release will
        // never come here, so the jog ends now.
        QLineEdit elsewhere;
        elsewhere.show();
        elsewhere.activateWindow();
        elsewhere.setFocus();
        QTRY_VERIFY(!page.arrowPad()->isJogging());
        qunsetenv("AUXDRIVE_STAGE_PORT");
    }

    // The control panel builds the jog panel with the accessory library, shows it
    // while the stage is ready and relays its requests; finished moves become
    // image offsets at the calibration in force.
    void controlPanelRelays()
    {
        CalibratedHost host;
        host.calibration.resolution = 2000000.0; // 2 pixels per micrometre
        KvCtrlPanel panel(&host);
        KvXYPanel *xy = panel.xyPanel();
        QVERIFY(xy);
        QVERIFY(xy->isHidden());
        QCOMPARE(panel.allPanels().last(), static_cast<KvPanel *>(xy));
        panel.onInitFinished(true);
        QVERIFY(!xy->isHidden());
        QVERIFY(xy->continuousMode()->isEnabled());

        QSignalSpy moveStep(&panel, &KvCtrlPanel::moveStep);
        QSignalSpy option(&panel, &KvCtrlPanel::openXYOptionDlg);
        QTest::mouseClick(xy->arrowPad()->leftButton(), Qt::LeftButton);
        QTest::mouseClick(xy->optionButton(), Qt::LeftButton);
        QCOMPARE(intPairs(moveStep), (QList<QPair<int, int>>{{0, -1}}));
        QCOMPARE(option.size(), 1);

        QSignalSpy pos(&panel, &KvCtrlPanel::platformPosChanged);
        panel.onMovePlatform(8, 700, -300);
        QCOMPARE(pos.size(), 1);
        QCOMPARE(pos.at(0).at(0).toInt(), 1750);
        QCOMPARE(pos.at(0).at(1).toInt(), -750);

        panel.onInitFinished(false);
        QVERIFY(xy->isHidden());
        QVERIFY(!xy->continuousMode()->isEnabled());
    }
};

QTEST_MAIN(TestXYPanels)
#include "tst_xypanels.moc"
