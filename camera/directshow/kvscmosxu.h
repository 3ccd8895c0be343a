#pragma once

#include <cstdint>

// Numbered options of an sCMOS camera's extension units: 5 gain in percent, 6
// exposure in microseconds, 7 auto exposure, 8 its target, 9 to 12 its window
// (left, top, right, bottom in frame pixels), 13 white-balance mode (3 resets the
// gains), 18 to 20 the red, green and blue gains, 21 vertical flip, 22 horizontal
// mirror. The model operations serve what depends on the image sensor.
class KVSCMOSXU
{
public:
    virtual ~KVSCMOSXU();

    virtual int32_t getRange(int option, int *min, int *max, int *def) = 0;
    virtual void setOption(int option, int value) = 0;
    virtual void getOption(int option, int *value) = 0;
    virtual int32_t modelRange(int option, int *min, int *max, int *def) = 0;
    virtual int32_t modelSet(int option, int value) = 0;
    virtual int32_t modelGet(int option, int *value) = 0;
};
