/*
 * Listens to a udev monitor's socket through a QSocketNotifier and turns a burst of device events
 * into one signal. The constructor builds context, monitor and notifier in that order, and a
 * failure on the way leaves the later ones null. When the socket becomes readable, readEvents
 * empties it and isDeviceChange decides whether the burst is worth a signal.
 */
#include "platform/os/devicenotifier.h"

#include <QSocketNotifier>

#ifdef OSTREL_HAVE_UDEV
#include <libudev.h>
#endif

namespace {
// The subsystems whose devices may be cameras or their accessories.
const char *const watchedSubsystems[] = {"usb", "video4linux", "tty"};
} // namespace

bool DeviceNotifier::isDeviceChange(const QByteArray &subsystem, const QByteArray &action)
{
    bool watched = false;
    for (const char *s : watchedSubsystems)
        watched = watched || subsystem == s;
    return watched && (action == "add" || action == "remove");
}

DeviceNotifier::DeviceNotifier(QObject *parent) : QObject(parent)
{
#ifdef OSTREL_HAVE_UDEV
    m_udev = udev_new();
    if (!m_udev)
        return;
    // The "udev" source delivers events once the udev daemon has run its rules, not straight from
    // the kernel.
    m_monitor = udev_monitor_new_from_netlink(m_udev, "udev");
    if (!m_monitor)
        return;
    for (const char *s : watchedSubsystems)
        udev_monitor_filter_add_match_subsystem_devtype(m_monitor, s, nullptr);
    if (udev_monitor_enable_receiving(m_monitor) < 0) {
        // Clearing the pointer keeps isListening() false and stops the destructor from dropping
        // the monitor twice.
        udev_monitor_unref(m_monitor);
        m_monitor = nullptr;
        return;
    }
    const int fd = udev_monitor_get_fd(m_monitor);
    m_notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &DeviceNotifier::readEvents);
#endif
}

DeviceNotifier::~DeviceNotifier()
{
#ifdef OSTREL_HAVE_UDEV
    // The notifier watches the monitor's descriptor, so it goes before the unref that closes it.
    delete m_notifier;
    if (m_monitor)
        udev_monitor_unref(m_monitor);
    if (m_udev)
        udev_unref(m_udev);
#endif
}

void DeviceNotifier::readEvents()
{
#ifdef OSTREL_HAVE_UDEV
    // The monitor's socket does not block: read everything that is there.
    bool changed = false;
    while (udev_device *device = udev_monitor_receive_device(m_monitor)) {
        const char *subsystem = udev_device_get_subsystem(device);
        const char *action = udev_device_get_action(device);
        changed = changed || isDeviceChange(subsystem, action);
        udev_device_unref(device);
    }
    if (changed)
        emit devicesChanged();
#endif
}
