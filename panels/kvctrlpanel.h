#pragma once

#include "base/kvcameraevents.h"
#include "base/shellcodes.h"
#include "base/shelltypes.h"
#include "camera/directshow/scmosdeviceentry.h"
#include "panels/inspection/projectinfo.h"
#include "panels/kvcamlist.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QMetaObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QWidget>

#include "dorvi.h"
#include "kelvo.h"

#include <array>
#include <functional>
#include <vector>

class KvAfPanel;
class KvAWBPanel;
class KvBBPanel;
class KvBitdepthPanel;
class KvBlackLevelPanel;
class KvBpsPanel;
class KvCamera;
class KvCamListPanel;
class KvCapturePanel;
class KvChromaPanel;
class KvColorPanel;
class KvCtrlPanelHost;
class KvDfcPanel;
class KvExpPanel;
class KvFfcPanel;
class KvFlipPanel;
class KvFpncPanel;
class KvFramePanel;
class KvGainPanel;
class KvHBinningPanel;
class KvHeatPanel;
class KvHistPanel;
class KvLightPanel;
class KvLLExpPanel;
class KvMiscPanel;
class KvNCapturePanel;
class KvNExpPanel;
class KvPanel;
class KvPowerPanel;
class KvRGBWBPanel;
class KvROIWBPanel;
class KvSamplePanel;
class KvSharpPanel;
class KvTecPanel;
class KvTriggerPanel;
class KvTWBPanel;
class KvVideoView;
class KvView;
class KvWBPanel;
class KvXYPanel;
class KvSavepanel_castrel;
class KvPredictPanel;
class QTimer;
class QVBoxLayout;

// The camera control panel in the main window's camera dock: it owns the camera
// settings panels and the one open camera, wires the camera to the panels, follows
// the camera's events and reports to the main window through its signals. It reaches
// the shell only through KvCtrlPanelHost.
//
// The implementation is split by concern:
//   kvctrlpanel.cpp         construction, the panel column and its groups, the panel
//                           status in the settings store, the camera list, hot plug,
//                           the status timer;
//   kvctrlpanelopen.cpp     the camera of a list row, open, panel variants, the
//                           camera's values into the panels, close;
//   kvctrlpanelwiring.cpp   the connections between the camera and the panels;
//   kvctrlpanelevents.cpp   the camera's events to the panels, the wait dialog;
//   kvctrlpanelcapture.cpp  exposure and trigger, captured images and recording,
//                           view overlays, ranges and formats, histogram,
//                           corrections and exports.
//
// Camera life: a click on a camera-list row builds the camera of that kind
// (cameraFor) and opens it (openCamera): status timer, a new video view, the device
// opened, the view added as a tab at the camera's frame size, the camera actions on,
// the panel variants chosen by the camera's type and parameter block, the wiring
// made, the camera's values loaded, the view hooked to the camera, the timer started.
// A failure on the way closes the camera again and reports error 0. Closing
// (closeCamera) runs the other way: trigger stopped, camera actions off, timer gone,
// the device closed, every connection made for the camera removed, the camera
// deleted (later, when one of its own calls is on the stack), panels disabled. At most
// one camera is open; clicks while one is open do nothing.
class KvCtrlPanel : public QWidget
{
    Q_OBJECT
public:
    // host: the shell's services (views, tabs, bars); null gives the plain host,
    // which makes no views. The host must outlive the panel.
    explicit KvCtrlPanel(KvCtrlPanelHost *host, QWidget *parent = nullptr);
    ~KvCtrlPanel() override;

    // Every panel in column order, and those of them not hidden (the variants a
    // camera does not use stay hidden); the dock bar adds one action per visible
    // panel.
    const QList<KvPanel *> &allPanels() const { return m_allPanels; }
    const QList<KvPanel *> &panelList() const { return m_panels; }
    // The capture panel in use: the OEM one in its edition, else the standard one
    // until a camera chooses another.
    KvCapturePanel *capturePanel() const { return m_capture; }
    // Whether the OEM capture panel exists (its edition only).
    bool hasOemCapturePanel() const { return m_oemCapture != nullptr; }
    KvXYPanel *xyPanel() const { return m_xyPanel; }
    // Translated captions of the panel groups, in the control panel's order.
    QStringList panelGroupCaptions() const { return m_groupCaptions; }
    QList<PanelGroup> panelGroupList() const;
    void applyPanelGroupList(const QList<PanelGroup> &groups);
    void restorePanels();
    void enablePanels(bool enable);
    // The "PanelStatus" group of the settings store: each panel's collapsed, hidden
    // and user-hidden bits (0..7). Read at construction, written at destruction.
    void readPanelStatus(bool applyVisibility);
    void writePanelStatus() const;
    static constexpr int StatusKeyCount = 29;

    // The open camera, null when none.
    KvCamera *camera() const { return m_camera; }
    // Chooses the panel variants for the open camera, shows its panels, wires them
    // to it and loads its values; run by the open road and again after a project
    // changed the camera's parameters (the device stays open).
    void setupCameraPanels();
    // The open camera's status text, empty without a camera.
    QString cameraInfoText() const;
    // Appends the open camera's trigger exposure limits as texts ("1m5s", "100us");
    // nothing without a camera.
    void exposureRangeText(QString &minText, QString &maxText) const;
    void applyIoControl(const TriggerIoOptions &options);
    void resetIoCounter();
    // Whether the last camera-library camera opened has IO lines (the trigger
    // dialog shows its IO tab then); false before any was opened.
    bool hasIoLines() const { return m_ioLineCount > 0; }
    // Whether the classification library is bound (the inspection edition).
    bool classifierBound() const;
    // The inspection edition's panels (null in the other editions).
    KvSavepanel_castrel *trainingPanel() const { return m_savePanel; }
    KvPredictPanel *predictPanel() const { return m_predict; }
    // The inspection projects (the panels get them too); the current index.
    ProjectMap readProjects();
    int currentProjectIndex() const { return m_curProjectIndex; }
    // Closes the open camera, if any (the main window calls it before the
    // network library is finalised).
    void closeCamera();
    // The live view of the open camera, null when none.
    KvVideoView *cameraView() const;
    // The exposure time rounded to the step the mains frequency gives (camera
    // types 3 to 6 keep theirs), kept within the camera's limits by one step.
    int roundExposureTime(int time) const;
    int exposureCeiling() const;
    int exposureTimeStep() const { return m_expStep; }

    // The camera object for a camera-list row, not yet opened; null for the
    // no-device row and for kinds whose camera class is not built. The default
    // builds the camera of the row's kind from its device record; tests replace it.
    using CameraFactory = std::function<KvCamera *(const KVCamList &item)>;
    void setCameraFactory(CameraFactory factory);
    KvCamera *cameraFor(const KVCamList &item);

    KvCamListPanel *cameraList() const { return m_camList; }
    // How many times the camera list was rebuilt.
    int cameraListRebuilds() const { return m_listRebuilds; }
    // Rebuilds the camera list: camera-library cameras, video-class cameras and,
    // unless skipped, network cameras; the no-device row when none is found.
    void refreshCameraList(bool skipNetwork);

    // The panels, for the shell and for tests. The current variants are the ones
    // the open camera uses (the defaults before any camera was opened).
    KvNCapturePanel *standardCapturePanel() const { return m_nCapture; }
    KvTriggerPanel *triggerPanel() const { return m_trigger; }
    KvCapturePanel *oemCapturePanel() const { return m_oemCapture; }
    KvExpPanel *exposurePanel() const { return m_exp; }
    KvNExpPanel *standardExposurePanel() const { return m_nExp; }
    KvLLExpPanel *lowLightExposurePanel() const { return m_llExp; }
    KvWBPanel *whiteBalancePanel() const { return m_wb; }
    KvTWBPanel *tempTintWBPanel() const { return m_twb; }
    KvAWBPanel *autoWBPanel() const { return m_awb; }
    KvRGBWBPanel *rgbWBPanel(int mode) const { return mode == 0 ? m_rgbwb0 : m_rgbwb1; }
    KvROIWBPanel *roiWBPanel() const { return m_roiwb; }
    KvBlackLevelPanel *blackLevelPanel() const { return m_blackLevel; }
    KvBBPanel *blackBalancePanel() const { return m_bb; }
    KvColorPanel *colorPanel() const { return m_color; }
    KvPowerPanel *powerPanel() const { return m_power; }
    KvFramePanel *framePanel() const { return m_frame; }
    KvChromaPanel *chromaPanel() const { return m_chroma; }
    KvChromaPanel *chromaVariant(int mode) const { return mode == 0 ? m_chroma0 : m_chroma1; }
    KvFlipPanel *flipPanel() const { return m_flip; }
    KvSamplePanel *samplePanel() const { return m_sample; }
    KvBitdepthPanel *bitdepthPanel() const { return m_bitdepth; }
    KvHistPanel *histPanel() const { return m_hist; }
    KvDfcPanel *dfcPanel() const { return m_dfc; }
    KvFfcPanel *ffcPanel() const { return m_ffc; }
    KvFpncPanel *fpncPanel() const { return m_fpnc; }
    KvTecPanel *tecPanel() const { return m_tec; }
    KvHeatPanel *heatPanel() const { return m_heat; }
    KvMiscPanel *miscPanel() const { return m_misc; }
    KvMiscPanel *miscVariant(int mode) const { return mode == 0 ? m_misc0 : m_misc1; }
    KvGainPanel *gainPanel() const { return m_gain; }
    KvSharpPanel *sharpPanel() const { return m_sharp; }
    KvAfPanel *afPanel() const { return m_af; }
    KvBpsPanel *bpsPanel() const { return m_bps; }
    KvHBinningPanel *hbinningPanel() const { return m_hbinning; }
    KvLightPanel *lightPanel() const { return m_light; }

    // The camera library's histogram callback: context is the control panel.
    // Called on the library's thread; the bins reach the histogram panel on the GUI
    // thread, and only while it is showing.
    // The exports of the open camera-library camera's context menu: its settings to a
    // file, its dark-field data to an address typed in, or to the default address.
    void exportCameraConfig();
    void exportDfcToAddress();
    void exportDfcToDefault();
    // The name a configuration export writes: the chosen filter's suffix (".ini",
    // ".json") appended unless the name ends in it (any case); the all-files filter
    // keeps the name.
    static QString configExportFileName(const QString &name, const QString &filter);

    static void histogramCallback(const uint32_t *a1, const uint32_t *a2, const uint32_t *a3,
                                  const uint32_t *a4, void *context);

signals:
    void notifyFpsInfo(const QString &text);
    void notifyTempInfo(const QString &text);
    void notifyRecordInfo(const QString &text);
    void notifyAutoCapInfo(const QString &text);
    // Makes the panel enumerate the cameras again; may be emitted on any thread.
    void eventHotPlug(const QString &name);
    void eventTrigger(eTriggerType type);
    void errorOccured(eErrors error);
    // An error whose message names what it concerns (a file), already translated.
    void errorTextOccured(const QString &text);
    void warnOccured(eWarnings warning);
    void openTriggerOptionDlg();
    void autoCaptureFinished();
    void saveDone(const QString &path);
    void initPredictModelFini(int result);
    void predictRectChanged(QRect rect);
    void platformPosChanged(int offsetX, int offsetY);
    void openXYOptionDlg();
    void moveStep(int axis, int dir);
    void predictEnable(bool on);

public slots:
    void onQuickSaveImage();
    void handleEvent(eEvent event, int value);
    void onProcess(int mode);
    void onMovePlatform(int div, int offsetX, int offsetY);
    void onInitFinished(bool ok);
    void onValueWheel(int delta);
    // A camera-list row was clicked: the camera of that row is built and opened.
    void onCamClicked(const KVCamList &item);
    void onRightClicked(const QPoint &pos, const KVCamList &item);
    // The inspection edition's projects.
    void onCreateProject(QString name, projectInfo info);
    void onLoadProject(QString name);
    void onCountProjectImages(const QString &name, const QString &type);
    void onImageRoiSave(QImage image, QString type);
    void onCurProjectChanged(int index);
    void onInitPredictModel(QString name);
    // Every 1000 ms while a camera is open: the four status texts.
    void onShowVideoInfo();
    void onAutoExpStateChanged(int state);
    void onExpTimeStepChanged(float milliseconds);
    void onSliderExpTimeChanged(int position);
    void onSliderExpTimeReleased();
    void onValueExpTimeEdit();
    void onExpDftClicked(bool checked = false);
    void onLevelChanged(ushort *low, ushort *high);
    void onEventEnum();
    void onEventHotPlug(const QString &name);
    void onHistPanelHideStatusChanged(int code);
    void onAuxRectChanged();
    void onDfcCaptureCallback(int step, int total);
    void onDfcCaptureClicked();
    void onFfcCapture(int step, int total);
    void onFpncCapture(int step, int total);
    void onStartedRecVideo(int flag);
    void onStopedRecVideo(int flag, QString info);
    void onRecordingFinishing(QString path);
    void onDfcEnabled(bool status);
    void onImageCaptured(QImage image);
    void onImageAutoCaptured(QImage image);
    void onTrigger(eTriggerType type);
    void onCaptureModeChanged(bool videoMode);
    void onHFlipClicked(bool checked);
    void onVFlipClicked(bool checked);
    void onStartCapture(bool start);
    void onShowWatermark(const QString &text);
    void onDefBlackBalance(bool checked);
    void onSetBlackBalanceValue(unsigned short *values);
    void UpdateBlackBalanceRange(int bitdepth, int mode, bool pixelFormatDriven);
    void onBlackBlanceValueChanged(int value);
    void UpdateBlackLevelRange(int bitdepth, int mode, bool unused);
    void UpdateFrameRange(int min, int max, int current);
    void OnPFRValueChange(int value);
    void UpdatePixelFormatList(const char *name);
    void OnsetPrePixelFormat(int index);
    void UpdateFormatContent(int unused, int mode, bool unusedFlag);
    void onafFeedback(int value);

    // A closed view: the video view closes the camera, a processing view gives the
    // processing actions back to an open camera.
    void onViewClosed(int type);
    // The network library's events: 1 is a changed device list.
    void onNetCameraEvent(uint event, uint value);

private:
    // Construction (kvctrlpanel.cpp).
    void buildPanels();
    void buildScrollArea();
    void indexPanelCaptions();
    void rebuildVisibleList();
    std::array<KvPanel *, StatusKeyCount> statusPanels() const;
    void enumScmosCameras();
    void enumNetworkCameras();

    // The inspection edition (kvctrlpanelinspection.cpp).
    void buildInspectionPanels();
    void connectInspection();
    void openInspection();
    void closeInspection(KvCamera *camera);
    void showInspectionRects();

    // Open and close (kvctrlpanelopen.cpp).
    KvCamera *defaultCameraFor(const KVCamList &item);
    void openCamera();
    void chooseVariants(int type);
    void showCameraPanels();
    void loadCameraValues();
    void loadExposureValues();
    void loadCaptureValues();
    void loadColourValues();
    void loadDeviceValues();
    void deleteCamera(KvCamera *camera);

    // Wiring (kvctrlpanelwiring.cpp).
    void connectCamera();
    void disconnectCamera();

    // Events (kvctrlpanelevents.cpp).
    void onCameraError(int value);
    void onExposureTimeText(int value);
    void onExposureTime(int value);
    void onWhiteBalanceMode(int value);
    void onStreamStarted();
    void onPanelRefresh(int value);
    void onWaitDialog(int seconds);
    void onAfMode(int value);
    // Whether the open camera's row is gone from a new enumeration (the list is
    // rebuilt).
    bool openCameraVanished();
    // Appends rows of one kind to m_enumerated; gives them back for the list.
    QList<KVCamList> enumerated(const QList<KVCamList> &rows);
    // The id of the device the open camera was built from (its record's id).
    QString openDeviceId(int kind) const;
    // The open camera left: its view and the camera close, and the removal is
    // reported once (after the camera's own call returned, when inside one).
    void removeVanishedCamera();
    void markCameraStopped();
    void closeStaleView(const QPointer<KvVideoView> &view);
    // Errors and warnings reach the shell after the camera's own call returned:
    // the shell answers with a modal message.
    void reportError(eErrors error);
    void reportWarning(eWarnings warning);

    // The live view among the tabs, when it is the current one.
    KvView *currentVideoView() const;

    KvCtrlPanelHost *m_host = nullptr;
    bool m_autoCaptureFailTold = false; // a timed-capture image failed and the user was told
    CameraFactory m_cameraFactory;
    QVBoxLayout *m_column = nullptr;

    // Every panel; the variants a camera chooses from are built once each.
    KvCamListPanel *m_camList = nullptr;
    KvNCapturePanel *m_nCapture = nullptr;
    KvTriggerPanel *m_trigger = nullptr;
    KvCapturePanel *m_oemCapture = nullptr;
    KvNExpPanel *m_nExp = nullptr;
    KvLLExpPanel *m_llExp = nullptr;
    KvTWBPanel *m_twb = nullptr;
    KvAWBPanel *m_awb = nullptr;
    KvRGBWBPanel *m_rgbwb0 = nullptr;
    KvRGBWBPanel *m_rgbwb1 = nullptr;
    KvROIWBPanel *m_roiwb = nullptr;
    KvBlackLevelPanel *m_blackLevel = nullptr;
    KvBBPanel *m_bb = nullptr;
    KvColorPanel *m_color = nullptr;
    KvPowerPanel *m_power = nullptr;
    KvFramePanel *m_frame = nullptr;
    KvChromaPanel *m_chroma0 = nullptr;
    KvChromaPanel *m_chroma1 = nullptr;
    KvFlipPanel *m_flip = nullptr;
    KvSamplePanel *m_sample = nullptr;
    KvBitdepthPanel *m_bitdepth = nullptr;
    KvHistPanel *m_hist = nullptr;
    KvDfcPanel *m_dfc = nullptr;
    KvFfcPanel *m_ffc = nullptr;
    KvFpncPanel *m_fpnc = nullptr;
    KvTecPanel *m_tec = nullptr;
    KvHeatPanel *m_heat = nullptr;
    KvMiscPanel *m_misc0 = nullptr;
    KvMiscPanel *m_misc1 = nullptr;
    KvGainPanel *m_gain = nullptr;
    KvSharpPanel *m_sharp = nullptr;
    KvAfPanel *m_af = nullptr;
    KvBpsPanel *m_bps = nullptr;
    KvHBinningPanel *m_hbinning = nullptr;
    KvLightPanel *m_light = nullptr;
    // The inspection edition's training and AI panels, null until their classes are
    // built; the XY jog panel, null without the accessory library.
    KvSavepanel_castrel *m_savePanel = nullptr;
    KvPredictPanel *m_predict = nullptr;
    // The inspection projects' root folder and the current project's index.
    QString m_projectRoot;
    int m_curProjectIndex = 0;
    KvXYPanel *m_xyPanel = nullptr;

    // The current variants.
    KvCapturePanel *m_capture = nullptr;
    KvExpPanel *m_exp = nullptr;
    KvWBPanel *m_wb = nullptr;
    KvChromaPanel *m_chroma = nullptr;
    KvMiscPanel *m_misc = nullptr;

    QList<KvPanel *> m_allPanels;
    QList<KvPanel *> m_panels;
    QStringList m_groupCaptions;
    QHash<QString, PanelGroup> m_groups;

    // Device tables of the last enumeration, and the record of the open camera.
    std::vector<SdkDeviceRecord> m_devices;
    SdkDeviceRecord m_openRecord{};
    std::vector<NetDeviceRecord> m_netDevices;
    NetDeviceRecord m_netOpenRecord{};
    QVector<ScmosDeviceEntry> m_scmosDevices;
    ScmosDeviceEntry m_scmosOpenEntry;
    // The row the open camera was built from, with its device's id.
    KVCamList m_openItem;
    // The rows of the last enumeration of every kind, with their devices' ids.
    QList<KVCamList> m_enumerated;

    KvCamera *m_camera = nullptr;
    QPointer<KvVideoView> m_cameraView;
    QTimer *m_statusTimer = nullptr;
    // Connections made for the open camera, removed when it closes.
    QList<QMetaObject::Connection> m_cameraLinks;
    // The pixel-format combo to the camera, made when the camera names its current
    // format; removed with the wiring.
    QMetaObject::Connection m_pixelFormatLink;
    // The live view and the precise frame-rate slider to the camera: they last
    // until the camera closes, also when the wiring is made again.
    QList<QMetaObject::Connection> m_sessionLinks;
    // The black-balance panel shows the gray row only (no colour black balance).
    bool m_bbGray = false;
    bool m_triggerSupported = false;
    int m_lastExpTime = -1;
    int m_expStep = 1;
    // Depth of calls from the camera: its own emission is then on the stack.
    int m_eventDepth = 0;
    bool m_destroying = false;
    // The open camera-library camera stopped on a device error.
    bool m_cameraStopped = false;
    // A closed camera's tab is being closed (closeStaleView).
    bool m_closingStaleView = false;
    uint32_t m_ioLineCount = 0;
    int m_listRebuilds = 0;
};
