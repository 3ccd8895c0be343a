#pragma once

#include "base/shelltypes.h"

#include <QString>

class KvVideoView;
class KvView;

// What the control panel needs of the shell: the view tabs for an opened camera,
// the current view, the calibration in force, and the tool-bar and status items that
// follow whether a camera is open.
//
// The program's host is the main window's (KvMainWindowHost); tests hand the panel a
// host of their own. The defaults of this class answer "no view, no calibration" and
// change nothing, so a panel without a shell opens no camera view. Every call comes
// from the GUI thread.
class KvCtrlPanelHost
{
public:
    virtual ~KvCtrlPanelHost();

    // A new live view, not yet a tab (null when the shell makes none).
    virtual KvVideoView *newVideoView();
    // Adds view as a tab. False when a tab of that title exists (it is made current)
    // or view is null; the view then stays the caller's to delete.
    virtual bool addViewTab(KvView *view, const QString &title, int width, int height,
                            double resolution, bool makeCurrent, int imageFormat);
    // The view of the current tab, null when none.
    virtual KvView *currentView();
    virtual Calibration currentCalibration();

    // Tool-bar actions and status items that depend on an open camera.
    virtual void resetAdvBar(bool enabled);
    virtual void resetOemBar(bool enabled);
    virtual void setAutoCapActionEnabled(bool enabled);
    virtual void updateStatusItems();
};
