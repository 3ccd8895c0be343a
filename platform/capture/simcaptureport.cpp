/*
 * Keeps two lists: the inputs that enumeration reports and the camera specs that can be opened.
 * Adding a camera fills both, while a plain input enters only the first, so it is listed but opens
 * as null. Opening looks a spec up by display name and builds a device that writes to the port's
 * shared call log.
 */
#include "platform/capture/simcaptureport.h"

const char *const SimCapturePort::namePrefix = "sim:";

SimCapturePort::SimCapturePort() : m_log(std::make_shared<SimCallLog>()) {}

std::optional<std::vector<VideoInput>> SimCapturePort::listVideoInputs()
{
    // A failed enumeration gives nullopt, which callers can tell apart from an empty list of
    // inputs.
    if (m_enumFails)
        return std::nullopt;
    std::vector<VideoInput> out(m_inputs.begin(), m_inputs.end());
    return out;
}

std::unique_ptr<CaptureDevice> SimCapturePort::openDevice(const QString &displayName)
{
    // The first spec with this name wins if duplicates were added; qAsConst keeps the loop from
    // detaching the shared list.
    for (const SimCameraSpec &spec : qAsConst(m_cameras)) {
        if (spec.displayName == displayName) {
            auto device = std::make_unique<SimCaptureDevice>(spec, m_log);
            m_last = device.get();
            return device;
        }
    }
    return nullptr;
}

void SimCapturePort::addCamera(const SimCameraSpec &spec)
{
    m_cameras.append(spec);
    m_inputs.append(VideoInput{spec.displayName, spec.friendlyName});
}

void SimCapturePort::addInput(const VideoInput &input)
{
    m_inputs.append(input);
}

void SimCapturePort::removeCamera(const QString &displayName)
{
    // Walking backwards keeps the unvisited indexes valid after each removal, so duplicates of the
    // name go too. A device already open holds its own copy of the spec.
    for (int i = m_inputs.size() - 1; i >= 0; --i)
        if (m_inputs[i].displayName == displayName)
            m_inputs.removeAt(i);
    for (int i = m_cameras.size() - 1; i >= 0; --i)
        if (m_cameras[i].displayName == displayName)
            m_cameras.removeAt(i);
}

// Appends without checking for existing entries, so a second call on the same port lists these
// cameras twice.
void SimCapturePort::addProgramCameras(SimCapturePort &port, bool everyFamily)
{
    SimCameraSpec plain;
    plain.displayName = QStringLiteral("sim:usb#vid_fff0&pid_0f31&mi_00#1");
    plain.friendlyName = QStringLiteral("Sim Video Camera");
    plain.personality = SimPersonality::Plain;
    port.addCamera(plain);

    SimCameraSpec model;
    model.displayName = QStringLiteral("sim:usb#vid_fff0&pid_0f3b&mi_00#2");
    model.friendlyName = QStringLiteral("Sim sCMOS M1B");
    model.personality = SimPersonality::Model;
    model.exposureSelectorBytes = 6;
    port.addCamera(model);
    if (!everyFamily)
        return;

    SimCameraSpec f4;
    f4.displayName = QStringLiteral("sim:usb#vid_fff0&pid_0f34&mi_00#3");
    f4.friendlyName = QStringLiteral("Sim Family 4");
    f4.personality = SimPersonality::Family4;
    port.addCamera(f4);

    SimCameraSpec f5;
    f5.displayName = QStringLiteral("sim:usb#vid_fff0&pid_0f35&mi_00#4");
    f5.friendlyName = QStringLiteral("Sim Family 5");
    f5.personality = SimPersonality::Family5;
    f5.firmwareVersion = 50;
    port.addCamera(f5);

    SimCameraSpec f6;
    f6.displayName = QStringLiteral("sim:usb#vid_fff0&pid_0f36&mi_00#5");
    f6.friendlyName = QStringLiteral("Sim Family 6");
    f6.personality = SimPersonality::Family6;
    f6.firmwareVersion = 60;
    port.addCamera(f6);
}
