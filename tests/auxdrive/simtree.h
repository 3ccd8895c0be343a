// A fake /dev and /sys tree in a temporary folder for port detection and
// opening: tty class entries whose device links lead to USB devices with
// idVendor and idProduct, and /dev entries that point at simulator ptys.
#ifndef TESTS_AUXDRIVE_SIMTREE_H
#define TESTS_AUXDRIVE_SIMTREE_H

#include <cstdint>
#include <string>

class SimTree
{
public:
    explicit SimTree(const std::string &root);

    std::string devRoot() const { return root_ + "/dev"; }
    std::string sysRoot() const { return root_ + "/sys"; }

    enum class Kind
    {
        UsbSerial,
        Acm
    };
    // A tty of a USB device: ttyUSB entries sit two levels below the USB
    // device (port, interface), ttyACM entries one level (interface).
    // Ids are written as sysfs does, four lower-case hex digits.
    void addUsbTty(const std::string &name, uint16_t vid, uint16_t pid, Kind kind);
    // A tty with a device that is not on USB, and one without a device link.
    void addPlatformTty(const std::string &name);
    void addVirtualTty(const std::string &name);
    // <dev>/<name> pointing at target (a simulator's slave path).
    void linkDevice(const std::string &name, const std::string &target);

private:
    std::string root_;
    int next_ = 1;
};

#endif
