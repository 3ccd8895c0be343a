/*
 * Checks how translation files become a map from keys to texts, and how texts are looked up in it.
 * The tests climb from a single file, parsed in overwrite or fill mode, to the pair of chosen
 * language and English, and then to the folder and stored setting that select the files. The
 * program folder and the settings are global, so tests that change them restore them themselves.
 * The last tests read the program's real English file and search its sources for keys.
 */
#include "base/appglobals.h"
#include "base/i18n.h"
#include "base/settingsguard.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using Entries = QMap<QString, QString>;

class TestI18n : public QObject
{
    Q_OBJECT

    static QString data(const char *name)
    {
        return QStringLiteral(OSTREL_TEST_DATA "/i18n/") + QLatin1String(name);
    }

    // A member and not a local of the data function, because the files made there must still exist
    // when the rows run.
    QTemporaryDir scratch;

private slots:
    // Mode 0 lets a later entry replace an earlier one, while mode 1 keeps what the map already
    // holds. "dup" shows the difference: the menu section is read last and wins in mode 0, the all
    // section is read first and wins in mode 1.
    void parse_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<Entries>("before");
        QTest::addColumn<Entries>("expected");
        // Sections are read all, string, dialog, menu whatever their document order;
        // only direct children count; a second "string" element is ignored.
        const Entries overwrite{{"a", "all"},
                                {"dup", "from menu"},
                                {"twice", "second"},
                                {"noval", ""},
                                {"", "noid"},
                                {"plain", "plain in dialog"},
                                {"IDD_CALIBRATE.pm", "pixels"},
                                {"m", "menu"}};
        QTest::newRow("overwrite") << 0 << Entries{} << overwrite;
        Entries fill = overwrite;
        fill["dup"] = "from all";
        fill["twice"] = "first";
        QTest::newRow("fill missing") << 1 << Entries{} << fill;
        // In mode 1 a key present before the call also counts as taken, so "a" keeps its old text.
        Entries kept = fill;
        kept["a"] = "kept";
        QTest::newRow("fill keeps present keys") << 1 << Entries{{"a", "kept"}} << kept;
        Entries replaced = overwrite;
        QTest::newRow("overwrite replaces present keys") << 0 << Entries{{"a", "old"}} << replaced;
    }
    void parse()
    {
        QFETCH(int, mode);
        QFETCH(Entries, before);
        QFETCH(Entries, expected);
        I18nMap map = before;
        parseI18nFile(&map, data("sections.xml"), mode);
        QCOMPARE(map, expected);
    }

    void badFilesLeaveTheMap_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("malformed") << data("malformed.xml");
        QTest::newRow("missing") << data("absent.xml");
        QTest::newRow("a folder") << data("pair");
        // A pipe without a writer is not waited on, nor a file above the bound
        // read, however well-formed.
        const QString pipe = scratch.filePath(QStringLiteral("pipe.xml"));
        // mkfifo fails on a name that exists, so a pipe left by an earlier call is used again.
        if (!QFileInfo::exists(pipe))
            ::mkfifo(QFile::encodeName(pipe).constData(), 0600);
        QTest::newRow("a pipe") << pipe;
        const QString large = scratch.filePath(QStringLiteral("large.xml"));
        QFile file(large);
        if (file.open(QIODevice::WriteOnly)) {
            file.write("<lang><string><str id=\"x\" val=\"changed\"/></string>");
            // The padding alone reaches the size bound and the tags around it exceed it. The entry
            // for "x" would change the map if the file were read after all.
            file.write(QByteArray(int(maxReadFileBytes), ' '));
            file.write("</lang>");
        }
        QTest::newRow("too large") << large;
    }
    // However deep a file nests, the reader keeps a flat stack: a translation
    // 30,000 elements deep is read like any other, and its sections still count.
    void deepNestingIsRead()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("deep.xml"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Deep enough that a reader calling itself for each level would risk running out of stack.
        const int depth = 30000;
        file.write("<lang><all><str id=\"top\" val=\"kept\"/></all>");
        for (int i = 0; i < depth; ++i)
            file.write("<x>");
        // Stands at the innermost level, so it is found only if the reader goes down through all
        // the levels.
        file.write("<string><str id=\"deep\" val=\"found\"/></string>");
        for (int i = 0; i < depth; ++i)
            file.write("</x>");
        file.write("</lang>");
        file.close();
        I18nMap map;
        parseI18nFile(&map, path, 0);
        QCOMPARE(map, (Entries{{"top", "kept"}, {"deep", "found"}}));
    }

    void badFilesLeaveTheMap()
    {
        QFETCH(QString, path);
        I18nMap map{{"x", "kept"}};
        QStringList notes;
        // The sink writes to a local list, so it has to be removed before the function ends. The
        // checks come after the removal, because a failed one returns at once.
        setGuardNoteSink([&](const QString &text) { notes << text; });
        // Both modes must leave the map alone. The refused file is tried twice this way, yet a
        // single note is expected, so the note must not be repeated for the same path.
        for (int mode : {0, 1})
            parseI18nFile(&map, path, mode);
        setGuardNoteSink(nullptr);
        QCOMPARE(map, (I18nMap{{"x", "kept"}}));
        // A file that is there but refused is named in one note.
        const bool refused = QFileInfo::exists(path) && !path.endsWith(QLatin1String("malformed.xml"));
        QCOMPARE(notes.size(), refused ? 1 : 0);
    }

    void passes_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<Entries>("expected");
        QTest::newRow("chosen wins, English fills")
            << "de" << Entries{{"both", "beide"}, {"onlyde", "nur"}, {"onlyen", "only"}};
        QTest::newRow("English alone") << "en" << Entries{{"both", "both"}, {"onlyen", "only"}};
        QTest::newRow("language without a file")
            << "fr" << Entries{{"both", "both"}, {"onlyen", "only"}};
    }
    void passes()
    {
        QFETCH(QString, code);
        QFETCH(Entries, expected);
        // "both" starts stale, so the English-only run shows that en.xml is read in mode 0.
        I18nMap map{{"both", "stale"}};
        loadI18nFrom(&map, data("pair"), code);
        // The rows describe a load into an empty map, but this one starts with a stale "both".
        // German replaces it; for "fr" no file is read in mode 0, and the English pass only fills
        // gaps, so "stale" stays.
        if (code != QLatin1String("en"))
            expected["both"] = code == QLatin1String("de") ? "beide" : "stale";
        QCOMPARE(map, expected);
    }

    // Without an "i18n" folder the install folder itself, the parent of "bin", is the answer.
    // Creating the folder changes the next answer, so the result must not be kept from the first
    // call.
    void folder()
    {
        QTemporaryDir root;
        QVERIFY(root.isValid());
        QVERIFY(QDir(root.path()).mkpath(QStringLiteral("bin")));
        setProgramFolderForTesting(root.filePath(QStringLiteral("bin")));
        QCOMPARE(i18nFolder(), QDir(root.path()).absolutePath());
        QVERIFY(QDir(root.path()).mkpath(QStringLiteral("i18n")));
        QCOMPARE(i18nFolder(), QDir(root.filePath(QStringLiteral("i18n"))).absolutePath());
        setProgramFolderForTesting(QString());
    }

    // The stored language chooses the file in the install folder's "i18n".
    void storedLanguage()
    {
        QStandardPaths::setTestModeEnabled(true);
        QTemporaryDir root;
        QVERIFY(root.isValid());
        QDir dir(root.path());
        QVERIFY(dir.mkpath(QStringLiteral("bin")) && dir.mkpath(QStringLiteral("i18n")));
        for (const char *name : {"de.xml", "en.xml"})
            QVERIFY(QFile::copy(data("pair/") + QLatin1String(name),
                                dir.filePath(QStringLiteral("i18n/")) + QLatin1String(name)));
        setProgramFolderForTesting(dir.filePath(QStringLiteral("bin")));
        // loadI18n takes no language, so the setting has to be stored before the call.
        QSettings().setValue(QStringLiteral("SettingLang"), QStringLiteral("de"));
        I18nMap map;
        loadI18n(&map);
        // The folder and the setting are put back before the comparison, since a failed QCOMPARE
        // leaves the function at once and later tests would inherit them.
        setProgramFolderForTesting(QString());
        QSettings().remove(QStringLiteral("SettingLang"));
        QCOMPARE(map, (I18nMap{{"both", "beide"}, {"onlyde", "nur"}, {"onlyen", "only"}}));
    }

    // The region decides for Chinese and for Portuguese, where two codes exist. German is chosen
    // by language alone, so de_AT gives "de", and a language without a translation gives "en".
    void systemLanguage_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("code");
        QTest::newRow("Hong Kong") << "zh_HK"
                                   << "hant";
        QTest::newRow("Macau") << "zh_MO"
                               << "hant";
        QTest::newRow("Taiwan") << "zh_TW"
                                << "hant";
        QTest::newRow("mainland") << "zh_CN"
                                  << "hans";
        QTest::newRow("Brazil") << "pt_BR"
                                << "ptbr";
        QTest::newRow("Portugal") << "pt_PT"
                                  << "pt";
        QTest::newRow("German") << "de_AT"
                                << "de";
        QTest::newRow("Ukrainian") << "uk_UA"
                                   << "uk";
        QTest::newRow("other language") << "sv_SE"
                                        << "en";
    }
    void systemLanguage()
    {
        QFETCH(QString, locale);
        QFETCH(QString, code);
        QCOMPARE(languageCodeForLocale(QLocale(locale)), code);
    }

    // Fixes positions in the table, so inserting a language before "ptbr" shows here. The search
    // is case-sensitive, and an unknown or empty code gives -1.
    void languageTableCodes()
    {
        QCOMPARE(languageCount, 21);
        QCOMPARE(QLatin1String(languageTable[0].code), QLatin1String("def"));
        QCOMPARE(languageIndex(QStringLiteral("ptbr")), 13);
        QCOMPARE(languageIndex(QStringLiteral("DE")), -1);
        QCOMPARE(languageIndex(QString()), -1);
    }

    void lookup()
    {
        const I18nMap map{{"ids_zoom", "Zoom"}, {"IDD_CALIBRATE.pm", "Pixels"}};
        QCOMPARE(i18nText(&map, "ids_zoom"), QStringLiteral("Zoom"));
        QCOMPARE(i18nText(&map, "IDD_CALIBRATE.pm"), QStringLiteral("Pixels"));
        const QString &missing = i18nText(&map, "ids_absent");
        QVERIFY(missing.isEmpty());
        // Compares addresses, not texts: an absent key, a null map and a null key must all return
        // the same empty string object. Callers hold a reference, so it must not point to a
        // temporary.
        QCOMPARE(&i18nText(nullptr, "ids_zoom"), &missing);
        QCOMPARE(&i18nText(&map, nullptr), &missing);
    }

    // Every key literal in the program's sources has an English text.
    // The placeholder helper fills printf-style placeholders; a Qt-style "%1" in a
    // text would be shown as it stands.
    void placeholdersArePrintfStyle()
    {
        I18nMap english;
        parseI18nFile(&english, QStringLiteral(OSTREL_SOURCE_DIR "/resources/i18n/en.xml"), 0);
        QStringList qtStyle;
        // Matches any digit straight after the percent sign. A printf width such as "%02d" is
        // caught as well as "%1", so the texts have to do without one.
        const QRegularExpression numbered(QStringLiteral("%[0-9]"));
        for (auto it = english.cbegin(); it != english.cend(); ++it)
            if (it.value().contains(numbered))
                qtStyle << it.key();
        QVERIFY2(qtStyle.isEmpty(), qPrintable(qtStyle.join(QLatin1Char(' '))));
    }

    void everyKeyHasEnglish()
    {
        I18nMap english;
        parseI18nFile(&english, QStringLiteral(OSTREL_SOURCE_DIR "/resources/i18n/en.xml"), 0);
        // Without this check an unreadable English file would show up as a long list of missing
        // keys.
        QVERIFY(!english.isEmpty());
        // Matches whole string literals in two forms, "ids_name" and "IDD_name.part", and captures
        // the key without its quotes. An "IDD_" name without a dot does not count as a key.
        const QRegularExpression keyLiteral(
            QStringLiteral("\"((?:ids_[A-Za-z0-9_]+)|(?:IDD_[A-Za-z0-9_]+\\.[A-Za-z0-9_]+))\""));
        // The option lets the dot cross line ends, which block comments need, and the lazy match
        // stops at the first closing mark. The line comment uses [^\n] so that it still ends with
        // its line.
        const QRegularExpression comment(QStringLiteral("//[^\n]*|/\\*.*?\\*/"),
                                         QRegularExpression::DotMatchesEverythingOption);
        QStringList missing;
        // Sources outside these folders are not searched, so a new folder with translated texts
        // has to be added here.
        for (const char *folder : {"app", "camera", "canvas", "panels"}) {
            QDirIterator it(QStringLiteral(OSTREL_SOURCE_DIR "/") + QLatin1String(folder),
                            {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                            QDirIterator::Subdirectories);
            while (it.hasNext()) {
                QFile file(it.next());
                QVERIFY(file.open(QIODevice::ReadOnly));
                // Keys named in comments are examples, not uses.
                QString text = QString::fromUtf8(file.readAll());
                // Has to come before the search, or the keys in comments would be found as uses.
                text.remove(comment);
                auto matches = keyLiteral.globalMatch(text);
                while (matches.hasNext()) {
                    const QString key = matches.next().captured(1);
                    // A key used in several places is listed once, which keeps the failure message
                    // short.
                    if (!english.contains(key) && !missing.contains(key))
                        missing << key;
                }
            }
        }
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1Char(' '))));
    }
};

QTEST_GUILESS_MAIN(TestI18n)
#include "tst_i18n.moc"
