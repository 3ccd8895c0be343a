/*
 * Stands in for the shell while a camera is tested: the constructor registers the object through
 * setCameraHost, and the destructor clears the registration. The getters answer from public fields
 * that a test fills beforehand, while the display, rectangle and save calls count or append what
 * they receive for the test to read afterwards. Nothing here takes a lock.
 */
#pragma once

#include "camera/kvcamerahost.h"

#include <QList>
#include <QPair>
#include <QStringList>

// A camera host that records what the camera asks of the shell and answers with
// values the test sets. Installs itself while it lives.
class FakeCameraHost : public KvCameraHost
{
public:
    FakeCameraHost() { setCameraHost(this); }
    // Registers null rather than an earlier host, so two of these must not overlap: the end of one
    // would unregister the other.
    ~FakeCameraHost() override { setCameraHost(nullptr); }

    int viewType = 0;
    QStringList paths; // handed out by makeSavePath, front first
    double interval = 0.0;
    int count = 0;
    int totalTime = 0;
    double lightLead = -1.0;
    double resolution = 0.0;
    bool withLayer = true;
    bool saveResult = true;
    TriggerIoOptions triggerIo;

    int framesShown = 0;
    QSize lastFrameSize;
    int sdkImagesShown = 0;
    QList<QPair<int, QRect>> auxRects;
    QList<QPair<int, bool>> auxHidden;
    struct Snapshot
    {
        QString path;
        SnapshotShapes shapes;
        double resolution;
        QSize size;
    };
    QList<Snapshot> snapshots;

    int currentViewType() const override { return viewType; }
    void showFrame(const void *, int width, int height) override
    {
        ++framesShown;
        lastFrameSize = QSize(width, height);
    }
    void showSdkImage(const SdkImageRecord *) override { ++sdkImagesShown; }
    void setAuxRect(int kind, const QRect &rect) override { auxRects.append({kind, rect}); }
    void setAuxRectHidden(int kind, bool hidden) override { auxHidden.append({kind, hidden}); }
    // Each call uses up one path: with two paths set, the third call gives an empty string.
    QString makeSavePath(bool) override { return paths.isEmpty() ? QString() : paths.takeFirst(); }
    double autoCaptureInterval() const override { return interval; }
    int autoCaptureCount() const override { return count; }
    int autoCaptureTotalTime() const override { return totalTime; }
    double autoCaptureLightValue() const override { return lightLead; }
    double currentResolution() const override { return resolution; }
    bool measureWithLayer() const override { return withLayer; }
    void *netContext = nullptr; // what the network library hands back with events
    void *networkEventContext() override { return netContext; }
    TriggerIoOptions triggerIoOptions() const override { return triggerIo; }
    bool saveSnapshot(const QString &path, const QImage &image, SnapshotShapes shapes,
                      double res) override
    {
        // Recorded before the outcome is decided, so a save made to fail through saveResult is
        // listed too, although the base class is then not called.
        snapshots.append({path, shapes, res, image.size()});
        return saveResult && KvCameraHost::saveSnapshot(path, image, shapes, res);
    }
    QStringList failedSaves; // the paths of reportSaveFailed, in order
    void reportSaveFailed(const QString &path) override { failedSaves << path; }
};
