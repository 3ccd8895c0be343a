/*
 * Sets and reads the sensor's gain, exposure and flips. Gain is a logarithm in steps of 0.3 dB,
 * and exposure is worked out from two line positions packed into one control block.
 */
#include "camera/scmos/modelm3a.h"

#include "camera/scmos/scmosbytes.h"

using namespace scmosbytes;

int32_t ModelM3A::modelRange(int option, int *min, int *max, int *def)
{
    return fixedRange(option, 3000, 2000000, min, max, def);
}

int32_t ModelM3A::modelSet(int option, int value)
{
    switch (option) {
    // 400 is 12.04 dB, writes 40 and reads back as 398.
    case 5:
        return writeReg16(0x3014, truncInt(std::log10(value / 100.0) * 20.0 * 10.0 / 3.0));
    case 6: {
        const uint32_t n = lines(value, 96.098 / 2200.0);
        uint32_t a, c;
        // Up to 1117 lines the second position stays at 1125 and the first moves: 100 lines give
        // 1024 and 1125. From 1118 on the first stays at 8 and the second grows, as 1124 - n would
        // soon fall below zero.
        if (n < 1118) {
            a = 1124 - n;
            c = 1125;
        } else {
            a = 8;
            c = n + 8;
        }
        uint8_t d[6];
        putField(d, 3, a, 2);
        putField(d + 3, 3, c, 2);
        return controlSet(13, d, 6);
    }
    case 21:
    case 22:
        return changeRegBits(0x3007, 3, option == 21 ? 1 : 2, value != 0);
    default:
        return E_INVALIDARG;
    }
}

int32_t ModelM3A::modelGet(int option, int *value)
{
    switch (option) {
    case 5: {
        int g = 0;
        const int32_t hr = readReg16(0x3014, &g);
        if (hr < 0)
            return hr;
        setOut(value, truncInt(std::pow(10.0, (g & 0xFF) * 3.0 / 200.0) * 100.0));
        return S_OK;
    }
    case 6: {
        uint8_t d[6] = {};
        controlGet(13, d, 6);
        const uint32_t a = field(d, 3, 2), c = field(d + 3, 3, 2);
        setOut(value, truncInt(double(uint32_t(c - a - 1)) * 2200.0 / 96.098));
        return S_OK;
    }
    case 21:
    case 22:
        return readRegBit(0x3007, option == 21 ? 0 : 1, value);
    default:
        return E_INVALIDARG;
    }
}
