/*
 * Checks the scaling of sizes from 96 dpi to the screen's dpi, the program and install folders,
 * and the table of zoom steps. The dpi and the program folder are global state: a test sets them
 * first and then asks for the derived value.
 */
#include "base/appglobals.h"

#include <QtTest>

class TestAppGlobals : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs this after every data row, so neither a changed dpi nor a chosen folder reaches
    // the next one.
    void cleanup()
    {
        screenDpi = 96;
        setProgramFolderForTesting(QString());
    }

    void scale_data()
    {
        QTest::addColumn<int>("dpi");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("expected");
        QTest::newRow("dock at 96") << 96 << 320 << 320;
        QTest::newRow("dock at 120") << 120 << 320 << 400;
        QTest::newRow("dock at 144") << 144 << 320 << 480;
        // 22 * 120 / 96 is 27.5 and rounds up to 28; the row for -10 gives -12.5 and must round to
        // -13.
        QTest::newRow("icon at 120, half up") << 120 << 22 << 28;
        QTest::newRow("icon at 144") << 144 << 22 << 33;
        QTest::newRow("button at 120") << 120 << 48 << 60;
        QTest::newRow("button at 144") << 144 << 48 << 72;
        QTest::newRow("half away from zero") << 120 << 10 << 13;
        QTest::newRow("negative half away from zero") << 120 << -10 << -13;
        QTest::newRow("below half") << 100 << 7 << 7;
        QTest::newRow("large value") << 192 << 1 << 2;
    }
    void scale()
    {
        QFETCH(int, dpi);
        QFETCH(int, value);
        QFETCH(int, expected);
        screenDpi = dpi;
        QCOMPARE(dpiScale(value), expected);
    }

    void folders_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("install");
        QTest::newRow("installed") << "/opt/ostrel/bin"
                                   << "/opt/ostrel";
        // The install folder is the parent of the program folder, and the root stands in for its
        // own missing parent.
        QTest::newRow("root has no parent") << "/"
                                            << "/";
    }
    void folders()
    {
        QFETCH(QString, program);
        QFETCH(QString, install);
        setProgramFolderForTesting(program);
        QCOMPARE(programFolder(), program);
        QCOMPARE(installFolder(), install);
    }

    // Fixes the ends of the table and the place of 100, which is index 8.
    void zoomTable()
    {
        QCOMPARE(zoomStepCount, 13);
        QCOMPARE(zoomSteps[8], 100);
        QCOMPARE(zoomSteps[0], 10);
        QCOMPARE(zoomSteps[12], 400);
    }
};

QTEST_GUILESS_MAIN(TestAppGlobals)
#include "tst_appglobals.moc"
