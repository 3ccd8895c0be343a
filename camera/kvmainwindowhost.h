#pragma once

#include "camera/kvcamerahost.h"

// The camera host of the running program: the main window's current view, its save
// paths, timed-capture settings and calibration, and the canvas services that burn
// watermarks and shapes and write the measurement record. Serves every camera unless
// another host is installed; without a main window it answers as the plain host
// (no view, no path).
class KvMainWindowHost : public KvCameraHost
{
public:
    int currentViewType() const override;
    void showFrame(const void *pixels, int width, int height) override;
    void showSdkImage(const SdkImageRecord *record) override;
    void fitCurrentView() override;
    void setAuxRect(int kind, const QRect &rect) override;
    void setAuxRectHidden(int kind, bool hidden) override;
    QString makeSavePath(bool video) override;
    double autoCaptureInterval() const override;
    int autoCaptureCount() const override;
    int autoCaptureTotalTime() const override;
    double autoCaptureLightValue() const override;
    double currentResolution() const override;
    bool measureWithLayer() const override;
    bool saveSnapshot(const QString &path, const QImage &image, SnapshotShapes shapes,
                      double resolution) override;
};
