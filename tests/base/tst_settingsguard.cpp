/*
 * Tests the guard that removes foreign values from INI text before QSettings decodes them, at the
 * level of raw bytes, of a whole settings file and of side files. Fixtures are written through
 * QSettings into one temporary folder, sometimes edited as bytes, then passed to the guard and
 * often read back through QSettings. The remaining cases cover the type number at the head of a
 * stored payload and the bound on stored array sizes. The note sink is shared by the whole
 * process, so each test that sets one resets it to null before its local list goes away.
 */
#include "base/settingsguard.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QPolygon>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

// The guard reads the toolkit's own INI text: every fixture here is written by
// the toolkit itself, so a change in how it escapes values shows up here.
class TestSettingsGuard : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;

    // Writes the values to a fresh INI file in the temporary folder and returns its full path. The
    // name is relative to that folder, and a second call with the same name replaces the file.
    QString writeStore(const QString &name, const QVariantMap &values)
    {
        const QString path = dir.filePath(name);
        // QSettings would merge the new values into an existing file, leaving keys from an earlier
        // data row behind.
        QFile::remove(path);
        QSettings store(path, QSettings::IniFormat);
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            store.setValue(it.key(), it.value());
        // Forces the text to disk, because callers go on to read or edit the file's raw bytes.
        store.sync();
        return path;
    }

    // Returns the bytes as they are on disk, without QSettings decoding them, so that escapes and
    // quotes stay visible to the tests.
    static QByteArray read(const QString &path)
    {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }

private slots:
    void keepsWhatTheProgramWrites_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("dropped");
        QTest::newRow("colour") << QVariant(QColor(Qt::red)) << false;
        QTest::newRow("colour with hex-digit bytes") << QVariant(QColor(0xAB, 0x0C, 0xDE)) << false;
        QTest::newRow("double") << QVariant(2.5e6) << false;
        QTest::newRow("float") << QVariant(1.25f) << false;
        QTest::newRow("int") << QVariant(7) << false;
        // QSettings puts a second @ in front of text that begins with one, so this is stored as a
        // plain string and must not be taken for a serialized value.
        QTest::newRow("text with @") << QVariant(QStringLiteral("@Variant(no")) << false;
        // The length is given explicitly because the literal starts with a zero byte. The other
        // bytes include INI separators, which must not end the value early.
        QTest::newRow("bytes") << QVariant(QByteArray("\0\1,=;", 5)) << false;
        QTest::newRow("polygon") << QVariant(QPolygon(QVector<QPoint>{QPoint(7, 5), QPoint(1, 2)}))
                                 << true;
        QTest::newRow("map") << QVariant(QVariantMap{{"a", 1}}) << true;
        // One foreign element condemns the whole list: the colour beside the polygon would be kept
        // on its own, yet the key is dropped.
        QTest::newRow("list of polygons")
            << QVariant(QVariantList{QPolygon(QVector<QPoint>{QPoint(1, 1)}), QColor(Qt::blue)})
            << true;
    }
    void keepsWhatTheProgramWrites()
    {
        QFETCH(QVariant, value);
        QFETCH(bool, dropped);
        // SettingLang is the neighbour that has to survive whether or not the value next to it is
        // dropped.
        const QString path =
            writeStore(QStringLiteral("one.conf"), {{"Group/value", value}, {"SettingLang", "de"}});
        QStringList keys;
        const QByteArray before = read(path);
        const QByteArray kept = dropForeignVariants(before, &keys);
        QCOMPARE(keys, dropped ? QStringList{"Group/value"} : QStringList{});
        // Text with nothing to drop must come back byte for byte, not merely with the same
        // meaning.
        if (!dropped)
            QCOMPARE(kept, before);
        QVERIFY(kept.contains("SettingLang=de"));
    }

    // Hand-edited forms of a foreign value that the toolkit still decodes as one:
    // the prefix split by quotes, written with an escape, the whole value quoted,
    // and the date-time prefix, which goes through the same reader. Each is
    // first shown to reach the toolkit's decoder (it reads back a polygon), then
    // dropped by the guard.
    void dropsEveryFormTheToolkitDecodes_data()
    {
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("to");
        QTest::addColumn<bool>("dateTime");
        // The INI reader joins quoted and unquoted pieces, so the empty pair of quotes vanishes
        // and the prefix is whole again.
        QTest::newRow("prefix split by quotes") << QByteArray("@Variant(") << QByteArray("@Vari\"\"ant(") << false;
        // \x40 is the @ character. The V that follows isn't a hex digit, so the escape ends there.
        QTest::newRow("escaped at sign") << QByteArray("@Variant(") << QByteArray("\\x40Variant(") << false;
        // Only the opening quote is added by this replacement; the closing one is added in the
        // test body.
        QTest::newRow("quoted whole") << QByteArray("=@Variant(") << QByteArray("=\"@Variant(") << false;
        QTest::newRow("date-time prefix") << QByteArray("@Variant(") << QByteArray("@DateTime(") << true;
    }
    void dropsEveryFormTheToolkitDecodes()
    {
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, to);
        QFETCH(bool, dateTime);
        const QString path = writeStore(
            QStringLiteral("edited.conf"),
            {{"Group/value", QVariant(QPolygon(QVector<QPoint>{QPoint(7, 5), QPoint(1, 2)}))},
             {"SettingLang", "de"}});
        QByteArray text = read(path);
        // Makes sure there is something to replace. Otherwise the edit would do nothing and the
        // row would only test the unedited form again.
        QVERIFY(text.contains(from));
        text.replace(from, to);
        // Puts the closing quote after the parenthesis that ends the line, to match the opening
        // quote from the row's replacement.
        if (QTest::currentDataTag() == QByteArray("quoted whole"))
            text.replace(")\n", ")\"\n");
        {
            // The inner scope closes the file, so the edited bytes are flushed before QSettings
            // opens the same path.
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(text);
        }
        {
            QSettings store(path, QSettings::IniFormat);
            const QVariant decoded = store.value("Group/value");
            // The date-time prefix reads its bytes with a newer stream version; the
            // value is decoded either way, a polygon or garbage of its type.
            if (!dateTime)
                QCOMPARE(decoded.userType(), int(QMetaType::QPolygon));
            else
                QVERIFY(decoded.userType() != int(QMetaType::QString));
        }
        QStringList keys;
        // The guard works on the edited bytes in memory here; the file itself isn't rewritten.
        const QByteArray kept = dropForeignVariants(text, &keys);
        QCOMPARE(keys, QStringList{"Group/value"});
        QVERIFY(kept.contains("SettingLang=de"));
        QVERIFY(!kept.contains("value="));
    }

    // The file is rewritten without the foreign value; the toolkit then reads the
    // rest as before, and a second start finds nothing to drop.
    void fileRewrittenOnce()
    {
        // The key "shape" has no group, so QSettings writes it under the General section. The
        // guard reports it by section, as "General/shape", while QSettings still looks it up as
        // "shape".
        const QString path =
            writeStore(QStringLiteral("two.conf"),
                       {{"shape", QVariant(QPolygon(QVector<QPoint>{QPoint(3, 4)}))},
                        {"Default_Property/1/DefaultColor", QVariant(QColor(Qt::cyan))},
                        {"DefaultWorkDir", "/data/work"}});
        // Starts as true so that the check below proves the guard cleared it, rather than left it
        // alone.
        bool failed = true;
        QCOMPARE(guardSettingsFile(path, &failed), QStringList{"General/shape"});
        QVERIFY(!failed);
        // Opened only after the guard has run, so that it loads the rewritten file.
        QSettings store(path, QSettings::IniFormat);
        QVERIFY(!store.contains("shape"));
        QCOMPARE(store.value("DefaultWorkDir").toString(), QStringLiteral("/data/work"));
        QCOMPARE(store.value("Default_Property/1/DefaultColor").value<QColor>(), QColor(Qt::cyan));
        QCOMPARE(guardSettingsFile(path), QStringList{});
    }

    // Only a regular file of bounded size is handed to the toolkit; a foreign
    // value is dropped from it first. A missing file is readable: there is
    // nothing to decode.
    void checksTheFileKind_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<int>("refusal");
        QTest::addColumn<int>("dropped");
        QTest::newRow("plain") << "plain" << true << int(FileRefusal::None) << 0;
        QTest::newRow("foreign value") << "foreign" << true << int(FileRefusal::None) << 1;
        QTest::newRow("missing") << "missing" << true << int(FileRefusal::Missing) << 0;
        QTest::newRow("pipe") << "pipe" << false << int(FileRefusal::NotRegular) << 0;
        QTest::newRow("folder") << "folder" << false << int(FileRefusal::NotRegular) << 0;
        QTest::newRow("too large") << "large" << false << int(FileRefusal::TooLarge) << 0;
    }
    void checksTheFileKind()
    {
        QFETCH(QString, kind);
        QFETCH(bool, readable);
        QFETCH(int, refusal);
        QFETCH(int, dropped);
        const QString path = dir.filePath(QStringLiteral("kind-") + kind + QStringLiteral(".ini"));
        if (kind == QLatin1String("plain") || kind == QLatin1String("foreign")) {
            QVariantMap values{{"Camera/Gain", 3}};
            if (kind == QLatin1String("foreign"))
                values.insert("Project/saveRect", QVariant(QPolygon(QVector<QPoint>{QPoint(1, 2)})));
            // writeStore adds the folder itself, so it gets the bare file name and ends up at the
            // same path.
            writeStore(QFileInfo(path).fileName(), values);
        } else if (kind == QLatin1String("pipe")) {
            // Nothing ever writes to this pipe, so a plain blocking open for reading would hang
            // the test. The kind has to be found out without one.
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(path));
        } else if (kind == QLatin1String("large")) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // One byte over the limit is the smallest size that must be refused.
            QVERIFY(f.resize(maxReadFileBytes + 1));
        }
        const SettingsFileCheck check = checkSettingsFile(path);
        QCOMPARE(check.readable, readable);
        QCOMPARE(int(check.refusal), refusal);
        QCOMPARE(check.dropped.size(), dropped);
        QVERIFY(!check.writeFailed);
        // Missing also counts as readable but has no content, so only the files that were written
        // are read back. For the foreign row this shows that the neighbouring key outlived the
        // cleaning.
        if (readable && refusal == int(FileRefusal::None)) {
            QSettings store(path, QSettings::IniFormat);
            QCOMPARE(store.value("Camera/Gain").toInt(), 3);
        }
        // The side-file guard says the same, with one note for a refused or
        // cleaned file, however often the file is read.
        QStringList notes;
        setGuardNoteSink([&](const QString &text) { notes << text; });
        // checkSettingsFile has already cleaned the earlier file, so a foreign value is written
        // again to give the side-file guard something to drop.
        if (kind == QLatin1String("foreign"))
            writeStore(QFileInfo(path).fileName(),
                       {{"Project/saveRect", QVariant(QPolygon(QVector<QPoint>{QPoint(1, 2)}))}});
        QCOMPARE(guardSideFile(path), readable);
        // The repeated call must give the same answer without adding a second note.
        QCOMPARE(guardSideFile(path), readable);
        setGuardNoteSink(nullptr);
        // The comparison relies on None and Missing having lower enum values than NotRegular and
        // TooLarge. A missing file gives 0 notes, a pipe gives 1, and the foreign row gives 1
        // through its dropped count although its refusal is None.
        QCOMPARE(notes.size(), refusal >= int(FileRefusal::NotRegular) || dropped ? 1 : 0);
    }

    // Notes made before the window can show them wait, and are formed when shown.
    void notesWaitForTheWindow()
    {
        // The same note is made twice with no sink set, and the two must reach the sink as one.
        noteGuardedFile("ids_test_note", {QStringLiteral("/some/file")});
        noteGuardedFile("ids_test_note", {QStringLiteral("/some/file")});
        QStringList notes;
        // Setting the sink delivers the waiting notes at once, within the call, as the count is
        // checked straight after it.
        setGuardNoteSink([&](const QString &text) { notes << text; });
        QCOMPARE(notes.size(), 1);
        setGuardNoteSink(nullptr);
    }

    void storedTypeOfPayload_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<int>("type");
        // The payload is still escaped INI text, hence the doubled backslashes. Its first four
        // bytes, high byte first, form the type: 0, 0, 0, 0x43 gives 67.
        QTest::newRow("octal and hex") << QByteArray("\\0\\0\\0\\x43\\x1)") << 67;
        // An unescaped letter stands for its own byte, so G gives 71.
        QTest::newRow("plain letters") << QByteArray("\\0\\0\\0G\\0)") << 71;
        QTest::newRow("too short") << QByteArray("\\0\\0") << -1;
        // A first byte of 0xff would make a signed 32-bit type negative; it is answered with -1,
        // like a payload shorter than four bytes.
        QTest::newRow("high bit") << QByteArray("\\xff\\0\\0\\0") << -1;
    }
    void storedTypeOfPayload()
    {
        QFETCH(QByteArray, payload);
        QFETCH(int, type);
        QCOMPARE(storedVariantType(payload), type);
    }

    // In these rows the result is the highest entry number that exceeds neither the stored size
    // nor maxStoredArrayEntries. Size 2 with entries 1 and 9 gives 1, because 9 lies beyond the
    // size.
    void arraySizeBoundedByEntries_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<QList<int>>("entries");
        QTest::addColumn<int>("expected");
        QTest::newRow("as stored") << 3 << QList<int>{1, 2, 3} << 3;
        QTest::newRow("huge size") << 100000000 << QList<int>{1, 2} << 2;
        // The highest number counts, not how many entries there are: 1 and 4 give 4.
        QTest::newRow("hole kept") << 4 << QList<int>{1, 4} << 4;
        QTest::newRow("entry beyond size") << 2 << QList<int>{1, 9} << 1;
        QTest::newRow("negative") << -5 << QList<int>{1} << 0;
        // The stored size would allow this entry, so only the fixed bound keeps it from becoming
        // the result.
        QTest::newRow("entry 2147483647") << 2147483647 << QList<int>{1, 2147483647} << 1;
        QTest::newRow("entry above the bound")
            << maxStoredArrayEntries + 10 << QList<int>{2, maxStoredArrayEntries + 1} << 2;
    }
    void arraySizeBoundedByEntries()
    {
        QFETCH(int, size);
        QFETCH(QList<int>, entries);
        QFETCH(int, expected);
        const QString path = dir.filePath(QStringLiteral("array.conf"));
        QFile::remove(path);
        QSettings store(path, QSettings::IniFormat);
        // Size and entries are written as separate keys instead of through the QSettings array
        // calls, so that they can contradict each other.
        store.setValue("Calibration/size", size);
        for (int n : entries)
            store.setValue(QStringLiteral("Calibration/%1/Unit").arg(n), 2);
        QCOMPARE(storedArraySize(store, QStringLiteral("Calibration")), expected);
    }
};

// QColor and QPolygon are plain value types, so no GUI application object is needed.
QTEST_GUILESS_MAIN(TestSettingsGuard)
#include "tst_settingsguard.moc"
