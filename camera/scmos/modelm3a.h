#pragma once

#include "camera/scmos/scmossensormodel.h"

// Sensor model M3A: a 6-byte exposure selector with 18-bit line positions, gain in
// decibel steps in one register, both flips in register 0x3007.
class ModelM3A : public ScmosSensorModel
{
public:
    int32_t modelRange(int option, int *min, int *max, int *def) override;
    int32_t modelSet(int option, int value) override;
    int32_t modelGet(int option, int *value) override;
};
