#include "camera/scmos/modelm4a.h"

#include "camera/scmos/scmosbytes.h"

using namespace scmosbytes;

int32_t ModelM4A::modelSet(int option, int value)
{
    switch (option) {
    case 5: {
        if (value <= 0)
            return E_INVALIDARG;
        const int g = truncInt((1.0 - 100.0 / value) * 2048.0);
        const int32_t hr = writeReg16(0x300A, g & 0xFF);
        if (hr < 0)
            return hr;
        return writeReg16(0x300B, (g >> 8) & 7);
    }
    case 6: {
        const uint32_t n = lines(value, 36.0 / 264.0);
        uint32_t a, c;
        if (n < 4538) {
            a = 4550 - n;
            c = 4550;
        } else {
            a = 12;
            c = std::min<uint32_t>(n + 12, 0xFFFFF);
        }
        uint8_t d[5];
        putField(d, 2, a);
        putField(d + 2, 3, c, 4);
        return controlSet(13, d, 5);
    }
    case 21: {
        int r = 0;
        int32_t hr = readReg16(0x301A, &r);
        if (hr < 0)
            return hr;
        r &= 3;
        r = value != 0 ? (r | 1) : (r & ~1);
        return writeReg16(0x301A, r);
    }
    default:
        return E_INVALIDARG;
    }
}

int32_t ModelM4A::modelGet(int option, int *value)
{
    switch (option) {
    case 5: {
        int low = 0, high = 0;
        int32_t hr = readReg16(0x300A, &low);
        if (hr < 0)
            return hr;
        hr = readReg16(0x300B, &high);
        if (hr < 0)
            return hr;
        const int g = uint16_t(high * 256 + low);
        if (g >= 2048)
            return E_FAIL; // no gain divides by zero or below
        setOut(value, 204800 / (2048 - g));
        return S_OK;
    }
    case 6: {
        uint8_t d[5] = {};
        controlGet(13, d, 5);
        const uint32_t a = field(d, 2), c = field(d + 2, 3, 4);
        setOut(value, truncInt(double(uint32_t(c - a)) * 264.0 / 36.0));
        return S_OK;
    }
    case 21: {
        int r = 0;
        const int32_t hr = readReg16(0x301A, &r);
        if (hr < 0)
            return hr;
        setOut(value, r & 1);
        return S_OK;
    }
    default:
        return E_INVALIDARG;
    }
}
