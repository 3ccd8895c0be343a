#pragma once

#include "camera/directshow/kvscmoscamera.h"
#include "camera/directshow/scmosidtables.h"

#include <memory>

class CapturePort;

// The video-class enumerator over a capture port. It keeps nothing between calls
// but its port and identifier tables. The program has one (instance), made on
// first use and kept for the program's life.
//
// Enumeration: every video input of the port whose display name does not start
// with "@device:sw:", whose friendly name can be read and which the known-camera
// table names, in the port's order; the family-4 and family-5 devices are listed
// under their model display names.
class KVSCMOSCAMERAWIN : public KVSCMOSCAMERA
{
    Q_OBJECT
public:
    KVSCMOSCAMERAWIN(std::shared_ptr<CapturePort> port, const ScmosIdTables &tables);
    ~KVSCMOSCAMERAWIN() override;

    QVector<ScmosDeviceEntry> enumerateDevices() override;
    KvSCMOS *createDevice(const QString &displayName) override;

    const ScmosIdTables &tables() const { return m_tables; }
    CapturePort *port() const { return m_port.get(); }

    // The program's enumerator: the simulated video-class cameras (unless the
    // environment variable OSTREL_SIM_VIDEO is "off"; "all" lists one of every
    // family) followed by the system's video devices.
    static KVSCMOSCAMERAWIN *instance();
    // Replaces the program's enumerator (tests; null: the next instance() makes the
    // program's again). The caller keeps ownership of what it installs.
    static void setInstance(KVSCMOSCAMERAWIN *enumerator);

private:
    std::shared_ptr<CapturePort> m_port;
    ScmosIdTables m_tables;
};
