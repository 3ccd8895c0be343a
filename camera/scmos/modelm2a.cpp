/*
 * Sends flips through M1A's setFlip without the copy after a failure, and passes other options on.
 */
#include "camera/scmos/modelm2a.h"

int32_t ModelM2A::modelSet(int option, int value)
{
    if (option == 21 || option == 22)
        return setFlip(option, value, false);
    return ModelM1A::modelSet(option, value);
}
