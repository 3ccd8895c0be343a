// Port detection: an override from the environment, else the first tty (in name order) whose USB
// device carries the given vendor and product id. Walks <sys>/class/tty/*/device up to the folder
// that holds idVendor and idProduct and compares the ids as numbers.
#ifndef AUXDRIVE_PORTDETECT_H
#define AUXDRIVE_PORTDETECT_H

#include <cstdint>
#include <string>

namespace auxdrive {

// Port number of the first matching device under the configured sysfs root, or -1.
// When overrideVariable names a set environment variable, the device path it holds
// stands in for the search (a simulator on a pseudo-terminal has no USB ids): the
// port number is then the number the path ends with, or -1 when it ends with none.
int DetectPortNum(uint16_t vendorId, uint16_t productId, const char *overrideVariable = nullptr);
// The path named by the environment variable, empty when it is unset or empty.
std::string portOverride(const char *variable);
// The number a path ends with ("/dev/pts/5" gives 5), or -1.
int portNumberFromPath(const std::string &path);
// The same under a given sysfs root.
int detectPortIn(const std::string &sysRoot, uint16_t vendorId, uint16_t productId);
// Port number of a tty name ("ttyUSB7" and "ttyACM7" give 7), or -1.
int portNumberFromTtyName(const std::string &name);

} // namespace auxdrive

#endif
