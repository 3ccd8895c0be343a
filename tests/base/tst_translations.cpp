#include "base/i18n.h"

#include <QFile>
#include <QRegularExpression>
#include <QtTest>

// The translation files the build installs: one per language of the language table,
// each read by the program's own loader, each with exactly the keys of en.xml and, per
// key, the same placeholders, those that take a value in the same order (they are
// filled in order; a literal "%%" may move, as Turkish writes "%100").
class TestTranslations : public QObject
{
    Q_OBJECT

    static QString installed(const QString &code)
    {
        return QStringLiteral(OSTREL_OUT_DIR "/i18n/") + code + QStringLiteral(".xml");
    }

    // The placeholders of a text as the placeholder helper sees them, and the escaped
    // line break that the calibration warning turns into a new line: first those that
    // take a value, in order, then the literal ones, sorted.
    static QStringList placeholders(const QString &text)
    {
        static const QRegularExpression pattern(QStringLiteral(
            "%%|%[-+ #0]*[0-9]*(?:\\.[0-9]+)?[hlLqjzt]*[sdiuxXfFeEgGcS]|\\\\r\\\\n"));
        QStringList found;
        auto it = pattern.globalMatch(text);
        QStringList literal;
        while (it.hasNext()) {
            const QString p = it.next().captured(0);
            (p == QLatin1String("%%") || p.startsWith(QLatin1Char('\\')) ? literal : found) << p;
        }
        literal.sort();
        return found + literal;
    }

    I18nMap english;

private slots:
    void initTestCase()
    {
        parseI18nFile(&english, installed(QStringLiteral("en")), 0);
        QVERIFY(english.size() > 300);
    }

    void everyLanguage_data()
    {
        QTest::addColumn<QString>("code");
        for (const LanguageRow &row : languageTable) {
            const QString code = QString::fromLatin1(row.code);
            if (code != QLatin1String("def") && code != QLatin1String("en"))
                QTest::newRow(row.code) << code;
        }
    }
    void everyLanguage()
    {
        QFETCH(QString, code);
        QFile file(installed(code));
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
        QList<QPair<QString, QString>> entries;
        QVERIFY2(readI18nEntries(&file, &entries), "not well-formed");

        I18nMap map;
        parseI18nFile(&map, file.fileName(), 0);
        QStringList missing, extra, empty, differing;
        for (auto it = english.cbegin(); it != english.cend(); ++it) {
            if (!map.contains(it.key()))
                missing << it.key();
            else if (map.value(it.key()).trimmed().isEmpty() && !it.value().trimmed().isEmpty())
                empty << it.key();
            else if (placeholders(map.value(it.key())) != placeholders(it.value()))
                differing << it.key() + QLatin1Char('=') + map.value(it.key());
        }
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            if (!english.contains(it.key()))
                extra << it.key();
        QVERIFY2(missing.isEmpty(), qPrintable("missing: " + missing.join(' ')));
        QVERIFY2(extra.isEmpty(), qPrintable("not in en.xml: " + extra.join(' ')));
        QVERIFY2(empty.isEmpty(), qPrintable("empty: " + empty.join(' ')));
        QVERIFY2(differing.isEmpty(), qPrintable("placeholders: " + differing.join(" | ")));

        // Translated, not copied: beyond the shared symbols and abbreviations most
        // texts read differently from English.
        int same = 0;
        for (auto it = english.cbegin(); it != english.cend(); ++it)
            same += map.value(it.key()) == it.value();
        QVERIFY2(same * 5 < english.size(), qPrintable(QString::number(same) + " as in English"));
    }

    // The loader finds each file in the install folder and English fills nothing in,
    // since every key is there; a language whose file is gone runs in English.
    void loaderPasses()
    {
        const QString folder = QStringLiteral(OSTREL_OUT_DIR "/i18n");
        I18nMap german;
        loadI18nFrom(&german, folder, QStringLiteral("de"));
        QCOMPARE(german.size(), english.size());
        QVERIFY(german.value(QStringLiteral("ids_camera")) != english.value("ids_camera"));
        I18nMap gone;
        loadI18nFrom(&gone, folder, QStringLiteral("xx"));
        QCOMPARE(gone, english);
    }
};

QTEST_GUILESS_MAIN(TestTranslations)
#include "tst_translations.moc"
