/*
 * Checks which pairs of subsystem and action count as a device change, using a table of rows, then
 * that a fresh notifier stays silent and that the screen DPI override can be set and lifted. The
 * table rows call a static function, so they need neither a notifier object nor an event source.
 */
#include "platform/os/devicenotifier.h"
#include "platform/os/screendpi.h"

#include <QtTest>

class TestDeviceNotifier : public QObject
{
    Q_OBJECT

private slots:
    // Arrivals and removals of USB devices, video devices and serial ports count;
    // other subsystems and other actions do not.
    void deviceChange_data()
    {
        QTest::addColumn<QByteArray>("subsystem");
        QTest::addColumn<QByteArray>("action");
        QTest::addColumn<bool>("counts");
        QTest::newRow("usb add") << QByteArray("usb") << QByteArray("add") << true;
        QTest::newRow("usb remove") << QByteArray("usb") << QByteArray("remove") << true;
        QTest::newRow("video add") << QByteArray("video4linux") << QByteArray("add") << true;
        QTest::newRow("tty remove") << QByteArray("tty") << QByteArray("remove") << true;
        QTest::newRow("usb change") << QByteArray("usb") << QByteArray("change") << false;
        QTest::newRow("usb bind") << QByteArray("usb") << QByteArray("bind") << false;
        QTest::newRow("block add") << QByteArray("block") << QByteArray("add") << false;
        // A default-constructed QByteArray is null as well as empty; an otherwise accepted action
        // must not be enough on its own.
        QTest::newRow("no subsystem") << QByteArray() << QByteArray("add") << false;
    }
    void deviceChange()
    {
        QFETCH(QByteArray, subsystem);
        QFETCH(QByteArray, action);
        QFETCH(bool, counts);
        QCOMPARE(DeviceNotifier::isDeviceChange(subsystem, action), counts);
    }

    // Without a udev daemon the monitor may not listen; it never fires then.
    void quietWithoutEvents()
    {
        DeviceNotifier notifier;
        QSignalSpy changed(&notifier, &DeviceNotifier::devicesChanged);
        // Gives anything queued during construction one chance to arrive before the count is
        // taken; it does not wait for later events.
        QCoreApplication::processEvents();
        QCOMPARE(changed.size(), 0);
#ifndef OSTREL_HAVE_UDEV
        QVERIFY(!notifier.isListening());
#endif
    }

    void screenDpiOverride()
    {
        setScreenDpiOverride(144);
        QCOMPARE(systemScreenDpi(), 144);
        // Zero lifts the override instead of being reported as the DPI. The real value depends on
        // the machine, so only its sign is checked.
        setScreenDpiOverride(0);
        QVERIFY(systemScreenDpi() > 0);
    }
};

QTEST_MAIN(TestDeviceNotifier)
#include "tst_devicenotifier.moc"
