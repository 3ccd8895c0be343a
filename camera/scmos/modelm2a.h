#pragma once

#include "camera/scmos/modelm1a.h"

// Sensor model M2A: M1A's ranges and reads; its flip copy to 0x2106 follows only a
// successful flip write.
class ModelM2A : public ModelM1A
{
public:
    int32_t modelSet(int option, int value) override;
};
