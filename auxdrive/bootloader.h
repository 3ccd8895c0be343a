// The stage bootloader's firmware update (BootFrame):
//   EE EF | command | payload[n] | [sum of the payload bytes, LE32] | EF EE
// Enter bootloader, choose partition, announce the image, send it in 2048-byte
// packets with a checksum each (retried up to 20 times), verify, jump.
#ifndef AUXDRIVE_BOOTLOADER_H
#define AUXDRIVE_BOOTLOADER_H

#include <cstdint>
#include <vector>

#include "auxdrive.h"

namespace auxdrive {

class ComL;

namespace bootloader {

constexpr int kPacketSize = 2048;
constexpr int kMaxRetries = 20;

std::vector<uint8_t> frame(uint8_t command, const uint8_t *payload, int length, bool withSum);
// Packets announced for an image: one more than its whole 2048-byte blocks.
int64_t packetCount(int64_t length);
// True when the announce can carry the image (packet count within 16 bits).
bool fitsAnnounce(int64_t length);
// Progress after the packet at offset: 6 + offset * 90 / length.
int packetProgress(int64_t offset, int64_t length);

// Runs the update over the port; progress 2 per control step and one value per
// packet, -1 on a packet give-up. E_INVALIDARG for no data, an empty or an
// oversized image; E_FAIL when a step fails.
SdkResult run(ComL &port, const uint8_t *data, int64_t length, XyProgressCallback callback,
              void *context);

} // namespace bootloader
} // namespace auxdrive

#endif
