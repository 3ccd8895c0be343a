// The library's configuration text: models chosen, faults read, bad lines skipped.
#include "simconfig.h"
#include "simmodel.h"

#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

// Feeds configuration text to SimConfig::parse and compares the cameras, faults, seed and motion
// it returns with the expected ones. The file test goes through readFile first, whose string parse
// then takes. Two tests are table driven: Qt runs the slot ending in _data, then the slot of the
// same name once for each row. The walk along a path uses a SimMotion filled by hand, and the
// model tables are checked without any configuration.
class TestSimConfig : public QObject
{
    Q_OBJECT

private slots:
    void parses_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<int>("openFails");  // of the first camera
        QTest::addColumn<int>("errorAfter"); // of the first camera
        QTest::addColumn<int>("seed");
        const QStringList defaults{"KV-C2600", "KV-M400C", "KV-P130"};
        QTest::newRow("empty text: defaults") << QByteArray() << defaults << 0 << 0 << 1;
        // None of the first three lines can be used, yet the section after them is still read. The
        // text from the semicolon on is not part of the value, so the seed is 42.
        QTest::newRow("garbage lines skipped")
            << QByteArray("no equals sign\n[unclosed\n=5\n[library]\nseed = 42 ; comment\n")
            << defaults << 0 << 0 << 42;
        // The unknown name is dropped without taking a place, and the second KV-P130 gets the
        // suffix #2. The section sets 3 failures for that one only, so the first camera keeps 0.
        QTest::newRow("repeated model numbered")
            << QByteArray(
                   "[library]\nmodels = KV-P130, bogus ,KV-P130\n[KV-P130 #2]\nopen_fails = 3\n")
            << QStringList{"KV-P130", "KV-P130 #2"} << 0 << 0 << 1;
        // A models key with an empty value means no camera at all, unlike a missing key, which
        // gives the defaults.
        QTest::newRow("no models")
            << QByteArray("[library]\nmodels =\n") << QStringList{} << 0 << 0 << 1;
        QTest::newRow("faults, bad numbers fall back or clamp")
            << QByteArray("[KV-C2600]\nopen_fails = abc\nerror_after_frames = -5\n") << defaults
            << 0 << 0 << 1;
        // Keys match in upper case too, and -1 is kept for open_fails, while a negative
        // error_after_frames becomes 0 in the row above.
        QTest::newRow("faults read")
            << QByteArray("[KV-C2600]\nOPEN_FAILS = -1\nerror_after_frames = 120\n") << defaults
            << -1 << 120 << 1;
    }
    void parses()
    {
        QFETCH(QByteArray, text);
        QFETCH(QStringList, names);
        QFETCH(int, openFails);
        QFETCH(int, errorAfter);
        QFETCH(int, seed);
        const SimConfig c = SimConfig::parse(text.toStdString());
        QStringList got;
        for (const SimCameraConfig &cam : c.cameras)
            got << QString::fromStdString(cam.displayName8);
        QCOMPARE(got, names);
        if (!c.cameras.empty()) {
            QCOMPARE(c.cameras[0].faults.openFails, openFails);
            QCOMPARE(int(c.cameras[0].faults.errorAfterFrames), errorAfter);
        }
        QCOMPARE(int(c.seed), seed);
        // Two cameras of one model must differ too: an id made from the model alone would fail on
        // the repeated KV-P130.
        for (size_t i = 1; i < c.cameras.size(); ++i)
            QVERIFY(c.cameras[i].id != c.cameras[i - 1].id);
    }

    // Only a regular file of at most 1 MiB is read: a device or a pipe would never
    // end, a huge file would fill the memory; neither blocks or is read at all.
    void readsOnlyBoundedRegularFiles()
    {
        QTemporaryDir dir;
        // A marker value: checked after the four refusals, it shows that a failed read leaves the
        // caller's string as it was.
        std::string text = "untouched";
        QVERIFY(!SimConfig::readFile("/dev/zero", &text));
        QVERIFY(!SimConfig::readFile(dir.filePath("absent.ini").toStdString(), &text));
        const QByteArray fifo = QFile::encodeName(dir.filePath("fifo"));
        QCOMPARE(mkfifo(fifo.constData(), 0600), 0);
        QVERIFY(!SimConfig::readFile(fifo.toStdString(), &text)); // no writer: no wait
        QFile big(dir.filePath("big.ini"));
        QVERIFY(big.open(QIODevice::WriteOnly));
        QVERIFY(big.resize(qint64(SimConfig::kMaxConfigBytes) + 1));
        big.close();
        QVERIFY(!SimConfig::readFile(big.fileName().toStdString(), &text));
        QCOMPARE(text, std::string("untouched"));
        QFile ok(dir.filePath("ok.ini"));
        QVERIFY(ok.open(QIODevice::WriteOnly));
        ok.write("[library]\nseed = 9\n");
        ok.close();
        QVERIFY(SimConfig::readFile(ok.fileName().toStdString(), &text));
        QCOMPARE(SimConfig::parse(text).seed, 9u);
    }

    // The window's path, speed and relief; points that do not read are skipped.
    void readsTheMotion()
    {
        const SimConfig c = SimConfig::parse(
            "[library]\nmodels = KV-P130\n[KV-P130]\npath = 0 0, 30 0 -6, oops, 30 40\n"
            "speed = 10\ndepth = 8\n");
        const SimMotion &m = c.cameras[0].motion;
        QCOMPARE(int(m.path.size()), 3);
        QCOMPARE(m.speedUmPerS, 10.0);
        QCOMPARE(m.depthUm, 8.0);
    }

    // A lift or a relief beyond what still changes the picture is clamped to
    // the most that does.
    void clampsTheMotionToMeaningfulRanges()
    {
        // The limit holds for each point and in both directions: 1e6 becomes kMaxLiftUm, -1e6
        // becomes -kMaxLiftUm, and 12 lies inside and stays.
        const SimConfig c = SimConfig::parse(
            "[library]\nmodels = KV-P130\n[KV-P130]\npath = 0 0 1e6, 30 0 -1e6, 0 40 12\n"
            "speed = 10\ndepth = 1e6\n");
        const SimMotion &m = c.cameras[0].motion;
        QCOMPARE(int(m.path.size()), 3);
        QCOMPARE(m.path[0].z, SimMotion::kMaxLiftUm);
        QCOMPARE(m.path[1].z, -SimMotion::kMaxLiftUm);
        QCOMPARE(m.path[2].z, 12.0);
        QCOMPARE(m.depthUm, SimMotion::kMaxDepthUm);
    }

    void walksTheClosedPath_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QVector<double>>("point");
        // A 30 x 40 right triangle (x, y), lifted 6 um at its second corner:
        // edges of about 30.6, 40.4 and 50 um at 10 um a second.
        QTest::newRow("start") << 0.0 << QVector<double>{0, 0, 0};
        // 1.53 s at 10 um a second is 15.3 um, half of the edge's sqrt(30 * 30 + 6 * 6) = 30.59
        // um. The lift counts in the length.
        QTest::newRow("half the first edge") << 1.53 << QVector<double>{15, 0, 3};
        QTest::newRow("second corner") << 3.06 << QVector<double>{30, 0, 6};
        // The lap is 30.594 + 40.447 + 50 = 121.041 um. The last edge leads from the third corner
        // back to the first, which the path does not list again.
        QTest::newRow("back at the start after a lap") << 12.1041 << QVector<double>{0, 0, 0};
    }
    void walksTheClosedPath()
    {
        QFETCH(double, seconds);
        QFETCH(QVector<double>, point);
        SimMotion m;
        m.path = {{0, 0, 0}, {30, 0, 6}, {30, 40, 0}};
        m.speedUmPerS = 10;
        const SimMotion::Point p = m.at(seconds);
        QVERIFY2(std::abs(p.x - point[0]) < 0.1 && std::abs(p.y - point[1]) < 0.1 &&
                     std::abs(p.z - point[2]) < 0.1,
                 qPrintable(QStringLiteral("(%1, %2, %3)").arg(p.x).arg(p.y).arg(p.z)));
        // At speed 0 the window stays at the first point whatever the time; moving, it would be at
        // x = 30 in the 3.06 s row.
        m.speedUmPerS = 0;
        QCOMPARE(m.at(seconds).x, 0.0);
    }

    void secondInstanceKeepsItsOwnFaults()
    {
        const SimConfig c = SimConfig::parse(
            "[library]\nmodels = KV-P130, KV-P130\n[KV-P130 #2]\nopen_fails = 3\n");
        QCOMPARE(c.cameras[0].faults.openFails, 0);
        QCOMPARE(c.cameras[1].faults.openFails, 3);
        QVERIFY(c.cameras[0].model == c.cameras[1].model);
    }

    // Every model's descriptor table gives defaults inside its ranges, and
    // the record's counts fit its resolution table.
    void modelTablesAreConsistent()
    {
        for (const SimModel *m : simModels()) {
            // This bound comes first because the loop below indexes the table up to previewCount.
            QVERIFY(m->record.previewCount >= 1 && m->record.previewCount <= KELVO_MAX_RESOLUTIONS);
            QVERIFY(m->record.stillCount >= 1 && m->record.stillCount <= m->record.previewCount);
            for (uint32_t i = 0; i < m->record.previewCount; ++i)
                QVERIFY(m->record.resolutions[i].width > 0);
            for (const SimParamRange &r : m->params) {
                const SimAccess a = simParamInfo(r.param).access;
                if (a == SimAccess::ReadWrite)
                    QVERIFY2(r.min <= r.def && r.def <= r.max, simParamInfo(r.param).name);
            }
            // Either both lists have entries or neither has; values without a method, or the
            // reverse, fail here.
            QCOMPARE(m->binningValues.empty(), m->binningMethods.empty());
        }
    }
};

QTEST_GUILESS_MAIN(TestSimConfig)
#include "tst_simconfig.moc"
