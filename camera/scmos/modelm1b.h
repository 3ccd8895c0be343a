#pragma once

#include "camera/scmos/scmossensormodel.h"

// Sensor model M1B: exposure through the 6-byte exposure selector (two 20-bit
// line positions), gain in decibel steps over two registers, one flip register
// each way.
class ModelM1B : public ScmosSensorModel
{
public:
    int32_t modelRange(int option, int *min, int *max, int *def) override;
    int32_t modelSet(int option, int value) override;
    int32_t modelGet(int option, int *value) override;
};
