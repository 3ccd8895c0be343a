#pragma once

#include <QByteArray>
#include <QObject>

class QSocketNotifier;

// Tells when a device of a kind that may carry a camera (USB devices, video
// devices, serial ports) arrives or leaves. On Linux it listens to the udev
// monitor on the GUI thread's event loop; every batch of events read at once
// gives one devicesChanged. Without udev support it never fires.
class DeviceNotifier : public QObject
{
    Q_OBJECT
public:
    explicit DeviceNotifier(QObject *parent = nullptr);
    ~DeviceNotifier() override;

    // True when the monitor is listening.
    bool isListening() const { return m_monitor != nullptr; }

    // Whether a udev event of this subsystem and action counts as a device change.
    static bool isDeviceChange(const QByteArray &subsystem, const QByteArray &action);

signals:
    void devicesChanged();

private:
    void readEvents();

    struct udev *m_udev = nullptr;
    struct udev_monitor *m_monitor = nullptr;
    QSocketNotifier *m_notifier = nullptr;
};
