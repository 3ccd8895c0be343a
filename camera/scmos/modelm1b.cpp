/*
 * Sets and reads the sensor's gain, exposure and flips. Gain is stored as a logarithm, exposure as
 * the distance between two line positions sent in one control block. modelGet has to unpack that
 * block with the same field layout that modelSet packs.
 */
#include "camera/scmos/modelm1b.h"

#include "camera/scmos/scmosbytes.h"

using namespace scmosbytes;

int32_t ModelM1B::modelRange(int option, int *min, int *max, int *def)
{
    return fixedRange(option, 5000, 2000000, min, max, def);
}

int32_t ModelM1B::modelSet(int option, int value)
{
    switch (option) {
    // Decibels times 10/3 make steps of 0.3 dB: 200 is 6.02 dB, writes 20 and reads back as 199.
    case 5:
        return writeSplitReg(0x30E8, 0x30E9,
                             truncInt(std::log10(value / 100.0) * 20.0 * 10.0 / 3.0), 7);
    case 6: {
        uint32_t a, c;
        exposureWindow(lines(value, 66.0 / 550.0), 4500, 9, &a, &c);
        uint8_t d[6];
        putField(d, 3, a, 4);
        putField(d + 3, 3, c, 4);
        return controlSet(13, d, 6);
    }
    case 21: {
        // This flip takes three registers. A failed write ends it there, with the earlier ones
        // already changed.
        const int on = value != 0 ? 1 : 0;
        int32_t hr = writeReg16(0x304F, on);
        if (hr < 0)
            return hr;
        hr = writeReg16(0x3081, on ? 0xFE : 0x02);
        if (hr < 0)
            return hr;
        return writeReg16(0x3083, on ? 0xFE : 0x02);
    }
    case 22:
        return writeReg16(0x304E, value != 0 ? 1 : 0);
    default:
        return E_INVALIDARG;
    }
}

int32_t ModelM1B::modelGet(int option, int *value)
{
    switch (option) {
    case 5: {
        int g = 0;
        const int32_t hr = readSplitReg(0x30E8, 0x30E9, &g);
        if (hr < 0)
            return hr;
        setOut(value, truncInt(std::pow(10.0, g * 3.0 / 200.0) * 100.0));
        return S_OK;
    }
    case 6: {
        uint8_t d[6] = {};
        controlGet(13, d, 6);
        const uint32_t a = field(d, 3, 4), c = field(d + 3, 3, 4);
        // A distance of 1200 lines gives 10000.
        setOut(value, truncInt(double(uint32_t(c - a)) * 550.0 / 66.0));
        return S_OK;
    }
    case 21:
    case 22:
        return readRegBit(option == 21 ? 0x304F : 0x304E, 0, value);
    default:
        return E_INVALIDARG;
    }
}
