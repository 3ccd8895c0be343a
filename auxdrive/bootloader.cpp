/*
 * Drives a firmware update as a strict sequence of framed commands, each of which must be
 * acknowledged before the next is sent. run takes the image from entry through the announce, the
 * data packets, the verification and the jump; frame builds the bytes and exchange sends them and
 * judges the reply. A failed control step ends the update at once, while a failed data packet is
 * resent. No state is kept between calls, so a new attempt starts again from the enter command.
 */
#include "auxdrive/bootloader.h"

#include <algorithm>

#include "auxdrive/auxlog.h"
#include "auxdrive/coml.h"

namespace auxdrive {
namespace bootloader {

namespace {

constexpr uint8_t kEnter = 0xF2;
constexpr uint8_t kPartition = 0xE1;
constexpr uint8_t kAnnounce = 0xE0;
constexpr uint8_t kPacket = 0xE6;
constexpr uint8_t kVerify = 0xE7;
constexpr uint8_t kJump = 0xE3;
constexpr char kTag[] = "Update";

void report(XyProgressCallback callback, void *context, int value)
{
    if (callback)
        callback(context, value, 0);
}

// The step succeeded when the reply's byte 2 is '.'.
bool exchange(ComL &port, const std::vector<uint8_t> &command)
{
    // Transfer replaces length with the number of bytes received. A short reply also counts as a
    // successful transfer, so the length must be tested before byte 2 is read.
    uint8_t reply[5] = {};
    int length = int(sizeof reply);
    return port.Transfer(command.data(), int(command.size()), reply, &length) && length >= 3 &&
           reply[2] == 0x2E;
}

bool control(ComL &port, uint8_t command)
{
    return exchange(port, frame(command, nullptr, 0, false));
}

} // namespace

// A control frame without payload or sum is 5 bytes, for example EE EF F2 EF EE. A full data
// packet is 3 + 2048 + 4 + 2 = 2057 bytes. A null payload forces the length to 0.
std::vector<uint8_t> frame(uint8_t command, const uint8_t *payload, int length, bool withSum)
{
    if (!payload)
        length = 0;
    std::vector<uint8_t> f(size_t(3 + length + (withSum ? 4 : 0) + 2), 0);
    f[0] = 0xEE;
    f[1] = 0xEF;
    f[2] = command;
    uint32_t sum = 0;
    for (int i = 0; i < length; ++i) {
        f[size_t(3 + i)] = payload[i];
        sum += payload[i];
    }
    size_t at = size_t(3 + length);
    if (withSum)
        for (int i = 0; i < 4; ++i)
            f[at++] = uint8_t(sum >> (8 * i));
    f[at++] = 0xEF;
    f[at] = 0xEE;
    return f;
}

// Lengths 1 to 2047 give 1, 2048 gives 2 and 4096 gives 3; the extra one is added at exact
// multiples too.
int64_t packetCount(int64_t length)
{
    return (length >> 11) + 1;
}

// The largest length accepted is 65535 * 2048 - 1 = 134215679 bytes, which also fits the 32-bit
// size field.
bool fitsAnnounce(int64_t length)
{
    return length >= 1 && packetCount(length) <= 0xFFFF;
}

// Based on the packet's start, so the result stays below 96. For 10000 bytes the five packets
// report 6, 24, 42, 61 and 79. The length must not be zero.
int packetProgress(int64_t offset, int64_t length)
{
    return int(6 + offset * 90 / length);
}

SdkResult run(ComL &port, const uint8_t *data, int64_t length, XyProgressCallback callback,
              void *context)
{
    // Refused before anything is sent, so the device is still untouched. The same limits keep the
    // narrowing casts of size and count below lossless.
    if (!data || length < 1 || !fitsAnnounce(length))
        return E_INVALIDARG;
    LogPrint("%s", kTag);

    if (!control(port, kEnter)) {
        LogPrint("%s: init bootloader failed", kTag);
        return E_FAIL;
    }
    report(callback, context, 2);
    if (!control(port, kPartition)) {
        LogPrint("%s: set partition failed, 0x%x", kTag, unsigned(kPartition));
        return E_FAIL;
    }
    report(callback, context, 2);
    uint32_t size = uint32_t(length);
    uint16_t count = uint16_t(packetCount(length));
    const uint8_t announce[6] = {uint8_t(size),       uint8_t(size >> 8), uint8_t(size >> 16),
                                 uint8_t(size >> 24), uint8_t(count),     uint8_t(count >> 8)};
    if (!exchange(port, frame(kAnnounce, announce, 6, false))) {
        LogPrint("%s: check failed", kTag);
        return E_FAIL;
    }
    LogPrint("%s: check ok, packnum = %d", kTag, int(count));
    report(callback, context, 2);

    // The last packet carries only the remainder and is not padded: 5000 bytes go out as 2048,
    // 2048 and 904.
    for (int64_t offset = 0; offset < length; offset += kPacketSize) {
        int packet = int(std::min<int64_t>(kPacketSize, length - offset));
        LogPrint("%s: write, %lld, length = %d", kTag, (long long)offset, packet);
        std::vector<uint8_t> f = frame(kPacket, data + offset, packet, true);
        int retries = 0;
        // The same frame is sent up to 21 times, once plus 20 retries. The counter restarts for
        // each packet.
        while (!exchange(port, f)) {
            if (++retries > kMaxRetries) {
                LogPrint("%s: write failed, give up", kTag);
                report(callback, context, -1);
                return E_FAIL;
            }
            LogPrint("%s: write failed, retry, k = %d", kTag, retries);
        }
        LogPrint("%s: write ok, k = %d", kTag, retries);
        report(callback, context, packetProgress(offset, length));
    }

    if (!control(port, kVerify)) {
        LogPrint("%s: check failed", kTag);
        return E_FAIL;
    }
    LogPrint("%s: check ok", kTag);
    report(callback, context, 2);
    if (!control(port, kJump)) {
        LogPrint("%s: set jump address failed", kTag);
        return E_FAIL;
    }
    LogPrint("%s: set jump address ok", kTag);
    LogPrint("%s: end", kTag);
    report(callback, context, 2);
    return S_OK;
}

} // namespace bootloader
} // namespace auxdrive
