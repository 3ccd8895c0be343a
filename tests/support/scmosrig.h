#pragma once

#include "camera/directshow/kvscmoscamerawin.h"
#include "camera/directshow/kvscmoswin.h"
#include "camera/directshow/scmosidtables.h"
#include "platform/capture/simcaptureport.h"

#include <memory>

// Simulated video-class cameras for tests: a port of one camera per personality,
// named with identifiers of the placeholder tables, and an enumerator over it.
struct ScmosRig
{
    std::shared_ptr<SimCapturePort> port = std::make_shared<SimCapturePort>();
    ScmosIdTables tables = ScmosIdTables::placeholders();
    std::unique_ptr<KVSCMOSCAMERAWIN> enumerator;

    // Product ids of the placeholder tables: plain 3, families 4 to 6, models.
    static uint16_t productFor(SimPersonality p)
    {
        switch (p) {
        case SimPersonality::Plain:
            return 0x0f31;
        case SimPersonality::Model:
            return 0x0f3b; // M1B
        case SimPersonality::Family4:
            return 0x0f34;
        case SimPersonality::Family5:
            return 0x0f35;
        case SimPersonality::Family6:
            return 0x0f36;
        }
        return 0;
    }
    static QString nameFor(uint16_t product, int n = 1)
    {
        return QStringLiteral("sim:usb#%1&mi_00#%2")
            .arg(ScmosIdTables::identifier(0xfff0, product))
            .arg(n);
    }
    static SimCameraSpec spec(SimPersonality p, uint16_t product = 0)
    {
        SimCameraSpec s;
        s.personality = p;
        s.displayName = nameFor(product ? product : productFor(p));
        s.friendlyName = QStringLiteral("Cam %1").arg(int(p));
        s.framesPerSecond = 30;
        return s;
    }

    ScmosRig() { enumerator = std::make_unique<KVSCMOSCAMERAWIN>(port, tables); }

    // A device built from this camera description, opened; the log emptied after the open.
    KVSCMOSWIN *openDevice(const SimCameraSpec &s, bool takeLog = true)
    {
        port->addCamera(s);
        auto *dev = static_cast<KVSCMOSWIN *>(enumerator->createDevice(s.displayName));
        if (dev && !dev->open()) {
            dev->closeAndDelete();
            dev = nullptr;
        }
        if (takeLog)
            port->log()->take();
        return dev;
    }
    SimCaptureDevice *sim() const { return port->lastDevice(); }
    QStringList take() { return port->log()->take(); }
};
