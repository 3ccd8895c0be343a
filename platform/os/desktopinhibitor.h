#pragma once

#include <QDBusConnection>
#include <QDBusPendingCallWatcher>
#include <QDBusUnixFileDescriptor>
#include <QObject>
#include <QString>

#include <memory>

// The Linux form of keeping the display and the machine awake: inhibitors of the
// desktop's own services, taken on the buses through D-Bus and held until they
// are no longer wanted.
//  - display: org.freedesktop.ScreenSaver.Inhibit on the session bus (a cookie,
//    given back with UnInhibit);
//  - machine: org.freedesktop.login1.Manager.Inhibit("idle:sleep", ...) on the
//    system bus (a file descriptor; the inhibitor lasts while it is open).
// Calls are asynchronous, so a slow service never stalls the window; a service
// that is missing or refuses leaves nothing held and nothing said, and the next
// request asks again. Services are never started for this (no auto-start).
class DesktopInhibitor : public QObject
{
    Q_OBJECT
public:
    DesktopInhibitor(const QDBusConnection &sessionBus, const QDBusConnection &systemBus,
                     QObject *parent = nullptr);
    ~DesktopInhibitor() override;

    // Takes what is wanted and is not held yet, gives back what is held and no
    // longer wanted.
    void want(bool display, bool machine);
    // Gives back everything held, after the answers still on their way.
    void releaseAll();

    void setTexts(const QString &who, const QString &why);

    bool holdsDisplay() const { return m_display.held; }
    bool holdsMachine() const { return m_machine.held; }
    // A call is out and its answer not yet in.
    bool answering() const { return m_display.pending || m_machine.pending; }

private:
    struct Hold
    {
        bool held = false;
        bool wanted = false;
        std::unique_ptr<QDBusPendingCallWatcher> pending;
    };
    void takeDisplay();
    void takeMachine();
    void displayAnswered(QDBusPendingCallWatcher *watcher);
    void machineAnswered(QDBusPendingCallWatcher *watcher);
    void giveBackDisplay();
    void giveBackMachine();
    static void finish(Hold &hold);

    QDBusConnection m_session;
    QDBusConnection m_system;
    QString m_who;
    QString m_why;
    Hold m_display;
    Hold m_machine;
    uint m_cookie = 0;
    QDBusUnixFileDescriptor m_machineFd;
};
