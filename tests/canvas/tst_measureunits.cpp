/*
 * Pins the unit factors, unit and shape names, colours, table columns, text folding, suffix
 * handling and shape comparison to literal results. The translation map is shared state: it is
 * emptied before each run, and tests that need a translated text write it themselves. A function
 * ending in _data fills a table, and its namesake then runs once per row, fetching the columns by
 * name. The bare integers in the rows fix the numeric codes, so renumbering an enum shows up here.
 */
#include "base/i18n.h"
#include "canvas/measuretypes.h"
#include "canvas/measureunits.h"

#include <QtTest>

class TestMeasureUnits : public QObject
{
    Q_OBJECT
private slots:
    // Qt runs this before each data row as well as before each plain test, so an entry written by
    // one case cannot decide the result of the next.
    void init()
    {
        // Has to come first, because the next line dereferences the map pointer.
        createI18nMap();
        i18nMap->clear();
    }

    void factor_data()
    {
        // Pixels per metre, as the rows show: at 1e6 one pixel is a millionth of a metre, which
        // gives 1000 nm, 1 um or 0.001 mm. The expected factor is units per metre divided by the
        // resolution, for example 100 / 2.5e5 = 0.0004 for cm.
        QTest::addColumn<double>("resolution");
        QTest::addColumn<int>("unit");
        QTest::addColumn<double>("expected");
        QTest::newRow("pixel") << 1e6 << int(UnitPixel) << 1.0;
        QTest::newRow("nm") << 1e6 << int(UnitNm) << 1000.0;
        QTest::newRow("um") << 1e6 << int(UnitUm) << 1.0;
        QTest::newRow("mm") << 1e6 << int(UnitMm) << 0.001;
        QTest::newRow("cm") << 2.5e5 << int(UnitCm) << 0.0004;
        QTest::newRow("m") << 4e3 << int(UnitM) << 0.00025;
        QTest::newRow("inch") << 1e6 << int(UnitInch) << 1.0 / 25400.0;
        // Codes outside the unit range, here one past inch and one below zero, fall back to the
        // pixel factor of 1.
        QTest::newRow("unknown unit") << 1e6 << 7 << 1.0;
        QTest::newRow("negative unit") << 1e6 << -1 << 1.0;
        // A resolution that is zero, negative or infinite also yields 1, even with a real unit.
        // Plain division would give infinity, a negative factor or 0 and spoil whatever is
        // multiplied by it.
        QTest::newRow("no resolution") << 0.0 << int(UnitMm) << 1.0;
        QTest::newRow("negative resolution") << -5.0 << int(UnitMm) << 1.0;
        QTest::newRow("infinite resolution") << qInf() << int(UnitMm) << 1.0;
    }
    void factor()
    {
        QFETCH(double, resolution);
        QFETCH(int, unit);
        QFETCH(double, expected);
        // The tolerance is relative above 1 and absolute below: 1e-9 for the 1000 nm row, 1e-12
        // for the inch row. The message prints 17 digits, enough to tell neighbouring doubles
        // apart.
        QVERIFY2(qAbs(unitFactor(resolution, unit) - expected) <= 1e-12 * qMax(1.0, expected),
                 qPrintable(QString::number(unitFactor(resolution, unit), 'g', 17)));
    }

    void abbreviation_data()
    {
        QTest::addColumn<int>("unit");
        QTest::addColumn<QString>("expected");
        QTest::newRow("px") << 0 << "px";
        QTest::newRow("nm") << 1 << "nm";
        QTest::newRow("um from translation") << 2 << QString::fromUtf8("\xc2\xb5m");
        QTest::newRow("mm") << 3 << "mm";
        QTest::newRow("cm") << 4 << "cm";
        QTest::newRow("m") << 5 << "m";
        QTest::newRow("inch") << 6 << "inch";
        // The same fallback as for the factor, so an unknown code reads as pixels in both the
        // number and its label.
        QTest::newRow("7") << 7 << "px";
        QTest::newRow("-1") << -1 << "px";
    }
    // Only unit 2 takes its text from the map. The other rows get their literal text although the
    // map has no entry for them.
    void abbreviation()
    {
        QFETCH(int, unit);
        QFETCH(QString, expected);
        (*i18nMap)[QStringLiteral("ids_abbrum")] = QString::fromUtf8("\xc2\xb5m");
        QCOMPARE(unitAbbreviation(unit), expected);
    }

    void names()
    {
        (*i18nMap)[QStringLiteral("ids_line")] = QStringLiteral("Line");
        (*i18nMap)[QStringLiteral("ids_hline")] = QStringLiteral("Horizontal");
        (*i18nMap)[QStringLiteral("ids_calibrate")] = QStringLiteral("Calibration");
        // The type name is particular to the shape, while the kind name groups shapes: ShapeHLine
        // and ShapeCrossVLine both read "Line".
        QCOMPARE(shapeTypeName(ShapeHLine), QStringLiteral("Horizontal"));
        QCOMPARE(shapeKindName(ShapeHLine), QStringLiteral("Line"));
        QCOMPARE(shapeKindName(ShapeCrossVLine), QStringLiteral("Line"));
        QCOMPARE(shapeTypeName(ShapeCalibration), QStringLiteral("Calibration"));
        QCOMPARE(shapeKindName(ShapeCalibration), QString());
        // A name without a translation comes back empty rather than as its key, and so does code
        // 27, one past the prefix list below.
        QCOMPARE(shapeTypeName(ShapeCrossHLine), QString());
        QCOMPARE(shapeTypeName(27), QString());
        QCOMPARE(shapeNamePrefix(ShapeCalibration), QString());
        QCOMPARE(shapeNamePrefix(-1), QString());
        // Indexed by shape type code, 0 to 26. Several types share a prefix, so a prefix does not
        // identify a type, and only entry 24 is empty. A new type needs an entry here, because
        // at() asserts on an index past the end.
        const QStringList prefixes = {"R",  "E",  "Py", "L",  "L", "L", "Ao", "Pt", "A",
                                      "A",  "P",  "P",  "V",  "V", "C", "C",  "C",  "Cv",
                                      "An", "Tc", "Tc", "Ar", "T", "S", "",   "L",  "L"};
        for (int t = 0; t < ShapeTypeCount; ++t)
            QCOMPARE(shapeNamePrefix(t), prefixes.at(t));
        QCOMPARE(defaultShapeColor(0), QColor("blue"));
        QCOMPARE(defaultShapeColor(17), QColor("black"));
        QCOMPARE(defaultShapeColor(24), QColor("red"));
        // Code 25 has a prefix but no default colour, so callers must expect an invalid QColor.
        QVERIFY(!defaultShapeColor(25).isValid());
    }

    void columns()
    {
        QCOMPARE(measurementColumns(false).size(), 12);
        QCOMPARE(csvHeaderColumns(false).size(), 14);
        // With false the titles are the built-in English ones; the map is empty here and "Visible"
        // still appears.
        const QStringList table = measureTableColumns(false);
        QCOMPARE(table.size(), 20);
        QCOMPARE(table.first(), QStringLiteral("Visible"));
        QCOMPARE(table.at(10), QStringLiteral("Perimeter"));
        QCOMPARE(table.last(), QStringLiteral("LabelColor"));
        QCOMPARE(measureTableColumns(true).size(), 20);
        // Keys and titles must stay parallel, since kindByKey takes an index from the keys and
        // uses it on the titles.
        QCOMPARE(measureTableColumnKeys().size(), 20);
        QCOMPARE(measureTableColumnKeys().at(12), QStringLiteral("ids_sheet5"));
    }

    // The kind of a column never depends on its translation.
    void kindByKey_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("kind");
        QTest::newRow("visible") << "ids_layer0" << 0;
        QTest::newRow("lock") << "ids_lock" << 1;
        QTest::newRow("label") << "ids_label" << 2;
        QTest::newRow("width") << "ids_linewidth" << 3;
        QTest::newRow("line colour") << "ids_linecolor" << 4;
        QTest::newRow("label colour") << "ids_llcolor" << 4;
        QTest::newRow("style") << "ids_linestyle" << 5;
        QTest::newRow("type") << "ids_type" << 6;
        QTest::newRow("length is text") << "ids_sheet5" << 6;
        QTest::newRow("text") << "ids_text" << 7;
        QTest::newRow("diameter is a number") << "ids_sheet3" << 8;
        QTest::newRow("centre") << "ids_sheet2" << 9;
        QTest::newRow("end") << "ids_sheet8" << 9;
        // An unlisted key is treated like a numeric column, the same kind as the diameter.
        QTest::newRow("unknown") << "ids_nothing" << 8;
    }
    void kindByKey()
    {
        QFETCH(QString, key);
        QFETCH(int, kind);
        QCOMPARE(columnKindOfKey(key), kind);
        // The unknown key is not a table column, so indexOf returns -1 and the lookups by index
        // are skipped.
        const int column = measureTableColumnKeys().indexOf(key);
        if (column >= 0) {
            QCOMPARE(measureTableColumnKind(column), kind);
            // With no translation at all the title lookup gives a number, not kind 0.
            QCOMPARE(columnKind(measureTableColumns(true).at(column)), int(ItemNumber));
        }
    }

    void kindByTitle()
    {
        (*i18nMap)[QStringLiteral("ids_sheet5")] = QStringLiteral("Length");
        (*i18nMap)[QStringLiteral("ids_sheet3")] = QStringLiteral("Diameter");
        (*i18nMap)[QStringLiteral("ids_layer0")] = QStringLiteral("Visible");
        QCOMPARE(columnKind(QStringLiteral("Length")), 6);
        QCOMPARE(columnKind(QStringLiteral("Diameter")), 8);
        QCOMPARE(columnKind(QStringLiteral("Visible")), 0);
        // Most keys have no translation here, so an empty title could match one of them by
        // accident. The expected result is the numeric fallback instead.
        QCOMPARE(columnKind(QString()), 8);
    }

    void halfWidth_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        // Full-width forms sit 0xFEE0 above ASCII: U+FF11 becomes 0x31, the digit 1, and U+FF0E
        // becomes the full stop.
        QTest::newRow("digits and stop")
            << QString::fromUtf8("\xef\xbc\x91\xef\xbc\x92\xef\xbc\x8e\xef\xbc\x95") << "12.5";
        // U+3000 maps to 0x20, which does not follow the 0xFEE0 offset. The literal is split
        // because a 2 directly after \x80 would be read as part of the hex escape.
        QTest::newRow("ideographic space") << QString::fromUtf8("1\xe3\x80\x80"
                                                                "2")
                                           << "1 2";
        QTest::newRow("accents unchanged")
            << QString::fromUtf8("\xc3\xa9t\xc3\xa9") << QString::fromUtf8("\xc3\xa9t\xc3\xa9");
        // The euro sign takes three UTF-8 bytes like the full-width forms but lies outside their
        // range, so length alone must not trigger a conversion.
        QTest::newRow("other three-byte unchanged")
            << QString::fromUtf8("\xe2\x82\xac") << QString::fromUtf8("\xe2\x82\xac");
        QTest::newRow("four-byte unchanged")
            << QString::fromUtf8("\xf0\x9f\x98\x80") << QString::fromUtf8("\xf0\x9f\x98\x80");
        QTest::newRow("ascii") << "3.25"
                               << "3.25";
    }
    void halfWidth()
    {
        QFETCH(QString, in);
        QFETCH(QString, out);
        QCOMPARE(toHalfWidth(in), out);
    }

    void suffix_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("common");
        QTest::addColumn<QString>("filter");
        QTest::newRow("png") << "a.png" << true << "keep";
        // The match is case-sensitive: "PNG" is not common, and the filter is built from the
        // suffix as written.
        QTest::newRow("upper case") << "a.PNG" << false << "*.PNG";
        QTest::newRow("fits") << "dir.x/a.fits" << false << "*.fits";
        // Without a suffix, or with nothing before the dot, the result is false and the caller's
        // filter stays untouched.
        QTest::newRow("no dot") << "png" << false << "keep";
        QTest::newRow("leading dot") << ".png" << false << "keep";
    }
    void suffix()
    {
        QFETCH(QString, path);
        QFETCH(bool, common);
        QFETCH(QString, filter);
        // A start value that no suffix produces, so an untouched filter can be told from a
        // rewritten one.
        QString f = QStringLiteral("keep");
        QCOMPARE(isCommonImageSuffix(path, &f), common);
        QCOMPARE(f, filter);
    }

    void appendSuffixes()
    {
        QString a = QStringLiteral("pic");
        appendSuffix(a, "png");
        QCOMPARE(a, QStringLiteral("pic.png"));
        // A trailing dot is reused, so the result has one dot rather than two.
        QString b = QStringLiteral("pic.");
        appendSuffix(b, "tif");
        QCOMPARE(b, QStringLiteral("pic.tif"));
    }

    void infoEquality()
    {
        ShapeInfo a;
        a.center = QPointF(7, 5);
        a.area = 12.5;
        ShapeInfo b = a;
        // A difference of 5e-7 in the area still counts as equal, while 0.001 in the centre below
        // does not.
        b.area += 5e-7;
        QVERIFY(a == b);
        b.center.setY(5.001);
        QVERIFY(a != b);
    }
};

QTEST_GUILESS_MAIN(TestMeasureUnits)
#include "tst_measureunits.moc"
