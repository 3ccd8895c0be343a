/*
 * Drives the measurement table and the property dialog with real widgets and mouse or key events,
 * then compares the stored records, the cells and the messages sent. The table keeps one ShapeInfo
 * per row. An edit in a cell changes that record and sends a message number with an argument
 * through postTableMsg, while updateShapeRow() refills a row silently. A click stays pending for a
 * while because it may become a double click, so the click helper calls the handler that ends the
 * wait. Image size, calibration and key bits are process-wide and are set anew before each test.
 */
#include "base/i18n.h"
#include "canvas/infobaseitem.h"
#include "canvas/infodialog.h"
#include "canvas/infopointitem.h"
#include "canvas/infotable.h"
#include "canvas/kvmeasureinfo.h"
#include "canvas/kvmeasureitem.h"
#include "canvas/labelitem.h"
#include "canvas/measureunits.h"
#include "canvas/pencoloritem.h"
#include "canvas/penwidthitem.h"
#include "canvas/shapes/kvlineshapes.h"
#include "canvas/shapes/shapefactory.h"
#include "support/shellsetup.h"
#include "support/spyvalues.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QStyleOptionComboBox>
#include <QTimer>
#include <QtTest>

#include <memory>

// The measurement table and the property dialog. Rows come from real line shapes
// (their own records) or from plain records of types whose classes live elsewhere.
namespace {

// Positions of the columns the tests name, out of 20 in the table. They must follow the order in
// which the table builds its columns; the type column is used below as a plain 2.
enum
{
    ColVisible = 0,
    ColLock = 1,
    ColName = 3,
    ColLabel = 4,
    ColText = 5,
    ColCenter = 6,
    ColStart = 7,
    ColEnd = 8,
    ColLength = 12,
    ColWidth = 15,
    ColPenWidth = 16,
    ColLabelColor = 19
};

// Takes the record from a real line, so its length, centre and texts are what the shape computes
// under the calibration in force. The name counts from 1: row 1 is "L2", which later checks rely
// on.
ShapeInfo lineRecord(int row, QPointF a, QPointF b)
{
    KvArbLine line;
    line.setPoint(0, a);
    line.setPoint(1, b);
    line.name = QStringLiteral("L%1").arg(row + 1);
    ShapeInfo info;
    line.toShapeInfo(row, &info);
    return info;
}

using Msg = QPair<int, int>;

} // namespace

// Several tests wait until the window is exposed before they send events or grab pixels, so they
// need a platform that really shows windows.
class TestMeasureInfo : public QObject
{
    Q_OBJECT

    // A table of n line rows, shown.
    static void fill(KvMeasureInfo &info, int n)
    {
        // The lines differ from row to row in both end points, so a row that shows another row's
        // values can be told apart.
        for (int i = 0; i < n; ++i)
            info.insertShapeRow(lineRecord(i, QPointF(10 + i, 20), QPointF(100, 30 + 7 * i)));
        info.resize(1600, 400);
        info.show();
        // A failed check leaves only this helper; the calling test goes on.
        QVERIFY(QTest::qWaitForWindowExposed(&info));
        // The table places its cell widgets in a layout pass of its own.
        QTRY_VERIFY(n == 0 || info.cell(n - 1, ColName)->isVisible());
    }
    // A click on a row's name cell with the keys held, through the table's viewport,
    // and the end of the click timer.
    static void click(KvMeasureInfo &info, int row, Qt::KeyboardModifiers keys = Qt::NoModifier)
    {
        InfoTable *t = info.table();
        // visualRect() gives viewport coordinates, which is why the click is sent to the viewport
        // and not to the table itself.
        const QPoint at = t->visualRect(t->model()->index(row, ColName)).center();
        QTest::mouseClick(t->viewport(), Qt::LeftButton, keys, at);
        QVERIFY(t->clickPending());
        // Ends the wait at once, so the tests neither sleep nor depend on the length of the double
        // click time.
        t->onSingleClicked();
    }

private slots:
    void initTestCase() { setUpSourceTexts(); }
    void cleanupTestCase() { destroyI18nMap(); }
    void init()
    {
        ShapeSpace = ShapeSpaceRecord{1000, 800, 0, 0};
        measureContext = MeasureContext{};
        measureKeyFlags = 0;
    }

    // Label choices and names show whole: a column is as wide as its widest
    // cell, whichever row came in last or changed afterwards.
    void cellsShowTheirTextsWhole()
    {
        KvMeasureInfo info;
        ShapeInfo wide = lineRecord(0, {0, 0}, {30, 40});
        // availableBits are the measures the label choice offers, and shownBits the ones chosen.
        // BitWidth alone reads "Length & Width".
        wide.availableBits = BitWidth | BitArea | BitPerimeter;
        wide.shownBits = BitWidth;
        wide.name = QStringLiteral("a name longer than any column starts");
        info.insertShapeRow(wide);
        // The narrow row comes last, so a column sized by the newest row alone would cut the first
        // row's text.
        ShapeInfo plain = lineRecord(1, {1, 1}, {2, 2});
        plain.availableBits = 0;
        plain.shownBits = 0;
        info.insertShapeRow(plain);
        // Adds no rows; it only sizes and shows the table with the two rows already in it.
        fill(info, 0);
        auto *label = info.cell(0, ColLabel)->findChild<QComboBox *>();
        QCOMPARE(label->currentText(), QStringLiteral("Length & Width"));
        // The frame and the arrow take part of the combo box, so the text is measured against the
        // edit field the style reports and not against the whole widget.
        auto textFits = [&] {
            QStyleOptionComboBox option;
            option.initFrom(label);
            const QRect field = label->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                               QStyle::SC_ComboBoxEditField, label);
            return field.width() >= label->fontMetrics().horizontalAdvance(label->currentText());
        };
        // Columns may get their widths in a later layout pass, so the check is repeated until it
        // holds or times out.
        QTRY_VERIFY(textFits());
        auto nameFits = [&](int row) {
            auto *name = info.cell(row, ColName)->findChild<QLabel *>();
            return name->contentsRect().width() >=
                   name->fontMetrics().horizontalAdvance(name->text());
        };
        QTRY_VERIFY(nameFits(0));

        // updateShapeRow() finds its row by this field, not by the name.
        plain.row = 1;
        plain.name = wide.name + QStringLiteral(", and longer still");
        info.updateShapeRow(plain);
        QTRY_VERIFY(nameFits(1));
    }

    // Rows are painted from their records; a row gets its editor widgets when
    // it is pointed at or asked for, and only the rows used last keep them (the
    // current row always).
    void rowWidgetsOnlyWhereUsed()
    {
        KvMeasureInfo info;
        // Three times as many rows as may keep their widgets, so asking for each row in turn
        // forces earlier ones to give theirs up.
        const int n = 3 * KvMeasureInfo::kLiveRows;
        for (int i = 0; i < n; ++i)
            info.insertShapeRow(lineRecord(i, QPointF(10 + i, 20), QPointF(100, 30 + 7 * i)));
        info.resize(1600, 400);
        info.show();
        QVERIFY(QTest::qWaitForWindowExposed(&info));
        auto withWidgets = [&] {
            int count = 0;
            for (int r = 0; r < n; ++r)
                count += info.hasRowWidgets(r);
            return count;
        };
        // Neither inserting rows nor showing the table creates editor widgets.
        QCOMPARE(withWidgets(), 0);
        InfoTable *t = info.table();
        QTest::mouseMove(t->viewport(), t->visualRect(t->model()->index(2, ColName)).center());
        QTRY_VERIFY(info.hasRowWidgets(2));
        QCOMPARE(withWidgets(), 1);
        // Makes row 1 the current row, which exempts it from losing its widgets in the loop that
        // follows.
        info.selectRow(1, true);
        // Asking for a cell gives its row widgets. After the whole walk the current row 1 holds
        // one of the kLiveRows places and the rows asked for last hold the others, so row 2, used
        // early, has lost its own.
        for (int r = 0; r < n; ++r)
            QVERIFY(info.cell(r, ColName));
        QCOMPARE(withWidgets(), KvMeasureInfo::kLiveRows);
        QVERIFY(info.hasRowWidgets(1));
        QVERIFY(info.hasRowWidgets(n - 1));
        QVERIFY(!info.hasRowWidgets(2));
        // Records stay whole whatever widgets come and go.
        QCOMPARE(info.shapeInfoAt(2).name, QStringLiteral("L3"));
        // Asking again builds the cell anew from the record, with the same text.
        QCOMPARE(info.cell(2, ColName)->text(), QStringLiteral("L3"));
    }

    // A row painted without widgets looks as it does with them.
    void paintedRowsLookLikeWidgetRows()
    {
        KvMeasureInfo info;
        // The second row is a line record turned into a text, so the comparison covers a row whose
        // text cell is editable as well as one where it is not.
        ShapeInfo text = lineRecord(1, {5, 6}, {70, 80});
        text.type = ShapeText;
        text.text = QStringLiteral("note");
        for (const ShapeInfo &r : {lineRecord(0, {10, 20}, {100, 30}), text})
            info.insertShapeRow(r);
        info.resize(1600, 300);
        info.show();
        QVERIFY(QTest::qWaitForWindowExposed(&info));
        InfoTable *t = info.table();
        for (int row = 0; row < 2; ++row) {
            const QRect rect(0, t->rowViewportPosition(row), t->viewport()->width(),
                             t->rowHeight(row));
            // The painted picture has to be taken first, because the cell() call below gives the
            // row its widgets.
            QVERIFY(!info.hasRowWidgets(row));
            const QImage painted = t->viewport()->grab(rect).toImage();
            QVERIFY(info.cell(row, ColVisible));
            // Lets the new widgets be laid out and painted before the second picture is taken.
            QApplication::processEvents();
            const QImage widgets = t->viewport()->grab(rect).toImage();
            QCOMPARE(painted.size(), widgets.size());
            int differing = 0;
            for (int y = 0; y < painted.height(); ++y)
                for (int x = 0; x < painted.width(); ++x)
                    differing += painted.pixel(x, y) != widgets.pixel(x, y);
            // Not one pixel may differ; the number of differing pixels is the failure message.
            QVERIFY2(differing == 0, qPrintable(QString::number(differing)));
        }
    }

    // A painted row follows the table's font and colours, also when they change
    // (a style or language change): it looks as in a table that had them from
    // the start.
    void paintedRowsFollowFontAndPalette_data()
    {
        QTest::addColumn<bool>("font");
        QTest::newRow("font") << true;
        QTest::newRow("palette") << false;
    }
    void paintedRowsFollowFontAndPalette()
    {
        QFETCH(bool, font);
        // Makes the same change to any table it is given: once to a table already on show, once to
        // one that has no rows yet.
        auto change = [font](InfoTable *t) {
            if (font) {
                QFont f = t->font();
                f.setBold(true);
                f.setItalic(true);
                t->setFont(f);
            } else {
                QPalette p = t->palette();
                for (auto role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
                    p.setColor(QPalette::All, role, Qt::red);
                p.setColor(QPalette::All, QPalette::Button, QColor(200, 255, 255));
                t->setPalette(p);
            }
        };
        // Waiting events are handled first, so that a change of font or palette has reached the
        // table before it is grabbed.
        auto rowImage = [](KvMeasureInfo &info) {
            QApplication::processEvents();
            InfoTable *t = info.table();
            const QRect rect(0, t->rowViewportPosition(0), t->viewport()->width(), t->rowHeight(0));
            return t->viewport()->grab(rect).toImage();
        };
        // Returns the result and leaves the check to the caller, since QVERIFY leaves with a plain
        // return, which a lambda with a bool result can't contain.
        auto show = [](KvMeasureInfo &info) {
            info.insertShapeRow(lineRecord(0, {10, 20}, {100, 30}));
            info.resize(1600, 300);
            info.show();
            return QTest::qWaitForWindowExposed(&info);
        };
        KvMeasureInfo changed;
        QVERIFY(show(changed));
        const QImage before = rowImage(changed);
        change(changed.table());
        const QImage after = rowImage(changed);
        // With no widgets in the row, the picture just taken can only come from the painting code.
        QVERIFY(!changed.hasRowWidgets(0));

        KvMeasureInfo fresh;
        change(fresh.table());
        QVERIFY(show(fresh));
        // The same cell sizes: the changed table keeps the widths it had.
        InfoTable *t = fresh.table();
        for (int column = 0; column < t->columnCount(); ++column)
            t->setColumnWidth(column, changed.table()->columnWidth(column));
        t->setRowHeight(0, changed.table()->rowHeight(0));
        const QImage expected = rowImage(fresh);
        // Shows that the change is visible at all. Without this, two pictures that both ignored
        // the change would pass the comparison below.
        QVERIFY(expected != before);
        QCOMPARE(after, expected);
    }

    // A press on a painted row's visibility button reaches the button the press
    // makes: one click hides the shape.
    void pressOnPaintedButton()
    {
        KvMeasureInfo info;
        info.insertShapeRow(lineRecord(0, {10, 20}, {100, 30}));
        info.resize(1600, 300);
        info.show();
        QVERIFY(QTest::qWaitForWindowExposed(&info));
        InfoTable *t = info.table();
        QSignalSpy sent(&info, &KvMeasureInfo::postTableMsg);
        const QPoint at = t->visualRect(t->model()->index(0, ColVisible)).center();
        // At this moment there is no button under the mouse, only its picture.
        QVERIFY(!info.hasRowWidgets(0));
        // Both events are sent to the viewport, although the press puts a real button in that
        // place. The button needs the press and the release, or no click comes about.
        QTest::mousePress(t->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(t->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QVERIFY(!info.shapeInfoAt(0).visible);
        // The outer parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(intPairs(sent), (QList<Msg>{{MMsgChanged, 0}}));
    }

    // A text that gains a second line after its row was made (the text shape's
    // entry dialog comes after the row) gets a row tall enough for both lines.
    void rowGrowsWithItsText()
    {
        KvMeasureInfo info;
        ShapeInfo text = lineRecord(0, {0, 0}, {30, 40});
        text.type = ShapeText;
        text.text = QString();
        info.insertShapeRow(text);
        fill(info, 1);
        text.text = QStringLiteral("first line\nsecond line");
        info.updateShapeRow(text);
        KvMeasureItem *cellItem = info.cell(0, ColText);
        // The row gets its new height in a later pass, so the check waits for it.
        QTRY_VERIFY(info.table()->rowHeight(0) >= cellItem->sizeHint().height());
        // Makes sure the size hint itself covers two lines, since a hint of one line would satisfy
        // the check above without any growth. With a font height of 15 the hint must be more than
        // 28.
        QVERIFY(cellItem->sizeHint().height() > 2 * cellItem->fontMetrics().height() - 2);
    }

    void rowsFollowTheRecords()
    {
        KvMeasureInfo info;
        QCOMPARE(info.columns().size(), 20);
        info.insertShapeRow(lineRecord(0, {0, 0}, {30, 40}));
        info.insertShapeRow(lineRecord(0, {1, 1}, {2, 2})); // inserted at row 0
        info.insertShapeRow(lineRecord(7, {5, 5}, {6, 6})); // not a row: appended
        QCOMPARE(info.rowCount(), 3);
        // The second insertion at row 0 pushed the first line down to row 1. From (0, 0) to (30,
        // 40) its length is the root of 900 + 1600, which is 50.
        QCOMPARE(info.shapeInfoAt(1).lengthText, QStringLiteral("50"));
        QCOMPARE(info.cell(1, ColLength)->text(), QStringLiteral("50"));
        QCOMPARE(info.cell(1, 2)->text(), QStringLiteral("Line"));
        QVERIFY(!info.cell(1, 2)->isEditable());
        QVERIFY(!info.cell(1, ColText)->isEditable());
        // A line has no width, which the cell holds as -1.
        QCOMPARE(info.cell(1, ColWidth)->value(), -1.0);

        ShapeInfo changed = info.shapeInfoAt(2);
        // This record was made for row 7 but was appended as row 2, so its row is set before it is
        // used for an update.
        changed.row = 2;
        changed.name = QStringLiteral("moved");
        QSignalSpy spy(&info, &KvMeasureInfo::postTableMsg);
        info.updateShapeRow(changed);
        QCOMPARE(info.cell(2, ColName)->text(), QStringLiteral("moved"));
        QVERIFY(spy.isEmpty()); // filling reports no edit
        changed.row = 3;
        info.updateShapeRow(changed); // no such row
        QCOMPARE(info.rowCount(), 3);

        info.removeShapeRow(0);
        QCOMPARE(info.rowCount(), 2);
        QCOMPARE(info.shapeInfoAt(1).name, QStringLiteral("moved"));
        // A row past the end gives an empty record.
        QCOMPARE(info.shapeInfoAt(5).name, QString());
        // A row of -1 removes all rows, unlike a row number, which removes one.
        info.removeShapeRow(-1);
        QCOMPARE(info.rowCount(), 0);
        QVERIFY(info.records().isEmpty());
    }

    // Which cells of a row take input follows what the shape has.
    void cellsEnabledByShape_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QList<int>>("editable"); // of text, centre, start, end, length
        QTest::newRow("line") << int(ShapeArbLine) << QList<int>{0, 1, 1, 1, 1};
        QTest::newRow("rectangle") << int(ShapeRect) << QList<int>{0, 1, 1, 1, 1};
        QTest::newRow("point") << int(ShapePoint) << QList<int>{0, 1, 0, 0, 0};
        QTest::newRow("text") << int(ShapeText) << QList<int>{1, 1, 0, 0, 0};
    }
    void cellsEnabledByShape()
    {
        QFETCH(int, type);
        QFETCH(QList<int>, editable);
        std::unique_ptr<KvShape> shape(createShape(type));
        QVERIFY(shape);
        shape->setPoint(0, QPointF(10, 20));
        // A point shape has a single point; the other types need a second one to have any extent.
        if (type != ShapePoint)
            shape->setPoint(1, QPointF(50, 80));
        if (type == ShapeText)
            shape->setText(QStringLiteral("note"));
        ShapeInfo record;
        shape->toShapeInfo(0, &record);
        KvMeasureInfo info;
        info.insertShapeRow(record);
        // The same order as in the editable lists of the data rows, since both are read with one
        // index.
        const int columns[] = {ColText, ColCenter, ColStart, ColEnd, ColLength};
        for (int i = 0; i < 5; ++i)
            QVERIFY2(info.cell(0, columns[i])->isEditable() == bool(editable.at(i)),
                     qPrintable(QString::number(columns[i])));
        QCOMPARE(info.cell(0, 2)->text(), shapeKindName(type));
        QVERIFY(!info.cell(0, 2)->isEditable());
        // The label cell takes over both the measures the shape offers and those it shows at the
        // start.
        const auto *label = qobject_cast<LabelItem *>(info.cell(0, ColLabel)->editor());
        QCOMPARE(label->availableBits(), shape->availableBits);
        QCOMPARE(label->chosenBits(), shape->shownBits);
    }

    // Selection by click, by the keys held at the click.
    void selection_data()
    {
        QTest::addColumn<QList<int>>("rows");
        QTest::addColumn<QList<int>>("keys"); // 0 none, 1 Ctrl, 2 Shift
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<QList<Msg>>("sent");
        // Ctrl toggles a row: 2 joins, 5 joins, 2 leaves. The message is the same for joining and
        // leaving.
        QTest::newRow("ctrl 2, 5, 2")
            << QList<int>{2, 5, 2} << QList<int>{1, 1, 1} << QList<int>{5}
            << QList<Msg>{{MMsgSelectRow, 2}, {MMsgSelectRow, 5}, {MMsgSelectRow, 2}};
        // A range message packs two rows into one number, the clicked row times 65536 plus the
        // anchor: 4 * 65536 + 1 = 262145. The anchor is the row of the plain click before.
        QTest::newRow("1 then shift 4")
            << QList<int>{1, 4} << QList<int>{0, 2} << QList<int>{1, 2, 3, 4}
            << QList<Msg>{{MMsgCurrentChanged, 1}, {MMsgSelectRange, 4 * 65536 + 1}};
        // Upwards the clicked row still comes first in the number, 65536 + 4 = 65540, while the
        // selected rows are listed in ascending order.
        QTest::newRow("4 then shift 1")
            << QList<int>{4, 1} << QList<int>{0, 2} << QList<int>{1, 2, 3, 4}
            << QList<Msg>{{MMsgCurrentChanged, 4}, {MMsgSelectRange, 1 * 65536 + 4}};
        // Without an earlier click there is no anchor, so Shift selects nothing and sends nothing.
        QTest::newRow("shift without anchor")
            << QList<int>{3} << QList<int>{2} << QList<int>{} << QList<Msg>{};
        QTest::newRow("plain clicks")
            << QList<int>{3, 0} << QList<int>{0, 0} << QList<int>{0}
            << QList<Msg>{{MMsgCurrentChanged, 3}, {MMsgCurrentChanged, 0}};
    }
    void selection()
    {
        QFETCH(QList<int>, rows);
        QFETCH(QList<int>, keys);
        QFETCH(QList<int>, selected);
        QFETCH(QList<Msg>, sent);
        KvMeasureInfo info;
        fill(info, 6);
        QSignalSpy spy(&info, &KvMeasureInfo::postTableMsg);
        for (int i = 0; i < rows.size(); ++i) {
            const Qt::KeyboardModifiers m = keys.at(i) == 1   ? Qt::ControlModifier
                                            : keys.at(i) == 2 ? Qt::ShiftModifier
                                                              : Qt::NoModifier;
            click(info, rows.at(i), m);
        }
        QCOMPARE(intPairs(spy), sent);
        QCOMPARE(info.selectedRows(), selected);
        // The highlight in the view has to agree with selectedRows() for each of the six rows, the
        // unselected ones included.
        if (!selected.isEmpty() && keys.last() != 0)
            for (int r = 0; r < 6; ++r)
                QCOMPARE(info.table()->selectionModel()->isRowSelected(r, QModelIndex()),
                         selected.contains(r));
    }

    // A Ctrl left over from a key press that another widget took does not make a
    // plain click a Ctrl click.
    void staleCtrlDoesNotSelect()
    {
        KvMeasureInfo info;
        fill(info, 3);
        QSignalSpy spy(&info, &KvMeasureInfo::postTableMsg);
        // 1 is the bit a Ctrl press sets. The click below holds no key, and its own modifiers
        // decide.
        measureKeyFlags = 1;
        click(info, 2);
        QCOMPARE(intPairs(spy), (QList<Msg>{{MMsgCurrentChanged, 2}}));
    }

    void keys()
    {
        KvMeasureInfo info;
        fill(info, 3);
        QSignalSpy spy(&info, &KvMeasureInfo::postTableMsg);
        QKeyEvent ctrlA(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier);
        // The return value tells whether the key was used: Ctrl+A and Escape are, a plain A is
        // not.
        QVERIFY(info.handleKeyPress(&ctrlA));
        QCOMPARE(info.selectedRows(), (QList<int>{0, 1, 2}));
        QKeyEvent plainA(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
        QVERIFY(!info.handleKeyPress(&plainA));
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QVERIFY(info.handleKeyPress(&escape));
        QVERIFY(info.selectedRows().isEmpty());
        // For three rows Ctrl+A sends 3 * 65536 = 196608, with the number of rows in the upper
        // part. Escape sends -1, which stands for no rows.
        QCOMPARE(intPairs(spy), (QList<Msg>{{MMsgSelectRange, 196608}, {MMsgSelectRange, -1}}));
        // The widget's own Ctrl press and release keep the process-wide key bits.
        QTest::keyPress(&info, Qt::Key_Control);
        QCOMPARE(measureKeyFlags, 1);
        QTest::keyRelease(&info, Qt::Key_Control);
        QCOMPARE(measureKeyFlags, 0);
    }

    void selectRowByTheMainWindow()
    {
        KvMeasureInfo info;
        fill(info, 4);
        info.selectRow(2, true);
        QCOMPARE(info.selectedRows(), QList<int>{2});
        QCOMPARE(info.table()->currentRow(), 2);
        // With false the call toggles the row and keeps the others: 3 joins 2, then 2 leaves, and
        // 3 remains.
        info.selectRow(3, false);
        info.selectRow(2, false);
        QCOMPARE(info.selectedRows(), QList<int>{3});
        // A row of -1 leaves the selection as it is.
        info.selectRow(-1, true);
        QCOMPARE(info.selectedRows(), QList<int>{3});
    }

    // Two presses within the click time give the double click only; a single click
    // on the current row starts editing the cell under it.
    void clickTiming()
    {
        KvMeasureInfo info;
        fill(info, 2);
        InfoTable *t = info.table();
        QSignalSpy single(t, &InfoTable::tableCellSingleClicked);
        QSignalSpy twice(t, &InfoTable::tableCellDoubleClicked);
        QSignalSpy sent(&info, &KvMeasureInfo::postTableMsg);
        // Pressed on the cell's own label: the press reaches the table.
        auto *name = qobject_cast<InfoBaseItem *>(info.cell(1, ColName)->editor());
        QTest::mousePress(name, Qt::LeftButton);
        QVERIFY(t->clickPending());
        QCOMPARE(t->pressedIndex().row(), 1);
        bool dialogSeen = false;
        // The double click opens a modal dialog and does not return until it is closed. This timer
        // fires inside the dialog's event loop and rejects it, so it has to be started before the
        // double click.
        QTimer::singleShot(0, [&] {
            auto *d = qobject_cast<InfoDialog *>(QApplication::activeModalWidget());
            dialogSeen = d != nullptr;
            if (d)
                d->reject();
        });
        QTest::mouseDClick(t->viewport(), Qt::LeftButton, Qt::NoModifier,
                           t->visualRect(t->model()->index(1, ColName)).center());
        QVERIFY(!t->clickPending());
        QCOMPARE(single.size(), 0);
        QCOMPARE(twice.size(), 1);
        QVERIFY(dialogSeen);
        // The double click makes row 1 current, and a rejected dialog adds no change message.
        QCOMPARE(intPairs(sent), (QList<Msg>{{MMsgCurrentChanged, 1}}));
        // Now row 1 is current: a click on its name cell edits it.
        click(info, 1);
        QVERIFY(name->isEditing());
        name->lineEdit()->setText(QStringLiteral("renamed"));
        QTest::keyClick(name->lineEdit(), Qt::Key_Return);
        QCOMPARE(info.shapeInfoAt(1).name, QStringLiteral("renamed"));
        // The last message is the one that counts here; it follows the Return key, which stores
        // the new name.
        QCOMPARE(intPairs(sent).last(), Msg(MMsgChanged, 1));
    }

    // An edited point is kept inside the image in the unit in force.
    void pointClamping_data()
    {
        QTest::addColumn<double>("resolution");
        QTest::addColumn<int>("unit");
        QTest::addColumn<QPointF>("typed");
        QTest::addColumn<QPointF>("stored");
        // Each coordinate is limited by itself: -5 rises to 0, and 20000 falls to the image height
        // of 800.
        QTest::newRow("pixels") << 0.0 << 0 << QPointF(-5, 20000) << QPointF(0, 800);
        QTest::newRow("pixels, inside") << 0.0 << 0 << QPointF(999.5, 3) << QPointF(999.5, 3);
        // 5 um per pixel: the image is 5000 x 4000 um.
        QTest::newRow("um, inside")
            << 2e5 << int(UnitUm) << QPointF(4990, 100) << QPointF(4990, 100);
        // The limits are 1000 * 5 = 5000 and 800 * 5 = 4000. Limits left in pixels would have cut
        // the 4990 of the row before to 1000.
        QTest::newRow("um, outside")
            << 2e5 << int(UnitUm) << QPointF(6000, 4500) << QPointF(5000, 4000);
        // 0.005 mm per pixel: 5 x 4 mm.
        QTest::newRow("mm") << 2e5 << int(UnitMm) << QPointF(7.5, 2) << QPointF(5, 2);
    }
    void pointClamping()
    {
        QFETCH(double, resolution);
        QFETCH(int, unit);
        QFETCH(QPointF, typed);
        QFETCH(QPointF, stored);
        // The calibration comes before the rows, because a record's points are written in the unit
        // in force when it is made.
        measureContext.resolution = resolution;
        measureContext.unit = unit;
        KvMeasureInfo info;
        fill(info, 1);
        QSignalSpy sent(&info, &KvMeasureInfo::postTableMsg);
        KvMeasureItem *start = info.cell(0, ColStart);
        auto *p = qobject_cast<InfoPointItem *>(start->editor());
        // beginEditAt() takes a horizontal position in the cell: 0 opens the x field, and the full
        // width, used further down, opens the y field.
        start->beginEditAt(0);
        p->xItem()->lineEdit()->setText(QString::number(typed.x()));
        QTest::keyClick(p->xItem()->lineEdit(), Qt::Key_Return);
        start->beginEditAt(start->width());
        p->yItem()->lineEdit()->setText(QString::number(typed.y()));
        QTest::keyClick(p->yItem()->lineEdit(), Qt::Key_Return);
        QCOMPARE(info.shapeInfoAt(0).start, stored);
        // x and y are entered one after the other, so more than one message is accepted.
        QVERIFY(!sent.isEmpty());
        QCOMPARE(intPairs(sent).last(), Msg(MMsgChanged, 0));
    }

    // Each editable cell reports its row's change; a locked row takes no input but
    // its lock cell.
    void cellEdits()
    {
        KvMeasureInfo info;
        fill(info, 2);
        QSignalSpy sent(&info, &KvMeasureInfo::postTableMsg);
        // Row 1 is edited first and row 0 afterwards, so the messages show that a cell reports its
        // own row.
        info.cell(1, ColLabelColor)->setPenColor(QColor(QStringLiteral("gold")));
        QCOMPARE(info.shapeInfoAt(1).labelColor, QColor(QStringLiteral("gold")));
        info.cell(0, ColPenWidth)->setPenWidth(4);
        QCOMPARE(info.shapeInfoAt(0).penWidth, 4);
        // The first choice in the label cell shows no measure, so the shown bits become 0.
        qobject_cast<LabelItem *>(info.cell(0, ColLabel)->editor())->setCurrentIndex(0);
        QCOMPARE(info.shapeInfoAt(0).shownBits, 0);
        QTest::mouseClick(info.cell(0, ColVisible)->editor(), Qt::LeftButton);
        QVERIFY(!info.shapeInfoAt(0).visible);
        QCOMPARE(
            intPairs(sent),
            (QList<Msg>{{MMsgChanged, 1}, {MMsgChanged, 0}, {MMsgChanged, 0}, {MMsgChanged, 0}}));
        // The row edited last is the current one, although the list above holds no
        // MMsgCurrentChanged for it.
        QCOMPARE(info.table()->currentRow(), 0);

        ShapeInfo locked = info.shapeInfoAt(1);
        locked.row = 1;
        locked.locked = true;
        info.updateShapeRow(locked);
        // Drops the messages of the edits above, so that the final comparison sees only what
        // happens in the locked row.
        sent.clear();
        for (int column : {ColVisible, ColLabel, ColPenWidth, ColLabelColor})
            QVERIFY2(!info.cell(1, column)->editor()->isEnabled(),
                     qPrintable(QString::number(column)));
        // The name cell is tested by trying to edit it: in a locked row the call must not open the
        // line edit.
        info.cell(1, ColName)->beginEditAt(0);
        QVERIFY(!qobject_cast<InfoBaseItem *>(info.cell(1, ColName)->editor())->isEditing());
        // The lock cell has to stay usable, or a locked row could not be unlocked from the table.
        QWidget *lock = info.cell(1, ColLock)->editor();
        QVERIFY(lock->isEnabled());
        QTest::mouseClick(lock, Qt::LeftButton);
        QVERIFY(!info.shapeInfoAt(1).locked);
        QCOMPARE(intPairs(sent), (QList<Msg>{{MMsgChanged, 1}}));
    }

    // The property dialog from a double click: nothing changed sends nothing; a
    // new name is the row's change.
    void propertyDialog_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("changed");
        QTest::newRow("unchanged") << "L2" << false;
        QTest::newRow("renamed") << "outline" << true;
    }
    void propertyDialog()
    {
        QFETCH(QString, name);
        QFETCH(bool, changed);
        KvMeasureInfo info;
        fill(info, 2);
        QSignalSpy sent(&info, &KvMeasureInfo::postTableMsg);
        bool seen = false;
        QTimer::singleShot(0, [&] {
            auto *d = qobject_cast<InfoDialog *>(QApplication::activeModalWidget());
            QVERIFY(d);
            // Set only after the dialog was found. A failed check above leaves just the lambda,
            // and this flag carries the failure to the outer test.
            seen = true;
            QCOMPARE(d->nameEdit()->text(), QStringLiteral("L2"));
            d->nameEdit()->setText(name);
            // Closes the dialog as accepted, which lets the blocking call below return.
            d->onAccepted();
        });
        info.onCellDoubleClicked(info.table()->model()->index(1, ColName));
        QVERIFY(seen);
        // The row becomes current before the dialog opens, so this message comes ahead of any
        // change.
        QList<Msg> expected{{MMsgCurrentChanged, 1}};
        if (changed)
            expected << Msg(MMsgChanged, 1);
        QCOMPARE(intPairs(sent), expected);
        // The record has the new name at once, while the cell keeps its old text until the row is
        // updated.
        QCOMPARE(info.shapeInfoAt(1).name, name);
        QCOMPARE(info.cell(1, ColName)->text(), QStringLiteral("L2")); // the manager refills
    }

    // A record with many rows scrolls the dialog's list; its scroll bar takes
    // no width from the cells, so points and choices show whole, inside the list.
    void dialogCellsKeepTheirWidth()
    {
        InfoDialog d;
        ShapeInfo many = lineRecord(0, {10, 10}, {40, 50});
        many.availableBits = BitWidth | BitArea | BitPerimeter;
        many.shownBits = BitWidth;
        // Measures that apply get a visible row in the dialog, so these values lengthen the list
        // until it needs a scroll bar.
        many.perimeter = 140;
        many.area = 1200;
        many.angle = 30;
        many.width = 40;
        d.setShapeInfo(many);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        InfoTable *list = d.measureList();
        // Without a visible scroll bar the width checks below would prove nothing.
        QTRY_VERIFY(list->verticalScrollBar()->isVisible());
        for (int row = 0; row < list->rowCount(); ++row) {
            if (list->isRowHidden(row))
                continue;
            KvMeasureItem *item = d.measureItem(row);
            QVERIFY2(item->width() >= item->minimumWidth(), qPrintable(QString::number(row)));
            // right() is the last pixel column inside the cell, so it must be smaller than the
            // viewport's width and not equal to it.
            QVERIFY2(item->geometry().right() < list->viewport()->width(),
                     qPrintable(QString::number(row)));
        }
    }

    // The dialog's rows follow the record; a lock disables the editors.
    void dialogRows()
    {
        InfoDialog d;
        ShapeInfo line = lineRecord(0, {10, 10}, {40, 50});
        line.labelColor = QColor(QStringLiteral("gold"));
        d.setShapeInfo(line);
        InfoTable *list = d.measureList();
        // The list has twelve rows for a line and hides those that do not apply instead of
        // removing them, so a row number keeps its meaning.
        QCOMPARE(list->rowCount(), 12);
        QCOMPARE(d.typeLabel()->text(), QStringLiteral("Line"));
        QCOMPARE(d.labelColorItem()->color(), QColor(QStringLiteral("gold")));
        QVERIFY(!list->isRowHidden(0));
        QVERIFY(list->isRowHidden(1));  // no text
        QVERIFY(!list->isRowHidden(3)); // start
        QVERIFY(list->isRowHidden(5));  // no diameter
        QVERIFY(!list->isRowHidden(8)); // length
        // From (10, 10) to (40, 50) the sides are 30 and 40, which makes the length 50.
        QCOMPARE(d.measureItem(8)->text(), QStringLiteral("50"));
        QVERIFY(d.nameEdit()->isEnabled());
        d.lockBox()->setChecked(true);
        QVERIFY(!d.nameEdit()->isEnabled() && !list->isEnabled() && !d.penWidthItem()->isEnabled());
        // The lock box is spared by its own lock, so the record can be unlocked again.
        QVERIFY(d.lockBox()->isEnabled());
        // The start point moved in the dialog is kept inside the image.
        d.lockBox()->setChecked(false);
        // The image is 1000 wide, so x falls from 2000 to 1000 in the accepted record while y
        // stays at 5.
        d.measureItem(3)->setPoint(QPointF(2000, 5));
        d.onAccepted();
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(d.record().start, QPointF(1000, 5));
        // Plain text only.
        ShapeInfo text = line;
        text.type = ShapeText;
        text.name = QStringLiteral("<i>T</i>");
        text.text = QStringLiteral("<b>not bold</b>");
        // The same dialog is filled a second time, and the text row hidden for the line has to
        // come back.
        d.setShapeInfo(text);
        QVERIFY(!list->isRowHidden(1));
        // A label that detects the format by itself would show the tags as bold type; plain text
        // shows them as typed.
        QCOMPARE(qobject_cast<InfoBaseItem *>(d.measureItem(1)->editor())->textFormat(),
                 Qt::PlainText);
        QCOMPARE(d.nameEdit()->text(), QStringLiteral("<i>T</i>"));
    }
};

QTEST_MAIN(TestMeasureInfo)
#include "tst_measureinfo.moc"
