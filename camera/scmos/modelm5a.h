#pragma once

#include "camera/scmos/modelm3b.h"

// Sensor model M5A: M3B's ranges; a 4-byte exposure selector (frame length and
// exposure lines), gain in sixteenths in one register, flips in register 0x3820.
class ModelM5A : public ModelM3B
{
public:
    int32_t modelSet(int option, int value) override;
    int32_t modelGet(int option, int *value) override;
};
