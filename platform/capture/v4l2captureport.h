#pragma once

#include "platform/capture/captureport.h"

#include <QString>

// The system's video-class cameras through V4L2: every capture node under /dev
// (its sysfs tree under /sys/class/video4linux) is one video input, named with
// the USB vendor and product ids of the device it belongs to.
class V4l2CapturePort : public CapturePort
{
public:
    // Display names of V4L2 devices start with this text.
    static const char *const namePrefix;

    // sysRoot and devRoot: the sysfs and /dev roots (tests give fake trees).
    explicit V4l2CapturePort(const QString &sysRoot = QStringLiteral("/sys"),
                             const QString &devRoot = QStringLiteral("/dev"));

    std::optional<std::vector<VideoInput>> listVideoInputs() override;
    std::unique_ptr<CaptureDevice> openDevice(const QString &displayName) override;

private:
    QString m_sysRoot;
    QString m_devRoot;
};
