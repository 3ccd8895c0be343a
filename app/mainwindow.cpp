#include "app/mainwindow.h"

#include "app/appglobals.h"
#include "app/i18n.h"
#include "app/kvadvbar.h"
#include "app/kvdockbar.h"
#include "app/kvdocktitle.h"
#include "app/kvmessagebox.h"
#include "app/kvoembar_castrel.h"
#include "app/kvsavepanel.h"
#include "app/kvsetdlg.h"
#include "app/kvstatusbaritem.h"
#include "app/sdkbinding.h"
#include "camera/kvcamera.h"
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

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QDockWidget>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSettings>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <mutex>

MainWindow *mainWindow = nullptr;

namespace {

// The window that library callbacks reach. A callback holds the lock while it
// emits, and the window clears the pointer under the lock before it goes, so a
// late callback finds nothing instead of a freed window.
std::mutex callbackMutex;
MainWindow *callbackTarget = nullptr;

// Message keys of the error codes 0 to 6.
const char *const errorKeys[] = {
    "ids_previewfail",     // 0 camera open failed
    "ids_previewfail",     // 1 stream restart failed
    "ids_surpriseremoval", // 2 camera removed
    "ids_previewfail",     // 3 device error
    "ids_captureerror",    // 4 snapshot failed
    "ids_recordfail1",     // 5 recording start failed
    "ids_recordfail1",     // 6 recording stop failed
};

const char *const makePathFailed = "Failed to make path";

ShellSettingsContext settingsContext()
{
    ShellSettingsContext context;
    context.measureColumnNames = measureTableColumns(false);
    context.defaultShapeColor = [](int type) { return defaultShapeColor(type); };
    return context;
}

void showMessage(QWidget *parent, const QString &text)
{
    KvMessageBox box(parent, text, KvMessageBox::Ok, KvMessageBox::Ok);
    box.exec();
}

} // namespace

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(QString::fromUtf8(productName()));
    qRegisterMetaType<QFileInfo>();
    loadSettings();
    mainWindow = this;
    if (i18nMap)
        loadI18n(i18nMap, settingLang);

    // The trigger and timed-capture dialogs join here when their classes exist;
    // until then triggerDlg and autoCapDlg stay null and their commands do nothing.

    buildStatusBar();
    buildDocks();
    buildMeasureDock();
    buildToolBars();

    setDlg = new KvSetDlg(this, SaveNamingPair{imageSaveRule, videoSaveRule});
    if (sdkBinding && sdkBinding->accessoryLibrary) {
        connect(setDlg, &KvSetDlg::movePlatform, ctrlPanel, &KvCtrlPanel::onMovePlatform);
        connect(setDlg, &KvSetDlg::initFinished, ctrlPanel, &KvCtrlPanel::onInitFinished);
        connect(ctrlPanel, &KvCtrlPanel::moveStep, setDlg, &KvSetDlg::onMoveStep);
    }

    setStyleSheet(QStringLiteral(";"));
    registerLibraryCallbacks();
    setFocusPolicy(Qt::ClickFocus);
    setCorner(Qt::BottomLeftCorner, Qt::LeftDockWidgetArea);

    // The image library's start-up call (vistra_init with the program's allocator)
    // is made here once that library is part of the build.

    keepAwakeTimer = new QTimer(this);
    connect(keepAwakeTimer, &QTimer::timeout, this, &MainWindow::keepAwake);
    keepAwakeTimer->start(10000);

    // Devices arriving or leaving make the control panel enumerate the cameras.
    deviceNotifier = new DeviceNotifier(this);
    KvCtrlPanel *panel = ctrlPanel;
    connect(deviceNotifier, &DeviceNotifier::devicesChanged, ctrlPanel,
            [panel] { emit panel->eventHotPlug(QString()); });

    restoreWindowLayout();
}

MainWindow::~MainWindow()
{
    withdrawLibraryCallbacks();
    // The control panel closes its camera and stores its state while the window
    // it reports to still exists.
    delete ctrlPanel;
    ctrlPanel = nullptr;
    if (mainWindow == this)
        mainWindow = nullptr;
}

// --- Settings -------------------------------------------------------------

void MainWindow::loadSettings()
{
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

    ctrlPanel = new KvCtrlPanel(this);
    connect(ctrlPanel, &KvCtrlPanel::notifyFpsInfo, fpsInfoItem, &KvStatusBarItem::setItemText);
    connect(ctrlPanel, &KvCtrlPanel::notifyRecordInfo, recordInfoItem,
            &KvStatusBarItem::setItemText);
    connect(ctrlPanel, &KvCtrlPanel::notifyAutoCapInfo, autoCapInfoItem,
            &KvStatusBarItem::setItemText);
    connect(ctrlPanel, &KvCtrlPanel::notifyTempInfo, tempInfoItem, &KvStatusBarItem::setItemText);
    connect(ctrlPanel, &KvCtrlPanel::errorOccured, this, &MainWindow::handleError);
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
        showMessage(this, text);
}

void MainWindow::handleWarning(eWarnings warnings)
{
    QString text;
    if (warnings == WarningExposureRange) {
        QString minText;
        QString maxText;
        if (ctrlPanel)
            ctrlPanel->exposureRangeText(&minText, &maxText);
        text = exposureWarningText(i18nText("ids_exptimeoutofrange"), minText, maxText);
    } else if (warnings == WarningMakePath) {
        text = QString::fromLatin1(makePathFailed);
    }
    showMessage(this, text);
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

// --- Views and tabs -----------------------------------------------------------

KvVideoView *MainWindow::newVideoView()
{
    return new KvVideoView(viewTabs);
}

KvImageView *MainWindow::newImageView(bool neverSaved)
{
    return new KvImageView(neverSaved, viewTabs);
}

// The processing views join when their classes exist.
KvEdfView *MainWindow::newEdfView(int)
{
    return nullptr;
}

KvStitchView *MainWindow::newStitchView()
{
    return nullptr;
}

bool MainWindow::addViewTab(KvView *view, QString title, int width, int height, double resolution,
                            bool makeCurrent, int imageFormat)
{
    if (activateTab(title) || !view)
        return false;
    if (currentView && currentView->measureManager())
        currentView->measureManager()->setTool(ActSelect);
    setUpdatesEnabled(false);

    connect(view, &KvView::customMeasureMsg, this, &MainWindow::onRecvCustomMsg);
    connect(view, &KvView::profileMsg, this, &MainWindow::onRecvProMsg);
    connect(view, &KvView::scaleIndexChanged, this, &MainWindow::setZoomIndexQuiet);
    connect(view, &KvView::scaleValueChanged, this, &MainWindow::showZoomPercent);
    connect(view, &KvView::close, ctrlPanel, &KvCtrlPanel::onViewClose);
    connect(view, &KvView::valueWheel, ctrlPanel, &KvCtrlPanel::onValueWheel);
    connect(view, &KvView::canvChanged, this, &MainWindow::updateStatusItems);
    connect(view, &KvView::canUndoChanged, this, &MainWindow::onCanUndoChanged);
    connect(view, &KvView::zoomWheel, this, &MainWindow::onZoomWheel);

    if (title.isEmpty())
        title = QString::number(++plainTabCounter);
    else if (title == i18nText("ids_edf"))
        title += QString::number(++edfTabCounter);
    else if (title == i18nText("ids_stitch"))
        title += QString::number(++stitchTabCounter);
    if (view->isModified())
        title += QLatin1Char('*');

    view->initCanvas(width, height, imageFormat);
    if (KvMeasureManager *manager = view->measureManager()) {
        manager->resolution = resolution;
        manager->notifyValuesChanged();
    }
    const int index = viewTabs->addTab(view, title);
    if (makeCurrent)
        viewTabs->setCurrentIndex(index);
    setUpdatesEnabled(true);
    return true;
}

bool MainWindow::activateTab(const QString &title)
{
    for (int i = 0; i < viewTabs->count(); ++i) {
        if (viewTabs->tabText(i) == title) {
            viewTabs->setCurrentIndex(i);
            return true;
        }
    }
    return false;
}

void MainWindow::finishProcessView()
{
    KvView *view = activeProcessView();
    if (!view)
        return;
    view->setRunning(false);
    if (view == currentView) {
        view->fitWindow();
        saveAction->setEnabled(view->isModified());
        updateStatusItems();
    }
}

KvView *MainWindow::activeProcessView()
{
    for (int i = 0; i < viewTabs->count(); ++i) {
        KvView *view = viewTabs->viewAt(i);
        if (view && view->viewType() == ViewProcess && view->running())
            return view;
    }
    return nullptr;
}

KvView *MainWindow::firstVideoView()
{
    for (int i = 0; i < viewTabs->count(); ++i) {
        KvView *view = viewTabs->viewAt(i);
        if (view && view->viewType() == ViewVideo)
            return view;
    }
    return nullptr;
}

void MainWindow::refreshMeasureTable()
{
    measureInfo->removeShapeRow(-1);
    measureBar->setEnabled(currentView && currentView->canKeepLayers());
    KvMeasureManager *manager = currentView ? currentView->measureManager() : nullptr;
    if (!manager)
        return;
    manager->setTool(ActSelect);
    QList<ShapeInfo> infos;
    manager->collectShapeInfos(infos);
    for (const ShapeInfo &info : qAsConst(infos))
        measureInfo->insertShapeRow(-1, info);
}

void MainWindow::onCurTabChanged(int index)
{
    currentView = viewTabs->viewAt(index);
    refreshMeasureTable();
    if (currentView) {
        currentView->syncImageSize();
        if (zoomCombo->count() <= 1)
            fillZoomCombo();
        zoomCombo->setEnabled(true);
        if (!currentView->fittedToWindow())
            currentView->fitWindow();
        zoomCombo->setCurrentIndex(currentView->zoomIndex());
        saveAction->setEnabled(currentView->isModified() && !currentView->running());
        quickSaveAction->setEnabled(currentView->isLive());
        ctrlPanel->enablePanels(currentView->viewType() == ViewVideo);
        measureBar->setShapeActionsEnabled(measureInfo->rowCount() > 0);
    } else {
        zoomCombo->setEnabled(false);
        saveAction->setEnabled(false);
        quickSaveAction->setEnabled(false);
        ctrlPanel->enablePanels(false);
        measureBar->setShapeActionsEnabled(false);
    }
    updateStatusItems();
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

void MainWindow::showZoomPercent(int percent)
{
    const bool wasBlocked = zoomCombo->blockSignals(true);
    zoomCombo->setEditText(QString::number(percent) + QLatin1Char('%'));
    zoomCombo->blockSignals(wasBlocked);
}

void MainWindow::setZoomIndexQuiet(int index)
{
    const bool wasBlocked = zoomCombo->blockSignals(true);
    zoomCombo->setCurrentIndex(index);
    zoomCombo->blockSignals(wasBlocked);
}

void MainWindow::fillZoomCombo()
{
    zoomCombo->clear();
    for (int step : zoomSteps)
        zoomCombo->addItem(QStringLiteral("%1%").arg(step));
    zoomCombo->addItem(i18nText("ids_zoom0"));
    zoomCombo->addItem(i18nText("ids_zoom1"));
    zoomCombo->addItem(i18nText("ids_zoom2"));
}

void MainWindow::onCurZoomScaleIndexChanged(int index)
{
    KvView *view = viewTabs->viewAt(viewTabs->currentIndex());
    if (index < 0 || !view)
        return;
    if (index < zoomStepCount)
        view->setZoomPercent(zoomSteps[index]);
    else if (index == 13)
        view->fitWidth();
    else if (index == 14)
        view->fitHeight();
    else if (index == 15)
        view->fitWindow();
}

void MainWindow::onCurZoomScaleStringChanged()
{
    KvView *view = viewTabs->viewAt(viewTabs->currentIndex());
    QString text = zoomCombo->currentText();
    text.remove(QLatin1Char('%'));
    bool ok = false;
    const int n = text.toInt(&ok, 10);
    if (!ok || n <= 0)
        return;
    zoomCombo->setEditText(text + QLatin1Char('%'));
    if (view)
        view->setZoomPercent(n);
}

void MainWindow::onZoomWheel(int delta)
{
    KvView *view = viewTabs->viewAt(viewTabs->currentIndex());
    QString text = zoomCombo->currentText();
    text.remove(QLatin1Char('%'));
    bool ok = false;
    const int n = text.toInt(&ok, 10);
    if (!ok || n <= 0 || !view)
        return;
    const float factor = delta > 0 ? 1.1f : 0.9f;
    const int z = qMax(10, qMin(int(float(n) * factor), 1600));
    view->setZoomPercent(z);
    const bool wasBlocked = zoomCombo->blockSignals(true);
    int step = -1;
    for (int i = 0; i < zoomStepCount; ++i)
        step = zoomSteps[i] == z ? i : step;
    if (step >= 0)
        zoomCombo->setCurrentIndex(step);
    else
        zoomCombo->setEditText(QString::number(z) + QLatin1Char('%'));
    zoomCombo->blockSignals(wasBlocked);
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

// --- Timed capture ----------------------------------------------------------------

// While the OEM capture panel drives timed capture its values count; otherwise
// those of the timed-capture dialog, which joins with its class (until then
// nothing is switched on: no interval, no count).
namespace {
KvCapturePanel *drivingPanel(const MainWindow *w)
{
    return w->panelTimedCapture && w->ctrlPanel && w->ctrlPanel->hasOemCapturePanel()
               ? w->ctrlPanel->capturePanel()
               : nullptr;
}
} // namespace

double MainWindow::autoCaptureInterval()
{
    const KvCapturePanel *panel = drivingPanel(this);
    return panel ? double(panel->captureInterval()) : 0.0;
}

int MainWindow::autoCaptureCount()
{
    const KvCapturePanel *panel = drivingPanel(this);
    return panel ? panel->captureCount() : 0;
}

int MainWindow::autoCaptureTotalTime()
{
    const KvCapturePanel *panel = drivingPanel(this);
    return panel ? panel->captureTotalTime() : -1;
}

int MainWindow::autoCaptureLightValue()
{
    const KvCapturePanel *panel = drivingPanel(this);
    return panel ? panel->lightCompensation() : -1;
}

QString MainWindow::nextAutoCaptureFile()
{
    return makeSavePath(false);
}

// --- Calibration and save paths -------------------------------------------------

Calibration MainWindow::currentCalibration()
{
    const int i = measureBar ? measureBar->magnifyIndex() : 0;
    if (i < 1 || i > calibrations.size())
        return Calibration();
    return calibrations.at(i - 1);
}

double MainWindow::currentResolution()
{
    if (currentView && currentView->viewType() != ViewVideo) {
        KvMeasureManager *manager = currentView->measureManager();
        return manager ? manager->resolution : 0.0;
    }
    return currentCalibration().resolution;
}

int MainWindow::currentUnit()
{
    return currentResolution() > 0 && measureBar ? measureBar->unitIndex() : 0;
}

QString MainWindow::makeSavePath(bool video)
{
    // The settings dialog's save pages make the folder and advance their counters;
    // the shell keeps both rules so that the counters carry on after a restart.
    const QString path =
        (video ? setDlg->videoSavePanel() : setDlg->imageSavePanel())->nextFilePath();
    imageSaveRule = setDlg->imageSavePanel()->rule();
    videoSaveRule = setDlg->videoSavePanel()->rule();
    if (!path.isEmpty())
        return path;
    showMessage(this, QString::fromLatin1(makePathFailed));
    return QString();
}

// --- Files and help ---------------------------------------------------------------

QImage MainWindow::readTiffStripImage(const QString &)
{
    // The strip reader joins here when it exists; until then nothing decodes.
    return QImage();
}

bool MainWindow::findHelpFile()
{
    QDir folder(programFolder());
    if (!folder.cdUp() || !folder.cd(QStringLiteral("help")))
        return false;
    const QString code = settingLang == QLatin1String("def") ? systemLanguageCode() : settingLang;
    QFileInfo file = findHelpFileFor(folder, code);
    if (!file.exists())
        file = findHelpFileFor(folder, QStringLiteral("en"));
    if (!file.exists())
        return false;
    helpFilePath = file.absoluteFilePath();
    return true;
}

QFileInfo MainWindow::findHelpFileFor(const QDir &folder, const QString &code)
{
    const QFileInfoList files =
        folder.entryInfoList({code + QLatin1Char('*')}, QDir::Files | QDir::Readable, QDir::Name);
    return files.isEmpty() ? QFileInfo() : files.first();
}

void MainWindow::handleCustomMsg(int row)
{
    KvMeasureManager *manager = currentView ? currentView->measureManager() : nullptr;
    if (!manager)
        return;
    const QList<KvShape *> shapes = manager->shapes();
    KvShape *shape = row >= 0 && row < shapes.size() ? shapes.at(row) : manager->current();
    if (shape) {
        ShapeInfo info;
        shape->toShapeInfo(row, &info);
        measureInfo->insertShapeRow(row, info);
    }
    measureBar->setShapeActionsEnabled(measureInfo->rowCount() > 0);
}

// --- Commands of the file, capture, view and measurement slots ---------------------
// Their bodies come with those commands; each does nothing until then.

void MainWindow::onOpenHelp() {}
void MainWindow::onOpenAbout() {}
void MainWindow::onOpenImage() {}
void MainWindow::onShowImage(QFileInfo) {}
void MainWindow::onSaveImage() {}
void MainWindow::onAutoCap() {}
void MainWindow::onCanUndoChanged(bool) {}
void MainWindow::onSetting() {}
void MainWindow::onOpenTriggerOptionDlg() {}
void MainWindow::onMultiTrigger(QImage) {}
void MainWindow::onTriggerCounterReset()
{
    if (ctrlPanel)
        ctrlPanel->resetIoCounter();
}
void MainWindow::onUpdateList(QString) {}
// The measure bar's tool ids, in bar order, as the measure manager's tools.
static const int barTools[] = {
    ActSelect,   ActPoint,     ActAngle,     Act4PtAngle,   ActArrow,         ActArbLine,
    ActHLine,    ActVLine,     ActParallel,  ActTwoParallels, ActVertical,    Act4PtVertical,
    ActArc,      ActCurve,     ActRect,      ActEllipse,    ActCircle,        Act2PtCircle,
    Act3PtCircle, ActTwoCircles, Act3PtTwoCircles, ActAnnulus, ActPolygon,   ActText};

void MainWindow::onShapeClicked(int act)
{
    if (!currentView || act < 0 || act >= int(sizeof(barTools) / sizeof(barTools[0])))
        return;
    if (KvMeasureManager *manager = currentView->measureManager())
        manager->setTool(barTools[act]);
}
void MainWindow::onScaleBarClicked() {}
void MainWindow::onMagnifyIndexChanged(int) {}
void MainWindow::onUnitIndexChanged(int) {}
void MainWindow::onCalibrationClicked() {}
void MainWindow::onCalibrationComplete(Calibration) {}
void MainWindow::onCalibrationApply(double) {}
void MainWindow::onDeleteAllClicked() {}
// The messages that keep the table's rows and the tool bar in step with the
// current view's shapes; the row edits and selections come with the table.
void MainWindow::onRecvCustomMsg(int msg, int value)
{
    // Every view reports here, but the table and the bar follow the current one.
    if (sender() && sender() != currentView)
        return;
    switch (msg) {
    case MMsgToolReset:
        measureBar->resetToSelect();
        break;
    case MMsgInserted:
        handleCustomMsg(value);
        break;
    case MMsgRemoved:
        measureInfo->removeShapeRow(value);
        measureBar->setShapeActionsEnabled(measureInfo->rowCount() > 0);
        break;
    default:
        break;
    }
}
void MainWindow::onRecvProMsg(int *, int, bool) {}
void MainWindow::onRecvTableMsg(int msg, int value)
{
    KvMeasureManager *manager = currentView ? currentView->measureManager() : nullptr;
    if (!manager)
        return;
    if (msg == MMsgChanged) {
        // The record's own row number may predate rows inserted above it; the
        // table row is the one edited. A row the table lacks edits nothing.
        if (value < 0 || value >= measureInfo->rowCount())
            return;
        ShapeInfo info = measureInfo->shapeInfoAt(value);
        info.row = value;
        manager->applyShapeInfo(info);
    } else if (msg == MMsgCurrentChanged || msg == MMsgSelectRow) {
        manager->selectShapeAtRow(value, msg == MMsgSelectRow);
    }
}
void MainWindow::onHistImageChanged(QImage) {}
void MainWindow::onResLabelDoubleClicked() {}
void MainWindow::onExportClicked() {}
void MainWindow::onOpenXYOptionDlg()
{
    if (!sdkBinding || !sdkBinding->accessoryLibrary || !setDlg)
        return;
    setDlg->showXYPage();
    onSetting();
}
