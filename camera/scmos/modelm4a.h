#pragma once

#include "camera/scmos/modelm1b.h"

// Sensor model M4A: M1B's ranges; a 5-byte exposure selector, gain as an analog
// divider over two registers, and only the vertical flip (no mirror).
class ModelM4A : public ModelM1B
{
public:
    int32_t modelSet(int option, int value) override;
    int32_t modelGet(int option, int *value) override;
};
