// The stage controller against a simulated stage on a pseudo-terminal, through
// the real accessory library as the program loads it.
#include "app/sdkloader.h"
#include "base/settingshelpers.h"
#include "panels/xy/kvxycontrol.h"
#include "panels/xy/motionstateworker.h"
#include "support/shellsetup.h"
#include "support/simulatedstage.h"
#include "support/spyvalues.h"

#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>

namespace {

// The values of one parameter id as they were reported, in order.
QList<int> valuesOf(const QSignalSpy &spy, int id, int axis)
{
    QList<int> out;
    for (const QList<QVariant> &call : spy)
        if (call.at(0).toInt() == id && call.at(1).toInt() == axis)
            out << call.at(2).value<xyParam>().value;
    return out;
}

} // namespace

class TestXYControl : public QObject
{
    Q_OBJECT

    SdkBinding binding;

    // A controller opened on the simulated stage (on the test's thread; its
    // poller on its own).
    std::unique_ptr<KvXYControl> open()
    {
        auto control = std::make_unique<KvXYControl>();
        QSignalSpy init(control.get(), &KvXYControl::initFinished);
        control->initxyControl();
        if (init.size() != 1 || !init.at(0).at(0).toBool())
            return nullptr;
        control->poller()->setTimings(20, 1500);
        return control;
    }

private slots:
    void initTestCase()
    {
        setUpTestSettings();
        QVERIFY(bindSdkLibraries(&binding, QStringLiteral(OSTREL_BIN_DIR)));
        QVERIFY(binding.accessoryLibrary);
    }
    void init() { QSettings().clear(); }

    // Connecting reads both axes' table from the stage; the jog step comes from
    // the settings, clamped.
    void connectReadsTable_data()
    {
        QTest::addColumn<QVariant>("storedStep");
        QTest::addColumn<int>("step");
        QTest::newRow("no setting") << QVariant() << 100;
        QTest::newRow("stored") << QVariant(250) << 250;
        QTest::newRow("above the range") << QVariant(70000) << 65535;
    }
    void connectReadsTable()
    {
        QFETCH(QVariant, storedStep);
        QFETCH(int, step);
        if (storedStep.isValid())
            QSettings().setValue(QStringLiteral("Accessories/XYRelativeX"), storedStep);
        SimulatedStage sim;
        auto control = open();
        QVERIFY(control);
        QCOMPARE(control->param(0, XyParamSubdivision).value, 8);
        QCOMPARE(control->param(1, XyParamSubdivision).value, 4);
        QCOMPARE(control->param(0, XyParamUpperLimit).value, 100000);
        QCOMPARE(control->param(1, XyParamUpperLimit).value, 80000);
        QCOMPARE(control->param(1, XyParamPosition).value, 40000);
        const xyParam ranged = control->param(1, 5);
        QCOMPARE(ranged.flags, 3);
        QCOMPARE(ranged.min, -6);
        QCOMPARE(ranged.max, 1000005);
        QCOMPARE(ranged.def, 50);
        QCOMPARE(control->param(0, 7).flags, 1);
        QCOMPARE(control->param(0, 7).max, 10); // read only: no range asked
        QCOMPARE(control->param(0, XyParamRelativeMove).value, step);
        QCOMPARE(control->param(1, XyParamRelativeMove).value, 100);

        QSignalSpy read(control.get(), &KvXYControl::paramRead);
        control->onReadAllParams();
        QCOMPARE(read.size(), 30);
        QCOMPARE(read.at(14).at(1).toInt(), 0);
        QCOMPARE(read.at(15).at(1).toInt(), 1);
    }

    void noStage()
    {
        qunsetenv("AUXDRIVE_STAGE_PORT");
        qputenv("AUXDRIVE_STAGE_PORT", "/nonexistent/tty42");
        KvXYControl control;
        QSignalSpy init(&control, &KvXYControl::initFinished);
        control.initxyControl();
        QCOMPARE(init.size(), 1);
        QCOMPARE(init.at(0).at(0).toBool(), false);
        QVERIFY(!control.handle());
        qunsetenv("AUXDRIVE_STAGE_PORT");
    }

    // A write goes to the stage, then the dependent ids are read again in order.
    void writeRereads_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("value");
        QTest::addColumn<QList<int>>("reread");
        QTest::newRow("subdivision") << 1 << 16 << QList<int>{2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
        QTest::newRow("lower limit") << 3 << -700 << QList<int>{11, 13, 10};
        QTest::newRow("upper limit") << 4 << 90000 << QList<int>{11, 13, 10};
        QTest::newRow("start speed") << 5 << 2500 << QList<int>{8, 9};
        QTest::newRow("run speed") << 6 << 4500 << QList<int>{8, 9};
        QTest::newRow("home position") << 11 << 30000 << QList<int>{};
    }
    void writeRereads()
    {
        QFETCH(int, id);
        QFETCH(int, value);
        QFETCH(QList<int>, reread);
        SimulatedStage sim;
        auto control = open();
        QVERIFY(control);
        QSignalSpy read(control.get(), &KvXYControl::paramRead);
        control->onWriteParam(id, 1, value);
        QCOMPARE(firstInts(read), reread);
        QCOMPARE(sim.stage.value(1, SimulatedStage::reg(id)), value);
        QCOMPARE(control->param(1, id).value, value);
        QCOMPARE(sim.stage.value(0, SimulatedStage::reg(id)) == value, false);
    }

    // An unchanged value is stored but not sent; a jog step is only stored.
    void writesWithoutStage()
    {
        SimulatedStage sim;
        auto control = open();
        QVERIFY(control);
        sim.stage.clearFrames();
        control->onWriteParam(XyParamUpperLimit, 0, 100000);
        control->onWriteParam(XyParamRelativeMove, 1, 123);
        QCOMPARE(control->param(1, XyParamRelativeMove).value, 123);
        QTest::qWait(50);
        // Only the table's queries (access FF) reached the stage: no write.
        for (const Bytes &f : sim.stage.frames())
            QCOMPARE(int(f[2]), 0xFF);
        // Stored when the stage closes.
        control.reset();
        QCOMPARE(readSetting("Accessories", "XYRelativeY", 0, 0, 65535), qint64(123));
        QCOMPARE(readSetting("Accessories", "XYRelativeX", 0, 0, 65535), qint64(100));
    }

    // A refused write shows the old value again and keeps it.
    void rejectedWrite()
    {
        SimulatedStage sim;
        auto control = open();
        QVERIFY(control);
        sim.stage.setErrorCode(0x0303);
        QSignalSpy read(control.get(), &KvXYControl::paramRead);
        control->onWriteParam(XyParamUpperLimit, 0, 90000);
        QCOMPARE(firstInts(read), QList<int>{XyParamUpperLimit});
        QCOMPARE(read.at(0).at(2).value<xyParam>().value, 100000);
        QCOMPARE(control->param(0, XyParamUpperLimit).value, 100000);
    }

    // An absolute move is watched until the stage reports it stopped; it is no jog.
    void absoluteMoveWatched()
    {
        SimulatedStage sim;
        sim.stage.setMoveDuration(150);
        auto control = open();
        QVERIFY(control);
        QSignalSpy read(control.get(), &KvXYControl::paramRead);
        QSignalSpy moved(control.get(), &KvXYControl::move);
        control->onWriteParam(XyParamPosition, 0, 61000);
        QCOMPARE(valuesOf(read, XyParamMotionState, 0), QList<int>{1});
        QVERIFY(control->poller()->isWatching());
        QTRY_COMPARE(valuesOf(read, XyParamMotionState, 0), (QList<int>{1, 0}));
        QVERIFY(!control->poller()->isWatching());
        QCOMPARE(moved.size(), 0);
        QCOMPARE(control->param(0, XyParamPosition).value, 61000);
        QCOMPARE(sim.stage.value(0, SimulatedStage::reg(XyParamPosition)), 61000);
    }

    // A jog moves by the step; the cached position stays within the limits while
    // the reported offset is the whole step.
    void jog_data()
    {
        QTest::addColumn<int>("axis");
        QTest::addColumn<int>("dir");
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("position");
        QTest::addColumn<QList<int>>("offsets");
        QTest::newRow("X right") << 0 << 1 << 700 << 50000 << 50700 << QList<int>{8, 700, 0};
        QTest::newRow("Y down") << 1 << -1 << 500 << 40000 << 39500 << QList<int>{4, 0, -500};
        QTest::newRow("past the upper limit")
            << 0 << 1 << 900 << 99500 << 100000 << QList<int>{8, 900, 0};
        QTest::newRow("below the lower limit")
            << 1 << -1 << 900 << 300 << 0 << QList<int>{4, 0, -900};
        QTest::newRow("step 0") << 0 << 1 << 0 << 50000 << 50000 << QList<int>{8, 0, 0};
    }
    void jog()
    {
        QFETCH(int, axis);
        QFETCH(int, dir);
        QFETCH(int, step);
        QFETCH(int, start);
        QFETCH(int, position);
        QFETCH(QList<int>, offsets);
        SimulatedStage sim;
        sim.stage.setValue(axis, SimulatedStage::reg(XyParamPosition), start);
        sim.stage.setMoveDuration(80);
        auto control = open();
        QVERIFY(control);
        control->onWriteParam(XyParamRelativeMove, axis, step);
        sim.stage.clearFrames();
        QSignalSpy moved(control.get(), &KvXYControl::move);
        control->onStepMove(axis, dir);
        // The relative move is sent as a direction byte and a magnitude (the
        // simulator may still record the last reply of the table read first).
        Bytes sent;
        QTRY_VERIFY([&] {
            for (const Bytes &f : sim.stage.frames())
                if (f.size() == 16 && f[3] == 0x04 && f[4] == 0x01)
                    sent = f;
            return !sent.empty();
        }());
        QCOMPARE(int(sent[9]), dir * step >= 0 ? 1 : 0);
        QTRY_COMPARE(moved.size(), 1);
        QCOMPARE((QList<int>{moved.at(0).at(0).toInt(), moved.at(0).at(1).toInt(),
                             moved.at(0).at(2).toInt()}),
                 offsets);
        QCOMPARE(control->param(axis, XyParamPosition).value, position);
        QCOMPARE(control->param(axis, XyParamMotionState).value, 0);
    }

    // A second move while one is watched is sent but not watched on its own.
    void moveDuringWatch()
    {
        SimulatedStage sim;
        sim.stage.setMoveDuration(200);
        auto control = open();
        QVERIFY(control);
        QSignalSpy read(control.get(), &KvXYControl::paramRead);
        QSignalSpy moved(control.get(), &KvXYControl::move);
        control->onStepMove(0, 1);
        control->onWriteParam(XyParamPosition, 0, 20000);
        QCOMPARE(valuesOf(read, XyParamMotionState, 0), QList<int>{1});
        QCOMPARE(control->param(0, XyParamPosition).value, 20000);
        QTRY_COMPARE(moved.size(), 1);
        QCOMPARE(valuesOf(read, XyParamMotionState, 0), (QList<int>{1, 0}));
    }

    // A stage that never reports a stop ends the watch at the time-out; so does one
    // that stops answering, whose silence must not count as "stopped".
    void watchTimesOut_data()
    {
        QTest::addColumn<bool>("silent");
        QTest::newRow("always moving") << false;
        QTest::newRow("no answer") << true;
    }
    void watchTimesOut()
    {
        QFETCH(bool, silent);
        SimulatedStage sim;
        sim.stage.setValue(0, SimulatedStage::reg(XyParamMotionState), 1);
        auto control = open();
        QVERIFY(control);
        control->poller()->setTimings(20, 400);
        QSignalSpy timeout(control->poller(), &MotionStateWorker::motionTimeout);
        QSignalSpy moved(control.get(), &KvXYControl::move);
        control->onStepMove(0, 1);
        if (silent)
            sim.stage.setReply(SimStage::Reply::Silent);
        QTRY_COMPARE_WITH_TIMEOUT(timeout.size(), 1, 3000);
        QCOMPARE(moved.size(), 0);
        // The cached state stays "moving"; the next move is watched again.
        QCOMPARE(control->param(0, XyParamMotionState).value, 1);
        QVERIFY(!control->poller()->isWatching());
    }

    // Unplugged during a move: the stage is closed once and reported lost.
    void unplugMidMove()
    {
        SimulatedStage sim;
        sim.stage.setMoveDuration(5000);
        auto control = open();
        QVERIFY(control);
        QSignalSpy init(control.get(), &KvXYControl::initFinished);
        control->onStepMove(1, 1);
        sim.stage.unplug();
        QTRY_COMPARE_WITH_TIMEOUT(init.size(), 1, 5000);
        QCOMPARE(init.at(0).at(0).toBool(), false);
        QVERIFY(!control->handle());
        // A second report of the same loss changes nothing.
        control->onEventCome(XyEventPortError, -1, -1);
        control->onEventCome(XyEventPortLost, -1, -1);
        QCOMPARE(init.size(), 1);
        // Without a stage nothing is sent and nothing breaks.
        control->onStepMove(0, 1);
        control->onReset(0);
        control->onStop(0);
    }

    // Homing: at once the axis counts as moving and unhomed at the home position;
    // the stage's result, through the library's monitor, finishes it.
    void homing()
    {
        SimulatedStage sim;
        auto control = open();
        QVERIFY(control);
        sim.stage.setAutoResult(true);
        QSignalSpy read(control.get(), &KvXYControl::paramRead);
        QSignalSpy finished(control.get(), &KvXYControl::moveFinished);
        control->onGotoHome(1);
        QCOMPARE(firstInts(read), (QList<int>{XyParamMotionState, XyParamHomed, XyParamPosition}));
        QCOMPARE(control->param(1, XyParamPosition).value, 40000);
        QCOMPARE(control->param(1, XyParamHomed).value, 0);
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 12000);
        QCOMPARE(control->param(1, XyParamHomed).value, 1);
        QCOMPARE(control->param(1, XyParamMotionState).value, 0);
    }

    // Reset assumes the middle of the travel; stop takes the stage's position.
    void resetAndStop()
    {
        SimulatedStage sim;
        auto control = open();
        QVERIFY(control);
        sim.stage.setValue(1, SimulatedStage::reg(XyParamPosition), 12345);
        control->onStop(1);
        QCOMPARE(control->param(1, XyParamPosition).value, 12345);
        control->onReset(0);
        QCOMPARE(control->param(0, XyParamPosition).value, 50000);
        QCOMPARE(control->param(0, XyParamMotionState).value, 1);
    }
};

QTEST_GUILESS_MAIN(TestXYControl)
#include "tst_xycontrol.moc"
