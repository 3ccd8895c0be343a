#pragma once

#include <cstdint>

// One camera parameter: its value with the device's range. Valid means the device
// supports it; an invalid entry is neither applied to the device nor stored in a project.
struct CameraParamEntry
{
    int64_t value = 0;
    int64_t min = 0;
    int64_t max = 0;
    bool valid = false;
};
