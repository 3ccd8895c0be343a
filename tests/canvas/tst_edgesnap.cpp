// Edge snapping of the live and still canvases on the image-processing library's
// edge search, and the live canvas's background task with its classification
// seam: formats the detector does not read, the detector's life, the snapped
// press, the marker, the task's start rules and the region copy.
#include "canvas/kvcanvasservices.h"
#include "canvas/kvmeasuremanager.h"
#include "canvas/kvpresentwidget.h"
#include "canvas/shapes/kvshape.h"

#include <QMouseEvent>

#include <QPainter>
#include <QtTest>

#include <cstring>

namespace {

// A dark left part and a bright right part from column 41 on.
QImage stepImage(QImage::Format format, QSize size = QSize(120, 90))
{
    QImage img(size, QImage::Format_RGB32);
    QPainter p(&img);
    p.fillRect(img.rect(), QColor(40, 40, 40));
    p.fillRect(QRect(41, 0, size.width() - 41, size.height()), QColor(210, 210, 210));
    p.end();
    return img.convertToFormat(format);
}

void setEdge(bool enable, bool prediction, int radius = 30)
{
    KvCanvasServices::instance().autoEdge = [=] {
        AutoEdgeSettings s;
        s.enable = enable;
        s.prediction = prediction;
        s.radius = radius;
        return s;
    };
}

} // namespace

class TestEdgeSnap : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { KvCanvasServices::reset(); }

    void snapsOnEveryImageFormat_data();
    void snapsOnEveryImageFormat();
    void aPressPlacesTheSnappedPoint();
    void snappingOffReleasesTheDetector();
    void theDetectorFollowsTheImageSize();
    void predictionShowsTheMarkerOnMoves();
    void theTaskStartsOnlyWhenItHasWork();
    void classificationCopiesTheRegionInsideTheImage_data();
    void classificationCopiesTheRegionInsideTheImage();
};

// The detector reads 8-bit RGB and 64-bit pictures; other formats (one byte a
// pixel, four bytes a pixel) are searched in a converted copy, never over-read.
void TestEdgeSnap::snapsOnEveryImageFormat_data()
{
    QTest::addColumn<int>("format");
    QTest::newRow("RGB888") << int(QImage::Format_RGB888);
    QTest::newRow("RGBX64") << int(QImage::Format_RGBX64);
    QTest::newRow("Grayscale8") << int(QImage::Format_Grayscale8);
    QTest::newRow("Indexed8") << int(QImage::Format_Indexed8);
    QTest::newRow("RGB32") << int(QImage::Format_RGB32);
}

void TestEdgeSnap::snapsOnEveryImageFormat()
{
    QFETCH(int, format);
    setEdge(true, false);
    KvPresentWidget canvas(false, nullptr);
    canvas.setImage(stepImage(QImage::Format(format)));
    QCOMPARE(canvas.snapToEdge(QPointF(25.7, 30.2)), QPointF(40, 30));
    QCOMPARE(canvas.snapToEdge(QPointF(55, 12)), QPointF(41, 12));
    QVERIFY(canvas.hasEdgeDetector());
    // Far from any edge, the point stays.
    setEdge(true, false, 10);
    QCOMPARE(canvas.snapToEdge(QPointF(90, 40)), QPointF(90, 40));
}

void TestEdgeSnap::aPressPlacesTheSnappedPoint()
{
    setEdge(true, false);
    KvPresentWidget canvas(false, nullptr);
    canvas.resize(120, 90);
    canvas.setImage(stepImage(QImage::Format_RGB888));
    canvas.measureManager()->setTool(ActArbLine);
    // At zoom 1 with the image centred in a widget of its size, widget and image
    // pixels coincide. The first press starts a line at the snapped point.
    QTest::mousePress(&canvas, Qt::LeftButton, Qt::NoModifier, QPoint(30, 44));
    const QList<KvShape *> shapes = canvas.measureManager()->shapes();
    QCOMPARE(shapes.size(), 1);
    QCOMPARE(shapes.first()->points.first(), QPointF(40, 44));
}

void TestEdgeSnap::snappingOffReleasesTheDetector()
{
    setEdge(true, false);
    KvPresentWidget canvas(false, nullptr);
    canvas.setImage(stepImage(QImage::Format_RGB888));
    canvas.snapToEdge(QPointF(30, 30));
    QVERIFY(canvas.hasEdgeDetector());
    setEdge(false, true);
    QCOMPARE(canvas.snapToEdge(QPointF(30, 30)), QPointF(30, 30));
    QVERIFY(!canvas.hasEdgeDetector());
}

void TestEdgeSnap::theDetectorFollowsTheImageSize()
{
    setEdge(true, false);
    KvPresentWidget canvas(false, nullptr);
    qint64 now = 0;
    canvas.setClock([&now] { return now += 1000; });
    canvas.setImage(stepImage(QImage::Format_RGB888));
    canvas.snapToEdge(QPointF(30, 30));
    // A larger image of the same kind: the detector is made again for it, and
    // finds the edge near its far corner, which the old size did not have.
    canvas.initCanvas(300, 200, QImage::Format_RGB888);
    QVERIFY(canvas.hasEdgeDetector());
    canvas.setImage(stepImage(QImage::Format_RGB888, QSize(300, 200)));
    QCOMPARE(canvas.snapToEdge(QPointF(30, 180)), QPointF(40, 180));
}

void TestEdgeSnap::predictionShowsTheMarkerOnMoves()
{
    setEdge(true, true);
    KvPresentWidget canvas(false, nullptr);
    canvas.resize(120, 90);
    canvas.setImage(stepImage(QImage::Format_RGB888));
    QMouseEvent move(QEvent::MouseMove, QPointF(52, 20), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(&canvas, &move);
    QCOMPARE(canvas.edgePoint(), QPointF(41, 20));
    QVERIFY(canvas.hasEdgeDetector());
    // The marker is painted red at the edge point.
    QImage shot(canvas.size(), QImage::Format_RGB32);
    canvas.render(&shot);
    const QRgb marker = shot.pixel(canvas.mapFromImage(QPointF(41, 20)).toPoint());
    QVERIFY2(qRed(marker) > 200 && qGreen(marker) < 80, qPrintable(QString::number(marker, 16)));
}

void TestEdgeSnap::theTaskStartsOnlyWhenItHasWork()
{
    KvPresentWidget live(true, nullptr);
    live.initCanvas(120, 90, QImage::Format_RGB888);
    setEdge(false, false);
    live.auxRect(AuxRectPredict)->setHidden(true);
    live.startClassification();
    QVERIFY(!live.classifying());
    // Prediction on, no classifier bound: a task runs that only follows the cursor.
    setEdge(true, true);
    live.auxRect(AuxRectPredict)->setStatusText(QStringLiteral("before"));
    live.startClassification();
    QVERIFY(live.classifying());
    live.startClassification(); // one at a time
    QTRY_VERIFY(!live.classifying());
    QCOMPARE(live.auxRect(AuxRectPredict)->statusText(), QStringLiteral("before"));
    // Still canvases never run it.
    KvPresentWidget still(false, nullptr);
    still.initCanvas(120, 90, QImage::Format_RGB888);
    still.startClassification();
    QVERIFY(!still.classifying());
}

void TestEdgeSnap::classificationCopiesTheRegionInsideTheImage_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QRect>("region");
    QTest::addColumn<int>("pixelType");
    QTest::addColumn<QSize>("copied");
    QTest::newRow("RGB888") << int(QImage::Format_RGB888) << QRect(10, 5, 30, 20) << 3
                            << QSize(30, 20);
    QTest::newRow("RGBX64") << int(QImage::Format_RGBX64) << QRect(10, 5, 30, 20) << 9
                            << QSize(30, 20);
    QTest::newRow("beyond the image: clipped")
        << int(QImage::Format_RGB888) << QRect(100, 80, 50, 40) << 3 << QSize(20, 10);
    QTest::newRow("RGB32: not classified")
        << int(QImage::Format_RGB32) << QRect(10, 5, 30, 20) << 0 << QSize();
    QTest::newRow("wholly outside: not classified")
        << int(QImage::Format_RGB888) << QRect(200, 200, 10, 10) << 0 << QSize();
}

void TestEdgeSnap::classificationCopiesTheRegionInsideTheImage()
{
    QFETCH(int, format);
    QFETCH(QRect, region);
    QFETCH(int, pixelType);
    QFETCH(QSize, copied);
    KvPresentWidget live(true, nullptr);
    QImage image = stepImage(QImage::Format(format));
    live.setImage(image);
    int seenType = 0;
    QSize seen;
    QByteArray firstRow;
    const KvCanvasServices::Classifier classifier = [&](const unsigned char *pixels, int w, int h,
                                                        int type, char *text) {
        seenType = type;
        seen = QSize(w, h);
        firstRow = QByteArray(reinterpret_cast<const char *>(pixels), w * image.depth() / 8);
        // A class name that fills the whole text without an end.
        std::memset(text, 'a', 1024);
        return 0;
    };
    QString text;
    const bool ran = live.classifyPredictRegion(region, classifier, &text);
    QCOMPARE(ran, pixelType != 0);
    if (!ran)
        return;
    QCOMPARE(seenType, pixelType);
    QCOMPARE(seen, copied);
    const QRect inside = region.intersected(image.rect());
    QCOMPARE(firstRow, QByteArray(reinterpret_cast<const char *>(image.constScanLine(inside.y())) +
                                      inside.x() * image.depth() / 8,
                                  copied.width() * image.depth() / 8));
    QCOMPARE(text.size(), 1024);
}

QTEST_MAIN(TestEdgeSnap)
#include "tst_edgesnap.moc"
