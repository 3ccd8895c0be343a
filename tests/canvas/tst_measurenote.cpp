/*
 * Checks that measurement shapes and a resolution survive being turned into a binary record,
 * stored in the Exif MakerNote of an image and read back. A record has a 192-byte header, with a
 * digest at 16, the total length at 32, the resolution at 48 and the shape count at 56; shape
 * records follow back to back, and each starts with its own size. Some tests build or edit these
 * bytes by hand, then either leave the digest stale so the record is refused whole, or renew it so
 * the parser reaches the faulty size or count. Later tests use real files, the canvas widget's
 * save and painting into an image.
 */
#include "canvas/files/measurenoteio.h"
#include "canvas/kvcanvasservices.h"
#include "canvas/kvpresentwidget.h"
#include "canvas/measureunits.h"
#include "support/measurefixtures.h"

#include <QCryptographicHash>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QtEndian>
#include <QtTest>

#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>

#include <cstring>
#include <memory>

namespace {

using ShapeList = QList<KvShape *>;

// Owns the shapes of a list for the length of a test.
struct Owned
{
    ShapeList list;
    // QVERIFY and QCOMPARE return from the test function when they fail, so the shapes are freed
    // here and not at the end of a test. A copy of this struct would delete the same shapes twice.
    ~Owned() { qDeleteAll(list); }
};

// Builds a shape by setting its points in index order, as many as are given, so a short list
// leaves the shape half-made. The caller owns the result, which is null when createShape knows no
// such type.
KvShape *make(int type, const QList<QPointF> &pts)
{
    KvShape *s = createShape(type);
    if (!s)
        return nullptr;
    for (int i = 0; i < pts.size(); ++i)
        s->setPoint(i, pts.at(i));
    return s;
}

// Writes a little-endian value at a byte offset without growing the array, so off + 4 must not
// pass its end. The offset need not be aligned: the label offset of a shape record starts at its
// byte 61.
void putI32(QByteArray &b, int off, qint32 v)
{
    qToLittleEndian(v, b.data() + off);
}
qint32 getI32(const QByteArray &b, int off)
{
    return qFromLittleEndian<qint32>(b.constData() + off);
}
// The bits go through a quint64 because the byte order conversion is done on an integer. memcpy
// moves them over unchanged, where a pointer cast would break the aliasing rules.
void putF64(QByteArray &b, int off, double v)
{
    quint64 bits;
    std::memcpy(&bits, &v, 8);
    qToLittleEndian(bits, b.data() + off);
}
double getF64(const QByteArray &b, int off)
{
    const quint64 bits = qFromLittleEndian<quint64>(b.constData() + off);
    double v;
    std::memcpy(&v, &bits, 8);
    return v;
}

// Puts a correct digest over bytes 32 .. total of a record edited by hand.
void resign(QByteArray &record)
{
    // The total is read from the record itself, so it must be in place and correct before this
    // call. The digest covers the total and all that follows it, but neither the tag in bytes 0 to
    // 15 nor itself. Later edits from byte 32 on need another call.
    const int total = getI32(record, 32);
    const QByteArray digest =
        QCryptographicHash::hash(record.mid(32, total - 32), QCryptographicHash::Md5);
    record.replace(16, 16, digest);
}

// Gives the points as a record can hold them, in whole pixels cut towards zero: -3.7 becomes -3,
// where rounding down would give -4.
QList<QPointF> truncated(const QList<QPointF> &pts)
{
    QList<QPointF> out;
    for (const QPointF &p : pts)
        out << QPointF(std::trunc(p.x()), std::trunc(p.y()));
    return out;
}

// The Exif MakerNote of a file as it is stored, empty when there is none.
QByteArray makerNoteOf(const QString &path)
{
    auto image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
    image->readMetadata();
    const Exiv2::ExifData &exif = image->exifData();
    auto it = exif.findKey(Exiv2::ExifKey("Exif.Photo.MakerNote"));
    if (it == exif.end())
        return QByteArray();
    // The buffer is sized from the entry first, because copy writes the whole value into it
    // without knowing its length.
    QByteArray out(int(it->size()), '\0');
    it->copy(reinterpret_cast<Exiv2::byte *>(out.data()), Exiv2::littleEndian);
    return out;
}

// Sets an Exif value of a file through the library, as another program would.
void setExif(const QString &path, const char *key, const QByteArray &value, bool undefined)
{
    // The metadata is read first and written back as a whole, so entries already in the file stay.
    // The changes are made on a copy of the Exif data and reach the image through setExifData.
    auto image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
    image->readMetadata();
    Exiv2::ExifData exif = image->exifData();
    if (undefined) {
        // Raw bytes need a value of undefined type filled by read; assigning a string would have
        // it parsed as text. The library clones the value on add, so v may go out of scope.
        auto v = Exiv2::Value::create(Exiv2::undefined);
        v->read(reinterpret_cast<const Exiv2::byte *>(value.constData()), value.size(),
                Exiv2::littleEndian);
        exif.add(Exiv2::ExifKey(key), v.get());
    } else {
        exif[key] = value.toStdString();
    }
    image->setExifData(exif);
    image->writeMetadata();
}

// Returns a null string when the key is absent, so a lost entry can't be mistaken for the expected
// text.
QString exifText(const QString &path, const char *key)
{
    auto image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
    image->readMetadata();
    auto it = image->exifData().findKey(Exiv2::ExifKey(key));
    return it == image->exifData().end() ? QString() : QString::fromStdString(it->toString());
}

} // namespace

class TestMeasureNote : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs this before each test function and each data row. The measuring fixture, the
    // canvas services and ShapeSpace are shared by the tests: one test installs a resolution
    // callback and another moves offsetX, and neither undoes it.
    void init()
    {
        resetMeasureFixture();
        KvCanvasServices::reset();
        ShapeSpace = ShapeSpaceRecord{640, 480, 0, 0};
    }

    // Bytes written out from the record's table, for a line and an arrow.
    void layoutByHand()
    {
        Owned o;
        // The fractions show how coordinates are cut: 7.9 and 5.2 are stored as 7 and 5, and -3.7
        // as -3.
        KvShape *line = make(ShapeArbLine, {QPointF(7.9, 5.2), QPointF(107, -3.7)});
        line->penWidth = 2;
        line->penColor = QColor(0x12, 0x34, 0x56);
        line->labelOffset = QPointF(3.6, -4.2);
        KvShape *arrow = make(ShapeArrow, {QPointF(0, 40), QPointF(20, 10)});
        arrow->penColor = QColor(0xab, 0xcd, 0xef);
        o.list << line << arrow;

        // The size is 36 + 156 + 2 * 225 = 642 bytes. All bytes start at zero, and those not set
        // below are compared too, so the writer must leave unused fields at zero.
        QByteArray want(36 + 156 + 2 * 225, '\0');
        const char tag[] = "\xe1\x02\xa1\x2e\xcf\x6b\xae\x4f\x90\xa7\x72\x08\x80\x5e\xad\xe6";
        want.replace(0, 16, tag, 16);
        // The total counts the whole record including the tag and the digest, here 642.
        putI32(want, 32, want.size());
        putI32(want, 36, 1);
        putI32(want, 40, -1);
        putF64(want, 48, 2000.0);
        putI32(want, 56, 2);
        putI32(want, 60, 1);
        // One row per shape record, with its offset and the values that differ. The second record
        // starts at 192 + 225 = 417, right after the first.
        const struct
        {
            int at, x1, y1, x2, y2, width, colour, classCode, lx, ly, arrow;
        } rows[] = {{192, 7, 5, 107, -3, 2, 0x563412, 2, 3, -4, 0},
                    {192 + 225, 0, 40, 20, 10, 0, 0xefcdab, 2, 0, 0, 1}};
        for (const auto &r : rows) {
            putI32(want, r.at, 225);
            // A line and an arrow share this kind and the sub-kind at offset 197. What tells them
            // apart is the field at offset 205, 0 for the line and 1 for the arrow.
            putI32(want, r.at + 4, 3);
            putI32(want, r.at + 8, r.x1);
            putI32(want, r.at + 12, r.y1);
            putI32(want, r.at + 16, r.x2);
            putI32(want, r.at + 20, r.y2);
            putI32(want, r.at + 24, 1);
            putI32(want, r.at + 32, r.width);
            putI32(want, r.at + 36, 1);
            // Red is in the lowest byte: the colour 0x12, 0x34, 0x56 is the number 0x563412, which
            // little-endian order stores as the bytes 12 34 56 00.
            putI32(want, r.at + 40, r.colour);
            // This field is a single byte, which is why the label offset after it starts at the
            // odd offset 61.
            want[r.at + 60] = char(r.classCode);
            putI32(want, r.at + 61, r.lx);
            putI32(want, r.at + 65, r.ly);
            putI32(want, r.at + 197, 3);
            putI32(want, r.at + 205, r.arrow);
        }
        // The digest comes last, since it covers all fields filled in above from byte 32 on.
        resign(want);
        const QByteArray got = MeasureNoteIo::instance()->serialize(o.list, 2000.0);
        QCOMPARE(got.size(), want.size());
        // Comparing byte by byte names the first offset that differs, which can be looked up in
        // the layout above.
        for (int i = 0; i < want.size(); ++i) {
            if (got.at(i) != want.at(i))
                QFAIL(qPrintable(QStringLiteral("byte %1 differs").arg(i)));
        }
        // recordSize leaves out the first 36 bytes (tag, digest and total), so it gives 606 for
        // this record of 642.
        QCOMPARE(MeasureNoteIo::instance()->recordSize(o.list), 156 + 2 * 225);

        // And the hand-made bytes read back as the two shapes.
        double res = 0;
        Owned back;
        back.list = MeasureNoteIo::instance()->parse(want, &res);
        QCOMPARE(res, 2000.0);
        QCOMPARE(back.list.size(), 2);
        QCOMPARE(back.list.at(0)->type, int(ShapeArbLine));
        QCOMPARE(back.list.at(0)->points, QList<QPointF>({QPointF(7, 5), QPointF(107, -3)}));
        QCOMPARE(back.list.at(0)->penColor, QColor(0x12, 0x34, 0x56));
        QCOMPARE(back.list.at(0)->penWidth, 2);
        QCOMPARE(back.list.at(0)->labelOffset, QPointF(3, -4));
        QCOMPARE(back.list.at(1)->type, int(ShapeArrow));
    }

    // Every stored type: serialize, then parse gives the same shape.
    void roundTrip_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QList<QPointF>>("points");
        QTest::addColumn<int>("size");
        // The last column is the size expected in the shape record. Shapes with a fixed number of
        // points have a fixed size per kind of record, 225 for the two-point ones here.
        QTest::newRow("h line") << int(ShapeHLine) << QList<QPointF>{{17.5, 40}, {93.2, 40}} << 225;
        QTest::newRow("v line") << int(ShapeVLine) << QList<QPointF>{{17, 41.7}, {17, 3}} << 225;
        QTest::newRow("line") << int(ShapeArbLine) << QList<QPointF>{{7, 5}, {300, 211}} << 225;
        QTest::newRow("arrow") << int(ShapeArrow) << QList<QPointF>{{70, 50}, {30, 110}} << 225;
        QTest::newRow("rect") << int(ShapeRect) << QList<QPointF>{{70.2, 50}, {30, 110.9}} << 225;
        QTest::newRow("ellipse") << int(ShapeEllipse) << QList<QPointF>{{7, 5}, {31, 110}} << 225;
        // Polygons and curves grow with their points: 201 bytes and 8 for each point, so four
        // points take 233 and the five of the curve below 241.
        QTest::newRow("polygon") << int(ShapePolygon)
                                 << QList<QPointF>{{7, 5}, {31, 110}, {90, 47}, {60, 3}}
                                 << 201 + 8 * 4;
        QTest::newRow("point") << int(ShapePoint) << QList<QPointF>{{70.2, 50.7}} << 201;
        QTest::newRow("angle") << int(ShapeAngle) << QList<QPointF>{{7, 5}, {31, 110}, {90, 47}}
                               << 221;
        QTest::newRow("four-point angle")
            << int(Shape4PtAngle) << QList<QPointF>{{7, 5}, {31, 110}, {90, 47}, {60, 3}} << 230;
        // Points that keep their constraints when truncated.
        QTest::newRow("parallel") << int(ShapeParallel)
                                  << QList<QPointF>{{10, 40}, {110, 60}, {30, 73}, {80, 83}} << 297;
        // Both lines of each pair are horizontal at whole pixels, so cutting the coordinates can't
        // turn one against the other.
        QTest::newRow("two parallels")
            << int(ShapeTwoParallels)
            << QList<QPointF>{{10, 10},  {110, 10},  {10, 30},  {90, 30},
                              {20, 100}, {140, 100}, {20, 130}, {120, 130}}
            << 297;
        QTest::newRow("perpendicular")
            << int(ShapeVertical) << QList<QPointF>{{10, 10}, {110, 60.5}, {40.7, 80}} << 297;
        QTest::newRow("four-point perpendicular")
            << int(Shape4PtVertical) << QList<QPointF>{{10, 40}, {110, 40}, {60, 20}, {60, 97}}
            << 297;
        QTest::newRow("circle") << int(ShapeCircle) << QList<QPointF>{{100, 100}, {130.5, 140}}
                                << 269;
        QTest::newRow("two-point circle")
            << int(Shape2PtCircle) << QList<QPointF>{{50, 100}, {150, 110}} << 269;
        // The points lie on a circle around (57, 45) with radius 50, all at whole pixels, so the
        // stored points give the same circle.
        QTest::newRow("three-point circle")
            << int(Shape3PtCircle) << QList<QPointF>{{107, 45}, {57, 95}, {7, 45}} << 269;
        QTest::newRow("annulus") << int(ShapeAnnulus)
                                 << QList<QPointF>{{150, 150}, {200, 150}, {150, 120}} << 269;
        QTest::newRow("two circles")
            << int(ShapeTwoCircles)
            << QList<QPointF>{{100, 100}, {130, 100}, {250, 120}, {270, 120}} << 269;
        QTest::newRow("two circles by three points")
            << int(Shape3PtTwoCircles)
            << QList<QPointF>{{107, 45}, {57, 95}, {7, 45}, {200, 80}, {230, 110}, {260, 80}}
            << 269;
        QTest::newRow("arc") << int(ShapeArc) << QList<QPointF>{{140, 100}, {100, 60.5}, {60, 100}}
                             << 269;
        QTest::newRow("curve") << int(ShapeCurve)
                               << QList<QPointF>{{20, 20}, {30, 24}, {45, 31}, {61, 33}, {70, 40}}
                               << 201 + 8 * 5;
    }
    // Stores one shape with pen, colour and label offset set, checks the size field, then parses
    // the record and compares field by field.
    void roundTrip()
    {
        QFETCH(int, type);
        QFETCH(QList<QPointF>, points);
        QFETCH(int, size);
        Owned o;
        KvShape *s = make(type, points);
        QVERIFY(s);
        s->penWidth = 3;
        s->penColor = QColor(200, 30, 7);
        s->labelOffset = QPointF(-11, 13);
        o.list << s;
        const QByteArray record = MeasureNoteIo::instance()->serialize(o.list, 1234.5);
        // The first shape record starts at 192, and its first field is its own size.
        QCOMPARE(getI32(record, 192), size);
        double res = 0;
        Owned back;
        back.list = MeasureNoteIo::instance()->parse(record, &res);
        QCOMPARE(res, 1234.5);
        QCOMPARE(back.list.size(), 1);
        const KvShape *b = back.list.first();
        QCOMPARE(b->type, type);
        // The expected points come from the shape and not from the data row, so if a shape adjusts
        // a point in setPoint, it is judged by what it holds when saved.
        QCOMPARE(b->points, truncated(s->points));
        QCOMPARE(b->penWidth, 3);
        QCOMPARE(b->penColor, QColor(200, 30, 7));
        QCOMPARE(b->labelOffset, QPointF(-11, 13));
        QCOMPARE(b->text(), s->text());
        QCOMPARE(b->shownBits, s->shownBits);
        // The record doesn't bring a name back; a parsed shape has a null one.
        QVERIFY(b->name.isNull());
    }

    // A text of two characters: three UTF-16 units with the closing 0.
    void textRecord()
    {
        Owned o;
        KvShape *t = make(ShapeText, {{40.5, 50}, {140, 90.9}});
        t->setText(QString::fromUtf8("a\xc2\xb5"));
        t->penColor = QColor(10, 200, 30);
        t->labelOffset = QPointF(5, 5);
        o.list << t;
        const QByteArray record = MeasureNoteIo::instance()->serialize(o.list, 0);
        // The text starts at offset 301 with two bytes per unit, so 'a', the micro sign and the
        // closing 0 end at 301 + 3 * 2 = 307.
        QCOMPARE(getI32(record, 192), 307);
        QCOMPARE(getI32(record, 192 + 24), 0);
        QCOMPARE(getI32(record, 192 + 297), 3);
        QCOMPARE(getI32(record, 192 + 61), 40); // the first point, not the label offset
        QCOMPARE(qFromLittleEndian<quint16>(record.constData() + 192 + 303), quint16(0xb5));
        QCOMPARE(qFromLittleEndian<quint16>(record.constData() + 192 + 305), quint16(0));
        QCOMPARE(MeasureNoteIo::instance()->recordSize(o.list), 156 + 307);
        double res = 0;
        Owned back;
        back.list = MeasureNoteIo::instance()->parse(record, &res);
        QCOMPARE(back.list.size(), 1);
        QCOMPARE(back.list.first()->text(), t->text());
        QCOMPARE(back.list.first()->penColor, QColor(10, 200, 30));
        QCOMPARE(back.list.first()->points, QList<QPointF>({{40, 50}, {140, 90}}));
        // Since the first point took the place of the label offset in the record, the parsed text
        // has (40, 50) here and the (5, 5) set above is lost.
        QCOMPARE(back.list.first()->labelOffset, QPointF(40, 50));
    }

    // A scale bar keeps its pixel length without a calibration, its length in metres
    // with one.
    void scaleBarRecord_data()
    {
        QTest::addColumn<double>("resolution");
        QTest::addColumn<int>("pixels");
        QTest::addColumn<double>("metres");
        QTest::addColumn<double>("back");
        // Without a resolution the length is stored in whole pixels, so 120.7 comes back as 120.
        QTest::newRow("no calibration") << 0.0 << 120 << 0.0 << 120.0;
        // With one, the length is stored as 120.7 / 2000 = 0.06035 metres and the pixel field
        // holds -1. Reading multiplies by the resolution again, so the fraction survives.
        QTest::newRow("2000 px/m") << 2000.0 << -1 << 0.06035 << 120.7;
    }
    void scaleBarRecord()
    {
        QFETCH(double, resolution);
        QFETCH(int, pixels);
        QFETCH(double, metres);
        QFETCH(double, back);
        Owned o;
        KvShape *s = createShape(ShapeScaleBar);
        dynamic_cast<KvScaleLength *>(s)->setBar(120.7, 1);
        s->setPoint(0, QPointF(200.5, 150));
        o.list << s;
        const QByteArray record = MeasureNoteIo::instance()->serialize(o.list, resolution);
        QCOMPARE(getI32(record, 192), 229);
        QCOMPARE(getI32(record, 192 + 217), pixels);
        // The metres come from a division that has no exact binary result, so they are compared
        // with a tolerance.
        QVERIFY(std::fabs(getF64(record, 192 + 209) - metres) < 1e-12);
        double res = 0;
        Owned read;
        read.list = MeasureNoteIo::instance()->parse(record, &res);
        QCOMPARE(read.list.size(), 1);
        QVERIFY(std::fabs(read.list.first()->length() - back) < 1e-9);
        QCOMPARE(read.list.first()->points, QList<QPointF>({{200, 150}}));
        QCOMPARE(read.list.first()->decorationPoints.size(), 4);
    }

    // The circle family's point groups: A, the count, B, the centres.
    void circleGroups_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<int>>("xs"); // x of A0..A2, B0..B2, extra 0 and 1
        // Slots a type doesn't use must be zero. A plain circle stores the count 0, though it has
        // two points.
        QTest::newRow("circle") << int(ShapeCircle) << 0 << QList<int>{11, 13, 0, 0, 0, 0, 0, 0};
        QTest::newRow("two-point")
            << int(Shape2PtCircle) << 2 << QList<int>{11, 13, 0, 0, 0, 0, 0, 0};
        QTest::newRow("three-point")
            << int(Shape3PtCircle) << 3 << QList<int>{11, 13, 17, 0, 0, 0, 0, 0};
        QTest::newRow("two circles")
            << int(ShapeTwoCircles) << 4 << QList<int>{11, 13, 0, 17, 19, 0, 0, 0};
        // The last two values are the centres worked out from the points. (11, 40) and (17, 40)
        // lie at the same height, so the first centre is halfway at x = 14; for 19 and 29 it is
        // 24.
        QTest::newRow("by three points")
            << int(Shape3PtTwoCircles) << 6 << QList<int>{11, 13, 17, 19, 23, 29, 14, 24};
    }
    void circleGroups()
    {
        QFETCH(int, type);
        QFETCH(int, count);
        QFETCH(QList<int>, xs);
        Owned o;
        // All types get the same six points, so the slots show which of them each type stores and
        // in which group.
        o.list << make(type, {{11, 40}, {13, 60}, {17, 40}, {19, 90}, {23, 95}, {29, 90}});
        const QByteArray record = MeasureNoteIo::instance()->serialize(o.list, 0);
        QCOMPARE(getI32(record, 192 + 225), count);
        // A point takes 8 bytes and only its x is checked. The count at 225 sits between the two
        // groups, hence the step from 217 to 229.
        const int at[] = {201, 209, 217, 229, 237, 245, 253, 261};
        for (int i = 0; i < 8; ++i)
            QCOMPARE(getI32(record, 192 + at[i]), xs.at(i));
    }

    // The perpendicular stores its foot beside its points and reads back three.
    void perpendicularFoot()
    {
        Owned o;
        // The foot of (40, 80) on the line from (10, 10) to (110, 60) lies at (30 * 100 + 70 * 50)
        // / 12500 = 0.52 of the line, which is (62, 36).
        o.list << make(ShapeVertical, {{10, 10}, {110, 60}, {40, 80}});
        const QByteArray record = MeasureNoteIo::instance()->serialize(o.list, 0);
        QCOMPARE(getI32(record, 192 + 201), 4);
        QCOMPARE(getI32(record, 192 + 205 + 24), 62); // the foot (62, 36) in slot 3
        QCOMPARE(getI32(record, 192 + 205 + 28), 36);
        QCOMPARE(getI32(record, 192 + 269), 1);
        QCOMPARE(getI32(record, 192 + 273), 2);
        double res = 0;
        Owned back;
        back.list = MeasureNoteIo::instance()->parse(record, &res);
        // The foot must not come back as a fourth point of the shape; it is reached through
        // auxPoint instead.
        QCOMPARE(back.list.first()->points.size(), 3);
        QCOMPARE(back.list.first()->auxPoint(0), QPointF(62, 36));
    }

    void resolutionOnly()
    {
        // An empty list still gives a valid record, the bare header with a count of 0, so a
        // calibration can be kept without any shapes.
        const QByteArray record = MeasureNoteIo::instance()->serialize({}, 5000.0);
        QCOMPARE(record.size(), 192);
        QCOMPARE(getI32(record, 32), 192);
        QCOMPARE(getI32(record, 56), 0);
        double res = 0;
        QVERIFY(MeasureNoteIo::instance()->parse(record, &res).isEmpty());
        QCOMPARE(res, 5000.0);
    }

    // Types without a record (cross lines, the calibration line) are left out, so
    // the count and the sizes stay consistent.
    void unstoredTypes()
    {
        Owned o;
        o.list << make(ShapeCrossHLine, {{0, 2}, {90, 2}}) << make(ShapeHLine, {{1, 2}, {30, 2}})
               << new FakePolyShape(ShapeCalibration);
        const QByteArray record = MeasureNoteIo::instance()->serialize(o.list, 0);
        QCOMPARE(getI32(record, 56), 1);
        // The horizontal line was second in the list but is the first record, so a skipped shape
        // leaves no gap.
        QCOMPARE(getI32(record, 192), 225);
        QCOMPARE(getI32(record, 196), 3);
        QCOMPARE(record.size(), 192 + 225);
    }

    // Shapes still short of their points (left half-made when the tool changed) are
    // not stored: their missing points would come back at the origin.
    void halfMadeShapes()
    {
        Owned o;
        // The rectangle, the four-point angle and the polygon lack points and are dropped. A curve
        // is complete enough with two points, so it is kept, as are the line and the point.
        o.list << make(ShapeRect, {{40, 50}}) << make(ShapeArbLine, {{7, 5}, {70, 50}})
               << make(Shape4PtAngle, {{7, 5}, {31, 110}, {90, 47}}) << make(ShapePolygon, {{9, 9}})
               << make(ShapePoint, {{3, 4}}) << make(ShapeCurve, {{1, 2}, {3, 4}});
        const QByteArray record = MeasureNoteIo::instance()->serialize(o.list, 0);
        QCOMPARE(getI32(record, 56), 3);
        double res = 0;
        Owned back;
        back.list = MeasureNoteIo::instance()->parse(record, &res);
        QCOMPARE(back.list.size(), 3);
        QCOMPARE(back.list.at(0)->type, int(ShapeArbLine));
        QCOMPARE(back.list.at(1)->type, int(ShapePoint));
        QCOMPARE(back.list.at(2)->type, int(ShapeCurve));
    }

    // A rounded-away or non-finite coordinate stays in range; values from a file are
    // brought into the range painting handles.
    void coordinates()
    {
        Owned o;
        // The second point can't be cut to an integer as it is: converting an infinite or too
        // large double to an int is undefined in C++. The infinite x must be stored as 0, and
        // -3e12 must stay negative instead of wrapping round.
        o.list << make(ShapeArbLine, {{10.9, -0.9}, {qInf(), -3e12}});
        QByteArray record = MeasureNoteIo::instance()->serialize(o.list, 0);
        QCOMPARE(getI32(record, 200), 10);
        QCOMPARE(getI32(record, 204), 0);
        QCOMPARE(getI32(record, 208), 0);
        QVERIFY(getI32(record, 212) < 0);
        // These values fit their fields and the digest is renewed, so it is up to the parser to
        // limit them. It keeps the shape, with x at most 1048576 and the pen at most 8 wide.
        putI32(record, 208, 2000000000);
        putI32(record, 192 + 32, 1 << 30); // pen width
        putF64(record, 48, qQNaN());
        resign(record);
        double res = 7;
        Owned back;
        back.list = MeasureNoteIo::instance()->parse(record, &res);
        // A resolution that is not a number is read as 0. The 7 set before the call shows that it
        // was really written.
        QCOMPARE(res, 0.0);
        QCOMPARE(back.list.size(), 1);
        QVERIFY(back.list.first()->points.at(1).x() <= 1048576);
        QVERIFY(back.list.first()->penWidth <= 8);
    }

    // Damage anywhere: the record is refused whole, the resolution untouched.
    void damaged_data()
    {
        QTest::addColumn<int>("flipAt"); // -1: no flip
        QTest::addColumn<int>("cutTo");  // -1: whole
        QTest::newRow("tag") << 3 << -1;
        QTest::newRow("digest") << 20 << -1;
        // The total is 642, or 0x282. Flipping this bit in its second byte makes it 0x1282 = 4738,
        // far more than the bytes there are.
        QTest::newRow("total") << 33 << -1;
        QTest::newRow("resolution") << 50 << -1;
        QTest::newRow("shape size") << 193 << -1;
        QTest::newRow("point") << 200 << -1;
        QTest::newRow("cut inside header") << -1 << 100;
        QTest::newRow("cut before shapes") << -1 << 191;
        QTest::newRow("cut inside shape") << -1 << 300;
        // The record has 192 + 450 = 642 bytes, so this leaves 641.
        QTest::newRow("cut last byte") << -1 << 192 + 450 - 1;
        QTest::newRow("empty") << -1 << 0;
    }
    void damaged()
    {
        QFETCH(int, flipAt);
        QFETCH(int, cutTo);
        Owned o;
        o.list << make(ShapeArbLine, {{7, 5}, {70, 50}}) << make(ShapeHLine, {{3, 9}, {40, 9}});
        // The digest is not renewed after the damage, so a single flipped bit from byte 16 on no
        // longer matches it. The tag lies outside the digest and has to be compared by itself.
        QByteArray record = MeasureNoteIo::instance()->serialize(o.list, 321.0);
        if (flipAt >= 0)
            record[flipAt] = char(record.at(flipAt) ^ 0x10);
        if (cutTo >= 0)
            record.truncate(cutTo);
        double res = 9;
        QVERIFY(MeasureNoteIo::instance()->parse(record, &res).isEmpty());
        // The 9 must survive: a caller can keep its current resolution when a file has no usable
        // record.
        QCOMPARE(res, 9.0);
        // A null pointer must give an empty list even when a length is passed with it.
        QVERIFY(MeasureNoteIo::instance()->parse(nullptr, 400, &res).isEmpty());
    }

    // Inconsistent records that carry a right digest (another writer's fault):
    // every size and count is checked, the shapes before the damage are kept.
    void inconsistent_data()
    {
        QTest::addColumn<int>("offset"); // from the second shape record
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("shapes");
        QTest::newRow("size below header") << 0 << 196 << 1;
        // The record has 867 bytes, so 417 + 226 still ends inside it. But the next record would
        // then be read at 643 instead of 642, where the shifted size field holds 0x03000000, so
        // just the first shape is expected.
        QTest::newRow("size beyond end") << 0 << 226 << 1;
        // Adding -225 to 417 would lead back to 192 and read the first record again and again, so
        // such a size has to end the reading.
        QTest::newRow("negative size") << 0 << -225 << 1;
        QTest::newRow("unknown kind") << 4 << 99 << 2; // skipped by its size
        QTest::newRow("unknown sub-kind") << 197 << 1 << 2;
        QTest::newRow("polygon count huge") << 4 << 6 << 2;
        // The eight point slots run from 205 to 269; a count of 9 would read the fields behind
        // them as a point.
        QTest::newRow("parallel count") << 201 << 9 << 2;
        QTest::newRow("parallel negative count") << 201 << -1 << 2;
        // Two bytes per unit would make 0x80000000, which overflows a signed 32-bit size and could
        // slip past a plain check against the end.
        QTest::newRow("text unit count") << 297 << 0x40000000 << 2;
    }
    void inconsistent()
    {
        QFETCH(int, offset);
        QFETCH(int, value);
        QFETCH(int, shapes);
        Owned o;
        // The middle record is a line, or a parallel for the offsets of its payload.
        KvShape *middle = make(ShapeHLine, {{3, 9}, {40, 9}});
        // The offset decides the type, because the field must exist in the middle record. A line
        // has no count at 201, and with its 225 bytes offset 297 would fall into the third record.
        if (offset == 201) {
            delete middle;
            middle = make(ShapeParallel, {{3, 9}, {40, 9}, {3, 20}, {40, 20}});
        } else if (offset == 297) {
            delete middle;
            middle = make(ShapeText, {{3, 9}, {40, 20}});
            middle->setText(QStringLiteral("ab"));
        }
        o.list << make(ShapeArbLine, {{7, 5}, {70, 50}}) << middle
               << make(ShapeVLine, {{30, 9}, {30, 90}});
        QByteArray record = MeasureNoteIo::instance()->serialize(o.list, 0);
        const int second = 192 + 225;
        putI32(record, second + offset, value);
        // The kind alone turns the line into a polygon record. The count at 197 is added here: at
        // 8 bytes a point it would overflow 32 bits.
        if (offset == 4 && value == 6)
            putI32(record, second + 197, 0x7fffffff); // n of a polygon
        resign(record);
        double res = 1;
        Owned back;
        back.list = MeasureNoteIo::instance()->parse(record, &res);
        QCOMPARE(back.list.size(), shapes);
        QCOMPARE(back.list.first()->type, int(ShapeArbLine));
        // A record with a right size but wrong contents is skipped alone, and the reading goes on
        // with the vertical line behind it.
        if (shapes == 2)
            QCOMPARE(back.list.last()->type, int(ShapeVLine));
    }

    // A count far beyond the records there are reads what is there.
    void countBeyondRecords()
    {
        Owned o;
        o.list << make(ShapeArbLine, {{7, 5}, {70, 50}});
        QByteArray record = MeasureNoteIo::instance()->serialize(o.list, 0);
        // The count is at most a limit. The record ends after 417 bytes, so the reading has to
        // stop there with one shape.
        putI32(record, 56, 0x7fffffff);
        resign(record);
        double res = 0;
        Owned back;
        back.list = MeasureNoteIo::instance()->parse(record, &res);
        QCOMPARE(back.list.size(), 1);
    }

    // The record in files written by the toolkit, read back through exiv2; the image
    // still decodes and its other metadata stays.
    void files_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::newRow("jpeg") << QStringLiteral("jpg");
        QTest::newRow("png") << QStringLiteral("png");
        QTest::newRow("tiff") << QStringLiteral("tif");
    }
    void files()
    {
        QFETCH(QString, suffix);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("m.") + suffix);
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(QColor(90, 20, 160));
        QVERIFY(picture.save(path, nullptr, 100));
        // This entry is set before the record is written, so it shows whether write keeps metadata
        // that it didn't create.
        setExif(path, "Exif.Image.Artist", "Bench 5", false);
        Owned o;
        o.list << make(ShapeArrow, {{7, 5}, {50, 31}}) << make(ShapeVLine, {{3, 40}, {3, 9}});
        QVERIFY(MeasureNoteIo::instance()->write(path, 2500.0, o.list));
        QCOMPARE(exifText(path, "Exif.Image.Artist"), QStringLiteral("Bench 5"));
        const QImage reread(path);
        QCOMPARE(reread.size(), QSize(64, 48));
        double res = 0;
        Owned back;
        back.list = MeasureNoteIo::instance()->read(path, &res);
        QCOMPARE(res, 2500.0);
        QCOMPARE(back.list.size(), 2);
        QCOMPARE(back.list.at(0)->type, int(ShapeArrow));
        // The points are whole numbers, so they can be compared without cutting them first.
        QCOMPARE(back.list.at(1)->points, o.list.at(1)->points);
        // Writing again replaces the record.
        QVERIFY(MeasureNoteIo::instance()->write(path, 0, {o.list.at(1)}));
        // The read makes new shapes, so they get an owner of their own; the line handed to the
        // second write still belongs to o.
        Owned again;
        again.list = MeasureNoteIo::instance()->read(path, &res);
        QCOMPARE(again.list.size(), 1);
        QCOMPARE(res, 0.0);
    }

    void nothingToWrite()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("n.png"));
        QVERIFY(QImage(8, 6, QImage::Format_RGB32).save(path));
        // With neither shapes nor a resolution, write reports success and adds no MakerNote.
        QVERIFY(MeasureNoteIo::instance()->write(path, 0.0, {}));
        QVERIFY(makerNoteOf(path).isEmpty());
        QVERIFY(MeasureNoteIo::instance()->write(path, 5000.0, {}));
        // The note is a 16-byte tag followed by the record, here the bare header of 192 bytes.
        QCOMPARE(makerNoteOf(path).size(), 16 + 192);
        double res = 0;
        QVERIFY(MeasureNoteIo::instance()->read(path, &res).isEmpty());
        QCOMPARE(res, 5000.0);
    }

    // Files that cannot carry the record, or carry another MakerNote.
    void foreignFiles_data()
    {
        QTest::addColumn<QByteArray>("note");
        QTest::newRow("tag only") << MeasureNoteIo::noteTag();
        QTest::newRow("other bytes") << QByteArray(300, 'x');
        // 200 bytes are enough for a header, so the length alone doesn't rule this note out; its
        // contents have to be checked.
        QTest::newRow("note tag, no record") << MeasureNoteIo::noteTag() + QByteArray(200, '\0');
    }
    void foreignFiles()
    {
        QFETCH(QByteArray, note);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("f.jpg"));
        QVERIFY(QImage(8, 6, QImage::Format_RGB32).save(path));
        setExif(path, "Exif.Photo.MakerNote", note, true);
        double res = 3;
        QVERIFY(MeasureNoteIo::instance()->read(path, &res).isEmpty());
        QCOMPARE(res, 3.0);
    }

    void unwritableFiles()
    {
        QTemporaryDir dir;
        Owned o;
        o.list << make(ShapeArbLine, {{7, 5}, {70, 50}});
        double res = 3;
        const QString bmp = dir.filePath(QStringLiteral("a.bmp"));
        QVERIFY(QImage(8, 6, QImage::Format_RGB32).save(bmp));
        // Exiv2 can't write metadata to a BMP file, so write has to return false and leave the
        // image readable.
        QVERIFY(!MeasureNoteIo::instance()->write(bmp, 10, o.list));
        QVERIFY(!MeasureNoteIo::instance()->write(dir.filePath(QStringLiteral("none.png")), 10,
                                                  o.list));
        QVERIFY(MeasureNoteIo::instance()
                    ->read(dir.filePath(QStringLiteral("none.png")), &res)
                    .isEmpty());
        QCOMPARE(res, 3.0);
        QVERIFY(QImage(bmp).size() == QSize(8, 6));
    }

    // A JPEG that is too small a segment for a long record is refused, not cut.
    void recordTooLargeForJpeg()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("big.jpg"));
        QVERIFY(QImage(8, 6, QImage::Format_RGB32).save(path));
        Owned o;
        // 300 lines give 192 + 300 * 225 = 67692 bytes. The length field of a JPEG segment has 16
        // bits, so a segment can't exceed 65535.
        for (int i = 0; i < 300; ++i)
            o.list << make(ShapeArbLine, {{7.0 + i, 5}, {70, 50}});
        QVERIFY(MeasureNoteIo::instance()->serialize(o.list, 0).size() > 65536);
        QVERIFY(!MeasureNoteIo::instance()->write(path, 0, o.list));
        QVERIFY(!QImage(path).isNull());
    }

    // The view's own save road: shapes drawn with the mouse, saved as a JPEG in layer
    // mode, come back from the file.
    void viewSaveKeepsRecord()
    {
        KvPresentWidget canvas(false, nullptr);
        canvas.resize(401, 301);
        canvas.initCanvas(400, 300, QImage::Format_RGB888);
        QImage picture(400, 300, QImage::Format_RGB888);
        picture.fill(QColor(20, 90, 160));
        canvas.setImage(picture);
        KvMeasureManager *m = canvas.measureManager();
        m->setTool(ActArbLine);
        // Two clicks draw the line, one for each end point.
        for (QPointF p : {QPointF(50, 61), QPointF(250, 73)}) {
            pressAt(*m, p);
            releaseAt(*m, p);
        }
        // save takes the resolution for the record from this callback. init removes it again
        // before the next test.
        KvCanvasServices::instance().currentResolution = [] { return 4000.0; };
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("view.jpg"));
        QVERIFY(canvas.save(path, true));
        // After the save there is nothing left to undo in the manager.
        QVERIFY(!m->undoStack()->canUndo());
        double res = 0;
        Owned back;
        back.list = MeasureNoteIo::instance()->read(path, &res);
        QCOMPARE(res, 4000.0);
        QCOMPARE(back.list.size(), 1);
        // JPEG compression changes pixels, but the points come from the metadata and so match the
        // clicked positions exactly.
        QCOMPARE(back.list.first()->points, QList<QPointF>({QPointF(50, 61), QPointF(250, 73)}));
    }

    void burnWatermark()
    {
        QImage image(300, 200, QImage::Format_RGB32);
        image.fill(Qt::white);
        MeasureNoteIo::instance()->burnWatermark(QStringLiteral("WWW"), &image);
        int green = 0, elsewhere = 0;
        for (int y = 0; y < 200; ++y) {
            for (int x = 0; x < 300; ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c == QColor(Qt::white))
                    continue;
                // Smoothed glyph edges mix the green with the white ground, so the test asks which
                // channel is strongest and not for one exact colour.
                const bool darkGreen = c.green() > c.red() && c.green() > c.blue();
                if (darkGreen && x >= 200 && x < 281 && y >= 150 && y < 181)
                    ++green;
                else
                    ++elsewhere;
            }
        }
        // The number of painted pixels depends on the font in use, so a low limit is enough here.
        // The strict part is that nothing is painted outside the box.
        QVERIFY2(green > 40, qPrintable(QString::number(green)));
        QCOMPARE(elsewhere, 0);
        QImage null;
        MeasureNoteIo::instance()->burnWatermark(QStringLiteral("x"), &null);
        QVERIFY(null.isNull());
    }

    void burnShapes()
    {
        // A scrolled view must not shift what is burnt: the line has to appear at its image
        // position, and the offset must have its old value afterwards because it is global.
        ShapeSpace.offsetX = -199;
        QImage image(400, 300, QImage::Format_RGB888);
        image.fill(Qt::black);
        Owned o;
        o.list << make(ShapeHLine, {{20, 30}, {300, 30}}) << new FakeCalibrationLine;
        o.list.last()->setPoint(0, QPointF(10, 200));
        o.list.last()->setPoint(1, QPointF(300, 200));
        MeasureNoteIo::instance()->burnShapes(o.list, &image);
        QCOMPARE(image.format(), QImage::Format_RGB888);
        QVERIFY(image.pixelColor(150, 30) != QColor(Qt::black));
        // This pixel lies on the calibration line from (10, 200) to (300, 200), so black proves
        // that the line was left out.
        QCOMPARE(image.pixelColor(150, 200), QColor(Qt::black)); // no calibration line
        QCOMPARE(ShapeSpace.offsetX, -199.0);
        // Burning works on the caller's shapes, so their selection must be unchanged when it is
        // done.
        QVERIFY(o.list.first()->selected);
    }
};

// The class with Q_OBJECT is declared in this source and not in a header, so the moc output has to
// be included below it or its meta-object would be undefined at link time.
QTEST_MAIN(TestMeasureNote)
#include "tst_measurenote.moc"
