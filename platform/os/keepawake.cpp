#include "platform/os/keepawake.h"

namespace {
KeepAwake *installed = nullptr;
}

KeepAwake::~KeepAwake() = default;

bool KeepAwake::setExecutionState(uint32_t flags)
{
    if (m_recording)
        m_calls.append({Call::ExecutionState, flags});
    if (m_refusals > 0) {
        --m_refusals;
        return false;
    }
    return true;
}

void KeepAwake::injectNullPointerMove()
{
    if (m_recording)
        m_calls.append({Call::NullPointerMove, 0});
}

KeepAwake *KeepAwake::instance()
{
    static KeepAwake defaultInstance{NoRecording()};
    return installed ? installed : &defaultInstance;
}

void KeepAwake::setInstance(KeepAwake *keepAwake)
{
    installed = keepAwake;
}
