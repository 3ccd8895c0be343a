#include "camera/scmos/modelm5a.h"

#include "camera/scmos/scmosbytes.h"

using namespace scmosbytes;

int32_t ModelM5A::modelSet(int option, int value)
{
    switch (option) {
    case 5:
        return writeReg16(0x350B, ((value / 100) << 4) + (value % 100) * 16 / 100);
    case 6: {
        uint32_t n = lines(value, 36.0 / 1478.0);
        uint32_t c;
        if (n < 798) {
            c = 802;
        } else {
            c = n + 4;
            if (c > 0xFFFF) {
                c = 0xFFFF;
                n = 0xFFFB;
            }
        }
        uint8_t d[4];
        putField(d, 2, c);
        putField(d + 2, 2, n);
        return controlSet(13, d, 4);
    }
    case 21:
    case 22: {
        // Each flip changes its own bit only: the camera applies both flips one
        // after the other, so clearing the other bit would undo the first.
        int r = 0;
        const int32_t hr = readReg16(0x3820, &r);
        if (hr < 0)
            return hr;
        r &= 0x0F;
        const int bit = option == 21 ? 4 : 8;
        return writeReg16(0x3820, value != 0 ? (r | bit) : (r & ~bit));
    }
    default:
        return E_INVALIDARG;
    }
}

int32_t ModelM5A::modelGet(int option, int *value)
{
    switch (option) {
    case 5: {
        int g = 0;
        const int32_t hr = readReg16(0x350B, &g);
        if (hr < 0)
            return hr;
        setOut(value, (g >> 4) * 100 + (g & 0xF) * 100 / 16);
        return S_OK;
    }
    case 6: {
        uint8_t d[4] = {};
        controlGet(13, d, 4);
        setOut(value, truncInt(double(field(d + 2, 2)) * 1478.0 / 36.0));
        return S_OK;
    }
    case 21:
    case 22: {
        int r = 0;
        const int32_t hr = readReg16(0x3820, &r);
        if (hr < 0)
            return hr;
        setOut(value, (r >> (option == 21 ? 2 : 3)) & 1);
        return S_OK;
    }
    default:
        return E_INVALIDARG;
    }
}
