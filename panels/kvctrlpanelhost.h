#pragma once

#include "base/shelltypes.h"

#include <QString>

class KvImageView;
class KvVideoView;
class KvView;
class QImage;

// What the control panel needs of the shell: the view tabs for an opened camera and
// its captured images, the current and the first live view, the calibration in
// force, the tool-bar, dock-bar and status items that follow the open camera, the
// timed-capture file names and the stage state.
//
// The program's host is the main window's (KvMainWindowHost); tests hand the panel a
// host of their own. The defaults of this class answer "no view, no calibration, no
// stage" and change nothing, so a panel without a shell opens no camera view. Every
// call comes from the GUI thread.
class KvCtrlPanelHost
{
public:
    virtual ~KvCtrlPanelHost();

    // A new live view, not yet a tab (null when the shell makes none).
    virtual KvVideoView *newVideoView();
    // A new image view for a captured still, not yet a tab (null when none is made).
    virtual KvImageView *newImageView();
    // Adds view as a tab. False when a tab of that title exists (it is made current)
    // or view is null; the view then stays the caller's to delete.
    virtual bool addViewTab(KvView *view, const QString &title, int width, int height,
                            double resolution, bool makeCurrent, int imageFormat);
    // Closes the tab of a live view as the user's close would (the view's close
    // report then closes its camera); false when the shell has no such tab.
    virtual bool closeVideoView(KvView *view);
    // Adds note to the tab title of a live view whose camera stopped.
    virtual void markVideoViewStopped(KvView *view, const QString &note);
    // The view of the current tab, null when none.
    virtual KvView *currentView();
    // The first live view among the tabs, null when none.
    virtual KvView *firstVideoView();
    virtual Calibration currentCalibration();
    // Whether saved images carry the measurements as a layer (else burned in).
    virtual bool measureWithLayer() const;
    // The next file of a timed capture, empty when none can be made.
    virtual QString nextAutoCaptureFile();
    // A text in the status bar, shown until replaced.
    virtual void showStatusMessage(const QString &text);
    // A timed-capture image could not be written to path: the shell tells the user.
    virtual void reportSaveFailed(const QString &path);

    // Tool-bar actions and status items that depend on an open camera.
    virtual void resetAdvBar(bool enabled);
    virtual void resetOemBar(bool enabled);
    virtual void setAutoCapActionEnabled(bool enabled);
    // While the capture panel drives timed capture the tool bar's is off.
    virtual void setPanelTimedCapture(bool on);
    virtual void updateStatusItems();
    // The dock bar's actions again from the control panel's visible panels.
    virtual void reLayoutActions();

    // A triggered frame of the camera: shown, opened or saved by the trigger options.
    virtual void onMultiTrigger(const QImage &image);
    // Whether the settings dialog holds a connected XY stage.
    virtual bool isStageConnected();
};
