#pragma once

#include "app/shellsettings.h"
#include "base/shellcodes.h"
#include "base/shelltypes.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class KvAdvBar;
class KvAutoCaptureDlg;
class KvCtrlPanel;
class KvDockBar;
class KvDockTitle;
class KvEdfView;
class KvImageView;
class KvShape;
struct ShapeInfo;
class KvMainWindowHost;
class KvMeasureBar;
class KvMeasureInfo;
class KvOemBar_castrel;
class KvSetDlg;
class KvStatusBarItem;
class KvStitchView;
class KvTabWidget;
class KvTriggerOptionDlg;
class KvVideoView;
class KvView;
class QAction;
class QComboBox;
class QDialog;
class QDockWidget;
class QTabWidget;
class QTimer;
class QToolBar;
class QToolButton;
class DeviceNotifier;

// The one top-level window: docks with the control panel and the measurement
// table, the view tabs, the tool bars, the status bar and the dialogs, and the
// services every other part of the program reaches through `mainWindow`.
//
// The implementation is split by concern: mainwindow.cpp (construction, settings,
// library callbacks, events, bars and docks), mainwindowviews.cpp (views, tabs,
// zoom, calibration and measurement commands), mainwindowfiles.cpp (files,
// capture, timed capture, save paths, help and options).
//
// Construction order: settings, translations, dialogs, status bar, docks,
// measurement dock and central area, tool bars, settings dialog, library
// callbacks, image library, keep-awake timer. The saved dock and tool-bar state
// is restored at the end, once every dock and bar exists under its object name.
//
// Library callbacks (camera hot-plug, network-camera events) arrive on library
// threads; they only emit signals, which reach the GUI thread queued. The window
// withdraws them before it is destroyed.
class MainWindow : public QMainWindow, public ShellSettings
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;
    // A modal message over the window with an OK button.
    void showMessage(const QString &text);

    // --- Shell settings (the ShellSettings members): read at construction,
    // written once on an accepted close.
    void loadSettings();
    void saveSettings();

    // --- Widgets (children of the window, through its docks and bars).
    KvTabWidget *viewTabs = nullptr;
    KvView *currentView = nullptr;
    KvCtrlPanel *ctrlPanel = nullptr;
    QDockWidget *cameraDock = nullptr;
    KvDockTitle *dockTitle = nullptr;
    KvDockBar *dockBar = nullptr;
    QDockWidget *measureDock = nullptr;
    QTabWidget *measureTabs = nullptr;
    KvMeasureInfo *measureInfo = nullptr;
    QToolButton *infoButton = nullptr;
    QToolBar *mainBar = nullptr;
    KvMeasureBar *measureBar = nullptr;
    KvAdvBar *advBar = nullptr;
    KvOemBar_castrel *oemBar = nullptr;
    QComboBox *zoomCombo = nullptr;
    QAction *openAction = nullptr;
    QAction *saveAction = nullptr;
    QAction *quickSaveAction = nullptr;
    QAction *autoCapAction = nullptr;
    QAction *settingsAction = nullptr;
    QAction *aboutAction = nullptr;
    QAction *helpAction = nullptr;
    KvStatusBarItem *saveMessageItem = nullptr;
    KvStatusBarItem *autoCapInfoItem = nullptr;
    KvStatusBarItem *recordInfoItem = nullptr;
    KvStatusBarItem *fpsInfoItem = nullptr;
    KvStatusBarItem *tempInfoItem = nullptr;
    KvStatusBarItem *viewInfoItem = nullptr;
    KvStatusBarItem *resolutionItem = nullptr;
    QTimer *saveMessageTimer = nullptr;
    QTimer *keepAwakeTimer = nullptr;
    KvSetDlg *setDlg = nullptr;
    KvTriggerOptionDlg *triggerDlg = nullptr;
    KvAutoCaptureDlg *autoCapDlg = nullptr;
    DeviceNotifier *deviceNotifier = nullptr;

    QString helpFilePath;
    // The program's own viewer of an HTML guide, made on first use.
    QDialog *helpViewer = nullptr;
    bool mousePressed = false;
    bool panelTimedCapture = false;
    int plainTabCounter = 0;
    int edfTabCounter = 0;
    int stitchTabCounter = 0;
    int measureDockHeight = 0;

    // --- Views and tabs.
    KvVideoView *newVideoView();
    KvImageView *newImageView(bool neverSaved);
    KvEdfView *newEdfView(int corner);
    KvStitchView *newStitchView();
    // Adds view as a tab (see the class comment of the tab rules). Returns false
    // when a tab of that title already existed (it is made current) or view is
    // null; the view is then not added and stays the caller's to delete.
    bool addViewTab(KvView *view, QString title, int width, int height, double resolution,
                    bool makeCurrent, int imageFormat);
    bool activateTab(const QString &title);
    void finishProcessView();
    KvView *activeProcessView();
    KvView *firstVideoView();

    // --- Tool bars and status items.
    void setAutoCapActionEnabled(bool enabled);
    void setPanelTimedCapture(bool on);
    void setMeasureWithLayer(bool withLayer);
    void resetAdvBar(bool enabled);
    void resetOemBar(bool enabled);
    void showZoomPercent(int percent);
    void setZoomIndexQuiet(int index);
    void fillZoomCombo();

    // --- Timed capture, read by the camera while it runs.
    double autoCaptureInterval();
    int autoCaptureCount();
    int autoCaptureTotalTime();
    int autoCaptureLightValue();
    QString nextAutoCaptureFile();

    // --- Calibration in force and save paths.
    Calibration currentCalibration();
    double currentResolution();
    int currentUnit();
    // Next automatic file name for an image (false) or a video (true); empty, after
    // a message, when no path can be made.
    QString makeSavePath(bool video);

    // --- Files, help and measurement rows.
    // The shapes and resolution of the measurement record a saved image carries;
    // none and 0 without one (*damaged set when it is there but unreadable). The
    // caller owns the shapes.
    QList<KvShape *> readMeasureRecord(const QString &path, double *resolution,
                                       bool *damaged = nullptr);
    // The tab whose image view shows the file at path (by the file, not the
    // title); -1 when none.
    int tabOfFile(const QString &path) const;
    // The title of a new tab for the file: its name, or with its folder in front
    // when another tab shows that name.
    QString tabTitleForFile(const QFileInfo &info) const;
    // How long a warning about a file that opened despite damage stays shown.
    static constexpr int openWarningMs = 15000;
    // A triggered frame written to disk: FITS by its suffix, else the image file
    // writer with the calibration in force, without a record.
    bool writeTriggeredImage(const QString &path, const QImage &image);
    // The about box's rich text.
    static QString aboutText();

    // The desktop's dialogs and URL handler, replaced by tests (null: the real ones).
    using OpenFileChooser =
        std::function<QString(QWidget *parent, const QString &dir, const QString &filter)>;
    static void setOpenFileChooser(OpenFileChooser chooser);
    using UrlOpener = std::function<void(const QUrl &url)>;
    static void setUrlOpener(UrlOpener opener);

    // --- The settings dialog's pages, filled from and read back into the settings.
    void fillSettingsPages();
    void readSettingsPages();

    // What the shapes read of the window: the current view, the calibration in
    // force and the shape defaults. Written whenever one of them changes.
    void publishMeasureContext();
    // Enters calibration mode on view's manager and opens the calibration dialog
    // bound to that view; false (nothing changed) without a manager.
    bool startCalibration(KvView *view);
    KvView *calibrationView() const;
    QDialog *calibrationDialog() const;
    bool findHelpFile();
    static QFileInfo findHelpFileFor(const QDir &folder, const QString &code);
    // Shows an HTML guide in the program's own viewer (help on a desktop without a
    // browser); other files have no viewer here.
    void showHelpViewer(const QUrl &url);
    void handleCustomMsg(int row);
    // Refills the measurement table from the current view's shapes.
    void refreshMeasureTable();
    bool handleMeasureKey(int key);

    // The exposure warning: the first placeholder of the translation takes the
    // minimum, the second the maximum.
    static QString exposureWarningText(const QString &translation, const QString &minText,
                                       const QString &maxText);

    // One tick of the keep-awake timer (public so tests can drive it).
    void keepAwake();

    QSize sizeHint() const override;

signals:
    void quorinEvent(uint event, uint value);

public slots:
    void onOpenHelp();
    void onOpenAbout();
    void onOpenImage();
    void onShowImage(QFileInfo fileinfo);
    void onSaveImage();
    void onAutoCap();
    void onCurZoomScaleIndexChanged(int index);
    void onCurZoomScaleStringChanged();
    void onCurTabChanged(int index);
    void onCanUndoChanged(bool canUndo);
    void onSetting();
    void onOpenTriggerOptionDlg();
    void onMultiTrigger(QImage img);
    void onTriggerCounterReset();
    void onHideSideDocks();
    void onShowSideDocks(bool bFolder);
    void onUpdateList(QString browseName);
    void handleError(eErrors error);
    void handleWarning(eWarnings warnings);
    void reLayoutActions();
    void onShapeClicked(int act);
    void onScaleBarClicked();
    void onMagnifyIndexChanged(int index);
    void onUnitIndexChanged(int index);
    void onCalibrationClicked();
    void onCalibrationComplete(Calibration calibration);
    void onCalibrationApply(double resolution);
    void onDeleteAllClicked();
    void onRecvCustomMsg(int msg, int value);
    void onRecvProMsg(int *pdata, int row, bool gray);
    void onRecvTableMsg(int msg, int index);
    void onHistImageChanged(QImage img);
    void onInfoBtnClicked();
    void onResLabelDoubleClicked();
    void onExportClicked();
    void onSaveDone(QString path);
    void onOpenXYOptionDlg();
    void onZoomWheel(int delta);
    void updateStatusItems();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool nativeEvent(const QByteArray &eventType, void *message, long *result) override;

private:
    void buildStatusBar();
    void buildDocks();
    void buildMeasureDock();
    void buildToolBars();
    void registerLibraryCallbacks();
    void withdrawLibraryCallbacks();

    void restoreWindowLayout();
    void returnFocusToView();
    void updateTableRow(int row, const ShapeInfo &info);
    void selectTableRow(int row, bool additive);
    // Shown when no folder can be made for a save path.
    static const char *const makePathFailedText;

    QByteArray m_savedState;
    // The view a running calibration started on, and its dialog.
    QPointer<KvView> m_calibrationView;
    QPointer<QDialog> m_calibrationDlg;

    bool m_toldSettingsNotSaved = false;
    // What the window serves to the cameras, the control panel and the canvases.
    std::unique_ptr<KvMainWindowHost> m_host;
};

// The one main window, set by its constructor and cleared by its destructor.
extern MainWindow *mainWindow;

// Library callbacks: context is the main window that registered them.
void cameraHotPlugCallback(void *context);
void netCameraEventCallback(int event, int value, void *context);
