/*
 * Reads and writes the LED controller's value in fixed six-byte frames. The constructor asks for
 * the version once, and the answer sets the LED count and the channel that is added to the command
 * codes of later reads and writes. The base class runs each exchange and calls back here to fill
 * in the frame's first and last byte and to judge the reply.
 */
#include "auxdrive/lightl.h"

#include "auxdrive/usbids.h"

#include <cstdio>

namespace auxdrive {

namespace {
constexpr int kFrameLength = 6;
constexpr uint8_t kVersion = 0xF0;
constexpr uint8_t kRead8 = 0x92;
constexpr uint8_t kRead16 = 0x96;
constexpr uint8_t kWrite8 = 0x90;
constexpr uint8_t kWrite16 = 0x94;
} // namespace

LightL::LightL(int portNum, int baudRate) : ComL(portNum, baudRate, kLightPortVariable)
{
    // Both early returns leave ledCount_ at 0, which light_Open takes as failure.
    if (!IsOpen())
        return;
    uint8_t command[kFrameLength] = {0, kVersion, 0, 0, 0, 0};
    uint8_t reply[kFrameLength] = {};
    int length = kFrameLength;
    // The version is in byte 3: a shorter reply carries none.
    if (!CmdPri(command, kFrameLength, reply, &length) || length < kFrameLength)
        return;
    int version = reply[3];
    channel_ = version == 2 ? 0 : 1;
    ledCount_ = version == 2 ? 3 : 1;
    snprintf(versionText_, sizeof versionText_, "V%d", version);
}

LightL::~LightL() = default;

void LightL::BuildFrame(uint8_t *command, int length)
{
    if (length < 2)
        return;
    command[0] = 0x88;
    command[length - 1] = 0xFF;
}

bool LightL::CheckReply(const uint8_t *reply, int length)
{
    return reply && length > 2 && reply[0] == 0x88 && reply[length - 1] == 0xFF;
}

SdkResult LightL::Get(int type, int *value)
{
    if (!IsOpen() || (type != LightValue8 && type != LightValue16))
        return E_NOTIMPL;
    // The channel is added to the code: a 16-bit read on channel 1 sends 0x97.
    uint8_t command[kFrameLength] = {
        0, uint8_t((type == LightValue8 ? kRead8 : kRead16) + channel_), 0, 0, 0, 0};
    uint8_t reply[kFrameLength] = {};
    int length = kFrameLength;
    // The value is in bytes 3 and 4: a shorter reply carries none.
    if (!CmdPri(command, kFrameLength, reply, &length) || length < kFrameLength)
        return E_NOTIMPL;
    // High byte first: bytes 01 2C give 1 * 256 + 44 = 300.
    if (value)
        *value = type == LightValue8 ? reply[4] : reply[3] * 256 + reply[4];
    return S_OK;
}

SdkResult LightL::Set(int type, int value)
{
    if (!IsOpen() || (type != LightValue8 && type != LightValue16))
        return E_NOTIMPL;
    uint8_t command[kFrameLength] = {};
    command[1] = uint8_t((type == LightValue8 ? kWrite8 : kWrite16) + channel_);
    // A 16-bit write of 300 sends 01 2C. An 8-bit write sends only the low byte, so 300 would go
    // out as 44.
    command[3] = type == LightValue8 ? 0 : uint8_t(value >> 8);
    command[4] = uint8_t(value);
    // Sent without a reply buffer: judged by the write.
    return CmdPri(command, kFrameLength, nullptr, nullptr) ? S_OK : E_NOTIMPL;
}

} // namespace auxdrive
