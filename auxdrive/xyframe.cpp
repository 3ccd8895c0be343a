/*
 * Builds command frames, finds and checks reply frames, and maps parameter ids and device error
 * codes through two tables. Nothing here touches the port or keeps state, so it can be called from
 * several threads at once. The device class builds a frame with command, sends it, and decodes the
 * reply with the big-endian readers and statusOf.
 */
#include "auxdrive/xyframe.h"

#include <iterator>

namespace auxdrive {
namespace xyframe {

namespace {

// Columns are id, register, read width and write kind. The register serves reads and Int writes;
// Char and Relative writes go to registers fixed in XyL, so a second Char entry would need a
// change there too.
const ParamEntry kParams[] = {
    {1, 0x0010, Width::Char, WriteKind::Char},  {2, 0x0011, Width::Int, WriteKind::Int},
    {3, 0x0012, Width::Int, WriteKind::Int},    {4, 0x0013, Width::Int, WriteKind::Int},
    {5, 0x0200, Width::Int, WriteKind::Int},    {6, 0x0201, Width::Int, WriteKind::Int},
    {7, 0x0202, Width::Int, WriteKind::Int},    {8, 0x0203, Width::Int, WriteKind::Int},
    {9, 0x0204, Width::Int, WriteKind::Int},    {10, 0x0210, Width::Int, WriteKind::None},
    {11, 0x0211, Width::Int, WriteKind::Int},   {12, 0x0000, Width::None, WriteKind::Relative},
    {13, 0x0402, Width::Int, WriteKind::Int},   {14, 0x0400, Width::Char, WriteKind::None},
    {15, 0x0401, Width::Char, WriteKind::None},
};

struct ErrorRule
{
    Op op;
    uint16_t code;
    SdkResult status;
};
// The operation is part of the key because a code's status can depend on it. A pair without a row
// becomes E_FAIL.
const ErrorRule kErrorRules[] = {
    {Op::Get, 0x0100, E_INVALIDARG},     {Op::SetChar, 0x0100, E_INVALIDARG},
    {Op::SetChar, 0x0101, E_INVALIDARG}, {Op::SetInt, 0x0100, E_INVALIDARG},
    {Op::SetInt, 0x0303, E_INVALIDARG},  {Op::SetInt, 0x0304, E_INVALIDARG},
    {Op::Range, 0x0100, E_INVALIDARG},   {Op::Range, 0x0313, E_INVALIDARG},
    {Op::Reboot, 0x0001, E_INVALIDARG},  {Op::Stop, 0x0001, E_INVALIDARG},
    {Op::Stop, 0x0405, S_FALSE},         {Op::Result, 0x0001, E_INVALIDARG},
    {Op::Result, 0x0505, RPC_E_TIMEOUT},
};

} // namespace

void writeFixedBytes(uint8_t *frame, int length)
{
    // With the smallest length, 10, the trailer lands at bytes 8 and 9, right behind the length
    // byte at 7.
    if (length < kOverhead)
        return;
    frame[0] = 0xFA;
    frame[1] = 0xFB;
    frame[5] = 0xFC;
    frame[6] = 0xFD;
    frame[length - 2] = 0xFF;
    frame[length - 1] = 0xFF;
}

std::vector<uint8_t> command(uint8_t access, uint16_t reg, std::vector<uint8_t> payload)
{
    std::vector<uint8_t> frame(size_t(kOverhead) + payload.size(), 0);
    frame[2] = access;
    frame[3] = uint8_t(reg >> 8);
    frame[4] = uint8_t(reg);
    // One byte holds the payload size, so a payload must not exceed 255 bytes.
    frame[7] = uint8_t(payload.size());
    std::copy(payload.begin(), payload.end(), frame.begin() + 8);
    writeFixedBytes(frame.data(), int(frame.size()));
    return frame;
}

bool replyLooksValid(const uint8_t *reply, int length)
{
    return reply && length > 10 && reply[0] == 0xFA && reply[1] == 0xFB &&
           reply[length - 2] == 0xFF && reply[length - 1] == 0xFF;
}

uint16_t be16(const uint8_t *p)
{
    return uint16_t((p[0] << 8) | p[1]);
}

int32_t be32(const uint8_t *p)
{
    // The shifts are done unsigned, since a top byte of 0x80 or more would overflow a signed int.
    // FF FF FF FE gives -2.
    return int32_t((uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) |
                   uint32_t(p[3]));
}

void putBe32(uint8_t *p, uint32_t v)
{
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

int findFrame(const uint8_t *data, int length, int *start)
{
    // 13 bytes is the smallest frame with axis and error code, so the bound also keeps every
    // header index below inside the data.
    for (int i = *start; i + kOverhead + 3 <= length; ++i) {
        if (data[i] != 0xFA || data[i + 1] != 0xFB || data[i + 5] != 0xFC || data[i + 6] != 0xFD)
            continue;
        int total = kOverhead + data[i + 7];
        // An incomplete candidate does not end the search: stray bytes may look like a header, and
        // a whole frame may follow them.
        if (data[i + 7] < 3 || i + total > length)
            continue;
        if (data[i + total - 2] == 0xFF && data[i + total - 1] == 0xFF) {
            *start = i;
            return total;
        }
    }
    return 0;
}

const ParamEntry *paramEntry(int id)
{
    for (const ParamEntry &e : kParams)
        if (e.id == id)
            return &e;
    return nullptr;
}

uint8_t rangeParamByte(int id)
{
    const ParamEntry *e = paramEntry(id);
    // Parameter 5 sends 5, while read-only 10 and relative 12 send 0.
    return e && (e->write == WriteKind::Int || e->write == WriteKind::Char) ? uint8_t(id)
                                                                            : uint8_t(0);
}

SdkResult statusOf(Op op, uint16_t errorCode)
{
    // Zero is success for every operation and needs no row.
    if (errorCode == 0)
        return S_OK;
    for (const ErrorRule &r : kErrorRules)
        if (r.op == op && r.code == errorCode)
            return r.status;
    return E_FAIL;
}

} // namespace xyframe
} // namespace auxdrive
