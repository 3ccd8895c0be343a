#pragma once

#include "camera/kvcamerahost.h"

// The cameras' link to the shell: the current view as the frame road's view sink,
// the save paths of the naming rules, the timed-capture settings and the
// measurement layer, all taken from `mainWindow` while it exists. The main window
// installs it for its lifetime.
class ShellCameraHost : public KvCameraHost
{
public:
    int currentViewType() const override;
    void showFrame(const void *pixels, int width, int height) override;
    void showSdkImage(const SdkImageRecord *record) override;
    void setAuxRect(int kind, const QRect &rect) override;
    void setAuxRectHidden(int kind, bool hidden) override;
    QString makeSavePath(bool video) override;
    double autoCaptureInterval() const override;
    int autoCaptureCount() const override;
    int autoCaptureTotalTime() const override;
    double autoCaptureLightValue() const override;
    double currentResolution() const override;
    bool measureWithLayer() const override;
};
