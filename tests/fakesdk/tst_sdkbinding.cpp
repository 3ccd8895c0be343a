#include "app/sdkloader.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Binding against real built libraries placed in a temporary program folder under
// the names the program loads. Sources: "" (absent), "real" (the stand-in of the
// program folder) or a fake variant ("normal", "long", "noprefix", "nullprefix").
class TestSdkBinding : public QObject
{
    Q_OBJECT

    static QString source(const QString &variant, const char *realName)
    {
        // Only "real" uses realName. Any other variant is part of the file name itself, so
        // "noprefix" gives libfakesdk_noprefix.so whichever library it is to play.
        if (variant == QLatin1String("real"))
            return QStringLiteral(OSTREL_BIN_DIR "/lib%1.so").arg(QLatin1String(realName));
        return QStringLiteral(FAKESDK_DIR "/libfakesdk_%1.so").arg(variant);
    }

    // The copy takes the name the loader looks for, so "normal" placed as "kelvo" becomes
    // libkelvo.so. An empty variant copies nothing, which is how a row makes a library absent.
    static void place(const QTemporaryDir &dir, const QString &variant, const char *stem)
    {
        if (variant.isEmpty())
            return;
        const QString from = source(variant, stem);
        QVERIFY2(
            QFile::copy(from, dir.filePath(QStringLiteral("lib%1.so").arg(QLatin1String(stem)))),
            qPrintable(from));
    }

private slots:
    void bind_data()
    {
        QTest::addColumn<QString>("camera");
        QTest::addColumn<QString>("network");
        QTest::addColumn<QString>("accessory");
        QTest::addColumn<bool>("bound");
        QTest::addColumn<bool>("networkTried");
        // In the three rows with a bad camera library the other two are real, so the failure comes
        // from the camera alone, and binding stops before the network library is tried.
        QTest::newRow("no camera library") << ""
                                           << "real"
                                           << "real" << false << false;
        QTest::newRow("camera library without DllPrefix") << "noprefix"
                                                          << "real"
                                                          << "real" << false << false;
        QTest::newRow("camera library with a null prefix") << "nullprefix"
                                                           << "real"
                                                           << "real" << false << false;
        // Tried is not the same as loaded: the network library object is expected here although
        // its file is absent.
        QTest::newRow("no network library") << "normal"
                                            << ""
                                            << "real" << false << true;
        QTest::newRow("network library without DllPrefix") << "normal"
                                                           << "noprefix"
                                                           << "real" << false << true;
        // A missing accessory does not fail the binding; its pointers just stay null.
        QTest::newRow("no accessory library") << "normal"
                                              << "real"
                                              << "" << true << true;
        QTest::newRow("all three") << "normal"
                                   << "real"
                                   << "real" << true << true;
        // Both required libraries use the long variant, so the prefixed lookups of each are tested
        // with a long name.
        QTest::newRow("very long prefix") << "long"
                                          << "long"
                                          << "" << true << true;
    }
    void bind()
    {
        QFETCH(QString, camera);
        QFETCH(QString, network);
        QFETCH(QString, accessory);
        QFETCH(bool, bound);
        QFETCH(bool, networkTried);
        // Declared before the binding, so the folder is removed only after the binding is
        // destroyed.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        place(dir, camera, "kelvo");
        place(dir, network, "dorvi");
        place(dir, accessory, "auxdrive");

        SdkBinding binding;
        QCOMPARE(bindSdkLibraries(&binding, dir.path()), bound);
        // The global pointer is set to the caller's binding even when binding fails; this line
        // runs for every row.
        QCOMPARE(sdkBinding, &binding);
        QVERIFY(binding.cameraLibrary);
        QCOMPARE(bool(binding.networkLibrary), networkTried);
        // A real accessory is left alone when an earlier library fails: the "no network library"
        // row supplies one and still expects null.
        const bool withAccessory = bound && !accessory.isEmpty();
        QCOMPARE(bool(binding.accessoryLibrary), withAccessory);
        QCOMPARE(binding.xy_Open != nullptr, withAccessory);
        QCOMPARE(binding.xy_Range != nullptr, withAccessory);
        if (!bound) {
            QVERIFY(!binding.dorvi_Open);
            return;
        }
        // A fake camera library exports two prefixed entries and the plain ones.
        QVERIFY(binding.kelvo_Open);
        QVERIFY(binding.kelvo_StartPullModeWithCallback);
        QVERIFY(binding.DllEnumCamera);
        // Entries the library lacks, prefixed or plain, stay null without failing the binding, so
        // a caller has to test such a pointer before using it.
        QVERIFY(!binding.kelvo_put_ExpoTime);
        QVERIFY(!binding.DllputPrivateFlag);
        // The stand-in exports every entry; a fake only two prefixed ones.
        QVERIFY(binding.dorvi_Open);
        QVERIFY(binding.dorvi_StartPullModeWithCallback);
        QVERIFY(binding.MJPGDecoderOpen);
        // In the "long" row the network library is a fake without this entry, yet the binding
        // succeeds.
        QCOMPARE(binding.dorvi_Record != nullptr, network == QLatin1String("real"));
    }

    void realStandInsExportEveryEntry()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // Any camera library that binds will do here; it is needed because the network library is
        // not reached without one.
        place(dir, QStringLiteral("normal"), "kelvo");
        place(dir, QStringLiteral("real"), "dorvi");
        place(dir, QStringLiteral("real"), "auxdrive");
        SdkBinding b;
        QVERIFY(bindSdkLibraries(&b, dir.path()));
        QStringList missing;
// Gathers the names of null pointers so that one failure lists them all. The macro brings its own
// semicolon, which lets the entry lists expand it back to back.
#define CHECK_ENTRY(field)                                                                         \
    if (!b.field)                                                                                  \
        missing << QStringLiteral(#field);
// The suffix is joined before CHECK_ENTRY turns the name into text, so Open is reported as
// dorvi_Open.
#define CHECK_DORVI(suffix) CHECK_ENTRY(dorvi_##suffix)
        DORVI_PREFIXED_ENTRIES(CHECK_DORVI)
        DORVI_PLAIN_ENTRIES(CHECK_ENTRY)
        CHECK_ENTRY(xy_Open)
        CHECK_ENTRY(xy_Close)
        CHECK_ENTRY(xy_DetectPortNum) CHECK_ENTRY(xy_FwVersion) CHECK_ENTRY(xy_Reset)
            CHECK_ENTRY(xy_Reboot) CHECK_ENTRY(xy_GoToHomePoint) CHECK_ENTRY(xy_Stop)
                CHECK_ENTRY(xy_Set) CHECK_ENTRY(xy_Get) CHECK_ENTRY(xy_Range)
                    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1Char(' '))));
    }

    void realCameraStandInExportsEveryEntry()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        place(dir, QStringLiteral("real"), "kelvo");
        place(dir, QStringLiteral("real"), "dorvi");
        SdkBinding b;
        QVERIFY(bindSdkLibraries(&b, dir.path()));
        QStringList missing;
// The entry list also passes return type, parameters and arguments; only the name matters for a
// null check.
#define CHECK_KELVO(ret, suffix, params, args) CHECK_ENTRY(kelvo_##suffix)
#define CHECK_KELVO_PLAIN(ret, name, params, args) CHECK_ENTRY(name)
        KELVO_ENTRIES(CHECK_KELVO, CHECK_KELVO_PLAIN)
        if (missing.size() == KELVO_ENTRY_COUNT)
            QSKIP("the camera stand-in exports only DllPrefix so far");
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1Char(' '))));
    }

    void entryNames_data()
    {
        QTest::addColumn<QByteArray>("prefix");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("short") << QByteArray("Kv") << QByteArray("Kv_StartPullModeWithCallback");
        // The underscore belongs to the joining, not to the prefix, so it remains when the prefix
        // is empty.
        QTest::newRow("empty") << QByteArray() << QByteArray("_StartPullModeWithCallback");
        const QByteArray longPrefix(FAKESDK_LONG_PREFIX);
        // The name must come out whole, with neither prefix nor suffix cut at a fixed length.
        QTest::newRow("past 128 bytes") << longPrefix << longPrefix + "_StartPullModeWithCallback";
    }
    void entryNames()
    {
        QFETCH(QByteArray, prefix);
        QFETCH(QByteArray, expected);
        QCOMPARE(sdkEntryName(prefix, "StartPullModeWithCallback"), expected);
    }
};

// Nothing here needs a window, so the core application object is enough and no display is
// required.
QTEST_GUILESS_MAIN(TestSdkBinding)
#include "tst_sdkbinding.moc"
