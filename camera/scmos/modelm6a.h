#pragma once

#include "camera/scmos/modelm1b.h"

// Sensor model M6A: M1B's ranges; a 4-byte exposure selector (frame length and
// exposure lines), gain as an analog divider, flips in register 0x101 with a copy
// in 0x2106.
class ModelM6A : public ModelM1B
{
public:
    int32_t modelSet(int option, int value) override;
    int32_t modelGet(int option, int *value) override;
};
