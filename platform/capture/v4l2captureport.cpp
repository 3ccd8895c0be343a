#include "platform/capture/v4l2captureport.h"

const char *const V4l2CapturePort::namePrefix = "v4l2:";

V4l2CapturePort::V4l2CapturePort(const QString &sysRoot, const QString &devRoot)
    : m_sysRoot(sysRoot), m_devRoot(devRoot)
{
}

std::optional<std::vector<VideoInput>> V4l2CapturePort::listVideoInputs()
{
    return std::vector<VideoInput>();
}

std::unique_ptr<CaptureDevice> V4l2CapturePort::openDevice(const QString &)
{
    return nullptr;
}
