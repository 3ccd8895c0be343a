#include "app/mainwindow.h"

#include "app/kvadvbar.h"
#include "app/kvautocapturedlg.h"
#include "app/kvdockbar.h"
#include "app/kvdocktitle.h"
#include "app/kvmainwindowhost.h"
#include "app/kvoembar_castrel.h"
#include "app/kvsavepanel.h"
#include "app/kvsetdlg.h"
#include "app/kvstatusbaritem.h"
#include "app/kvtriggeroptiondlg.h"
#include "base/appglobals.h"
#include "base/i18n.h"
#include "base/kvmessagebox.h"
#include "base/sdkbinding.h"
#include "base/settingsguard.h"
#include "camera/kvcamera.h"
#include "canvas/kvcanvasservices.h"
#include "canvas/kvimageview.h"
#include "canvas/kvmeasurebar.h"
#include "canvas/kvmeasureinfo.h"
#include "canvas/kvmeasuremanager.h"
#include "canvas/kvtabwidget.h"
#include "canvas/kvvideoview.h"
#include "canvas/kvview.h"
#include "canvas/measureunits.h"
#include "canvas/shapes/kvshape.h"
#include "panels/kvcapturepanel.h"
#include "panels/kvctrlpanel.h"
#include "panels/kvpanel.h"
#include "platform/os/devicenotifier.h"
#include "platform/os/keepawake.h"
#include "vistra.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDockWidget>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstdlib>
#include <mutex>

MainWindow *mainWindow = nullptr;

namespace {

// The window that library callbacks reach. A callback holds the lock while it
// emits, and the window clears the pointer under the lock before it goes, so a
// late callback finds nothing instead of a freed window.
std::mutex callbackMutex;
MainWindow *callbackTarget = nullptr;

// The image library's allocator: the process heap.
void *vistraAlloc(size_t size)
{
    return std::malloc(size);
}

// Message keys of the error codes 0 to 6.
const char *const errorKeys[] = {
    "ids_previewfail",     // 0 camera open failed
    "ids_previewfail",     // 1 stream restart failed
    "ids_surpriseremoval", // 2 camera removed
    "ids_deviceerror",     // 3 device error (the preview had started)
    "ids_captureerror",    // 4 snapshot failed
    "ids_recordfail1",     // 5 recording start failed
    "ids_recordfail1",     // 6 recording stop failed
};

ShellSettingsContext settingsContext()
{
    ShellSettingsContext context;
    context.measureColumnNames = measureTableColumns(false);
    context.defaultShapeColor = [](int type) { return defaultShapeColor(type); };
    return context;
}

} // namespace

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(QString::fromUtf8(productName()));
    qRegisterMetaType<QFileInfo>();
    loadSettings();
    mainWindow = this;
    // The main window serves the cameras, the control panel and the canvases.
    m_host = std::make_unique<KvMainWindowHost>();
    setDefaultCameraHost(m_host.get());
    KvCanvasServices::setShellServices(&KvMainWindowHost::installCanvasServices);
    if (i18nMap)
        loadI18n(i18nMap, settingLang);
    // The whole program follows the language's writing direction (Arabic lays the
    // window out right to left); every other language sets it back.
    QApplication::setLayoutDirection(languageLayoutDirection(languageInForce(settingLang)));

    // The trigger and timed-capture dialogs live as long as the window.
    triggerDlg = new KvTriggerOptionDlg(this);
    connect(triggerDlg, &KvTriggerOptionDlg::counterReset, this,
            &MainWindow::onTriggerCounterReset);
    triggerDlg->setShowMode(triggerShowMode);
    triggerDlg->savePanel()->setRule(SaveNamingPair{imageSaveRule, videoSaveRule});
    triggerDlg->setOptions(triggerIo);
    autoCapDlg = new KvAutoCaptureDlg(this);

    buildStatusBar();
    buildDocks();
    buildMeasureDock();
    buildToolBars();

    setDlg = new KvSetDlg(this, SaveNamingPair{imageSaveRule, videoSaveRule});
    fillSettingsPages();
    if (sdkBinding && sdkBinding->accessoryLibrary) {
        connect(setDlg, &KvSetDlg::movePlatform, ctrlPanel, &KvCtrlPanel::onMovePlatform);
        connect(setDlg, &KvSetDlg::initFinished, ctrlPanel, &KvCtrlPanel::onInitFinished);
        connect(ctrlPanel, &KvCtrlPanel::moveStep, setDlg, &KvSetDlg::onMoveStep);
    }

    setStyleSheet(QStringLiteral(";"));
    registerLibraryCallbacks();
    setFocusPolicy(Qt::ClickFocus);
    setCorner(Qt::BottomLeftCorner, Qt::LeftDockWidgetArea);

    // The image library takes its large blocks from the program's heap.
    vistra_init(&vistraAlloc);

    KeepAwake::instance()->setReason(QCoreApplication::applicationName(),
                                     i18nText("ids_keepawakereason"));
    keepAwakeTimer = new QTimer(this);
    connect(keepAwakeTimer, &QTimer::timeout, this, &MainWindow::keepAwake);
    keepAwakeTimer->start(10000);

    // Devices arriving or leaving make the control panel enumerate the cameras.
    deviceNotifier = new DeviceNotifier(this);
    KvCtrlPanel *panel = ctrlPanel;
    connect(deviceNotifier, &DeviceNotifier::devicesChanged, ctrlPanel,
            [panel] { emit panel->eventHotPlug(QString()); });

    restoreWindowLayout();
    publishMeasureContext();

    // Notes on damaged or refused files, of the settings and of the files read
    // later, are shown once the window is up, in the language now in force.
    QTimer::singleShot(0, this, [this] {
        setGuardNoteSink([this](const QString &text) {
            QMetaObject::invokeMethod(this, [this, text] { showMessage(text); },
                                      Qt::QueuedConnection);
        });
    });
}

MainWindow::~MainWindow()
{
    withdrawLibraryCallbacks();
    // What kept the machine awake for this window is given back with it.
    KeepAwake::instance()->release();
    // The control panel closes its camera and stores its state while the window
    // it reports to still exists.
    delete ctrlPanel;
    ctrlPanel = nullptr;
    // The views go while the window is whole: their shape managers' undo stacks
    // report as they are torn down, and nothing of that may reach this window.
    if (viewTabs) {
        viewTabs->disconnect(this);
        for (int i = viewTabs->count() - 1; i >= 0; --i) {
            if (QWidget *page = viewTabs->widget(i)) {
                page->disconnect(this);
                delete page;
            }
        }
    }
    currentView = nullptr;
    setGuardNoteSink(nullptr);
    if (mainWindow == this) {
        mainWindow = nullptr;
        setDefaultCameraHost(nullptr);
    }
}

// --- Settings -------------------------------------------------------------

void MainWindow::loadSettings()
{
    // Values of types the program never stores are dropped from the file before
    // the toolkit decodes anything of it. A store that is not a regular file of
    // bounded size, or whose foreign values cannot be dropped, is not read at all:
    // the run keeps its settings in a folder of its own. The user hears of it once
    // the window and the translations are there (setGuardNoteSink).
    const QString file = settingsStorePath();
    const SettingsFileCheck check = checkSettingsFile(file);
    if (!check.dropped.isEmpty())
        noteGuardedFile("ids_settingsignored", {check.dropped.join(QStringLiteral(", "))});
    if (check.writeFailed)
        noteGuardedFile("ids_filenotcleaned", {file});
    noteRefusedFile(file, check.refusal);
    if (!check.readable) {
        static QTemporaryDir runStore;
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, runStore.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, runStore.path());
    }
    QSettings store;
    QByteArray geometry;
    load(store, settingsContext(), &geometry, &m_savedState);
    if (!geometry.isEmpty())
        restoreGeometry(geometry);
}

void MainWindow::saveSettings()
{
    if (measureBar)
        calibrationIndex = measureBar->magnifyIndex();
    QSettings store;
    save(store, settingsContext(), saveGeometry(), saveState(0));
    store.sync();
    // A store that cannot be written (a read-only file or folder) would lose the
    // settings silently: the user is told, once per run.
    if (store.status() != QSettings::NoError && !m_toldSettingsNotSaved) {
        m_toldSettingsNotSaved = true;
        showMessage(i18nFormat("ids_settingsnotsaved", {store.fileName()}));
    }
}

// The stored dock and tool-bar state is applied once every dock and bar exists
// under its object name; the panels then follow the dock bar's restored side.
void MainWindow::restoreWindowLayout()
{
    if (!m_savedState.isEmpty())
        restoreState(m_savedState, 0);
    m_savedState.clear();
    // The side is the setting's, whatever side the saved state had.
    const bool right = panelArea == 2;
    const Qt::DockWidgetArea side = right ? Qt::RightDockWidgetArea : Qt::LeftDockWidgetArea;
    const Qt::ToolBarArea barSide = right ? Qt::RightToolBarArea : Qt::LeftToolBarArea;
    const bool folded = !dockBar->isHidden();
    if (dockWidgetArea(cameraDock) != side)
        addDockWidget(side, cameraDock);
    if (toolBarArea(dockBar) != barSide)
        addToolBar(barSide, dockBar);
    dockBar->setHidden(!folded);
    cameraDock->setHidden(folded);
    reLayoutActions();
    infoButton->setArrowType(measureDock->isHidden() ? Qt::UpArrow : Qt::DownArrow);
}

// --- Construction -----------------------------------------------------------

void MainWindow::buildStatusBar()
{
    auto make = [this] {
        auto *item = new KvStatusBarItem(QString(), this);
        statusBar()->addPermanentWidget(item, 0);
        return item;
    };
    saveMessageItem = make();
    autoCapInfoItem = make();
    recordInfoItem = make();
    fpsInfoItem = make();
    tempInfoItem = make();
    viewInfoItem = make();
    resolutionItem = make();
    saveMessageItem->hide();

    saveMessageTimer = new QTimer(this);
    saveMessageTimer->setSingleShot(true);
    connect(saveMessageTimer, &QTimer::timeout, saveMessageItem, &QWidget::hide);
    connect(resolutionItem, &KvStatusBarItem::itemDoubleClicked, this,
            &MainWindow::onResLabelDoubleClicked);
}

void MainWindow::buildDocks()
{
    const bool right = panelArea == 2;
    const Qt::DockWidgetArea side = right ? Qt::RightDockWidgetArea : Qt::LeftDockWidgetArea;

    dockBar = new KvDockBar(this, panelArea);
    addToolBar(right ? Qt::RightToolBarArea : Qt::LeftToolBarArea, dockBar);
    dockBar->hide();
    connect(dockBar, &KvDockBar::sideBarHidden, this, &MainWindow::onShowSideDocks);

    cameraDock = new QDockWidget(i18nText("ids_camera"), this);
    cameraDock->setObjectName(QStringLiteral("cameraDock"));
    cameraDock->setAllowedAreas(side);
    cameraDock->setFeatures(QDockWidget::DockWidgetClosable);
    dockTitle = new KvDockTitle(1, cameraDock, panelArea);
    cameraDock->setTitleBarWidget(dockTitle);
    addDockWidget(side, cameraDock);

    ctrlPanel = new KvCtrlPanel(m_host.get(), this);
    connect(ctrlPanel, &KvCtrlPanel::notifyFpsInfo, fpsInfoItem, &KvStatusBarItem::setItemText);
    connect(ctrlPanel, &KvCtrlPanel::notifyRecordInfo, recordInfoItem,
            &KvStatusBarItem::setItemText);
    connect(ctrlPanel, &KvCtrlPanel::notifyAutoCapInfo, autoCapInfoItem,
            &KvStatusBarItem::setItemText);
    connect(ctrlPanel, &KvCtrlPanel::notifyTempInfo, tempInfoItem, &KvStatusBarItem::setItemText);
    connect(ctrlPanel, &KvCtrlPanel::errorOccured, this, &MainWindow::handleError);
    connect(ctrlPanel, &KvCtrlPanel::errorTextOccured, this, &MainWindow::showMessage);
    connect(ctrlPanel, &KvCtrlPanel::warnOccured, this, &MainWindow::handleWarning);
    connect(ctrlPanel, &KvCtrlPanel::openTriggerOptionDlg, this,
            &MainWindow::onOpenTriggerOptionDlg);
    connect(ctrlPanel, &KvCtrlPanel::autoCaptureFinished, this, &MainWindow::onAutoCap);
    connect(dockTitle, &KvDockTitle::hideDock, this, &MainWindow::onHideSideDocks);
    connect(ctrlPanel, &KvCtrlPanel::saveDone, this, &MainWindow::onSaveDone);
    connect(ctrlPanel, &KvCtrlPanel::openXYOptionDlg, this, &MainWindow::onOpenXYOptionDlg);

    cameraDock->setWidget(ctrlPanel);
    cameraDock->raise();
    reLayoutActions();
}

void MainWindow::buildMeasureDock()
{
    viewTabs = new KvTabWidget(this);
    viewTabs->setObjectName(QStringLiteral("viewTabs"));
    connect(viewTabs, &QTabWidget::currentChanged, this, &MainWindow::onCurTabChanged);

    infoButton = new QToolButton(this);
    infoButton->setObjectName(QStringLiteral("infoButton"));
    infoButton->setFixedSize(dpiScale(20), dpiScale(12));
    infoButton->setStyleSheet(QStringLiteral("QToolButton:hover{ background:lightgray } "
                                             "QToolButton{ border-radius:6px; "
                                             "background:transparent}"));
    infoButton->setArrowType(Qt::UpArrow);
    connect(infoButton, &QToolButton::clicked, this, &MainWindow::onInfoBtnClicked);

    measureInfo = new KvMeasureInfo;
    measureInfo->setColumnVisibility(measureColumnStates);
    connect(measureInfo, &KvMeasureInfo::postTableMsg, this, &MainWindow::onRecvTableMsg);

    measureTabs = new QTabWidget;
    measureTabs->setTabPosition(QTabWidget::South);
    measureTabs->addTab(measureInfo, i18nText("ids_measurement"));

    measureDock = new QDockWidget(this);
    measureDock->setObjectName(QStringLiteral("measureDock"));
    measureDock->setAllowedAreas(Qt::BottomDockWidgetArea);
    measureDock->setFeatures(QDockWidget::DockWidgetClosable);
    measureDock->setTitleBarWidget(new QWidget(measureDock));
    addDockWidget(Qt::BottomDockWidgetArea, measureDock);
    measureDock->setWidget(measureTabs);
    measureDock->hide();
    measureDockHeight = measureDock->sizeHint().height();

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(viewTabs, 0);
    layout->addWidget(infoButton, 0, Qt::AlignHCenter);
    setCentralWidget(central);
}

void MainWindow::buildToolBars()
{
    setContextMenuPolicy(Qt::NoContextMenu);

    mainBar = new QToolBar(this);
    mainBar->setObjectName(QStringLiteral("mainBar"));
    mainBar->setStyleSheet(QStringLiteral(";"));
    mainBar->setIconSize(QSize(toolIconSize, toolIconSize));
    mainBar->setAllowedAreas(Qt::TopToolBarArea);
    mainBar->setFloatable(false);
    addToolBar(Qt::TopToolBarArea, mainBar);

    auto action = [this](const char *icon, const char *key) {
        return mainBar->addAction(QIcon(QLatin1String(icon)), i18nText(key));
    };
    openAction = action(":/images/open.svg", "ids_open");
    openAction->setShortcut(QKeySequence::Open);
    connect(openAction, &QAction::triggered, this, &MainWindow::onOpenImage);

    saveAction = action(":/images/save.svg", "ids_save");
    saveAction->setShortcut(QKeySequence::Save);
    saveAction->setEnabled(false);
    connect(saveAction, &QAction::triggered, this, &MainWindow::onSaveImage);

    quickSaveAction = action(":/images/qsave.svg", "ids_quicksave");
    quickSaveAction->setShortcut(QKeySequence(Qt::Key_F4));
    quickSaveAction->setEnabled(false);
    connect(quickSaveAction, &QAction::triggered, ctrlPanel, &KvCtrlPanel::onQuickSaveImage);

    autoCapAction = action(":/images/acstart.svg", "ids_videostarttimelapse");
    autoCapAction->setEnabled(false);
    connect(autoCapAction, &QAction::triggered, this, &MainWindow::onAutoCap);

    zoomCombo = new QComboBox(mainBar);
    zoomCombo->setObjectName(QStringLiteral("zoomCombo"));
    zoomCombo->setEditable(true);
    zoomCombo->setCompleter(nullptr);
    zoomCombo->setInsertPolicy(QComboBox::NoInsert);
    zoomCombo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    zoomCombo->lineEdit()->setValidator(new QIntValidator(1, 1600, zoomCombo));
    zoomCombo->setToolTip(i18nText("ids_zoom"));
    mainBar->addWidget(zoomCombo);
    connect(zoomCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &MainWindow::onCurZoomScaleIndexChanged);
    connect(zoomCombo->lineEdit(), &QLineEdit::editingFinished, this,
            &MainWindow::onCurZoomScaleStringChanged);

    settingsAction = action(":/images/set.svg", "ids_option");
    connect(settingsAction, &QAction::triggered, this, &MainWindow::onSetting);
    aboutAction = action(":/images/about.svg", "ids_about");
    connect(aboutAction, &QAction::triggered, this, &MainWindow::onOpenAbout);
    if (findHelpFile()) {
        helpAction = action(":/images/help.svg", "ids_help");
        connect(helpAction, &QAction::triggered, this, &MainWindow::onOpenHelp);
    }

    measureBar = new KvMeasureBar(this);
    addToolBar(Qt::TopToolBarArea, measureBar);
    connect(measureBar, &KvMeasureBar::clicked, this, &MainWindow::onShapeClicked);
    connect(measureBar, &KvMeasureBar::scaleBarClicked, this, &MainWindow::onScaleBarClicked);
    connect(measureBar, &KvMeasureBar::deleteAllClicked, this, &MainWindow::onDeleteAllClicked);
    connect(measureBar, &KvMeasureBar::saveWithLayer, this, &MainWindow::setMeasureWithLayer);
    connect(measureBar, &KvMeasureBar::calibrationClicked, this, &MainWindow::onCalibrationClicked);
    connect(measureBar, &KvMeasureBar::curUnitChanged, this, &MainWindow::onUnitIndexChanged);
    connect(measureBar, &KvMeasureBar::curMagnifyChanged, this, &MainWindow::onMagnifyIndexChanged);
    connect(measureBar, &KvMeasureBar::exportClicked, this, &MainWindow::onExportClicked);
    measureBar->setCalibrations(calibrations);
    measureBar->setLayerMode(measureWithLayer);
    measureBar->setMagnifyIndex(calibrationIndex);
    measureBar->setUnitIndex(currentResolution() > 0 ? measureBar->unitIndex() : 0);

    advBar = new KvAdvBar(this);
    addToolBar(Qt::TopToolBarArea, advBar);
    connect(advBar, &KvAdvBar::process, ctrlPanel, &KvCtrlPanel::onProcess);

    if (ctrlPanel->classifierBound()) {
        oemBar = new KvOemBar_castrel(this);
        addToolBar(Qt::TopToolBarArea, oemBar);
        connect(oemBar, &KvOemBar_castrel::process, ctrlPanel, &KvCtrlPanel::onProcess);
        connect(ctrlPanel, &KvCtrlPanel::predictEnable, oemBar, &KvOemBar_castrel::onPredictEnable);
    }
}

// --- Library callbacks ------------------------------------------------------

void MainWindow::registerLibraryCallbacks()
{
    {
        std::lock_guard<std::mutex> lock(callbackMutex);
        callbackTarget = this;
    }
    if (sdkBinding && sdkBinding->kelvo_GigeEnable)
        sdkBinding->kelvo_GigeEnable(cameraHotPlugCallback, this);
    if (sdkBinding && sdkBinding->kelvo_CtiEnable)
        sdkBinding->kelvo_CtiEnable(cameraHotPlugCallback, this, 0);

    // Automatic: queued when the network library emits on its own thread.
    connect(this, &MainWindow::quorinEvent, ctrlPanel, &KvCtrlPanel::onNetCameraEvent);

    if (sdkBinding && sdkBinding->dorvi_Init)
        sdkBinding->dorvi_Init(netCameraEventCallback, this);
    if (sdkBinding && sdkBinding->dorvi_PriFlag)
        sdkBinding->dorvi_PriFlag(0, 1);
}

void MainWindow::withdrawLibraryCallbacks()
{
    {
        std::lock_guard<std::mutex> lock(callbackMutex);
        if (callbackTarget != this)
            return;
        callbackTarget = nullptr;
    }
    // A null callback switches the camera library's hot-plug reports off.
    if (sdkBinding && sdkBinding->kelvo_GigeEnable)
        sdkBinding->kelvo_GigeEnable(nullptr, nullptr);
    if (sdkBinding && sdkBinding->kelvo_CtiEnable)
        sdkBinding->kelvo_CtiEnable(nullptr, nullptr, 0);
}

void cameraHotPlugCallback(void *context)
{
    std::lock_guard<std::mutex> lock(callbackMutex);
    MainWindow *window = callbackTarget;
    if (!window || window != context || !window->ctrlPanel)
        return;
    // The control panel's own connection delivers this queued on the GUI thread.
    emit window->ctrlPanel->eventHotPlug(QString());
}

void netCameraEventCallback(int event, int value, void *context)
{
    std::lock_guard<std::mutex> lock(callbackMutex);
    MainWindow *window = callbackTarget;
    if (!window || window != context)
        return;
    emit window->quorinEvent(uint(event), uint(value));
}

// --- Events -------------------------------------------------------------------

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (viewTabs && !viewTabs->closeAll(-1)) {
        event->ignore();
        return;
    }
    event->accept();
    saveSettings();
    // The open camera is closed while the network library still runs.
    if (ctrlPanel)
        ctrlPanel->closeCamera();
    if (sdkBinding && sdkBinding->dorvi_Fini)
        sdkBinding->dorvi_Fini();
    QMainWindow::closeEvent(event);
}

// Device changes come from the device notifier on this platform; no window
// message is consumed here.
bool MainWindow::nativeEvent(const QByteArray &, void *, long *)
{
    return false;
}

void MainWindow::keepAwake()
{
    KeepAwake *power = KeepAwake::instance();
    const uint32_t required =
        KeepAwake::Continuous | KeepAwake::DisplayRequired | KeepAwake::SystemRequired;
    if (!power->setExecutionState(required | KeepAwake::AwayModeRequired))
        power->setExecutionState(required);
    if (isMinimized())
        return;
    power->injectNullPointerMove();
}

void MainWindow::handleError(eErrors error)
{
    const unsigned code = unsigned(error);
    if (code >= sizeof(errorKeys) / sizeof(errorKeys[0]))
        return;
    const QString text = i18nText(errorKeys[code]);
    if (!text.isEmpty())
        showMessage(text);
}

void MainWindow::handleWarning(eWarnings warnings)
{
    QString text;
    if (warnings == WarningExposureRange) {
        QString minText;
        QString maxText;
        if (ctrlPanel)
            ctrlPanel->exposureRangeText(minText, maxText);
        text = exposureWarningText(i18nText("ids_exptimeoutofrange"), minText, maxText);
    } else if (warnings == WarningMakePath) {
        text = QString::fromLatin1(makePathFailedText);
    } else if (warnings == WarningExposureRefused) {
        text = i18nText("ids_exptimerefused");
    }
    showMessage(text);
}

QString MainWindow::exposureWarningText(const QString &translation, const QString &minText,
                                        const QString &maxText)
{
    return fillPlaceholders(translation, {minText, maxText});
}

void MainWindow::keyPressEvent(QKeyEvent *event)
{
    if (handleMeasureKey(event->key())) {
        event->accept();
        return;
    }
    if (measureInfo && measureInfo->handleKeyPress(event))
        return;
    QMainWindow::keyPressEvent(event);
}

void MainWindow::keyReleaseEvent(QKeyEvent *event)
{
    if (measureInfo) {
        if (event->key() == Qt::Key_Control && (measureKeyFlags & 1))
            measureKeyFlags &= ~1;
        else if (event->key() == Qt::Key_Shift && (measureKeyFlags & 2))
            measureKeyFlags &= ~2;
    }
    QMainWindow::keyReleaseEvent(event);
}

bool MainWindow::handleMeasureKey(int key)
{
    // Nudge directions of the measure manager: 1 left, 2 right, 3 up, 4 down.
    int direction = 0;
    switch (key) {
    case Qt::Key_Delete:
        break;
    case Qt::Key_Left:
        direction = 1;
        break;
    case Qt::Key_Right:
        direction = 2;
        break;
    case Qt::Key_Up:
        direction = 3;
        break;
    case Qt::Key_Down:
        direction = 4;
        break;
    default:
        return false;
    }
    auto *view = qobject_cast<KvView *>(viewTabs ? viewTabs->currentWidget() : nullptr);
    KvMeasureManager *manager = view ? view->measureManager() : nullptr;
    if (!manager)
        return true;
    if (key == Qt::Key_Delete) {
        KvMessageBox box(this, i18nText("ids_deleteitem"), KvMessageBox::Ok | KvMessageBox::Cancel,
                         KvMessageBox::Ok);
        if (box.exec() == KvMessageBox::Ok)
            manager->removeSelectedShapes();
    } else {
        manager->nudgeSelectedShapes(direction, 1);
    }
    return true;
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Not installed on any object: the dock sizes are left to the toolkit.
    return QMainWindow::eventFilter(watched, event);
}

QSize MainWindow::sizeHint() const
{
    return QSize(1000, 800);
}

// --- Tool bars and status items -----------------------------------------------

void MainWindow::setAutoCapActionEnabled(bool enabled)
{
    autoCapAction->setEnabled(enabled);
}

void MainWindow::setPanelTimedCapture(bool on)
{
    // While the open camera's timed capture runs the panel cannot take it over;
    // switching the flag off stays possible, since the panel ends its run by
    // clearing the flag before it stops the camera's capture.
    if (on && ctrlPanel->camera() && ctrlPanel->camera()->timedCaptureOn)
        return;
    if (on == panelTimedCapture)
        return;
    panelTimedCapture = on;
    autoCapAction->setEnabled(!on);
}

void MainWindow::setMeasureWithLayer(bool withLayer)
{
    measureWithLayer = withLayer;
}

void MainWindow::resetAdvBar(bool enabled)
{
    advBar->stopRunning();
    advBar->setActionsEnabled(enabled);
}

void MainWindow::resetOemBar(bool enabled)
{
    if (!oemBar)
        return;
    oemBar->clearAi();
    oemBar->setActionEnabled(enabled);
}

void MainWindow::updateStatusItems()
{
    if (currentView) {
        viewInfoItem->setItemText(currentView->sizeText());
        resolutionItem->setItemText(currentView->resolutionText());
        if (currentView->viewType() == ViewVideo) {
            fpsInfoItem->setItemText(ctrlPanel->cameraInfoText());
        } else {
            recordInfoItem->setItemText(QString());
            tempInfoItem->setItemText(QString());
            fpsInfoItem->setItemText(QString());
        }
    } else {
        recordInfoItem->setItemText(QString());
        tempInfoItem->setItemText(QString());
        fpsInfoItem->setItemText(QString());
        viewInfoItem->setItemText(QString());
        resolutionItem->setItemText(QString());
    }
}

void MainWindow::onSaveDone(QString path)
{
    const QString elided = saveMessageItem->fontMetrics().elidedText(path, Qt::ElideMiddle, 300);
    saveMessageItem->setItemText(i18nText("ids_save") + QStringLiteral(": %1").arg(elided));
    saveMessageItem->show();
    saveMessageTimer->start(3000);
}

// --- Side docks -----------------------------------------------------------------

void MainWindow::onHideSideDocks()
{
    for (KvPanel *panel : ctrlPanel->panelList())
        panel->toggleCompactMode();
    cameraDock->hide();
    dockBar->show();
}

void MainWindow::onShowSideDocks(bool)
{
    ctrlPanel->restorePanels();
    for (KvPanel *panel : ctrlPanel->panelList())
        panel->toggleCompactMode();
    cameraDock->show();
}

// The dock bar's actions follow the control panel's panels; in the folded state
// the panels are compact and shown only in the bar's pop-up.
void MainWindow::reLayoutActions()
{
    dockBar->rebuild();
    const bool folded = !dockBar->isHidden();
    for (KvPanel *panel : ctrlPanel->panelList()) {
        panel->setCompactMode(folded);
        panel->setVisible(!folded);
        dockBar->addPanelAction(panel);
    }
}

void MainWindow::onInfoBtnClicked()
{
    if (!measureDock->isHidden()) {
        infoButton->setArrowType(Qt::UpArrow);
        measureDock->hide();
    } else {
        infoButton->setArrowType(Qt::DownArrow);
        measureDock->show();
    }
}

const char *const MainWindow::makePathFailedText = "Failed to make path";

void MainWindow::showMessage(const QString &text)
{
    KvMessageBox box(this, text, KvMessageBox::Ok, KvMessageBox::Ok);
    box.exec();
}
