#pragma once

#include "platform/capture/captureport.h"
#include "platform/capture/simcalllog.h"
#include "platform/capture/simcapturedevice.h"

#include <QList>

#include <memory>

// The simulated capture port: a configurable list of video inputs (software
// sources and unreadable names included, as tests need them) whose USB cameras
// open as SimCaptureDevice. All devices share one call log. The port can be made
// to fail its enumeration; cameras can be added and unplugged at any time.
class SimCapturePort : public CapturePort
{
public:
    // Display names of simulated devices start with this text.
    static const char *const namePrefix;

    SimCapturePort();

    std::optional<std::vector<VideoInput>> listVideoInputs() override;
    std::unique_ptr<CaptureDevice> openDevice(const QString &displayName) override;

    void addCamera(const SimCameraSpec &spec);
    // A listed input that opens as no device (a software source, an unreadable name).
    void addInput(const VideoInput &input);
    void removeCamera(const QString &displayName);
    void setEnumerationFails(bool fails) { m_enumFails = fails; }

    std::shared_ptr<SimCallLog> log() const { return m_log; }
    // The device made by the last openDevice of that display name (null when none
    // was made or it is gone). Owned by its opener.
    SimCaptureDevice *lastDevice() const { return m_last; }

    // The simulated cameras of the running program, with identifiers of the
    // placeholder tables: a plain one and one with the extension-unit model, and
    // with everyFamily one each of families 4, 5 and 6 too.
    static void addProgramCameras(SimCapturePort &port, bool everyFamily);

private:
    std::shared_ptr<SimCallLog> m_log;
    QList<VideoInput> m_inputs;
    QList<SimCameraSpec> m_cameras;
    bool m_enumFails = false;
    SimCaptureDevice *m_last = nullptr;
};
