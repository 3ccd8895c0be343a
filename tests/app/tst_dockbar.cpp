/*
 * Drives the dock bar through its own actions inside a real, shown main window and compares the
 * pop-up, the checked states and the emitted signals. Before each test a fresh window, bar and
 * three panels are built, and afterwards they are taken down again, so no test depends on
 * another's state. The translation map is made once, before the first window. The last test leaves
 * the bar's panels aside and checks the dock's title bar.
 */
#include "app/kvdockbar.h"
#include "app/kvdocktitle.h"
#include "base/i18n.h"
#include "panels/kvcamlistpanel.h"

#include <QAction>
#include <QActionGroup>
#include <QDockWidget>
#include <QMainWindow>
#include <QPushButton>
#include <QtTest>

#include <memory>

// The side bar and the camera dock's title: which panel the pop-up shows, where
// it stands, and how the dock comes back.
class TestDockBar : public QObject
{
    Q_OBJECT

    std::unique_ptr<QMainWindow> window;
    // Belongs to the window, so the pointer is valid only from init() until cleanup() resets the
    // window.
    KvDockBar *bar = nullptr;
    // Kept in the order of adding, so panels.at(i) goes with actionOf(i).
    QList<QWidget *> panels;

    QAction *actionOf(int i) const { return bar->panelGroup()->actions().at(i); }
    QStringList checkedStates() const
    {
        QStringList states;
        for (QAction *a : bar->panelGroup()->actions())
            states << (a->isChecked() ? "on" : "off");
        return states;
    }

private slots:
    void initTestCase() { createI18nMap(); }
    void cleanupTestCase() { destroyI18nMap(); }

    void init()
    {
        window = std::make_unique<QMainWindow>();
        window->resize(700, 500);
        bar = new KvDockBar(window.get());
        window->addToolBar(Qt::LeftToolBarArea, bar);
        panels.clear();
        // Heights 40, 70 and 450: the last one does not fit below its icon.
        for (int h : {40, 70, 450}) {
            auto *panel = new QWidget;
            panel->setFixedSize(200, h);
            panels << panel;
            bar->addPanelEntry(panel, QStringLiteral(":/images/show.png"),
                               QStringLiteral("Panel %1").arg(h));
        }
        window->show();
        // The placement test compares real positions, which are settled only once the window is
        // laid out and on screen.
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

    void cleanup()
    {
        // Must come before the window goes: a panel the pop-up has taken as a child leaves its
        // parent when deleted, whereas the reverse order would leave dangling pointers in the
        // list.
        qDeleteAll(panels); // those never shown in the pop-up have no parent
        panels.clear();
        window.reset();
    }

    void actionsInPanelOrder()
    {
        const QList<QAction *> all = bar->actions();
        QCOMPARE(all.first(), bar->showAction());
        QStringList texts;
        for (QAction *a : bar->panelGroup()->actions())
            texts << a->text();
        QCOMPARE(texts, QStringList({"Panel 40", "Panel 70", "Panel 450"}));
        // Panel actions stand before the disabled anchor at the end.
        QCOMPARE(all.indexOf(actionOf(2)), all.size() - 2);
        QVERIFY(!all.last()->isEnabled());
        QCOMPARE(checkedStates(), QStringList({"off", "off", "off"}));
        QVERIFY(bar->popup()->isHidden());
    }

    void sameIconTwiceShowsThenHides()
    {
        QSignalSpy changed(bar, &KvDockBar::panelPopupChanged);
        actionOf(1)->trigger();
        QCOMPARE(bar->shownPanel(), panels.at(1));
        QVERIFY(!bar->popup()->isHidden());
        QVERIFY(!panels.at(1)->isHidden());
        QCOMPARE(checkedStates(), QStringList({"off", "on", "off"}));

        actionOf(1)->trigger();
        QCOMPARE(bar->shownPanel(), nullptr);
        QVERIFY(bar->popup()->isHidden());
        QVERIFY(panels.at(1)->isHidden());
        QCOMPARE(checkedStates(), QStringList({"off", "off", "off"}));
        // One signal for showing and one for hiding.
        QCOMPARE(changed.size(), 2);
    }

    void anotherIconReplacesThePanel()
    {
        actionOf(0)->trigger();
        actionOf(1)->trigger();
        QCOMPARE(bar->shownPanel(), panels.at(1));
        QVERIFY(panels.at(0)->isHidden());
        QVERIFY(!panels.at(1)->isHidden());
        QCOMPARE(checkedStates(), QStringList({"off", "on", "off"}));
    }

    // Beside the bar at its icon's height; bottom-aligned with the bar when the
    // pop-up would pass the bar's bottom edge.
    void popupPlacement()
    {
        actionOf(0)->trigger();
        const QWidget *button = bar->widgetForAction(actionOf(0));
        // The button's y is relative to the bar, while the pop-up's position is compared in window
        // coordinates, hence the mapping. The pop-up keeps a gap of 2 pixels from the bar.
        const QPoint expected = bar->mapTo(window.get(), QPoint(bar->width() + 2, button->y()));
        QCOMPARE(bar->popup()->pos(), expected);

        actionOf(2)->trigger();
        const QRect popup = bar->popup()->geometry();
        // Confirms the premise first: placed at its icon's height, this pop-up would pass the
        // bar's lower edge.
        QVERIFY(bar->widgetForAction(actionOf(2))->y() + popup.height() > bar->height());
        // QRect::bottom() is the last row inside the rectangle, so the bar's matching row is
        // height() - 1.
        QCOMPARE(popup.bottom(), bar->mapTo(window.get(), QPoint(0, bar->height() - 1)).y());
    }

    void showActionBringsTheDockBack()
    {
        // A panel is open beforehand, so the show action has to close the pop-up and clear the
        // check mark as well as hide the bar.
        actionOf(2)->trigger();
        QSignalSpy hidden(bar, &KvDockBar::sideBarHidden);
        bar->showAction()->trigger();
        QCOMPARE(hidden.size(), 1);
        QCOMPARE(hidden.at(0).at(0).toBool(), false);
        QVERIFY(bar->isHidden());
        QVERIFY(bar->popup()->isHidden());
        QCOMPARE(bar->shownPanel(), nullptr);
        QCOMPARE(checkedStates(), QStringList({"off", "off", "off"}));
    }

    void rebuildWithPanels()
    {
        actionOf(0)->trigger();
        // The bar forgets its panels but must not delete them, since cleanup() still does.
        bar->rebuild();
        QVERIFY(bar->panels().isEmpty());
        QVERIFY(bar->panelGroup()->actions().isEmpty());
        QVERIFY(bar->popup()->isHidden());
        QCOMPARE(bar->actions().size(), 3); // show action, separator, anchor

        KvCamListPanel list;
        bar->addPanelAction(&list);
        // A null panel is ignored: the list below holds only the real one.
        bar->addPanelAction(nullptr);
        QCOMPARE(bar->panels(), QList<QWidget *>{&list});
        QCOMPARE(actionOf(0)->text(), list.caption());
        // Makes the bar drop its pointer to the local panel before that panel is destroyed at the
        // end of the scope.
        bar->rebuild();
    }

    void dockTitle()
    {
        QDockWidget dock;
        auto *title = new KvDockTitle(1, &dock);
        dock.setTitleBarWidget(title);
        dock.show();
        QCOMPARE(title->sizeHint(), QSize(250, 20));
        QSignalSpy hide(title, &KvDockTitle::hideDock);
        QSignalSpy closed(title, &KvDockTitle::closeDock);
        title->hideButton()->click();
        QCOMPARE(hide.size(), 1);
        title->onClickClose();
        QVERIFY(dock.isHidden());
        QCOMPARE(closed.size(), 1);
        // The signal carries the number given to the title's constructor.
        QCOMPARE(closed.at(0).at(0).toInt(), 1);
    }
};

QTEST_MAIN(TestDockBar)
#include "tst_dockbar.moc"
