/*
 * Checks how fillPlaceholders puts text arguments into printf-like templates; fill runs once for
 * each row that fill_data adds.
 */
#include "app/i18n.h"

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
        // A placeholder with no argument left stays in the text as written.
        QTest::newRow("too few args") << "%s and %s" << QStringList{"a"} << "a and %s";
        // Width, precision and length are read over but not applied: "1.50" goes in unpadded
        // although %5.2f asks for five places.
        QTest::newRow("width and length") << "%5.2f mm, %lld" << QStringList{"1.50", "9"}
                                          << "1.50 mm, 9";
        QTest::newRow("trailing percent") << "50%" << QStringList{"x"} << "50%";
        QTest::newRow("unknown conversion") << "%y" << QStringList{"x"} << "%y";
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
