// Parameter persistence of the camera base: the camera's settings group and the
// group "Camera" of a project file, read back with the toolkit's own settings reader.
#include "camera/kvcamera.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <sys/stat.h>

namespace {

// A camera that keeps the block applyParams is given.
class RecordingCamera : public KvCamera
{
public:
    std::unique_ptr<CameraParamBlock> applied;
    int applyCount = 0;
    void applyParams(pCameraParam params) override
    {
        applied.reset(params);
        ++applyCount;
    }
};

// Every entry valid, with its own value in a range that holds it.
CameraParamBlock distinctBlock(int64_t base)
{
    CameraParamBlock b;
    for (int i = 0; i < CameraParamCount; ++i)
        b[i] = CameraParamEntry{base + 7 * i, -1000000, 1000000, true};
    return b;
}

const char group[] = "KV-C2600 #2";

} // namespace

class TestKvCameraParams : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init() { QSettings().clear(); }

    // The 47 keys of the settings group, spelled as existing stores spell them, come
    // back into their entries; the others are neither written nor read.
    void settingsRoundTrip()
    {
        RecordingCamera cam;
        cam.currentParams = distinctBlock(100);
        cam.saveParamsToSettings(group);
        QSettings store;
        store.beginGroup(group);
        const QStringList keys = store.childKeys();
        QCOMPARE(keys.size(), 47);
        for (const char *key : {"Sharpnesss", "TargetTempture", "MonochromeEnable", "BinSkip",
                                "PreciseFrameRate", "BlackBalanceB", "PreviewResolution"})
            QVERIFY2(keys.contains(key), key);
        QCOMPARE(store.value("Sharpnesss").toLongLong(), 100 + 7 * ParamSharpness);
        store.endGroup();

        CameraParamBlock back = distinctBlock(5000);
        cam.loadParamsFromSettings(group, &back);
        int kept = 0;
        for (int i = 0; i < CameraParamCount; ++i) {
            const bool listed = cameraParamSettingsKey(i) != nullptr;
            QCOMPARE(back[i].value, listed ? 100 + 7 * i : 5000 + 7 * i);
            kept += listed;
        }
        QCOMPARE(kept, 47);
    }

    // Reading clamps to the entry's range; an absent key keeps the entry's value; text
    // that is no number reads as 0 before the clamp. Every entry is read, valid or not.
    void settingsReadRanged_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("in range") << QVariant(qlonglong(250000)) << true << qint64(250000);
        QTest::newRow("above the maximum")
            << QVariant(qlonglong(5000000)) << true << qint64(1000000);
        QTest::newRow("below the minimum") << QVariant(qlonglong(3)) << true << qint64(10);
        QTest::newRow("absent") << QVariant() << true << qint64(20000);
        QTest::newRow("not a number") << QVariant("fast") << true << qint64(10);
        QTest::newRow("invalid entry") << QVariant(qlonglong(300)) << false << qint64(300);
    }
    void settingsReadRanged()
    {
        QFETCH(QVariant, stored);
        QFETCH(bool, valid);
        QFETCH(qint64, expected);
        if (stored.isValid()) {
            QSettings store;
            store.setValue(QString(group) + "/ExposureTime", stored);
        }
        RecordingCamera cam;
        CameraParamBlock block;
        block[ParamExpTime] = CameraParamEntry{20000, 10, 1000000, valid};
        cam.loadParamsFromSettings(group, &block);
        QCOMPARE(block[ParamExpTime].value, expected);
    }

    // A project keeps the valid entries except the preview resolution; loading reads
    // the valid ones (a hand-added preview resolution too), clamps them, and hands a
    // copy of the whole block to applyParams.
    void projectRoundTrip()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("project.ini");
        RecordingCamera cam;
        cam.currentParams = distinctBlock(10);
        cam.currentParams[ParamHeat].valid = false;
        cam.saveProject(path);
        {
            QSettings ini(path, QSettings::IniFormat);
            ini.beginGroup("Camera");
            const QStringList keys = ini.childKeys();
            QCOMPARE(keys.size(), 54); // 56 project keys, less resPre and the invalid heat
            QVERIFY(!keys.contains("resPre"));
            QVERIFY(!keys.contains("heat"));
            QCOMPARE(ini.value("expTime").toLongLong(), 10 + 7 * ParamExpTime);
            QCOMPARE(ini.value("hbinningMethod").toLongLong(), 10 + 7 * ParamHBinningMethod);
            ini.setValue("resPre", 2);
            ini.setValue("expTime", 5000000);
            ini.setValue("heat", 9);
        }

        cam.currentParams = distinctBlock(300);
        cam.currentParams[ParamExpTime] = CameraParamEntry{20000, 10, 1000000, true};
        cam.currentParams[ParamHeat].valid = false;
        cam.loadProject(path);
        QCOMPARE(cam.applyCount, 1);
        QVERIFY(cam.applied);
        const CameraParamBlock &b = *cam.applied;
        QCOMPARE(b[ParamResPre].value, qint64(2));
        QCOMPARE(b[ParamExpTime].value, qint64(1000000));
        QCOMPARE(b[ParamHeat].value, qint64(300 + 7 * ParamHeat)); // invalid: not read
        QCOMPARE(b[ParamGamma].value, qint64(10 + 7 * ParamGamma));
        // Entries without a project key keep their values.
        QCOMPARE(b[ParamBlackBalanceR].value, qint64(300 + 7 * ParamBlackBalanceR));
        QCOMPARE(cam.currentParams[ParamGamma].value, b[ParamGamma].value);
    }

    // A project file that is missing (or unreadable) changes nothing but is applied.
    void missingProjectKeepsValues()
    {
        RecordingCamera cam;
        cam.currentParams = distinctBlock(40);
        cam.loadProject(QStringLiteral("/nonexistent/dir/project.ini"));
        QVERIFY(cam.applied);
        for (int i = 0; i < CameraParamCount; ++i)
            QCOMPARE((*cam.applied)[i].value, qint64(40 + 7 * i));
    }

    // A damaged project file neither crashes the toolkit's value decoding nor
    // hangs the load: a value of a foreign type is dropped and the rest read; a
    // pipe in place of the file changes nothing.
    void damagedProjectFile_data()
    {
        QTest::addColumn<bool>("pipe");
        QTest::newRow("foreign value") << false;
        QTest::newRow("pipe") << true;
    }
    void damagedProjectFile()
    {
        QFETCH(bool, pipe);
        QTemporaryDir dir;
        const QString path = dir.filePath("project.ini");
        if (pipe) {
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("[Camera]\ngamma=77\nexpTime=@Variant(\\0\\0\\0G\\x10\\0\\0\\0)\n");
        }
        RecordingCamera cam;
        cam.currentParams = distinctBlock(40);
        cam.loadProject(path);
        QVERIFY(cam.applied);
        QCOMPARE((*cam.applied)[ParamExpTime].value, qint64(40 + 7 * ParamExpTime));
        QCOMPARE((*cam.applied)[ParamGamma].value, pipe ? qint64(40 + 7 * ParamGamma) : qint64(77));
        // Saving into it leaves a pipe alone, and a cleaned file readable.
        cam.saveProject(path);
        QCOMPARE(QFileInfo(path).isFile(), !pipe);
    }
};

QTEST_MAIN(TestKvCameraParams)
#include "tst_kvcameraparams.moc"
