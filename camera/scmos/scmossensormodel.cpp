/*
 * Composes masked, split and packed sensor settings from 16-bit register accesses and the 4-byte
 * control selector 13. Nothing is cached here, so a bit change begins by reading the register.
 */
#include "camera/scmos/scmossensormodel.h"

#include "camera/scmos/scmosbytes.h"

using namespace scmosbytes;

int32_t ScmosSensorModel::changeRegBits(uint16_t address, int keep, int bits, bool on)
{
    int r = 0;
    const int32_t hr = readReg16(address, &r);
    if (hr < 0)
        return hr;
    // Bits outside keep are written back as zero whether on is set or not: with keep 0xFF and bits
    // 0x02, 0x1F5 becomes 0xF7 or 0xF5.
    r &= keep;
    return writeReg16(address, on ? (r | bits) : (r & ~bits));
}

int32_t ScmosSensorModel::readRegBit(uint16_t address, int bit, int *value)
{
    int r = 0;
    const int32_t hr = readReg16(address, &r);
    if (hr < 0)
        return hr;
    setOut(value, (r >> bit) & 1);
    return S_OK;
}

int32_t ScmosSensorModel::writeSplitReg(uint16_t low, uint16_t high, int value, int highMask)
{
    // Value 0x1234 with highMask 0x0F is stored as 0x34 and 0x02.
    const int32_t hr = writeReg16(low, value & 0xFF);
    if (hr < 0)
        return hr;
    return writeReg16(high, (value >> 8) & highMask);
}

int32_t ScmosSensorModel::readSplitReg(uint16_t low, uint16_t high, int *value)
{
    int l = 0, h = 0;
    int32_t hr = readReg16(low, &l);
    if (hr < 0)
        return hr;
    hr = readReg16(high, &h);
    if (hr < 0)
        return hr;
    setOut(value, uint16_t(h * 256 + l));
    return S_OK;
}

int32_t ScmosSensorModel::setFrameExposure(int us, double linesPerUs, uint32_t minFrame,
                                           uint32_t offset)
{
    uint32_t n = lines(us, linesPerUs);
    uint32_t frame;
    // With minFrame 1000 and offset 10, 500 lines keep the frame at 1000, 2000 lines stretch it to
    // 2010. The subtraction is unsigned, so offset must not exceed minFrame.
    if (n < minFrame - offset) {
        frame = minFrame;
    } else {
        frame = n + offset;
        if (frame > 0xFFFF) {
            frame = 0xFFFF;
            n = 0xFFFF - offset;
        }
    }
    uint8_t d[4];
    putField(d, 2, frame);
    putField(d + 2, 2, n);
    return controlSet(13, d, 4);
}

int32_t ScmosSensorModel::getFrameExposure(int *value, double lineUs, double lineDiv)
{
    uint8_t d[4] = {};
    controlGet(13, d, 4);
    setOut(value, truncInt(double(field(d + 2, 2)) * lineUs / lineDiv));
    return S_OK;
}
