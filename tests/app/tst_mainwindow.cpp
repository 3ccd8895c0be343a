#include "app/kvadvbar.h"
#include "app/kvdockbar.h"
#include "app/kvdocktitle.h"
#include "app/kvsetdlg.h"
#include "app/kvstatusbaritem.h"
#include "app/mainwindow.h"
#include "base/appglobals.h"
#include "base/i18n.h"
#include "base/kvmessagebox.h"
#include "base/sdkbinding.h"
#include "camera/kvcamerahost.h"
#include "canvas/infotable.h"
#include "canvas/kvimageview.h"
#include "canvas/kvmeasurebar.h"
#include "canvas/kvmeasureinfo.h"
#include "canvas/kvmeasuremanager.h"
#include "canvas/kvtabwidget.h"
#include "canvas/kvvideoview.h"
#include "panels/kvctrlpanel.h"
#include "panels/kvpanel.h"
#include "platform/os/devicenotifier.h"
#include "platform/os/keepawake.h"

#include "support/measurefixtures.h"
#include "support/shellsetup.h"

#include <QAction>
#include <QComboBox>
#include <QDockWidget>
#include <QLineEdit>
#include <QSettings>
#include <QStandardPaths>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QUndoStack>
#include <QValidator>
#include <QtTest>

#include <memory>
#include <mutex>
#include <thread>

namespace {

// What the window asked of the stand-in camera libraries.
struct LibraryLog
{
    // Guards the call list only. The callback pointers below are written while a window is being
    // built, before a test starts any thread that reads them.
    std::mutex mutex;
    QStringList calls;
    // Outlives the window that registered it, which is what lets a test fire a late callback.
    SdkHotPlugCallback hotPlug = nullptr;
    void *hotPlugContext = nullptr;
    DorviEventCallback netEvent = nullptr;
    void *netContext = nullptr;

    void add(const QString &call)
    {
        std::lock_guard<std::mutex> lock(mutex);
        calls << call;
    }
    void clear()
    {
        std::lock_guard<std::mutex> lock(mutex);
        calls.clear();
    }
};
LibraryLog libraryLog;
// Names a callback context by comparing it with the global window pointer. A log entry saying
// "window" thus also proves that the pointer was set before the constructor registered its
// callbacks.
QString who(void *context)
{
    return !context                ? QStringLiteral("null")
           : context == mainWindow ? QStringLiteral("window")
                                   : QStringLiteral("?");
}

// A null callback means unregistering: it is logged, but the stored pointer stays, so that
// libraryCallbacks can still call it after the window has gone.
SdkResult fakeGigeEnable(SdkHotPlugCallback callback, void *context)
{
    if (callback) {
        libraryLog.hotPlug = callback;
        libraryLog.hotPlugContext = context;
    }
    libraryLog.add(QStringLiteral("GigeEnable(%1,%2)").arg(callback ? "cb" : "null", who(context)));
    return 0;
}

// Logs only and keeps no callback; the tests fire hot-plug events through the pointer stored by
// fakeGigeEnable.
SdkResult fakeCtiEnable(SdkHotPlugCallback callback, void *context, int reserved)
{
    libraryLog.add(QStringLiteral("CtiEnable(%1,%2,%3)")
                       .arg(callback ? "cb" : "null", who(context))
                       .arg(reserved));
    return 0;
}

// Keeps the callback for tests that raise network events. fakeFini does not clear it.
SdkResult fakeInit(DorviEventCallback callback, void *context)
{
    libraryLog.netEvent = callback;
    libraryLog.netContext = context;
    libraryLog.add(QStringLiteral("Init(%1,%2)").arg(callback ? "cb" : "null", who(context)));
    return 0;
}

SdkResult fakePriFlag(int flag, int mask)
{
    libraryLog.add(QStringLiteral("PriFlag(%1,%2)").arg(flag).arg(mask));
    return 0;
}

SdkResult fakeFini()
{
    libraryLog.add(QStringLiteral("Fini"));
    return 0;
}

// Turns a recorded call into text that a data row can hold. Flags become eight hex digits padded
// with zeros, so 0x80000043 reads "state 80000043".
QString callText(const KeepAwake::Call &call)
{
    return call.kind == KeepAwake::Call::ExecutionState
               ? QStringLiteral("state %1").arg(call.flags, 8, 16, QLatin1Char('0'))
               : QStringLiteral("move");
}

} // namespace

// Qt Test runs the private slots in order, and a slot named with "_data" supplies the rows for the
// slot of the same name. The helpers above that section are not run as tests.
class TestMainWindow : public QObject
{
    Q_OBJECT

    SdkBinding binding;
    // One entry for each message box shown since init(), so its size is also the number of boxes.
    QStringList boxTexts;
    // Read at the moment a box appears, so a test may change it after the window is built.
    int boxAnswer = KvMessageBox::Ok;

    // Empties the log first, so that after this call it holds just what the construction asked of
    // the libraries. The stored callbacks are not reset here.
    std::unique_ptr<MainWindow> makeWindow()
    {
        libraryLog.clear();
        auto window = std::make_unique<MainWindow>(nullptr);
        return window;
    }

private slots:
    void initTestCase()
    {
        setUpShellTest(ShellTexts::English);
        // The binding must be filled and published before the first window is made, because the
        // constructor already calls through it.
        binding.kelvo_GigeEnable = fakeGigeEnable;
        binding.kelvo_CtiEnable = fakeCtiEnable;
        binding.dorvi_Init = fakeInit;
        binding.dorvi_PriFlag = fakePriFlag;
        binding.dorvi_Fini = fakeFini;
        sdkBinding = &binding;
        // The lambda reads the member each time instead of copying its value, which makes a later
        // assignment to boxAnswer take effect.
        answerMessageBoxes(boxTexts, [this] { return boxAnswer; });
    }

    void cleanupTestCase() { tearDownShellTest(); }

    void init()
    {
        // Runs before each data row. A window that closes writes its layout to the settings, and
        // without this the next row would start with docks folded or moved by the last one.
        QSettings().clear();
        boxTexts.clear();
        boxAnswer = KvMessageBox::Ok;
    }

    // The window as it is built: docks, bars, status items, library calls.
    void construction()
    {
        auto w = makeWindow();
        QCOMPARE(mainWindow, w.get());

        QCOMPARE(w->dockWidgetArea(w->cameraDock), Qt::LeftDockWidgetArea);
        QCOMPARE(w->cameraDock->allowedAreas(), Qt::LeftDockWidgetArea);
        // Closable is the whole set: the user can neither drag the dock to another place nor float
        // it.
        QCOMPARE(w->cameraDock->features(), QDockWidget::DockWidgetClosable);
        QVERIFY(qobject_cast<KvDockTitle *>(w->cameraDock->titleBarWidget()));
        QCOMPARE(w->cameraDock->widget(), w->ctrlPanel);
        QCOMPARE(w->cameraDock->windowTitle(), i18nText("ids_camera"));
        QVERIFY(!i18nText("ids_camera").isEmpty());
        QVERIFY(!w->cameraDock->isHidden());
        // The narrow bar stands in for the folded camera dock, so just one of the two is showing.
        QVERIFY(w->dockBar->isHidden());
        QCOMPARE(w->toolBarArea(w->dockBar), Qt::LeftToolBarArea);
        QVERIFY(w->measureDock->isHidden());
        QCOMPARE(w->dockWidgetArea(w->measureDock), Qt::BottomDockWidgetArea);
        QCOMPARE(w->measureTabs->tabText(0), i18nText("ids_measurement"));

        // Main tool bar: texts, enabled states, and the help action last (the build
        // ships the user guide in the install folder's "help").
        QStringList entries;
        // Writes each action as its text plus "+" when enabled or "-" when disabled, which lets
        // one list comparison check order, wording and state together. An action without text is
        // one that carries a widget.
        for (QAction *a : w->mainBar->actions())
            entries << (a->text().isEmpty() ? QStringLiteral("[widget]")
                                            : a->text() + (a->isEnabled() ? "+" : "-"));
        auto t = [](const char *key, bool enabled) {
            return i18nText(key) + (enabled ? "+" : "-");
        };
        QCOMPARE(entries,
                 QStringList({t("ids_open", true), t("ids_save", false), t("ids_quicksave", false),
                              t("ids_videostarttimelapse", false), "[widget]",
                              t("ids_option", true), t("ids_about", true),
                              t("ids_help", true)}));
        QVERIFY(w->helpAction);
        QCOMPARE(w->quickSaveAction->shortcut(), QKeySequence(Qt::Key_F4));
        // The zoom list is empty as long as there is no view to zoom.
        QCOMPARE(w->zoomCombo->count(), 0);

        QCOMPARE(w->toolBarArea(w->measureBar), Qt::TopToolBarArea);
        QVERIFY(!w->measureBar->isEnabled());
        QVERIFY(!w->advBar->stitchAction()->isEnabled());
        QVERIFY(!w->advBar->edfAction()->isEnabled());
        // The AI bar exists only with the classification library (the inspection
        // edition binds it).
        QCOMPARE(bool(w->oemBar), w->ctrlPanel->classifierBound());

        // Seven status items, left to right, all hidden at a fresh start.
        const QList<KvStatusBarItem *> items = w->statusBar()->findChildren<KvStatusBarItem *>();
        QCOMPARE(items.size(), 7);
        for (KvStatusBarItem *item : items)
            QVERIFY(item->isHidden());

        QVERIFY(w->keepAwakeTimer->isActive());
        // Milliseconds, so the timer fires every ten seconds and never within this test.
        QCOMPARE(w->keepAwakeTimer->interval(), 10000);
        // The order counts too: both hot-plug registrations come before Init, and the flag is set
        // after it.
        QCOMPARE(libraryLog.calls, QStringList({"GigeEnable(cb,window)", "CtiEnable(cb,window,0)",
                                                "Init(cb,window)", "PriFlag(0,1)"}));

        // Every dock and bar has a name of its own, so the saved state finds it.
        QStringList names;
        // Only direct children are looked at, because the main window saves and restores the docks
        // and bars that belong to it, by object name.
        for (QWidget *child : w->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
            if (qobject_cast<QDockWidget *>(child) || qobject_cast<QToolBar *>(child)) {
                QVERIFY2(!child->objectName().isEmpty(), child->metaObject()->className());
                names << child->objectName();
            }
        }
        // removeDuplicates returns how many entries it dropped, so zero means that no two names
        // are equal.
        QCOMPARE(names.removeDuplicates(), 0);
    }

    void zoomEditor_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("acceptable");
        // The rows sit on both edges of the range 1 to 1600 and one step outside each.
        QTest::newRow("lowest") << "1" << true;
        QTest::newRow("highest") << "1600" << true;
        QTest::newRow("zero") << "0" << false;
        QTest::newRow("above") << "1601" << false;
        QTest::newRow("letters") << "abc" << false;
    }
    void zoomEditor()
    {
        QFETCH(QString, text);
        QFETCH(bool, acceptable);
        auto w = makeWindow();
        int pos = 0;
        // A validator may answer Invalid or Intermediate for a text it does not take. Both count
        // as not acceptable here, so the rows need not know which one applies.
        QCOMPARE(w->zoomCombo->lineEdit()->validator()->validate(text, pos) ==
                     QValidator::Acceptable,
                 acceptable);
    }

    // The side of the camera dock comes from the settings, also over a saved
    // state that had it on the other side.
    void panelAreaRight()
    {
        {
            // This window leaves a saved state with the dock on the left. The inner block destroys
            // it before the second window is made.
            auto w = makeWindow();
            w->close();
        }
        // Has to follow the close, since closing writes PanelArea itself and would overwrite the
        // value.
        QSettings().setValue("PanelArea", 2);
        auto w = makeWindow();
        QCOMPARE(w->dockWidgetArea(w->cameraDock), Qt::RightDockWidgetArea);
        QCOMPARE(w->cameraDock->allowedAreas(), Qt::RightDockWidgetArea);
        QCOMPARE(w->toolBarArea(w->dockBar), Qt::RightToolBarArea);
    }

    void close_data()
    {
        QTest::addColumn<bool>("modifiedView");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closed");
        // The answer does not matter in this row, because no box is shown when there is nothing to
        // save.
        QTest::newRow("no views") << false << int(KvMessageBox::Ok) << true;
        QTest::newRow("modified, cancelled") << true << int(KvMessageBox::Cancel) << false;
        QTest::newRow("modified, not saved") << true << int(KvMessageBox::No) << true;
    }
    void close()
    {
        QFETCH(bool, modifiedView);
        QFETCH(int, answer);
        QFETCH(bool, closed);
        auto w = makeWindow();
        if (modifiedView) {
            // The true given to newImageView makes the view one with unsaved changes, so closing
            // has to ask about it.
            QVERIFY(w->addViewTab(w->newImageView(true), QString(), 7, 5, 0.0, true,
                                  QImage::Format_RGB888));
        }
        w->show();
        boxAnswer = answer;
        // Drops the calls made during construction, leaving only what close() causes.
        libraryLog.clear();
        QCOMPARE(w->close(), closed);
        QCOMPARE(boxTexts.size(), modifiedView ? 1 : 0);
        // A cancelled close must leave no trace: neither the layout nor the dock side is stored,
        // the network library keeps running and the tab stays open.
        QCOMPARE(QSettings().contains("windowState"), closed);
        QCOMPARE(QSettings().contains("PanelArea"), closed);
        // Fini belongs to closing, not to destruction. Compare libraryCallbacks, where a window
        // destroyed without being closed makes other calls.
        QCOMPARE(libraryLog.calls, closed ? QStringList{"Fini"} : QStringList{});
        QCOMPARE(w->viewTabs->count(), closed ? 0 : 1);
    }

    // Folded camera dock and shown measurement dock come back at the next start.
    void savedLayoutRestored()
    {
        {
            auto w = makeWindow();
            w->show();
            w->onHideSideDocks();
            w->onInfoBtnClicked();
            // The layout is written on a successful close only, so the check here also guards the
            // second half of the test.
            QVERIFY(w->close());
        }
        auto w = makeWindow();
        QVERIFY(!w->dockBar->isHidden());
        QVERIFY(w->cameraDock->isHidden());
        QVERIFY(!w->measureDock->isHidden());
        // The arrow on the button must agree with the restored dock, although nobody clicked the
        // button in this window.
        QCOMPARE(w->infoButton->arrowType(), Qt::DownArrow);
    }

    // Folding the camera dock and bringing it back flips each panel's compact
    // mode twice and ends where it started.
    void sideDockCycle()
    {
        auto w = makeWindow();
        w->show();
        KvPanel *panel = w->ctrlPanel->panelList().first();
        // The bar has an entry for each panel of the control panel, so folding loses none of them.
        QCOMPARE(w->dockBar->panels().size(), w->ctrlPanel->panelList().size());
        QVERIFY(!panel->isCompact());
        // Emits the title bar's signal directly, which takes the same path as a user's click on
        // it.
        emit w->dockTitle->hideDock();
        QVERIFY(panel->isCompact());
        QVERIFY(w->cameraDock->isHidden());
        QVERIFY(!w->dockBar->isHidden());
        w->dockBar->showAction()->trigger();
        QVERIFY(!panel->isCompact());
        QVERIFY(!w->cameraDock->isHidden());
        QVERIFY(w->dockBar->isHidden());
        // The panel moves between dock and bar, and must not be left hidden after the way back.
        QVERIFY(!panel->isHidden());
    }

    void errorMessages_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("key"); // empty: no message
        // Codes 0 to 6 lie inside the message table; the last two rows step just outside it, at 7
        // and -1, where no box may appear.
        QTest::newRow("open failed") << 0 << "ids_previewfail";
        QTest::newRow("removed") << 2 << "ids_surpriseremoval";
        QTest::newRow("device error") << 3 << "ids_deviceerror";
        QTest::newRow("snapshot") << 4 << "ids_captureerror";
        QTest::newRow("record stop") << 6 << "ids_recordfail1";
        QTest::newRow("above the table") << 7 << "";
        QTest::newRow("negative") << -1 << "";
    }
    void errorMessages()
    {
        QFETCH(int, code);
        QFETCH(QString, key);
        auto w = makeWindow();
        emit w->ctrlPanel->errorOccured(eErrors(code));
        const QString text = i18nText(key.toLatin1().constData());
        // A missing translation gives an empty text, and an empty box would then match it. This
        // check makes such a row fail instead.
        QVERIFY(key.isEmpty() || !text.isEmpty());
        // No box at all is an empty list, which differs from a list holding one empty text.
        QCOMPARE(boxTexts, key.isEmpty() ? QStringList() : QStringList{text});
    }

    // A translation whose placeholders are apart gets the minimum in the first and
    // the maximum in the second; a stray placeholder stays as written.
    void exposureWarningText_data()
    {
        QTest::addColumn<QString>("translation");
        QTest::addColumn<QString>("text");
        QTest::newRow("plain") << "between %s and %s."
                               << "between 7 us and 5 s.";
        QTest::newRow("markup between") << "Min %s<br>Max %s"
                                        << "Min 7 us<br>Max 5 s";
        QTest::newRow("one placeholder") << "at least %s"
                                         << "at least 7 us";
        QTest::newRow("three placeholders") << "%s %s %s"
                                            << "7 us 5 s %s";
        QTest::newRow("none") << "out of range"
                              << "out of range";
    }
    void exposureWarningText()
    {
        // The function is static and takes both limits as ready-made texts, so no window is
        // needed. With a single placeholder the maximum has nowhere to go and is dropped.
        QFETCH(QString, translation);
        QFETCH(QString, text);
        QCOMPARE(MainWindow::exposureWarningText(translation, QStringLiteral("7 us"),
                                                 QStringLiteral("5 s")),
                 text);
    }

    void warningMessages_data()
    {
        // Translations are loaded in initTestCase, which runs before any data function, so the
        // expected text can be built here.
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        // Without a camera the limits are empty texts.
        QTest::newRow("exposure") << 0
                                  << MainWindow::exposureWarningText(
                                         i18nText("ids_exptimeoutofrange"), "", "");
        QTest::newRow("path") << 1 << "Failed to make path";
        QTest::newRow("other") << 9 << "";
    }
    void warningMessages()
    {
        QFETCH(int, code);
        QFETCH(QString, text);
        auto w = makeWindow();
        emit w->ctrlPanel->warnOccured(eWarnings(code));
        // Differs from errors: the unknown code 9 still opens a box, with an empty text, and so
        // the list has one entry.
        QCOMPARE(boxTexts, QStringList{text}); // shown even when empty
    }

    // Hot-plug and network events from library threads reach the control panel
    // on the GUI thread; after the window is gone a late callback finds nothing.
    void libraryCallbacks()
    {
        auto w = makeWindow();
        QVERIFY(libraryLog.hotPlug && libraryLog.netEvent);
        // Building the window may already have filled the camera list, so the test counts from
        // here and not from zero.
        const int before = w->ctrlPanel->cameraListRebuilds();
        QSignalSpy events(w.get(), &MainWindow::quorinEvent);

        // join() returns only when the callback has finished. The count is still unchanged then,
        // because the work waits in the GUI thread's event loop, which first runs inside
        // QTRY_COMPARE below.
        std::thread([] { libraryLog.hotPlug(libraryLog.hotPlugContext); }).join();
        QCOMPARE(w->ctrlPanel->cameraListRebuilds(), before); // not on the library thread
        QTRY_COMPARE(w->ctrlPanel->cameraListRebuilds(), before + 1);

        // Event 1 and event 7 are both passed on as signals, but together they add only one
        // rebuild: before + 1 becomes before + 2.
        std::thread([] { libraryLog.netEvent(1, 0, libraryLog.netContext); }).join();
        std::thread([] { libraryLog.netEvent(7, 5, libraryLog.netContext); }).join();
        QTRY_COMPARE(w->ctrlPanel->cameraListRebuilds(), before + 2);
        QCOMPARE(events.size(), 2);
        QCOMPARE(events.at(1), QVariantList({7u, 5u}));

        // From here on the log shows only what the destructor does: it takes back both hot-plug
        // registrations by passing null.
        libraryLog.clear();
        w.reset();
        QCOMPARE(libraryLog.calls,
                 QStringList({"GigeEnable(null,null)", "CtiEnable(null,null,0)"}));
        std::thread([] {
            // The stored context is now the address of a deleted window, so the callbacks must
            // return without using it.
            libraryLog.hotPlug(libraryLog.hotPlugContext);
            libraryLog.netEvent(1, 0, libraryLog.netContext);
        }).join();
        // Delivers anything the late callbacks might have queued, so that a stray event would show
        // up here and not in a later test.
        QCoreApplication::processEvents();
        QVERIFY(!mainWindow);
    }

    void deviceChangeRefreshesCameraList()
    {
        auto w = makeWindow();
        const int before = w->ctrlPanel->cameraListRebuilds();
        emit w->deviceNotifier->devicesChanged();
        // The refresh may arrive through the event loop, so the test waits for it instead of
        // comparing at once.
        QTRY_COMPARE(w->ctrlPanel->cameraListRebuilds(), before + 1);
    }

    void keepAwake_data()
    {
        QTest::addColumn<int>("refusals");
        QTest::addColumn<bool>("minimised");
        QTest::addColumn<QStringList>("calls");
        // The first request is 80000043. When it is refused, a second one follows without the 0x40
        // bit, 80000003. A second refusal brings no third try, and the mouse move is still made. A
        // minimised window makes the request but leaves the mouse alone.
        QTest::newRow("normal") << 0 << false << QStringList{"state 80000043", "move"};
        QTest::newRow("away mode refused")
            << 1 << false << QStringList{"state 80000043", "state 80000003", "move"};
        QTest::newRow("both refused")
            << 2 << false << QStringList{"state 80000043", "state 80000003", "move"};
        QTest::newRow("minimised") << 0 << true << QStringList{"state 80000043"};
    }
    void keepAwake()
    {
        QFETCH(int, refusals);
        QFETCH(bool, minimised);
        QFETCH(QStringList, calls);
        KeepAwake recorder;
        // The recorder lives on this function's stack, so it must be taken out again before the
        // function ends.
        KeepAwake::setInstance(&recorder);
        auto w = makeWindow();
        if (minimised)
            w->setWindowState(Qt::WindowMinimized);
        // Set after the window is built, so that nothing done in construction can use up the
        // refusals.
        recorder.refuseNextExecutionStates(refusals);
        // Called directly, which spares the test the timer's ten seconds.
        w->keepAwake();
        KeepAwake::setInstance(nullptr);
        QStringList seen;
        for (const KeepAwake::Call &call : recorder.calls())
            seen << callText(call);
        QCOMPARE(seen, calls);
    }

    // The measure bar's tool ids become the current view's manager tools; ids
    // outside the bar's range leave the tool as it was.
    void measureToolsReachTheManager_data()
    {
        QTest::addColumn<int>("barId");
        QTest::addColumn<int>("tool");
        // Valid ids run from 0 to 23. The last two rows lie one step outside and expect the tool
        // chosen just before them.
        QTest::newRow("select") << 0 << int(ActSelect);
        QTest::newRow("arrow") << 4 << int(ActArrow);
        QTest::newRow("horizontal line") << 6 << int(ActHLine);
        QTest::newRow("perpendicular") << 10 << int(ActVertical);
        QTest::newRow("text") << 23 << int(ActText);
        QTest::newRow("below range") << -1 << int(ActVLine);
        QTest::newRow("above range") << 24 << int(ActVLine);
    }
    void measureToolsReachTheManager()
    {
        QFETCH(int, barId);
        QFETCH(int, tool);
        auto w = makeWindow();
        w->onShapeClicked(7); // no view yet: nothing happens
        QVERIFY(w->addViewTab(w->newImageView(false), QString(), 7, 5, 0.0, true,
                              QImage::Format_RGB888));
        QVERIFY(w->currentView);
        KvMeasureManager *manager = w->currentView->measureManager();
        QVERIFY(manager);
        // Gives the manager a known tool first. An id out of range must leave ActVLine in place,
        // while a valid one must replace it.
        w->onShapeClicked(7);
        QCOMPARE(manager->currentTool(), int(ActVLine));
        w->onShapeClicked(barId);
        QCOMPARE(manager->currentTool(), tool);
    }

    // Untitled tabs are numbered by a counter that never goes back; the depth of
    // field and stitching titles count separately; a repeated title only
    // activates its tab.
    void tabTitles()
    {
        auto w = makeWindow();
        auto add = [&w](const QString &title) {
            return w->addViewTab(w->newImageView(false), title, 7, 5, 0.0, true,
                                 QImage::Format_RGB888);
        };
        QVERIFY(add(QString()));
        QVERIFY(add(QString()));
        QVERIFY(add(QString()));
        // Deleting the page also takes its tab out of the widget. The tab removed is "2", and the
        // next untitled one becomes "4", since three numbers have been used.
        delete w->viewTabs->widget(1);
        QVERIFY(add(QString()));
        QVERIFY(add(QStringLiteral("EDF")));
        QVERIFY(add(QStringLiteral("Stitch")));
        QVERIFY(add(QStringLiteral("EDF")));
        // A title other than the two counted ones is used as given; the star marks the modified
        // view.
        QVERIFY(w->addViewTab(w->newImageView(true), QStringLiteral("cells.png"), 7, 5, 0.0, false,
                              QImage::Format_RGB888));
        QStringList titles;
        for (int i = 0; i < w->viewTabs->count(); ++i)
            titles << w->viewTabs->tabText(i);
        QCOMPARE(titles, QStringList({"1", "3", "4", "EDF1", "Stitch1", "EDF2", "cells.png*"}));

        // Moves away from the tab in question, so that the jump to index 3 can be seen.
        w->viewTabs->setCurrentIndex(0);
        KvImageView *unused = w->newImageView(false);
        // The title "EDF1" is taken, so the call returns false and the view is not adopted; the
        // test has to delete it. The existing tab comes to the front even though the call asked
        // for no activation.
        QVERIFY(!w->addViewTab(unused, QStringLiteral("EDF1"), 7, 5, 0.0, false, 0));
        QCOMPARE(w->viewTabs->currentIndex(), 3);
        QCOMPARE(w->viewTabs->count(), 7);
        delete unused;
        QCOMPARE(w->currentView, w->viewTabs->viewAt(3));
        // All the tabs hold image views, so there is no video view to find.
        QCOMPARE(w->firstVideoView(), nullptr);
    }

    void calibrationInForce_data()
    {
        QTest::addColumn<int>("magnifyIndex");
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("resolution");
        QTest::addColumn<int>("unit");
        // Index 0 stands for no magnification, and the list starts at index 1: index 2 picks the
        // second entry, "40x".
        QTest::newRow("NA") << 0 << "" << 0.0 << 0;
        // Choosing a magnification also chooses its calibration's unit.
        QTest::newRow("first") << 1 << "10x" << 7000.0 << 2;
        QTest::newRow("second") << 2 << "40x" << 5000.0 << 4;
    }
    void calibrationInForce()
    {
        QFETCH(int, magnifyIndex);
        QFETCH(QString, name);
        QFETCH(double, resolution);
        QFETCH(int, unit);
        auto w = makeWindow();
        w->calibrations = {{QStringLiteral("10x"), 7000.0, 2}, {QStringLiteral("40x"), 5000.0, 4}};
        // The window and the bar are given the same list, so that an index chosen in the bar means
        // the same entry for both.
        w->measureBar->setCalibrations(w->calibrations);
        // Starts from a unit that none of the rows expects, which shows that choosing the
        // magnification replaces it, with 0 for the first row.
        w->measureBar->setUnitIndex(3);
        w->measureBar->setMagnifyIndex(magnifyIndex);
        QCOMPARE(w->currentCalibration().magnification, name);
        QCOMPARE(w->currentResolution(), resolution); // no view: the calibration's
        QCOMPARE(w->currentUnit(), unit);
    }

    // The next file comes from the settings dialog's save pages; the shell keeps
    // the advanced counters. A folder that cannot be made gives a message and no
    // path.
    void makeSavePath()
    {
        QTemporaryDir dir;
        // A plain file stands where the video path needs a folder, so "file/videos" cannot be
        // created.
        QFile blocker(dir.filePath("file"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        QSettings store;
        store.setValue("SavePath_Image", dir.path());
        store.setValue("SaveNumber_Image", 7);
        store.setValue("SaveInc_Image", 5);
        store.setValue("SavePath_Video", dir.filePath("file/videos"));
        // Stored and written out before the window exists, so the values are there whenever it
        // reads them.
        store.sync();
        auto w = makeWindow();
        QCOMPARE(w->makeSavePath(false), dir.filePath("0007.jpg"));
        // The number used is the stored 7, padded to four digits; after that the counter moves on
        // by the increment: 7 + 5 = 12.
        QCOMPARE(w->imageSaveRule.number, 12);
        QVERIFY(boxTexts.isEmpty());

        QCOMPARE(w->makeSavePath(true), QString());
        QCOMPARE(boxTexts, QStringList{"Failed to make path"});
        // A failed path uses up no number, and the image counter is separate from the video one.
        QCOMPARE(w->videoSaveRule.number, 1);
        QCOMPARE(w->imageSaveRule.number, 12);
    }

    // Cameras reach the current view and the save rules through the shell while
    // the window exists.
    void cameraHostFollowsTheWindow()
    {
        auto w = makeWindow();
        // -1 means that no view is open, and it is also the answer when there is no window.
        QCOMPARE(cameraHost()->currentViewType(), -1);
        QVERIFY(w->addViewTab(w->newVideoView(), QStringLiteral("Cam"), 7, 5, 0.0, true,
                              QImage::Format_RGB888));
        QCOMPARE(cameraHost()->currentViewType(), 0);
        QCOMPARE(w->firstVideoView(), w->currentView);
        // Set to the opposite of the default, so that the true expected after the reset cannot
        // come from the old window.
        w->measureWithLayer = false;
        QVERIFY(!cameraHost()->measureWithLayer());
        w.reset();
        QCOMPARE(cameraHost()->currentViewType(), -1);
        QVERIFY(cameraHost()->measureWithLayer());
    }

    // Shapes added to the current view get their table rows; a tab change refills
    // the table from the new view.
    void measurementRows()
    {
        auto w = makeWindow();
        KvImageView *first = w->newImageView(false);
        QVERIFY(w->addViewTab(first, QStringLiteral("a.png"), 7, 5, 0.0, true, 0));
        KvMeasureManager *manager = first->measureManager();
        // Row -1 appends and row 0 inserts at the top, so type 5 ends up above type 7.
        manager->insertShape(new FakePolyShape(7), -1);
        manager->insertShape(new FakePolyShape(5), 0);
        QCOMPARE(w->measureInfo->rowCount(), 2);
        QCOMPARE(w->measureInfo->shapeInfoAt(0).type, 5);
        QVERIFY(w->measureBar->exportAction()->isEnabled());

        QVERIFY(w->addViewTab(w->newImageView(false), QStringLiteral("b.png"), 7, 5, 0.0, true, 0));
        // The new tab becomes current and has no shapes. The table is emptied with it, and export
        // is switched off because there is nothing to export.
        QCOMPARE(w->measureInfo->rowCount(), 0);
        QVERIFY(!w->measureBar->exportAction()->isEnabled());
        w->viewTabs->setCurrentIndex(0);
        QCOMPARE(w->measureInfo->rowCount(), 2);
        QCOMPARE(w->measureInfo->shapeInfoAt(1).type, 7);
    }

    // The table shows the current view's shapes only: a view in the background
    // that gains or loses shapes (saved in burn mode while others close, say)
    // leaves the rows alone.
    void backgroundViewLeavesTheRows_data()
    {
        QTest::addColumn<bool>("insert");
        QTest::newRow("inserted") << true;
        QTest::newRow("cleared") << false;
    }
    void backgroundViewLeavesTheRows()
    {
        QFETCH(bool, insert);
        auto w = makeWindow();
        KvImageView *front = w->newImageView(false);
        QVERIFY(w->addViewTab(front, QStringLiteral("a.png"), 7, 5, 0.0, true, 0));
        KvImageView *back = w->newImageView(false);
        // The false keeps this view in the background, so front stays current.
        QVERIFY(w->addViewTab(back, QStringLiteral("b.png"), 7, 5, 0.0, false, 0));
        // Gives the background view a shape, so that the "cleared" row has something to remove.
        // Its type 5 differs from the 7 in front, which would reveal a row taken from the wrong
        // view.
        back->measureManager()->insertShape(new FakePolyShape(5), -1);
        front->measureManager()->insertShape(new FakePolyShape(7), -1);
        QCOMPARE(w->currentView, front);
        QCOMPARE(w->measureInfo->rowCount(), 1);
        if (insert)
            back->measureManager()->insertShape(new FakePolyShape(5), 0);
        else
            back->measureManager()->clearShapesAndHistory();
        QCOMPARE(w->measureInfo->rowCount(), 1);
        QCOMPARE(w->measureInfo->shapeInfoAt(0).type, 7);
        QVERIFY(w->measureBar->exportAction()->isEnabled());
    }

    // A table edit reaches the shape of its own row: rows shift when a shape goes
    // in above them, and a row past the table's end edits nothing.
    void tableEditReachesItsRow_data()
    {
        QTest::addColumn<int>("row");
        // Row 1 is the older shape: it went in at row 0 and was pushed down when the newer one was
        // put above it.
        QTest::newRow("shifted row") << 1;
        QTest::newRow("past the end") << 7;
    }
    void tableEditReachesItsRow()
    {
        QFETCH(int, row);
        auto w = makeWindow();
        KvImageView *view = w->newImageView(false);
        QVERIFY(w->addViewTab(view, QStringLiteral("a.png"), 7, 5, 0.0, true, 0));
        KvMeasureManager *manager = view->measureManager();
        auto *older = new FakePolyShape(7);
        older->name = QStringLiteral("older");
        older->visible = true;
        auto *newer = new FakePolyShape(5);
        newer->name = QStringLiteral("newer");
        newer->visible = true;
        manager->insertShape(older, -1);
        manager->insertShape(newer, 0);
        // Both rows depend on this order, so it is checked before the edit is sent.
        QCOMPARE(manager->shapes(), (QList<KvShape *>{newer, older}));
        // The message carries a row number but no values, and the cells were not changed. A
        // correct edit therefore alters nothing, while one that hits the wrong shape would change
        // the name or visibility of newer.
        emit w->measureInfo->postTableMsg(MMsgChanged, row);
        QCOMPARE(newer->name, QStringLiteral("newer"));
        QVERIFY(newer->visible);
        QCOMPARE(older->name, QStringLiteral("older"));
    }

    // Delete asks before removing the selected shapes, also with none selected;
    // without a view it asks nothing and the key is still taken.
    void deleteKey_data()
    {
        QTest::addColumn<bool>("withView");
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("shapesLeft");
        QTest::newRow("no view") << false << int(KvMessageBox::Ok) << 0;
        QTest::newRow("cancelled") << true << int(KvMessageBox::Cancel) << 2;
        QTest::newRow("ok") << true << int(KvMessageBox::Ok) << 1;
    }
    void deleteKey()
    {
        QFETCH(bool, withView);
        QFETCH(int, answer);
        QFETCH(int, shapesLeft);
        auto w = makeWindow();
        KvMeasureManager *manager = nullptr;
        if (withView) {
            KvImageView *view = w->newImageView(false);
            QVERIFY(w->addViewTab(view, QStringLiteral("a.png"), 7, 5, 0.0, true, 0));
            manager = view->measureManager();
            manager->insertShape(new FakePolyShape(7), -1);
            manager->insertShape(new FakePolyShape(5), -1);
            // Selects one of the two shapes, so confirming leaves one and cancelling leaves both.
            manager->selectShapeAtRow(1, false);
        }
        boxAnswer = answer;
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
        // sendEvent returns after the window has handled the key, so the box text and the accepted
        // flag can be checked straight away.
        QCoreApplication::sendEvent(w.get(), &press);
        QVERIFY(press.isAccepted());
        QCOMPARE(boxTexts, withView ? QStringList{i18nText("ids_deleteitem")} : QStringList());
        // Without a view there is no manager to count in.
        if (manager)
            QCOMPARE(manager->shapeCount(), shapesLeft);
    }

    // Undoing a delete brings the shape back at its own row, current on the
    // canvas and the one row highlighted in the table, wherever the row lies.
    void undoneDeleteHighlightsItsRow_data()
    {
        QTest::addColumn<int>("row");
        QTest::newRow("first") << 0;
        QTest::newRow("middle") << 1;
        QTest::newRow("last") << 2;
    }
    void undoneDeleteHighlightsItsRow()
    {
        QFETCH(int, row);
        auto w = makeWindow();
        KvImageView *view = w->newImageView(false);
        QVERIFY(w->addViewTab(view, QStringLiteral("a.png"), 7, 5, 0.0, true, 0));
        KvMeasureManager *manager = view->measureManager();
        for (int type : {7, 5, 7})
            manager->insertShape(new FakePolyShape(type), -1);
        // Keeps the pointer from before the delete. The undo must bring back this very object, not
        // a copy, for the checks below to hold.
        KvShape *shape = manager->shapes().at(row);
        manager->selectShapeAtRow(row, false);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
        // The box is answered with Ok, the value set by init(), so the delete goes through.
        QCoreApplication::sendEvent(w.get(), &press);
        QCOMPARE(manager->shapeCount(), 2);
        manager->undoStack()->undo();
        QCOMPARE(manager->indexOf(shape), row);
        QCOMPARE(manager->current(), shape);
        InfoTable *table = w->measureInfo->table();
        QCOMPARE(table->currentRow(), row);
        const QModelIndexList selected = table->selectionModel()->selectedRows();
        // More than one selected row would mean that the highlight of a neighbour was left over
        // from the delete.
        QCOMPARE(selected.size(), 1);
        QCOMPARE(selected.first().row(), row);
    }

    void helpFile()
    {
        QTemporaryDir dir;
        QDir folder(dir.path());
        for (const char *name : {"ptbr.pdf", "pt.pdf", "en.pdf", "ja.pdf"}) {
            QFile f(folder.filePath(QLatin1String(name)));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        // "pt" is also the start of "ptbr", so the match must take the whole name before the
        // suffix, in both directions.
        QCOMPARE(MainWindow::findHelpFileFor(folder, "ptbr").fileName(),
                 QStringLiteral("ptbr.pdf"));
        QCOMPARE(MainWindow::findHelpFileFor(folder, "pt").fileName(), QStringLiteral("pt.pdf"));
        QVERIFY(!MainWindow::findHelpFileFor(folder, "de").exists());
    }

    // The stage relays through the settings dialog exist only with the accessory
    // library.
    void stageRelays_data()
    {
        QTest::addColumn<bool>("accessory");
        QTest::newRow("without the accessory library") << false;
        QTest::newRow("with the accessory library") << true;
    }
    void stageRelays()
    {
        QFETCH(bool, accessory);
        if (accessory)
            binding.accessoryLibrary = std::make_unique<QLibrary>();
        auto w = makeWindow();
        // The relays are connected while the window is built, so the pointer can go at once.
        // Resetting it before the checks keeps it out of later rows, even when a check fails and
        // returns early.
        binding.accessoryLibrary.reset();
        QSignalSpy steps(w->setDlg, &KvSetDlg::onMoveStep);
        emit w->ctrlPanel->moveStep(1, -1);
        QCOMPARE(steps.size(), accessory ? 1 : 0);
    }

    // A help file in the install folder's "help" folder adds the help action last;
    // without the folder, or without a file for the language or English, there is none.
    void helpAction_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("found");
        QTest::newRow("no help folder") << QStringList() << QString();
        // The empty name creates the folder but no file in it, which separates this row from the
        // one without a folder.
        QTest::newRow("empty help folder") << QStringList{""} << QString();
        QTest::newRow("English guide") << QStringList{"en.pdf"} << "en.pdf";
        QTest::newRow("only another language") << QStringList{"de.html"} << QString();
    }
    void helpAction()
    {
        QFETCH(QStringList, files);
        QFETCH(QString, found);
        QTemporaryDir dir;
        // The help folder is looked for beside the program folder, not inside it, so both are made
        // under the same temporary folder.
        QVERIFY(QDir(dir.path()).mkpath("bin"));
        if (!files.isEmpty())
            QVERIFY(QDir(dir.path()).mkpath("help"));
        for (const QString &name : files) {
            if (name.isEmpty())
                continue;
            QFile help(dir.filePath("help/" + name));
            QVERIFY(help.open(QIODevice::WriteOnly));
        }
        QSettings().setValue("SettingLang", "en");
        setProgramFolderForTesting(dir.filePath("bin"));
        auto w = makeWindow();
        // The search takes place during construction, so the real folder can be put back before
        // any check that might leave the function early.
        setProgramFolderForTesting(QStringLiteral(OSTREL_BIN_DIR));
        if (found.isEmpty()) {
            QVERIFY(!w->helpAction);
            QCOMPARE(w->mainBar->actions().last(), w->aboutAction);
            return;
        }
        QVERIFY(w->helpAction);
        QCOMPARE(w->mainBar->actions().last(), w->helpAction);
        // The stored path is absolute, so the expected one is made absolute as well before the
        // texts are compared.
        QCOMPARE(w->helpFilePath, QFileInfo(dir.filePath("help/" + found)).absoluteFilePath());
    }

    // The window renders in full under the offscreen platform.
    void renders()
    {
        auto w = makeWindow();
        w->resize(w->sizeHint());
        w->show();
        // Waits until the window is really on the screen; before that the layout may not have been
        // applied and the parts could have no size.
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        const QPixmap shot = w->grab();
        QVERIFY(!shot.isNull());
        // The grabbed picture is measured in device pixels, so the sizes agree at a pixel ratio of
        // 1.
        QCOMPARE(shot.size(), w->size());
        // The casts give the list a single element type, without which the loop could not deduce
        // one.
        for (QWidget *part :
             {static_cast<QWidget *>(w->mainBar), static_cast<QWidget *>(w->cameraDock),
              static_cast<QWidget *>(w->viewTabs), static_cast<QWidget *>(w->statusBar())}) {
            QVERIFY(part->isVisible());
            QVERIFY(!part->geometry().isEmpty());
        }
    }
};

// Creates the application object and runs the slots above. The moc output is included below
// because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
