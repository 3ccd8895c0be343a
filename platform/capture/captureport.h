#pragma once

#include "platform/capture/capturedevice.h"
#include "platform/capture/capturetypes.h"

#include <memory>
#include <optional>
#include <vector>

// The enumerator side of the capture port: the members of the video-input
// category and, from a display name, a device that is not yet bound.
class CapturePort
{
public:
    virtual ~CapturePort();

    // None when the system's enumerator cannot be made.
    virtual std::optional<std::vector<VideoInput>> listVideoInputs() = 0;
    // Null when the name cannot be parsed into a device of this port.
    virtual std::unique_ptr<CaptureDevice> openDevice(const QString &displayName) = 0;
};
