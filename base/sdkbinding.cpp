/*
 * Defines the binding globals and checks the lengths of the entry lists at compile time.
 */
#include "base/sdkbinding.h"

SdkBinding *sdkBinding = nullptr;
const char *const accessoryLibName = "auxdrive";

// Three entries expand to 0 +1 +1 +1, which is 3.
#define SDK_COUNT_ONE(...) +1
static_assert(0 KELVO_ENTRIES(SDK_COUNT_ONE, SDK_COUNT_ONE) == 92, "92 camera library entries");
static_assert(0 DORVI_PREFIXED_ENTRIES(SDK_COUNT_ONE) DORVI_PLAIN_ENTRIES(SDK_COUNT_ONE) == 22,
              "22 network library entries");
#undef SDK_COUNT_ONE
