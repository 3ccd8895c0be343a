#include "canvas/kvpresentwidget.h"
#include "support/measurefixtures.h"

#include <QtTest>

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

QTEST_MAIN(TestCanvasPaint)
#include "tst_canvaspaint.moc"
