/*
 * Checks what ShellSettings reads from and writes to a QSettings store. Some tests plant raw
 * values in the store and load them, to see defaults, limits and fallbacks. The round trip saves a
 * filled object, compares the stored keys one by one, then loads them into a second object. A
 * shared context supplies the column names and the default shape colours that load and save depend
 * on. The store and the global screen resolution are reset before each test, as both outlive a
 * single one.
 */
#include "app/shellsettings.h"
#include "base/appglobals.h"
#include "base/cameraparamentry.h"
#include "base/settingshelpers.h"
#include "support/shellsetup.h"

#include <QSettings>
#include <QStandardPaths>
#include <QtTest>

class TestShellSettings : public QObject
{
    Q_OBJECT

    ShellSettingsContext context;

private slots:
    void initTestCase()
    {
        // Has to come before the first init(), which clears whatever store a default QSettings
        // opens.
        setUpTestSettings();
        // Each name becomes part of a key, such as MeasureState_Lock, and the number of names sets
        // how many column states are expected.
        context.measureColumnNames = QStringList{"Visible", "Lock", "Type", "Name", "Length"};
        // The colour carries the type number, so an entry filled for the wrong type is noticed:
        // type 24 gives (24, 48, 7).
        context.defaultShapeColor = [](int type) { return QColor(type, 2 * type, 7); };
    }
    // Runs before each data row as well, so a value planted by one row is gone for the next.
    void init()
    {
        QSettings().clear();
        screenDpi = 96;
    }
    // Also runs after a failed check, which leaves the test function early, so a changed
    // resolution does not leak out.
    void cleanup() { screenDpi = 96; }

    void freshUser()
    {
        QSettings store;
        ShellSettings s;
        // Starts with text in both arrays, so the check below passes only if load clears them when
        // the store has no such keys.
        QByteArray geometry("x"), state("y");
        s.load(store, context, &geometry, &state);
        QVERIFY(geometry.isEmpty() && state.isEmpty());
        QCOMPARE(s.defaultWorkDir, QDir::homePath());
        QCOMPARE(s.defaultImgFmt, QStringLiteral("*.jpg"));
        QCOMPARE(s.imageSaveRule.path,
                 QStandardPaths::writableLocation(QStandardPaths::PicturesLocation));
        QCOMPARE(s.videoSaveRule.path,
                 QStandardPaths::writableLocation(QStandardPaths::MoviesLocation));
        // The image and video rules differ only in their folder. Rule 4 is the plain counter,
        // which starts at 1 in steps of 1.
        for (const SaveNamingRule &r : {s.imageSaveRule, s.videoSaveRule}) {
            QCOMPARE(r.rules, 4);
            QCOMPARE(r.number, 1);
            QCOMPARE(r.inc, 1);
            QCOMPARE(r.subPath, 0);
            QVERIFY(r.prefix.isEmpty());
        }
        QCOMPARE(s.panelWidth, 320);
        QCOMPARE(s.panelArea, 1);
        QCOMPARE(s.calibrationIndex, 1);
        QCOMPARE(s.measureWithLayer, true);
        QCOMPARE(s.settingLang, QStringLiteral("def"));
        QCOMPARE(s.stitch.precision, 2);
        QCOMPARE(s.stitch.threshold, 2);
        QCOMPARE(s.autoEdge.radius, 30);
        QCOMPARE(s.measureColumnStates, (QList<bool>{true, true, true, true, true}));
        QVERIFY(s.calibrations.isEmpty());
        // One entry per shape type even though nothing is stored. The last one shows that its line
        // colour comes from the context, while label colour and width are fixed.
        QCOMPARE(s.shapeDefaults.size(), 25);
        const ShapeDefaults &last = s.shapeDefaults.at(24);
        QCOMPARE(last.type, 24);
        QCOMPARE(last.lineColor, QColor(24, 48, 7));
        QCOMPARE(last.labelColor, QColor(Qt::red));
        QCOMPARE(last.lineWidth, 0);
    }

    void panelWidth_data()
    {
        QTest::addColumn<int>("dpi");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("expected");
        // The limits are 320 to 640 at 96 dpi and grow with the resolution. At 144 dpi they are
        // 320 * 144 / 96 = 480 and 640 * 144 / 96 = 960, so the same stored 100 gives 320 here and
        // 480 there.
        QTest::newRow("narrow at 96") << 96 << QVariant(100) << 320;
        QTest::newRow("wide at 96") << 96 << QVariant(1000) << 640;
        QTest::newRow("inside at 120") << 120 << QVariant(517) << 517;
        QTest::newRow("narrow at 144") << 144 << QVariant(100) << 480;
        QTest::newRow("wide at 144") << 144 << QVariant(1000) << 960;
        // An invalid QVariant stands for a key that is not in the store; the width is then the
        // lower limit.
        QTest::newRow("absent at 144") << 144 << QVariant() << 480;
    }
    void panelWidth()
    {
        QFETCH(int, dpi);
        QFETCH(QVariant, stored);
        QFETCH(int, expected);
        // Must be set before load, which scales the limits by it.
        screenDpi = dpi;
        QSettings store;
        if (stored.isValid())
            store.setValue(QStringLiteral("PanelWidth"), stored);
        ShellSettings s;
        s.load(store, context);
        QCOMPARE(s.panelWidth, expected);
    }

    void language_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("expected");
        // Only an exact known code is kept. An unknown one, an empty one and one in the wrong case
        // become "def".
        QTest::newRow("unknown") << QVariant("xx") << "def";
        QTest::newRow("empty") << QVariant("") << "def";
        QTest::newRow("wrong case") << QVariant("DE") << "def";
        QTest::newRow("known") << QVariant("ptbr") << "ptbr";
    }
    void language()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, expected);
        QSettings store;
        store.setValue(QStringLiteral("SettingLang"), stored);
        ShellSettings s;
        s.load(store, context);
        QCOMPARE(s.settingLang, expected);
        // Saving writes the corrected code back, so an unknown value does not stay in the store.
        s.save(store, context, {}, {});
        QCOMPARE(store.value(QStringLiteral("SettingLang")).toString(), expected);
    }

    void shortShapeArray()
    {
        QSettings store;
        // The stored array has 3 entries where 25 are expected, as a shorter list from the store
        // would.
        store.beginWriteArray(QStringLiteral("Default_Property"), 3);
        for (int i = 0; i < 3; ++i) {
            store.setArrayIndex(i);
            // Widths are 7, 6 and 5, so entries that change places are noticed.
            store.setValue(QStringLiteral("DefaultWidth"), 7 - i);
            store.setValue(QStringLiteral("DefaultStyle"), 5);
            store.setValue(QStringLiteral("DefaultColor"),
                           i == 1 ? QVariant("no colour") : QVariant(QColor(Qt::cyan)));
        }
        // Closes the array group. Without it load would look for its keys below Default_Property.
        store.endArray();
        ShellSettings s;
        s.load(store, context);
        QCOMPARE(s.shapeDefaults.size(), 25);
        QCOMPARE(s.shapeDefaults.at(0).lineWidth, 7);
        QCOMPARE(s.shapeDefaults.at(2).lineWidth, 5);
        QCOMPARE(s.shapeDefaults.at(2).lineStyle, 5);
        QCOMPARE(s.shapeDefaults.at(0).lineColor, QColor(Qt::cyan));
        // A text that names no colour falls back to the type's default colour.
        QCOMPARE(s.shapeDefaults.at(1).lineColor,
                 ShellSettings::builtInShapeDefaults(1, context).lineColor);
        // From index 3 on nothing is stored, so the built-in values apply: width 0 and colour (3,
        // 6, 7).
        QCOMPARE(s.shapeDefaults.at(3).lineWidth, 0);
        QCOMPARE(s.shapeDefaults.at(3).lineColor, QColor(3, 6, 7));
        QCOMPARE(s.shapeDefaults.at(3).type, 3);
    }

    // The fields get values that differ from the defaults wherever possible, so a field that is
    // not written, or not read back, shows up as its default.
    void roundTrip()
    {
        ShellSettings out;
        {
            QSettings store;
            // Loading from the empty store first fills the object with defaults. The shape list
            // then has its 25 entries, and index 4 below is valid.
            out.load(store, context);
        }
        out.defaultWorkDir = QStringLiteral("/data/work");
        out.defaultImgFmt = QStringLiteral("*.tif");
        out.settingLang = QStringLiteral("ja");
        // One state for each of the five columns; a list of another length would not be written.
        out.measureColumnStates = {true, false, true, false, false};
        out.shapeDefaults[4].lineWidth = 3;
        out.shapeDefaults[4].lineStyle = 2;
        out.shapeDefaults[4].labelColor = QColor(Qt::darkGreen);
        out.calibrations = {{QStringLiteral("10x"), 2.5e6, 3}, {QStringLiteral("40x"), 7.25e6, 2}};
        out.measureWithLayer = false;
        out.panelWidth = 517;
        out.calibrationIndex = 2;
        out.panelArea = 2;
        // The order is path, sub-path, prefix, rule, number, step and type. The two rules use
        // different values, so a mix-up of image and video keys is caught.
        out.imageSaveRule = {QStringLiteral("/img"), 1, QStringLiteral("cell_"), 2, 7, 5, 3};
        out.videoSaveRule = {QStringLiteral("/vid"), 2, QStringLiteral("run"), 3, 17, 4, 1};
        out.triggerIo.debouncerIso = 11;
        out.triggerIo.debouncerGpio = 12;
        out.triggerIo.triggerDelay = 13;
        out.triggerIo.strobeDelay = 14;
        out.triggerIo.strobeDuration = 15;
        out.triggerIo.counterValue = 16;
        out.triggerIo.userValue = 17;
        out.triggerIo.gpioMode = 9; // not stored
        out.autoEdge = {true, true, 45};
        out.stitch = {4, 1};
        out.triggerShowMode = 2;
        {
            QSettings store;
            // Plants an array size of 4, larger than the two calibrations about to be saved.
            // Saving has to bring it down to 2, or load would read two empty entries at the end.
            store.beginWriteArray(QStringLiteral("Calibration"), 4);
            store.endArray();
            out.save(store, context, QByteArray("geo"), QByteArray("state"));
        }

        // The stored spelling of every key.
        QSettings raw;
        // Keys are written out as text and not taken from the code under test. Renaming one would
        // make existing users lose that setting, and a plain save and load would not notice. Array
        // entries count from 1 in the store, so shape type 4 is found under Default_Property/5 and
        // the second calibration under Calibration/2.
        const QMap<QString, QVariant> expected{{"geometry", QByteArray("geo")},
                                               {"windowState", QByteArray("state")},
                                               {"DefaultWorkDir", "/data/work"},
                                               {"DefaultImgFmt", "*.tif"},
                                               {"Trigger_ShowMode", 2},
                                               {"CalibrationIndex", 2},
                                               {"MeasureWithLayer", false},
                                               {"PanelWidth", 517},
                                               {"SavePath_Image", "/img"},
                                               {"SaveSubPath_Image", 1},
                                               {"SavePrefix_Image", "cell_"},
                                               {"SaveRules_Image", 2},
                                               {"SaveNumber_Image", 7},
                                               {"SaveInc_Image", 5},
                                               {"SaveType_Image", 3},
                                               {"SavePath_Video", "/vid"},
                                               {"SaveSubPath_Video", 2},
                                               {"SavePrefix_Video", "run"},
                                               {"SaveRules_Video", 3},
                                               {"SaveNumber_Vudeo", 17},
                                               {"SaveInc_Video", 4},
                                               {"SaveType_Video", 1},
                                               {"DebouncerTime_ISO", 11},
                                               {"DebouncerTime_G0", 12},
                                               {"TriggerDelay", 13},
                                               {"StrobeDelayTime", 14},
                                               {"StrobeDuration", 15},
                                               {"CounterValue", 16},
                                               {"UserValue", 17},
                                               {"StitchPrecision", 4},
                                               {"StitchThreshold", 1},
                                               {"Autoedge_enable", true},
                                               {"Autoedge_prediction", true},
                                               {"Autoedge_radius", 45},
                                               {"SettingLang", "ja"},
                                               {"PanelArea", 2},
                                               {"MeasureState_Visible", true},
                                               {"MeasureState_Lock", false},
                                               {"MeasureState_Length", false},
                                               {"Default_Property/size", 25},
                                               {"Default_Property/5/DefaultWidth", 3},
                                               {"Calibration/size", 2},
                                               {"Calibration/2/Magnification", "40x"},
                                               {"Calibration/2/Resolution", 7.25e6},
                                               {"Calibration/2/Unit", 2}};
        // The message names the key, since the loop gives no other hint which one failed.
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            QVERIFY2(raw.value(it.key()) == it.value(), qPrintable(it.key()));
        // The video counter is stored under SaveNumber_Vudeo alone; the other spelling must not
        // appear beside it.
        QVERIFY(!raw.contains(QStringLiteral("SaveNumber_Video")));
        QVERIFY(!raw.contains(QStringLiteral("Calibration/3/Unit")));

        ShellSettings in;
        QByteArray geometry, state;
        in.load(raw, context, &geometry, &state);
        QCOMPARE(geometry, QByteArray("geo"));
        QCOMPARE(state, QByteArray("state"));
        QCOMPARE(in.defaultWorkDir, out.defaultWorkDir);
        QCOMPARE(in.defaultImgFmt, out.defaultImgFmt);
        QCOMPARE(in.settingLang, out.settingLang);
        QCOMPARE(in.measureColumnStates, out.measureColumnStates);
        QCOMPARE(in.measureWithLayer, false);
        QCOMPARE(in.panelWidth, 517);
        QCOMPARE(in.calibrationIndex, 2);
        QCOMPARE(in.panelArea, 2);
        QCOMPARE(in.triggerShowMode, 2);
        for (auto pair : {qMakePair(in.imageSaveRule, out.imageSaveRule),
                          qMakePair(in.videoSaveRule, out.videoSaveRule)}) {
            QCOMPARE(pair.first.path, pair.second.path);
            QCOMPARE(pair.first.subPath, pair.second.subPath);
            QCOMPARE(pair.first.prefix, pair.second.prefix);
            QCOMPARE(pair.first.rules, pair.second.rules);
            QCOMPARE(pair.first.number, pair.second.number);
            QCOMPARE(pair.first.inc, pair.second.inc);
            QCOMPARE(pair.first.type, pair.second.type);
        }
        // gpioMode was set to 9 but is not stored, so it comes back as 0. The rest is compared
        // byte by byte, which also covers members not named in this test. It works only while the
        // struct holds plain values and no pointers or strings.
        TriggerIoOptions expectedIo = out.triggerIo;
        expectedIo.gpioMode = 0;
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(&in.triggerIo), sizeof in.triggerIo),
                 QByteArray(reinterpret_cast<const char *>(&expectedIo), sizeof expectedIo));
        QCOMPARE(in.autoEdge.enable, true);
        QCOMPARE(in.autoEdge.prediction, true);
        QCOMPARE(in.autoEdge.radius, 45);
        QCOMPARE(in.stitch.precision, 4);
        QCOMPARE(in.stitch.threshold, 1);
        QCOMPARE(in.shapeDefaults.size(), 25);
        QCOMPARE(in.shapeDefaults.at(4).lineWidth, 3);
        QCOMPARE(in.shapeDefaults.at(4).lineStyle, 2);
        QCOMPARE(in.shapeDefaults.at(4).labelColor, QColor(Qt::darkGreen));
        // Only the label colour of this entry was changed, so its line colour is still the default
        // for type 4.
        QCOMPARE(in.shapeDefaults.at(4).lineColor, QColor(4, 8, 7));
        QCOMPARE(in.calibrations.size(), 2);
        QCOMPARE(in.calibrations.at(1).magnification, QStringLiteral("40x"));
        QCOMPARE(in.calibrations.at(1).resolution, 7.25e6);
        QCOMPARE(in.calibrations.at(1).unit, 2);
    }

    // Column states are written only when there is one per column.
    void columnStatesNeedEveryColumn()
    {
        QSettings store;
        ShellSettings s;
        s.load(store, context);
        // Two states for five columns: the list is skipped as a whole, so not even the first
        // column gets a key.
        s.measureColumnStates = {false, false};
        s.save(store, context, {}, {});
        QVERIFY(!store.contains(QStringLiteral("MeasureState_Visible")));
    }
};

QTEST_GUILESS_MAIN(TestShellSettings)
#include "tst_shellsettings.moc"
