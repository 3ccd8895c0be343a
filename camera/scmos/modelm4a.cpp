/*
 * Sets and reads the sensor's gain, exposure and one flip. Gain is stored as 2048 times one minus
 * 100 over the value, exposure as the distance between two line positions. Option 22 falls to the
 * default and gives E_INVALIDARG.
 */
#include "camera/scmos/modelm4a.h"

#include "camera/scmos/scmosbytes.h"

using namespace scmosbytes;

int32_t ModelM4A::modelSet(int option, int value)
{
    switch (option) {
    case 5:
        // Guards the division below. 200 gives code 1024, which modelGet turns back into 200.
        if (value <= 0)
            return E_INVALIDARG;
        return writeSplitReg(0x300A, 0x300B, truncInt((1.0 - 100.0 / value) * 2048.0), 7);
    case 6: {
        uint32_t a, c;
        exposureWindow(lines(value, 36.0 / 264.0), 4550, 12, &a, &c);
        // The first position takes two bytes and the second three; modelGet must split the block
        // alike.
        uint8_t d[5];
        putField(d, 2, a);
        putField(d + 2, 3, c, 4);
        return controlSet(13, d, 5);
    }
    case 21:
        return changeRegBits(0x301A, 3, 1, value != 0);
    default:
        return E_INVALIDARG;
    }
}

int32_t ModelM4A::modelGet(int option, int *value)
{
    switch (option) {
    case 5: {
        int g = 0;
        const int32_t hr = readSplitReg(0x300A, 0x300B, &g);
        if (hr < 0)
            return hr;
        if (g >= 2048)
            return E_FAIL; // no gain divides by zero or below
        setOut(value, 204800 / (2048 - g));
        return S_OK;
    }
    case 6: {
        uint8_t d[5] = {};
        controlGet(13, d, 5);
        const uint32_t a = field(d, 2), c = field(d + 2, 3, 4);
        // A distance of 1200 lines gives 8800.
        setOut(value, truncInt(double(uint32_t(c - a)) * 264.0 / 36.0));
        return S_OK;
    }
    case 21:
        return readRegBit(0x301A, 0, value);
    default:
        return E_INVALIDARG;
    }
}
