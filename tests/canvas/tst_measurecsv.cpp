/*
 * Tests the CSV output in three stages: single cells as strings, a whole file parsed by another
 * program, and the export action with its file dialog replaced. The rows are ShapeInfo records,
 * taken from real shapes or built by hand. Records of real shapes hold values already converted to
 * the unit in force, so the calibration has to be set before they are taken. Image size,
 * calibration and canvas services are shared by the whole process, and init() sets them anew
 * before each test.
 */
#include "base/i18n.h"
#include "canvas/files/measurecsv.h"
#include "canvas/kvcanvasservices.h"
#include "canvas/measureunits.h"
#include "canvas/shapes/kvareashapes.h"
#include "canvas/shapes/kvlineshapes.h"
#include "canvas/shapes/kvparallelshapes.h"
#include "canvas/shapes/kvpointshapes.h"
#include "canvas/shapes/kvshape.h"
#include "canvas/shapes/kvtext.h"
#include "support/shellsetup.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// The CSV file is read back with Python's csv module, as a spreadsheet would split
// it, and compared cell by cell.

namespace {

// Runs Python on the file, has it print the parsed rows as JSON and turns that into string lists.
// A failure gives an empty list and puts the reason in error, which must not be null. Opening with
// newline='' keeps line breaks inside quoted cells as they were written, and strict=True turns
// malformed quoting into an error.
QList<QStringList> readWithPython(const QString &path, QString *error)
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty()) {
        *error = QStringLiteral("python3 not found");
        return {};
    }
    QProcess p;
    p.start(python, {QStringLiteral("-c"),
                     QStringLiteral("import csv, json, sys\n"
                                    "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
                                    "    print(json.dumps(list(csv.reader(f, strict=True))))\n"),
                     path});
    // waitForFinished() also returns false when the process could not start or is still running
    // after 30 seconds.
    if (!p.waitForFinished(30000) || p.exitCode() != 0) {
        *error = QString::fromUtf8(p.readAllStandardError());
        return {};
    }
    // JSON escapes quotes and line breaks, so a cell of two lines comes through the pipe as one
    // string.
    QList<QStringList> rows;
    for (const QJsonValue &row : QJsonDocument::fromJson(p.readAllStandardOutput()).array()) {
        QStringList cells;
        for (const QJsonValue &cell : row.toArray())
            cells << cell.toString();
        rows << cells;
    }
    return rows;
}

// Builds a record without a shape. A measure of -1 does not apply and is written as an empty cell,
// so type and name are the content that counts.
ShapeInfo plainRecord(int type, const QString &name)
{
    ShapeInfo info;
    info.type = type;
    info.name = name;
    info.visible = true;
    info.angle = info.diameter = info.perimeter = info.area = info.distance = info.width = -1;
    return info;
}

} // namespace

class TestMeasureCsv : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { setUpSourceTexts(); }
    void cleanupTestCase() { destroyI18nMap(); }
    void init()
    {
        ShapeSpace = ShapeSpaceRecord{400, 300, 0, 0};
        measureContext = MeasureContext{};
        KvCanvasServices::reset();
    }

    void cells_data()
    {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("expected");
        QTest::newRow("number") << csvNumberCell(12.5) << "12.50";
        QTest::newRow("zero number") << csvNumberCell(0.0) << "0.00";
        // A measure of -1 stays negative when it is converted to another unit, here -0.004. The
        // cell is left empty because of the sign, not because of the exact value -1.
        QTest::newRow("negative: does not apply") << csvNumberCell(-1.0 * 0.004) << "";
        // The point's own comma makes the quotes necessary.
        QTest::newRow("point") << csvPointCell({1.0, 2.345}) << "\"(1.00,2.35)\"";
        QTest::newRow("point on one axis") << csvPointCell({0.0, 5.0}) << "\"(0.00,5.00)\"";
        // A point at the origin counts as absent and gives an empty cell. One zero coordinate is
        // not enough for that, as (0, 5) in the row above shows.
        QTest::newRow("point (0,0)") << csvPointCell({0.0, 0.0}) << "";
        // Negative zero compares equal to zero, so this is the origin too.
        QTest::newRow("point (-0,-0)") << csvPointCell({-0.0, -0.0}) << "";
        QTest::newRow("plain text") << csvTextCell(QStringLiteral("R1")) << "R1";
        QTest::newRow("comma") << csvTextCell(QStringLiteral("a,b")) << "\"a,b\"";
        // Inside a quoted cell each quote is doubled, so the two quotes around the word become
        // four and the outer pair is added.
        QTest::newRow("quote") << csvTextCell(QStringLiteral("say \"hi\"")) << "\"say \"\"hi\"\"\"";
        QTest::newRow("line feed") << csvTextCell(QStringLiteral("a\nb")) << "\"a\nb\"";
        QTest::newRow("carriage return") << csvTextCell(QStringLiteral("a\rb")) << "\"a\rb\"";
        QTest::newRow("empty") << csvTextCell(QString()) << "";
    }
    void cells()
    {
        QFETCH(QString, cell);
        QFETCH(QString, expected);
        QCOMPARE(cell, expected);
    }

    // The rows of real shapes measured under a calibration (a rectangle, a point, a
    // text with a comma and a line break, the quoted pair of lengths of a four-point
    // perpendicular, a hidden line), written and read back.
    void fileReadsBackCellByCell()
    {
        // 5 um per pixel.
        measureContext.resolution = 2e5;
        // The resolution counts pixels per metre: 1 m / 2e5 is 5 um. Lengths are therefore
        // multiplied by 5 and areas by 25.
        measureContext.unit = UnitUm;
        // Sets the points in index order, names the shape and returns the record the shape
        // computes under the present calibration. All records are made for row 0; the order in the
        // file comes from the list.
        auto record = [](KvShape &shape, const char *name, QList<QPointF> points) {
            for (int i = 0; i < points.size(); ++i)
                shape.setPoint(i, points.at(i));
            shape.name = QString::fromUtf8(name);
            ShapeInfo info;
            shape.toShapeInfo(0, &info);
            return info;
        };
        KvRect rect;
        KvPoint point;
        KvText text;
        text.setText(QStringLiteral("cells, rows\nand a second line"));
        Kv4PtVertical perpendicular;
        KvArbLine hiddenLine;
        // Set before the record is taken. The expected rows hold no line for this shape, since
        // hidden shapes are left out of the file.
        hiddenLine.visible = false;
        const QList<ShapeInfo> rows = {
            record(rect, "R1", {{10, 20}, {50, 80}}),
            record(point, "Pt1", {{12.5, 7.25}}),
            record(text, "T1, \"left\"", {{1, 2}, {3, 4}}),
            record(perpendicular, "V1", {{10, 10}, {110, 10}, {50, 60}, {60, 90}}),
            record(hiddenLine, "hidden", {{0, 0}, {5, 5}}),
        };

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("m.csv"));
        // A longer file there before: no trace of it may remain.
        {
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write(QByteArray(4000, 'x'));
        }
        QVERIFY(writeMeasurementCsv(path, rows));

        QString error;
        const QList<QStringList> read = readWithPython(path, &error);
        QVERIFY2(!read.isEmpty(), qPrintable(error));
        // The rectangle is 40 x 60 pixels, so 200 x 300 um: perimeter 2 * (200 + 300) = 1000, area
        // 200 * 300 = 60000, centre (30, 50) * 5 = (150, 250). The perpendicular's lengths are 100
        // and 30 pixels, so 500 and 150. Length is a text column: it shows "200" without decimals
        // and can hold two values.
        const QList<QStringList> expected = {
            {"Type", "Name", "Text", "Center", "Start", "End", "Diameter", "Perimeter", "Area",
             "Length", "Angle", "Distance", "Width"},
            {"Rectangle", "R1", "", "(150.00,250.00)", "(50.00,100.00)", "(250.00,400.00)", "",
             "1000.00", "60000.00", "200", "", "", "300.00"},
            {"Point", "Pt1", "", "(62.50,36.25)", "", "", "", "", "", "", "", "", ""},
            {"Text", "T1, \"left\"", "cells, rows\nand a second line", "(10.00,15.00)", "", "", "",
             "", "", "", "", "", ""},
            {"Perpendicular", "V1", "", "(300.00,250.00)", "", "", "", "", "", "500.00,150.00", "",
             "", ""},
        };
        // A failed comparison ends the test, so the loop can't run past the end of the expected
        // rows.
        QCOMPARE(read.size(), expected.size());
        for (int i = 0; i < read.size(); ++i)
            QCOMPARE(read.at(i), expected.at(i));

        // One line end for the whole file: every record ends with CRLF, and a bare LF
        // only occurs inside the quoted text.
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        QVERIFY(bytes.endsWith("\r\n"));
        // Five records are the header and four visible shapes. The sixth line feed counted next is
        // the one inside the text cell.
        QCOMPARE(bytes.count("\r\n"), 5);
        QCOMPARE(bytes.count('\n'), 6);
        QVERIFY(bytes.contains(QString::fromUtf8("\"cells, rows\nand").toUtf8()));
    }

    void emptyTableGivesTheHeader()
    {
        QCOMPARE(measurementCsv({}), csvHeaderLine() + QStringLiteral("\r\n"));
        // Twelve commas separate thirteen columns.
        QCOMPARE(csvHeaderLine().count(QLatin1Char(',')), 12);
    }

    // Names and texts in any script are written as UTF-8.
    void utf8()
    {
        // The name is spelled in UTF-8 bytes, so it does not depend on the encoding the compiler
        // assumes for the source.
        ShapeInfo info = plainRecord(ShapeText, QString::fromUtf8("Zelle \xc2\xb5m \xe6\xb8\xac"));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("u.csv"));
        QVERIFY(writeMeasurementCsv(path, {info}));
        QString error;
        const QList<QStringList> rows = readWithPython(path, &error);
        QVERIFY2(rows.size() == 2, qPrintable(error));
        // Row 0 is the header, and column 1 holds the name.
        QCOMPARE(rows.at(1).at(1), info.name);
    }

    // The export action: the dialog starts in the work folder and filters CSV files;
    // a written file moves the work folder; a cancel or a file that cannot be written
    // leaves it.
    void exportRoad_data()
    {
        QTest::addColumn<QString>("chosen"); // relative to the temporary folder
        QTest::addColumn<bool>("written");
        QTest::newRow("written") << "out/table.csv" << true;
        QTest::newRow("cancelled") << "" << false;
        QTest::newRow("folder missing") << "missing/deeper/table.csv" << false;
    }
    void exportRoad()
    {
        QFETCH(QString, chosen);
        QFETCH(bool, written);
        QTemporaryDir dir;
        // Only "out" is created. The folders of the third data row stay absent, and since the
        // export does not create them, the file can't be opened.
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("out")));
        KvCanvasServices &s = KvCanvasServices::instance();
        s.setDefaultWorkDir(dir.path());
        QString askedDir;
        QString askedFilter;
        const QString answer = chosen.isEmpty() ? QString() : dir.filePath(chosen);
        // Replaces the dialog with a function that notes what it was asked and answers at once; an
        // empty answer means cancel. It holds references to local variables, so it is valid only
        // until this test function returns.
        s.saveFileDialog = [&](QWidget *, const QString &d, const QString &filter, QString *sel) {
            askedDir = d;
            askedFilter = filter;
            if (sel)
                *sel = filter;
            return answer;
        };
        QCOMPARE(exportMeasurementCsv(nullptr, {plainRecord(ShapePoint, QStringLiteral("P"))}),
                 written);
        QCOMPARE(askedDir, dir.path());
        QCOMPARE(askedFilter, QStringLiteral("CSV (*.csv)"));
        // After a cancel there is no path, and exists() gives false for it, so one check serves
        // all three rows.
        QCOMPARE(QFile::exists(answer), written);
        // After a success the work folder is the folder of the written file, not the file's own
        // path.
        QCOMPARE(s.defaultWorkDir(), written ? dir.filePath(QStringLiteral("out")) : dir.path());
    }
};

QTEST_MAIN(TestMeasureCsv)
#include "tst_measurecsv.moc"
