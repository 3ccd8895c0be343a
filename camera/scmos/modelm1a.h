#pragma once

#include "camera/scmos/scmossensormodel.h"

// Sensor model M1A: exposure from two sensor registers (lines and line length),
// gain in a coarse/fine register, flips in one register mirrored to 0x2106.
class ModelM1A : public ScmosSensorModel
{
public:
    int32_t modelRange(int option, int *min, int *max, int *def) override;
    int32_t modelSet(int option, int value) override;
    int32_t modelGet(int option, int *value) override;

protected:
    // The flip write; withMirrorAfterFailure: the 8-bit copy to 0x2106 is written
    // also when the flip register write failed.
    int32_t setFlip(int option, int value, bool withMirrorAfterFailure);
};
