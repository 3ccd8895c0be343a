/*
 * Turns a vendor and product id into a port number. An override path from the environment is taken
 * first and ends the matter; otherwise the tty entries are sorted, each is followed to its USB
 * device folder, and the ids found there are compared. The number comes from the end of the
 * override path or from the tty's name. Failures along the way appear as an empty string, false or
 * -1.
 */
#include "auxdrive/portdetect.h"

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <limits.h>
#include <sys/stat.h>
#include <vector>

#include "auxdrive/auxconfig.h"

namespace auxdrive {

namespace {

bool readHexId(const std::string &path, unsigned *value)
{
    std::ifstream in(path);
    std::string text;
    // Reading a word drops the newline that ends the file. At most four hex digits are taken, so
    // the value fits 16 bits.
    if (!in || !(in >> text) || text.empty() || text.size() > 4)
        return false;
    char *end = nullptr;
    unsigned long v = strtoul(text.c_str(), &end, 16);
    // Text with anything left after the hex digits is refused.
    if (!end || *end != 0)
        return false;
    *value = unsigned(v);
    return true;
}

bool isFile(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// An empty result means the path could not be resolved; callers test for that.
std::string canonical(const std::string &path)
{
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) ? std::string(resolved) : std::string();
}

// The USB device folder above a tty's device: one level up for ttyACM (the
// interface), two for ttyUSB (port, interface), found by its id files.
bool usbIdsOf(const std::string &ttyEntry, const std::string &devicesRoot, unsigned *vid,
              unsigned *pid)
{
    std::string dir = canonical(ttyEntry + "/device");
    for (int level = 0; !dir.empty() && level < 8; ++level) {
        // The walk must stay strictly below the devices root. Both paths are canonical, so
        // comparing their text is enough to stop the climb there.
        if (dir.size() <= devicesRoot.size() ||
            dir.compare(0, devicesRoot.size(), devicesRoot) != 0)
            return false;
        if (isFile(dir + "/idVendor") && isFile(dir + "/idProduct"))
            return readHexId(dir + "/idVendor", vid) && readHexId(dir + "/idProduct", pid);
        // Drops the last path component to move one folder up.
        dir.resize(dir.find_last_of('/'));
    }
    return false;
}

} // namespace

int portNumberFromTtyName(const std::string &name)
{
    for (const char *prefix : {"ttyUSB", "ttyACM"}) {
        std::string p(prefix);
        if (name.size() <= p.size() || name.compare(0, p.size(), p) != 0)
            continue;
        std::string digits = name.substr(p.size());
        // Six digits always fit an int, so atoi cannot overflow.
        if (digits.size() > 6 ||
            !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return -1;
        return std::atoi(digits.c_str());
    }
    return -1;
}

int detectPortIn(const std::string &sysRoot, uint16_t vendorId, uint16_t productId)
{
    std::string classDir = sysRoot + "/class/tty";
    DIR *dir = opendir(classDir.c_str());
    if (!dir)
        return -1;
    std::vector<std::string> names;
    while (struct dirent *e = readdir(dir))
        if (e->d_name[0] != '.')
            names.emplace_back(e->d_name);
    closedir(dir);
    // readdir promises no order, so sorting makes the choice repeatable. The order is that of
    // text: ttyUSB10 comes before ttyUSB2.
    std::sort(names.begin(), names.end());
    std::string devicesRoot = canonical(sysRoot + "/devices");
    if (devicesRoot.empty())
        return -1;
    for (const std::string &name : names) {
        unsigned vid = 0, pid = 0;
        if (!usbIdsOf(classDir + "/" + name, devicesRoot, &vid, &pid))
            continue;
        // A matching device whose tty has some other kind of name gives -1, and later entries are
        // not tried.
        if (vid == vendorId && pid == productId)
            return portNumberFromTtyName(name); // the walk ends at the first match
    }
    return -1;
}

std::string portOverride(const char *variable)
{
    const char *value = variable ? std::getenv(variable) : nullptr;
    return value ? std::string(value) : std::string();
}

int portNumberFromPath(const std::string &path)
{
    size_t end = path.size();
    size_t begin = end;
    // Steps back over the trailing digits: "/dev/ttyUSB12" leaves begin at the 1 and gives 12.
    while (begin > 0 && path[begin - 1] >= '0' && path[begin - 1] <= '9')
        --begin;
    if (begin == end || end - begin > 6)
        return -1;
    return std::atoi(path.c_str() + begin);
}

int DetectPortNum(uint16_t vendorId, uint16_t productId, const char *overrideVariable)
{
    const std::string named = portOverride(overrideVariable);
    if (!named.empty())
        return portNumberFromPath(named);
    return detectPortIn(auxConfig().sysRoot, vendorId, productId);
}

} // namespace auxdrive
