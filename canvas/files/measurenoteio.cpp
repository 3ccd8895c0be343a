#include "canvas/files/measurenoteio.h"

#include "canvas/files/imagefilewriter.h"

#include "canvas/kvmeasuremanager.h"
#include "canvas/measuretypes.h"
#include "canvas/measureunits.h"
#include "canvas/shapes/kvshape.h"
#include "canvas/shapes/shapefactory.h"

#include <QCryptographicHash>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <QtEndian>

// The library's 0.27 interface hands images out in std::auto_ptr.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

const char makerNoteKey[] = "Exif.Photo.MakerNote";
const unsigned char noteTagBytes[16] = {0x0d, 0x78, 0xf9, 0x54, 0x9a, 0x0a, 0xc0, 0x49,
                                        0x88, 0x88, 0x1f, 0xe8, 0xe5, 0x70, 0x87, 0x4a};
const unsigned char recordTagBytes[16] = {0xe1, 0x02, 0xa1, 0x2e, 0xcf, 0x6b, 0xae, 0x4f,
                                          0x90, 0xa7, 0x72, 0x08, 0x80, 0x5e, 0xad, 0xe6};

// Layout: the record's own header, the body header, the shape record header.
constexpr int recordHead = 36; // tag, digest, total length
constexpr int bodyHead = 156;  // version words, resolution, count, reserved
constexpr int shapeHead = 197; // size, kind, geometry, pen, colour, class, label
constexpr int firstShape = recordHead + bodyHead;

// Stored coordinates stay inside what painting and regions handle.
constexpr int coordLimit = 1 << 20;
// The pen widths the program offers.
constexpr int maxPenWidth = 8;

// What follows the shape record header, by kind of shape.
enum class Payload
{
    Point,    // int32 12
    Angle,    // three points
    Angle4,   // three points, a byte 1, a fourth point
    Box,      // sub-kind, 0, arrow flag, zeros (rectangle, ellipse and lines)
    Points,   // count and the points (polygon, curve)
    Text,     // colour, unit count and the UTF-16 text
    Parallel, // sub-kind, count, eight point slots, style block
    Circle,   // sub-kind, group A, count, group B, two extra slots
    ScaleBar  // colours, length in metres or pixels
};

// How one shape type is stored.
struct Form
{
    int type;
    int kind;
    int subKind;    // -1: none
    int classCode;  // not read back
    bool twoPoints; // geometry p0, p1 (else p0, p0)
    Payload payload;
    int pointSlots; // Parallel: stored point count; Circle: group A count field
};

const Form forms[] = {
    {ShapeRect, 3, 0, 3, true, Payload::Box, 0},
    {ShapeEllipse, 3, 2, 5, true, Payload::Box, 0},
    {ShapePolygon, 6, -1, 3, false, Payload::Points, 0},
    {ShapeHLine, 3, 5, 2, true, Payload::Box, 0},
    {ShapeVLine, 3, 4, 2, true, Payload::Box, 0},
    {ShapeArbLine, 3, 3, 2, true, Payload::Box, 0},
    {ShapeArrow, 3, 3, 2, true, Payload::Box, 0},
    {ShapePoint, 0, -1, 1, false, Payload::Point, 0},
    {ShapeAngle, 1, -1, 8, false, Payload::Angle, 0},
    {Shape4PtAngle, 1, -1, 8, false, Payload::Angle4, 0},
    {ShapeParallel, 8, 0, 4, false, Payload::Parallel, 4},
    {ShapeTwoParallels, 8, 3, 4, false, Payload::Parallel, 8},
    {ShapeVertical, 8, 2, 4, false, Payload::Parallel, 4},
    {Shape4PtVertical, 8, 1, 4, false, Payload::Parallel, 4},
    {ShapeCircle, 10, 0, 7, false, Payload::Circle, 0},
    {Shape2PtCircle, 10, 1, 7, false, Payload::Circle, 2},
    {Shape3PtCircle, 10, 2, 7, false, Payload::Circle, 3},
    {ShapeCurve, 16, -1, 2, false, Payload::Points, 0},
    {ShapeAnnulus, 12, 4, 7, false, Payload::Circle, 3},
    {ShapeTwoCircles, 13, 5, 4, false, Payload::Circle, 4},
    {Shape3PtTwoCircles, 13, 6, 4, false, Payload::Circle, 6},
    {ShapeArc, 11, 3, 2, false, Payload::Circle, 3},
    {ShapeText, 7, -1, 0, true, Payload::Text, 0},
    {ShapeScaleBar, 15, 20, 0, false, Payload::ScaleBar, 0},
};

const Form *formOfType(int type)
{
    for (const Form &f : forms) {
        if (f.type == type)
            return &f;
    }
    return nullptr;
}

// Length of a shape's record: header and payload.
qint64 recordLength(const KvShape *s, const Form &f)
{
    switch (f.payload) {
    case Payload::Point:
        return shapeHead + 4;
    case Payload::Angle:
        return shapeHead + 24;
    case Payload::Angle4:
        return shapeHead + 33;
    case Payload::Box:
        return shapeHead + 28;
    case Payload::Points:
        return shapeHead + 4 + 8 * qint64(s->points.size());
    case Payload::Text:
        return shapeHead + 104 + 2 * (qint64(s->text().size()) + 1);
    case Payload::Parallel:
        return shapeHead + 100;
    case Payload::Circle:
        return shapeHead + 72;
    case Payload::ScaleBar:
        return shapeHead + 32;
    }
    return shapeHead;
}

// Points a shape needs before it is stored.
int pointsToStore(int type)
{
    switch (type) {
    case ShapePoint:
    case ShapeScaleBar:
        return 1;
    case ShapePolygon:
    case ShapeCurve:
        return 2;
    default:
        return KvMeasureManager::pointsToComplete(type);
    }
}

// The shapes a record stores: the cross lines, the calibration line and unknown
// types have no record. Nor has a shape still short of its points (one left
// half-made when the tool changed): it shows nothing, and its missing points would
// come back as (0, 0), making a shape the user never drew.
QList<const KvShape *> storedShapes(const QList<KvShape *> &shapes)
{
    QList<const KvShape *> out;
    for (const KvShape *s : shapes) {
        if (s && formOfType(s->type) && s->points.size() >= pointsToStore(s->type))
            out << s;
    }
    return out;
}

// A coordinate truncated toward zero into the stored range.
qint32 storedCoord(double v)
{
    if (!std::isfinite(v))
        return 0;
    return qint32(std::trunc(std::clamp(v, double(-coordLimit), double(coordLimit))));
}

quint32 storedColor(const QColor &c)
{
    return quint32(c.red()) | quint32(c.green()) << 8 | quint32(c.blue()) << 16;
}

// Writes little-endian values at offsets of one shape record (or the body).
class Writer
{
public:
    Writer(std::vector<uchar> &buffer, size_t base) : m_data(buffer.data() + base) {}
    void i32(int off, qint32 v) { qToLittleEndian(v, m_data + off); }
    void u32(int off, quint32 v) { qToLittleEndian(v, m_data + off); }
    void f64(int off, double v)
    {
        quint64 bits;
        std::memcpy(&bits, &v, sizeof bits);
        qToLittleEndian(bits, m_data + off);
    }
    void byte(int off, quint8 v) { m_data[off] = v; }
    void u16(int off, quint16 v) { qToLittleEndian(v, m_data + off); }
    void point(int off, QPointF p)
    {
        i32(off, storedCoord(p.x()));
        i32(off + 4, storedCoord(p.y()));
    }

private:
    uchar *m_data;
};

// Reads little-endian values at offsets inside [0, size) of one record; reads
// beyond it give 0 (the parser checks sizes first, this is the second line).
class Reader
{
public:
    Reader(const uchar *data, qint64 size) : m_data(data), m_size(size) {}
    qint32 i32(qint64 off) const
    {
        return fits(off, 4) ? qFromLittleEndian<qint32>(m_data + off) : 0;
    }
    quint32 u32(qint64 off) const
    {
        return fits(off, 4) ? qFromLittleEndian<quint32>(m_data + off) : 0;
    }
    quint16 u16(qint64 off) const
    {
        return fits(off, 2) ? qFromLittleEndian<quint16>(m_data + off) : 0;
    }
    quint8 byte(qint64 off) const { return fits(off, 1) ? m_data[off] : 0; }
    double f64(qint64 off) const
    {
        if (!fits(off, 8))
            return 0.0;
        const quint64 bits = qFromLittleEndian<quint64>(m_data + off);
        double v;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }
    QPointF point(qint64 off) const
    {
        auto c = [](qint32 v) { return double(std::clamp(v, -coordLimit, coordLimit)); };
        return QPointF(c(i32(off)), c(i32(off + 4)));
    }
    QColor color(qint64 off) const { return QColor(byte(off), byte(off + 1), byte(off + 2)); }

private:
    bool fits(qint64 off, qint64 n) const { return off >= 0 && off + n <= m_size; }
    const uchar *m_data;
    qint64 m_size;
};

void writeShape(std::vector<uchar> &body, size_t base, const KvShape *s, const Form &f,
                double resolution, int size)
{
    Writer w(body, base);
    const QPointF p0 = s->controlPoint(0);
    w.i32(0, size);
    w.i32(4, f.kind);
    w.point(8, p0);
    w.point(16, f.twoPoints ? s->controlPoint(1) : p0);
    w.i32(24, f.payload == Payload::Text ? 0 : 1);
    w.i32(32, s->penWidth);
    w.i32(36, 1);
    w.u32(40, storedColor(s->penColor));
    w.byte(60, quint8(f.classCode));
    w.point(61, f.payload == Payload::Text ? p0 : s->labelOffset);
    switch (f.payload) {
    case Payload::Point:
        w.i32(197, 12);
        break;
    case Payload::Angle4:
        w.byte(221, 1);
        w.point(222, s->controlPoint(3));
        Q_FALLTHROUGH();
    case Payload::Angle:
        for (int i = 0; i < 3; ++i)
            w.point(197 + 8 * i, s->controlPoint(i));
        break;
    case Payload::Box:
        w.i32(197, f.subKind);
        w.i32(205, s->type == ShapeArrow ? 1 : 0);
        break;
    case Payload::Points:
        w.i32(197, s->points.size());
        for (int i = 0; i < s->points.size(); ++i)
            w.point(201 + 8 * i, s->points.at(i));
        break;
    case Payload::Text: {
        const QString text = s->text();
        w.u32(289, storedColor(s->penColor));
        w.i32(293, 1);
        w.i32(297, text.size() + 1);
        for (int i = 0; i < text.size(); ++i)
            w.u16(301 + 2 * i, text.at(i).unicode());
        break;
    }
    case Payload::Parallel: {
        w.i32(197, f.subKind);
        w.i32(201, f.pointSlots);
        const int n = std::min(s->points.size(), 8);
        for (int i = 0; i < n; ++i)
            w.point(205 + 8 * i, s->points.at(i));
        // The perpendicular keeps its foot beside its three points.
        if (s->type == ShapeVertical)
            w.point(205 + 8 * 3, s->auxPoint(0));
        w.i32(269, s->type == ShapeParallel ? 0 : 1);
        w.i32(273, 2);
        w.i32(277, s->penWidth);
        w.u32(285, storedColor(s->penColor));
        break;
    }
    case Payload::Circle: {
        w.i32(197, f.subKind);
        // Group A: the first circle's points; group B: the second's.
        const int inA =
            s->type == ShapeCircle || s->type == Shape2PtCircle || s->type == ShapeTwoCircles ? 2
                                                                                              : 3;
        for (int i = 0; i < inA; ++i)
            w.point(201 + 8 * i, s->controlPoint(i));
        w.i32(225, f.pointSlots);
        const int inB = f.pointSlots > 3 ? f.pointSlots - inA : 0;
        for (int i = 0; i < inB; ++i)
            w.point(229 + 8 * i, s->controlPoint(inA + i));
        if (s->type == Shape3PtTwoCircles) {
            w.point(253, s->auxPoint(0));
            w.point(261, s->auxPoint(1));
        }
        break;
    }
    case Payload::ScaleBar: {
        const auto *bar = dynamic_cast<const KvScaleLength *>(s);
        const double px = bar ? bar->barLength() : s->length();
        w.i32(197, 20);
        w.u32(201, storedColor(s->penColor));
        w.u32(205, 0xFFFFFF);
        if (resolution > 0) {
            w.f64(209, px / resolution);
            w.i32(217, -1);
        } else {
            w.i32(217, storedCoord(px));
        }
        w.i32(221, 3);
        break;
    }
    }
}

// The shape of one stored record, or null when the record is unreadable (unknown
// kind or sub-kind, a size its contents do not call for).
KvShape *readShape(const Reader &r, qint64 size, double resolution)
{
    const int kind = r.i32(4);
    const int sub = size >= shapeHead + 4 ? r.i32(197) : -1;
    int type = -1;
    QList<QPointF> pts;
    const QPointF g0 = r.point(8), g1 = r.point(16);
    auto takeSlots = [&](int first, int n) {
        for (int i = 0; i < n; ++i)
            pts << r.point(first + 8 * i);
    };
    switch (kind) {
    case 0:
        if (size != shapeHead + 4)
            return nullptr;
        type = ShapePoint;
        pts << g0;
        break;
    case 1:
        if (size == shapeHead + 24) {
            type = ShapeAngle;
            takeSlots(197, 3);
        } else if (size == shapeHead + 33) {
            type = Shape4PtAngle;
            takeSlots(197, 3);
            pts << r.point(222);
        } else {
            return nullptr;
        }
        break;
    case 3: {
        if (size != shapeHead + 28)
            return nullptr;
        static const int bySub[] = {ShapeRect,    -1,         ShapeEllipse,
                                    ShapeArbLine, ShapeVLine, ShapeHLine};
        if (sub < 0 || sub > 5 || bySub[sub] < 0)
            return nullptr;
        type = bySub[sub];
        if (type == ShapeArbLine && r.i32(205) == 1)
            type = ShapeArrow;
        pts << g0 << g1;
        break;
    }
    case 6:
    case 16: {
        if (size < shapeHead + 4)
            return nullptr;
        const qint64 n = r.i32(197);
        if (n < 0 || size != shapeHead + 4 + 8 * n)
            return nullptr;
        type = kind == 6 ? ShapePolygon : ShapeCurve;
        takeSlots(201, int(n));
        break;
    }
    case 7: {
        if (size < shapeHead + 104)
            return nullptr;
        const qint64 m = r.i32(297);
        if (m < 1 || size != shapeHead + 104 + 2 * m)
            return nullptr;
        type = ShapeText;
        pts << g0 << g1;
        break;
    }
    case 8: {
        if (size != shapeHead + 100)
            return nullptr;
        static const int bySub[] = {ShapeParallel, Shape4PtVertical, ShapeVertical,
                                    ShapeTwoParallels};
        const int count = r.i32(201);
        if (sub < 0 || sub > 3 || count < 0 || count > 8)
            return nullptr;
        type = bySub[sub];
        // The perpendicular's stored foot is not one of its points.
        takeSlots(205, type == ShapeVertical ? std::max(count - 1, 0) : count);
        break;
    }
    case 10:
        if (size != shapeHead + 72 || sub < 0 || sub > 2)
            return nullptr;
        type = sub == 0 ? ShapeCircle : sub == 1 ? Shape2PtCircle : Shape3PtCircle;
        takeSlots(201, sub == 2 ? 3 : 2);
        break;
    case 11:
    case 12:
        if (size != shapeHead + 72)
            return nullptr;
        type = kind == 11 ? ShapeArc : ShapeAnnulus;
        takeSlots(201, 3);
        break;
    case 13:
        if (size != shapeHead + 72 || (sub != 5 && sub != 6))
            return nullptr;
        type = sub == 5 ? ShapeTwoCircles : Shape3PtTwoCircles;
        takeSlots(201, sub == 5 ? 2 : 3);
        takeSlots(229, sub == 5 ? 2 : 3);
        break;
    case 15:
        if (size != shapeHead + 32)
            return nullptr;
        type = ShapeScaleBar;
        pts << g0;
        break;
    default:
        return nullptr;
    }
    KvShape *s = createShape(type);
    if (!s)
        return nullptr;
    if (type == ShapeScaleBar) {
        if (auto *bar = dynamic_cast<KvScaleLength *>(s)) {
            const qint32 px = r.i32(217);
            double len = px > 0 ? double(px) : r.f64(209) * resolution;
            if (!std::isfinite(len) || len < 0)
                len = 0;
            len = std::min(len, double(coordLimit));
            // The unit factor in force, so that a later calibration change keeps the
            // bar's length in units.
            const double f = resolution > 0 && measureContext.resolution > 0
                                 ? unitFactor(measureContext.resolution, measureContext.unit)
                                 : 0.0;
            bar->setBar(len, f);
        }
    }
    for (int i = 0; i < pts.size(); ++i)
        s->setPoint(i, pts.at(i));
    if (type == ShapeText) {
        s->penColor = r.color(289);
        const qint64 m = r.i32(297);
        QString text;
        for (qint64 i = 0; i < m; ++i) {
            const quint16 unit = r.u16(301 + 2 * i);
            if (!unit)
                break;
            text += QChar(unit);
        }
        s->setText(text);
    } else {
        s->penColor = r.color(40);
    }
    s->labelOffset = r.point(61);
    s->penWidth = std::clamp(r.i32(32), 0, maxPenWidth);
    return s;
}

std::string localPath(const QString &path)
{
    return QFile::encodeName(path).toStdString();
}

} // namespace

MeasureNoteIo::MeasureNoteIo()
{
    // Damaged metadata of opened files is handled here; the library's own messages
    // would only reach the terminal. XMP support is set up once, before any thread
    // may read a file.
    Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
    Exiv2::XmpParser::initialize();
}

MeasureNoteIo *MeasureNoteIo::instance()
{
    // Never deleted: saves may run while statics are torn down.
    static MeasureNoteIo *io = new MeasureNoteIo;
    return io;
}

QByteArray MeasureNoteIo::noteTag()
{
    return QByteArray(reinterpret_cast<const char *>(noteTagBytes), 16);
}

QByteArray MeasureNoteIo::recordTag()
{
    return QByteArray(reinterpret_cast<const char *>(recordTagBytes), 16);
}

int MeasureNoteIo::recordSize(const QList<KvShape *> &shapes) const
{
    qint64 total = bodyHead;
    for (const KvShape *s : storedShapes(shapes))
        total += recordLength(s, *formOfType(s->type));
    return int(std::min<qint64>(total, INT_MAX));
}

QByteArray MeasureNoteIo::serialize(const QList<KvShape *> &shapes, double resolution) const
{
    const QList<const KvShape *> stored = storedShapes(shapes);
    qint64 bodyLength = bodyHead;
    for (const KvShape *s : stored)
        bodyLength += recordLength(s, *formOfType(s->type));
    if (bodyLength + recordHead > INT_MAX / 2)
        return QByteArray();
    std::vector<uchar> record(size_t(bodyLength + recordHead), 0);
    Writer head(record, recordHead);
    head.i32(0, 1);
    head.i32(4, -1);
    head.f64(12, resolution);
    head.i32(20, stored.size());
    head.i32(24, 1);
    size_t at = firstShape;
    for (const KvShape *s : stored) {
        const Form &f = *formOfType(s->type);
        const int size = int(recordLength(s, f));
        writeShape(record, at, s, f, resolution, size);
        at += size_t(size);
    }
    Writer(record, 0).i32(32, qint32(record.size()));
    QByteArray out(reinterpret_cast<const char *>(record.data()), int(record.size()));
    const QByteArray digest = QCryptographicHash::hash(out.mid(32), QCryptographicHash::Md5);
    out.replace(0, 16, reinterpret_cast<const char *>(recordTagBytes), 16);
    out.replace(16, 16, digest);
    return out;
}

QList<KvShape *> MeasureNoteIo::parse(const char *buffer, int length, double *resolution,
                                      bool *valid) const
{
    QList<KvShape *> out;
    if (valid)
        *valid = false;
    if (!buffer || length < firstShape)
        return out;
    const auto *data = reinterpret_cast<const uchar *>(buffer);
    const Reader record(data, length);
    // The tag, the length and the digest must match: a damaged record gives nothing.
    const qint64 total = record.i32(32);
    if (std::memcmp(data, recordTagBytes, 16) != 0 || total < firstShape || total > length)
        return out;
    const QByteArray digest = QCryptographicHash::hash(
        QByteArray::fromRawData(buffer + 32, int(total - 32)), QCryptographicHash::Md5);
    if (std::memcmp(digest.constData(), data + 16, 16) != 0)
        return out;
    if (valid)
        *valid = true;
    double res = record.f64(recordHead + 12);
    if (!std::isfinite(res))
        res = 0.0;
    if (resolution)
        *resolution = res;
    const qint32 count = record.i32(recordHead + 20);
    qint64 at = firstShape;
    for (qint32 i = 0; i < count; ++i) {
        if (total - at < shapeHead)
            break;
        const qint64 size = Reader(data + at, total - at).i32(0);
        if (size < shapeHead || size > total - at)
            break;
        if (KvShape *s = readShape(Reader(data + at, size), size, res))
            out << s;
        at += size;
    }
    return out;
}

namespace {

// The MakerNote value of a file, empty when it has none or cannot be read.
QByteArray fileMakerNote(const QString &path, bool *unreadable = nullptr)
{
    QByteArray note;
    try {
        Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(localPath(path));
        if (!image.get())
            return {};
        image->readMetadata();
        const Exiv2::ExifData &exif = image->exifData();
        Exiv2::ExifData::const_iterator it = exif.findKey(Exiv2::ExifKey(makerNoteKey));
        if (it == exif.end())
            return {};
        const long size = it->size();
        if (size <= 0 || size > INT_MAX / 2)
            return {};
        note.resize(int(size));
        it->copy(reinterpret_cast<Exiv2::byte *>(note.data()), Exiv2::littleEndian);
    } catch (const Exiv2::AnyError &) {
        // A file the image reader decoded whose metadata the library cannot read.
        if (unreadable)
            *unreadable = true;
        return {};
    } catch (const std::exception &) {
        if (unreadable)
            *unreadable = true;
        return {};
    }
    return note;
}

} // namespace

QByteArray MeasureNoteIo::makerNote(double resolution, const QList<KvShape *> &shapes) const
{
    if (shapes.isEmpty() && !(resolution > 0))
        return {};
    const QByteArray record = serialize(shapes, resolution);
    return record.isEmpty() ? QByteArray() : noteTag() + record;
}

bool MeasureNoteIo::write(const QString &path, const double &resolution,
                          const QList<KvShape *> &shapes) const
{
    const QByteArray note = makerNote(resolution, shapes);
    if (note.isEmpty() && (!shapes.isEmpty() || resolution > 0))
        return false; // a record beyond what one buffer holds
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QByteArray bytes = in.readAll();
    in.close();
    if (note.isEmpty()) {
        // Nothing to store: a record the file may still carry must not survive.
        if (fileMakerNote(path).isEmpty())
            return true;
        try {
            Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(localPath(path));
            if (!image.get())
                return false;
            image->readMetadata();
            Exiv2::ExifData exif = image->exifData();
            Exiv2::ExifData::iterator old = exif.findKey(Exiv2::ExifKey(makerNoteKey));
            if (old != exif.end())
                exif.erase(old);
            image->setExifData(exif);
            image->writeMetadata();
        } catch (const Exiv2::AnyError &) {
            return false;
        } catch (const std::exception &) {
            return false;
        }
        return fileMakerNote(path).isEmpty();
    }
    if (!ImageFileWriter::embedMakerNote(bytes, note))
        return false;
    QSaveFile out(path);
    out.setDirectWriteFallback(true);
    return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size() && out.commit();
}

QList<KvShape *> MeasureNoteIo::read(const QString &path, double *resolution, bool *damaged) const
{
    if (damaged)
        *damaged = false;
    bool unreadable = false;
    const QByteArray note = fileMakerNote(path, &unreadable);
    if (unreadable) {
        if (damaged)
            *damaged = true;
        return {};
    }
    if (note.size() <= 16 || !note.startsWith(noteTag()))
        return {};
    bool valid = false;
    QList<KvShape *> shapes = parse(note.constData() + 16, note.size() - 16, resolution, &valid);
    if (damaged)
        *damaged = !valid;
    return shapes;
}

void MeasureNoteIo::burnShapes(const QList<KvShape *> &shapes, QImage *image) const
{
    if (shapes.isEmpty() || !image || image->isNull())
        return;
    // The raster engine paints 32-bit and 64-bit images directly. Others go through
    // a copy that holds every value they can hold (16-bit gray through 64-bit
    // colour, 8-bit formats through 32-bit), so pixels away from the shapes come
    // back to the bit and a 16-bit image stays 16-bit.
    const QImage::Format format = image->format();
    const bool direct = format == QImage::Format_RGB32 || format == QImage::Format_ARGB32 ||
                        format == QImage::Format_ARGB32_Premultiplied ||
                        format == QImage::Format_RGBX64 || format == QImage::Format_RGBA64 ||
                        format == QImage::Format_RGBA64_Premultiplied;
    const bool deep = format == QImage::Format_Grayscale16 || image->depth() > 32;
    const QImage::Format paintFormat =
        deep ? (image->hasAlphaChannel() ? QImage::Format_RGBA64_Premultiplied
                                         : QImage::Format_RGBX64)
             : (image->hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                         : QImage::Format_RGB32);
    QImage target = direct ? *image : image->convertToFormat(paintFormat);
    const ShapeSpaceRecord saved = ShapeSpace;
    ShapeSpace.offsetX = 0;
    ShapeSpace.offsetY = 0;
    {
        QPainter painter(&target);
        painter.setRenderHint(QPainter::Antialiasing);
        for (KvShape *shape : shapes) {
            if (!shape || shape->type == ShapeCalibration || shape->type < 0 ||
                shape->type >= ShapeTypeCount)
                continue;
            const bool selected = shape->selected;
            shape->selected = false;
            shape->draw(&painter);
            shape->selected = selected;
        }
    }
    ShapeSpace = saved;
    *image = direct ? target : target.convertToFormat(format);
}

void MeasureNoteIo::burnWatermark(const QString &text, QImage *image) const
{
    if (text.isEmpty() || !image || image->isNull())
        return;
    QPainter painter(image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QFont font = painter.font();
    font.setWeight(QFont::Bold);
    font.setPixelSize(20);
    painter.setFont(font);
    painter.setPen(QColor(Qt::darkGreen));
    painter.drawText(QRect(0, 0, image->width() - 20, image->height() - 20),
                     Qt::AlignRight | Qt::AlignBottom, text);
}
