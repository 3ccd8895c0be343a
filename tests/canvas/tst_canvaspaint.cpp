#include "canvas/kvmeasuremanager.h"
#include "canvas/kvpresentwidget.h"
#include "canvas/kvshapelayer.h"
#include "canvas/shapes/kvshape.h"
#include "canvas/shapes/shapefactory.h"
#include "support/measurefixtures.h"

#include <QtTest>

#include <climits>

namespace {

// 400 x 300 picture of four blocks split at x = 150 and y = 100, so a swapped axis
// or a wrong centre shows the wrong colour.
QImage blocks()
{
    QImage image(400, 300, QImage::Format_RGB888);
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x)
            image.setPixelColor(x, y, QColor(x < 150 ? 220 : 20, y < 100 ? 200 : 10, 90));
    return image;
}

QColor expectedAt(const QPointF &p)
{
    return QColor(p.x() < 150 ? 220 : 20, p.y() < 100 ? 200 : 10, 90);
}

} // namespace

class TestCanvasPaint : public QObject
{
    Q_OBJECT
private slots:
    void init() { resetMeasureFixture(); }
    void imageWhereMappingSaysIt_data();
    void imageWhereMappingSaysIt();
    void overlayAndRegions();
    void shapesDrawnOncePerChange();
};

void TestCanvasPaint::imageWhereMappingSaysIt_data()
{
    QTest::addColumn<double>("zoom");
    QTest::addColumn<QPoint>("scroll");
    QTest::newRow("100 %") << 1.0 << QPoint();
    QTest::newRow("50 % scrolled") << 0.5 << QPoint(40, -30);
    QTest::newRow("25 %") << 0.25 << QPoint();
    QTest::newRow("200 % scrolled") << 2.0 << QPoint(-70, 50);
    QTest::newRow("67 %") << 0.67 << QPoint(13, 7);
}

void TestCanvasPaint::imageWhereMappingSaysIt()
{
    QFETCH(double, zoom);
    QFETCH(QPoint, scroll);
    KvPresentWidget canvas(false, nullptr);
    canvas.resize(333, 257);
    canvas.setImage(blocks());
    canvas.setZoom(zoom);
    canvas.setScrollOffset(scroll);
    QImage out(canvas.size(), QImage::Format_RGB32);
    canvas.render(&out);

    int checked = 0;
    for (const QPointF image :
         {QPointF(60, 40), QPointF(300, 50), QPointF(80, 250), QPointF(330, 220), QPointF(170, 120),
          QPointF(110, 210), QPointF(175, 180)}) {
        const QPoint w = canvas.mapFromImage(image).toPoint();
        if (!out.rect().adjusted(2, 2, -2, -2).contains(w))
            continue;
        QCOMPARE(out.pixelColor(w), expectedAt(image));
        // And the mapping back lands on the same block.
        QCOMPARE(expectedAt(canvas.mapToImage(w)), expectedAt(image));
        ++checked;
    }
    QVERIFY(checked >= 2);
    // Outside the image the canvas grey shows.
    if (zoom <= 0.5)
        QCOMPARE(out.pixelColor(1, 1), QColor(171, 171, 171));
}

void TestCanvasPaint::overlayAndRegions()
{
    KvPresentWidget canvas(true, nullptr);
    canvas.resize(401, 301);
    canvas.initCanvas(400, 300, QImage::Format_RGB888);
    QImage black(400, 300, QImage::Format_RGB888);
    black.fill(Qt::black);
    canvas.setImage(black);
    canvas.setWatermark(QStringLiteral("OSTREL 7"));
    KvAuxRect *wb = canvas.auxRect(AuxRectWhiteBalance);
    wb->setRect(QRect(QPoint(40, 50), QPoint(170, 130)));
    wb->setHidden(false);
    QImage out(canvas.size(), QImage::Format_RGB32);
    canvas.render(&out);

    // The frame of the white-balance rectangle, red (antialiased), on its top edge.
    const QColor frame = out.pixelColor(canvas.mapFromImage(QPointF(100, 50)).toPoint());
    QVERIFY2(frame.red() > 150 && frame.red() > frame.green() + 50, qPrintable(frame.name()));
    // Green overlay text only in the bottom-right part of the image.
    int greenBottomRight = 0, greenElsewhere = 0;
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x) {
            const QColor c = out.pixelColor(x, y);
            if (c.green() > 100 && c.red() < 80 && c.blue() < 80)
                (x > 200 && y > 200 ? greenBottomRight : greenElsewhere)++;
        }
    QVERIFY(greenBottomRight > 10);
    QCOMPARE(greenElsewhere, 0);
}

namespace {

QImage renderCanvas(KvPresentWidget &canvas)
{
    QImage out(canvas.size(), QImage::Format_RGB32);
    canvas.render(&out);
    return out;
}

// The same canvas painted with every shape drawn directly.
QImage renderDirect(KvPresentWidget &canvas)
{
    const int threshold = KvShapeLayer::threshold();
    KvShapeLayer::setThreshold(INT_MAX);
    const QImage out = renderCanvas(canvas);
    KvShapeLayer::setThreshold(threshold);
    return out;
}

// Largest difference of a colour channel between two pictures of one size.
int maxDifference(const QImage &a, const QImage &b)
{
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q))});
        }
    return worst;
}

} // namespace

// Many shapes on a canvas that repaints for every frame: the unselected ones are
// drawn once per change and blitted, and what shows is what painting every shape
// shows, through a frame, a change of the selected shape, of another shape and of
// the selection.
void TestCanvasPaint::shapesDrawnOncePerChange()
{
    KvPresentWidget canvas(false, nullptr);
    canvas.resize(333, 257);
    canvas.setImage(blocks());
    canvas.setZoom(0.75);
    KvMeasureManager *m = canvas.measureManager();
    QList<KvShape *> list;
    const int n = KvShapeLayer::threshold() + 20;
    for (int i = 0; i < n; ++i) {
        KvShape *s = createShape(ShapeArbLine);
        s->setPoint(0, QPointF(7 + (i * 37) % 350, 5 + (i * 53) % 270));
        s->setPoint(1, s->controlPoint(0) + QPointF(20 + i % 30, 9 + i % 17));
        s->selected = false;
        list << s;
    }
    m->setShapes(list); // the last one is current and selected
    const KvShapeLayer &layer = canvas.shapeLayer();
    // change() is applied between two frames; rebuilt says whether the second
    // frame drew the pictures again. The frame then shows what painting every
    // shape shows.
    auto frames = [&](const std::function<void()> &change, bool rebuilt) {
        renderCanvas(canvas);
        QVERIFY(layer.hasPictures());
        const int before = layer.builds();
        change();
        const QImage frame = renderCanvas(canvas);
        QCOMPARE(layer.builds(), before + (rebuilt ? 1 : 0));
        QVERIFY(maxDifference(frame, renderDirect(canvas)) <= 2);
    };
    // A new frame of the same view and shapes draws nothing again.
    frames([] {}, false);
    // The selected shape follows the mouse without the others being drawn again.
    frames([&] { m->setControlPoint(list.last(), 1, QPointF(200, 150)); }, false);
    // Another shape's colour, a selection in the middle of the list, a zoom.
    frames([&] { m->setPenColor(list.at(3), QColor(Qt::yellow)); }, true);
    frames([&] { m->selectShapeAtRow(40, false); }, true);
    frames([&] { m->setControlPoint(list.at(40), 1, QPointF(100, 90)); }, false);
    frames([&] { canvas.setZoom(0.5); }, true);
    // A shape drawn at the end moves the selection onto it: it and the shape
    // that left the selection are drawn onto the pictures, not all of them.
    const int extended = layer.extensions();
    frames(
        [&] {
            KvShape *s = createShape(ShapeArbLine);
            s->setPoint(0, QPointF(30, 40));
            s->setPoint(1, QPointF(300, 200));
            m->insertShape(s, -1);
        },
        false);
    QCOMPARE(layer.extensions(), extended + 1);
}

QTEST_MAIN(TestCanvasPaint)
#include "tst_canvaspaint.moc"
