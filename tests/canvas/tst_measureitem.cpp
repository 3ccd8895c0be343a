/*
 * Checks how a KvMeasureItem cell picks its editor for a kind number, what it holds at the start,
 * and how its value changes through setters and simulated user input. The tests build cells
 * without showing them, act on the inner editor through small cast helpers, and read the result
 * back through the cell's getters. A signal spy on contentChanged counts the reports, since
 * whether a change is announced matters as much as the value. Functions ending in _data supply
 * rows to the test of the same name, which Qt Test runs once per row with fresh cells.
 */
#include "base/i18n.h"
#include "canvas/cbuttonitem.h"
#include "canvas/infobaseitem.h"
#include "canvas/infopointitem.h"
#include "canvas/kvmeasureitem.h"
#include "canvas/labelitem.h"
#include "canvas/measuretypes.h"
#include "canvas/pencoloritem.h"
#include "canvas/penstyleitem.h"
#include "canvas/penwidthitem.h"
#include "canvas/texteditdialog.h"
#include "support/shellsetup.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>

// The editor cells of the measurement table and the property dialog.
class TestMeasureItem : public QObject
{
    Q_OBJECT

    static QStringList entries(const QComboBox *c)
    {
        QStringList out;
        for (int i = 0; i < c->count(); ++i)
            out << c->itemText(i);
        return out;
    }
    static LabelItem *labelOf(KvMeasureItem &cell)
    {
        // The cast gives null when the cell's editor is another type, and callers use the result
        // unchecked, so pass only a cell of the label kind.
        return qobject_cast<LabelItem *>(cell.editor());
    }
    static InfoBaseItem *baseOf(KvMeasureItem &cell)
    {
        return qobject_cast<InfoBaseItem *>(cell.editor());
    }
    static InfoPointItem *pointOf(KvMeasureItem &cell)
    {
        return qobject_cast<InfoPointItem *>(cell.editor());
    }
    // Types text into an editing cell and ends the edit as Enter does.
    static void typeInto(InfoBaseItem *item, const QString &text)
    {
        // A failed QVERIFY returns from this helper only; the calling test still runs its next
        // lines.
        QVERIFY(item->isEditing());
        // setText replaces the whole content and bypasses any validator, so text such as "abc"
        // reaches the code that ends the edit.
        item->lineEdit()->setText(text);
        QTest::keyClick(item->lineEdit(), Qt::Key_Return);
    }

private slots:
    // Qt Test runs this once before the first test and cleanupTestCase once after the last, so all
    // tests share the same texts. The label tests compare entries word for word.
    void initTestCase() { setUpSourceTexts(); }
    void cleanupTestCase() { destroyI18nMap(); }

    void editorsByKind_data()
    {
        // QFETCH finds a column by its name and exact type, so a change here must be repeated in
        // the test function.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("editor");
        QTest::addColumn<int>("minimumWidth");
        QTest::newRow("visible") << 0 << "VisibleItem" << 60;
        QTest::newRow("lock") << 1 << "LockItem" << 60;
        QTest::newRow("label") << 2 << "LabelItem" << 90;
        QTest::newRow("pen width") << 3 << "PenWidthItem" << 90;
        QTest::newRow("colour") << 4 << "PenColorItem" << 90;
        QTest::newRow("pen style") << 5 << "PenStyleItem" << 90;
        QTest::newRow("short text") << 6 << "InfoBaseItem" << 100;
        QTest::newRow("long text") << 7 << "InfoBaseItem" << 100;
        QTest::newRow("number") << 8 << "InfoBaseItem" << 100;
        QTest::newRow("point") << 9 << "InfoPointItem" << 140;
        // A kind without an editor of its own is expected to fall back to the plain InfoBaseItem,
        // and kind() must still answer 12.
        QTest::newRow("other") << 12 << "InfoBaseItem" << 100;
    }
    void editorsByKind()
    {
        QFETCH(int, kind);
        QFETCH(QString, editor);
        QFETCH(int, minimumWidth);
        KvMeasureItem cell(kind);
        // The meta object names the actual class of the editor, so a subclass with its own meta
        // object would not pass for its base, as it would with qobject_cast.
        QCOMPARE(QString::fromLatin1(cell.editor()->metaObject()->className()), editor);
        QCOMPARE(cell.minimumWidth(), minimumWidth);
        QCOMPARE(cell.kind(), kind);
    }

    void startValues()
    {
        KvMeasureItem visible(ItemVisible), lock(ItemLock), color(ItemColor), number(ItemNumber),
            text(ItemShortText), point(ItemPoint);
        QVERIFY(visible.state());
        QVERIFY(!lock.state());
        QCOMPARE(color.penColor(), QColor(Qt::red));
        QCOMPARE(number.value(), -1.0);
        // isNull is stricter than isEmpty: a cell that starts with an empty but non-null string
        // fails here.
        QVERIFY(text.text().isNull());
        QCOMPARE(point.point(), QPointF());
        // Getters of another kind answer a default.
        QCOMPARE(number.penWidth(), 0);
        QVERIFY(!number.point().x());
    }

    // The label choice by the shape type's bits.
    void labelEntries_data()
    {
        QTest::addColumn<int>("available");
        QTest::addColumn<QStringList>("names");
        // 168 is 128 + 32 + 8, and each of these bits brings one entry after the two fixed ones.
        QTest::newRow("arc 168") << 168
                                 << QStringList{"None", "All support", "Diameter", "Angle",
                                                "Length"};
        // 1216 is 1024 + 128 + 64, yet only two entries follow the fixed ones: 1024 gets none of
        // its own.
        QTest::newRow("two circles 1216")
            << 1216 << QStringList{"None", "All support", "Diameter", "Distance"};
        QTest::newRow("rectangle 259")
            << 259 << QStringList{"None", "All support", "Length & Width", "Area", "Perimeter"};
    }
    void labelEntries()
    {
        QFETCH(int, available);
        QFETCH(QStringList, names);
        KvMeasureItem cell(ItemLabel);
        // Bit 4 is in none of the rows' masks, so an entry left over from this call would show up
        // in the comparison.
        cell.setAvailableLabels(4); // then other bits: only the new entries remain
        cell.setAvailableLabels(available);
        QCOMPARE(entries(labelOf(cell)), names);
    }

    void labelChoice_data()
    {
        QTest::addColumn<int>("available");
        QTest::addColumn<int>("entry"); // chosen by the user, or -1
        QTest::addColumn<int>("set");   // setLabelStates, when entry is -1
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("bits");
        QTest::newRow("arc entry 3") << 168 << 3 << 0 << 3 << 32;
        QTest::newRow("arc all") << 168 << 1 << 0 << 1 << 168;
        QTest::newRow("arc none") << 168 << 0 << 0 << 0 << 0;
        // The "all" entry returns the full mask, including 1024, which has no entry of its own.
        QTest::newRow("two circles all") << 1216 << 1 << 0 << 1 << 1216;
        QTest::newRow("set 128") << 1216 << -1 << 128 << 2 << 128;
        QTest::newRow("set 64") << 1216 << -1 << 64 << 3 << 64;
        QTest::newRow("set 1216") << 1216 << -1 << 1216 << 1 << 1216;
        // 40 is 32 + 8. The list can select just one entry, so 32 wins at index 3 and reading back
        // gives 32, not 40.
        QTest::newRow("set two of three: the highest") << 168 << -1 << 40 << 3 << 32;
        // Bit 2 is not part of 168, so the choice falls back to index 0 and no bits.
        QTest::newRow("set bits it cannot show") << 168 << -1 << 2 << 0 << 0;
    }
    void labelChoice()
    {
        QFETCH(int, available);
        QFETCH(int, entry);
        QFETCH(int, set);
        QFETCH(int, index);
        QFETCH(int, bits);
        KvMeasureItem cell(ItemLabel);
        cell.setAvailableLabels(available);
        // Starting away from "None" means the rows that expect index 0 pass only if the following
        // call really moves the choice.
        labelOf(cell)->setCurrentIndex(2);
        if (entry >= 0)
            labelOf(cell)->setCurrentIndex(entry);
        else
            cell.setLabelStates(set);
        QCOMPARE(labelOf(cell)->currentIndex(), index);
        QCOMPARE(cell.labelStates(), bits);
    }

    void colours_data()
    {
        QTest::addColumn<QColor>("color");
        QTest::addColumn<int>("entry");
        QTest::newRow("red") << QColor(255, 0, 0) << 0;
        // This is the SVG colour named green; Qt::green would be (0, 255, 0).
        QTest::newRow("green") << QColor(0, 128, 0) << 12;
        QTest::newRow("white, half transparent") << QColor(255, 255, 255, 128) << 20;
        // A colour missing from the list ends at entry 0, and penColor() then answers that entry's
        // colour, not (1, 2, 3).
        QTest::newRow("not named") << QColor(1, 2, 3) << 0;
        QTest::newRow("invalid") << QColor() << 0;
    }
    void colours()
    {
        QFETCH(QColor, color);
        QFETCH(int, entry);
        KvMeasureItem cell(ItemColor);
        QCOMPARE(qobject_cast<PenColorItem *>(cell.editor())->count(), 21);
        // A new cell is already red, so without another colour first the rows expecting entry 0
        // would pass even if the setter did nothing.
        cell.setPenColor(QColor(Qt::blue));
        cell.setPenColor(color);
        QCOMPARE(qobject_cast<PenColorItem *>(cell.editor())->currentIndex(), entry);
        QCOMPARE(cell.penColor(), QColor(PenColorItem::colorNames().at(entry)));
    }

    // Setters of combo and spin-box cells report a change; fillers disconnect.
    void settersReport()
    {
        KvMeasureItem width(ItemPenWidth), style(ItemPenStyle), color(ItemColor);
        QSignalSpy w(&width, &KvMeasureItem::contentChanged);
        QSignalSpy s(&style, &KvMeasureItem::contentChanged);
        QSignalSpy c(&color, &KvMeasureItem::contentChanged);
        // 12 is above what the cell takes: it is cut to 8 rather than refused, and this counts as
        // one change.
        width.setPenWidth(12);
        QCOMPARE(width.penWidth(), 8);
        style.setPenStyle(3);
        QCOMPARE(style.penStyle(), 3);
        color.setPenColor(QColor(Qt::red)); // already red: nothing
        color.setPenColor(QColor(Qt::black));
        QCOMPARE(w.size(), 1);
        QCOMPARE(s.size(), 1);
        QCOMPARE(c.size(), 1);
        KvMeasureItem number(ItemNumber);
        QSignalSpy n(&number, &KvMeasureItem::contentChanged);
        // Unlike the cells above, a number cell stays silent when code sets its value; numberCell
        // shows that it reports a user's edit.
        number.setValue(3);
        QVERIFY(n.isEmpty());
    }

    void visibleButton()
    {
        KvMeasureItem cell(ItemVisible);
        auto *button = qobject_cast<CButtonItem *>(cell.editor());
        // QIcon has no equality operator, so icons are compared by their pixels, both rendered at
        // the same size.
        const QImage shown = QIcon(QStringLiteral(":/images/visible.png")).pixmap(16).toImage();
        const QImage hidden = QIcon(QStringLiteral(":/images/unvisible.png")).pixmap(16).toImage();
        QCOMPARE(button->icon().pixmap(16).toImage(), shown);
        QSignalSpy changed(&cell, &KvMeasureItem::contentChanged);
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(!cell.state());
        QCOMPARE(button->icon().pixmap(16).toImage(), hidden);
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(cell.state());
        QCOMPARE(button->icon().pixmap(16).toImage(), shown);
        QCOMPARE(changed.size(), 2);
    }

    void numberCell_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("reports");
        QTest::newRow("full-width 12.5")
            << QString::fromUtf8("\xef\xbc\x91\xef\xbc\x92\xef\xbc\x8e\xef\xbc\x95") << "12.50"
            << 12.5 << 1;
        // The value stays 3.0 but one report is expected, while typing the identical "3.00" gives
        // none. The report therefore can't depend on the value alone.
        QTest::newRow("letters keep the value") << "abc"
                                                << "3.00" << 3.0 << 1;
        QTest::newRow("inf keeps the value") << "inf"
                                             << "3.00" << 3.0 << 1;
        QTest::newRow("unchanged") << "3.00"
                                   << "3.00" << 3.0 << 0;
        // A negative number is displayed as "--", yet value() must still return -2.0, so the
        // displayed text can't be used to recover the value.
        QTest::newRow("negative") << "-2"
                                  << "--" << -2.0 << 1;
    }
    void numberCell()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(double, value);
        QFETCH(int, reports);
        KvMeasureItem cell(ItemNumber);
        cell.setValue(3.0);
        QSignalSpy changed(&cell, &KvMeasureItem::contentChanged);
        cell.beginEditAt(0);
        typeInto(baseOf(cell), typed);
        QVERIFY(!baseOf(cell)->isEditing());
        // The cell is never shown, so isVisible() would be false in any case; isHidden() tells
        // whether the line edit itself was hidden.
        QVERIFY(baseOf(cell)->lineEdit()->isHidden());
        QCOMPARE(baseOf(cell)->text(), shown);
        QCOMPARE(cell.value(), value);
        QCOMPARE(changed.size(), reports);
    }

    void textCellShowsPlainText()
    {
        KvMeasureItem cell(ItemShortText);
        cell.setEditable(false);
        QCOMPARE(baseOf(cell)->text(), QStringLiteral("--"));
        cell.setEditable(true);
        const QString markup = QStringLiteral("<b>R1</b><img src=x>");
        cell.setText(markup);
        // With QLabel's default format the markup would be rendered as rich text; plain text keeps
        // the tags readable as typed.
        QCOMPARE(baseOf(cell)->textFormat(), Qt::PlainText);
        QCOMPARE(baseOf(cell)->text(), markup);
        QSignalSpy changed(&cell, &KvMeasureItem::contentChanged);
        cell.beginEditAt(0);
        typeInto(baseOf(cell), QStringLiteral("R2"));
        QCOMPARE(cell.text(), QStringLiteral("R2"));
        QCOMPARE(changed.size(), 1);
    }

    void pointCell()
    {
        KvMeasureItem cell(ItemPoint);
        // The width fixes the middle at 70, which puts the later clicks at 100 and 10 in the right
        // and left halves.
        cell.resize(140, 24);
        InfoPointItem *p = pointOf(cell);
        // The point (0, 0) counts as no value: x shows "--" and y is hidden. One zero coordinate
        // alone, as in (0, 5) below, is a real point.
        cell.setPoint(QPointF());
        QCOMPARE(p->xItem()->text(), QStringLiteral("--"));
        QVERIFY(p->yItem()->isHidden());
        cell.setPoint(QPointF(0, 5));
        QVERIFY(!p->yItem()->isHidden());
        QCOMPARE(p->xItem()->text(), QStringLiteral("0.00"));
        QCOMPARE(p->yItem()->text(), QStringLiteral("5.00"));
        QStringList parts;
        // The coordinate items are labels too, so they are filtered out to leave the punctuation.
        // Children come in the order they were added, which the comparison relies on.
        for (QLabel *l : p->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly))
            if (!qobject_cast<InfoBaseItem *>(l))
                parts << l->text();
        // The extra parentheses stop the macro from splitting the braced list at its commas.
        QCOMPARE(parts, (QStringList{"(", ",", ")"}));
        // A click in the right half edits y, in the left half x.
        QSignalSpy changed(&cell, &KvMeasureItem::contentChanged);
        cell.beginEditAt(100);
        QVERIFY(p->yItem()->isEditing() && !p->xItem()->isEditing());
        typeInto(p->yItem(), QStringLiteral("7.5"));
        // Editing one coordinate must leave the other alone: (0, 5) becomes (0, 7.5), then (2,
        // 7.5), with one report for each edit.
        QCOMPARE(cell.point(), QPointF(0, 7.5));
        cell.beginEditAt(10);
        typeInto(p->xItem(), QStringLiteral("2"));
        QCOMPARE(cell.point(), QPointF(2, 7.5));
        QCOMPARE(changed.size(), 2);
    }

    // A locked cell takes no input; the lock cell itself stays usable.
    void lockedCells()
    {
        // These kinds show the lock by disabling their editor. The text and point cells further
        // down are checked by trying to start an edit.
        for (int kind : {ItemVisible, ItemLabel, ItemPenWidth, ItemColor, ItemPenStyle}) {
            KvMeasureItem cell(kind);
            cell.setLocked(true);
            QVERIFY2(!cell.editor()->isEnabled(), qPrintable(QString::number(kind)));
            cell.setLocked(false);
            QVERIFY(cell.editor()->isEnabled());
        }
        KvMeasureItem lock(ItemLock);
        lock.setLocked(true);
        QVERIFY(lock.editor()->isEnabled());
        KvMeasureItem text(ItemShortText), point(ItemPoint);
        text.setLocked(true);
        text.beginEditAt(0);
        QVERIFY(!baseOf(text)->isEditing());
        point.setPoint(QPointF(1, 1));
        point.setLocked(true);
        point.beginEditAt(0);
        QVERIFY(!pointOf(point)->xItem()->isEditing());
        // Not editable: no edit either.
        KvMeasureItem number(ItemNumber);
        number.setEditable(false);
        number.beginEditAt(0);
        QVERIFY(!baseOf(number)->isEditing());
    }

    // The text of a text shape is edited in the text dialog; an empty text counts
    // as a cancel.
    void longText_data()
    {
        QTest::addColumn<QString>("entered");
        QTest::addColumn<QString>("result");
        QTest::addColumn<int>("reports");
        QTest::newRow("new text") << "two\nlines"
                                  << "two\nlines" << 1;
        QTest::newRow("empty counts as cancel") << ""
                                                << "old" << 0;
        QTest::newRow("same text") << "old"
                                   << "old" << 0;
    }
    void longText()
    {
        QFETCH(QString, entered);
        QFETCH(QString, result);
        QFETCH(int, reports);
        KvMeasureItem cell(ItemLongText);
        cell.setText(QStringLiteral("old"));
        QSignalSpy changed(&cell, &KvMeasureItem::contentChanged);
        bool seen = false;
        // beginEditAt blocks while the modal dialog is open, so this must be queued before it. The
        // timer then fires inside the dialog's own event loop and fills it in.
        QTimer::singleShot(0, [&] {
            auto *d = qobject_cast<TextEditDialog *>(QApplication::activeModalWidget());
            QVERIFY(d);
            seen = true;
            QCOMPARE(d->text(), QStringLiteral("old"));
            QVERIFY(!d->textEdit()->acceptRichText());
            d->textEdit()->setPlainText(entered);
            d->onAccept();
        });
        cell.beginEditAt(0);
        // The checks in the lambda count only if it ran; without this, a dialog that never opened
        // could pass the rows expecting "old" and no report.
        QVERIFY(seen);
        QCOMPARE(cell.text(), result);
        QCOMPARE(changed.size(), reports);
    }
};

// Supplies main() with the application object that widgets need. The moc include after it is
// required because the Q_OBJECT class is defined in a source file, not a header.
QTEST_MAIN(TestMeasureItem)
#include "tst_measureitem.moc"
