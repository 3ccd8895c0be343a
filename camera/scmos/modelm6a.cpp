#include "camera/scmos/modelm6a.h"

#include "camera/scmos/scmosbytes.h"

using namespace scmosbytes;

int32_t ModelM6A::modelSet(int option, int value)
{
    switch (option) {
    case 5: {
        if (value <= 0)
            return E_INVALIDARG;
        const int g = truncInt((1.0 - 100.0 / value) * 1024.0);
        const int32_t hr = writeReg16(0x205, g & 0xFF);
        if (hr < 0)
            return hr;
        return writeReg16(0x204, (g >> 8) & 3);
    }
    case 6: {
        uint32_t n = lines(value, 840.0 / 13500.0);
        uint32_t c;
        if (n < 3078) {
            c = 3100;
        } else {
            c = n + 22;
            if (c > 0xFFFF) {
                c = 0xFFFF;
                n = 0xFFE9;
            }
        }
        uint8_t d[4];
        putField(d, 2, c);
        putField(d + 2, 2, n);
        return controlSet(13, d, 4);
    }
    case 21:
    case 22: {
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
        int low = 0, high = 0;
        int32_t hr = readReg16(0x205, &low);
        if (hr < 0)
            return hr;
        hr = readReg16(0x204, &high);
        if (hr < 0)
            return hr;
        const int g = uint16_t(high * 256 + low);
        if (g >= 1024)
            return E_FAIL;
        setOut(value, 102400 / (1024 - g));
        return S_OK;
    }
    case 6: {
        uint8_t d[4] = {};
        controlGet(13, d, 4);
        setOut(value, truncInt(double(field(d + 2, 2)) * 13500.0 / 840.0));
        return S_OK;
    }
    case 21:
    case 22: {
        int r = 0;
        const int32_t hr = readReg16(0x101, &r);
        if (hr < 0)
            return hr;
        setOut(value, (r >> (option == 21 ? 9 : 8)) & 1);
        return S_OK;
    }
    default:
        return E_INVALIDARG;
    }
}
