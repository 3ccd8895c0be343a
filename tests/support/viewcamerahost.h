#pragma once

#include "canvas/kvvideoview.h"
#include "support/fakecamerahost.h"

// A camera host whose current view is a real live view: each frame the camera shows
// reaches the view as in the shell (none while no view is set).
class ViewCameraHost : public FakeCameraHost
{
public:
    KvVideoView *view = nullptr;
    void showSdkImage(const SdkImageRecord *record) override
    {
        FakeCameraHost::showSdkImage(record);
        if (view)
            view->showSdkImage(const_cast<SdkImageRecord *>(record));
    }
};
