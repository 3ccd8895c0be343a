#include "app/mainwindow.h"
#include "base/appglobals.h"
#include "base/i18n.h"
#include "panels/kvcamlistpanel.h"
#include "panels/kvctrlpanel.h"
#include "panels/kvoemcapturepanel_tovik.h"
#include "panels/kvpanel.h"
#include "support/shellsetup.h"

#include <QAction>
#include <QCheckBox>
#include <QLayout>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QStandardPaths>
#include <QtTest>

#include <memory>

// The control panel as the shell sees it: its panel lists and groups, and the
// timed-capture values the main window reads from it.
class TestCtrlPanelForShell : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        setUpShellTest(ShellTexts::English);
        QVERIFY(!i18nText("ids_cameralist").isEmpty());
        QSettings().clear();
    }
    void cleanupTestCase() { tearDownShellTest(); }

    // Every panel in column order; the variants a camera may choose stay hidden
    // and out of the visible list; the captions group the variants.
    void panelLists()
    {
        KvCtrlPanel panel(nullptr);
        const QList<KvPanel *> &all = panel.allPanels();
        const int oem = panel.hasOemCapturePanel() ? 1 : 0;
        // The inspection edition adds its AI and training panels after the list.
        const int inspection = panel.trainingPanel() ? 2 : 0;
        QCOMPARE(all.size(), 34 + oem + inspection);
        QCOMPARE(static_cast<QWidget *>(all.first()), static_cast<QWidget *>(panel.cameraList()));
        QCOMPARE(panel.panelList().size(), 26 + (panel.classifierBound() ? inspection : 0));
        for (KvPanel *p : panel.panelList())
            QVERIFY(!p->isHidden());

        const QList<PanelGroup> groups = panel.panelGroupList();
        QCOMPARE(groups.size(), panel.panelGroupCaptions().size());
        int indices = 0;
        for (const PanelGroup &g : groups) {
            QVERIFY(!g.panels.isEmpty());
            for (int i : g.panels)
                QCOMPARE(all.at(i)->caption(), g.caption);
            indices += g.panels.size();
        }
        QCOMPARE(indices, all.size());
        QCOMPARE(groups.first().flags, 0); // the camera list: shown, expanded
    }

    // Only the user-hidden bit comes from the page; the group's own bits stay.
    void applyPanelGroups()
    {
        KvCtrlPanel panel(nullptr);
        QList<PanelGroup> groups = panel.panelGroupList();
        KvPanel *flipPanel = panel.allPanels().at(22 + (panel.trainingPanel() ? 2 : 0));
        const int flip = panel.panelGroupCaptions().indexOf(flipPanel->caption());
        QVERIFY(flip > 0);
        const int own = groups.at(flip).flags;
        QCOMPARE(own & 1, 1); // collapsed at start
        groups[flip].flags = 4 | 2;
        panel.applyPanelGroupList(groups);
        QCOMPARE(panel.panelGroupList().at(flip).flags, (own & 3) | 4);
        QVERIFY(flipPanel->isUserHidden());
        QVERIFY(!panel.allPanels().at(0)->isUserHidden());
    }

    // A panel taken into another widget (the dock bar's pop-up) comes back to its
    // place in the column.
    void restorePanels()
    {
        KvCtrlPanel panel(nullptr);
        KvPanel *moved = panel.panelList().at(3);
        QWidget *column = moved->parentWidget();
        QWidget popup;
        moved->setParent(&popup);
        moved->hide();
        panel.restorePanels();
        QCOMPARE(moved->parentWidget(), column);
        QVERIFY(!moved->isHidden());
        QCOMPARE(column->layout()->indexOf(moved), panel.allPanels().indexOf(moved));
    }

    // The OEM capture panel's values drive timed capture while the panel has it;
    // otherwise nothing is switched on.
    void timedCaptureValues()
    {
        auto w = std::make_unique<MainWindow>(nullptr);
        // Until the panel takes it, the timed-capture dialog's first choices count.
        QCOMPARE(w->autoCaptureInterval(), 5.0);
        QCOMPARE(w->autoCaptureCount(), 10);
        QCOMPARE(w->autoCaptureTotalTime(), -1);
        QCOMPARE(w->autoCaptureLightValue(), -1);
        w->setPanelTimedCapture(true);
        QVERIFY(!w->autoCapAction->isEnabled());
#if defined(OSTREL_EDITION_Tovik)
        auto *oem = qobject_cast<KvOemCapturePanel_TOVIK *>(w->ctrlPanel->capturePanel());
        QVERIFY(oem);
        oem->intervalMinutes()->setValue(2);
        oem->intervalSeconds()->setValue(7);
        oem->countBox()->setValue(5);
        oem->modeRadio(1)->setChecked(true);
        oem->lightCompCheck()->setChecked(true);
        oem->lightCompSeconds()->setValue(3);
        QCOMPARE(w->autoCaptureInterval(), 127.0);
        QCOMPARE(w->autoCaptureCount(), 5);
        QCOMPARE(w->autoCaptureTotalTime(), 0);
        QCOMPARE(w->autoCaptureLightValue(), 3);
#else
        // Without the OEM capture panel the dialog's values still count.
        QVERIFY(!w->ctrlPanel->hasOemCapturePanel());
        QCOMPARE(w->autoCaptureInterval(), 5.0);
        QCOMPARE(w->autoCaptureCount(), 10);
#endif
        w->setPanelTimedCapture(false);
        QVERIFY(w->autoCapAction->isEnabled());
        QCOMPARE(w->autoCaptureTotalTime(), -1);
    }
};

QTEST_MAIN(TestCtrlPanelForShell)
#include "tst_mainwindow_ctrlpanel.moc"
