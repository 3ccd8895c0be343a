#pragma once

#include <QString>

// One video-class (sCMOS) device found by the enumeration: the moniker's display name,
// which identifies the device and is its camera-list name, and its friendly name.
struct ScmosDeviceEntry
{
    QString displayName;
    QString friendlyName;
};
