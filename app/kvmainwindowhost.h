#pragma once

#include "camera/kvcamerahost.h"
#include "panels/kvctrlpanelhost.h"

struct KvCanvasServices;

// What the main window serves to the floors below it: the cameras (its current view,
// save paths, timed-capture settings and calibration, and the canvas services that
// burn watermarks and shapes and write the measurement record), the control panel
// (view tabs, bars, status items) and the canvases' shell services. The main window
// owns one and installs it at construction; every call reads `mainWindow` at the
// time it is made, so without a main window it answers as the plain hosts do.
class KvMainWindowHost : public KvCameraHost, public KvCtrlPanelHost
{
public:
    // --- The cameras.
    int currentViewType() const override;
    void showFrame(const void *pixels, int width, int height) override;
    void showSdkImage(const SdkImageRecord *record) override;
    bool showSharedFrame(const QImage &frame) override;
    void fitCurrentView() override;
    void setAuxRect(int kind, const QRect &rect) override;
    void setAuxRectHidden(int kind, bool hidden) override;
    QString makeSavePath(bool video) override;
    double autoCaptureInterval() const override;
    int autoCaptureCount() const override;
    int autoCaptureTotalTime() const override;
    double autoCaptureLightValue() const override;
    double currentResolution() const override;
    // Both floors ask it.
    bool measureWithLayer() const override;
    TriggerIoOptions triggerIoOptions() const override;
    bool saveSnapshot(const QString &path, const QImage &image, SnapshotShapes shapes,
                      double resolution) override;
    KvEdfView *newEdfView(int corner) override;
    KvStitchView *newStitchView() override;
    KvView *activeProcessView() override;
    void finishProcessView() override;
    StitchSettings stitchSettings() const override;
    bool isStageConnected() const override;
    QWidget *messageParent() override;
    void *networkEventContext() override;

    // --- The control panel.
    KvVideoView *newVideoView() override;
    KvImageView *newImageView() override;
    bool addViewTab(KvView *view, const QString &title, int width, int height, double resolution,
                    bool makeCurrent, int imageFormat) override;
    bool closeVideoView(KvView *view) override;
    void markVideoViewStopped(KvView *view, const QString &note) override;
    KvView *currentView() override;
    KvView *firstVideoView() override;
    Calibration currentCalibration() override;
    QString nextAutoCaptureFile() override;
    void showStatusMessage(const QString &text) override;
    // Both the cameras' snapshots and the panel's timed capture.
    void reportSaveFailed(const QString &path) override;
    void resetAdvBar(bool enabled) override;
    void resetOemBar(bool enabled) override;
    void setAutoCapActionEnabled(bool enabled) override;
    void setPanelTimedCapture(bool on) override;
    void updateStatusItems() override;
    void reLayoutActions() override;
    void onMultiTrigger(const QImage &image) override;
    bool isStageConnected() override;

    // --- The canvases: replaces the entries of services that the main window
    // serves (save paths, calibration, layer mode, edge snapping, work folder and
    // image format, the message parent); the others stay as they are.
    static void installCanvasServices(KvCanvasServices &services);
};
