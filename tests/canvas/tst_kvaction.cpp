/*
 * Builds choice actions and the menu style directly and compares them with fixed values. An action
 * made from a list of ids and icons has a menu whose entries switch the action's id and fire its
 * triggered signal, while one made from a single id has no menu. The style is tested apart from
 * the actions, first by its sizes and then by painting one menu entry into a transparent image and
 * reading single pixels.
 */
#include "canvas/iconproxystyle.h"
#include "canvas/kvaction.h"

#include <QActionGroup>
#include <QMenu>
#include <QPainter>
#include <QStyleOptionMenuItem>
#include <QtTest>

// The choice action of the tool bar and the style of its drop-down menu.
class TestKvAction : public QObject
{
    Q_OBJECT

    static QIcon solidIcon(QColor c)
    {
        QPixmap p(24, 24);
        p.fill(c);
        return QIcon(p);
    }

private slots:
    void choiceAction()
    {
        // The first argument is the id in force at the start. Here it is 2, at index 1 of the list
        // {3, 2}, so entry 1 and not entry 0 must start out checked.
        KvAction action(2, {3, 2}, {solidIcon(Qt::red), solidIcon(Qt::green)});
        // A QAction that is not checkable stays unchecked, so without this the isChecked() test
        // after the choice could not pass.
        action.setCheckable(true);
        QCOMPARE(action.id(), 2);
        QVERIFY(action.menu());
        QCOMPARE(action.menu()->actions(), action.entries());
        QCOMPARE(action.entries().size(), 2);
        QVERIFY(!action.entries().at(0)->isChecked());
        QVERIFY(action.entries().at(1)->isChecked());
        QVERIFY(qobject_cast<IconProxyStyle *>(action.menu()->style()));

        // Only the entry is triggered below, so the one signal counted here is the action passing
        // the choice on. Its argument is false although the action ends up checked.
        QSignalSpy triggered(&action, &QAction::triggered);
        action.entries().at(0)->trigger();
        QCOMPARE(action.id(), 3);
        QVERIFY(action.isChecked());
        QCOMPARE(triggered.size(), 1);
        QCOMPARE(triggered.at(0).at(0).toBool(), false);
        // The menu's entries are exclusive.
        QVERIFY(action.entries().at(0)->isChecked());
        QVERIFY(!action.entries().at(1)->isChecked());
    }

    void plainAction()
    {
        KvAction action(7);
        QCOMPARE(action.id(), 7);
        QVERIFY(!action.menu());
        QVERIFY(action.entries().isEmpty());
    }

    void styleMetrics()
    {
        IconProxyStyle style;
        QCOMPARE(style.pixelMetric(QStyle::PM_SmallIconSize), 24);
        QStyleOptionMenuItem option;
        option.menuItemType = QStyleOptionMenuItem::Normal;
        const QSize size =
            style.sizeFromContents(QStyle::CT_MenuItem, &option, QSize(10, 30), nullptr);
        // The width follows from the height the style returns, not from the 10 passed in: a height
        // of 30 gives 45.
        QCOMPARE(size.width(), int(size.height() * 1.5));
    }

    // A menu entry 45 x 30 at (10, 20): the fill by hover and check state, the icon
    // 24 x 24 at left + 8, top + 1, and nothing else drawn.
    void drawsEntries_data()
    {
        QTest::addColumn<bool>("hovered");
        QTest::addColumn<bool>("checked");
        QTest::addColumn<QColor>("fill"); // invalid: no fill
        // Hover wins over the check mark: with both set the fill is the hover colour, not the grey
        // of a checked entry.
        QTest::newRow("hovered and checked") << true << true << QColor(0, 150, 250, 170);
        QTest::newRow("checked") << false << true << QColor(170, 170, 170, 170);
        QTest::newRow("plain") << false << false << QColor();
    }
    void drawsEntries()
    {
        QFETCH(bool, hovered);
        QFETCH(bool, checked);
        QFETCH(QColor, fill);
        IconProxyStyle style;
        QImage image(80, 60, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QStyleOptionMenuItem option;
        option.rect = QRect(10, 20, 45, 30);
        option.menuItemType = QStyleOptionMenuItem::Normal;
        option.checked = checked;
        option.state =
            QStyle::State_Enabled | (hovered ? QStyle::State_Selected : QStyle::State_None);
        option.icon = solidIcon(Qt::green);
        option.text = QStringLiteral("never drawn");
        {
            // The painter lives in a block of its own so that it has finished before the pixels
            // are read.
            QPainter painter(&image);
            style.drawControl(QStyle::CE_MenuItem, &option, &painter, nullptr);
        }
        // One pixel inside the entry's top left corner and left of the icon, which starts at x =
        // 18, so only the fill can colour it.
        const QColor corner = image.pixelColor(11, 21);
        if (fill.isValid()) {
            // Premultiplied storage rounds by one step at most.
            QVERIFY(qAbs(corner.red() - fill.red()) <= 1);
            QVERIFY(qAbs(corner.green() - fill.green()) <= 1);
            QVERIFY(qAbs(corner.blue() - fill.blue()) <= 1);
            QCOMPARE(corner.alpha(), fill.alpha());
        } else {
            QCOMPARE(corner.alpha(), 0);
        }
        // The icon: from (18, 21) to (41, 44).
        QCOMPARE(image.pixelColor(18, 21), QColor(Qt::green));
        QCOMPARE(image.pixelColor(41, 44), QColor(Qt::green));
        // The pixels next to the icon's left and right edges catch an icon that is too wide or
        // shifted sideways.
        QVERIFY(image.pixelColor(17, 21) != QColor(Qt::green));
        QVERIFY(image.pixelColor(42, 44) != QColor(Qt::green));
        // Outside the entry nothing is painted.
        QCOMPARE(image.pixelColor(5, 5).alpha(), 0);
        // The entry covers x from 10 to 54 and y from 20 to 49, so this point lies past its bottom
        // right corner.
        QCOMPARE(image.pixelColor(60, 55).alpha(), 0);
    }
};

QTEST_MAIN(TestKvAction)
#include "tst_kvaction.moc"
