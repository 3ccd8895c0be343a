// C entry points of the simulated camera library.
#include "kelvo.h"

namespace {
#define KELVO_COUNT_ONE(ret, name, params) +1
constexpr int entryCount = 0 KELVO_ENTRIES(KELVO_COUNT_ONE, KELVO_COUNT_ONE);
#undef KELVO_COUNT_ONE
static_assert(entryCount == KELVO_ENTRY_COUNT, "every bound entry is listed once");
} // namespace

SDK_EXPORT const char *DllPrefix(void)
{
    return "Kelvo";
}
