#pragma once

#include <QList>
#include <QPointer>
#include <QString>

#include <cstdint>

class DesktopInhibitor;

// What keeps the machine and the display awake while the program runs: the
// execution state is renewed and, unless the window is minimised, a pointer move
// by zero is injected so that idle timers restart. On Linux the process-wide
// default holds the desktop's inhibitors instead (DesktopInhibitor): the display's
// while the state asks for the display, the machine's while it asks for the
// system; a held inhibitor stands for the pointer move too. release() gives them
// back. Instances that tests create only record the calls so that they can be
// checked; the default records nothing (it runs for the whole session).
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
            NullPointerMove,
            Release
        } kind;
        uint32_t flags; // ExecutionState only
    };

    virtual ~KeepAwake();

    // Renews the execution state; returns false when the system refused it.
    virtual bool setExecutionState(uint32_t flags);
    // Injects one relative pointer move by (0, 0).
    virtual void injectNullPointerMove();
    // Gives back whatever keeps the machine awake (the program ends).
    virtual void release();
    // The application and the reason the desktop's inhibitors are taken under.
    void setReason(const QString &who, const QString &why);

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
    // The default's inhibitors, made at the first request once the application
    // exists, and owned by it (they die with its buses).
    QPointer<DesktopInhibitor> m_desktop;
    QString m_who;
    QString m_why;
    int m_refusals = 0;
};
