#pragma once

#include "camera/directshow/kvscmosxuwin.h"

// What the sensor model classes share on top of the register access: flip bits
// changed in place, single bits and split values read back, and the exposure
// selector laid out as frame length and exposure lines. Each request stops at the
// first failure and returns its status; outputs are written only on success.
class ScmosSensorModel : public KVSCMOSXUWIN
{
protected:
    // Reads the 16-bit register, keeps its keep bits, sets or clears bits and
    // writes it back (nothing is written after a failed read).
    int32_t changeRegBits(uint16_t address, int keep, int bits, bool on);
    // Bit `bit` of the 16-bit register into *value (0 or 1).
    int32_t readRegBit(uint16_t address, int bit, int *value);
    // A 16-bit value held as a low byte and a high part in two 16-bit registers:
    // the low register first, the high part masked to highMask.
    int32_t writeSplitReg(uint16_t low, uint16_t high, int value, int highMask);
    int32_t readSplitReg(uint16_t low, uint16_t high, int *value);

    // The 4-byte exposure selector: frame length, then exposure lines (16 bits
    // each). The frame is at least minFrame lines and `offset` lines longer than
    // the exposure; at the 16-bit end both are held, the exposure offset lines
    // below the frame. linesPerUs converts microseconds to lines.
    int32_t setFrameExposure(int us, double linesPerUs, uint32_t minFrame, uint32_t offset);
    // The exposure lines back in microseconds: lines * lineUs / lineDiv.
    int32_t getFrameExposure(int *value, double lineUs, double lineDiv);
};
