// USB identifiers of the accessory hardware searched for by port detection:
// one vendor id shared by both devices, one product id per device kind; and the
// environment variables that replace the search.
#ifndef AUXDRIVE_USBIDS_H
#define AUXDRIVE_USBIDS_H

#include <cstdint>

namespace auxdrive {
constexpr uint16_t kAccessoryVendorId = 0x5A17;
constexpr uint16_t kStageProductId = 0x0E51;
constexpr uint16_t kLightProductId = 0x0E52;
// Environment variables that name a device path in place of the search (for a
// simulated device on a pseudo-terminal).
constexpr const char *kStagePortVariable = "AUXDRIVE_STAGE_PORT";
constexpr const char *kLightPortVariable = "AUXDRIVE_LIGHT_PORT";
} // namespace auxdrive

#endif
