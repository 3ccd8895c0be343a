#pragma once

#include <QList>

#include <cstdint>

// What keeps the machine and the display awake while the program runs: the
// execution state is renewed and, unless the window is minimised, a pointer move
// by zero is injected so that idle timers restart. On this platform neither call
// has an effect; instances that tests create record the calls so that they can be
// checked, the process-wide default records nothing (it runs for the whole session).
class KeepAwake
{
public:
    KeepAwake() = default;
    // Execution-state flags, with the values the platform's call takes.
    enum Flag : uint32_t
    {
        SystemRequired = 0x00000001,
        DisplayRequired = 0x00000002,
        AwayModeRequired = 0x00000040,
        Continuous = 0x80000000,
    };

    struct Call
    {
        enum Kind
        {
            ExecutionState,
            NullPointerMove
        } kind;
        uint32_t flags; // ExecutionState only
    };

    virtual ~KeepAwake();

    // Renews the execution state; returns false when the system refused it.
    virtual bool setExecutionState(uint32_t flags);
    // Injects one relative pointer move by (0, 0).
    virtual void injectNullPointerMove();

    const QList<Call> &calls() const { return m_calls; }
    void clearCalls() { m_calls.clear(); }
    // Makes the next n calls of setExecutionState report a refusal (tests).
    void refuseNextExecutionStates(int n) { m_refusals = n; }

    // The process-wide instance; tests may install their own and restore the
    // default with nullptr.
    static KeepAwake *instance();
    static void setInstance(KeepAwake *keepAwake);

private:
    struct NoRecording
    {
    };
    explicit KeepAwake(NoRecording) : m_recording(false) {}

    bool m_recording = true;
    QList<Call> m_calls;
    int m_refusals = 0;
};
