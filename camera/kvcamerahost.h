#pragma once

#include "base/shelltypes.h"

#include <QImage>
#include <QRect>
#include <QString>

struct SdkImageRecord;
class KvEdfView;
class KvStitchView;
class KvView;
class QWidget;

// What a camera needs of the shell and of the current view: the frame road's view
// sink, the save path of the naming rules, the timed-capture settings and the
// measurement layer of saved snapshots.
//
// The program's host is the main window's, installed as the default host when the
// window is built; tests install their own with setCameraHost. The defaults of this
// class answer
// "no view, no path" and write snapshots as plain images. Every call comes from the
// thread that delivers frames (the GUI thread for the camera-library and network
// cameras).
class KvCameraHost
{
public:
    virtual ~KvCameraHost();

    // View kind of the current tab: -1 none, 0 video, 1 image, 2 processing.
    virtual int currentViewType() const;
    // Hand a frame to the current view (its showFrame / showSdkImage). The view copies
    // what it keeps before it returns.
    virtual void showFrame(const void *pixels, int width, int height);
    virtual void showSdkImage(const SdkImageRecord *record);
    // Hands the current view a frame it may keep by sharing (no copy): true when it
    // took it, false when it wants showFrame instead (another kind of view). The
    // caller writes its next frame into other memory while the view holds this one.
    virtual bool showSharedFrame(const QImage &frame);
    // Fits the current view's zoom to its window.
    virtual void fitCurrentView();
    // Region rectangle of the current video view (kinds 5 and 6 from the camera base).
    virtual void setAuxRect(int kind, const QRect &rect);
    virtual void setAuxRectHidden(int kind, bool hidden);

    // The next automatic file name (empty when the folder could not be made; the
    // shell has then shown its message).
    virtual QString makeSavePath(bool video);

    // Timed capture: interval in seconds (0: every frame), image count and total
    // time in seconds (0 or less: no limit), light lead in seconds (-1: none).
    virtual double autoCaptureInterval() const;
    virtual int autoCaptureCount() const;
    virtual int autoCaptureTotalTime() const;
    virtual double autoCaptureLightValue() const;

    virtual double currentResolution() const;
    virtual bool measureWithLayer() const;
    // The trigger and IO options of the trigger dialog, written when trigger mode starts.
    virtual TriggerIoOptions triggerIoOptions() const;

    // How a snapshot carries the view's measurements.
    enum class SnapshotShapes
    {
        Layer,          // the shapes in the measurement record
        Burned,         // the shapes painted into the pixels, no record
        ResolutionOnly, // a record with the resolution and no shapes
    };
    // Burns the view's watermark into the image, then writes it (quality 100) with
    // its measurements as asked. True when the file was written.
    virtual bool saveSnapshot(const QString &path, const QImage &image, SnapshotShapes shapes,
                              double resolution);
    // A snapshot could not be written to path: the shell tells the user, once for
    // this save (from any thread).
    virtual void reportSaveFailed(const QString &path);

    // --- Stitching and depth-of-field sessions (GUI thread, but isStageConnected,
    // which the frame road reads).
    // New processing views, not yet tabs (null when the shell makes none).
    virtual KvEdfView *newEdfView(int corner);
    virtual KvStitchView *newStitchView();
    // Adds view as a tab; false when it was not added (it stays the caller's).
    virtual bool addViewTab(KvView *view, const QString &title, int width, int height,
                            double resolution, bool makeCurrent, int imageFormat);
    virtual KvView *currentView();
    // The first processing view whose session runs, null when none.
    virtual KvView *activeProcessView();
    // Tells the running processing view that its session ended.
    virtual void finishProcessView();
    virtual Calibration currentCalibration();
    virtual void resetAdvBar(bool enabled);
    virtual StitchSettings stitchSettings() const;
    virtual bool isStageConnected() const;
    // Parent of the session's failure message (null: none).
    virtual QWidget *messageParent();

    // The context the network-camera library hands back with this program's events
    // (the one the shell gave to its _Init); null: none.
    virtual void *networkEventContext();
};

// The host every camera uses (never null): the installed host, else the default
// host, else the plain host of this class.
KvCameraHost *cameraHost();
// Installs a host that takes precedence over the default (null restores the
// default); the caller keeps ownership.
void setCameraHost(KvCameraHost *host);
// The shell's host (null: none); the caller keeps ownership.
void setDefaultCameraHost(KvCameraHost *host);
