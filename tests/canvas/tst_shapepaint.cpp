// The manager's paint of many shapes: the same pixels as drawing each shape on its
// own, and shapes outside the exposed area skipped without losing any label or
// handle that reaches into it.

#include "canvas/kvpresentwidget.h"
#include "canvas/shapes/kvlineshapes.h"
#include "support/shapetestkit.h"

#include <QImage>
#include <QPicture>
#include <QtTest>

#include <memory>

namespace {

KvShape *line(int type, QPointF a, QPointF b)
{
    KvShape *s = createShape(type);
    s->setPoint(0, a);
    s->setPoint(1, b);
    return s;
}

// A polyline that says where it paints and counts its paints.
class CountingShape : public FakePolyShape
{
public:
    explicit CountingShape(QRectF bounds) : FakePolyShape(ShapeCurve), m_bounds(bounds) {}
    KvShape *clone() const override { return new CountingShape(*this); }
    QRectF paintBounds() const override { return m_bounds; }
    bool drawsWithPenOnly() const override { return true; }
    void drawMeasure(QPainter *p) override
    {
        ++paints;
        FakePolyShape::drawMeasure(p);
    }
    int paints = 0;

protected:
    CountingShape(const CountingShape &) = default;

private:
    QRectF m_bounds;
};

// Lines of every kind, overlapping, in several pens and states, with a stand-in
// shape of another class among them.
QList<KvShape *> scene()
{
    QList<KvShape *> list;
    list << line(ShapeArbLine, QPointF(20, 30), QPointF(170, 110));
    list << line(ShapeArrow, QPointF(180, 20), QPointF(60, 120));
    list.last()->penColor = QColor(0, 0, 200);
    list.last()->penStyle = 1;
    list << line(ShapeHLine, QPointF(30, 70), QPointF(190, 70));
    list.last()->penWidth = 3;
    list.last()->labelOffset = QPointF(7, -5);
    list.last()->locked = true;
    auto *poly = new FakePolyShape(ShapeCurve);
    poly->points << QPointF(10, 10) << QPointF(100, 140) << QPointF(190, 10);
    list << poly;
    list << line(ShapeVLine, QPointF(110, 15), QPointF(110, 135));
    list.last()->labelColor = QColor(0, 160, 0);
    list.last()->penStyle = 2;
    list << line(ShapeArbLine, QPointF(40, 130), QPointF(150, 20));
    list.last()->visible = false;
    for (int i = 0; i < list.size(); ++i) {
        list[i]->name = QStringLiteral("S%1").arg(i);
        list[i]->selected = i % 2 == 0;
    }
    return list;
}

// The manager's shapes on white at the zoom: painted in one run by the manager, or
// each drawn by itself; font gets the painter's font once they are painted.
QImage renderShapes(KvMeasureManager &m, QSize size, double zoom, bool antialias, bool run,
                    QFont *font = nullptr)
{
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, antialias);
    p.scale(zoom, zoom);
    if (run) {
        m.paint(&p);
    } else {
        for (KvShape *s : m.shapes())
            s->draw(&p);
    }
    if (font)
        *font = p.font();
    p.end();
    return img;
}

// Whether every pixel of a with at least `level` alpha has a pixel of b with some
// ink within one pixel; *miss gets the first that has none.
bool inkNear(const QImage &a, const QImage &b, int level, QPoint *miss)
{
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (qAlpha(a.pixel(x, y)) < level)
                continue;
            bool near = false;
            for (int dy = -1; dy <= 1 && !near; ++dy)
                for (int dx = -1; dx <= 1 && !near; ++dx)
                    near =
                        b.rect().contains(x + dx, y + dy) && qAlpha(b.pixel(x + dx, y + dy)) >= 16;
            if (!near) {
                *miss = QPoint(x, y);
                return false;
            }
        }
    }
    return true;
}

qint64 inkSum(const QImage &img)
{
    qint64 sum = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            sum += qAlpha(img.pixel(x, y));
    return sum;
}

// An antialiased painter on a transparent image under a scale, with the one
// device pixel cosmetic pen the shapes paint with.
struct CurveCanvas
{
    QImage img;
    QPainter p;
    CurveCanvas(double scale, Qt::PenStyle style, QSize size = QSize(300, 300))
        : img(size, QImage::Format_ARGB32_Premultiplied)
    {
        img.fill(Qt::transparent);
        p.begin(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(scale, scale);
        QPen pen(Qt::black, 1.0, style);
        pen.setCosmetic(true);
        p.setPen(pen);
    }
    QImage done()
    {
        p.end();
        return img;
    }
};

} // namespace

class TestShapePaint : public QObject
{
    Q_OBJECT

private slots:
    void init() { resetMeasureFixture(); }

    // Painting the list in one run gives exactly the pixels of drawing each shape
    // with draw, under the zooms and hints the canvas uses.
    void runMatchesDrawingEachShape_data()
    {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<bool>("antialias");
        QTest::newRow("zoom 1") << 1.0 << false;
        QTest::newRow("zoom 1, antialiased painter") << 1.0 << true;
        QTest::newRow("zoom 2") << 2.0 << true;
        QTest::newRow("zoom 0.7") << 0.7 << true;
    }
    void runMatchesDrawingEachShape()
    {
        QFETCH(double, zoom);
        QFETCH(bool, antialias);
        measureContext.hasView = true;
        measureContext.zoom = zoom;
        ShapeSpace.offsetX = 3;
        ShapeSpace.offsetY = -2;
        KvMeasureManager m;
        m.setShapes(scene());
        const QSize size(int(200 * zoom), int(150 * zoom));
        for (int pass = 0; pass < 2; ++pass) { // the second with the label pictures cached
            const QImage each = renderShapes(m, size, zoom, antialias, false);
            QFont font;
            const QImage run = renderShapes(m, size, zoom, antialias, true, &font);
            // The painter keeps the font of the last shape drawn, as draw leaves it.
            QCOMPARE(font.pointSizeF(), m.shapes().at(4)->font.pointSizeF());
            QCOMPARE(run, each);
        }
    }

    // Every shape type in one run: the same pixels as drawing each, with dashed and
    // wide pens, selections and a hidden shape among them.
    void everyTypeInOneRun_data()
    {
        QTest::addColumn<double>("zoom");
        QTest::newRow("zoom 1") << 1.0;
        QTest::newRow("zoom 2") << 2.0;
        QTest::newRow("zoom 0.7") << 0.7;
    }
    void everyTypeInOneRun()
    {
        QFETCH(double, zoom);
        measureContext.hasView = true;
        measureContext.zoom = zoom;
        ShapeSpace.offsetX = 3;
        ShapeSpace.offsetY = -2;
        QList<KvShape *> list = everyShape();
        for (int i = 0; i < list.size(); ++i) {
            list[i]->selected = i % 3 == 0;
            list[i]->penStyle = i % 5;
            list[i]->penWidth = i % 4 == 1 ? 3 : 0;
            list[i]->shownBits = list[i]->availableBits;
        }
        list[9]->visible = false;
        KvMeasureManager m;
        m.setShapes(list);
        const QSize size(int(400 * zoom), int(300 * zoom));
        for (int pass = 0; pass < 2; ++pass)
            QCOMPARE(renderShapes(m, size, zoom, true, true),
                     renderShapes(m, size, zoom, true, false));
    }

    // What each shape paints lies inside its paint bounds, so culling never cuts
    // it: selected with handles, labels shown, at two zooms.
    void paintBoundsHoldThePaint_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<double>("zoom");
        for (int t = 0; t < ShapeTypeCount; ++t) {
            for (double zoom : {1.0, 2.5})
                QTest::newRow(qPrintable(QStringLiteral("type %1 zoom %2").arg(t).arg(zoom)))
                    << t << zoom;
        }
    }
    void paintBoundsHoldThePaint()
    {
        QFETCH(int, type);
        QFETCH(double, zoom);
        measureContext.hasView = true;
        measureContext.zoom = zoom;
        ShapeSpace.offsetX = 5;
        ShapeSpace.offsetY = 7;
        QList<KvShape *> all = everyShape();
        KvShape *s = all.takeAt(type);
        qDeleteAll(all);
        std::unique_ptr<KvShape> owned(s);
        s->shownBits = s->availableBits;
        s->penWidth = 2;
        QImage img(int(420 * zoom), int(320 * zoom), QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::white);
        {
            QPainter p(&img);
            p.setRenderHint(QPainter::Antialiasing);
            p.scale(zoom, zoom);
            s->syncLabelFont();
            s->draw(&p);
        }
        const QRectF bounds = s->paintBounds();
        if (!bounds.isValid())
            return; // always drawn
        const QRect allowed = QTransform::fromScale(zoom, zoom)
                                  .mapRect(bounds.translated(5, 7))
                                  .toAlignedRect()
                                  .adjusted(-2, -2, 2, 2);
        for (int y = 0; y < img.height(); ++y) {
            for (int x = 0; x < img.width(); ++x) {
                if (img.pixel(x, y) != qRgb(255, 255, 255) && !allowed.contains(x, y))
                    QFAIL(qPrintable(QStringLiteral("pixel %1,%2 outside").arg(x).arg(y)));
            }
        }
    }

    // Every type paints and hit-tests at the zooms the views use, from far out to
    // far in, without a fault.
    void everyTypeAtEveryZoom_data()
    {
        QTest::addColumn<double>("zoom");
        QTest::newRow("0.25") << 0.25;
        QTest::newRow("1") << 1.0;
        QTest::newRow("16") << 16.0;
    }
    void everyTypeAtEveryZoom()
    {
        QFETCH(double, zoom);
        measureContext.hasView = true;
        measureContext.zoom = zoom;
        KvMeasureManager m;
        m.setShapes(everyShape());
        QImage img(800, 600, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::white);
        QPainter p(&img);
        p.scale(zoom, zoom);
        m.paint(&p);
        p.end();
        QVERIFY(img != QImage(800, 600, QImage::Format_ARGB32_Premultiplied));
        for (KvShape *s : m.shapes()) {
            for (const QPointF &pt : s->points)
                s->hitTest(pt + QPointF(0.5, 0.5));
        }
        QVERIFY(m.shapeAt(QPointF(320, 40)) == m.shapes().at(ShapeVLine));
    }

    // Culling by the exposed area: what reaches into it is painted there exactly as
    // without culling.
    void cullingKeepsWhatReachesIn_data()
    {
        QTest::addColumn<QRect>("exposed");
        QTest::addColumn<QPointF>("a");
        QTest::addColumn<QPointF>("b");
        QTest::addColumn<QPointF>("labelOffset");
        QTest::addColumn<bool>("selected");
        // The line ends 3 pixels left of the area; its handle reaches 1 pixel in.
        QTest::newRow("handle") << QRect(100, 40, 60, 50) << QPointF(30, 60) << QPointF(97, 60)
                                << QPointF(0, 0) << true;
        // The line lies below the area; its label, moved up, lies inside.
        QTest::newRow("label moved in") << QRect(20, 10, 170, 40) << QPointF(40, 120)
                                        << QPointF(160, 120) << QPointF(5, -70) << false;
        // The arrow's shaft stays above the area; its lower wing reaches in.
        QTest::newRow("arrow wing") << QRect(80, 50, 30, 40) << QPointF(20, 45) << QPointF(120, 45)
                                    << QPointF(0, 0) << false;
    }
    void cullingKeepsWhatReachesIn()
    {
        QFETCH(QRect, exposed);
        QFETCH(QPointF, a);
        QFETCH(QPointF, b);
        QFETCH(QPointF, labelOffset);
        QFETCH(bool, selected);
        measureContext.hasView = true;
        measureContext.zoom = 1.0;
        KvMeasureManager m;
        const bool arrow = QTest::currentDataTag() == QByteArray("arrow wing");
        KvShape *s = line(arrow ? ShapeArrow : ShapeArbLine, a, b);
        s->labelOffset = labelOffset;
        s->selected = selected;
        m.setShapes({s});
        const QImage full = drawnOnWhite(s, QSize(200, 150));
        QImage part(200, 150, QImage::Format_ARGB32_Premultiplied);
        part.fill(Qt::white);
        {
            QPainter p(&part);
            p.setClipRect(exposed);
            m.paint(&p);
        }
        QVERIFY(full.copy(exposed) != QImage(exposed.size(), full.format()));
        QCOMPARE(part.copy(exposed), full.copy(exposed));
    }

    // Which shapes the run skips: only those whose bounds miss the exposed area of
    // a raster device.
    void cullingSkips_data()
    {
        QTest::addColumn<QRectF>("bounds");
        QTest::addColumn<bool>("picture");
        QTest::addColumn<QRegion>("region");
        QTest::addColumn<int>("paints");
        const QRegion all;
        const QRegion left(QRect(0, 0, 50, 150));
        QTest::newRow("inside") << QRectF(60, 40, 7, 5) << false << all << 1;
        QTest::newRow("overlapping the edge") << QRectF(95, 40, 10, 5) << false << all << 1;
        QTest::newRow("outside") << QRectF(130, 40, 7, 5) << false << all << 0;
        QTest::newRow("beyond the device") << QRectF(60, 160, 7, 5) << false << all << 0;
        QTest::newRow("unknown bounds") << QRectF() << false << all << 1;
        QTest::newRow("outside, not a raster device") << QRectF(130, 40, 7, 5) << true << all << 1;
        QTest::newRow("clipped, outside the region") << QRectF(60, 40, 7, 5) << false << left << 0;
        QTest::newRow("clipped, in the region") << QRectF(30, 40, 7, 5) << false << left << 1;
    }
    void cullingSkips()
    {
        QFETCH(QRectF, bounds);
        QFETCH(bool, picture);
        QFETCH(QRegion, region);
        QFETCH(int, paints);
        KvMeasureManager m;
        auto *s = new CountingShape(bounds);
        s->points << QPointF(1, 1) << QPointF(5, 7);
        m.setShapes({s});
        QImage img(200, 150, QImage::Format_ARGB32_Premultiplied);
        QPicture pic;
        QPainter p;
        if (picture)
            p.begin(&pic);
        else
            p.begin(&img);
        p.setClipRect(QRect(10, 10, 90, 190));
        m.paint(&p, region);
        p.end();
        QCOMPARE(s->paints, paints);
    }

    // A canvas inside a window, repainted in part: the shapes that reach into the
    // repainted part appear there as in a full paint.
    void partialRepaintOfAChildCanvas()
    {
        QWidget window;
        window.resize(260, 190);
        auto *canvas = new KvPresentWidget(false, nullptr);
        canvas->setParent(&window);
        canvas->setGeometry(30, 20, 200, 150);
        QImage picture(200, 150, QImage::Format_RGB888);
        picture.fill(Qt::white);
        canvas->setImage(picture);
        // Vertical lines 10 pixels inside and 10 pixels outside the repainted part.
        const QPointF in = canvas->mapToImageUnclamped(QPointF(110, 0));
        const QPointF out = canvas->mapToImageUnclamped(QPointF(90, 0));
        KvShape *a = line(ShapeVLine, QPointF(in.x(), 30), QPointF(in.x(), 120));
        KvShape *b = line(ShapeVLine, QPointF(out.x(), 30), QPointF(out.x(), 120));
        for (KvShape *s : {a, b}) {
            s->penColor = Qt::red;
            s->penWidth = 3;
            s->shownBits = 0;
            s->selected = false;
        }
        canvas->measureManager()->setShapes({a, b});
        QImage full(window.size(), QImage::Format_RGB32);
        window.render(&full);
        const QRect part(130, 0, 130, 190); // window coordinates
        QImage partial(window.size(), QImage::Format_RGB32);
        partial.fill(Qt::black);
        window.render(&partial, part.topLeft(), QRegion(part));
        QCOMPARE(QColor(full.pixel(30 + 110, 20 + 75)), QColor(Qt::red));
        QCOMPARE(partial.copy(part), full.copy(part));
    }

    // A selected shape that is skipped still gets the handles of the current zoom,
    // which hit-testing uses.
    void skippedShapeKeepsHandlesCurrent()
    {
        measureContext.hasView = true;
        measureContext.zoom = 1.0;
        KvMeasureManager m;
        KvShape *s = line(ShapeArbLine, QPointF(300, 200), QPointF(350, 260));
        s->selected = true;
        m.setShapes({s});
        QImage img(200, 150, QImage::Format_ARGB32_Premultiplied);
        QPainter p(&img);
        m.paint(&p);
        QCOMPARE(s->handles.value(0).width(), 8.0);
        measureContext.zoom = 3.0;
        m.paint(&p);
        QCOMPARE(s->handles.value(0).width(), 2.0);
    }

    // Curves drawn as chords cover the pixels the painter's own curves cover, within
    // a pixel either way and with about the same ink: circles small and large,
    // ellipses, arcs either way round, dashed, at the zooms of a fitted and a
    // magnified view.
    void curvesAsChordsKeepThePaintersPixels_data()
    {
        QTest::addColumn<QRectF>("box");
        QTest::addColumn<bool>("whole");
        QTest::addColumn<int>("start16");
        QTest::addColumn<int>("span16");
        QTest::addColumn<double>("scale");
        QTest::addColumn<int>("style");
        const int solid = Qt::SolidLine, dashed = Qt::DashLine;
        QTest::newRow("circle r 3") << QRectF(20, 20, 6, 6) << true << 0 << 0 << 1.0 << solid;
        QTest::newRow("circle r 15, fitted")
            << QRectF(40, 40, 30, 30) << true << 0 << 0 << 0.5 << solid;
        QTest::newRow("circle r 40") << QRectF(50, 60, 80, 80) << true << 0 << 0 << 1.0 << solid;
        QTest::newRow("circle r 140") << QRectF(5, 5, 280, 280) << true << 0 << 0 << 1.0 << solid;
        QTest::newRow("ellipse, magnified")
            << QRectF(10, 30, 60, 25) << true << 0 << 0 << 3.5 << solid;
        QTest::newRow("ellipse, dashed")
            << QRectF(20, 40, 200, 90) << true << 0 << 0 << 1.0 << dashed;
        QTest::newRow("arc 0 to 90")
            << QRectF(60, 60, 120, 120) << false << 0 << 90 * 16 << 1.0 << solid;
        QTest::newRow("arc clockwise")
            << QRectF(60, 60, 120, 120) << false << 30 * 16 << -200 * 16 << 1.0 << solid;
        QTest::newRow("angle mark, fitted")
            << QRectF(100, 100, 40, 40) << false << 200 * 16 << 75 * 16 << 0.5 << dashed;
        QTest::newRow("arc, magnified")
            << QRectF(10, 10, 40, 40) << false << -45 * 16 << 130 * 16 << 4.0 << solid;
    }
    void curvesAsChordsKeepThePaintersPixels()
    {
        QFETCH(QRectF, box);
        QFETCH(bool, whole);
        QFETCH(int, start16);
        QFETCH(int, span16);
        QFETCH(double, scale);
        QFETCH(int, style);
        CurveCanvas chords(scale, Qt::PenStyle(style));
        KvShape::strokeEllipse(&chords.p, box, whole, start16, span16);
        const QImage cheap = chords.done();
        CurveCanvas curve(scale, Qt::PenStyle(style));
        if (whole)
            curve.p.drawEllipse(box);
        else
            curve.p.drawArc(box, start16, span16);
        const QImage painter = curve.done();
        QPoint miss;
        QVERIFY2(inkNear(cheap, painter, 64, &miss),
                 qPrintable(QStringLiteral("chords ink at %1,%2").arg(miss.x()).arg(miss.y())));
        QVERIFY2(
            inkNear(painter, cheap, 64, &miss),
            qPrintable(QStringLiteral("curve ink missing at %1,%2").arg(miss.x()).arg(miss.y())));
        const double ratio = double(inkSum(cheap)) / inkSum(painter);
        QVERIFY2(ratio > 0.9 && ratio < 1.1, qPrintable(QString::number(ratio)));
    }

    // The real round shapes, painted by the manager at a fitted and a magnified
    // zoom, put their outline where the painter's own ellipse of their bounding
    // box lies, within a pixel.
    void roundShapesKeepTheirOutline_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<double>("zoom");
        for (int type :
             {int(ShapeEllipse), int(ShapeCircle), int(Shape2PtCircle), int(Shape3PtCircle)})
            for (double zoom : {0.5, 2.0})
                QTest::newRow(qPrintable(QStringLiteral("type %1 zoom %2").arg(type).arg(zoom)))
                    << type << zoom;
    }
    void roundShapesKeepTheirOutline()
    {
        QFETCH(int, type);
        QFETCH(double, zoom);
        measureContext.hasView = true;
        measureContext.zoom = zoom;
        QList<KvShape *> all = everyShape();
        KvShape *s = all.takeAt(type);
        qDeleteAll(all);
        s->shownBits = 0;
        s->selected = false;
        s->move(QPointF(35, 35) - s->boundingRect().center());
        KvMeasureManager m;
        m.setShapes({s});
        QImage shape(int(70 * zoom), int(70 * zoom), QImage::Format_ARGB32_Premultiplied);
        shape.fill(Qt::transparent);
        {
            QPainter p(&shape);
            p.setRenderHint(QPainter::Antialiasing);
            p.scale(zoom, zoom);
            m.paint(&p);
        }
        CurveCanvas curve(zoom, Qt::SolidLine, shape.size());
        curve.p.drawEllipse(s->boundingRect());
        const QImage painter = curve.done();
        QPoint miss;
        QVERIFY2(
            inkNear(painter, shape, 64, &miss),
            qPrintable(QStringLiteral("outline missing at %1,%2").arg(miss.x()).arg(miss.y())));
    }
};

QTEST_MAIN(TestShapePaint)
#include "tst_shapepaint.moc"
