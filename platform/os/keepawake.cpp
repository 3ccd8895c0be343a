/*
 * Routes keep-awake requests into a call record or to a DesktopInhibitor, depending on
 * m_recording. The default instance creates the inhibitor on demand in setExecutionState; texts
 * given to setReason before that are stored and handed over then. An instance passed to
 * setInstance is not owned here and must outlive its use.
 */
#include "platform/os/keepawake.h"

#include "platform/os/desktopinhibitor.h"

#include <QCoreApplication>

namespace {
KeepAwake *installed = nullptr;
}

KeepAwake::~KeepAwake() = default;

bool KeepAwake::setExecutionState(uint32_t flags)
{
    if (m_recording)
        m_calls.append({Call::ExecutionState, flags});
    // Counted down after recording, so a refused call still shows in calls() but does not reach
    // the inhibitor.
    if (m_refusals > 0) {
        --m_refusals;
        return false;
    }
    // Flags 0x80000001 want the machine only, so a display inhibitor held from 0x80000003 is given
    // back.
    if (!m_recording) {
        if (!m_desktop && QCoreApplication::instance()) {
            m_desktop =
                new DesktopInhibitor(QDBusConnection::sessionBus(), QDBusConnection::systemBus(),
                                     QCoreApplication::instance());
            m_desktop->setTexts(m_who, m_why);
        }
        // Away mode has no desktop form: the machine's inhibitor covers it.
        if (m_desktop)
            m_desktop->want(flags & DisplayRequired, flags & SystemRequired);
    }
    return true;
}

void KeepAwake::release()
{
    if (m_recording)
        m_calls.append({Call::Release, 0});
    if (m_desktop)
        m_desktop->releaseAll();
}

void KeepAwake::setReason(const QString &who, const QString &why)
{
    m_who = who;
    m_why = why;
    if (m_desktop)
        m_desktop->setTexts(who, why);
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
