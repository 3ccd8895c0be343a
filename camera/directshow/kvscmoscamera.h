#pragma once

#include "camera/directshow/scmosdeviceentry.h"

#include <QObject>
#include <QString>
#include <QVector>

class KvSCMOS;

// Lists the connected video-class sCMOS cameras and makes device objects.
class KVSCMOSCAMERA : public QObject
{
    Q_OBJECT
public:
    ~KVSCMOSCAMERA() override;

    virtual QVector<ScmosDeviceEntry> enumerateDevices() = 0;
    // A new device object for the display name, owned by the caller (ended with
    // closeAndDelete), or null.
    virtual KvSCMOS *createDevice(const QString &displayName) = 0;

signals:
    void scmosHotPlug(QString name);

public slots:
    // Has no effect: device changes reach the camera list through the main window.
    virtual void onUVCCamHotplug(QVector<QString> added, QVector<QString> removed);
};
