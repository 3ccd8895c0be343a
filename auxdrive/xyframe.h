// The stage's register protocol (XyFrame), as pure functions and tables:
//   FA FB | access | reg-hi reg-lo | FC FD | n | payload[n] | FF FF
// Multi-byte numbers are big-endian. Replies have the same layout: byte 8 the
// axis, bytes 9-10 the device error code, data from byte 11.
#ifndef AUXDRIVE_XYFRAME_H
#define AUXDRIVE_XYFRAME_H

#include <cstdint>
#include <vector>

#include "auxdrive.h"

namespace auxdrive {
namespace xyframe {

constexpr uint8_t kQuery = 0xFF;
constexpr uint8_t kWrite = 0x00;
constexpr int kOverhead = 10; // frame bytes around the payload

// Registers of the commands.
constexpr uint16_t kRegVersion = 0x0000;
constexpr uint16_t kRegReset = 0x0000;
constexpr uint16_t kRegSubdivision = 0x0010;
constexpr uint16_t kRegRange = 0x0213;
constexpr uint16_t kRegReboot = 0x01FF;
constexpr uint16_t kRegHome = 0x0400;
constexpr uint16_t kRegRelativeMove = 0x0401;
constexpr uint16_t kRegStop = 0x0410;

// A zeroed command with access, register and payload filled in and the fixed
// bytes written; its size is 10 + payload size.
std::vector<uint8_t> command(uint8_t access, uint16_t reg, std::vector<uint8_t> payload);
// Writes the fixed header and trailer bytes into a command of that length.
void writeFixedBytes(uint8_t *frame, int length);
// More than 10 bytes, FA FB at the start and FF FF as the last two received bytes.
bool replyLooksValid(const uint8_t *reply, int length);

uint16_t be16(const uint8_t *p);
int32_t be32(const uint8_t *p);
void putBe32(uint8_t *p, uint32_t v);

// First complete frame (FA FB ... FF FF with its length byte, at least axis and
// error code) at or after *start; returns its length and moves *start to it, 0 when none.
int findFrame(const uint8_t *data, int length, int *start);

// How a parameter id is read and written.
enum class Width
{
    None,
    Char,
    Int
};
enum class WriteKind
{
    None,
    Char,
    Int,
    Relative
};
struct ParamEntry
{
    int id;
    uint16_t reg;
    Width read;
    WriteKind write;
};
// The entry of a parameter id; ids without one answer E_NOTIMPL.
const ParamEntry *paramEntry(int id);
// Parameter byte of a range query: the id when it has a range, else 0.
uint8_t rangeParamByte(int id);

// Device error code to status, per operation.
enum class Op
{
    Get,
    SetChar,
    SetInt,
    Range,
    Reboot,
    Stop,
    Result
};
SdkResult statusOf(Op op, uint16_t errorCode);

} // namespace xyframe
} // namespace auxdrive

#endif
