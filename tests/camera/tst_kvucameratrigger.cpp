// The camera-library camera's trigger and IO side. Exact call sequences against the
// in-process fake library (its log is the simulated library's trace); the one-shot
// balances, corrections and histogram against the built simulated library, whose
// callbacks come from its own threads.
#include "camera/kvucamera.h"

#include "support/eventwait.h"
#include "support/fakecamerahost.h"
#include "support/fakekelvo.h"
#include "support/simkelvo.h"

#include <QAbstractEventDispatcher>
#include <QSettings>
#include <QSignalSpy>
#include <QThread>
#include <QTimerEvent>
#include <QtTest>

#include <atomic>

namespace {

// The timers an object has running: {id, interval}.
QList<QAbstractEventDispatcher::TimerInfo> timersOf(QObject *o)
{
    return QAbstractEventDispatcher::instance()->registeredTimers(o);
}

void tick(QObject *o, int timerId)
{
    QTimerEvent e(timerId);
    QCoreApplication::sendEvent(o, &e);
}

QStringList callsFrom(const FakeKelvo &lib, int first)
{
    return lib.calls.mid(first);
}

// The built simulated library loaded into sim, and its camera of that model opened,
// at the preview size given (none: the size it opens at); null when that fails.
std::unique_ptr<KvUCamera> openSim(SimKelvo &sim, const QString &model, int preview = -1)
{
    if (!sim.load())
        return nullptr;
    auto cam = sim.openCamera(model);
    if (cam && preview >= 0)
        cam->onCurPreviewResIndexChanged(preview);
    return cam;
}

} // namespace

class TestKvUCameraTrigger : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        qRegisterMetaType<eEvent>("eEvent");
    }
    void init() { QSettings().clear(); }

    // A burst the camera gives itself is one trigger call; without one, one frame is
    // triggered at once and then one per (exposure / 1000 + 500) ms until stopped.
    void triggerCommands_data()
    {
        QTest::addColumn<bool>("ownBurst");
        QTest::addColumn<int>("command");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<int>("interval"); // of the repeat timer, 0: none
        QTest::newRow("sequence, own burst")
            << true << int(TriggerSequence)
            << QStringList{"put_ExpoTime(0x10, 120000)", "Trigger(0x10, 3)"} << 0;
        QTest::newRow("loop, own burst")
            << true << int(TriggerLoop)
            << QStringList{"put_ExpoTime(0x10, 120000)", "Trigger(0x10, 65535)"} << 0;
        QTest::newRow("single") << true << int(TriggerSingle)
                                << QStringList{"put_ExpoTime(0x10, 120000)", "Trigger(0x10, 1)"}
                                << 0;
        QTest::newRow("stop") << true << int(TriggerStop) << QStringList{"Trigger(0x10, 0)"} << 0;
        QTest::newRow("sequence, no burst")
            << false << int(TriggerSequence)
            << QStringList{"put_ExpoTime(0x10, 120000)", "Trigger(0x10, 1)"} << 620;
        QTest::newRow("loop, no burst")
            << false << int(TriggerLoop)
            << QStringList{"put_ExpoTime(0x10, 120000)", "Trigger(0x10, 1)"} << 620;
    }
    void triggerCommands()
    {
        QFETCH(bool, ownBurst);
        QFETCH(int, command);
        QFETCH(QStringList, calls);
        QFETCH(int, interval);
        FakeKelvo lib;
        if (!ownBurst)
            lib.model.flags |= KELVO_FLAG_NO_BURST;
        KvUCamera cam(lib.device);
        QCOMPARE(cam.open(), 0);
        QCOMPARE(cam.currentParams[ParamTriggerNum].valid, ownBurst);
        cam.onCaptureModeChanged(false);
        cam.onTriggerNumberChanged(3);
        cam.onTriggerTimeChanged(120000);
        const int first = lib.calls.size();
        cam.onEventTrigger(eTriggerType(command));
        QStringList made;
        for (const QString &c : callsFrom(lib, first))
            made << c.section(" = ", 0, 0);
        QCOMPARE(made, calls);
        const auto timers = timersOf(&cam);
        QCOMPARE(timers.size(), interval ? 1 : 0);
        if (!interval)
            return;
        QCOMPARE(timers.at(0).interval, interval);
        // Each tick triggers one frame; a new command stops the timer first.
        tick(&cam, timers.at(0).timerId);
        tick(&cam, timers.at(0).timerId);
        QCOMPARE(lib.triggers, 3);
        cam.onEventTrigger(TriggerStop);
        QVERIFY(timersOf(&cam).isEmpty());
        QCOMPARE(lib.calls.last(), QString("Trigger(0x10, 0) = 0"));
        cam.close();
    }

    // A tick the library refuses ends the repetition as a finished trigger; a trigger
    // command with a zero trigger exposure does nothing.
    void refusedTickAndZeroExposure()
    {
        FakeKelvo lib;
        lib.model.flags |= KELVO_FLAG_NO_BURST;
        KvUCamera cam(lib.device);
        QCOMPARE(cam.open(), 0);
        cam.onCaptureModeChanged(false);
        cam.onTriggerTimeChanged(0);
        int first = lib.calls.size();
        cam.onEventTrigger(TriggerSequence);
        QVERIFY(callsFrom(lib, first).isEmpty());
        cam.onTriggerTimeChanged(2000);
        cam.onEventTrigger(TriggerLoop);
        QCOMPARE(timersOf(&cam).size(), 1);
        QSignalSpy events(&cam, &KvCamera::sendEvent);
        lib.triggerStatus = E_FAIL;
        tick(&cam, timersOf(&cam).at(0).timerId);
        QVERIFY(timersOf(&cam).isEmpty());
        QCOMPARE(events.count(), 1);
        QCOMPARE(events.at(0).at(0).value<eEvent>(), EventTriggerDone);
        cam.close();
    }

    // The trigger exposure takes 32 bits of microseconds: larger values are clamped;
    // with the external trigger a value outside the device's range is refused.
    void triggerExposureRange()
    {
        FakeKelvo lib; // software trigger, no IO lines: source 0 is the software one
        KvUCamera cam(lib.device);
        QCOMPARE(cam.open(), 0);
        cam.onCaptureModeChanged(false);
        cam.onTriggerTimeChanged(qulonglong(1) << 40);
        QCOMPARE(cam.currentParams[ParamTrigger].value, qint64(UINT32_MAX));
        // External: option 11 = 2 once the source is not the software one.
        lib.model.flags |= KELVO_FLAG_TRIGGER_EXT;
        KvUCamera ext(lib.device);
        QCOMPARE(ext.open(), 0);
        ext.onCaptureModeChanged(false);
        ext.onTriggerSourceChanged(1);
        QSignalSpy events(&ext, &KvCamera::sendEvent);
        const qint64 kept = ext.currentParams[ParamTrigger].value;
        ext.onTriggerTimeChanged(qulonglong(1) << 40);
        QCOMPARE(events.count(), 1);
        QCOMPARE(events.at(0).at(0).value<eEvent>(), EventWarning);
        QCOMPARE(ext.currentParams[ParamTrigger].value, kept);
        ext.onTriggerTimeChanged(5000);
        QCOMPARE(ext.currentParams[ParamTrigger].value, qint64(5000));
        QCOMPARE(lib.calls.last(), QString("put_ExpoTime(0x10, 5000) = 0x80004001"));
        cam.close();
        ext.close();
    }

    // The IO options go out in table order, on the selected line where they belong to
    // one; of the two debouncers only the selected line's kind is sent.
    void ioControlOrder_data()
    {
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("debouncer");
        QTest::newRow("GPIO line 2") << 2 << 66;
        QTest::newRow("isolated line 1") << 1 << 55;
    }
    void ioControlOrder()
    {
        QFETCH(int, line);
        QFETCH(int, debouncer);
        FakeKelvo lib;
        lib.model.ioLineCount = 4;
        KvUCamera cam(lib.device);
        QCOMPARE(cam.open(), 0);
        TriggerIoOptions o;
        o.lineSelector = line;
        o.gpioMode = 7; // any non-zero mode is sent as 1
        o.outputInverter = 11;
        o.inputActivation = 22;
        o.debouncerIso = 55;
        o.debouncerGpio = 66;
        o.triggerDelay = 77;
        o.outputMode = 88;
        o.strobeDelayMode = 99;
        o.strobeDelay = 111;
        o.strobeDuration = 122;
        o.userValue = 133;
        o.counterSource = 144;
        o.counterValue = 155;
        o.psSelect = 166;
        const int first = lib.calls.size();
        cam.applyIoControl(o);
        const QString l = QString::number(line);
        const QString set = QStringLiteral("IoControl(0x10, %1, %2, %3, null) = 0x80004001");
        QCOMPARE(callsFrom(lib, first),
                 QStringList({set.arg(l, "4", "1"), set.arg(l, "8", "11"), set.arg(l, "10", "22"),
                              set.arg("0", "38", "122"), set.arg(l, "12").arg(debouncer),
                              set.arg(l, "20", "144"), set.arg("0", "22", "155"),
                              set.arg(l, "32", "88"), set.arg("0", "40", "133"),
                              set.arg("0", "34", "99"), set.arg("0", "36", "111"),
                              set.arg("0", "16", "77"), set.arg(l, "30", "166")}));
        const int reset = lib.calls.size();
        cam.resetIoCounter();
        QCOMPARE(callsFrom(lib, reset), QStringList{set.arg("0", "24", "0")});
        cam.close();
    }

    // Trigger mode on a camera with IO lines that triggers externally: the frame-rate
    // limit off, auto exposure off, external mode, the dialog's IO options, then the
    // source, the burst count and the trigger exposure.
    void triggerModeWithIoLines()
    {
        FakeKelvo lib;
        FakeCameraHost host;
        host.triggerIo.lineSelector = 3;
        lib.model.ioLineCount = 4;
        lib.model.flags = KELVO_FLAG_TRIGGER_SOFT | KELVO_FLAG_TRIGGER_EXT;
        KvUCamera cam(lib.device);
        QCOMPARE(cam.open(), 0);
        const int first = lib.calls.size();
        cam.onCaptureModeChanged(false);
        QStringList keys;
        for (const QString &c : callsFrom(lib, first))
            keys << c.section(", ", 0, 2).section(" = ", 0, 0);
        QCOMPARE(keys.mid(0, 4),
                 QStringList({"put_Option(0x10, 17, 0)", "put_AutoExpoEnable(0x10, 0)",
                              "put_Option(0x10, 11, 2)", "IoControl(0x10, 3, 4"}));
        QCOMPARE(keys.size(), 3 + 13 + 3);
        QCOMPARE(keys.mid(16), QStringList({"IoControl(0x10, 0, 14", "IoControl(0x10, 0, 18",
                                            "put_ExpoTime(0x10, 10000)"}));
        QVERIFY(cam.inTriggerMode());
        // Back to video: the limit, video mode, the exposure and auto exposure again.
        const int back = lib.calls.size();
        cam.onCaptureModeChanged(true);
        keys.clear();
        for (const QString &c : callsFrom(lib, back))
            keys << c.section(" = ", 0, 0);
        QCOMPARE(keys, QStringList({"put_Option(0x10, 17, 50)", "put_Option(0x10, 11, 0)",
                                    "put_ExpoTime(0x10, 10000)", "put_AutoExpoEnable(0x10, 1)"}));
        cam.close();
    }

    // Closed, the export reaches no library and says so.
    void exportWhileClosed()
    {
        FakeKelvo lib;
        KvUCamera cam(lib.device);
        QCOMPARE(cam.exportConfig("/tmp/x.ini"), E_INVALIDARG);
        QVERIFY(lib.calls.isEmpty());
    }

    // ---- against the simulated library -------------------------------------------

    // The one-shot white balance comes back from the library's thread; the camera
    // keeps it and tells the panels on the GUI thread, tint first.
    void oneShotWhiteBalanceOnTheGuiThread()
    {
        SimKelvo sim;
        auto cam = openSim(sim, "KV-C2600", 2);
        QVERIFY(cam);
        QList<QPair<int, int>> seen;
        std::atomic<bool> offThread{false};
        connect(cam.get(), &KvCamera::sendEvent, cam.get(), [&](eEvent e, int v) {
            if (QThread::currentThread() != qApp->thread())
                offThread = true;
            if (e == EventTint || e == EventTemperature)
                seen.append({int(e), v});
        });
        cam->onWBClicked(true);
        QVERIFY(waitUntil([&] { return seen.size() >= 2; }));
        QVERIFY(!offThread);
        QCOMPARE(seen.at(0).first, int(EventTint));
        QCOMPARE(seen.at(1).first, int(EventTemperature));
        int temperature = 0, tint = 0;
        sim.binding.kelvo_get_TempTint(cam->deviceHandle(), &temperature, &tint);
        QCOMPARE(seen.at(1).second, temperature);
        QCOMPARE(cam->currentParams[ParamWbTemp].value, qint64(temperature));
        QCOMPARE(cam->currentParams[ParamWbTint].value, qint64(tint));
        QVERIFY(temperature != 6503); // the lamp is warm: the balance moved
        cam->close();
    }

    // The one-shot black balance: event 8, the values read into the camera's three,
    // which setBbVal points at.
    void oneShotBlackBalance()
    {
        SimKelvo sim;
        auto cam = openSim(sim, "KV-C2600", 2);
        QVERIFY(cam);
        QList<const unsigned short *> told;
        connect(cam.get(), &KvUCamera::setBbVal, cam.get(),
                [&](unsigned short *v) { told.append(v); });
        cam->onBBClicked(true);
        QVERIFY(waitUntil([&] { return told.size() >= 1; }));
        QCOMPARE(told.at(0), cam->blackBalanceValues());
        uint16_t rgb[3] = {0, 0, 0};
        sim.binding.kelvo_get_BlackBalance(cam->deviceHandle(), rgb);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(cam->blackBalanceValues()[i], rgb[i]);
            QCOMPARE(cam->currentParams[ParamBlackBalanceR + i].value, qint64(rgb[i]));
        }
        cam->close();
    }

    // A flat-field capture of N frames reports its progress as steps of N and ends
    // with the finished report (0 of 0); the fixed-pattern one the same on its own
    // signal.
    void correctionProgress()
    {
        SimKelvo sim;
        auto cam = openSim(sim, "KV-C2600", 2);
        QVERIFY(cam);
        QSignalSpy ffc(cam.get(), &KvUCamera::ffcCapture);
        QSignalSpy fpnc(cam.get(), &KvUCamera::fpncCapture);
        // Reports read late may already see a later state: steps of N never going
        // back, then only finished reports.
        auto finished = [](const QSignalSpy &spy, int total) {
            int last = 0;
            bool done = false;
            for (const QList<QVariant> &report : spy) {
                const int step = report.at(0).toInt(), of = report.at(1).toInt();
                if (step == 0 && of == 0)
                    done = true;
                else if (done || of != total || step < std::max(last, 1) || step > total)
                    return false;
                last = step;
            }
            return done;
        };
        cam->onCaptureFfc(3);
        QVERIFY(waitUntil([&] { return !ffc.isEmpty() && ffc.last().at(1).toInt() == 0; }));
        QVERIFY(finished(ffc, 3));
        cam->onFfcEnabled(true);
        int v = 0;
        sim.binding.kelvo_get_Option(cam->deviceHandle(), KelvoOptionFfc, &v);
        QCOMPARE(v & 1, 1);
        cam->onCaptureFpnc(2);
        QVERIFY(waitUntil([&] { return !fpnc.isEmpty() && fpnc.last().at(1).toInt() == 0; }));
        QVERIFY(finished(fpnc, 2));
        cam->close();
    }

    // Levels: the defaults are announced (pointing at the camera's own arrays) and
    // then written; automatic levels are the device's.
    void histogramLevels()
    {
        SimKelvo sim;
        auto cam = openSim(sim, "KV-C2600", 2);
        QVERIFY(cam);
        static std::atomic<int> histograms{0};
        histograms = 0;
        cam->setHistogramCallback([](const uint32_t *, const uint32_t *, const uint32_t *,
                                     const uint32_t *, void *) { ++histograms; },
                                  nullptr);
        QVERIFY(waitUntil([&] { return histograms > 0; }));
        QList<QPair<const ushort *, const ushort *>> levels;
        connect(cam.get(), &KvCamera::histLevelChanged, cam.get(), [&](ushort *l, ushort *h) {
            levels.append(qMakePair<const ushort *, const ushort *>(l, h));
        });
        ushort lows[4] = {10, 20, 30, 40}, highs[4] = {200, 210, 220, 230};
        cam->onLevelChanged(lows, highs);
        uint16_t dl[4], dh[4];
        sim.binding.kelvo_get_LevelRange(cam->deviceHandle(), dl, dh);
        QCOMPARE(dl[2], uint16_t(30));
        QCOMPARE(dh[3], uint16_t(230));
        cam->onHistDftClicked(true);
        QCOMPARE(levels.count(), 1);
        const ushort *low = levels.at(0).first;
        sim.binding.kelvo_get_LevelRange(cam->deviceHandle(), dl, dh);
        QCOMPARE(QList<int>({low[0], low[3], dl[0], dh[0], dh[3]}),
                 QList<int>({0, 0, 0, 255, 255}));
        cam->onHistAutoClicked(true);
        QCOMPARE(levels.count(), 2);
        const ushort *autoHigh = levels.at(1).second;
        sim.binding.kelvo_get_LevelRange(cam->deviceHandle(), dl, dh);
        QCOMPARE(autoHigh[1], dh[1]);
        QVERIFY(dh[1] < 255 || dl[1] > 0);
        cam->setHistogramCallback(nullptr, nullptr);
        const int count = histograms;
        waitUntil([] { return false; }, 150);
        QCOMPARE(histograms.load(), count);
        cam->close();
    }

    // A camera that delivers monochrome reports histogram channel 4 whatever is chosen.
    void histogramChannel_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<int>("channel");
        QTest::newRow("colour") << "KV-C2600" << 2;
        QTest::newRow("monochrome sensor") << "KV-M400C" << 4;
    }
    void histogramChannel()
    {
        QFETCH(QString, model);
        QFETCH(int, channel);
        SimKelvo sim;
        auto cam = openSim(sim, model);
        QVERIFY(cam);
        QSignalSpy events(cam.get(), &KvCamera::sendEvent);
        cam->onCurHistChanneltIndexChanged(2);
        QCOMPARE(events.count(), 1);
        QCOMPARE(events.at(0).at(1).toInt(), channel);
        cam->close();
    }
};

QTEST_MAIN(TestKvUCameraTrigger)
#include "tst_kvucameratrigger.moc"
