/*
 * Table-driven checks of the pure canvas arithmetic: mapping between widget and image positions,
 * display rate limits, zoom steps, scroll ranges and nearest-neighbour scaling. Inputs and
 * hand-worked results sit in data rows, and the matching test fetches one row at a time and calls
 * the function under test. No state passes from one test to another, so they can run in any order.
 * The image scaling test has no rows and builds its own picture.
 */
#include "canvas/kvcanvasmath.h"

#include <QImage>
#include <QtTest>

using namespace KvCanvasMath;

// Qt Test pairs each slot with its rows by name: mapping() runs once per row of mapping_data(), so
// the two must be renamed together.
class TestCanvasMath : public QObject
{
    Q_OBJECT
private slots:
    void mapping_data();
    void mapping();
    void roundTrip_data();
    void roundTrip();
    void displayCap_data();
    void displayCap();
    void fitStep_data();
    void fitStep();
    void zoomIndex_data();
    void zoomIndex();
    void scrollAxis_data();
    void scrollAxis();
    void nearestScaling();
};

// Widget sizes stand for screens of different DPI: the same image shown in a
// widget scaled by the DPI maps by the widget's own half size.
void TestCanvasMath::mapping_data()
{
    QTest::addColumn<QSize>("widget");
    QTest::addColumn<double>("zoom");
    QTest::addColumn<QPoint>("scroll");
    QTest::addColumn<QSize>("image");
    QTest::addColumn<QPointF>("pos");
    QTest::addColumn<QPointF>("expected");

    // Image 700 x 500: centre (349, 249); widget 701 x 501: half (350, 250).
    QTest::newRow("centre at zoom 1") << QSize(701, 501) << 1.0 << QPoint() << QSize(700, 500)
                                      << QPointF(350, 250) << QPointF(349, 249);
    QTest::newRow("zoom 2, 10 px right is 5 px")
        << QSize(701, 501) << 2.0 << QPoint() << QSize(700, 500) << QPointF(360, 250)
        << QPointF(354, 249);
    // The scroll offset is in image pixels and is added to the centre: 349 + 30 = 379 and 249 - 20
    // = 229.
    QTest::newRow("scrolled by (30, -20)")
        << QSize(701, 501) << 1.0 << QPoint(30, -20) << QSize(700, 500) << QPointF(350, 250)
        << QPointF(379, 229);
    QTest::newRow("left and above clamp to 0")
        << QSize(701, 501) << 1.0 << QPoint() << QSize(700, 500) << QPointF(-40, -7)
        << QPointF(0, 0);
    // The upper limit is the size itself, not the last index, so a clamped result of 700 is one
    // past the last pixel column, 699.
    QTest::newRow("right and below clamp to W and H")
        << QSize(701, 501) << 1.0 << QPoint() << QSize(700, 500) << QPointF(2000, 900)
        << QPointF(700, 500);
    // One widget pixel at zoom 2 is half an image pixel: 349 + 0.5 = 349.5, which rounds up to
    // 350.
    QTest::newRow("halves go upward") << QSize(701, 501) << 2.0 << QPoint() << QSize(700, 500)
                                      << QPointF(351, 251) << QPointF(350, 250);
    // Half the widget is (700, 500), so the position is 100 px off centre, or 100 / 0.25 = 400
    // image pixels. With centre (1499, 999) and the scroll this gives 1499 + 400 + 7 = 1906 and
    // 999 + 400 + 5 = 1404.
    QTest::newRow("zoom 0.25 on a 2x DPI widget")
        << QSize(1401, 1001) << 0.25 << QPoint(7, 5) << QSize(3000, 2000) << QPointF(800, 600)
        << QPointF(1906, 1404);
    QTest::newRow("even widget, odd image")
        << QSize(400, 300) << 1.0 << QPoint() << QSize(7, 5) << QPointF(200, 150) << QPointF(4, 3);
}

void TestCanvasMath::mapping()
{
    QFETCH(QSize, widget);
    QFETCH(double, zoom);
    QFETCH(QPoint, scroll);
    QFETCH(QSize, image);
    QFETCH(QPointF, pos);
    QFETCH(QPointF, expected);
    CanvasFrame f{widget, zoom, scroll, imageCentre(image), QSizeF(image)};
    QCOMPARE(widgetToImage(pos, f), expected);
}

void TestCanvasMath::roundTrip_data()
{
    QTest::addColumn<double>("zoom");
    QTest::addColumn<QPoint>("scroll");
    QTest::newRow("1") << 1.0 << QPoint();
    QTest::newRow("0.33 scrolled") << 0.33 << QPoint(-70, 50);
    QTest::newRow("4 scrolled") << 4.0 << QPoint(13, -9);
}

void TestCanvasMath::roundTrip()
{
    QFETCH(double, zoom);
    QFETCH(QPoint, scroll);
    CanvasFrame f{QSize(640, 480), zoom, scroll, imageCentre(QSize(1000, 700)), QSizeF(1000, 700)};
    const QPointF imagePoint(417, 263);
    const QPointF w = imageToWidget(imagePoint, f);
    // The raw mapping keeps fractions. The rounding one would hide a small error here, because the
    // starting point is a whole pixel.
    const QPointF back = widgetToImageRaw(w, f);
    QVERIFY(qAbs(back.x() - imagePoint.x()) < 1e-9);
    QVERIFY(qAbs(back.y() - imagePoint.y()) < 1e-9);
}

void TestCanvasMath::displayCap_data()
{
    QTest::addColumn<qint64>("pixels");
    QTest::addColumn<int>("fps");
    QTest::addColumn<int>("interval");
    // The limit belongs to the slower class; one pixel less gives 25 fps. Intervals drop the
    // fraction: 1000 / 15 = 66.67 becomes 66.
    QTest::newRow("15.2 MP") << qint64(15200000) << 15 << 66;
    QTest::newRow("just below 15.2 MP") << qint64(15199999) << 25 << 40;
    QTest::newRow("12 MP") << qint64(12000000) << 25 << 40;
    QTest::newRow("4920320") << qint64(4920320) << 35 << 28;
    QTest::newRow("2592x1944") << qint64(2592) * 1944 << 35 << 28;
    QTest::newRow("1920x1080") << qint64(1920) * 1080 << 50 << 20;
}

void TestCanvasMath::displayCap()
{
    QFETCH(qint64, pixels);
    QFETCH(int, fps);
    QFETCH(int, interval);
    QCOMPARE(displayCapFps(pixels), fps);
    QCOMPARE(displayIntervalMs(fps), interval);
}

void TestCanvasMath::fitStep_data()
{
    QTest::addColumn<double>("ratio");
    QTest::addColumn<int>("index");
    // The chosen step lies strictly below the ratio, so exactly 100 falls back to 75 %. A ratio
    // with no step below it, such as 10 or 0.5, takes index 0.
    QTest::newRow("exact 100 gives 75 %") << 100.0 << 7;
    QTest::newRow("270 capped at 100 %") << 270.0 << 8;
    QTest::newRow("0.5 gives the first step") << 0.5 << 0;
    QTest::newRow("26.67") << 26.67 << 3;
    QTest::newRow("exactly 10") << 10.0 << 0;
}

void TestCanvasMath::fitStep()
{
    QFETCH(double, ratio);
    QFETCH(int, index);
    QCOMPARE(fitStepIndex(ratio), index);
}

void TestCanvasMath::zoomIndex_data()
{
    QTest::addColumn<double>("zoom");
    QTest::addColumn<int>("index");
    // A zoom that matches no step falls back to index 8, the 100 % step.
    QTest::newRow("0.26 is no step") << 0.26 << 8;
    QTest::newRow("0.67") << 0.67 << 6;
    QTest::newRow("0.1") << 0.1 << 0;
    QTest::newRow("4") << 4.0 << 12;
    // Every step must map back to its own index, so a percentage entered twice in the table would
    // fail here.
    for (int i = 0; i < kZoomStepCount; ++i)
        QTest::addRow("step %d", i) << zoomStepPercent(i) / 100.0 << i;
}

void TestCanvasMath::zoomIndex()
{
    QFETCH(double, zoom);
    QFETCH(int, index);
    QCOMPARE(zoomIndexFor(zoom), index);
}

void TestCanvasMath::scrollAxis_data()
{
    QTest::addColumn<int>("image");
    QTest::addColumn<int>("viewport");
    QTest::addColumn<double>("zoom");
    QTest::addColumn<int>("offset");
    QTest::addColumn<bool>("overflow");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("value");
    QTest::newRow("fits") << 700 << 800 << 1.0 << 0 << false << 0 << 0;
    // The hidden 2000 - 500 = 1500 pixels split into 750 on each side of the centre, and the
    // scroll bar counts in tens: maximum 75, and offset 123 becomes 12.
    QTest::newRow("overflow 1500") << 2000 << 500 << 1.0 << 123 << true << 75 << 12;
    QTest::newRow("negative offset rounds half up")
        << 1000 << 400 << 1.0 << -45 << true << 30 << -4;
    // At zoom 2 the viewport shows 800 / 2 = 400 image pixels, leaving 600 hidden, 300 a side.
    QTest::newRow("zoom 2 halves the visible part") << 1000 << 800 << 2.0 << 0 << true << 30 << 0;
    QTest::newRow("zoom 0.5 shows it all") << 1000 << 600 << 0.5 << 0 << false << 0 << 0;
}

void TestCanvasMath::scrollAxis()
{
    QFETCH(int, image);
    QFETCH(int, viewport);
    QFETCH(double, zoom);
    QFETCH(int, offset);
    QFETCH(bool, overflow);
    QFETCH(int, maximum);
    QFETCH(int, value);
    // The namespace must be spelled out, since inside this method the plain name finds the test
    // slot itself.
    const ScrollAxis a = KvCanvasMath::scrollAxis(image, viewport, zoom, offset);
    QCOMPARE(a.overflow, overflow);
    QCOMPARE(a.maximum, maximum);
    QCOMPARE(a.minimum, -maximum);
    QCOMPARE(a.value, value);
}

void TestCanvasMath::nearestScaling()
{
    // 7 x 5 image with a distinct colour per pixel, halved: each target pixel is
    // one source pixel, nothing blended.
    QImage src(7, 5, QImage::Format_RGB888);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            src.setPixel(x, y, qRgb(x * 30, y * 40, 200));
    const QImage out = scaleNearest(src, QSize(3, 2));
    QCOMPARE(out.size(), QSize(3, 2));
    QCOMPARE(out.format(), QImage::Format_RGB32);
    // Integer division picks the source pixel: columns 0, 2, 4 and rows 0, 2. Target (2, 1)
    // therefore equals source (4, 2), colour (120, 80, 200).
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            QCOMPARE(out.pixel(x, y), src.pixel(x * 7 / 3, y * 5 / 2));
    QVERIFY(scaleNearest(QImage(), QSize(3, 2)).isNull());
}

// QImage works without a GUI application, so these tests need no display; a widget or pixmap added
// here would need QTEST_MAIN.
QTEST_GUILESS_MAIN(TestCanvasMath)
#include "tst_canvasmath.moc"
