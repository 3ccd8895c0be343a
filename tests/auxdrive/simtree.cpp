/*
 * Lays out the fake tree with real directories, small id files and symlinks, so code under test
 * can walk it like the system's own. The add calls fill only the sys side; a name can be opened
 * under dev once linkDevice has been called for it.
 */
#include "simtree.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {
void writeText(const fs::path &path, const std::string &text)
{
    std::ofstream(path) << text;
}

std::string hex4(uint16_t v)
{
    // Four digits, a newline and the terminator take 6 of the 8 bytes; 0x403 becomes "0403".
    char text[8];
    snprintf(text, sizeof text, "%04x\n", v);
    return text;
}
} // namespace

SimTree::SimTree(const std::string &root) : root_(root)
{
    fs::create_directories(devRoot());
    fs::create_directories(sysRoot() + "/class/tty");
    fs::create_directories(sysRoot() + "/devices");
}

void SimTree::addUsbTty(const std::string &name, uint16_t vid, uint16_t pid, Kind kind)
{
    // The running number gives each USB device its own folder, 1-1, then 1-2, so the id files of
    // two devices never collide.
    std::string port = "1-" + std::to_string(next_++);
    fs::path usb = fs::path(sysRoot()) / "devices" / "pci0000:00" / "usb1" / port;
    fs::path iface = usb / (port + ":1.0");
    fs::path device = kind == Kind::UsbSerial ? iface / name : iface;
    fs::create_directories(device);
    fs::create_directories(device / "tty" / name);
    writeText(usb / "idVendor", hex4(vid));
    writeText(usb / "idProduct", hex4(pid));
    fs::path entry = fs::path(sysRoot()) / "class" / "tty" / name;
    fs::create_directories(entry);
    fs::create_directory_symlink(device, entry / "device");
}

void SimTree::addPlatformTty(const std::string &name)
{
    fs::path device = fs::path(sysRoot()) / "devices" / "platform" / ("serial-" + name);
    fs::create_directories(device);
    fs::path entry = fs::path(sysRoot()) / "class" / "tty" / name;
    fs::create_directories(entry);
    fs::create_directory_symlink(device, entry / "device");
}

void SimTree::addVirtualTty(const std::string &name)
{
    fs::create_directories(fs::path(sysRoot()) / "class" / "tty" / name);
}

void SimTree::linkDevice(const std::string &name, const std::string &target)
{
    fs::path link = fs::path(devRoot()) / name;
    std::error_code ec;
    // create_symlink fails on an existing name, so the old link goes first and a name can be
    // pointed at a new target.
    fs::remove(link, ec);
    fs::create_symlink(target, link);
}
