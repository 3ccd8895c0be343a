/*
 * Sets and reads the sensor's gain, exposure and flips. Gain is a divider code spread over two
 * registers, exposure goes through the shared frame helpers, and setting a flip changes 0x101 and
 * then 0x2106.
 */
#include "camera/scmos/modelm6a.h"

#include "camera/scmos/scmosbytes.h"

using namespace scmosbytes;

int32_t ModelM6A::modelSet(int option, int value)
{
    switch (option) {
    case 5:
        // Guards the division below. 400 gives code 768, which modelGet turns back as 102400 /
        // 256.
        if (value <= 0)
            return E_INVALIDARG;
        return writeSplitReg(0x205, 0x204, truncInt((1.0 - 100.0 / value) * 1024.0), 3);
    case 6:
        return setFrameExposure(value, 840.0 / 13500.0, 3100, 22);
    case 21:
    case 22: {
        // Both registers are read before either is written, so a failed read leaves the flips as
        // they were.
        int r = 0, s = 0;
        int32_t hr = readReg16(0x101, &r);
        if (hr < 0)
            return hr;
        hr = readReg8(0x2106, &s);
        if (hr < 0)
            return hr;
        r &= 3;
        const bool on = value != 0;
        if (option == 21) {
            r = on ? (r | 2) : (r & ~2);
            s = on ? (s | 2) : (s & 1);
        } else {
            r = on ? (r | 1) : (r & ~1);
            // Bit 0 of 0x2106 runs opposite to bit 0 of 0x101: it is cleared when this flip is on
            // and set when it is off.
            s = on ? (s & 2) : (s | 1);
        }
        hr = writeReg16(0x101, r);
        if (hr < 0)
            return hr;
        return writeReg8(0x2106, s);
    }
    default:
        return E_INVALIDARG;
    }
}

int32_t ModelM6A::modelGet(int option, int *value)
{
    switch (option) {
    case 5: {
        int g = 0;
        const int32_t hr = readSplitReg(0x205, 0x204, &g);
        if (hr < 0)
            return hr;
        // A code of 1024 would divide by zero below, and a higher one would give a negative gain.
        if (g >= 1024)
            return E_FAIL;
        setOut(value, 102400 / (1024 - g));
        return S_OK;
    }
    case 6:
        return getFrameExposure(value, 13500.0, 840.0);
    case 21:
    case 22:
        return readRegBit(0x101, option == 21 ? 9 : 8, value);
    default:
        return E_INVALIDARG;
    }
}
