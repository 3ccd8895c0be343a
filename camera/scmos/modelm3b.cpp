/*
 * Sets and reads the sensor's gain, exposure and flips. Gain is split into a coarse stage,
 * starting at 100, 200, 400 or 800, and a fine step counted from 32 within the stage. The same
 * slopes and offsets stand in modelSet and modelGet, so a change to one needs the same change in
 * the other.
 */
#include "camera/scmos/modelm3b.h"

#include "camera/scmos/scmosbytes.h"

using namespace scmosbytes;

int32_t ModelM3B::modelRange(int option, int *min, int *max, int *def)
{
    return fixedRange(option, 1500, 2000000, min, max, def);
}

int32_t ModelM3B::modelSet(int option, int value)
{
    switch (option) {
    case 5: {
        // 300 falls in stage 7 with a fine step of 100 / 6.3 + 32, cut to 47; modelGet turns this
        // into 294.
        int c;
        double f;
        if (value < 200) {
            c = 3;
            f = (value - 100) / 3.1 + 32;
        } else if (value < 400) {
            c = 7;
            f = (value - 200) / 6.3 + 32;
        } else if (value < 800) {
            c = 15;
            f = (value - 400) / 13.0 + 32;
        } else {
            c = 31;
            f = (value - 800) / 25.0 + 32;
        }
        // If the coarse write fails the fine step is not sent, since it has a meaning only within
        // its stage.
        const int32_t hr = writeReg16(0x3E08, c);
        if (hr < 0)
            return hr;
        return writeReg16(0x3E09, truncInt(f) & 0xFF);
    }
    case 6: {
        // The line count has 16 bits: longer exposures are held at the longest
        // instead of wrapping to a short one.
        const uint32_t n = std::min<uint32_t>(lines(value, 74.25 * 2.0 / 2200.0), 0xFFFF);
        // The count is spread over three bytes, shifted up by four bits: 0x1234 becomes 0x01,
        // 0x23, 0x40.
        const uint8_t d[3] = {uint8_t((n >> 12) & 0xF), uint8_t((n >> 4) & 0xFF),
                              uint8_t((n << 4) & 0xFF)};
        return controlSet(13, d, 3);
    }
    case 21:
    case 22:
        return changeRegBits(0x3221, 0xFF, option == 21 ? 0x60 : 0x06, value != 0);
    default:
        return E_INVALIDARG;
    }
}

int32_t ModelM3B::modelGet(int option, int *value)
{
    switch (option) {
    case 5: {
        int c = 0, f = 0;
        int32_t hr = readReg16(0x3E08, &c);
        if (hr < 0)
            return hr;
        hr = readReg16(0x3E09, &f);
        if (hr < 0)
            return hr;
        double g;
        switch (c) {
        case 3:
            g = (f - 32) * 3.1 + 100;
            break;
        case 7:
            g = (f - 32) * 6.3 + 200;
            break;
        case 15:
            g = (f - 32) * 13.0 + 400;
            break;
        case 31:
            g = (f - 32) * 25.0 + 800;
            break;
        default:
            return S_OK;
        }
        setOut(value, truncInt(g));
        return S_OK;
    }
    case 6: {
        uint8_t d[3] = {};
        const int32_t hr = controlGet(13, d, 3);
        if (hr < 0)
            return hr;
        const int n = (d[0] & 0xF) * 4096 + d[1] * 16 + (d[2] >> 4);
        // One count is half a line: 675 counts give 10000, and the longest, 65535, gives 970888.
        setOut(value, truncInt(n * 0.5 * 2200.0 / 74.25));
        return S_OK;
    }
    case 21:
    case 22:
        // Each flip sets a pair of bits, and the upper one of the pair is tested here.
        return readRegBit(0x3221, option == 21 ? 6 : 2, value);
    default:
        return E_INVALIDARG;
    }
}
