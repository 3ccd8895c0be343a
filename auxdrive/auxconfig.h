// Where the library finds devices and how long it waits for them. The release
// library always uses /dev, /sys and the stated timings; tests replace them
// through setAuxConfigForTests, an internal call that is not exported.
#ifndef AUXDRIVE_AUXCONFIG_H
#define AUXDRIVE_AUXCONFIG_H

#include <string>

namespace auxdrive {

struct AuxTimings
{
    int readPerByteMs = 5;     // read deadline: per requested byte ...
    int readConstantMs = 100;  // ... plus this constant
    int writeTimeoutMs = 2000; // a write that cannot finish in this time fails
    int resultDelayMs = 5000;  // monitor: wait before the first result poll
    int resultPolls = 20;      // monitor: result polls before a time-out
    int pollGapMs = 1000;      // monitor: wait after an empty poll
    int idleProbeMs = 1000;    // monitor: interval of the port probe while idle
};

struct AuxConfig
{
    std::string devRoot = "/dev";
    std::string sysRoot = "/sys";
    AuxTimings timings;
};

// The configuration that handles opened from now on use.
AuxConfig auxConfig();

// Test seam: replaces roots and timings for handles opened afterwards.
void setAuxConfigForTests(const AuxConfig &config);

} // namespace auxdrive

#endif
