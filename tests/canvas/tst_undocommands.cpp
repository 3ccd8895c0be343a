/*
 * Drives KvMeasureManager by simulated clicks, drags and direct calls, then steps its undo stack
 * and checks shapes, messages and ownership. Round trips compare text snapshots from stateOf()
 * taken before and after an operation. Message tests attach a signal spy to postMeasureMsg after
 * the setup and compare the exact sequence. Ownership tests swap in a shape factory whose products
 * are counted. The measure context and the factory are shared between tests, so init() calls
 * resetMeasureFixture() ahead of each one.
 */
#include "canvas/kvcommand.h"
#include "canvas/measureunits.h"
#include "canvas/shapes/kvlineshapes.h"
#include "support/measurefixtures.h"

#include <QUndoStack>
#include <QtTest>

using Msgs = QList<QPair<int, int>>;

namespace {

// The expected form of one posted message. The default -1 fits messages that name no row; a
// removal of the whole list carries -1 too.
QPair<int, int> msg(int kind, int v = -1)
{
    return qMakePair(kind, v);
}

// Counts live shapes, so that ownership faults show as leaks or double deletes.
class CountedShape : public FakePolyShape
{
public:
    explicit CountedShape(int type) : FakePolyShape(type) { ++live; }
    ~CountedShape() override { --live; }
    // Goes through the counting copy constructor, so clones made by cloneShapes() enter the count
    // as well.
    KvShape *clone() const override { return new CountedShape(*this); }
    static int live;

protected:
    // The implicit copy constructor would not raise the count, while the destructor would still
    // lower it, and live would end below zero.
    CountedShape(const CountedShape &o) : FakePolyShape(o) { ++live; }
};
int CountedShape::live = 0;

QString pt(QPointF p)
{
    return QStringLiteral("(%1,%2)").arg(p.x()).arg(p.y());
}

// Everything about the shapes of a manager that an undo step may change.
QString stateOf(const KvMeasureManager &m)
{
    // One line per shape in list order, so a shape restored at the wrong row shows up as a
    // difference. Selection and current shape are left out: an undo may change them without
    // failing a round trip.
    QStringList out;
    for (const KvShape *s : m.shapes()) {
        QStringList pts;
        for (const QPointF &p : s->points)
            pts << pt(p);
        // The "d" keeps decoration points apart from control points in the joined text.
        for (const QPointF &p : s->decorationPoints)
            pts << QStringLiteral("d") + pt(p);
        // Each arg() fills the lowest numbered marker left, so the calls must stay in the order of
        // the numbers. A property missing here is one whose undo the round trips do not check.
        out << QStringLiteral("%1 t%2 [%3] off%4 v%5 l%6 w%7 s%8 %9 %10 '%11' b%12")
                   .arg(s->name)
                   .arg(s->type)
                   .arg(pts.join(QLatin1Char(' ')))
                   .arg(pt(s->labelOffset))
                   .arg(s->visible)
                   .arg(s->locked)
                   .arg(s->penWidth)
                   .arg(s->penStyle)
                   .arg(s->penColor.name())
                   .arg(s->labelColor.name())
                   .arg(s->text())
                   .arg(s->shownBits);
    }
    return out.join(QLatin1Char('\n'));
}

// Horizontal line L1, vertical line L2, arrow Ao1 and free line L3.
void addLines(KvMeasureManager &m)
{
    // These become rows 0 to 3. The coordinates are relied on elsewhere: (80,40) lies on the
    // horizontal line, (200,80) and (200,120) on the vertical one, and (290,230) is the middle of
    // the free line.
    const int tools[] = {ActHLine, ActVLine, ActArrow, ActArbLine};
    const QPointF from[] = {{20, 40}, {200, 30}, {40, 120}, {250, 200}};
    const QPointF to[] = {{150, 40}, {200, 140}, {160, 180}, {330, 260}};
    for (int i = 0; i < 4; ++i) {
        m.setTool(tools[i]);
        clickAt(m, from[i]);
        clickAt(m, to[i]);
    }
    // With a drawing tool still set, the clicks that follow would place points instead of
    // selecting.
    m.setTool(ActSelect);
}

// The operations run() can perform. They travel through the test table as int and are switched on
// there.
enum Op
{
    DragHLine,
    DragVLine,
    DragTwoSelected,
    HandleVLine,
    LabelDrag,
    NudgeLeft,
    NudgeDown,
    ApplyInfo,
    RemoveSelected,
    RemoveAll,
    AddByTool
};

// Performs one operation on the lines from addLines(). Each case has to come to the number of undo
// steps given in roundTrip_data(), also when it touches several shapes or properties.
void run(KvMeasureManager &m, int op)
{
    switch (op) {
    case DragHLine:
        // Moves by (7,55), so mostly across the line's own direction; the vertical line below is
        // moved by (51,5) for the same reason.
        dragFromTo(m, QPointF(80, 40), QPointF(87, 95));
        break;
    case DragVLine:
        dragFromTo(m, QPointF(200, 120), QPointF(251, 125));
        break;
    case DragTwoSelected:
        clickAt(m, QPointF(80, 40));
        // Ctrl adds the second line to the selection. The drag then starts on that line, and both
        // must move within a single step.
        clickAt(m, QPointF(200, 120), Qt::ControlModifier);
        dragFromTo(m, QPointF(200, 120), QPointF(207, 115));
        break;
    case HandleVLine:
        clickAt(m, QPointF(200, 80));
        // The drag starts at the line's end point (200,140), which must be taken as a handle, so
        // the handle positions are brought up to date first.
        m.current()->updateHandles();
        dragFromTo(m, QPointF(200, 140), QPointF(230, 170));
        break;
    case LabelDrag: {
        clickAt(m, QPointF(80, 40));
        // Where the label lies depends on its text and font, so the grab point is asked from the
        // shape instead of being written as a number.
        const QPointF grab = m.current()->cachedLabelRect().center();
        dragFromTo(m, grab, grab + QPointF(7, 5));
        break;
    }
    case NudgeLeft:
        clickAt(m, QPointF(200, 80));
        // The arguments are direction and distance: 1 is left, 3 up and 4 down. This line is
        // vertical and the one below horizontal, so both are pushed sideways.
        m.nudgeSelectedShapes(1, 3);
        break;
    case NudgeDown:
        clickAt(m, QPointF(80, 40));
        m.nudgeSelectedShapes(4, 7);
        break;
    case ApplyInfo: {
        ShapeInfo info;
        // Starting from the shape's present values keeps the fields not set below as they are.
        m.shapes().at(0)->toShapeInfo(0, &info);
        info.name = QStringLiteral("edge");
        info.penColor = QColor(1, 2, 3);
        info.labelColor = QColor(4, 5, 6);
        info.penWidth = 4;
        info.penStyle = 2;
        info.visible = false;
        info.locked = true;
        info.start = QPointF(30, 50);
        // The end has another y than the start although the line is horizontal, so the constraint
        // has to act in undo and redo too.
        info.end = QPointF(170, 90);
        m.applyShapeInfo(info);
        break;
    }
    case RemoveSelected:
        clickAt(m, QPointF(80, 40));
        // Rows 0 and 3 are not neighbours, so undo must put each back at its own place.
        clickAt(m, QPointF(290, 230), Qt::ControlModifier);
        m.removeSelectedShapes();
        break;
    case RemoveAll:
        m.removeAllShapes();
        break;
    case AddByTool:
        m.setTool(ActArrow);
        clickAt(m, QPointF(300, 20));
        clickAt(m, QPointF(350, 90));
        m.setTool(ActSelect);
        break;
    }
}

} // namespace

// Each test builds its own KvMeasureManager and so starts with its own undo stack. Most draw their
// shapes by tool, which already records steps; counts and indexes are therefore compared with a
// value taken after the setup.
class TestUndoCommands : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        resetMeasureFixture();
        // Starts the count at zero whatever an earlier test left behind.
        CountedShape::live = 0;
    }

    // Undo gives back exactly the state before, redo exactly the state after, also
    // for lines whose points are constrained.
    void roundTrip_data()
    {
        QTest::addColumn<int>("op");
        QTest::addColumn<int>("steps");
        QTest::newRow("drag horizontal line down") << int(DragHLine) << 1;
        QTest::newRow("drag vertical line sideways") << int(DragVLine) << 1;
        QTest::newRow("drag two selected") << int(DragTwoSelected) << 1;
        QTest::newRow("handle of vertical line") << int(HandleVLine) << 1;
        QTest::newRow("label drag") << int(LabelDrag) << 1;
        QTest::newRow("nudge left") << int(NudgeLeft) << 1;
        QTest::newRow("nudge down") << int(NudgeDown) << 1;
        QTest::newRow("table edit") << int(ApplyInfo) << 1;
        QTest::newRow("remove selected") << int(RemoveSelected) << 1;
        QTest::newRow("remove all") << int(RemoveAll) << 1;
        QTest::newRow("add by tool") << int(AddByTool) << 1;
    }
    void roundTrip()
    {
        QFETCH(int, op);
        QFETCH(int, steps);
        KvMeasureManager m;
        addLines(m);
        // Drawing the four lines has already moved the index, so only the difference counts.
        const int base = m.undoStack()->index();
        const QString before = stateOf(m);
        run(m, op);
        const QString after = stateOf(m);
        // A click that missed its shape would change nothing, and the round trip would then pass
        // without testing anything.
        QVERIFY(before != after);
        QCOMPARE(m.undoStack()->index() - base, steps);
        for (int i = 0; i < steps; ++i)
            m.undoStack()->undo();
        QCOMPARE(stateOf(m), before);
        for (int i = 0; i < steps; ++i)
            m.undoStack()->redo();
        QCOMPARE(stateOf(m), after);
        // A second undo shows that redo left the command with the right state to go back to.
        m.undoStack()->undo();
        QCOMPARE(stateOf(m), before);
    }

    // After an undo the hit region is where the shape is, selected or not.
    void hitRegionAfterUndo()
    {
        KvMeasureManager m;
        addLines(m);
        KvShape *free = m.shapes().at(3);
        // Grabs the middle of the free line and moves it by (7,-50), so (297,180) is on the line
        // only while the drag is in force.
        dragFromTo(m, QPointF(290, 230), QPointF(297, 180));
        clickAt(m, QPointF(390, 10)); // deselects
        QVERIFY(!free->selected);
        QVERIFY(free->hitTest(QPointF(297, 180)));
        m.undoStack()->undo();
        QVERIFY(!free->hitTest(QPointF(297, 180)));
        QVERIFY(free->hitTest(QPointF(290, 230)));
        m.undoStack()->redo();
        QVERIFY(free->hitTest(QPointF(297, 180)));
    }

    void removeOnlyShapeMessages()
    {
        KvMeasureManager m;
        m.setTool(ActArbLine);
        clickAt(m, QPointF(10, 10));
        clickAt(m, QPointF(90, 60));
        KvShape *s = m.shapes().first();
        QSignalSpy spy(&m, &KvMeasureManager::postMeasureMsg);
        // The line just drawn is still selected, so it goes without being picked first.
        m.removeSelectedShapes();
        QCOMPARE(messagesOf(spy),
                 (Msgs{msg(MMsgRemoved, 0), msg(MMsgCurrentChanged), msg(MMsgChanged)}));
        spy.clear();
        m.undoStack()->undo();
        QCOMPARE(messagesOf(spy), (Msgs{msg(MMsgCurrentChanged), msg(MMsgInserted, 0)}));
        // Compares pointers: undo must bring back the same object, not a copy, since later
        // commands may refer to it.
        QCOMPARE(m.shapes().first(), s);
        QCOMPARE(s->name, QStringLiteral("L1"));
    }

    void removeRowsOneAndThree()
    {
        KvMeasureManager m;
        m.setTool(ActArbLine);
        for (int i = 0; i < 5; ++i) {
            clickAt(m, QPointF(10, 10 + 40 * i));
            clickAt(m, QPointF(90, 10 + 40 * i));
        }
        const QList<KvShape *> all = m.shapes();
        m.selectShapeAtRow(1, false);
        // The second argument true extends the selection; false, as above, replaces it.
        m.selectShapeAtRow(3, true);
        QSignalSpy spy(&m, &KvMeasureManager::postMeasureMsg);
        m.removeSelectedShapes();
        QCOMPARE(m.shapes(), (QList<KvShape *>{all[0], all[2], all[4]}));
        // Rows are removed from the highest down, so each number is valid when its message
        // arrives. Had row 1 gone first, the old row 3 would by then be row 2.
        QCOMPARE(messagesOf(spy), (Msgs{msg(MMsgRemoved, 3), msg(MMsgRemoved, 1),
                                        msg(MMsgCurrentChanged), msg(MMsgChanged)}));
        spy.clear();
        m.undoStack()->undo();
        QCOMPARE(m.shapes(), all);
        // Undo inserts in rising order for the same reason: row 3 is the right place only once row
        // 1 is back.
        QCOMPARE(messagesOf(spy), (Msgs{msg(MMsgCurrentChanged), msg(MMsgInserted, 1),
                                        msg(MMsgCurrentChanged), msg(MMsgInserted, 3)}));
        // Nothing selected: an empty step that changes nothing.
        m.deselectAll();
        spy.clear();
        const QString before = stateOf(m);
        m.removeSelectedShapes();
        QCOMPARE(stateOf(m), before);
        QCOMPARE(messagesOf(spy), Msgs{});
    }

    void removeAllAndUndo()
    {
        KvMeasureManager m;
        addLines(m);
        const QList<KvShape *> all = m.shapes();
        QSignalSpy spy(&m, &KvMeasureManager::postMeasureMsg);
        m.removeAllShapes();
        // One message with row -1 stands for the whole list, whereas the undo below reports each
        // row that returns.
        QCOMPARE(messagesOf(spy),
                 (Msgs{msg(MMsgCurrentChanged), msg(MMsgRemoved, -1), msg(MMsgChanged)}));
        spy.clear();
        m.undoStack()->undo();
        QCOMPARE(m.shapes(), all);
        QCOMPARE(m.current(), all.last());
        QCOMPARE(messagesOf(spy),
                 (Msgs{msg(MMsgInserted, 0), msg(MMsgInserted, 1), msg(MMsgInserted, 2),
                       msg(MMsgInserted, 3), msg(MMsgCurrentChanged)}));
        KvMeasureManager empty;
        empty.removeAllShapes();
        // Clearing an empty list leaves no step to undo.
        QCOMPARE(empty.undoStack()->count(), 0);
    }

    void tableEditIsOneStep()
    {
        KvMeasureManager m;
        addLines(m);
        KvShape *s = m.shapes().at(1);
        ShapeInfo info;
        s->toShapeInfo(1, &info);
        info.name = QStringLiteral("gap");
        info.penColor = QColor(7, 5, 3);
        QSignalSpy spy(&m, &KvMeasureManager::postMeasureMsg);
        const int index = m.undoStack()->index();
        m.applyShapeInfo(info);
        QCOMPARE(m.current(), s);
        // Several commands run, yet they are wrapped in one macro, so a single undo takes back the
        // whole edit.
        QCOMPARE(m.undoStack()->index(), index + 1);
        QCOMPARE(s->name, QStringLiteral("gap"));
        // Current first, then one change per command (name, colour, points).
        QCOMPARE(messagesOf(spy), (Msgs{msg(MMsgCurrentChanged), msg(MMsgChanged), msg(MMsgChanged),
                                        msg(MMsgChanged)}));
        m.undoStack()->undo();
        QCOMPARE(s->name, QStringLiteral("L2"));
        QCOMPARE(s->penColor, QColor("deeppink"));
        // Only the shown bits: set at once, one point command in the macro.
        s->toShapeInfo(1, &info);
        // info was read again after the undo. The old copy still held the new name and colour, and
        // these would add their own commands to the macro.
        info.shownBits = 0;
        m.applyShapeInfo(info);
        QCOMPARE(s->shownBits, 0);
        // index() points past the last command done, so the macro just pushed is one below it.
        QCOMPARE(m.undoStack()->command(m.undoStack()->index() - 1)->childCount(), 1);
        // A row outside the list changes nothing.
        info.row = 9;
        const int count = m.undoStack()->count();
        m.applyShapeInfo(info);
        QCOMPARE(m.undoStack()->count(), count);
    }

    // Table values are in the unit in force; a horizontal line keeps its y.
    void tableEditCalibrated()
    {
        // 2000 pixels per metre make 2 pixels per millimetre.
        measureContext.resolution = 2000;
        measureContext.unit = UnitMm;
        KvMeasureManager m;
        addLines(m);
        KvShape *h = m.shapes().at(0);
        ShapeInfo info;
        h->toShapeInfo(0, &info);
        info.start = QPointF(5, 10);
        info.end = QPointF(60, 33);
        m.applyShapeInfo(info);
        // The x values 5 and 60 mm become 10 and 120 pixels. The y values would give 20 and 66,
        // but the line stays at 40.
        QCOMPARE(h->points, (QList<QPointF>{QPointF(10, 40), QPointF(120, 40)}));
        // With start and end both null the centre decides: (50,25) mm is (100,50) pixels. Here the
        // line moves as a whole, so its y does change.
        info.start = info.end = QPointF();
        info.center = QPointF(50, 25);
        m.applyShapeInfo(info);
        QCOMPARE(h->center(), QPointF(100, 50));
        m.undoStack()->undo();
        m.undoStack()->undo();
        QCOMPARE(h->points, (QList<QPointF>{QPointF(20, 40), QPointF(150, 40)}));
    }

    void nudge()
    {
        KvMeasureManager m;
        addLines(m);
        m.deselectAll();
        const int count = m.undoStack()->count();
        m.nudgeSelectedShapes(2, 1);
        QCOMPARE(m.undoStack()->count(), count);
        m.selectShapeAtRow(0, false);
        // Directions 0 and 5 lie outside the range 1 to 4, so neither call records a step even
        // with a shape selected.
        m.nudgeSelectedShapes(0, 1);
        m.nudgeSelectedShapes(5, 1);
        QCOMPARE(m.undoStack()->count(), count);
        m.nudgeSelectedShapes(3, 2);
        // Direction 3 is up and y grows downwards: 40 - 2 = 38.
        QCOMPARE(m.shapes().first()->controlPoint(0), QPointF(20, 38));
        QCOMPARE(m.undoStack()->count(), count + 1);
    }

    void lowLevelMessages()
    {
        KvMeasureManager m;
        addLines(m);
        KvShape *s = m.shapes().first();
        QSignalSpy spy(&m, &KvMeasureManager::postMeasureMsg);
        // Setting the value a shape already has must post nothing, or listeners would be told of
        // changes that did not happen.
        m.setPenStyle(s, s->penStyle);
        m.setText(s, s->text());
        m.setControlPoint(s, 0, s->controlPoint(0));
        QCOMPARE(spy.count(), 0);
        m.setPenStyle(nullptr, 3);
        m.setPoints(nullptr, {});
        m.insertShape(nullptr, 0);
        QCOMPARE(spy.count(), 0);
        // Two point commands in a row stay two steps.
        const int count = m.undoStack()->count();
        s->savePoints();
        // The points are saved just before each push so that undo can return to them. Both new
        // points share one y because this line is horizontal.
        m.undoStack()->push(new SetPtsCommand(&m, s, {QPointF(1, 1), QPointF(2, 1)}));
        s->savePoints();
        m.undoStack()->push(new SetPtsCommand(&m, s, {QPointF(3, 1), QPointF(4, 1)}));
        // The commands must not merge although they concern the same shape; undo has to stop at
        // the points in between.
        QCOMPARE(m.undoStack()->count(), count + 2);
        m.undoStack()->undo();
        QCOMPARE(s->points, (QList<QPointF>{QPointF(1, 1), QPointF(2, 1)}));
    }

    void names()
    {
        KvMeasureManager m;
        m.setTool(ActRect);
        for (int i = 0; i < 2; ++i) {
            clickAt(m, QPointF(10 + 50 * i, 10));
            clickAt(m, QPointF(40 + 50 * i, 40));
        }
        m.setTool(ActHLine);
        clickAt(m, QPointF(10, 100));
        clickAt(m, QPointF(90, 100));
        m.setTool(ActCircle);
        clickAt(m, QPointF(200, 200));
        clickAt(m, QPointF(220, 200));
        QStringList got;
        for (KvShape *s : m.shapes())
            got << s->name;
        // Numbers run separately for each letter: the line drawn after two rectangles is L1, not
        // L3.
        QCOMPARE(got, (QStringList{"R1", "R2", "L1", "C1"}));
        // Names are not kept unique: after R1 goes the next rectangle is R2 again.
        m.selectShapeAtRow(0, false);
        m.removeSelectedShapes();
        m.setTool(ActRect);
        clickAt(m, QPointF(300, 10));
        clickAt(m, QPointF(330, 40));
        QCOMPARE(m.shapes().last()->name, QStringLiteral("R2"));
        // A name set to an empty text stays empty.
        KvShape *blank = fixtureShape(ShapeRect);
        blank->name = QLatin1String("");
        m.insertShape(blank, -1);
        QVERIFY(blank->name.isEmpty() && !blank->name.isNull());
    }

    void scaleBars()
    {
        KvMeasureManager m;
        // 1e6 pixels per metre are 1000 pixels per millimetre, hence the length of 1000 for a 1 mm
        // bar.
        measureContext.resolution = 1e6;
        m.addScaleBar(1.0f, UnitMm);
        auto *bar = dynamic_cast<KvScaleLength *>(m.shapes().last());
        QVERIFY(bar);
        QCOMPARE(bar->barLength(), 1000.0);
        QCOMPARE(m.shapes().last()->controlPoint(0), QPointF(200, 150));
        m.addScaleBar(100.0f, UnitUm);
        auto *um = dynamic_cast<KvScaleLength *>(m.shapes().last());
        QCOMPARE(um->barLength(), 100.0);
        measureContext.resolution = 2e6;
        measureContext.unit = UnitUm;
        m.rescaleScaleBars();
        // At 2e6 pixels per metre a micrometre takes 2 pixels, so the 100 um bar grows from 100 to
        // 200.
        QCOMPARE(um->barLength(), 200.0);
        // Pixel length times factor is the real length in the bar's own unit. It stays 1 mm,
        // although the unit in force is now micrometres.
        QCOMPARE(bar->barLength() * bar->barUnitFactor(), 1000.0 * 0.001);
        // A bar without a factor keeps its pixel length and takes the one in force.
        auto *loose = new FakeScaleBar;
        loose->setBar(300, 0);
        m.insertShape(loose, -1);
        m.rescaleScaleBars();
        QCOMPARE(loose->barLength(), 300.0);
        // One micrometre over 2 pixels gives 0.5 per pixel.
        QCOMPARE(loose->barUnitFactor(), 0.5);
        // Not positive: nothing placed.
        const int count = m.shapeCount();
        m.addScaleBar(0.0f, UnitUm);
        QCOMPARE(m.shapeCount(), count);
        // Without a calibration the factor is 1.
        measureContext.resolution = 0;
        m.addScaleBar(50.0f, UnitMm);
        QCOMPARE(dynamic_cast<KvScaleLength *>(m.shapes().last())->barLength(), 50.0);
    }

    // Shapes belong to the list or to the command that holds them out of it:
    // nothing leaks and nothing is deleted twice.
    void ownership()
    {
        // Shapes drawn by tool come from this factory, so from here on live counts them too.
        KvMeasureManager::setShapeFactory([](int t) { return new CountedShape(t); });
        {
            KvMeasureManager m;
            m.setTool(ActRect);
            clickAt(m, QPointF(10, 10));
            clickAt(m, QPointF(50, 50));
            QCOMPARE(CountedShape::live, 1);
            m.undoStack()->undo();
            QCOMPARE(CountedShape::live, 1); // held by the undone add, may come back
            clickAt(m, QPointF(100, 100));   // a new step drops the undone add
            clickAt(m, QPointF(150, 150));
            QCOMPARE(CountedShape::live, 1);
            clickAt(m, QPointF(200, 10));
            clickAt(m, QPointF(250, 50));
            m.selectShapeAtRow(0, false);
            m.removeSelectedShapes();
            // One shape is in the list and the other is held by the remove command.
            QCOMPARE(CountedShape::live, 2);
            m.clearShapesAndHistory();
            QCOMPARE(m.shapeCount(), 0);
            QCOMPARE(CountedShape::live, 0);

            clickAt(m, QPointF(10, 10));
            clickAt(m, QPointF(50, 50));
            m.removeAllShapes();
            m.undoStack()->undo();
            // Deletes the shape while the add and remove commands are still on the stack; they
            // must let go of it, or the redo below would use a deleted object.
            m.deleteAllShapes();
            QCOMPARE(CountedShape::live, 0);
            m.undoStack()->redo(); // refers to nothing any more
            m.undoStack()->clear();
            QCOMPARE(CountedShape::live, 0);

            clickAt(m, QPointF(10, 10));
            clickAt(m, QPointF(50, 50));
            clickAt(m, QPointF(100, 100));
            clickAt(m, QPointF(150, 150));
            m.selectShapeAtRow(1, false);
            m.removeSelectedShapes();
            // Leaves the block with one shape in the list and one held by a command, so the
            // manager's destruction has to free both kinds.
            QCOMPARE(CountedShape::live, 2);
        }
        QCOMPARE(CountedShape::live, 0);

        {
            KvMeasureManager m;
            QList<KvShape *> restored{new CountedShape(ShapeRect), new CountedShape(ShapeRect)};
            m.setShapes(restored);
            m.setShapes({new CountedShape(ShapeRect)});
            // setShapes() takes ownership and deletes what was there: two shapes, then a third,
            // minus the first two.
            QCOMPARE(CountedShape::live, 1);
            QList<KvShape *> copies;
            m.cloneShapes(copies);
            QCOMPARE(CountedShape::live, 2);
            // The clones belong to the caller; the manager would not free them.
            qDeleteAll(copies);
        }
        QCOMPARE(CountedShape::live, 0);
    }

    // A handle drag of the calibration line records a step; ending calibration
    // deletes the line, and that step must not touch it afterwards.
    void calibrationLineStepDetached()
    {
        KvMeasureManager::setShapeFactory([](int t) { return new CountedShape(t); });
        // With this centre and width the right end of the calibration line is expected at
        // (290,150), where the drag below grips it.
        measureContext.viewCenter = QPointF(200, 150);
        measureContext.visibleImageWidth = 300;
        KvMeasureManager m;
        m.setCalibrationMode(true);
        KvShape *c = m.calibration();
        c->updateHandles();
        dragFromTo(m, QPointF(290, 150), QPointF(310, 170));
        QCOMPARE(c->controlPoint(1), QPointF(310, 170));
        QCOMPARE(m.undoStack()->count(), 1);
        m.setCalibrationMode(false);
        QCOMPARE(CountedShape::live, 0);
        QSignalSpy spy(&m, &KvMeasureManager::postMeasureMsg);
        m.undoStack()->undo();
        m.undoStack()->redo();
        // The step is still on the stack, but as its shape is gone, undo and redo must pass
        // without a message.
        QCOMPARE(spy.count(), 0);
        // A second calibration replaces the first line instead of losing it.
        m.setCalibrationMode(true);
        m.setCalibrationMode(true);
        QCOMPARE(CountedShape::live, 1);
    }

    // The label offset restored by undo is the one of the label that moved: here
    // a Ctrl press on the calibration line, lying over the current shape's label.
    void labelUndoRestoresDraggedShape()
    {
        KvMeasureManager m;
        addLines(m);
        KvShape *h = m.shapes().at(0);
        // An offset other than zero tells restoring the old value apart from resetting it.
        h->labelOffset = QPointF(3, 4);
        m.selectShapeAtRow(0, false);
        const QPointF grab = h->cachedLabelRect().center();
        // Centres the calibration line on the label, so that both lie under the press.
        measureContext.viewCenter = grab;
        measureContext.visibleImageWidth = 100;
        m.setCalibrationMode(true);
        m.selectShapeAtRow(0, false);
        // Checks the premise: the press hits the calibration line, while the current shape is the
        // horizontal line.
        QCOMPARE(m.shapeAt(grab), m.calibration());
        dragFromTo(m, grab, grab + QPointF(5, 7), Qt::ControlModifier);
        QCOMPARE(m.current(), h);
        // The drag of (5,7) is added to (3,4) on the current shape's label, not on the shape that
        // was hit.
        QCOMPARE(h->labelOffset, QPointF(8, 11));
        m.undoStack()->undo();
        QCOMPARE(h->labelOffset, QPointF(3, 4));
    }
};

// The macro supplies main() with an application object, and the generated moc source is included
// because the test class is declared in a source file.
QTEST_MAIN(TestUndoCommands)
#include "tst_undocommands.moc"
