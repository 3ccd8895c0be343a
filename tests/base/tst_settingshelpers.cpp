/*
 * Checks the helpers that read and write numbers in the default QSettings store, and the splitting
 * of a microsecond count into minutes, seconds, milliseconds and microseconds. The store is set up
 * once before anything touches it and emptied before each data row, so a row sees only what it
 * wrote itself.
 */
#include "base/cameraparamentry.h"
#include "base/settingshelpers.h"
#include "support/shellsetup.h"

#include <QSettings>
#include <QStandardPaths>
#include <QtTest>

class TestSettingsHelpers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { setUpTestSettings(); }
    void init() { QSettings().clear(); }

    void readClamped_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<qint64>("def");
        QTest::addColumn<qint64>("min");
        QTest::addColumn<qint64>("max");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("above the range")
            << QVariant(5000) << qint64(7) << qint64(0) << qint64(1000) << qint64(1000);
        // The default is clamped as well: -5 with a range of 0 to 10 reads as 0.
        QTest::newRow("default below the range")
            << QVariant() << qint64(-5) << qint64(0) << qint64(10) << qint64(0);
        QTest::newRow("absent takes the default")
            << QVariant() << qint64(7) << qint64(-3) << qint64(9) << qint64(7);
        // A stored value that isn't a number counts as 0, not as absent, so the default 7 isn't
        // used.
        QTest::newRow("text reads as 0")
            << QVariant("abc") << qint64(7) << qint64(-3) << qint64(9) << qint64(0);
        QTest::newRow("below the range")
            << QVariant(-20) << qint64(0) << qint64(-10) << qint64(10) << qint64(-10);
        const qint64 big = (qint64(1) << 40) + 5;
        QTest::newRow("beyond 32 bits") << QVariant(big) << qint64(0) << qint64(0) << big << big;
    }
    void readClamped()
    {
        QFETCH(QVariant, stored);
        QFETCH(qint64, def);
        QFETCH(qint64, min);
        QFETCH(qint64, max);
        QFETCH(qint64, expected);
        // An invalid variant stands for an absent key, so nothing is written.
        if (stored.isValid())
            QSettings().setValue(QStringLiteral("Cam 7/Gain"), stored);
        QCOMPARE(qint64(readSetting("Cam 7", "Gain", def, min, max)), expected);
    }

    void writeThenRead()
    {
        // Beyond 32 bits and negative, yet inside the entry's range of -(2^42) to 0, so it must
        // come back unclamped.
        const qint64 value = -(qint64(1) << 41) - 3;
        writeSetting("Cam 5", "ExpoTime", value);
        QCOMPARE(QSettings().value(QStringLiteral("Cam 5/ExpoTime")).toLongLong(), value);
        CameraParamEntry entry;
        entry.value = 11;
        entry.min = -(qint64(1) << 42);
        entry.max = 0;
        QCOMPARE(qint64(readSettingRanged("Cam 5", "ExpoTime", entry)), value);
        // The entry's value 11 lies above its max, so the absent key reads as 0.
        QCOMPARE(qint64(readSettingRanged("Cam 5", "Absent", entry)), qint64(0));
    }

    void split_data()
    {
        QTest::addColumn<quint64>("us");
        QTest::addColumn<QList<int>>("parts");
        // 62 minutes take 3720000000, leaving 3004005: 3 s, 4 ms and 5 µs. Minutes don't roll over
        // into hours.
        QTest::newRow("all four") << quint64(3723004005ULL) << QList<int>{62, 3, 4, 5};
        QTest::newRow("just below a minute") << quint64(59999999) << QList<int>{0, 59, 999, 999};
        QTest::newRow("zero") << quint64(0) << QList<int>{0, 0, 0, 0};
    }
    void split()
    {
        QFETCH(quint64, us);
        QFETCH(QList<int>, parts);
        // Starting at -1 exposes an output that is never set, even in the all-zero row.
        int m = -1, s = -1, ms = -1, u = -1;
        splitMicroseconds(us, m, s, ms, u);
        // The extra parentheses keep the macro from splitting the braced list at its commas.
        QCOMPARE((QList<int>{m, s, ms, u}), parts);
    }
};

QTEST_GUILESS_MAIN(TestSettingsHelpers)
#include "tst_settingshelpers.moc"
