/*
 * Drives the naming of saved files at two levels: SaveNaming works on a bare rule, and KvSavePanel
 * edits such a rule through its widgets. A rule and a moment go in, and a path comes out whose
 * folder has been made. The call also moves the rule's counter on, so the order of calls matters
 * within a test. The cases share one temporary folder, where freshRule hands out a separate
 * sub-folder to each rule.
 */
#include "app/kvsavepanel.h"
#include "app/savenaming.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <climits>

namespace {

// Month, hour, minute and second have one digit here, so a missing leading zero would show in the
// expected names.
const QDateTime moment(QDate(2024, 3, 15), QTime(9, 5, 7));

// Creates an empty file, which is enough to make a name taken. The folder must exist already,
// since open() does not make one.
void touch(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
}

} // namespace

class TestSaveNaming : public QObject
{
    Q_OBJECT
private:
    // Deleted with its contents when the test object goes.
    QTemporaryDir tmp;
    int caseNo = 0;

    // The folder is only named, not made, so a test that needs it beforehand calls mkpath itself.
    // The running number keeps files of one case from taking names in another. The remaining
    // fields keep their defaults, which the tests with names such as "0007.jpg" rely on.
    SaveNamingRule freshRule()
    {
        SaveNamingRule r;
        r.path = tmp.path() + QStringLiteral("/case%1").arg(++caseNo);
        return r;
    }

private slots:
    // Moves the standard settings and data locations away from those of the real user.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // One rule, one moment: the path below the base folder of the first file.
    void firstPath_data()
    {
        QTest::addColumn<bool>("video");
        QTest::addColumn<int>("subPath");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<int>("rules");
        QTest::addColumn<int>("number");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QDateTime>("at");
        QTest::newRow("date folder, dashed stamp")
            << false << 1 << "img_" << 2 << 1 << 0 << "240315/img_24-03-15-09-05-07.jpg" << moment;
        // Sub-path 2 nests year, month and day folders, while rule 0 writes the stamp without
        // dashes and with a two-digit year.
        QTest::newRow("nested folders, two-digit year")
            << false << 2 << "" << 0 << 1 << 1 << "24/03/15/240315090507.png" << moment;
        QTest::newRow("long stamp")
            << false << 0 << "a" << 1 << 1 << 2 << "a20240315090507.tif" << moment;
        QTest::newRow("long dashed stamp")
            << false << 0 << "" << 3 << 1 << 3 << "2024-03-15-09-05-07.fits" << moment;
        QTest::newRow("counter") << false << 0 << "" << 4 << 7 << 0 << "0007.jpg" << moment;
        // Four digits are a minimum width: 7 becomes 0007, but 12345 is not cut.
        QTest::newRow("five-digit counter")
            << false << 0 << "n" << 4 << 12345 << 0 << "n12345.jpg" << moment;
        // A rule number that matches no entry adds neither stamp nor counter, so the prefix alone
        // is the name.
        QTest::newRow("rule outside table")
            << false << 0 << "p" << 9 << 1 << 0 << "p.jpg" << moment;
        QTest::newRow("sub-folder outside table")
            << false << 5 << "" << 4 << 1 << 0 << "0001.jpg" << moment;
        // An unknown image type falls back to jpg, the format of type 0.
        QTest::newRow("type outside table")
            << false << 0 << "" << 4 << 1 << 8 << "0001.jpg" << moment;
        QTest::newRow("video mp4") << true << 0 << "v" << 4 << 3 << 0 << "v0003.mp4" << moment;
        QTest::newRow("video other type")
            << true << 0 << "v" << 4 << 3 << 5 << "v0003.ser" << moment;
        // Both kinds of slash turn into underscores, so a prefix can never open a folder of its
        // own or climb out of the base folder.
        QTest::newRow("prefix with separators stays inside")
            << false << 0 << "../up/x\\y" << 4 << 1 << 0 << ".._up_x_y0001.jpg" << moment;
        QTest::newRow("nested folders, late in a year")
            << false << 2 << "" << 1 << 1 << 0 << "31/12/01/20311201235909.jpg"
            << QDateTime(QDate(2031, 12, 1), QTime(23, 59, 9));
        QTest::newRow("date folder, new year's day")
            << false << 1 << "" << 3 << 1 << 0 << "000102/2000-01-02-00-00-00.jpg"
            << QDateTime(QDate(2000, 1, 2), QTime(0, 0, 0));
        // Two dots from the prefix and one from the extension make three. The name is an ordinary
        // file and not the parent folder.
        QTest::newRow("prefix dot-dot") << false << 0 << ".." << 9 << 1 << 0 << "...jpg" << moment;
    }
    void firstPath()
    {
        QFETCH(bool, video);
        QFETCH(int, subPath);
        QFETCH(QString, prefix);
        QFETCH(int, rules);
        QFETCH(int, number);
        QFETCH(int, type);
        QFETCH(QString, expected);
        QFETCH(QDateTime, at);
        SaveNamingRule r = freshRule();
        r.subPath = subPath;
        r.prefix = prefix;
        r.rules = rules;
        r.number = number;
        r.type = type;
        const QString path = SaveNaming::nextFilePath(r, video, at);
        QCOMPARE(path, r.path + "/" + expected);
        // freshRule left the folder unmade, so this holds only if nextFilePath created it along
        // with any sub-folders.
        QVERIFY(QFileInfo(QFileInfo(path).path()).isDir());
        QVERIFY(QFileInfo(path).absolutePath().startsWith(r.path));
    }

    // The name uses the number as it was before the call, and the step is added afterwards: 7
    // gives 0007 and leaves 12, which gives 0012 and leaves 17.
    void counterAdvancesOncePerCall()
    {
        SaveNamingRule r = freshRule();
        r.number = 7;
        r.inc = 5;
        QCOMPARE(QFileInfo(SaveNaming::nextFilePath(r, false, moment)).fileName(),
                 QString("0007.jpg"));
        QCOMPARE(r.number, 12);
        QCOMPARE(QFileInfo(SaveNaming::nextFilePath(r, false, moment)).fileName(),
                 QString("0012.jpg"));
        QCOMPARE(r.number, 17);
    }

    // Taken names (files or folders) get "(1)", "(2)"; the counter moves once.
    void takenNamesGetSuffix()
    {
        SaveNamingRule r = freshRule();
        r.number = 7;
        r.inc = 5;
        QVERIFY(QDir().mkpath(r.path));
        touch(r.path + "/0007.jpg");
        QDir().mkpath(r.path + "/0007(1).jpg");
        QCOMPARE(SaveNaming::nextFilePath(r, false, moment), r.path + "/0007(2).jpg");
        QCOMPARE(r.number, 12);

        // Stamps collide as well when two files fall in the same second. Using one moment twice
        // forces that, and touch makes the first name taken.
        SaveNamingRule stamp = freshRule();
        stamp.rules = 0;
        const QString first = SaveNaming::nextFilePath(stamp, false, moment);
        touch(first);
        QCOMPARE(QFileInfo(SaveNaming::nextFilePath(stamp, false, moment)).fileName(),
                 QString("240315090507(1).jpg"));
    }

    void counterSaturates_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<int>("inc");
        QTest::addColumn<int>("next");
        QTest::newRow("plain") << 7 << 5 << 12;
        // INT_MAX - 3 + 9999 would overflow an int, so the sum has to be limited before it is
        // formed. The counter then stays at INT_MAX.
        QTest::newRow("at the top") << INT_MAX - 3 << 9999 << INT_MAX;
        QTest::newRow("stays at the top") << INT_MAX << 1 << INT_MAX;
        // A negative number is not lifted to 1 here; -5 simply moves on to -4.
        QTest::newRow("negative from the store") << -5 << 1 << -4;
    }
    void counterSaturates()
    {
        QFETCH(int, number);
        QFETCH(int, inc);
        QFETCH(int, next);
        QCOMPARE(SaveNaming::advancedCounter(number, inc), next);
    }

    // The base path runs into a plain file, so no folder can be made there. The result is an empty
    // path, and the counter must keep its 7 because no name was given out.
    void unmakeableFolderGivesEmpty()
    {
        SaveNamingRule r = freshRule();
        QVERIFY(QDir().mkpath(r.path));
        touch(r.path + "/file");
        r.path += "/file";
        r.number = 7;
        QCOMPARE(SaveNaming::nextFilePath(r, false, moment), QString());
        QCOMPARE(r.number, 7);
    }

    // The panel: filled from a pair, its combos drive the path, the example line
    // never advances the counter.
    void panelFollowsItsRule()
    {
        KvSavePanel panel(false);
        // Replaces the clock, so that stamped names can be compared with fixed text.
        panel.setClock([] { return moment; });
        SaveNamingPair pair;
        pair.image = freshRule();
        pair.image.number = 7;
        pair.image.inc = 5;
        pair.image.prefix = "s";
        // A different prefix on the video side shows that a panel built with false takes the image
        // half of the pair.
        pair.video.prefix = "video";
        panel.setRule(pair);
        QCOMPARE(panel.rule().prefix, QString("s"));
        QCOMPARE(panel.rule().number, 7);
        // The example line is for reading and uses the platform's separators, while nextFilePath
        // returns forward slashes.
        QCOMPARE(panel.exampleText(), QDir::toNativeSeparators(pair.image.path + "/s0007.jpg"));
        QCOMPARE(panel.rule().number, 7);

        panel.findChild<QComboBox *>("typeCombo")->setCurrentIndex(3);
        panel.findChild<QComboBox *>("subPathCombo")->setCurrentIndex(1);
        QCOMPARE(panel.nextFilePath(), pair.image.path + "/240315/s0007.fits");
        QCOMPARE(panel.rule().number, 12);
        // The advance reaches the rule but not the spin box: the rule holds 12 while the widget
        // still shows 7.
        QCOMPARE(panel.findChild<QSpinBox *>("numberSpin")->value(), 7);

        panel.findChild<QComboBox *>("rulesCombo")->setCurrentIndex(2);
        // The panel is never shown, so isVisible() would be false for every child. isHidden()
        // tells whether this one was hidden explicitly.
        QVERIFY(panel.findChild<QSpinBox *>("numberSpin")->isHidden());
        QCOMPARE(panel.nextFilePath(), pair.image.path + "/240315/s24-03-15-09-05-07.fits");
        // A stamped name does not use the counter, so it stays at 12.
        QCOMPARE(panel.rule().number, 12);
    }

    // Stored values the widgets cannot show must survive loading. The spin box displays 1 for -5,
    // yet the rule keeps -5, and rule number 9 is kept too.
    void panelKeepsStoredValues()
    {
        KvSavePanel panel(false);
        SaveNamingPair pair;
        pair.image.path = tmp.path();
        pair.image.number = -5;
        pair.image.rules = 9;
        panel.setRule(pair);
        QCOMPARE(panel.rule().number, -5);
        QCOMPARE(panel.rule().rules, 9);
        QCOMPARE(panel.findChild<QSpinBox *>("numberSpin")->value(), 1);
    }

    void videoPanelOffersOnlyMp4()
    {
        KvSavePanel panel(true);
        auto *type = panel.findChild<QComboBox *>("typeCombo");
        QCOMPARE(type->count(), 1);
        QVERIFY(!type->isEnabled());
        QCOMPARE(panel.extensionFor("x"), QString("x.mp4"));
        QCOMPARE(panel.findChild<QLabel *>("exampleLabel")->text(), QString("0001.png"));
    }

    void browseSetsPathOrKeepsIt()
    {
        KvSavePanel panel(false);
        QString askedStart;
        QString answer = tmp.path();
        // Stands in for the folder dialog, which would block the test. The lambda holds
        // references, so clearing answer later changes what the next call returns.
        panel.setFolderChooser([&](QWidget *, const QString &start) {
            askedStart = start;
            return answer;
        });
        panel.findChild<QToolButton *>("browseButton")->click();
        // With no path set yet, browsing starts in the user's movies folder, on the image panel
        // too.
        QCOMPARE(askedStart, QStandardPaths::writableLocation(QStandardPaths::MoviesLocation));
        QCOMPARE(panel.rule().path, tmp.path());
        // An empty answer means the user cancelled: the path stays, and this time it was also the
        // starting folder.
        answer.clear();
        panel.onBrowsePath();
        QCOMPARE(askedStart, QDir::toNativeSeparators(tmp.path()));
        QCOMPARE(panel.rule().path, tmp.path());
    }
};

QTEST_MAIN(TestSaveNaming)
#include "tst_savenaming.moc"
