#pragma once

#include "base/kvcameraevents.h"
#include "base/shellcodes.h"
#include "base/shelltypes.h"
#include "camera/directshow/scmosdeviceentry.h"
#include "panels/kvcamlist.h"

#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QWidget>

#include "kelvo.h"

#include <vector>

class KvCamera;
class KvCtrlPanelHost;
class KvCamListPanel;
class KvCapturePanel;
class KvPanel;
class KvVideoView;
class KvXYPanel;
class QTimer;
class QVBoxLayout;

// The camera control panel in the main window's camera dock: it owns the camera
// settings panels and the one open camera, and reports to the main window through
// its signals. This is the shell's side of it: the signals and slots the main
// window connects, the panel lists of the dock bar and the services the shell
// calls. The panels, the camera list and the camera wiring complete it.
//
// Camera life: a click on a camera-list row builds the camera of that kind and
// opens it (onCamClicked, openCamera): status timer, a new video view, the
// device opened, the view added as a tab at the camera's frame size, the camera
// actions and the panels enabled, the view hooked to the camera, the timer
// started. A failure on the way closes the camera again and reports error 0.
// Closing (closeCamera) runs the other way: camera actions off, timer gone, the
// device closed, every connection made for the camera removed, the camera
// deleted (later, when one of its own calls is on the stack), panels disabled.
// At most one camera is open; clicks while one is open do nothing.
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
    // The capture panel in use: the OEM one in its edition, else the standard one.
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

    // The open camera, null when none.
    KvCamera *camera() const { return m_camera; }
    // The open camera's status text, empty without a camera.
    QString cameraInfoText() const;
    // Writes the open camera's exposure limits as texts; 0 (and nothing written)
    // without a camera.
    int exposureRangeText(QString *minText, QString *maxText) const;
    void applyIoControl(const TriggerIoOptions &options);
    void resetIoCounter();
    // Whether the last camera-library camera opened has IO lines (the trigger
    // dialog shows its IO tab then); false before any was opened.
    bool hasIoLines() const { return m_ioLineCount > 0; }
    // Whether the classification library is bound (the inspection edition).
    bool classifierBound() const { return false; }
    // Closes the open camera, if any (the main window calls it before the
    // network library is finalised).
    void closeCamera();
    // The live view of the open camera, null when none.
    KvVideoView *cameraView() const;

    KvCamListPanel *cameraList() const { return m_camList; }
    // How many times the camera list was rebuilt.
    int cameraListRebuilds() const { return m_listRebuilds; }

signals:
    void notifyFpsInfo(const QString &text);
    void notifyTempInfo(const QString &text);
    void notifyRecordInfo(const QString &text);
    void notifyAutoCapInfo(const QString &text);
    void errorOccured(eErrors error);
    void warnOccured(eWarnings warning);
    void openTriggerOptionDlg();
    void autoCaptureFinished();
    void openXYOptionDlg();
    void saveDone(const QString &path);
    // Makes the panel enumerate the cameras again; may be emitted on any thread.
    void eventHotPlug(const QString &name);
    void moveStep(int axis, int dir);
    void predictEnable(bool on);
    void platformPosChanged(int offsetX, int offsetY);

public slots:
    void onQuickSaveImage();
    void onProcess(int mode);
    void onMovePlatform(int div, int offsetX, int offsetY);
    void onInitFinished(bool ok);
    void onValueWheel(int delta);
    void onViewClose(int type);
    void onNetCameraEvent(uint event, uint value);
    void onEventHotPlug(const QString &name);
    // A camera-list row was clicked: kind 1 builds the camera-library camera of
    // that row, kind 3 the video-class camera, and opens it; other kinds are not
    // built yet and do nothing.
    void onCamClicked(const KVCamList &item);
    // The open camera's sendEvent.
    void handleEvent(eEvent event, int value);
    // Every 1000 ms while a camera is open: the four status texts.
    void onShowVideoInfo();

private:
    void buildPanels();
    void buildScrollArea();
    void indexPanelCaptions();
    void rebuildCameraList();
    QList<KVCamList> scmosCameraRows();
    void openCamera();
    void connectCamera();
    void disconnectCamera();
    // handleEvent's effects, one per event code that has one.
    void onCameraError(int value);
    void onCameraWarning(int value);
    void onStreamStarted(int value);

    QVBoxLayout *m_column = nullptr;
    KvCamListPanel *m_camList = nullptr;
    KvCapturePanel *m_capture = nullptr;
    KvCapturePanel *m_oemCapture = nullptr;
    // The XY stage panel, null without the accessory library.
    KvXYPanel *m_xyPanel = nullptr;
    KvCtrlPanelHost *m_host = nullptr;
    std::vector<SdkDeviceRecord> m_devices;
    // The video-class cameras of the last enumeration and the one opened last.
    QVector<ScmosDeviceEntry> m_scmosDevices;
    ScmosDeviceEntry m_openScmos;
    QList<KvPanel *> m_allPanels;
    QList<KvPanel *> m_panels;
    QStringList m_groupCaptions;
    QHash<QString, PanelGroup> m_groups;
    KvCamera *m_camera = nullptr;
    QPointer<KvVideoView> m_cameraView;
    QTimer *m_statusTimer = nullptr;
    // Connections made for the open camera, removed when it closes.
    QList<QMetaObject::Connection> m_cameraLinks;
    // The device record of the last camera-library camera opened.
    SdkDeviceRecord m_openRecord{};
    // Depth of handleEvent calls: the camera's own emission is then on the stack.
    int m_eventDepth = 0;
    bool m_destroying = false;
    uint32_t m_ioLineCount = 0;
    int m_listRebuilds = 0;
};
