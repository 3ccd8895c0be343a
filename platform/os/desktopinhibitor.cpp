/*
 * Keeps the screen saver and the machine's idle and sleep handling off through two independent
 * D-Bus holds: a cookie from the screen saver service on the session bus and a file descriptor
 * from logind on the system bus. want() records the wish and starts an asynchronous request or
 * gives the hold back, and the answer slots turn a reply into a hold. The wish may change while a
 * request is under way, so each slot checks it again once the answer is in.
 */
#include "platform/os/desktopinhibitor.h"

#include <QDBusMessage>
#include <QDBusPendingReply>

namespace {
const char screenSaverService[] = "org.freedesktop.ScreenSaver";
const char screenSaverPath[] = "/org/freedesktop/ScreenSaver";
const char screenSaverInterface[] = "org.freedesktop.ScreenSaver";
const char loginService[] = "org.freedesktop.login1";
const char loginPath[] = "/org/freedesktop/login1";
const char loginInterface[] = "org.freedesktop.login1.Manager";
// How long an answer may take before the request counts as refused.
constexpr int answerTimeoutMs = 2000;

QDBusMessage methodCall(const char *service, const char *path, const char *interface,
                        const char *method)
{
    QDBusMessage call =
        QDBusMessage::createMethodCall(QLatin1String(service), QLatin1String(path),
                                       QLatin1String(interface), QLatin1String(method));
    // A service that isn't running is not launched for this; the call then fails and no hold is
    // taken.
    call.setAutoStartService(false);
    return call;
}
} // namespace

DesktopInhibitor::DesktopInhibitor(const QDBusConnection &sessionBus,
                                   const QDBusConnection &systemBus, QObject *parent)
    : QObject(parent), m_session(sessionBus), m_system(systemBus), m_who(QStringLiteral("Ostrel")),
      m_why(QStringLiteral("Ostrel"))
{
}

DesktopInhibitor::~DesktopInhibitor()
{
    // The bus may be gone by now (process exit); the session service forgets a
    // client that disconnects, and the descriptor closes with its object.
    m_display.pending.reset();
    m_machine.pending.reset();
}

// An empty text keeps the previous one. New texts reach only later requests, not a hold already
// taken or asked for.
void DesktopInhibitor::setTexts(const QString &who, const QString &why)
{
    if (!who.isEmpty())
        m_who = who;
    if (!why.isEmpty())
        m_why = why;
}

void DesktopInhibitor::want(bool display, bool machine)
{
    // Both wishes are stored first because the answer slots read them. Repeating a call is
    // harmless, and after a refused request it asks again, since neither held nor pending is set
    // then.
    m_display.wanted = display;
    m_machine.wanted = machine;
    if (display)
        takeDisplay();
    else
        giveBackDisplay();
    if (machine)
        takeMachine();
    else
        giveBackMachine();
}

void DesktopInhibitor::releaseAll()
{
    m_display.wanted = false;
    m_machine.wanted = false;
    // The wait can itself deliver the finished signal, whose slot clears pending, so pending is
    // tested again before the slot is called by hand. With the wish already withdrawn, a hold
    // granted this late is given back at once.
    finish(m_display);
    if (m_display.pending)
        displayAnswered(m_display.pending.get());
    finish(m_machine);
    if (m_machine.pending)
        machineAnswered(m_machine.pending.get());
    giveBackDisplay();
    giveBackMachine();
}

void DesktopInhibitor::finish(Hold &hold)
{
    if (hold.pending)
        hold.pending->waitForFinished();
}

void DesktopInhibitor::takeDisplay()
{
    if (m_display.held || m_display.pending || !m_session.isConnected())
        return;
    QDBusMessage call =
        methodCall(screenSaverService, screenSaverPath, screenSaverInterface, "Inhibit");
    call << m_who << m_why;
    m_display.pending =
        std::make_unique<QDBusPendingCallWatcher>(m_session.asyncCall(call, answerTimeoutMs));
    connect(m_display.pending.get(), &QDBusPendingCallWatcher::finished, this,
            &DesktopInhibitor::displayAnswered);
}

void DesktopInhibitor::takeMachine()
{
    if (m_machine.held || m_machine.pending || !m_system.isConnected())
        return;
    QDBusMessage call = methodCall(loginService, loginPath, loginInterface, "Inhibit");
    // Colon-separated list of what to inhibit; "block" forbids it outright for as long as the lock
    // is held, where "delay" would only postpone it.
    call << QStringLiteral("idle:sleep") << m_who << m_why << QStringLiteral("block");
    m_machine.pending =
        std::make_unique<QDBusPendingCallWatcher>(m_system.asyncCall(call, answerTimeoutMs));
    connect(m_machine.pending.get(), &QDBusPendingCallWatcher::finished, this,
            &DesktopInhibitor::machineAnswered);
}

void DesktopInhibitor::displayAnswered(QDBusPendingCallWatcher *watcher)
{
    // Ignores a signal from a watcher already dealt with, for instance by releaseAll().
    if (!m_display.pending || watcher != m_display.pending.get())
        return;
    const QDBusPendingReply<uint> reply = *watcher;
    // The watcher is deleted later: its finished signal may be what called here.
    m_display.pending.release()->deleteLater();
    if (reply.isError())
        return;
    m_cookie = reply.value();
    m_display.held = true;
    // A want() that withdrew the wish during the request found nothing held to give back, so it
    // happens here.
    if (!m_display.wanted)
        giveBackDisplay();
}

void DesktopInhibitor::machineAnswered(QDBusPendingCallWatcher *watcher)
{
    if (!m_machine.pending || watcher != m_machine.pending.get())
        return;
    const QDBusPendingReply<QDBusUnixFileDescriptor> reply = *watcher;
    // The watcher is deleted later: its finished signal may be what called here.
    m_machine.pending.release()->deleteLater();
    if (reply.isError() || !reply.value().isValid())
        return;
    // This copy keeps the descriptor, and with it the lock, open after the reply is gone.
    m_machineFd = reply.value();
    m_machine.held = true;
    if (!m_machine.wanted)
        giveBackMachine();
}

void DesktopInhibitor::giveBackDisplay()
{
    if (!m_display.held)
        return;
    // Cleared whatever the call's outcome, so a cookie is handed back only once.
    m_display.held = false;
    QDBusMessage call =
        methodCall(screenSaverService, screenSaverPath, screenSaverInterface, "UnInhibit");
    call << m_cookie;
    // Waited for, so that it has left before the program does; its answer says
    // nothing that could be acted on.
    m_session.call(call, QDBus::Block, answerTimeoutMs);
}

void DesktopInhibitor::giveBackMachine()
{
    if (!m_machine.held)
        return;
    m_machine.held = false;
    // Closing the descriptor ends the inhibitor.
    m_machineFd = QDBusUnixFileDescriptor();
}
