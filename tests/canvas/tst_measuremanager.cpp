/*
 * Feeds a KvMeasureManager with simulated mouse presses, moves and releases and checks what comes
 * of them: the shape list, the current shape, the creation state, the undo stack and the messages
 * it posts. Each test builds its own manager, picks a tool with setTool, sends input in image
 * coordinates and compares the result. Tests of messages attach a signal spy, or clear it, just
 * before the step they look at, because earlier steps post messages too. The measure context, the
 * key flags and the dialog hooks are set outside a manager instance, so a test sets them before
 * the input that depends on them.
 */
#include "canvas/kvcommand.h"
#include "canvas/shapes/kvlineshapes.h"
#include "canvas/texteditdialog.h"
#include "support/measurefixtures.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QUndoStack>
#include <QtTest>

#include <memory>

using Msgs = QList<QPair<int, int>>;
// The alias is needed here: written out, the comma in QPair<int, int> would split the macro
// argument in two. For the same reason, braced lists with commas stand in extra parentheses inside
// QCOMPARE.
Q_DECLARE_METATYPE(Msgs)

namespace {
// Builds one expected entry to compare with messagesOf. The default -1 is what the tests expect
// for kinds without a row, while inserted and select-row messages give theirs.
QPair<int, int> msg(int kind, int v = -1)
{
    return qMakePair(kind, v);
}

// A shape drawn with the tool by a click at each point, without moves between; the
// tool stays. Returns the newest shape.
KvShape *clickShape(KvMeasureManager &m, int tool, const QList<QPointF> &clicks)
{
    // Setting the tool first also ends a shape still under construction, so the clicks start a new
    // one.
    m.setTool(tool);
    for (QPointF p : clicks)
        clickAt(m, p);
    // The pointer is borrowed, as the manager keeps the shape in its list. It is null when nothing
    // is left, and it is an older shape if the new one was dropped.
    return m.shapes().isEmpty() ? nullptr : m.shapes().last();
}
} // namespace

// Qt Test runs the private slots in the order they are declared. A slot with a matching _data slot
// runs once for each row, and QFETCH reads the row's columns by name and exact type, hence the
// int() casts on the enum values.
class TestMeasureManager : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls init before every test function and again before every data row, so the rows
    // of one table do not build on each other.
    void init() { resetMeasureFixture(); }

    // Each line tool: press, move, press makes one line whose end is the second press.
    void lineTools_data()
    {
        QTest::addColumn<int>("tool");
        QTest::addColumn<int>("type");
        QTest::addColumn<QPointF>("expectedEnd");
        // The presses are at (20, 30) and (140, 95). The horizontal line takes x = 140 from the
        // second and keeps y = 30 of the first, the vertical one keeps x = 20 and takes y = 95,
        // and the other two take the press as it is.
        QTest::newRow("horizontal") << int(ActHLine) << int(ShapeHLine) << QPointF(140, 30);
        QTest::newRow("vertical") << int(ActVLine) << int(ShapeVLine) << QPointF(20, 95);
        QTest::newRow("free") << int(ActArbLine) << int(ShapeArbLine) << QPointF(140, 95);
        QTest::newRow("arrow") << int(ActArrow) << int(ShapeArrow) << QPointF(140, 95);
    }
    void lineTools()
    {
        QFETCH(int, tool);
        QFETCH(int, type);
        QFETCH(QPointF, expectedEnd);
        KvMeasureManager m;
        m.setTool(tool);
        // Attached after setTool, so that only messages from the first press on are compared.
        QSignalSpy spy(&m, &KvMeasureManager::postMeasureMsg);
        pressAt(m, QPointF(20, 30));
        // The state is 1 while a shape is being built and 0 when idle; the scale bar and
        // calibration tools give 2.
        QCOMPARE(m.creationState(), 1);
        QCOMPARE(m.shapeCount(), 1);
        // First point, then the add command: inserted at row 0 and made current.
        QCOMPARE(messagesOf(spy),
                 (Msgs{msg(MMsgChanged), msg(MMsgCurrentChanged), msg(MMsgInserted, 0)}));
        m.onMouseMove(QPointF(90, 60));
        // The first move adds a second point that follows the mouse. Later moves must replace it
        // and not append, so the size stays at 2.
        QCOMPARE(m.current()->points.size(), 2);
        m.onMouseMove(QPointF(140, 95));
        QCOMPARE(m.current()->points.size(), 2);
        pressAt(m, QPointF(140, 95));
        QCOMPARE(m.creationState(), 0);
        QCOMPARE(m.placedPointCount(), 0);
        QCOMPARE(m.shapeCount(), 1);
        KvShape *s = m.shapes().first();
        QCOMPARE(s->type, type);
        QCOMPARE(s->controlPoint(0), QPointF(20, 30));
        QCOMPARE(s->controlPoint(1), expectedEnd);
        // The names count by prefix: the three plain line types share L, arrows use Ao.
        QCOMPARE(s->name, type == ShapeArrow ? QStringLiteral("Ao1") : QStringLiteral("L1"));
        // The add step was pushed at the first press; later moves and the closing press add none,
        // so one undo takes the whole line away.
        QCOMPARE(m.undoStack()->count(), 1);
        QCOMPARE(m.currentTool(), tool);
        // The next press starts a second line of the same tool.
        pressAt(m, QPointF(50, 50));
        QCOMPARE(m.shapeCount(), 2);
        QCOMPARE(m.shapes().last()->name,
                 type == ShapeArrow ? QStringLiteral("Ao2") : QStringLiteral("L2"));
    }

    // Presses until creation ends, by tool (stand-in shapes for the other types).
    void pointCounts_data()
    {
        QTest::addColumn<int>("tool");
        // The number of presses is also the number of points the finished shape must hold.
        QTest::addColumn<int>("presses");
        QTest::newRow("rect") << int(ActRect) << 2;
        QTest::newRow("angle") << int(ActAngle) << 3;
        QTest::newRow("4pt angle") << int(Act4PtAngle) << 4;
        QTest::newRow("parallel") << int(ActParallel) << 4;
        QTest::newRow("two parallels") << int(ActTwoParallels) << 8;
        QTest::newRow("3pt circle") << int(Act3PtCircle) << 3;
        QTest::newRow("annulus") << int(ActAnnulus) << 3;
        QTest::newRow("two circles") << int(ActTwoCircles) << 4;
        QTest::newRow("3pt two circles") << int(Act3PtTwoCircles) << 6;
        QTest::newRow("arc") << int(ActArc) << 3;
        QTest::newRow("perpendicular") << int(ActVertical) << 3;
        QTest::newRow("4pt perpendicular") << int(Act4PtVertical) << 4;
        QTest::newRow("point") << int(ActPoint) << 1;
    }
    void pointCounts()
    {
        QFETCH(int, tool);
        QFETCH(int, presses);
        KvMeasureManager m;
        m.setTool(tool);
        for (int i = 0; i < presses; ++i) {
            // Before the first press the manager is idle, so the state is checked only from the
            // second press on. A failure prints the index of the press about to be made, which
            // shows after how many presses the creation ended early.
            QVERIFY2(i == 0 || m.creationState() == 1, qPrintable(QString::number(i)));
            pressAt(m, QPointF(10 + 7 * i, 20 + 5 * i));
            // The move goes 3 right and 2 down of the press and leaves a floating point that the
            // next press must put at its own place: after the move to (13, 22) the second press
            // lands at (17, 25). The move after the last press must add nothing, which the size
            // check below proves.
            m.onMouseMove(QPointF(13 + 7 * i, 22 + 5 * i));
        }
        QCOMPARE(m.creationState(), 0);
        QCOMPARE(m.shapeCount(), 1);
        QCOMPARE(m.shapes().first()->points.size(), presses);
        // The last press placed the last point, as the shape keeps it (a constrained
        // point lands on its line).
        std::unique_ptr<KvShape> fed(fixtureShape(m.shapes().first()->type));
        // A bare shape of the same type gets the same positions in the same order, so its own
        // setPoint applies the same constraints. The expected value thus needs no geometry
        // repeated here.
        for (int i = 0; i < presses; ++i)
            fed->setPoint(i, QPointF(10 + 7 * i, 20 + 5 * i));
        QCOMPARE(m.shapes().first()->controlPoint(presses - 1), fed->points.last());
    }

    void rightClicks()
    {
        KvMeasureManager m;
        m.setTool(ActAngle);
        QSignalSpy spy(&m, &KvMeasureManager::postMeasureMsg);
        pressAt(m, QPointF(10, 10));
        m.onMouseMove(QPointF(40, 10));
        // Two of the three points an angle needs are now placed, so the creation is still open at
        // the right press.
        pressAt(m, QPointF(40, 10));
        // The half-made angle goes, the tool stays.
        pressAt(m, QPointF(40, 10), Qt::RightButton);
        QCOMPARE(m.shapeCount(), 0);
        QCOMPARE(m.currentTool(), int(ActAngle));
        QCOMPARE(m.creationState(), 0);
        // Drops the messages of the removal, so that the idle right click is compared alone.
        spy.clear();
        // Idle: back to the select tool.
        pressAt(m, QPointF(40, 10), Qt::RightButton);
        QCOMPARE(m.currentTool(), int(ActSelect));
        QCOMPARE(messagesOf(spy), (Msgs{msg(MMsgToolReset)}));
        // Unknown tools reset too.
        m.setTool(99);
        pressAt(m, QPointF(1, 1), Qt::RightButton);
        QCOMPARE(m.currentTool(), int(ActSelect));
    }

    // An undo while a line is being drawn ends the creation: the next moves must not
    // reach the shape that becomes current.
    void undoDuringCreation()
    {
        KvMeasureManager m;
        KvShape *done = clickShape(m, ActArbLine, {{10, 10}, {90, 60}});
        const QList<QPointF> before = done->points;
        // Starts a second line, whose add step now lies on top of the stack. The undo below
        // therefore takes out the half line and not the finished one.
        pressAt(m, QPointF(200, 200));
        QCOMPARE(m.creationState(), 1);
        m.undoStack()->undo();
        QCOMPARE(m.creationState(), 0);
        QCOMPARE(m.current(), done);
        m.onMouseMove(QPointF(250, 270));
        pressAt(m, QPointF(250, 270));
        QCOMPARE(done->points, before);
        // The press after the undo starts a fresh line, so the list holds the finished line and a
        // new one in state 1. Had the creation survived, the press would have gone to the older
        // line.
        QCOMPARE(m.shapeCount(), 2);
        QCOMPARE(m.creationState(), 1);
    }

    // A table row picked while a shape is being drawn: moves and presses still
    // go to the new shape, the picked one keeps its points.
    void rowPickedDuringCreation_data()
    {
        QTest::addColumn<int>("tool");
        QTest::newRow("line") << int(ActArbLine);
        QTest::newRow("polygon") << int(ActPolygon);
    }
    void rowPickedDuringCreation()
    {
        QFETCH(int, tool);
        KvMeasureManager m;
        KvShape *done = clickShape(m, ActArbLine, {{10, 10}, {90, 60}});
        const QList<QPointF> before = done->points;
        m.setTool(tool);
        pressAt(m, QPointF(200, 170));
        QCOMPARE(m.creationState(), 1);
        KvShape *drawn = m.shapes().last();
        // Makes sure that the press created a new shape; otherwise the checks below would compare
        // the line with itself.
        QVERIFY(drawn != done);
        // Makes the finished line at row 0 current, so current and the shape being drawn differ
        // from here on.
        m.selectShapeAtRow(0, false);
        m.onMouseMove(QPointF(250, 270));
        pressAt(m, QPointF(250, 270));
        QCOMPARE(done->points, before);
        // value() gives a default point if the second one is missing, so the comparison fails
        // where at() would stop the run with an assertion.
        QCOMPARE(drawn->points.value(1), QPointF(250, 270));
    }

    void polygon()
    {
        KvMeasureManager m;
        m.setTool(ActPolygon);
        pressAt(m, QPointF(10, 10));
        m.onMouseMove(QPointF(50, 10));
        pressAt(m, QPointF(50, 10));
        m.onMouseMove(QPointF(50, 70));
        pressAt(m, QPointF(50, 70), Qt::RightButton);
        QCOMPARE(m.shapeCount(), 1);
        // The corner at (50, 70) only followed the mouse and is dropped. The two clicked corners
        // stay as a shape after a right press, whereas a tool change drops a polygon of two.
        QCOMPARE(m.shapes().first()->points, (QList<QPointF>{QPointF(10, 10), QPointF(50, 10)}));
        QCOMPARE(m.currentTool(), int(ActPolygon));
        QCOMPARE(m.creationState(), 0);
    }

    // A right click where the last corner was clicked, without a move since, keeps
    // that corner: only a point that followed the mouse is dropped.
    void polygonFinishedAtItsLastCorner()
    {
        KvMeasureManager m;
        m.setTool(ActPolygon);
        const QList<QPointF> corners = {{10, 10}, {160, 10}, {160, 110}, {10, 110}};
        for (int i = 0; i < corners.size(); ++i) {
            // The move puts a floating corner where the click then fixes it. There is none before
            // the first corner because no shape exists yet, and none after the last, which is the
            // case under test.
            if (i > 0)
                m.onMouseMove(corners.at(i));
            clickAt(m, corners.at(i));
        }
        pressAt(m, corners.last(), Qt::RightButton);
        QCOMPARE(m.shapeCount(), 1);
        QCOMPARE(m.shapes().first()->points, corners);
        // The sides are 160 - 10 = 150 and 110 - 10 = 100, so the area is 15000. Losing the last
        // corner would leave a triangle of 7500.
        QCOMPARE(m.shapes().first()->area(), 15000.0);
        QCOMPARE(m.creationState(), 0);
        QCOMPARE(m.undoStack()->count(), 1);
    }

    // A tool change while a shape is half made ends its construction as a right
    // click would: the half shape goes by one undo step, the tool is the new one;
    // a polygon of three corners or more is finished instead.
    void toolChangeEndsConstruction_data()
    {
        QTest::addColumn<int>("tool");
        QTest::addColumn<int>("clicks");
        QTest::addColumn<int>("next");
        // The number of points the shape has after the tool change; 0 means that the shape is
        // gone.
        QTest::addColumn<int>("kept");
        QTest::newRow("line, to select") << int(ActArbLine) << 1 << int(ActSelect) << 0;
        QTest::newRow("3pt circle, to rect") << int(Act3PtCircle) << 2 << int(ActRect) << 0;
        QTest::newRow("two parallels, to scale bar")
            << int(ActTwoParallels) << 7 << int(ActScaleBar) << 0;
        QTest::newRow("text, to select") << int(ActText) << 1 << int(ActSelect) << 0;
        QTest::newRow("polygon of two, to line") << int(ActPolygon) << 2 << int(ActArbLine) << 0;
        QTest::newRow("polygon of three, to select") << int(ActPolygon) << 3 << int(ActSelect) << 3;
    }
    void toolChangeEndsConstruction()
    {
        QFETCH(int, tool);
        QFETCH(int, clicks);
        QFETCH(int, next);
        QFETCH(int, kept);
        KvMeasureManager m;
        KvShape *done = clickShape(m, ActArbLine, {{10, 10}, {90, 60}});
        // The index counts the steps applied. An undone step stays in the stack for redo, so
        // count() would not show that the half shape was undone.
        const int steps = m.undoStack()->index();
        m.setTool(tool);
        for (int i = 0; i < clicks; ++i) {
            // The y value alternates between 30 and 37, so the corners (20, 30), (33, 37) and (46,
            // 30) form a real triangle.
            m.onMouseMove(QPointF(20 + 13 * i, 30 + 7 * (i % 2)));
            clickAt(m, QPointF(20 + 13 * i, 30 + 7 * (i % 2)));
        }
        // Leaves a point that follows the mouse, which must not count as a corner: the polygon of
        // three has to end with three points, not four.
        m.onMouseMove(QPointF(200, 150));
        QCOMPARE(m.creationState(), 1);
        QCOMPARE(m.shapeCount(), 2);
        m.setTool(next);
        QCOMPARE(m.currentTool(), next);
        QCOMPARE(m.creationState(), next == ActScaleBar ? 2 : 0);
        QCOMPARE(m.placedPointCount(), 0);
        QCOMPARE(m.shapeCount(), kept ? 2 : 1);
        // The finished line is step 1 and the half shape step 2. Dropping the half shape goes back
        // to 1, a finished polygon stays at 2.
        QCOMPARE(m.undoStack()->index(), kept ? steps + 1 : steps);
        if (kept)
            QCOMPARE(m.shapes().last()->points.size(), kept);
        else
            QCOMPARE(m.current(), done);
        // Moves and presses go to nothing half made any more.
        m.onMouseMove(QPointF(250, 270));
        QCOMPARE(done->points, (QList<QPointF>{QPointF(10, 10), QPointF(90, 60)}));
    }

    // A step pushed on top of the half shape's own (a table edit of another shape)
    // is not undone in its place: the half shape leaves by a step of its own.
    void toolChangeAfterAnEditDuringConstruction()
    {
        KvMeasureManager m;
        KvShape *done = clickShape(m, ActArbLine, {{10, 10}, {90, 60}});
        m.setTool(ActAngle);
        clickAt(m, QPointF(100, 100));
        ShapeInfo edit;
        // Takes over the line's present values for row 0, so that the edit changes nothing but the
        // name.
        done->toShapeInfo(0, &edit);
        edit.name = QStringLiteral("edited");
        m.applyShapeInfo(edit);
        m.setTool(ActSelect);
        QCOMPARE(m.shapeCount(), 1);
        // The name shows that the edit was not undone in place of the half shape.
        QCOMPARE(done->name, QStringLiteral("edited"));
        m.undoStack()->undo();
        // Undoing the removal brings the half angle back into the list as it was, but does not
        // resume its construction: the state stays 0.
        QCOMPARE(m.shapeCount(), 2);
        QCOMPARE(m.creationState(), 0);
    }

    void curve()
    {
        KvMeasureManager m;
        m.setTool(ActCurve);
        pressAt(m, QPointF(10, 10));
        // A curve grows by a point with each move while the button is down: one from the press and
        // five from the moves make six. The release at (45, 35), where the last move ended, closes
        // it without adding another.
        for (int i = 1; i <= 5; ++i)
            m.onMouseMove(QPointF(10 + 7 * i, 10 + 5 * i));
        releaseAt(m, QPointF(45, 35));
        QCOMPARE(m.creationState(), 0);
        QCOMPARE(m.shapes().first()->points.size(), 6);
        pressAt(m, QPointF(100, 100));
        QCOMPARE(m.shapeCount(), 2);
    }

    void textTool_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("cancelled") << false;
        QTest::newRow("accepted") << true;
    }
    void textTool()
    {
        QFETCH(bool, accept);
        // Replaces the dialog by a function that answers at once. It writes the text even when it
        // returns false, so the cancelled row also shows that the return value alone decides
        // whether the shape stays.
        KvMeasureManager::setTextEntryHook(
            [accept](QWidget *, const QString &initial, QString *text) {
                *text = initial + QStringLiteral("note");
                return accept;
            });
        KvMeasureManager m;
        m.setTool(ActText);
        pressAt(m, QPointF(10, 10));
        m.onMouseMove(QPointF(60, 40));
        // The second press closes the box and asks for the text before it returns, so the result
        // can be checked right after it.
        pressAt(m, QPointF(60, 40));
        QCOMPARE(m.creationState(), 0);
        QCOMPARE(m.shapeCount(), accept ? 1 : 0);
        // The hook appends to the initial text, so getting exactly "note" also proves that a new
        // text shape starts out empty.
        if (accept)
            QCOMPARE(m.shapes().first()->text(), QStringLiteral("note"));
    }

    // The default text entry is the text dialog; answered here without a modal loop.
    void textDialog()
    {
        KvMeasureManager::setTextEntryHook(&TextEditDialog::run);
        // Safety net: a dialog left open fails the test instead of hanging it.
        QTimer::singleShot(3000, [] {
            if (auto *w = QApplication::activeModalWidget())
                w->close();
        });
        // Started before the dialog exists: a timer of 0 ms fires once an event loop runs, here
        // the dialog's own. Started after the clicks it would come too late, as the second click
        // blocks until the dialog closes.
        QTimer::singleShot(0, [] {
            auto *d = qobject_cast<TextEditDialog *>(QApplication::activeModalWidget());
            // A failure leaves only this lambda, not the test. The dialog then stays open until
            // the timer of 3 s closes it.
            QVERIFY(d);
            d->textEdit()->setPlainText(QStringLiteral("7 cells"));
            d->findChild<QPushButton *>(QStringLiteral("okButton"))->click();
        });
        KvMeasureManager m;
        clickShape(m, ActText, {{10, 10}, {60, 40}});
        QCOMPARE(m.shapeCount(), 1);
        QCOMPARE(m.shapes().first()->text(), QStringLiteral("7 cells"));
        TextEditDialog rejected(QStringLiteral("old"));
        // Rejecting makes exec() return 0, the value of QDialog::Rejected, and the text must still
        // be the one passed in.
        QTimer::singleShot(0, &rejected, &QDialog::reject);
        QCOMPARE(rejected.exec(), 0);
        QCOMPARE(rejected.text(), QStringLiteral("old"));
    }

    void scaleBarAndCalibrationToolsIgnorePresses()
    {
        KvMeasureManager m;
        for (int t : {ActScaleBar, ActCalibration}) {
            m.setTool(t);
            QCOMPARE(m.creationState(), 2);
            // Built by hand so that its accepted flag can be read afterwards. A new event starts
            // out accepted, so finding it not accepted means that the manager passed the press on.
            QMouseEvent e(QEvent::MouseButtonPress, QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
            m.onMousePress(&e, QPointF(5, 5));
            QVERIFY(!e.isAccepted());
            QCOMPARE(m.shapeCount(), 0);
        }
    }

    void selectAndDeselect()
    {
        KvMeasureManager m;
        KvShape *a = clickShape(m, ActArbLine, {{10, 10}, {100, 10}});
        KvShape *b = clickShape(m, ActArbLine, {{10, 50}, {100, 50}});
        m.setTool(ActSelect);
        QSignalSpy spy(&m, &KvMeasureManager::postMeasureMsg);
        // Lies on the upper line at y = 10; the lower one at y = 50 is well away from it.
        clickAt(m, QPointF(50, 10));
        QCOMPARE(m.current(), a);
        QVERIFY(a->selected && !b->selected);
        QCOMPARE(messagesOf(spy), (Msgs{msg(MMsgCurrentChanged)}));
        // Ctrl-click keeps the first selected and reports the second's row.
        spy.clear();
        clickAt(m, QPointF(50, 50), Qt::ControlModifier);
        QCOMPARE(m.current(), b);
        QVERIFY(a->selected && b->selected);
        QCOMPARE(messagesOf(spy), (Msgs{msg(MMsgChanged), msg(MMsgSelectRow, 1)}));
        // A Ctrl whose release went to another widget does not make a plain click
        // additive: the click's own keys decide.
        spy.clear();
        // Sets the shared key state as if Ctrl were still held, while the click itself carries no
        // modifier. It is put back right after the click so that the next ones start from a clear
        // state.
        measureKeyFlags = 1;
        clickAt(m, QPointF(50, 10));
        measureKeyFlags = 0;
        QCOMPARE(m.current(), a);
        QVERIFY(a->selected && !b->selected);
        QCOMPARE(messagesOf(spy), (Msgs{msg(MMsgCurrentChanged)}));
        // Empty image clears the selection.
        spy.clear();
        clickAt(m, QPointF(300, 250));
        QVERIFY(!m.current());
        QVERIFY(!a->selected && !b->selected);
        QCOMPARE(messagesOf(spy), (Msgs{msg(MMsgCurrentChanged)}));
        // Right click with the select tool too.
        clickAt(m, QPointF(50, 10));
        spy.clear();
        pressAt(m, QPointF(50, 10), Qt::RightButton);
        QVERIFY(!m.current() && !a->selected);
        QCOMPARE(messagesOf(spy), (Msgs{msg(MMsgCurrentChanged)}));
    }

    void rowSelection()
    {
        KvMeasureManager m;
        for (int i = 0; i < 4; ++i)
            clickShape(m, ActArbLine, {{10, 10.0 + 30 * i}, {90, 10.0 + 30 * i}});
        const QList<KvShape *> s = m.shapes();
        m.selectShapeAtRow(1, false);
        QCOMPARE(m.current(), s.at(1));
        m.selectShapeAtRow(3, true);
        QVERIFY(s.at(1)->selected && s.at(3)->selected && !s.at(0)->selected);
        // The ends may come in either order: 2 to 0 selects rows 0, 1 and 2. Row 3 loses its
        // selection but stays the current shape, so current need not be among the selected.
        m.selectShapeRange(2, 0);
        QVERIFY(s.at(0)->selected && s.at(1)->selected && s.at(2)->selected && !s.at(3)->selected);
        QCOMPARE(m.current(), s.at(3));
        QSignalSpy spy(&m, &KvMeasureManager::postMeasureMsg);
        // A negative row selects nothing, yet row 0 from the range before is deselected, and no
        // message is posted.
        m.selectShapeRange(-1, 2);
        QVERIFY(!s.at(0)->selected);
        QCOMPARE(spy.count(), 0);
    }

    // The rows of the selection follow every way it changes: the manager's
    // selection, a flag set by hand, shapes coming and going above it, undo.
    void selectedRowsFollowTheSelection()
    {
        KvMeasureManager m;
        for (int i = 0; i < 4; ++i)
            clickShape(m, ActArbLine, {{10, 10.0 + 30 * i}, {90, 10.0 + 30 * i}});
        const QList<KvShape *> s = m.shapes();
        QCOMPARE(m.selectedRows(), QVector<int>({3}));
        m.selectShapeRange(1, 2);
        QCOMPARE(m.selectedRows(), QVector<int>({1, 2}));
        // Written straight to the shapes, past the manager. Rows 1 and 2 were selected; adding 0
        // and taking out 2 must give 0 and 1, so the manager has to notice flags it did not set.
        s.at(0)->selected = true;
        s.at(2)->selected = false;
        QCOMPARE(m.selectedRows(), QVector<int>({0, 1}));
        auto *first = new KvArbLine;
        first->setPoint(0, QPointF(5, 5));
        first->setPoint(1, QPointF(50, 5));
        m.insertShape(first, 0); // made current
        QCOMPARE(m.selectedRows(), QVector<int>({0}));
        // The insertion moved every older shape down by one: row 4 is now s.at(3), and s.at(1),
        // flagged next, is at row 2.
        m.selectShapeAtRow(4, false);
        s.at(1)->selected = true;
        QCOMPARE(m.selectedRows(), QVector<int>({2, 4}));
        // The current shape stays, so no flag changes: the rows move up.
        m.removeShape(s.at(0));
        QCOMPARE(m.selectedRows(), QVector<int>({1, 3}));
        // The list is now first, s.at(1), s.at(2), s.at(3). Taking out row 1 moves the selected
        // s.at(3) from row 3 to row 2. The command gets the shapes and their rows, which undo
        // needs to put them back.
        m.undoStack()->push(new RemoveShapeCommand(&m, {s.at(1)}, {1}));
        QCOMPARE(m.selectedRows(), QVector<int>({2}));
        m.undoStack()->undo(); // back at its row, current
        QCOMPARE(m.selectedRows(), QVector<int>({1}));
        m.deselectAll();
        QCOMPARE(m.selectedRows(), QVector<int>());
        // removeShape took this shape out of the list without deleting it, so it has to be freed
        // here.
        delete s.at(0);
    }

    // List order decides: the older shape's label wins over a newer outline.
    void hitOrder()
    {
        KvMeasureManager m;
        KvShape *older = clickShape(m, ActArbLine, {{100, 200}, {300, 200}});
        const QRectF label = older->cachedLabelRect();
        // A point 3 px inside the left edge of the label, at half its height. The newer line is
        // then drawn upright through it, 40 px to each side.
        const QPointF inLabel(label.x() + 3, label.center().y());
        KvShape *newer =
            clickShape(m, ActArbLine, {inLabel - QPointF(0, 40), inLabel + QPointF(0, 40)});
        // Shows that the newer line is really hit at this point, so the older one is found because
        // of the order and not because the newer one missed.
        QVERIFY(newer->hitTest(inLabel));
        QCOMPARE(m.shapeAt(inLabel), older);
        QVERIFY(m.isOverAnyLabel(inLabel));
        QVERIFY(m.isOverAnyShape(inLabel));
        QVERIFY(!m.shapeAt(QPointF(390, 290)));
    }

    void handleDragOfHorizontalLine()
    {
        KvMeasureManager m;
        KvShape *s = clickShape(m, ActHLine, {{20, 100}, {120, 100}});
        m.setTool(ActSelect);
        // Brings the handle positions up to date with the points before the press looks for one,
        // as nothing is painted in this test.
        s->updateHandles();
        dragFromTo(m, QPointF(120, 100), QPointF(150, 170));
        // The end follows the mouse to x = 150, but its y stays at 100 and not 170, because the
        // line remains horizontal.
        QCOMPARE(s->points, (QList<QPointF>{QPointF(20, 100), QPointF(150, 100)}));
        QCOMPARE(m.undoStack()->count(), 2);
        m.undoStack()->undo();
        QCOMPARE(s->points, (QList<QPointF>{QPointF(20, 100), QPointF(120, 100)}));
    }

    void resizeByHandles_data()
    {
        // Numbers the eight handles of a rectangle from (10, 20) to (110, 90), each dragged to
        // (33, 77). A corner moves one x and one y, a side only one of them: handle 5, top right,
        // takes x = 33 into the second point and y = 77 into the first.
        QTest::addColumn<int>("handle");
        QTest::addColumn<QPointF>("p0");
        QTest::addColumn<QPointF>("p1");
        QTest::addColumn<int>("cursor");
        const QPointF to(33, 77);
        QTest::newRow("0 top-left") << 0 << to << QPointF(110, 90) << int(Qt::SizeFDiagCursor);
        QTest::newRow("1 left") << 1 << QPointF(33, 20) << QPointF(110, 90)
                                << int(Qt::SizeHorCursor);
        QTest::newRow("2 bottom-left")
            << 2 << QPointF(33, 20) << QPointF(110, 77) << int(Qt::SizeBDiagCursor);
        QTest::newRow("3 top") << 3 << QPointF(10, 77) << QPointF(110, 90)
                               << int(Qt::SizeVerCursor);
        QTest::newRow("4 bottom") << 4 << QPointF(10, 20) << QPointF(110, 77)
                                  << int(Qt::SizeVerCursor);
        QTest::newRow("5 top-right")
            << 5 << QPointF(10, 77) << QPointF(33, 90) << int(Qt::SizeBDiagCursor);
        QTest::newRow("6 right") << 6 << QPointF(10, 20) << QPointF(33, 90)
                                 << int(Qt::SizeHorCursor);
        QTest::newRow("7 bottom-right") << 7 << QPointF(10, 20) << to << int(Qt::SizeFDiagCursor);
    }
    void resizeByHandles()
    {
        QFETCH(int, handle);
        QFETCH(QPointF, p0);
        QFETCH(QPointF, p1);
        QFETCH(int, cursor);
        KvMeasureManager m;
        KvShape *s = clickShape(m, ActRect, {{10, 20}, {110, 90}});
        m.setTool(ActSelect);
        const QPointF grab = s->updateHandles().at(handle).center();
        QSignalSpy spy(&m, &KvMeasureManager::postMeasureMsg);
        // Hovering without a button is enough to post the cursor. In the spied signal, argument 1
        // is the cursor family and argument 2 the cursor within it.
        m.onMouseMove(grab);
        QCOMPARE(spy.last().at(1).toInt(), int(CursorFamilyToolkit));
        QCOMPARE(spy.last().at(2).toInt(), cursor);
        dragFromTo(m, grab, QPointF(33, 77));
        QCOMPARE(s->points, (QList<QPointF>{p0, p1}));
        m.undoStack()->undo();
        QCOMPARE(s->points, (QList<QPointF>{QPointF(10, 20), QPointF(110, 90)}));
    }

    void cursors()
    {
        KvMeasureManager m;
        m.setTool(ActArbLine);
        QSignalSpy spy(&m, &KvMeasureManager::postMeasureMsg);
        m.onMouseMove(QPointF(5, 5));
        QCOMPARE(spy.last().at(1).toInt(), int(CursorFamilyToolkit));
        QCOMPARE(spy.last().at(2).toInt(), int(Qt::CrossCursor));
        KvShape *s = clickShape(m, ActArbLine, {{100, 200}, {300, 200}});
        m.setTool(ActSelect);
        s->updateHandles();
        // Reads the newest message after the move. Neighbouring checks expect different cursors,
        // so a move that posts nothing would show up as the previous value.
        auto cursorAt = [&](QPointF p) {
            m.onMouseMove(p);
            return qMakePair(spy.last().at(1).toInt(), spy.last().at(2).toInt());
        };
        QCOMPARE(cursorAt(QPointF(300, 200)), qMakePair(2, int(Qt::SizeAllCursor)));
        QCOMPARE(cursorAt(QPointF(150, 202)), qMakePair(1, int(CursorOwnShapeDrag)));
        QCOMPARE(cursorAt(s->cachedLabelRect().center()), qMakePair(1, int(CursorOwnLabelDrag)));
        QCOMPARE(cursorAt(QPointF(150, 280)), qMakePair(1, int(CursorOwnArrow)));
    }

    void dragClampedAtBorder()
    {
        KvMeasureManager m;
        KvShape *s = clickShape(m, ActArbLine, {{300, 100}, {380, 140}});
        m.setTool(ActSelect);
        dragFromTo(m, QPointF(340, 120), QPointF(400, 110));
        // The mouse moves by (60, -10), but the right end at x = 380 has only 20 left up to the
        // border at 400. The shift in x is cut to 20 while y keeps its full -10, so the line moves
        // as a whole and keeps its form.
        QCOMPARE(s->points, (QList<QPointF>{QPointF(320, 90), QPointF(400, 130)}));
        QVERIFY(s->cachedLabelRect().right() <= 400.0 + 1e-9);
    }

    void labelDrag()
    {
        KvMeasureManager m;
        KvShape *s = clickShape(m, ActArbLine, {{100, 200}, {300, 200}});
        m.setTool(ActSelect);
        const QPointF grab = s->cachedLabelRect().center();
        dragFromTo(m, grab, grab + QPointF(17, -11));
        // The label keeps its shift as an offset from its usual place, so dragging it leaves the
        // points of the line alone.
        QCOMPARE(s->labelOffset, QPointF(17, -11));
        QCOMPARE(s->points, (QList<QPointF>{QPointF(100, 200), QPointF(300, 200)}));
        m.undoStack()->undo();
        QCOMPARE(s->labelOffset, QPointF());
        m.undoStack()->redo();
        QCOMPARE(s->labelOffset, QPointF(17, -11));
    }

    void doubleClick()
    {
        KvMeasureManager m;
        clickShape(m, ActArbLine, {{100, 200}, {300, 200}});
        QMouseEvent e(QEvent::MouseButtonDblClick, QPointF(200, 200), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
        // With a line tool active a double click on the shape is not handled, and the result is
        // false.
        QVERIFY(!m.onMouseDoubleClick(&e, QPointF(200, 200)));
        m.setTool(ActSelect);
        QVERIFY(!m.onMouseDoubleClick(&e, QPointF(200, 200))); // no dialog available
        int seenRow = -1;
        // Stands in for the property dialog: it notes the row it was asked about, changes the name
        // and returns true, which makes the manager apply the edited values to the shape.
        KvMeasureManager::setPropertyDialogHook([&seenRow](QWidget *, ShapeInfo *info) {
            seenRow = info->row;
            info->name = QStringLiteral("edge");
            return true;
        });
        QVERIFY(m.onMouseDoubleClick(&e, QPointF(200, 200)));
        QCOMPARE(seenRow, 0);
        QCOMPARE(m.shapes().first()->name, QStringLiteral("edge"));
        QVERIFY(!m.onMouseDoubleClick(&e, QPointF(200, 280)));
    }

    void calibrationLine()
    {
        measureContext.viewCenter = QPointF(200, 150);
        measureContext.visibleImageWidth = 301;
        KvMeasureManager m;
        QSignalSpy spy(&m, &KvMeasureManager::postMeasureMsg);
        m.setCalibrationMode(true);
        KvShape *c = m.calibration();
        QVERIFY(c);
        // The line is centred on the view centre (200, 150) and reaches 90 to each side, which
        // gives the length of 180 checked below.
        QCOMPARE(c->points, (QList<QPointF>{QPointF(110, 150), QPointF(290, 150)}));
        QCOMPARE(m.current(), c);
        // The calibration line is kept apart from the measured shapes: it can be current and is
        // found by shapeAt, but it does not count and posts no inserted message.
        QCOMPARE(m.shapeCount(), 0);
        QCOMPARE(messagesOf(spy), (Msgs{msg(MMsgCurrentChanged)}));
        QCOMPARE(m.shapeAt(QPointF(200, 151)), c);
        QSignalSpy lengths(&m, &KvMeasureManager::calibrationLengthChanged);
        QImage img(400, 300, QImage::Format_ARGB32);
        QPainter p(&img);
        // The length is reported while painting, so the signal comes only once the line is drawn.
        // With the mode off, the second paint reports nothing and the count stays at 1.
        m.paint(&p);
        QCOMPARE(lengths.count(), 1);
        QCOMPARE(lengths.first().first().toDouble(), 180.0);
        m.setCalibrationMode(false);
        QVERIFY(!m.calibration());
        QVERIFY(!m.current());
        m.paint(&p);
        QCOMPARE(lengths.count(), 1);
    }

    void flips()
    {
        KvMeasureManager m;
        KvShape *s = clickShape(m, ActArbLine, {{10, 20}, {60, 45}});
        s->selected = false;
        QVERIFY(s->hitTest(QPointF(35, 32)));
        QSignalSpy spy(&m, &KvMeasureManager::postMeasureMsg);
        m.flipShapesHorizontal();
        // Each x becomes 398 - x, so 10 turns into 388 and 60 into 338. The vertical flip below
        // does the same to y with 298: 20 turns into 278 and 45 into 253.
        QCOMPARE(s->points, (QList<QPointF>{QPointF(388, 20), QPointF(338, 45)}));
        // The hit area must move along with the points. The old spot near the middle at x = 35
        // misses now, and its mirror image 398 - 35 = 363 hits.
        QVERIFY(!s->hitTest(QPointF(35, 32)));
        QVERIFY(s->hitTest(QPointF(363, 32)));
        m.flipShapesVertical();
        QCOMPARE(s->points, (QList<QPointF>{QPointF(388, 278), QPointF(338, 253)}));
        QCOMPARE(messagesOf(spy), (Msgs{msg(MMsgChanged), msg(MMsgChanged)}));
        QCOMPARE(m.undoStack()->count(), 1); // the add only: flips record no step
    }

    void cloneAndCollect()
    {
        // Fixes the scale for the text checked at the end: the arrow is 60 - 10 = 50 px long, 50 /
        // 2000 = 0.025, which in mm reads 25.
        measureContext.resolution = 2000;
        measureContext.unit = UnitMm;
        KvMeasureManager m;
        clickShape(m, ActArrow, {{10, 20}, {60, 20}});
        QList<KvShape *> copies;
        m.cloneShapes(copies);
        QCOMPARE(copies.size(), 1);
        QVERIFY(copies.first() != m.shapes().first());
        QCOMPARE(copies.first()->points, m.shapes().first()->points);
        QCOMPARE(copies.first()->name, QStringLiteral("Ao1"));
        KvMeasureManager other;
        QSignalSpy spy(&other, &KvMeasureManager::postMeasureMsg);
        other.setShapes(copies);
        // The second manager takes over these very pointers and does not copy again. They are its
        // shapes from here on, so the test does not delete them.
        QCOMPARE(other.shapes(), copies);
        QCOMPARE(other.current(), copies.last());
        QCOMPARE(messagesOf(spy), (Msgs{msg(MMsgInserted, 0), msg(MMsgCurrentChanged)}));
        // Loading a list of shapes is no user step, so there is nothing to undo.
        QCOMPARE(other.undoStack()->count(), 0);
        // Deliberately one entry more than there are shapes: the call must shorten the list to one
        // entry for each shape, and the test frees what remains in it.
        QList<ShapeInfo *> infos{new ShapeInfo, new ShapeInfo};
        m.collectShapeInfos(infos);
        QCOMPARE(infos.size(), 1);
        QCOMPARE(infos.first()->lengthText, QStringLiteral("25"));
        qDeleteAll(infos);
    }
};

// Supplies main() with a QApplication, which the dialogs need. The moc file is included below
// because the class with Q_OBJECT is defined in a source file and not in a header.
QTEST_MAIN(TestMeasureManager)
#include "tst_measuremanager.moc"
