/*
 * Checks the text box, the scale bar and the calibration line, both as single shapes and as placed
 * through KvMeasureManager. Single shapes are built from points and judged by their geometry, hits
 * and painted area; the manager tests add the text hook, undo, rescaling and the calibration
 * signal. Several tests write the global measureContext, so init() resets the fixture before each
 * one, and a test sets its context before it builds the shapes that depend on it.
 */
#include "canvas/shapes/kvcalibrationshape.h"
#include "canvas/shapes/kvscalebar.h"
#include "canvas/shapes/kvtext.h"
#include "support/shapetestkit.h"

#include <QtTest>

namespace {

// Gives null when the manager holds no shape, since value(0) then returns a null pointer, and also
// when the first shape is of another kind.
KvScaleBar *barOf(const KvMeasureManager &m)
{
    return dynamic_cast<KvScaleBar *>(m.shapes().value(0));
}

} // namespace

class TestShapeAnnotations : public QObject
{
    Q_OBJECT
private slots:
    void init() { resetMeasureFixture(); }

    // A long text is cut at the right to the box; a wider box shows more of it.
    void textFitsTheBox()
    {
        ShapePtr t = shapeOf(ShapeText, {{40, 50}, {100, 90}});
        t->setText(QStringLiteral("Nucleus with a long caption"));
        t->selected = false;
        const QRect narrow = paintedArea(t.get());
        QVERIFY(!narrow.isEmpty());
        QVERIFY2(narrow.left() >= 40 && narrow.right() <= 100,
                 qPrintable(QStringLiteral("%1..%2").arg(narrow.left()).arg(narrow.right())));
        QVERIFY(narrow.top() >= 50 && narrow.top() < 60); // at the top of the box
        // Only the right edge moves, from 100 to 390, so the middle of the box becomes (40 + 390)
        // / 2 = 215, the centre expected below.
        t->setPoint(1, QPointF(390, 90));
        const QRect wide = paintedArea(t.get());
        QVERIFY(wide.width() > narrow.width() + 60);
        // Centred in the box.
        QVERIFY(std::abs((wide.left() + wide.right()) / 2 - 215) <= 3);
    }

    // An empty text box paints nothing and is still hit anywhere inside.
    void emptyTextBox()
    {
        ShapePtr t = shapeOf(ShapeText, {{40, 50}, {140, 90}});
        t->selected = false;
        QVERIFY(paintedArea(t.get()).isEmpty());
        QVERIFY(t->hitTest(QPointF(90, 70)));
        // The hit area reaches a little past the box: 4 pixels beyond the corner still hits, 7
        // beyond the right edge does not.
        QVERIFY(t->hitTest(QPointF(144, 94)));
        QVERIFY(!t->hitTest(QPointF(147, 70)));
        QVERIFY(t->labelRect().isEmpty());
        QCOMPARE(t->updateHandles().size(), 8);
    }

    // Placed with the text tool: the dialog's text is taken; cancelling removes the
    // box; a handle resizes it and the resize undoes exactly.
    void textThroughTheManager()
    {
        KvMeasureManager m;
        // The hook takes the place of the text dialog: it hands the text back through the pointer,
        // and its return value says whether the entry was confirmed. Appending to initial also
        // shows that a new box starts with no text.
        KvMeasureManager::setTextEntryHook([](QWidget *, const QString &initial, QString *text) {
            *text = initial + QStringLiteral("Lab 7");
            return true;
        });
        drawWithTool(m, ActText, {{40, 50}, {140, 90}});
        QCOMPARE(m.shapeCount(), 1);
        KvShape *t = m.shapes().first();
        QCOMPARE(t->text(), QStringLiteral("Lab 7"));
        t->updateHandles();
        // (140, 70) is the middle of the right edge, so only x follows the mouse: the edge goes to
        // 171 and the 20 in y is ignored.
        dragSelect(m, QPointF(140, 70), QPointF(171, 20));
        QCOMPARE(t->points, QList<QPointF>({{40, 50}, {171, 90}}));
        m.undoStack()->undo();
        QCOMPARE(t->points, QList<QPointF>({{40, 50}, {140, 90}}));

        KvMeasureManager::setTextEntryHook(
            [](QWidget *, const QString &, QString *) { return false; });
        drawWithTool(m, ActText, {{200, 50}, {240, 90}});
        // Still the one box from the first drawing, as the cancelled one is gone.
        QCOMPARE(m.shapeCount(), 1);
    }

    void scaleBarGeometry()
    {
        KvScaleBar bar;
        // A length of 100 units at a factor of 1 pixel per unit makes a bar 100 pixels long.
        bar.setBar(100, 1);
        // The single point is the middle of the bar: its ends lie 50 pixels to either side, at 150
        // and 250, and the end ticks reach 12 pixels up and down, from 138 to 162.
        bar.setPoint(0, QPointF(200, 150));
        QCOMPARE(bar.decorationPoints,
                 QList<QPointF>({{150, 138}, {150, 162}, {250, 138}, {250, 162}}));
        QCOMPARE(bar.boundingRect(), QRectF(150, 138, 100, 24));
        QCOMPARE(bar.center(), QPointF(200, 150));
        QVERIFY(bar.updateHandles().isEmpty());
        QVERIFY(!bar.hitHandle(QPointF(200, 150)));
        QVERIFY(bar.hitTest(QPointF(150, 160))); // the end tick
        QVERIFY(bar.hitTest(QPointF(230, 153)));
        // Inside the bounding rectangle but 10 pixels below the line and far from both ticks, so
        // the hit area is the drawn lines and not the rectangle.
        QVERIFY(!bar.hitTest(QPointF(200, 160)));
        QVERIFY(bar.labelRect().isEmpty());
        QCOMPARE(bar.length(), 100.0);
        // The label stands centred above the bar, its text the length in units.
        bar.selected = false;
        const QRect painted = paintedArea(&bar);
        // The ticks end at 138, so paint above 130 can only come from the label.
        QVERIFY(painted.top() < 130);
        QVERIFY(std::abs((painted.left() + painted.right()) / 2 - 200) <= 2);
    }

    // A bar placed through the manager keeps its length in units when the
    // calibration changes; whole numbers of units show no decimals.
    void scaleBarUnits_data()
    {
        // The resolution is in pixels per metre: 100 micrometres at 2.5e6 are 100 * 1e-6 * 2.5e6 =
        // 250 pixels.
        QTest::addColumn<double>("resolution");
        QTest::addColumn<double>("length");
        QTest::addColumn<double>("pixels");
        QTest::addColumn<QString>("label");
        QTest::newRow("100 um at 250 px") << 2.5e6 << 100.0 << 250.0 << QStringLiteral("100");
        QTest::newRow("100 um, factor not exact in binary")
            << 3e6 << 100.0 << 300.0 << QStringLiteral("100");
        QTest::newRow("half a micrometre") << 2.5e6 << 0.5 << 1.25 << QStringLiteral("0.50");
        QTest::newRow("7.5 um") << 2e6 << 7.5 << 15.0 << QStringLiteral("7.50");
    }
    void scaleBarUnits()
    {
        QFETCH(double, resolution);
        QFETCH(double, length);
        QFETCH(double, pixels);
        QFETCH(QString, label);
        measureContext.resolution = resolution;
        measureContext.unit = UnitUm;
        KvMeasureManager m;
        m.addScaleBar(float(length), UnitUm);
        KvScaleBar *bar = barOf(m);
        QVERIFY(bar);
        QVERIFY(std::fabs(bar->length() - pixels) < 1e-3);
        QCOMPARE(bar->points.first(), QPointF(200, 150));
        const QString um = QString::fromUtf8("\xc2\xb5m ");
        QCOMPARE(bar->labelLine(KindLength, 0), label + um);
        // Twice the resolution makes the bar twice as long in pixels, 250 becoming 500 in the
        // first row, while the label must still read 100. Bars already placed take the new value
        // through rescaleScaleBars().
        measureContext.resolution = resolution * 2;
        m.rescaleScaleBars();
        QVERIFY(std::fabs(bar->length() - 2 * pixels) < 1e-3);
        QCOMPARE(bar->labelLine(KindLength, 0), label + um);
        // A copy keeps its length and factor, so it too follows the next change.
        std::unique_ptr<KvShape> copy(bar->clone());
        auto *copied = dynamic_cast<KvScaleBar *>(copy.get());
        QCOMPARE(copied->barUnitFactor(), bar->barUnitFactor());
        QCOMPARE(copied->length(), bar->length());
    }

    void calibrationTicks_data()
    {
        // Each end has a tick of 30 pixels to either side, at right angles to the line. For the
        // diagonal the direction is (30, 40) / 50 = (0.6, 0.8), the offset 30 * (0.8, -0.6) = (24,
        // -18), and the first end gives (-24, 18) and (24, -18).
        QTest::addColumn<QPointF>("p0");
        QTest::addColumn<QPointF>("p1");
        QTest::addColumn<QList<QPointF>>("ticks");
        QTest::newRow("vertical line, horizontal ticks")
            << QPointF(100, 40) << QPointF(100, 170)
            << QList<QPointF>{{70, 40}, {130, 40}, {70, 170}, {130, 170}};
        QTest::newRow("horizontal line, vertical ticks")
            << QPointF(40, 100) << QPointF(170, 100)
            << QList<QPointF>{{40, 130}, {40, 70}, {170, 130}, {170, 70}};
        QTest::newRow("diagonal") << QPointF(0, 0) << QPointF(30, 40)
                                  << QList<QPointF>{{-24, 18}, {24, -18}, {6, 58}, {54, 22}};
    }
    void calibrationTicks()
    {
        QFETCH(QPointF, p0);
        QFETCH(QPointF, p1);
        QFETCH(QList<QPointF>, ticks);
        ShapePtr c = shapeOf(ShapeCalibration, {p0, p1});
        QCOMPARE(c->decorationPoints.size(), 4);
        // Compared index by index, so the order counts too: the two points of the first end come
        // before those of the second.
        for (int i = 0; i < 4; ++i)
            QVERIFY2(std::hypot(c->decorationPoints.at(i).x() - ticks.at(i).x(),
                                c->decorationPoints.at(i).y() - ticks.at(i).y()) < 1e-9,
                     qPrintable(QString::number(i)));
        QVERIFY(c->hitTest(ticks.at(1)));
    }

    // The calibration line measures in pixels whatever unit is in force.
    void calibrationLength()
    {
        // With these settings 123.456 pixels would be 0.123456 mm, so a length that was converted
        // could not pass.
        measureContext.resolution = 1e6;
        measureContext.unit = UnitMm;
        ShapePtr c = shapeOf(ShapeCalibration, {{40, 100}, {163.456, 100}});
        QVERIFY(std::fabs(c->length() - 123.456) < 1e-9);
        QCOMPARE(c->labelAnchor(), QPointF(101.728, 100));
        QVERIFY(c->labelRect().isEmpty());
        c->selected = false;
        QVERIFY(paintedArea(c.get()).top() < 75); // the label above the ticks
        // Through the manager's calibration mode: its length reaches the dialog.
        measureContext.hasView = true;
        measureContext.viewCenter = QPointF(200, 150);
        measureContext.visibleImageWidth = 400;
        KvMeasureManager m;
        // The spy is connected before the mode is switched on, so a signal sent by either the
        // switch or the paint is counted, and the two together must send just one.
        QSignalSpy lengths(&m, &KvMeasureManager::calibrationLengthChanged);
        m.setCalibrationMode(true);
        QImage img(400, 300, QImage::Format_ARGB32_Premultiplied);
        QPainter p(&img);
        m.paint(&p);
        QCOMPARE(lengths.size(), 1);
        // The length is three fifths of the visible image width: 0.6 * 400 = 240.
        QCOMPARE(lengths.first().first().toDouble(), 240.0);
    }
};

QTEST_MAIN(TestShapeAnnotations)
#include "tst_shapeannotations.moc"
