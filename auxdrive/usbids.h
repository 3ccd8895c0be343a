// USB identifiers of the accessory hardware searched for by port detection:
// one vendor id shared by both devices, one product id per device kind.
#ifndef AUXDRIVE_USBIDS_H
#define AUXDRIVE_USBIDS_H

#include <cstdint>

namespace auxdrive {
constexpr uint16_t kAccessoryVendorId = 0x5A17;
constexpr uint16_t kStageProductId = 0x0E51;
constexpr uint16_t kLightProductId = 0x0E52;
} // namespace auxdrive

#endif
