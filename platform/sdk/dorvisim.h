/* Test hooks of the simulated network-camera library, beside the entries the
 * program binds: the library's clock (frame pacing, unplug and replug times) can
 * be switched to a manual clock that the test steps, and the video writers'
 * encoders held or waited for. Plain C, exported by these
 * names. */
#ifndef OSTREL_DORVISIM_H
#define OSTREL_DORVISIM_H

#include <stdint.h>

#include "sdkdefs.h"

typedef void (*PFN_DorviSim_SetManualClock)(int manual);
typedef void (*PFN_DorviSim_AdvanceClock)(uint64_t microseconds);
typedef uint64_t (*PFN_DorviSim_Now)(void);
/* The video writers of the library: frames taken and not yet encoded; and the
 * encoders held (non-zero) or let go, so that a test fills a writer's queue. */
typedef int (*PFN_DorviSim_WriterBacklog)(void);
typedef void (*PFN_DorviSim_HoldEncoders)(int hold);

#endif
