/*
 * Sets the measure bar through its public calls or by triggering its actions, then reads back
 * indices, texts and signals. Each tool button is an action in one exclusive set, and toolAction()
 * leads from a tool id to the button that carries it, with several ids sharing a button. Choices
 * made by triggering an action are reported by signals, while setLayerMode() and resetToSelect()
 * change the bar silently. The text map is created before the first bar and destroyed after the
 * last test.
 */
#include "base/i18n.h"
#include "canvas/kvaction.h"
#include "canvas/kvmeasurebar.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QMenu>
#include <QToolButton>
#include <QtTest>

// The measure tool bar as the main window reads and sets it.
class TestMeasureBar : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { createI18nMap(); }
    void cleanupTestCase() { destroyI18nMap(); }

    void comboIndicesAreClamped_data()
    {
        QTest::addColumn<int>("requested");
        QTest::addColumn<int>("unit");
        QTest::addColumn<int>("magnify");
        QTest::newRow("below") << -3 << 0 << 0;
        QTest::newRow("inside") << 2 << 2 << 2;
        // The last unit has index 6. The magnifications end at 3, since the three calibrations
        // come after a leading "NA" entry, so 99 becomes 6 in one list and 3 in the other.
        QTest::newRow("above") << 99 << 6 << 3;
    }
    void comboIndicesAreClamped()
    {
        QFETCH(int, requested);
        QFETCH(int, unit);
        QFETCH(int, magnify);
        KvMeasureBar bar;
        // The list is filled before an index is set because its length decides the upper limit of
        // the magnification index.
        bar.setCalibrations({{"5x", 7000.0, 2}, {"10x", 5000.0, 3}, {"20x", 3000.0, 3}});
        bar.setUnitIndex(requested);
        bar.setMagnifyIndex(requested);
        QCOMPARE(bar.unitIndex(), unit);
        QCOMPARE(bar.magnifyIndex(), magnify);
    }

    // A shorter list keeps the selection where it still exists, else the last.
    void refillKeepsTheSelection()
    {
        KvMeasureBar bar;
        bar.setCalibrations({{"5x", 7000.0, 2}, {"10x", 5000.0, 3}, {"20x", 3000.0, 3}});
        bar.setMagnifyIndex(3);
        // The spy starts after the first choice, so it holds only what the refill sends. Several
        // signals are accepted as long as the last one carries the final index.
        QSignalSpy changed(&bar, &KvMeasureBar::curMagnifyChanged);
        bar.setCalibrations({{"40x", 900.0, 2}});
        QCOMPARE(bar.magnifyIndex(), 1);
        QCOMPARE(bar.magnifyCombo()->itemText(0), QStringLiteral("NA"));
        QCOMPARE(bar.magnifyCombo()->itemText(1), QStringLiteral("40x"));
        QVERIFY(!changed.isEmpty());
        QCOMPARE(changed.last().at(0).toInt(), 1);
    }

    void layerMode()
    {
        KvMeasureBar bar;
        // A disabled QAction ignores trigger(), so the shape actions are enabled before the layer
        // action is used.
        bar.setShapeActionsEnabled(true);
        QSignalSpy layer(&bar, &KvMeasureBar::saveWithLayer);
        // The text names the mode in force. The first trigger leaves layer mode and sends false,
        // the second returns to it and sends true.
        bar.layerAction()->trigger();
        QCOMPARE(bar.layerAction()->text(), QStringLiteral("Burn Mode"));
        bar.layerAction()->trigger();
        QCOMPARE(bar.layerAction()->text(), QStringLiteral("Layer Mode"));
        QCOMPARE(layer.size(), 2);
        QCOMPARE(layer.at(0).at(0).toBool(), false);
        QCOMPARE(layer.at(1).at(0).toBool(), true);
        // A mode set by the program changes the text but sends no signal, so the count stays at 2.
        bar.setLayerMode(false);
        QCOMPARE(bar.layerAction()->text(), QStringLiteral("Burn Mode"));
        QCOMPARE(layer.size(), 2);
    }

    void toolIds()
    {
        KvMeasureBar bar;
        // A new bar is disabled as a widget, yet its tools can still be triggered below, because
        // trigger() looks at the action's own state.
        QVERIFY(!bar.isEnabled());
        QSignalSpy clicked(&bar, &KvMeasureBar::clicked);
        const QList<QAction *> tools = bar.toolGroup()->actions();
        QCOMPARE(tools.size(), 16);
        tools.at(3)->trigger();  // angle
        tools.last()->trigger(); // text
        QCOMPARE(clicked.at(0).at(0).value<eActType>(), BarAngle1);
        QCOMPARE(clicked.at(1).at(0).value<eActType>(), BarText);
        // Going back to the select tool checks the first action without a clicked signal, so the
        // count stays at 2.
        bar.resetToSelect();
        QVERIFY(tools.first()->isChecked());
        QCOMPARE(clicked.size(), 2);
    }

    // A variant chosen from a family's drop-down becomes the family's tool: the bar
    // reports it, and clicking the family button reports it again.
    void variantChoice_data()
    {
        QTest::addColumn<int>("family");
        QTest::addColumn<int>("entry");
        QTest::addColumn<int>("id");
        QTest::newRow("second angle") << int(BarAngle1) << 1 << int(BarAngle2);
        QTest::newRow("vertical line") << int(BarLine) << 2 << int(BarVLine);
        QTest::newRow("three-point circle") << int(BarCircle1) << 2 << int(BarCircle3);
        QTest::newRow("first perpendicular") << int(BarVertical2) << 0 << int(BarVertical2);
    }
    void variantChoice()
    {
        QFETCH(int, family);
        QFETCH(int, entry);
        QFETCH(int, id);
        KvMeasureBar bar;
        bar.setEnabled(true);
        KvAction *action = bar.toolAction(eActType(family));
        QVERIFY(action);
        QVERIFY(action->menu());
        // The button is the one the tool bar made for the action. MenuButtonPopup splits it into a
        // part that triggers the action and an arrow that opens the menu.
        auto *button = qobject_cast<QToolButton *>(bar.widgetForAction(action));
        QVERIFY(button);
        QCOMPARE(button->popupMode(), QToolButton::MenuButtonPopup);
        QSignalSpy clicked(&bar, &KvMeasureBar::clicked);
        action->entries().at(entry)->trigger();
        QCOMPARE(clicked.size(), 1);
        QCOMPARE(int(clicked.at(0).at(0).value<eActType>()), id);
        QVERIFY(action->isChecked());
        QVERIFY(action->entries().at(entry)->isChecked());
        // The chosen variant's id still leads to the family's action, so a lookup works with
        // whichever id is in force.
        QCOMPARE(bar.toolAction(eActType(id)), action);
        action->trigger();
        QCOMPARE(clicked.size(), 2);
        QCOMPARE(int(clicked.at(1).at(0).value<eActType>()), id);
        // The family keeps its own icon and text; the entries carry icons only.
        QVERIFY(!action->text().isEmpty() || i18nText("ids_angle").isEmpty());
        QVERIFY(action->entries().at(entry)->text().isEmpty());
        QVERIFY(!action->entries().at(entry)->icon().isNull());
    }

    // Every tool id of the bar belongs to one button, and every button has ids.
    void everyToolHasItsButton()
    {
        KvMeasureBar bar;
        QSet<QAction *> seen;
        // The ids are walked as consecutive integers, so an id in this range without a button
        // fails here with its number as the message.
        for (int id = BarSelect; id <= BarText; ++id) {
            KvAction *action = bar.toolAction(eActType(id));
            QVERIFY2(action, qPrintable(QString::number(id)));
            // Variants of one family give the same action, which the set keeps once. It can
            // therefore be compared with the group's buttons.
            seen << action;
        }
        const QList<QAction *> tools = bar.toolGroup()->actions();
        QCOMPARE(seen, QSet<QAction *>(tools.begin(), tools.end()));
        // An id outside the range gives null, not some other button.
        QVERIFY(!bar.toolAction(eActType(24)));
    }

    // While a calibration runs the tools and combos are off; layer mode, export
    // and delete all keep their own states.
    void toolsDisabledDuringCalibration()
    {
        KvMeasureBar bar;
        bar.setShapeActionsEnabled(true);
        // The shape actions were switched on first, so the last three checks show that turning the
        // tools off leaves them alone.
        bar.setToolsEnabled(false);
        QVERIFY(!bar.toolGroup()->actions().first()->isEnabled());
        QVERIFY(!bar.unitCombo()->isEnabled());
        QVERIFY(!bar.scaleBarAction()->isEnabled());
        QVERIFY(bar.layerAction()->isEnabled());
        QVERIFY(bar.exportAction()->isEnabled());
        QVERIFY(bar.deleteAllAction()->isEnabled());
    }
};

QTEST_MAIN(TestMeasureBar)
#include "tst_measurebar.moc"
