#include "camera/scmos/modelm5a.h"

#include "camera/scmos/scmosbytes.h"

using namespace scmosbytes;

int32_t ModelM5A::modelSet(int option, int value)
{
    switch (option) {
    case 5:
        return writeReg16(0x350B, ((value / 100) << 4) + (value % 100) * 16 / 100);
    case 6:
        return setFrameExposure(value, 36.0 / 1478.0, 802, 4);
    case 21:
    case 22:
        // Each flip changes its own bit only: the camera applies both flips one
        // after the other, so clearing the other bit would undo the first.
        return changeRegBits(0x3820, 0x0F, option == 21 ? 4 : 8, value != 0);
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
    case 6:
        return getFrameExposure(value, 1478.0, 36.0);
    case 21:
    case 22:
        return readRegBit(0x3820, option == 21 ? 2 : 3, value);
    default:
        return E_INVALIDARG;
    }
}
