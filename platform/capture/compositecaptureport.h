#pragma once

#include "platform/capture/captureport.h"

#include <memory>
#include <vector>

// Several capture ports as one: their inputs listed in port order, a display name
// opened by the first port that knows it. Fails to enumerate only when every port
// does.
class CompositeCapturePort : public CapturePort
{
public:
    void addPort(std::shared_ptr<CapturePort> port);

    std::optional<std::vector<VideoInput>> listVideoInputs() override;
    std::unique_ptr<CaptureDevice> openDevice(const QString &displayName) override;

private:
    std::vector<std::shared_ptr<CapturePort>> m_ports;
};
