#include "canvas/shapes/kvcrosslines.h"
#include "support/shapetestkit.h"

#include <QtTest>

class TestShapeCrossLines : public QObject
{
    Q_OBJECT
private slots:
    void init() { resetMeasureFixture(); }

    void hits_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QPointF>("probe");
        QTest::addColumn<bool>("hit");
        QTest::newRow("3 below") << int(ShapeCrossHLine) << QPointF(100, 53) << true;
        // A distance of 4 still hits, while 5 in the next row misses.
        QTest::newRow("4 above") << int(ShapeCrossHLine) << QPointF(100, 46) << true;
        QTest::newRow("5 below") << int(ShapeCrossHLine) << QPointF(100, 55) << false;
        QTest::newRow("past the end") << int(ShapeCrossHLine) << QPointF(201, 50) << false;
        QTest::newRow("vertical, 4 left") << int(ShapeCrossVLine) << QPointF(46, 100) << true;
        QTest::newRow("vertical, 6 right") << int(ShapeCrossVLine) << QPointF(56, 100) << false;
    }
    void hits()
    {
        QFETCH(int, type);
        QFETCH(QPointF, probe);
        QFETCH(bool, hit);
        const bool h = type == ShapeCrossHLine;
        ShapePtr s = shapeOf(type, h ? QList<QPointF>{{0, 50}, {200, 50}}
                                     : QList<QPointF>{{50, 0}, {50, 200}});
        QCOMPARE(s->hitTest(probe), hit);
        // Three handles exist, yet a press on the middle one must not count as grabbing a point.
        QVERIFY(!s->hitHandle(h ? QPointF(100, 50) : QPointF(50, 100)));
        QCOMPARE(s->updateHandles().size(), 3);
        QCOMPARE(s->availableBits, 0);
        QVERIFY(s->labelRect().isEmpty());
        QCOMPARE(s->length(), -1.0);
        s->visible = false;
        QVERIFY(!s->hitTest(probe));
    }

    // They slide along one axis, without clamping, also past the image edge.
    void move()
    {
        ShapePtr h = shapeOf(ShapeCrossHLine, {{0, 50}, {200, 50}});
        // The x part of the delta is dropped, so y goes from 50 to 70 and the ends stay at 0 and
        // 200.
        h->move(QPointF(30, 20));
        QCOMPARE(h->points, QList<QPointF>({{0, 70}, {200, 70}}));
        QVERIFY(h->hitTest(QPointF(100, 71)));
        ShapePtr v = shapeOf(ShapeCrossVLine, {{50, 0}, {50, 200}});
        v->move(QPointF(370, 20));
        QCOMPARE(v->points, QList<QPointF>({{420, 0}, {420, 200}}));
    }

    // Copies keep them; saved images leave them out (see the record's tests).
    void cloned()
    {
        KvMeasureManager m;
        // release() gives up the test's ownership, since the manager takes a raw pointer.
        m.setShapes({shapeOf(ShapeCrossHLine, {{0, 50}, {200, 50}}).release()});
        const QList<KvShape *> copies = m.cloneShapes();
        QCOMPARE(copies.size(), 1);
        QCOMPARE(copies.first()->type, int(ShapeCrossHLine));
        QCOMPARE(copies.first()->points, m.shapes().first()->points);
        // The copies belong to the caller, so they are deleted here.
        qDeleteAll(copies);
    }
};

QTEST_MAIN(TestShapeCrossLines)
#include "tst_shapecrosslines.moc"
