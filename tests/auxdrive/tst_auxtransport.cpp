// Serial transport and port detection of the accessory library: line settings,
// raw bytes, exchange results, exclusive open, and detection on a fake sysfs tree.
#include <QtTest>

#include <termios.h>

#include "auxdrive/coml.h"
#include "auxdrive/portdetect.h"
#include "auxtestenv.h"
#include "simserialdevice.h"

using namespace auxdrive;

namespace {

// Answers every chunk of received bytes with a fixed reply.
class ScriptedDevice : public SimSerialDevice
{
public:
    // Calls start() in the body, after reply_ has its value, so onBytes cannot run against a reply
    // that is not yet built.
    explicit ScriptedDevice(Bytes reply) : reply_(std::move(reply)) { start(); }
    // Stops the device while this class's part still exists: onBytes reads reply_, which is
    // already destroyed when the base destructor runs.
    ~ScriptedDevice() override { stop(); }

protected:
    // Takes whatever has arrived as one chunk, and the swap leaves buffer_ empty, so the next call
    // sees new bytes alone. There is no framing: a command that arrives in two pieces is answered
    // twice and recorded as two frames. An empty reply_ keeps the device silent while the chunk is
    // still recorded.
    void onBytes() override
    {
        Bytes chunk;
        chunk.swap(buffer_);
        if (!reply_.empty())
            send(reply_);
        recordFrame(chunk);
    }

private:
    Bytes reply_;
};

// A port whose protocol check accepts nothing.
class RejectingPort : public ComL
{
public:
    using ComL::ComL;
    // Refuses every reply, so a command that still succeeds on this port cannot have been judged
    // by its reply.
    bool CheckReply(const uint8_t *, int) override { return false; }
};

} // namespace

// Lets a QVariant hold Bytes, which the "answer" column and its QFETCH need. The macro specialises
// a Qt template, so it has to stand outside any namespace.
Q_DECLARE_METATYPE(Bytes)

class TstAuxTransport : public QObject
{
    Q_OBJECT

private slots:
    void portNumberFromName_data();
    void portNumberFromName();
    void detection_data();
    void detection();
    void lineSettings_data();
    void lineSettings();
    void rawBytesPassUnchanged();
    void transferResult_data();
    void transferResult();
    void portNotOpened();
    void openIsExclusive();
    void acmFallback();
    void writeOnlyCommandJudgedByWrite();
    void hungUpLineFailsRead();
    void hexDumpIsBounded();
};

// The number must follow a known prefix and run to the end of the name; a name that breaks this
// gives -1, as "ttyUSB3a" does despite its digit.
void TstAuxTransport::portNumberFromName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("port");
    QTest::newRow("usb") << "ttyUSB7" << 7;
    QTest::newRow("acm") << "ttyACM12" << 12;
    QTest::newRow("other kind") << "ttyS0" << -1;
    QTest::newRow("no number") << "ttyUSB" << -1;
    QTest::newRow("trailing letter") << "ttyUSB3a" << -1;
}

void TstAuxTransport::portNumberFromName()
{
    QFETCH(QString, name);
    QFETCH(int, port);
    QCOMPARE(portNumberFromTtyName(name.toStdString()), port);
}

void TstAuxTransport::detection_data()
{
    // Entries "name:vid:pid:usb|acm", "name:platform" or "name:virtual".
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<int>("vid");
    QTest::addColumn<int>("pid");
    QTest::addColumn<int>("port");
    // The two entries without USB ids must be passed over without ending the search; the result 7
    // comes from the name ttyUSB7.
    QTest::newRow("usb serial, ids two levels up")
        << QStringList{"tty0:virtual", "ttyS0:platform", "ttyUSB7:5a17:0e51:usb"} << 0x5A17
        << 0x0E51 << 7;
    QTest::newRow("acm, ids one level up")
        << QStringList{"ttyACM3:5a17:0e52:acm"} << 0x5A17 << 0x0E52 << 3;
    QTest::newRow("hex letters compared as numbers")
        << QStringList{"ttyUSB1:abcd:00ef:usb"} << 0xABCD << 0x00EF << 1;
    // ttyUSB5 is added first, yet port 2 is expected, so the order of creation must not matter.
    QTest::newRow("first match in name order wins")
        << QStringList{"ttyUSB5:5a17:0e51:usb", "ttyUSB2:5a17:0e51:usb"} << 0x5A17 << 0x0E51 << 2;
    QTest::newRow("product differs")
        << QStringList{"ttyUSB7:5a17:0e52:usb"} << 0x5A17 << 0x0E51 << -1;
    QTest::newRow("vendor differs")
        << QStringList{"ttyUSB7:5a18:0e51:usb"} << 0x5A17 << 0x0E51 << -1;
    // ttyAMA0 sorts before ttyUSB9 and has the right ids, but its name yields no port number. The
    // result is then -1 and not 9: the search does not go on to a later match.
    QTest::newRow("unparsable match ends the walk")
        << QStringList{"ttyAMA0:5a17:0e51:usb", "ttyUSB9:5a17:0e51:usb"} << 0x5A17 << 0x0E51 << -1;
    QTest::newRow("nothing attached") << QStringList{"tty0:virtual"} << 0x5A17 << 0x0E51 << -1;
}

// Builds the fake tree from the row's entries before asking for the port. The second field selects
// the kind of entry; when it is neither "virtual" nor "platform" it is read as the hexadecimal
// vendor id, and two more fields must follow.
void TstAuxTransport::detection()
{
    QFETCH(QStringList, entries);
    QFETCH(int, vid);
    QFETCH(int, pid);
    QFETCH(int, port);
    AuxTestEnv env;
    for (const QString &e : entries) {
        QStringList f = e.split(':');
        std::string name = f[0].toStdString();
        if (f[1] == "virtual")
            env.tree.addVirtualTty(name);
        else if (f[1] == "platform")
            env.tree.addPlatformTty(name);
        else
            env.tree.addUsbTty(name, uint16_t(f[1].toUInt(nullptr, 16)),
                               uint16_t(f[2].toUInt(nullptr, 16)),
                               f[3] == "acm" ? SimTree::Kind::Acm : SimTree::Kind::UsbSerial);
    }
    QCOMPARE(DetectPortNum(uint16_t(vid), uint16_t(pid)), port);
}

// Zero and negative rates both select the default of 115200; the speed column holds the termios
// constant, not the number itself.
void TstAuxTransport::lineSettings_data()
{
    QTest::addColumn<int>("baud");
    QTest::addColumn<int>("speed");
    QTest::newRow("0 gives 115200") << 0 << int(B115200);
    QTest::newRow("-5 gives 115200") << -5 << int(B115200);
    QTest::newRow("9600") << 9600 << int(B9600);
}

void TstAuxTransport::lineSettings()
{
    QFETCH(int, baud);
    QFETCH(int, speed);
    AuxTestEnv env;
    ScriptedDevice dev({});
    env.tree.linkDevice("ttyUSB4", dev.slavePath());
    ComL port(4, baud);
    QVERIFY(port.IsOpen());
    QCOMPARE(port.baudRate(), baud > 0 ? baud : 115200);
    struct termios tio;
    // On a Linux pseudo-terminal the master side reports the settings of the slave, so this reads
    // what ComL set on its own end.
    QCOMPARE(tcgetattr(dev.masterFd(), &tio), 0);
    QCOMPARE(int(cfgetospeed(&tio)), speed);
    // CSIZE is a mask over several bits, so the masked value is compared with CS8 and not just
    // tested for being non-zero.
    QCOMPARE(int(tio.c_cflag & CSIZE), int(CS8));
    QCOMPARE(int(tio.c_cflag & (PARENB | CSTOPB)), 0);
    QCOMPARE(int(tio.c_iflag & (IXON | IXOFF | IXANY | ICRNL | INLCR | IGNCR)), 0);
    // ICANON would hold input back until a line end, ECHO would send the device's bytes back to
    // it, and ISIG would turn bytes such as 0x03 into signals.
    QCOMPARE(int(tio.c_lflag & (ICANON | ECHO | ISIG)), 0);
    // Output processing could turn a sent LF into CR LF and so lengthen a command.
    QCOMPARE(int(tio.c_oflag & OPOST), 0);
}

// The same bytes serve as command and as reply, so one transfer checks both directions. 0x03 and
// 0x1A are the usual interrupt and suspend characters of a terminal and must pass as data too.
void TstAuxTransport::rawBytesPassUnchanged()
{
    // XON, XOFF, CR and LF are ordinary data of the devices.
    const Bytes raw = {0xFA, 0x11, 0x13, 0x0D, 0x0A, 0x03, 0x1A, 0xFF};
    AuxTestEnv env;
    ScriptedDevice dev(raw);
    env.tree.linkDevice("ttyUSB4", dev.slavePath());
    ComL port(4, 115200);
    QVERIFY(port.IsOpen());
    uint8_t reply[8] = {};
    // Holds the room in the reply buffer on the way in and the number of bytes received on the way
    // out.
    int length = 8;
    QVERIFY(port.Transfer(raw.data(), int(raw.size()), reply, &length));
    QCOMPARE(length, 8);
    QCOMPARE(Bytes(reply, reply + 8), raw);
    QCOMPARE(dev.received(), raw);
}

void TstAuxTransport::transferResult_data()
{
    QTest::addColumn<Bytes>("answer");
    QTest::addColumn<bool>("ok");
    QTest::newRow("no byte") << Bytes{} << false;
    QTest::newRow("one byte") << Bytes{0x42} << true;
    // Three bytes arrive where six were asked for: the transfer still succeeds and the length
    // drops from 6 to 3. Only a reply without any byte counts as a failure.
    QTest::newRow("fewer than asked") << Bytes{0x42, 0x43, 0x44} << true;
}

void TstAuxTransport::transferResult()
{
    QFETCH(Bytes, answer);
    QFETCH(bool, ok);
    AuxTestEnv env;
    ScriptedDevice dev(answer);
    env.tree.linkDevice("ttyUSB2", dev.slavePath());
    ComL port(2, 0);
    const uint8_t command[3] = {1, 2, 3};
    uint8_t reply[6] = {};
    int length = 6;
    QCOMPARE(port.Transfer(command, 3, reply, &length), ok);
    // After a failure the length and the buffer are left unchecked, so callers should not rely on
    // their content.
    if (ok) {
        QCOMPARE(length, int(answer.size()));
        QCOMPARE(Bytes(reply, reply + length), answer);
    }
}

void TstAuxTransport::portNotOpened()
{
    AuxTestEnv env;
    ScriptedDevice dev({0x01});
    env.tree.linkDevice("ttyUSB1", dev.slavePath());
    ComL negative(-1, 0);
    QVERIFY(!negative.IsOpen());
    // Only ttyUSB1 exists here, so number 3 finds no device and must not fall back to another
    // port.
    ComL missing(3, 0);
    QVERIFY(!missing.IsOpen());
    const uint8_t command[1] = {9};
    uint8_t reply[2];
    int length = 2;
    QVERIFY(!missing.Transfer(command, 1, reply, &length));
    // The failed transfer must not have reached the one device that is present.
    QVERIFY(dev.received().empty());
    QVERIFY(ComL::portPaths(env.tree.devRoot(), -1).empty());
}

void TstAuxTransport::openIsExclusive()
{
    AuxTestEnv env;
    ScriptedDevice dev({});
    // The inner block ends the life of both ports, so the last open shows that closing gives up
    // the exclusive hold.
    env.tree.linkDevice("ttyUSB6", dev.slavePath());
    {
        ComL first(6, 0);
        QVERIFY(first.IsOpen());
        ComL second(6, 0);
        QVERIFY(!second.IsOpen());
    }
    ComL again(6, 0);
    QVERIFY(again.IsOpen());
}

// No ttyUSB5 exists, so opening number 5 has to find the ttyACM name with the same number.
void TstAuxTransport::acmFallback()
{
    AuxTestEnv env;
    ScriptedDevice dev({0x07});
    env.tree.linkDevice("ttyACM5", dev.slavePath());
    ComL port(5, 0);
    QVERIFY(port.IsOpen());
    const uint8_t command[1] = {9};
    uint8_t reply[1];
    int length = 1;
    QVERIFY(port.Transfer(command, 1, reply, &length));
    QCOMPARE(int(reply[0]), 7);
}

void TstAuxTransport::writeOnlyCommandJudgedByWrite()
{
    AuxTestEnv env;
    ScriptedDevice dev({});
    env.tree.linkDevice("ttyUSB3", dev.slavePath());
    RejectingPort port(3, 0);
    uint8_t command[4] = {1, 2, 3, 4};
    // The null reply buffer marks a command without an answer: it succeeds although the device
    // stays silent and CheckReply would refuse.
    QVERIFY(port.CmdPri(command, 4, nullptr, nullptr));
    // Waits until the device has recorded the command, so the unplugging cannot overtake the first
    // write.
    QVERIFY(dev.waitForFrames(1));
    dev.unplug();
    QVERIFY(!port.CmdPri(command, 4, nullptr, nullptr));
}

void TstAuxTransport::hungUpLineFailsRead()
{
    AuxTestEnv env;
    ScriptedDevice dev({});
    env.tree.linkDevice("ttyUSB3", dev.slavePath());
    ComL port(3, 0);
    uint8_t buffer[4];
    int length = 4;
    QCOMPARE(port.ReadCom(buffer, &length, 0), 0); // nothing sent: a time-out
    QCOMPARE(port.ProbeLine(), 0);
    dev.unplug();
    // ReadCom may have changed the length in the first call, so the room is stated again.
    length = 4;
    QCOMPARE(port.ReadCom(buffer, &length, 0), -1); // a failure, not a time-out
    QVERIFY(port.ProbeLine() != 0);
}

void TstAuxTransport::hexDumpIsBounded()
{
    const uint8_t three[3] = {0x0A, 0xFF, 0x00};
    QCOMPARE(QString::fromStdString(ComL::hexDump(three, 3)), QString(" 0A FF 00"));
    std::vector<uint8_t> many(100, 0xAB);
    // Each byte takes three characters, a space and two digits. Of the 100 bytes 66 are shown,
    // which gives 198 characters.
    QCOMPARE(int(ComL::hexDump(many.data(), 100).size()), 66 * 3);
}

QTEST_GUILESS_MAIN(TstAuxTransport)
#include "tst_auxtransport.moc"
