#pragma once

#include <QMetaType>
#include <QString>

// One listed video-class camera: the display name identifies the device when it
// is opened; the friendly name is what the camera list shows.
struct ScmosDeviceEntry
{
    QString displayName;
    QString friendlyName;
};
Q_DECLARE_METATYPE(ScmosDeviceEntry)
