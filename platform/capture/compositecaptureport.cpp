/*
 * Merges several capture ports by asking them in the order they were added. That order also
 * decides which port opens a name known to more than one.
 */
#include "platform/capture/compositecaptureport.h"

void CompositeCapturePort::addPort(std::shared_ptr<CapturePort> port)
{
    if (port)
        m_ports.push_back(std::move(port));
}

std::optional<std::vector<VideoInput>> CompositeCapturePort::listVideoInputs()
{
    std::optional<std::vector<VideoInput>> all;
    for (const auto &port : m_ports) {
        auto inputs = port->listVideoInputs();
        if (!inputs)
            continue;
        // The list is created by the first port that answers, so an empty list means no inputs,
        // while no list means no port could enumerate.
        if (!all)
            all.emplace();
        all->insert(all->end(), inputs->begin(), inputs->end());
    }
    return all;
}

std::unique_ptr<CaptureDevice> CompositeCapturePort::openDevice(const QString &displayName)
{
    for (const auto &port : m_ports)
        if (auto device = port->openDevice(displayName))
            return device;
    return nullptr;
}
