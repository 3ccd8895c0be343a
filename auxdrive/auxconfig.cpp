/*
 * Keeps one process-wide configuration behind a mutex and hands out copies, so replacing it
 * changes nothing for code that already took its own.
 */
#include "auxdrive/auxconfig.h"

#include <mutex>

namespace auxdrive {

namespace {
std::mutex &configMutex()
{
    static std::mutex m;
    return m;
}
AuxConfig &configStore()
{
    static AuxConfig c;
    return c;
}
} // namespace

AuxConfig auxConfig()
{
    std::lock_guard<std::mutex> g(configMutex());
    return configStore();
}

void setAuxConfigForTests(const AuxConfig &config)
{
    std::lock_guard<std::mutex> g(configMutex());
    configStore() = config;
}

} // namespace auxdrive
