/*
 * Lists known cameras from a capture port and opens them as KVSCMOSWIN devices. The default port
 * joins simulated cameras with V4L2 devices. instance prefers an installed enumerator and
 * otherwise builds its own once, so callers need not know which one serves them.
 */
#include "camera/directshow/kvscmoscamerawin.h"

#include "base/appglobals.h"
#include "camera/directshow/kvscmoswin.h"
#include "platform/capture/compositecaptureport.h"
#include "platform/capture/simcaptureport.h"
#include "platform/capture/v4l2captureport.h"

namespace {

// Not owned: whoever installs an enumerator must install null or another one before deleting it.
KVSCMOSCAMERAWIN *installed = nullptr;

std::shared_ptr<CapturePort> programPort()
{
    auto port = std::make_shared<CompositeCapturePort>();
    // An unset variable gives an empty string, which keeps the simulated cameras but not the full
    // set; "0" turns them off just as "off" does.
    const QString sims = qEnvironmentVariable("OSTREL_SIM_VIDEO").trimmed().toLower();
    if (sims != QLatin1String("off") && sims != QLatin1String("0")) {
        auto sim = std::make_shared<SimCapturePort>();
        SimCapturePort::addProgramCameras(*sim, sims == QLatin1String("all"));
        port->addPort(sim);
    }
    port->addPort(std::make_shared<V4l2CapturePort>());
    return port;
}

} // namespace

KVSCMOSCAMERAWIN::KVSCMOSCAMERAWIN(std::shared_ptr<CapturePort> port, const ScmosIdTables &tables)
    : m_port(std::move(port)), m_tables(tables)
{
}

KVSCMOSCAMERAWIN::~KVSCMOSCAMERAWIN() = default;

QVector<ScmosDeviceEntry> KVSCMOSCAMERAWIN::enumerateDevices()
{
    QVector<ScmosDeviceEntry> entries;
    if (!m_port)
        return entries;
    const auto inputs = m_port->listVideoInputs();
    if (!inputs)
        return entries;
    for (const VideoInput &input : *inputs) {
        if (input.displayName.isEmpty() ||
            input.displayName.startsWith(QLatin1String("@device:sw:")))
            continue;
        if (!input.friendlyName)
            continue;
        ScmosDeviceEntry entry{input.displayName, *input.friendlyName};
        if (!m_tables.isKnownCamera(entry.displayName))
            continue;
        // The first match wins. The emptiness and size tests matter because every display name
        // contains an empty string, and because family5 may hold fewer than two identifiers.
        if (!m_tables.family4.isEmpty() && entry.displayName.contains(m_tables.family4))
            entry.friendlyName = QString::fromUtf8(dshowModelNameP());
        else if (m_tables.family5.size() > 0 && entry.displayName.contains(m_tables.family5[0]))
            entry.friendlyName = QString::fromUtf8(dshowModelNameB());
        else if (m_tables.family5.size() > 1 && entry.displayName.contains(m_tables.family5[1]))
            entry.friendlyName = QString::fromUtf8(dshowModelNameA());
        entries.append(entry);
    }
    return entries;
}

KvSCMOS *KVSCMOSCAMERAWIN::createDevice(const QString &displayName)
{
    if (!m_port)
        return nullptr;
    std::unique_ptr<CaptureDevice> device = m_port->openDevice(displayName);
    if (!device)
        return nullptr;
    // The new object takes over the opened capture device and gets its own reference to or copy of
    // nothing else it must free.
    return new KVSCMOSWIN(displayName, std::move(device), m_tables);
}

KVSCMOSCAMERAWIN *KVSCMOSCAMERAWIN::instance()
{
    if (installed)
        return installed;
    // Stays alive while another enumerator is installed, so installing null brings this same
    // object back if it was already made.
    static KVSCMOSCAMERAWIN *program = nullptr;
    if (!program)
        program = new KVSCMOSCAMERAWIN(programPort(), ScmosIdTables::program());
    return program;
}

void KVSCMOSCAMERAWIN::setInstance(KVSCMOSCAMERAWIN *enumerator)
{
    installed = enumerator;
}
