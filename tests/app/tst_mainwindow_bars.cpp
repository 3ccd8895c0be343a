/*
 * Drives two tool bars through their actions alone, with no main window, and checks what each
 * reports through its process signal. The processing bar runs from a table of click strings,
 * comparing the codes emitted and the actions left enabled. The AI bar runs as one sequence in
 * which each check builds on the state before it. Every test builds its own bar, so no state
 * passes between rows.
 */
#include "app/kvadvbar.h"
#include "app/kvoembar_castrel.h"
#include "base/i18n.h"
#include "support/spyvalues.h"

#include <QAction>
#include <QtTest>

// The processing tool bar and the inspection edition's AI bar.
class TestToolBars : public QObject
{
    Q_OBJECT

private slots:
    // The text map outlives every bar, since bars are locals of the tests that run between these
    // two calls.
    void initTestCase() { createI18nMap(); }
    void cleanupTestCase() { destroyI18nMap(); }

    // Clicks, in order ('s' stitch, 'e' EDF, 'x' stopRunning), then the codes
    // emitted and which actions are enabled at the end.
    void advBar_data()
    {
        QTest::addColumn<QString>("clicks");
        QTest::addColumn<QList<int>>("emitted");
        QTest::addColumn<bool>("stitchEnabled");
        QTest::addColumn<bool>("edfEnabled");
        QTest::newRow("edf on") << "e" << QList<int>{1} << false << true;
        // A second click emits the same code again and frees the other action, so 1, 1 ends with
        // both enabled.
        QTest::newRow("edf on, off") << "ee" << QList<int>{1, 1} << true << true;
        QTest::newRow("stitch on") << "s" << QList<int>{0} << true << false;
        QTest::newRow("stop stitching") << "sx" << QList<int>{0, 0} << true << false;
        // Stopping also repeats the running code, but unlike a second click it leaves the other
        // action disabled.
        QTest::newRow("stop edf") << "ex" << QList<int>{1, 1} << false << true;
        QTest::newRow("stop with nothing running") << "x" << QList<int>{} << true << true;
    }
    void advBar()
    {
        QFETCH(QString, clicks);
        QFETCH(QList<int>, emitted);
        QFETCH(bool, stitchEnabled);
        QFETCH(bool, edfEnabled);
        KvAdvBar bar;
        QVERIFY(!bar.stitchAction()->isEnabled());
        QVERIFY(!bar.edfAction()->isEnabled());
        bar.setActionsEnabled(true);
        // Attached after enabling, so the list holds only what the clicks cause.
        QSignalSpy process(&bar, &KvAdvBar::process);
        for (QChar c : clicks) {
            if (c == 's')
                bar.stitchAction()->trigger();
            else if (c == 'e')
                bar.edfAction()->trigger();
            else
                bar.stopRunning();
        }
        QCOMPARE(firstInts(process), emitted);
        QCOMPARE(bar.stitchAction()->isEnabled(), stitchEnabled);
        QCOMPARE(bar.edfAction()->isEnabled(), edfEnabled);
    }

    void oemBar()
    {
        KvOemBar_castrel bar;
        QAction *ai = bar.aiAction();
        // The case matters: the starting text is "AI off", while switching off later gives "AI
        // OFF".
        QCOMPARE(ai->text(), QStringLiteral("AI off"));
        QVERIFY(ai->isCheckable() && !ai->isChecked() && !ai->isEnabled());
        bar.setActionEnabled(true);
        QSignalSpy process(&bar, &KvOemBar_castrel::process);

        ai->trigger();
        QCOMPARE(ai->text(), QStringLiteral("AI ON"));
        QVERIFY(bar.aiOn());
        ai->trigger();
        QCOMPARE(ai->text(), QStringLiteral("AI OFF"));
        // On and off both send 2, so a receiver can't tell the state from the code.
        QCOMPARE(firstInts(process), QList<int>({2, 2}));

        // The panel's report checks the action without a process signal.
        bar.onPredictEnable(true);
        QVERIFY(ai->isChecked());
        QCOMPARE(ai->text(), QStringLiteral("AI ON"));
        // Still the two signals from the clicks above.
        QCOMPARE(process.size(), 2);

        bar.clearAi();
        QVERIFY(!ai->isChecked());
        QVERIFY(!bar.aiOn());
        QCOMPARE(ai->text(), QStringLiteral("AI ON")); // the text stays
        QCOMPARE(process.size(), 2);
    }
};

// Supplies main and the application object that widgets need before they are built.
QTEST_MAIN(TestToolBars)
#include "tst_mainwindow_bars.moc"
