/*
 * Checks how fillPlaceholders puts a list of ready-made strings into a printf-style text. Each row
 * gives a text, its arguments and the exact result, including texts where placeholders and
 * arguments don't match in number.
 */
#include "base/i18n.h"

#include <QtTest>

class TestPlaceholders : public QObject
{
    Q_OBJECT
private slots:
    void fill_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("expected");
        QTest::newRow("in order") << "%s of %d" << QStringList{"3", "7"} << "3 of 7";
        QTest::newRow("percent") << "100%%" << QStringList{} << "100%";
        QTest::newRow("too few args") << "%s and %s" << QStringList{"a"} << "a and %s";
        // Width, precision and length modifiers are swallowed with their conversion. The argument
        // goes in as it is: "1.50" isn't padded to width 5.
        QTest::newRow("width and length")
            << "%5.2f mm, %lld" << QStringList{"1.50", "9"} << "1.50 mm, 9";
        QTest::newRow("trailing percent") << "50%" << QStringList{"x"} << "50%";
        QTest::newRow("unknown conversion") << "%y" << QStringList{"x"} << "%y";
        // A translation is text: a stray placeholder without an argument, or one that
        // printf would write through, stays as written; arguments are not re-scanned.
        QTest::newRow("stray placeholder") << "Saved %s to %s" << QStringList{} << "Saved %s to %s";
        // The %n uses up no argument, so "a" is still there for the %s after it.
        QTest::newRow("write conversion") << "%n%s" << QStringList{"a"} << "%na";
        QTest::newRow("argument holding a placeholder")
            << "%s, %d" << QStringList{"%d", "7"} << "%d, 7";
        QTest::newRow("wide characters") << "Größe: %d µm" << QStringList{"5"} << "Größe: 5 µm";
    }
    void fill()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, args);
        QFETCH(QString, expected);
        QCOMPARE(fillPlaceholders(text, args), expected);
    }
};

QTEST_GUILESS_MAIN(TestPlaceholders)
#include "tst_placeholders.moc"
