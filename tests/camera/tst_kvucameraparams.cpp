// The camera-library camera's parameter block against the built simulated camera
// library, loaded from the program folder as the program loads it: the block each
// simulated model gives, stored settings reaching the device at open, the device's
// values stored at close, and the stored values that once went wrong.
#include "camera/kvucamera.h"
#include "support/fakecamerahost.h"
#include "support/simkelvo.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using Entries = QList<int>;
// {entry, minimum, maximum}
using Ranges = QList<QList<qint64>>;

// Opens a KvUCamera on the simulated models and compares its parameter block, stored settings and
// temperature reading with what the simulated library holds. One SimKelvo and one configuration
// file serve the whole run; the file has to be written before the library is loaded, because the
// device list checked right after the load must show the configured models. The tests look up a
// record by model name, open a camera on it, read the camera's block or ask the library through
// the device handle, and close it. The settings store is emptied before a test or data row starts,
// since open applies whatever an earlier close left there.
class TestKvUCameraParams : public QObject
{
    Q_OBJECT
private:
    SimKelvo sim;
    QTemporaryDir dir;
    // Declared after dir, so it is destroyed before the directory that holds its file, even if
    // cleanupTestCase did not run.
    std::unique_ptr<SimKelvoConfig> config;
    // Refers into sim, so sim has to stay declared above it.
    const SdkBinding &binding = sim.binding;

    const SdkDeviceRecord *model(const QString &name) { return sim.byModel(name); }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        // Registered by name so that queued signals and signal spies can copy an eEvent argument.
        qRegisterMetaType<eEvent>("eEvent");
        // Every simulated model, once.
        config = std::make_unique<SimKelvoConfig>(
            dir.filePath("kelvo.ini"),
            "[library]\nmodels = KV-C2600, KV-M400C, KV-P130, KV-F3840, KV-S5440\n");
        QVERIFY(sim.load());
        // One device for each model named in the configuration. The tests ask for models by name,
        // so a shortfall is better caught here than as a null record later.
        QCOMPARE(int(sim.devices.size()), 5);
    }
    void cleanupTestCase() { config.reset(); }
    void init() { QSettings().clear(); }

    // What each model supports decides which entries are valid, and the device's
    // ranges are the entries' ranges.
    void blockOfEachModel_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<Entries>("valid");
        QTest::addColumn<Entries>("invalid");
        // A range is compared whether or not its entry is valid, so a row may list an entry under
        // both invalid and ranges.
        QTest::addColumn<Ranges>("ranges");
        QTest::addColumn<bool>("whiteBalance");
        // The library's format codes in list order, not positions; empty for a camera that offers
        // no list.
        QTest::addColumn<QList<int>>("formats");
        // The preview range ends at the last index, not at the count: 0 to 2 means three
        // resolutions. The trigger entry is expected to have the same limits as the exposure time.
        QTest::newRow("colour, IO lines, binning, bit-depth choice")
            << "KV-C2600" << Entries{ParamColor,         ParamHue,           ParamWbTemp,
                                     ParamSampling,      ParamBlackLevel,    ParamTrigger,
                                     ParamTriggerSource, ParamTriggerNum,    ParamTriggerIO,
                                     ParamGain,          ParamGainVariantA,  ParamPreciseFramerate,
                                     ParamBandWidth,     ParamLowNoise,      ParamDenoise,
                                     ParamDebayer,       ParamToneMapping,   ParamModelPairB,
                                     ParamBitDepth,      ParamHBinningValue, ParamHBinningMethod,
                                     ParamBlackBalanceR, ParamSharpness}
            << Entries{ParamTecTemp,     ParamTecOn,       ParamFanSpeed,    ParamHeat,
                       ParamFocusMotor,  ParamAfMode,      ParamLightSource, ParamAntiShutter,
                       ParamGlobalReset, ParamPixelFormat, ParamModelPairA,  ParamGainVariantB}
            << Ranges{{ParamResPre, 0, 2},         {ParamBitDepth, 0, 12},
                      {ParamHBinningValue, 0, 2},  {ParamHBinningMethod, 0, 1},
                      {ParamExpTime, 30, 2000000}, {ParamTrigger, 30, 2000000},
                      {ParamTriggerSource, 0, 5},  {ParamExpGain, 100, 4000}}
            << true << QList<int>{};
        // The pixel-format range ends at 4, the highest code in {0, 2, 4}, and not at 2, the last
        // position. The trigger itself is valid here while its source, count and IO entries are
        // not, so those must be judged separately.
        QTest::newRow("monochrome, cooled, pixel formats, no burst")
            << "KV-M400C" << Entries{ParamTecTemp,    ParamTecOn,    ParamFanSpeed,
                                     ParamHeat,       ParamTrigger,  ParamPixelFormat,
                                     ParamModelPairA, ParamSampling, ParamBlackBalanceR}
            << Entries{ParamColor,
                       ParamHue,
                       ParamSaturation,
                       ParamWbTemp,
                       ParamWbTint,
                       ParamColorBlackBalance,
                       ParamTriggerSource,
                       ParamTriggerNum,
                       ParamTriggerIO,
                       ParamBitDepth,
                       ParamPreciseFramerate,
                       ParamDebayer}
            << Ranges{{ParamTecTemp, -400, 300},
                      {ParamFanSpeed, 0, 3},
                      {ParamHeat, 0, 2},
                      {ParamPixelFormat, 0, 4},
                      {ParamResPre, 0, 1}}
            << false << QList<int>{0, 2, 4};
        // The gain entry is invalid and still has a range, 100 to 100: with equal limits there is
        // nothing to choose.
        QTest::newRow("plain: no trigger, no formats, no black balance")
            << "KV-P130" << Entries{ParamExpTime, ParamColor}
            << Entries{ParamTrigger,       ParamTriggerSource, ParamBitDepth, ParamPixelFormat,
                       ParamBlackBalanceR, ParamSharpness,     ParamExpGain,  ParamHBinningValue}
            << Ranges{{ParamExpGain, 100, 100}, {ParamResPre, 0, 1}} << true << QList<int>{};
        // Valid trigger, invalid source: a camera may be triggered without offering a choice of
        // where the trigger comes from.
        QTest::newRow("focus motor, light source, external trigger only")
            << "KV-F3840"
            << Entries{ParamFocusMotor,   ParamAfMode,     ParamLightSource, ParamGain,
                       ParamGainVariantB, ParamModelPairA, ParamTrigger,     ParamPreciseFramerate}
            << Entries{ParamTriggerSource, ParamTriggerIO, ParamGainVariantA, ParamSampling,
                       ParamModelPairB}
            << Ranges{{ParamFocusMotor, 0, 1000},
                      {ParamAfMode, 0, 3},
                      {ParamLightSource, 0, 100},
                      {ParamBitDepth, 0, 10}}
            << true << QList<int>{};
        // Three binning values but a single method, so the method's range shrinks to 0 to 0,
        // against 0 to 1 on KV-C2600.
        QTest::newRow("large sensor, global reset")
            << "KV-S5440"
            << Entries{ParamAntiShutter, ParamGlobalReset,   ParamDebayer,   ParamToneMapping,
                       ParamDenoise,     ParamTriggerSource, ParamTriggerIO, ParamModelPairB}
            << Entries{ParamPreciseFramerate, ParamBandWidth, ParamGain, ParamLowNoise}
            << Ranges{{ParamHBinningValue, 0, 2}, {ParamHBinningMethod, 0, 0}} << true
            << QList<int>{};
    }
    void blockOfEachModel()
    {
        QFETCH(QString, name);
        QFETCH(Entries, valid);
        QFETCH(Entries, invalid);
        QFETCH(Ranges, ranges);
        QFETCH(bool, whiteBalance);
        QFETCH(QList<int>, formats);
        const SdkDeviceRecord *dev = model(name);
        QVERIFY(dev);
        KvUCamera cam(*dev);
        QCOMPARE(cam.open(), 0);
        for (int i : valid)
            QVERIFY2(cam.currentParams[i].valid, qPrintable(QString("entry %1").arg(i)));
        for (int i : invalid)
            QVERIFY2(!cam.currentParams[i].valid, qPrintable(QString("entry %1").arg(i)));
        // The entry number goes into both lists, so one comparison covers minimum and maximum
        // together.
        for (const QList<qint64> &r : ranges) {
            const CameraParamEntry &e = cam.currentParams[int(r[0])];
            QCOMPARE(QList<qint64>({r[0], e.min, e.max}), r);
        }
        QCOMPARE(cam.hasWhiteBalance(), whiteBalance);
        QCOMPARE(cam.pixelFormatCodes().toList(), formats);
        // The block the device gave is the defaults block.
        QCOMPARE(cam.defaultParams[ParamExpTime].value, cam.currentParams[ParamExpTime].value);
        cam.close();
    }

    // Values stored under the camera's name reach the device when it opens; the
    // device's values are stored when it closes.
    void storedValuesReachTheDevice()
    {
        const SdkDeviceRecord *dev = model("KV-C2600");
        QSettings store;
        // The group is the model's name, the same key the camera uses when it opens and closes.
        store.beginGroup("KV-C2600");
        store.setValue("Hue", 40);
        store.setValue("Gamma", 150);
        store.setValue("HFlip", 1);
        store.setValue("FrameSpeed", 1);
        store.setValue("ExposureTime", 30000);
        store.setValue("AutoExposureEnable", 0); // it would move the exposure
        store.setValue("Denoise", 35);
        store.endGroup();
        // Written out before the camera opens and reads the store through its own QSettings.
        store.sync();
        {
            KvUCamera cam(*dev);
            QCOMPARE(cam.open(), 0);
            // The raw handle lets the test ask the library directly. Reading currentParams instead
            // would not show whether the values ever left the camera object.
            const KelvoHandle h = cam.deviceHandle();
            int hue = 0, gamma = 0, flip = 0, denoise = 0;
            uint16_t speed = 0;
            uint32_t exposure = 0;
            // The result of the first getter is checked so that a bad handle fails here and not as
            // a list of zeros below.
            QCOMPARE(binding.kelvo_get_Hue(h, &hue), 0);
            binding.kelvo_get_Gamma(h, &gamma);
            binding.kelvo_get_HFlip(h, &flip);
            binding.kelvo_get_Speed(h, &speed);
            binding.kelvo_get_ExpoTime(h, &exposure);
            binding.kelvo_get_Option(h, KelvoOptionDenoise, &denoise);
            QCOMPARE(QList<int>({hue, gamma, flip, int(speed), int(exposure), denoise}),
                     QList<int>({40, 150, 1, 1, 30000, 35}));
            // Changed on the device itself: stored as the device has it.
            binding.kelvo_put_Saturation(h, 201);
            cam.close();
        }
        // Saturation was put past the camera, so 201 can come only from close reading the device.
        // Hue shows that a value loaded at open survives the round trip.
        QSettings after;
        QCOMPARE(after.value("KV-C2600/Saturation").toInt(), 201);
        QCOMPARE(after.value("KV-C2600/Hue").toInt(), 40);
    }

    // A stored preview index equal to the number of resolutions points past the list:
    // it reads as the last one.
    void storedIndexPastTheListIsTheLast()
    {
        const SdkDeviceRecord *dev = model("KV-C2600");
        // This model's preview indices run from 0 to 2, so 3 is stored and 2 is expected back.
        QSettings().setValue("KV-C2600/PreviewResolution", int(dev->model->previewCount));
        KvUCamera cam(*dev);
        QCOMPARE(cam.open(), 0);
        QCOMPARE(cam.currentParams[ParamResPre].value, qint64(dev->model->previewCount - 1));
        const KelvoResolution last = dev->model->resolutions[dev->model->previewCount - 1];
        // The frame header has to follow the corrected index too; a mismatch would mean that the
        // block and the picture size disagree.
        QCOMPARE(QSize(cam.frameHeader.biWidth, cam.frameHeader.biHeight),
                 QSize(int(last.width), int(last.height)));
        cam.close();
    }

    // A project's precise frame rate is a fraction of the device's maximum: loaded, it
    // gives half the maximum; a speed change then keeps that rate, as frames per
    // second, where the new range allows it.
    void projectPreciseFrameRate()
    {
        const SdkDeviceRecord *dev = model("KV-C2600");
        QTemporaryDir tmp;
        const QString path = tmp.filePath("project.ini");
        KvUCamera cam(*dev);
        QCOMPARE(cam.open(), 0);
        cam.saveProject(path);
        {
            QSettings ini(path, QSettings::IniFormat);
            // The fraction is fixed point with 1 << 32 as the whole: a freshly opened camera saves
            // its maximum rate, and 1 << 31 written in its place means half. The inner scope
            // matters, because the QSettings object writes the file when it is destroyed, before
            // loadProject reads it.
            QCOMPARE(ini.value("Camera/preciseFramerate").toLongLong(), qint64(1) << 32);
            ini.setValue("Camera/preciseFramerate", qlonglong(1) << 31);
        }
        cam.loadProject(path);
        QCOMPARE(cam.currentParams[ParamPreciseFramerate].value, qint64(1) << 31);
        const int loaded = cam.preciseFrameRate();
        // Adding 1 before the integer division rounds the half up: a maximum of 301 would give
        // 151, and 300 would give 150.
        QCOMPARE(loaded, (cam.preciseFrameRateMaximum() + 1) / 2);
        // Attached after the project is loaded, so the count covers the speed change alone.
        QSignalSpy range(&cam, &KvUCamera::preciseFramerate);
        cam.onFrameSpeedLevelChanged(int(cam.currentParams[ParamFrameRate].value) - 1);
        QCOMPARE(range.count(), 1);
        const int maximum = cam.preciseFrameRateMaximum();
        QVERIFY(maximum > 20);
        int rate = 0;
        binding.kelvo_get_Option(cam.deviceHandle(), KelvoOptionPrecise, &rate);
        // The rate is carried over as frames per second and cut to the new maximum: 150 stays 150
        // under a maximum of 200 and becomes 120 under one of 120. Keeping the fraction instead
        // would change the rate with each speed level.
        QCOMPARE(rate, std::min(loaded, maximum));
        // The third argument of the signal is the rate in force, which must match what the device
        // was given.
        QCOMPARE(range.at(0).at(2).toInt(), rate);
        cam.close();
    }

    // A cooled sensor below zero reports its temperature (the status, not the value,
    // says whether there is a reading).
    void cooledSensorBelowZero()
    {
        // With the manual clock, simulated time moves by advance alone, so the cooling needs no
        // real waiting.
        sim.setManualClock(true);
        KvUCamera cam(*model("KV-M400C"));
        QCOMPARE(cam.open(), 0);
        cam.onTecStatusChanged(true, -15);
        // The argument is in microseconds: 300 million of them are five simulated minutes for the
        // sensor to settle.
        sim.advance(uint64_t(300) * 1000000);
        const float t = cam.temperature();
        cam.close();
        // The clock is put back before the reading is judged, because a failed check returns at
        // once and would leave the later tests on a stopped clock.
        sim.setManualClock(false);
        QVERIFY2(t < -14.0f && t > -16.0f, qPrintable(QString::number(t)));
        KvUCamera plain(*model("KV-P130"));
        QCOMPARE(plain.open(), 0);
        // Negative readings are ordinary for a cooled sensor, so "no reading" is marked by -999,
        // far below the -15 used above, and the text stays empty.
        QCOMPARE(plain.temperature(), -999.0f);
        QVERIFY(plain.temperatureText(true).isEmpty());
        plain.close();
    }
};

QTEST_MAIN(TestKvUCameraParams)
#include "tst_kvucameraparams.moc"
