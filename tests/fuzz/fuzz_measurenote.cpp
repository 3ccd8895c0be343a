// The measurement record read from an opened image's MakerNote. The first input
// byte chooses the form: even, the rest is taken as a record as it stands (the tag,
// length and digest checks); odd, the rest is a record body, which gets a right tag,
// length and digest so that the parser's own checks of sizes and counts are reached.
// Shapes that come back are used as the program uses them: hit-tested, labelled,
// painted, listed and written again.

#include "canvas/files/measurenoteio.h"
#include "canvas/measuretypes.h"
#include "canvas/shapes/kvshape.h"

#include <QCryptographicHash>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QtEndian>

#include <cstdint>
#include <cstdlib>

namespace {

QByteArray signedRecord(const QByteArray &body)
{
    QByteArray record =
        MeasureNoteIo::recordTag() + QByteArray(16, '\0') + QByteArray(4, '\0') + body;
    qToLittleEndian<qint32>(record.size(), record.data() + 32);
    record.replace(16, 16, QCryptographicHash::hash(record.mid(32), QCryptographicHash::Md5));
    return record;
}

void use(const QList<KvShape *> &shapes, double resolution)
{
    ShapeSpace = ShapeSpaceRecord{640, 480, -320, -240};
    measureContext.hasView = true;
    measureContext.zoom = 0.25;
    measureContext.resolution = resolution;
    measureContext.unit = resolution > 0 ? UnitUm : UnitPixel;
    QImage image(160, 120, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.translate(80, 60);
    painter.scale(0.25, 0.25);
    for (KvShape *s : shapes) {
        for (int i = 0; i < s->points.size() && i < 4; ++i)
            s->hitTest(s->points.at(i) + QPointF(1, 1));
        s->hitLabel(s->labelAnchor());
        s->paintBounds();
        s->draw(&painter);
        ShapeInfo info;
        s->toShapeInfo(0, &info);
        s->move(QPointF(3, -2));
    }
    painter.end();
    const QByteArray again = MeasureNoteIo::instance()->serialize(shapes, resolution);
    double res = 0;
    const QList<KvShape *> back = MeasureNoteIo::instance()->parse(again, &res);
    // What was read is written and read back (shapes short of points are left out).
    if (back.size() > shapes.size())
        abort();
    qDeleteAll(back);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_measurenote";
    static char *argv[] = {name, nullptr};
    static QGuiApplication *app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QGuiApplication(argc, argv);
    }();
    (void)app;
    if (size < 1 || size > (1 << 20))
        return 0;
    const QByteArray rest(reinterpret_cast<const char *>(data) + 1, int(size - 1));
    const QByteArray record = (data[0] & 1) ? signedRecord(rest) : rest;
    double resolution = 0;
    const QList<KvShape *> shapes = MeasureNoteIo::instance()->parse(record, &resolution);
    use(shapes, resolution);
    qDeleteAll(shapes);
    return 0;
}
