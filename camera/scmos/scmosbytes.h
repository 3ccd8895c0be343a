#pragma once

#include "sdkdefs.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

// Little-endian fields of the controls unit's exposure selector and the shared
// arithmetic of the model classes.
namespace scmosbytes {

// Bytes p[0..n-1] as one number, the top byte masked to topBits bits.
inline uint32_t field(const uint8_t *p, int n, int topBits = 8)
{
    uint32_t v = 0;
    for (int i = 0; i < n; ++i) {
        uint32_t b = p[i];
        if (i == n - 1)
            b &= (1u << topBits) - 1u;
        v |= b << (8 * i);
    }
    return v;
}

inline void putField(uint8_t *p, int n, uint32_t v, int topBits = 8)
{
    for (int i = 0; i < n; ++i) {
        uint32_t b = (v >> (8 * i)) & 0xFFu;
        if (i == n - 1)
            b &= (1u << topBits) - 1u;
        p[i] = uint8_t(b);
    }
}

// A floating-point result truncated toward zero into the int range.
inline int truncInt(double v)
{
    if (!(v == v))
        return 0;
    return int(std::clamp(std::trunc(v), double(INT32_MIN), double(INT32_MAX)));
}

// Exposure lines of a microsecond value: trunc(us * factor), at least one.
inline uint32_t lines(int us, double factor)
{
    const double n = std::trunc(double(us) * factor);
    if (!(n >= 1.0))
        return 1;
    return n > 4294967295.0 ? 0xFFFFFFFFu : uint32_t(n);
}

// Start and end lines of an exposure of n lines in a frame of `frame` lines (the
// 6-byte and 5-byte exposure selectors): a short exposure ends with the frame; a
// longer one starts `offset` lines in and lengthens the frame, its end held at 20
// bits.
inline void exposureWindow(uint32_t n, uint32_t frame, uint32_t offset, uint32_t *start,
                           uint32_t *end)
{
    if (n < frame - offset) {
        *start = frame - n;
        *end = frame;
    } else {
        *start = offset;
        *end = std::min<uint32_t>(n + offset, 0xFFFFF);
    }
}

inline void setOut(int *p, int v)
{
    if (p)
        *p = v;
}

// The fixed ranges of the model classes: gain 100 % to gainMax (default 100),
// exposure 100 us to exposureMax (default 10 ms); other options are rejected.
inline int32_t fixedRange(int option, int gainMax, int exposureMax, int *min, int *max, int *def)
{
    if (option != 5 && option != 6)
        return E_INVALIDARG;
    setOut(min, 100);
    setOut(max, option == 5 ? gainMax : exposureMax);
    setOut(def, option == 5 ? 100 : 10000);
    return S_OK;
}

} // namespace scmosbytes
