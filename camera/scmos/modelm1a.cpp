/*
 * Turns gain (option 5), exposure (6) and the two flips (21, 22) into sensor registers and reads
 * them back with the inverse sums. Exposure is counted in lines, so setting and reading both need
 * the current line length from 0x300C. Results are cut to whole steps, so a value read back can be
 * slightly below the one set.
 */
#include "camera/scmos/modelm1a.h"

#include "camera/scmos/scmosbytes.h"

using namespace scmosbytes;

int32_t ModelM1A::modelRange(int option, int *min, int *max, int *def)
{
    return fixedRange(option, 500, 1000000, min, max, def);
}

int32_t ModelM1A::setFlip(int option, int value, bool withMirrorAfterFailure)
{
    int r = 0;
    int32_t hr = readReg16(0x301D, &r);
    if (hr < 0)
        return hr;
    // Keeps the two flip bits alone: option 21 owns 0x200 and option 22 owns 0x100. Shifted down
    // by 8, they become bits 1 and 0 of 0x2106.
    r &= 0x300;
    const int bit = option == 21 ? 0x200 : 0x100;
    r = value != 0 ? (r | bit) : (r & ~bit);
    hr = writeReg16(0x301D, r);
    if (hr < 0 && !withMirrorAfterFailure)
        return hr;
    const int32_t mirror = writeReg8(0x2106, r >> 8);
    return hr < 0 ? hr : mirror;
}

int32_t ModelM1A::modelSet(int option, int value)
{
    switch (option) {
    case 5: {
        // 250 gives x 1.5, coarse 1 and fine 8, so 0x2018 is written; modelGet turns it back into
        // 250.
        const double x = value / 100.0 - 1.0;
        const int c = truncInt(x);
        const int f = truncInt((x - c) * 16.0);
        return writeReg16(0x305E, 0x2000 | (c << 4) | (f & 0xF));
    }
    case 6: {
        int lineLength = 0;
        const int32_t hr = readReg16(0x300C, &lineLength);
        if (hr < 0)
            return hr;
        // With a line length of 2000, half is 1000 and a value of 10000 gives 1913 lines. A half
        // of 0 would divide by zero.
        const int half = uint16_t(lineLength) >> 1;
        if (half == 0)
            return E_FAIL;
        const int lines = std::min(truncInt(value * 191.325 / half), 0xFFFF);
        return writeReg16(0x3012, std::max(lines, 0));
    }
    case 21:
    case 22:
        return setFlip(option, value, true);
    default:
        return E_INVALIDARG;
    }
}

int32_t ModelM1A::modelGet(int option, int *value)
{
    switch (option) {
    case 5: {
        int g = 0;
        const int32_t hr = readReg16(0x305E, &g);
        if (hr < 0)
            return hr;
        setOut(value, truncInt((((g >> 4) & 7) + 1 + (g & 0xF) * 0.0625) * 100.0));
        return S_OK;
    }
    case 6: {
        int lines = 0, lineLength = 0;
        int32_t hr = readReg16(0x3012, &lines);
        if (hr < 0)
            return hr;
        hr = readReg16(0x300C, &lineLength);
        if (hr < 0)
            return hr;
        setOut(value, truncInt(double(lines) * lineLength * 0.5 / 191.325));
        return S_OK;
    }
    case 21:
    case 22:
        return readRegBit(0x301D, option == 21 ? 9 : 8, value);
    default:
        return E_INVALIDARG;
    }
}
