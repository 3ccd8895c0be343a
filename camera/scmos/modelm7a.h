#pragma once

#include "camera/scmos/modelm3b.h"

// Sensor model M7A: the sensor of M3B, with its ranges and conversions.
class ModelM7A : public ModelM3B
{
};
