#pragma once

#include "camera/scmos/scmossensormodel.h"

// Sensor model M3B: a 3-byte exposure selector (a 16-bit line count), gain as a
// coarse stage with a fine step, both flips in register 0x3221.
class ModelM3B : public ScmosSensorModel
{
public:
    int32_t modelRange(int option, int *min, int *max, int *def) override;
    int32_t modelSet(int option, int value) override;
    int32_t modelGet(int option, int *value) override;
};
