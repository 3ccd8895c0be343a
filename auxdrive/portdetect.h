// Port detection: the first tty (in name order) whose USB device carries the
// given vendor and product id. Walks <sys>/class/tty/*/device up to the folder
// that holds idVendor and idProduct and compares the ids as numbers.
#ifndef AUXDRIVE_PORTDETECT_H
#define AUXDRIVE_PORTDETECT_H

#include <cstdint>
#include <string>

namespace auxdrive {

// Port number of the first matching device under the configured sysfs root, or -1.
int DetectPortNum(uint16_t vendorId, uint16_t productId);
// The same under a given sysfs root.
int detectPortIn(const std::string &sysRoot, uint16_t vendorId, uint16_t productId);
// Port number of a tty name ("ttyUSB7" and "ttyACM7" give 7), or -1.
int portNumberFromTtyName(const std::string &name);

} // namespace auxdrive

#endif
