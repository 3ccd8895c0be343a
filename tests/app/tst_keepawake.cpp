// The keep-awake seam: a recorder created by a test records its calls and its
// refusals; the process-wide default records nothing and, on Linux, holds the
// desktop's inhibitors. Those are tried against a private message bus (a
// dbus-daemon of the test's own) on which a small fake of the screen saver and of
// logind records every call it gets.
#include "app/mainwindow.h"
#include "platform/os/desktopinhibitor.h"
#include "platform/os/keepawake.h"
#include "support/shellsetup.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QMutex>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <memory>

namespace {

// How a fake service answers.
enum class Answer
{
    Absent, // its name is not on the bus
    Grant,
    Refuse // an error reply, as a service that denies the request
};

// The calls both fakes got, in order, as "Method(args)".
class CallLog
{
public:
    void add(const QString &call)
    {
        QMutexLocker lock(&m_mutex);
        m_calls << call;
    }
    QStringList calls() const
    {
        QMutexLocker lock(&m_mutex);
        return m_calls;
    }
    void clear()
    {
        QMutexLocker lock(&m_mutex);
        m_calls.clear();
    }

private:
    mutable QMutex m_mutex;
    QStringList m_calls;
};

class FakeScreenSaver : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    FakeScreenSaver(CallLog &log, Answer &answer) : m_log(log), m_answer(answer) {}

public slots:
    uint Inhibit(const QString &who, const QString &why)
    {
        m_log.add(QStringLiteral("ScreenSaver.Inhibit(%1, %2)").arg(who, why));
        if (m_answer == Answer::Refuse)
            sendErrorReply(QDBusError::AccessDenied, QStringLiteral("not now"));
        return 7;
    }
    void UnInhibit(uint cookie)
    {
        m_log.add(QStringLiteral("ScreenSaver.UnInhibit(%1)").arg(cookie));
    }

private:
    CallLog &m_log;
    Answer &m_answer;
};

class FakeLogin : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public:
    FakeLogin(CallLog &log, Answer &answer) : m_log(log), m_answer(answer) {}
    ~FakeLogin() override { closeReadEnd(); }

    // True once every copy of the descriptor handed out is closed (the
    // inhibitor is given back), as logind sees it.
    bool handedOutClosed() const
    {
        if (m_readEnd < 0)
            return false;
        pollfd p{m_readEnd, POLLIN, 0};
        return ::poll(&p, 1, 0) == 1 && (p.revents & POLLHUP);
    }

public slots:
    QDBusUnixFileDescriptor Inhibit(const QString &what, const QString &who, const QString &why,
                                    const QString &mode)
    {
        m_log.add(QStringLiteral("login1.Inhibit(%1, %2, %3, %4)").arg(what, who, why, mode));
        if (m_answer == Answer::Refuse) {
            sendErrorReply(QDBusError::AccessDenied, QStringLiteral("not now"));
            return {};
        }
        closeReadEnd();
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0)
            return {};
        m_readEnd = ends[0];
        const QDBusUnixFileDescriptor handed(ends[1]); // a copy of the write end
        ::close(ends[1]);
        return handed;
    }

private:
    void closeReadEnd()
    {
        if (m_readEnd >= 0)
            ::close(m_readEnd);
        m_readEnd = -1;
    }
    CallLog &m_log;
    Answer &m_answer;
    int m_readEnd = -1;
};

// A dbus-daemon of the test's own, serving as both the session and the system
// bus, and the fakes on a connection of their own, answering from their own
// thread (the program's calls wait for answers on the GUI thread).
class PrivateBus
{
public:
    bool start()
    {
        const QString config = m_dir.filePath(QStringLiteral("bus.conf"));
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.write(
            QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus "
                           "Configuration 1.0//EN\" "
                           "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                           "<busconfig><type>session</type><listen>unix:dir=%1</listen>"
                           "<auth>EXTERNAL</auth><policy context=\"default\">"
                           "<allow send_destination=\"*\" eavesdrop=\"true\"/>"
                           "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n")
                .arg(m_dir.path())
                .toUtf8());
        file.close();
        m_daemon.setProgram(QStringLiteral("dbus-daemon"));
        m_daemon.setArguments({QStringLiteral("--config-file=") + config,
                               QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        m_daemon.start();
        if (!m_daemon.waitForStarted(10000))
            return false;
        while (!m_daemon.canReadLine() && m_daemon.waitForReadyRead(10000)) {
        }
        address = QString::fromUtf8(m_daemon.readLine()).trimmed();
        return !address.isEmpty();
    }
    ~PrivateBus()
    {
        if (m_thread.isRunning()) {
            QDBusConnection::disconnectFromBus(QStringLiteral("fake-desktop"));
            m_thread.quit();
            m_thread.wait();
        }
        m_screenSaver.reset();
        m_login.reset();
        m_daemon.terminate();
        m_daemon.waitForFinished(5000);
    }

    // The fakes, answering as told; a service Absent has no name on the bus.
    void serve(Answer screenSaver, Answer login)
    {
        m_screenSaverAnswer = screenSaver;
        m_loginAnswer = login;
        if (!m_thread.isRunning()) {
            m_screenSaver = std::make_unique<FakeScreenSaver>(log, m_screenSaverAnswer);
            m_login = std::make_unique<FakeLogin>(log, m_loginAnswer);
            m_thread.start();
            m_screenSaver->moveToThread(&m_thread);
            m_login->moveToThread(&m_thread);
            QDBusConnection fake =
                QDBusConnection::connectToBus(address, QStringLiteral("fake-desktop"));
            fake.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), m_screenSaver.get(),
                                QDBusConnection::ExportAllSlots);
            fake.registerObject(QStringLiteral("/org/freedesktop/login1"), m_login.get(),
                                QDBusConnection::ExportAllSlots);
        }
        QDBusConnection fake(QStringLiteral("fake-desktop"));
        const auto own = [&](const char *name, Answer answer) {
            if (answer == Answer::Absent)
                fake.unregisterService(QLatin1String(name));
            else
                fake.registerService(QLatin1String(name));
        };
        own("org.freedesktop.ScreenSaver", screenSaver);
        own("org.freedesktop.login1", login);
        log.clear();
    }

    bool loginHandedOutClosed() const { return m_login && m_login->handedOutClosed(); }

    QString address;
    CallLog log;

private:
    QTemporaryDir m_dir;
    QProcess m_daemon;
    QThread m_thread;
    Answer m_screenSaverAnswer = Answer::Absent;
    Answer m_loginAnswer = Answer::Absent;
    std::unique_ptr<FakeScreenSaver> m_screenSaver;
    std::unique_ptr<FakeLogin> m_login;
};

// Warnings and errors the program prints while a test runs.
QStringList printed;
void keepPrinted(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        printed << text;
}

} // namespace

Q_DECLARE_METATYPE(Answer)

class TestKeepAwake : public QObject
{
    Q_OBJECT
    std::unique_ptr<PrivateBus> bus;

private slots:
    void initTestCase();
    void cleanupTestCase();
    void recorderRecordsAndRefuses();
    void defaultInstanceKeepsNoCalls();
    void inhibitorsAsTheServicesAnswer_data();
    void inhibitorsAsTheServicesAnswer();
    void noBusIsSilent();
    void mainWindowHoldsWhileItLives_data();
    void mainWindowHoldsWhileItLives();
};

void TestKeepAwake::initTestCase()
{
    bus = std::make_unique<PrivateBus>();
    QVERIFY2(bus->start(), "dbus-daemon did not start");
    // Both of the program's buses are the private one (read when they are first
    // used, which is after this).
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus->address.toUtf8());
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", bus->address.toUtf8());
    setUpShellTest(ShellTexts::English);
}

void TestKeepAwake::cleanupTestCase()
{
    tearDownShellTest();
    bus.reset();
}

void TestKeepAwake::recorderRecordsAndRefuses()
{
    KeepAwake recorder;
    KeepAwake::setInstance(&recorder);
    QCOMPARE(KeepAwake::instance(), &recorder);
    recorder.refuseNextExecutionStates(1);
    QVERIFY(!KeepAwake::instance()->setExecutionState(KeepAwake::SystemRequired));
    QVERIFY(KeepAwake::instance()->setExecutionState(KeepAwake::DisplayRequired));
    KeepAwake::instance()->injectNullPointerMove();
    KeepAwake::instance()->release();
    KeepAwake::setInstance(nullptr);
    QCOMPARE(recorder.calls().size(), 4);
    QCOMPARE(recorder.calls().at(0).flags, uint32_t(KeepAwake::SystemRequired));
    QCOMPARE(recorder.calls().at(1).flags, uint32_t(KeepAwake::DisplayRequired));
    QCOMPARE(recorder.calls().at(2).kind, KeepAwake::Call::NullPointerMove);
    QCOMPARE(recorder.calls().at(3).kind, KeepAwake::Call::Release);
    QCOMPARE(bus->log.calls(), QStringList());
}

void TestKeepAwake::defaultInstanceKeepsNoCalls()
{
    // No service on the bus: asked at every renewal, nothing held, nothing said.
    bus->serve(Answer::Absent, Answer::Absent);
    printed.clear();
    const QtMessageHandler before = qInstallMessageHandler(keepPrinted);
    KeepAwake *power = KeepAwake::instance();
    for (int i = 0; i < 7; ++i) {
        QVERIFY(power->setExecutionState(KeepAwake::Continuous | KeepAwake::SystemRequired));
        power->injectNullPointerMove();
        QTest::qWait(20);
    }
    power->release();
    qInstallMessageHandler(before);
    QVERIFY(power->calls().isEmpty());
    QCOMPARE(printed, QStringList());
}

void TestKeepAwake::inhibitorsAsTheServicesAnswer_data()
{
    QTest::addColumn<Answer>("screenSaver");
    QTest::addColumn<Answer>("login");
    QTest::addColumn<bool>("display");
    QTest::addColumn<bool>("machine");
    QTest::addColumn<QStringList>("calls");
    const QString inhibit = QStringLiteral("ScreenSaver.Inhibit(Ostrel, preview)");
    const QString unInhibit = QStringLiteral("ScreenSaver.UnInhibit(7)");
    const QString sleep = QStringLiteral("login1.Inhibit(idle:sleep, Ostrel, preview, block)");
    QTest::newRow("both granted") << Answer::Grant << Answer::Grant << true << true
                                  << QStringList{inhibit, sleep, unInhibit};
    QTest::newRow("display only") << Answer::Grant << Answer::Grant << true << false
                                  << QStringList{inhibit, unInhibit};
    QTest::newRow("machine only") << Answer::Grant << Answer::Grant << false << true
                                  << QStringList{sleep};
    QTest::newRow("no screen saver")
        << Answer::Absent << Answer::Grant << true << true << QStringList{sleep};
    QTest::newRow("no logind") << Answer::Grant << Answer::Absent << true << true
                               << QStringList{inhibit, unInhibit};
    QTest::newRow("both refuse") << Answer::Refuse << Answer::Refuse << true << true
                                 << QStringList{inhibit, sleep, inhibit, sleep};
}

// What is held follows what the services grant; a refused or missing service is
// asked again at the next renewal, a held one is not; everything held is given
// back, and nothing is printed on the way.
void TestKeepAwake::inhibitorsAsTheServicesAnswer()
{
    QFETCH(Answer, screenSaver);
    QFETCH(Answer, login);
    QFETCH(bool, display);
    QFETCH(bool, machine);
    QFETCH(QStringList, calls);
    bus->serve(screenSaver, login);
    printed.clear();
    const QtMessageHandler before = qInstallMessageHandler(keepPrinted);
    {
        QDBusConnection connection =
            QDBusConnection::connectToBus(bus->address, QStringLiteral("program"));
        DesktopInhibitor inhibitor(connection, connection);
        inhibitor.setTexts(QStringLiteral("Ostrel"), QStringLiteral("preview"));
        inhibitor.want(display, machine);
        const bool holdsDisplay = display && screenSaver == Answer::Grant;
        const bool holdsMachine = machine && login == Answer::Grant;
        const int asked =
            int(display && screenSaver != Answer::Absent) + int(machine && login != Answer::Absent);
        QTRY_COMPARE(bus->log.calls().size(), asked);
        QTRY_COMPARE(inhibitor.holdsDisplay(), holdsDisplay);
        QTRY_COMPARE(inhibitor.holdsMachine(), holdsMachine);
        QTRY_VERIFY(!inhibitor.answering()); // every answer in
        inhibitor.want(display, machine);
        QTRY_VERIFY(!inhibitor.answering());
        inhibitor.releaseAll();
        QVERIFY(!inhibitor.holdsDisplay());
        QVERIFY(!inhibitor.holdsMachine());
        if (holdsMachine)
            QTRY_VERIFY(bus->loginHandedOutClosed());
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("program"));
    qInstallMessageHandler(before);
    QStringList seen = bus->log.calls();
    // The two buses' calls may arrive in either order; their order within one
    // service is what counts.
    std::stable_sort(seen.begin(), seen.end(), [](const QString &a, const QString &b) {
        return a.startsWith(QLatin1String("Screen")) && !b.startsWith(QLatin1String("Screen"));
    });
    std::stable_sort(calls.begin(), calls.end(), [](const QString &a, const QString &b) {
        return a.startsWith(QLatin1String("Screen")) && !b.startsWith(QLatin1String("Screen"));
    });
    QCOMPARE(seen, calls);
    QCOMPARE(printed, QStringList());
}

// A desktop without a bus at all: nothing held, nothing said.
void TestKeepAwake::noBusIsSilent()
{
    printed.clear();
    const QtMessageHandler before = qInstallMessageHandler(keepPrinted);
    {
        QDBusConnection none = QDBusConnection::connectToBus(
            QStringLiteral("unix:path=/nonexistent/ostrel-bus"), QStringLiteral("none"));
        QVERIFY(!none.isConnected());
        DesktopInhibitor inhibitor(none, none);
        inhibitor.want(true, true);
        QTest::qWait(20);
        QVERIFY(!inhibitor.holdsDisplay());
        QVERIFY(!inhibitor.holdsMachine());
        inhibitor.releaseAll();
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("none"));
    qInstallMessageHandler(before);
    QCOMPARE(printed, QStringList());
}

void TestKeepAwake::mainWindowHoldsWhileItLives_data()
{
    QTest::addColumn<int>("ticks");
    QTest::addColumn<bool>("minimised");
    QTest::newRow("one tick") << 1 << false;
    QTest::newRow("three ticks, held once") << 3 << false;
    QTest::newRow("minimised") << 2 << true;
}

// The main window's own keep-awake tick takes the display's and the machine's
// inhibitors on the program's buses, holds them over later ticks, and its end
// gives them back.
void TestKeepAwake::mainWindowHoldsWhileItLives()
{
    QFETCH(int, ticks);
    QFETCH(bool, minimised);
    bus->serve(Answer::Grant, Answer::Grant);
    KeepAwake::setInstance(nullptr);
    const QString reason = i18nText("ids_keepawakereason");
    QVERIFY(!reason.isEmpty());
    const QString app = QCoreApplication::applicationName();
    auto window = std::make_unique<MainWindow>(nullptr);
    if (minimised)
        window->setWindowState(Qt::WindowMinimized);
    QCOMPARE(bus->log.calls(), QStringList()); // nothing before the first tick
    for (int i = 0; i < ticks; ++i) {
        window->keepAwake();
        QTRY_COMPARE(bus->log.calls().size(), 2);
    }
    QTest::qWait(50);
    QStringList seen = bus->log.calls();
    std::sort(seen.begin(), seen.end());
    QCOMPARE(seen,
             QStringList(
                 {QStringLiteral("ScreenSaver.Inhibit(%1, %2)").arg(app, reason),
                  QStringLiteral("login1.Inhibit(idle:sleep, %1, %2, block)").arg(app, reason)}));
    QVERIFY(!bus->loginHandedOutClosed());
    window.reset();
    QCOMPARE(bus->log.calls().size(), 3);
    QCOMPARE(bus->log.calls().last(), QStringLiteral("ScreenSaver.UnInhibit(7)"));
    QTRY_VERIFY(bus->loginHandedOutClosed());
}

QTEST_MAIN(TestKeepAwake)
#include "tst_keepawake.moc"
