/* Test hooks of the simulated camera library, beside the entries the program
 * binds: the library's clock can be switched to a manual clock that the test
 * steps. Plain C, exported by these names. */
#ifndef OSTREL_KELVOSIM_H
#define OSTREL_KELVOSIM_H

#include <stdint.h>

#include "sdkdefs.h"

typedef void (*PFN_KelvoSim_SetManualClock)(int manual);
typedef void (*PFN_KelvoSim_AdvanceClock)(uint64_t microseconds);
typedef uint64_t (*PFN_KelvoSim_Now)(void);

#endif
