// The xy_* exports against a simulated stage on a pseudo-terminal: command
// bytes, values and device error codes, the busy rule, reset and homing results
// through the monitor thread, a lost port, and closing.
#include <QtTest>

#include <atomic>
#include <climits>
#include <thread>

#include "auxdrive.h"
#include "auxdrive/usbids.h"
#include "auxtestenv.h"
#include "eventlog.h"
#include "simstage.h"

Q_DECLARE_METATYPE(Bytes)

namespace {

// Empty parts are skipped, so doubled blanks do no harm. A part that is not hexadecimal becomes 0,
// because toUInt returns 0 on failure.
Bytes hex(const char *text)
{
    Bytes b;
    for (const QByteArray &part : QByteArray(text).split(' '))
        if (!part.isEmpty())
            b.push_back(uint8_t(part.toUInt(nullptr, 16)));
    return b;
}

// The library keeps a pointer to log as callback context, so the handle must be closed before log
// goes. The destructor body does that ahead of the members' own destruction. Closing can itself
// report an event, as closeWhilePendingReportsTimeOut shows.
struct OpenStage
{
    AuxTestEnv env;
    SimStage sim;
    EventLog log;
    XyHandle h = nullptr;
    OpenStage()
    {
        // The name's number must match the 7 passed to xy_Open.
        env.tree.linkDevice("ttyUSB7", sim.slavePath());
        h = xy_Open(7, 115200, &EventLog::callback, &log);
    }
    ~OpenStage() { xy_Close(h); }
};

// Runs one operation by name; out receives the value or position.
SdkResult runOp(XyHandle h, const QString &op, int id, int axis, int value, int *out)
{
    if (op == "get")
        return xy_Get(h, id, axis, out);
    if (op == "set")
        return xy_Set(h, id, axis, value);
    // Only the lower limit is asked for. The other two pointers may be null.
    if (op == "range")
        return xy_Range(h, id, axis, out, nullptr, nullptr);
    if (op == "stop")
        return xy_Stop(h, axis, out);
    if (op == "reboot")
        return xy_Reboot(h);
    // This export returns text instead of a status, so null is translated to E_FAIL for the
    // callers that compare codes.
    if (op == "version")
        return xy_FwVersion(h) ? S_OK : E_FAIL;
    if (op == "reset")
        return xy_Reset(h, axis);
    if (op == "home")
        return xy_GoToHomePoint(h, axis);
    // A misspelled operation in a data row ends here and fails the test instead of passing
    // unnoticed.
    return E_UNEXPECTED;
}

} // namespace

// The tests look at the library from three sides: the bytes recorded by the simulator, the
// returned codes and values, and the events that the monitor thread puts into the log. Events
// arrive asynchronously, so tests wait for them before comparing.
class TstAuxStage : public QObject
{
    Q_OBJECT

private slots:
    void detectAndOpen();
    void portFromEnvironment_data();
    void portFromEnvironment();
    void openWithoutDeviceFailsQuietly();
    void commandBytes_data();
    void commandBytes();
    void valuesTravel();
    void deviceErrorCodes_data();
    void deviceErrorCodes();
    void badReplies_data();
    void badReplies();
    void truncatedReplies();
    void idsWithoutCommand_data();
    void idsWithoutCommand();
    void stopReplyOfOtherRegister();
    void firmwareVersion();
    void busyWhileResultPending();
    void resultStatus_data();
    void resultStatus();
    void missingResultTimesOutOnCommandedAxis();
    void strayBytesAreNoResult_data();
    void strayBytesAreNoResult();
    void resultDuringQuery_data();
    void resultDuringQuery();
    void racingResetsSendOne();
    void lostPort();
    void closeWhilePendingReportsTimeOut();
    void closeFromCallback();
    void nullHandle();
};

void TstAuxStage::detectAndOpen()
{
    AuxTestEnv env;
    SimStage sim;
    env.tree.addUsbTty("ttyUSB7", auxdrive::kAccessoryVendorId, auxdrive::kStageProductId,
                       SimTree::Kind::UsbSerial);
    env.tree.linkDevice("ttyUSB7", sim.slavePath());
    QCOMPARE(xy_DetectPortNum(), 7);
    QCOMPARE(light_DetectPortNum(), -1);
    // Port -1 asks for the search, and opening without a callback is allowed.
    XyHandle h = xy_Open(-1, 0, nullptr, nullptr);
    QVERIFY(h);
    int v = -1;
    // A successful read proves that the port found by the search is the one the simulator answers
    // on.
    QCOMPARE(xy_Get(h, 1, 0, &v), S_OK);
    xy_Close(h);
}

// A device path in AUXDRIVE_STAGE_PORT stands in for the search by USB ids: its
// trailing number is the port, and only the stage opens it.
void TstAuxStage::portFromEnvironment_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("port");
    // The pseudo-terminal's path is known only at run time, so -2 tells the test to work out the
    // expected number itself.
    QTest::newRow("pseudo-terminal") << "" << -2; // the simulator's own path
    QTest::newRow("no number") << "/dev/ttyS" << -1;
    QTest::newRow("too many digits") << "/dev/pts/1234567" << -1;
}

void TstAuxStage::portFromEnvironment()
{
    QFETCH(QString, name);
    QFETCH(int, port);
    AuxTestEnv env;
    SimStage sim;
    const QByteArray path = name.isEmpty() ? QByteArray::fromStdString(sim.slavePath())
                                           : name.toUtf8();
    qputenv(auxdrive::kStagePortVariable, path);
    // Takes the digits after the last slash: a path of /dev/pts/5 gives port 5.
    const int expected = port == -2 ? path.mid(path.lastIndexOf('/') + 1).toInt() : port;
    QCOMPARE(xy_DetectPortNum(), expected);
    // The variable names a stage, so the light search must not report it.
    QCOMPARE(light_DetectPortNum(), -1);
    if (expected >= 0) {
        QVERIFY(!light_Open(expected, 0)); // the light never takes the stage's path
        XyHandle h = xy_Open(-1, 0, nullptr, nullptr);
        QVERIFY(h);
        int v = -1;
        QCOMPARE(xy_Get(h, 1, 0, &v), S_OK);
        xy_Close(h);
    }
    // The variable belongs to the whole process and would reach later tests. Without it the search
    // falls back to the tree, which has no stage here.
    qunsetenv(auxdrive::kStagePortVariable);
    QCOMPARE(xy_DetectPortNum(), -1);
}

void TstAuxStage::openWithoutDeviceFailsQuietly()
{
    AuxTestEnv env;
    EventLog log;
    QVERIFY(!xy_Open(-1, 115200, &EventLog::callback, &log));
    QVERIFY(!xy_Open(3, 115200, &EventLog::callback, &log));
    // -1 alone requests a search. Another negative number is no port and is refused.
    QVERIFY(!xy_Open(-2, 115200, &EventLog::callback, &log));
    // The monitor only runs on an opened port: no event at all.
    QVERIFY(log.events().empty());
}

// The expected frames share one layout: FA FB, then FF for a query or 00 for a command, two
// register bytes, FC FD, a payload length, the payload and FF FF. In "get 1" the length is 01 and
// the payload is the axis, 01.
void TstAuxStage::commandBytes_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("axis");
    QTest::addColumn<int>("value");
    QTest::addColumn<Bytes>("bytes");
    QTest::newRow("get 1, one byte")
        << "get" << 1 << 1 << 0 << hex("FA FB FF 00 10 FC FD 01 01 FF FF");
    QTest::newRow("get 5, four bytes")
        << "get" << 5 << 0 << 0 << hex("FA FB FF 02 00 FC FD 01 00 FF FF");
    QTest::newRow("get 13 position")
        << "get" << 13 << 1 << 0 << hex("FA FB FF 04 02 FC FD 01 01 FF FF");
    QTest::newRow("get 15 motion")
        << "get" << 15 << 0 << 0 << hex("FA FB FF 04 01 FC FD 01 00 FF FF");
    // Id 1 is one byte wide, so of 0x1234 only 34 is sent. The length 02 counts the axis and that
    // byte.
    QTest::newRow("set 1, low byte")
        << "set" << 1 << 1 << 0x1234 << hex("FA FB 00 00 10 FC FD 02 01 34 FF FF");
    // The length 05 is the axis plus four value bytes. -2 goes out in two's complement, high byte
    // first: FF FF FF FE.
    QTest::newRow("set 3, big-endian")
        << "set" << 3 << 0 << -2 << hex("FA FB 00 00 12 FC FD 05 00 FF FF FF FE FF FF");
    QTest::newRow("set 11") << "set" << 11 << 1 << 0x01020304
                            << hex("FA FB 00 02 11 FC FD 05 01 01 02 03 04 FF FF");
    // A relative move sends a direction byte and a magnitude instead of a signed number: -500
    // becomes 00 and 00 00 01 F4, for a length of 06.
    QTest::newRow("set 12 by -500")
        << "set" << 12 << 1 << -500 << hex("FA FB 00 04 01 FC FD 06 01 00 00 00 01 F4 FF FF");
    // Zero counts as the positive direction, so the direction byte is 01.
    QTest::newRow("set 12 by 0") << "set" << 12 << 0 << 0
                                 << hex("FA FB 00 04 01 FC FD 06 00 01 00 00 00 00 FF FF");
    // The magnitude of INT_MIN is 2147483648, which does not fit an int. It must still go out as
    // 80 00 00 00.
    QTest::newRow("set 12 by INT_MIN")
        << "set" << 12 << 0 << INT_MIN << hex("FA FB 00 04 01 FC FD 06 00 00 80 00 00 00 FF FF");
    QTest::newRow("range 1") << "range" << 1 << 1 << 0
                             << hex("FA FB FF 02 13 FC FD 02 01 01 FF FF");
    // A range query always uses the same register and names the setting in its payload, after the
    // axis: id 13 is 0D.
    QTest::newRow("range 13") << "range" << 13 << 0 << 0
                              << hex("FA FB FF 02 13 FC FD 02 00 0D FF FF");
    // Id 12 is not sent as 0C. The payload carries 00 in its place.
    QTest::newRow("range 12 sends 0")
        << "range" << 12 << 1 << 0 << hex("FA FB FF 02 13 FC FD 02 01 00 FF FF");
    QTest::newRow("stop") << "stop" << 0 << 1 << 0 << hex("FA FB 00 04 10 FC FD 01 01 FF FF");
    QTest::newRow("reboot") << "reboot" << 0 << 0 << 0 << hex("FA FB 00 01 FF FC FD 00 FF FF");
    QTest::newRow("version") << "version" << 0 << 0 << 0 << hex("FA FB FF 00 00 FC FD 00 FF FF");
    QTest::newRow("reset y") << "reset" << 0 << 1 << 0 << hex("FA FB 00 00 00 FC FD 01 01 FF FF");
    QTest::newRow("home x") << "home" << 0 << 0 << 0 << hex("FA FB 00 04 00 FC FD 01 00 FF FF");
}

void TstAuxStage::commandBytes()
{
    QFETCH(QString, op);
    QFETCH(int, id);
    QFETCH(int, axis);
    QFETCH(int, value);
    QFETCH(Bytes, bytes);
    OpenStage s;
    QVERIFY(s.h);
    int out = 0;
    QVERIFY(SDK_SUCCEEDED(runOp(s.h, op, id, axis, value, &out)));
    QVERIFY(s.sim.waitForFrames(1));
    // Opening sends nothing by itself, so the first recorded frame belongs to the operation.
    QCOMPARE(s.sim.frames().front(), bytes);
}

void TstAuxStage::valuesTravel()
{
    OpenStage s;
    // The simulator takes axis, register and value, whereas xy_Get takes the id before the axis.
    // Id 13 reads register 0x0402.
    s.sim.setValue(1, 0x0402, -123456);
    // 0xC8 must come back as 200. Treating the single byte as signed would give -56.
    s.sim.setValue(0, 0x0010, 0xC8);
    s.sim.setRange(1, 3, -7000, 5000, 12);
    int v = 0;
    QCOMPARE(xy_Get(s.h, 13, 1, &v), S_OK);
    QCOMPARE(v, -123456);
    QCOMPARE(xy_Get(s.h, 1, 0, &v), S_OK);
    QCOMPARE(v, 0xC8);
    // The value pointer is optional, and the query still succeeds without it.
    QCOMPARE(xy_Get(s.h, 13, 1, nullptr), S_OK);
    int lo = 0, hi = 0, def = 0;
    QCOMPARE(xy_Range(s.h, 3, 1, &lo, &hi, &def), S_OK);
    QCOMPARE(lo, -7000);
    QCOMPARE(hi, 5000);
    QCOMPARE(def, 12);
    QCOMPARE(xy_Range(s.h, 3, 1, nullptr, &hi, nullptr), S_OK);
    QCOMPARE(xy_Set(s.h, 4, 0, 98765), S_OK);
    // Looks into the simulator's register to show that the value arrived intact, not just that the
    // write was accepted.
    QCOMPARE(s.sim.value(0, 0x0013), 98765);
    QCOMPARE(xy_Set(s.h, 13, 1, 250), S_OK);
    QCOMPARE(xy_Stop(s.h, 1, &v), S_OK);
    // Stop hands back the position, which is the 250 written through id 13 just before.
    QCOMPARE(v, 250);
    QCOMPARE(xy_Stop(s.h, 1, nullptr), S_OK);
}

// The meaning of a device code depends on the operation. 0x0101 is an invalid argument for the
// one-byte id 1 but a plain failure for id 5, and 0x0303 is the other way round.
void TstAuxStage::deviceErrorCodes_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("status");
    QTest::newRow("get, value rejected") << "get" << 13 << 0x0100 << int(E_INVALIDARG);
    QTest::newRow("get, other code") << "get" << 2 << 0x0101 << int(E_FAIL);
    QTest::newRow("set 1, 0x0101") << "set" << 1 << 0x0101 << int(E_INVALIDARG);
    QTest::newRow("set 1, 0x0303") << "set" << 1 << 0x0303 << int(E_FAIL);
    QTest::newRow("set int, 0x0303") << "set" << 5 << 0x0303 << int(E_INVALIDARG);
    QTest::newRow("set int, 0x0304") << "set" << 13 << 0x0304 << int(E_INVALIDARG);
    QTest::newRow("set int, 0x0101") << "set" << 5 << 0x0101 << int(E_FAIL);
    QTest::newRow("relative move, 0x0304") << "set" << 12 << 0x0304 << int(E_INVALIDARG);
    QTest::newRow("range, 0x0313") << "range" << 4 << 0x0313 << int(E_INVALIDARG);
    QTest::newRow("range, 0x0001") << "range" << 4 << 0x0001 << int(E_FAIL);
    QTest::newRow("reboot, 0x0001") << "reboot" << 0 << 0x0001 << int(E_INVALIDARG);
    QTest::newRow("reboot, 0x0100") << "reboot" << 0 << 0x0100 << int(E_FAIL);
    // S_FALSE is a success code, so a caller testing only for failure treats this stop as done.
    QTest::newRow("stop, 0x0405") << "stop" << 0 << 0x0405 << int(S_FALSE);
    QTest::newRow("stop, 0x0001") << "stop" << 0 << 0x0001 << int(E_INVALIDARG);
    QTest::newRow("stop, 0x0100") << "stop" << 0 << 0x0100 << int(E_FAIL);
}

void TstAuxStage::deviceErrorCodes()
{
    QFETCH(QString, op);
    QFETCH(int, id);
    QFETCH(int, code);
    QFETCH(int, status);
    OpenStage s;
    // Both registers get the same value because the rows read different ones: id 13 and stop use
    // 0x0402, id 2 uses 0x0011.
    s.sim.setValue(1, 0x0402, 4321);
    s.sim.setValue(1, 0x0011, 4321);
    s.sim.setErrorCode(uint16_t(code));
    int out = 77;
    // The status is compared as int because the data column holds it as int.
    QCOMPARE(int(runOp(s.h, op, id, 1, 9, &out)), status);
    // A valid reply hands its value over whatever its error code.
    if (op == "get" || op == "stop")
        QCOMPARE(out, 4321);
}

void TstAuxStage::badReplies_data()
{
    // The enum value travels as int, which needs no meta-type declaration, and is cast back in the
    // test.
    QTest::addColumn<int>("reply");
    QTest::newRow("no answer") << int(SimStage::Reply::Silent);
    QTest::newRow("stray byte") << int(SimStage::Reply::StrayByte);
    QTest::newRow("damaged trailer") << int(SimStage::Reply::BadTrailer);
}

void TstAuxStage::badReplies()
{
    QFETCH(int, reply);
    OpenStage s;
    s.sim.setReply(SimStage::Reply(reply));
    int v = 77;
    QCOMPARE(xy_Get(s.h, 13, 0, &v), E_FAIL);
    QCOMPARE(xy_Stop(s.h, 0, &v), E_FAIL);
    // Neither failed call may write to the caller's variable.
    QCOMPARE(v, 77);
    QCOMPARE(xy_Set(s.h, 3, 0, 5), E_FAIL);
    QVERIFY(!xy_FwVersion(s.h));
}

void TstAuxStage::truncatedReplies()
{
    // Well framed, error code 0, but the value bytes are missing.
    OpenStage s;
    s.sim.setValue(1, 0x0402, -123456);
    s.sim.setReply(SimStage::Reply::Truncated);
    int v = 77, lo = 77, hi = 77, def = 77;
    // A matching frame and a zero error code are not enough: a reply too short to hold its value
    // must fail and leave the outputs alone.
    QCOMPARE(xy_Get(s.h, 13, 0, &v), E_FAIL);
    QCOMPARE(xy_Stop(s.h, 0, &v), E_FAIL);
    QCOMPARE(xy_Range(s.h, 1, 0, &lo, &hi, &def), E_FAIL);
    QCOMPARE(v, 77);
    QCOMPARE(lo, 77);
    QVERIFY(!xy_FwVersion(s.h));
    // A write's answer is only its error code: nothing is missing.
    QCOMPARE(xy_Set(s.h, 3, 0, 5), S_OK);
}

void TstAuxStage::idsWithoutCommand_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<int>("id");
    QTest::newRow("get 0") << "get" << 0;
    // Id 12 can be set but not read, since it is a relative move.
    QTest::newRow("get 12") << "get" << 12;
    QTest::newRow("get 16") << "get" << 16;
    QTest::newRow("set 10") << "set" << 10;
    QTest::newRow("set 14") << "set" << 14;
    // Id 15 is the reverse: it can be read but not set.
    QTest::newRow("set 15") << "set" << 15;
    QTest::newRow("set -1") << "set" << -1;
}

void TstAuxStage::idsWithoutCommand()
{
    QFETCH(QString, op);
    QFETCH(int, id);
    OpenStage s;
    int v = 77;
    QCOMPARE(runOp(s.h, op, id, 0, 3, &v), E_NOTIMPL);
    QCOMPARE(v, 77);
    // The id is checked before anything is written, so the device sees no byte.
    QVERIFY(s.sim.received().empty());
}

void TstAuxStage::stopReplyOfOtherRegister()
{
    OpenStage s;
    s.sim.setValue(0, 0x0402, 55);
    s.sim.setStopRegister(0x0411);
    int pos = 77;
    // The reply is well formed but names a different register, so its position must not be passed
    // on.
    QCOMPARE(xy_Stop(s.h, 0, &pos), E_FAIL);
    QCOMPARE(pos, 77);
}

void TstAuxStage::firmwareVersion()
{
    OpenStage s;
    // The fourth part exceeds 255, so it must be read from more than one byte.
    s.sim.setVersion(3, 1, 4, 1592);
    const char *text = xy_FwVersion(s.h);
    QVERIFY(text);
    QCOMPARE(QString(text), QString("3.1.4.1592"));
    // A failed query gives null and leaves the earlier text in the handle.
    s.sim.setErrorCode(0x0100);
    QVERIFY(!xy_FwVersion(s.h));
    QCOMPARE(QString(text), QString("3.1.4.1592"));
}

void TstAuxStage::busyWhileResultPending()
{
    OpenStage s;
    s.sim.setValue(0, 0x0402, 31);
    // The simulator now sends the result of a reset or homing by itself, which ends the pending
    // state later in this test.
    s.sim.setAutoResult(true);
    QCOMPARE(xy_Reset(s.h, 1), S_OK);
    QCOMPARE(xy_Reset(s.h, 1), XY_E_BUSY);
    // The pending state belongs to the handle, not to one axis: the reset runs on axis 1, yet
    // homing axis 0 is refused.
    QCOMPARE(xy_GoToHomePoint(s.h, 0), XY_E_BUSY);
    QCOMPARE(xy_Set(s.h, 3, 0, 1), XY_E_BUSY);
    // Id 10 has no write command and normally gives E_NOTIMPL. Getting busy here shows that the
    // busy check comes first.
    QCOMPARE(xy_Set(s.h, 10, 0, 1), XY_E_BUSY);
    QCOMPARE(xy_Reboot(s.h), XY_E_BUSY);
    int v = 0;
    // Reads and stop stay allowed while a result is pending, so a running motion can be watched
    // and halted.
    QCOMPARE(xy_Get(s.h, 13, 0, &v), S_OK);
    QCOMPARE(v, 31);
    int pos = 0;
    QCOMPARE(xy_Stop(s.h, 0, &pos), S_OK);
    QVERIFY(s.log.waitFor(1));
    QCOMPARE(s.log.events().front(), (StageEvent{XyEventResetDone, S_OK, 1}));
    // The event has only just been logged, so the library must end the busy state before it calls
    // back. Otherwise this write could still be refused.
    QCOMPARE(xy_Set(s.h, 3, 0, 1), S_OK);
    QCOMPARE(xy_GoToHomePoint(s.h, 0), S_OK);
    QVERIFY(s.log.waitFor(2));
    QCOMPARE(s.log.events().back(), (StageEvent{XyEventHomeDone, S_OK, 0}));
}

void TstAuxStage::resultStatus_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("status");
    QTest::newRow("reset ok") << "reset" << 0 << int(S_OK);
    QTest::newRow("reset rejected") << "reset" << 0x0001 << int(E_INVALIDARG);
    // A time-out reported by the device gives the same status as a result that never arrives.
    QTest::newRow("reset device time-out") << "reset" << 0x0505 << int(RPC_E_TIMEOUT);
    QTest::newRow("reset other") << "reset" << 0x0100 << int(E_FAIL);
    QTest::newRow("home ok") << "home" << 0 << int(S_OK);
    QTest::newRow("home device time-out") << "home" << 0x0505 << int(RPC_E_TIMEOUT);
    QTest::newRow("home other") << "home" << 0x0007 << int(E_FAIL);
}

void TstAuxStage::resultStatus()
{
    QFETCH(QString, op);
    QFETCH(int, code);
    QFETCH(int, status);
    OpenStage s;
    s.sim.setAutoResult(true, uint16_t(code));
    // The call only reports that the command was accepted. The failure codes of the rows show up
    // solely in the event.
    QCOMPARE(runOp(s.h, op, 0, 1, 0, nullptr), S_OK);
    QVERIFY(s.log.waitFor(1));
    const int event = op == "reset" ? XyEventResetDone : XyEventHomeDone;
    // Comparing the whole list also catches a duplicate event logged by then.
    QCOMPARE(s.log.events(), (std::vector<StageEvent>{{event, SdkResult(status), 1}}));
}

void TstAuxStage::missingResultTimesOutOnCommandedAxis()
{
    OpenStage s;
    // No automatic result is switched on, so only the monitor's time-out can end this reset. No
    // frame names an axis then, and the event must carry the commanded one.
    QCOMPARE(xy_Reset(s.h, 1), S_OK);
    QVERIFY(s.log.waitFor(1));
    QCOMPARE(s.log.events().front(), (StageEvent{XyEventResetDone, RPC_E_TIMEOUT, 1}));
    s.sim.setAutoResult(true);
    // A time-out must also clear the busy state, or this second reset would be refused.
    QCOMPARE(xy_Reset(s.h, 0), S_OK);
    QVERIFY(s.log.waitFor(2));
    QCOMPARE(s.log.events().back(), (StageEvent{XyEventResetDone, S_OK, 0}));
}

// The tests command axis 1 while the complete results in the last two rows name axis 0. The
// expected axis thus shows whether the event came from a time-out or from a real frame.
void TstAuxStage::strayBytesAreNoResult_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<Bytes>("line");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("axis");
    QTest::newRow("reset, one stray byte") << "reset" << Bytes{0x5A} << int(RPC_E_TIMEOUT) << 1;
    QTest::newRow("home, one stray byte") << "home" << Bytes{0x00} << int(RPC_E_TIMEOUT) << 1;
    // The frame announces three payload bytes but stops after two and has no trailer, so it must
    // never count as a result.
    QTest::newRow("home, frame cut short")
        << "home" << Bytes{0xFA, 0xFB, 0x00, 0x04, 0x00, 0xFC, 0xFD, 0x03, 0x00, 0x00}
        << int(RPC_E_TIMEOUT) << 1;
    // The noise ends in FA, the first byte of a real header. The search must not lose the true FA
    // FB that follows this false start.
    Bytes noisy = {0x5A, 0x00, 0xFA};
    // The result carries device code 0x0001, which homing reports as E_INVALIDARG.
    Bytes result = SimStage::homeResult(0, 0x0001);
    noisy.insert(noisy.end(), result.begin(), result.end());
    QTest::newRow("home, noise then a result") << "home" << noisy << int(E_INVALIDARG) << 0;
    Bytes split = {0x13};
    Bytes reset = SimStage::resetResult(0, 0, 700, 9);
    split.insert(split.end(), reset.begin(), reset.end());
    QTest::newRow("reset, noise then a result") << "reset" << split << int(S_OK) << 0;
}

void TstAuxStage::strayBytesAreNoResult()
{
    QFETCH(QString, op);
    QFETCH(Bytes, line);
    QFETCH(int, status);
    QFETCH(int, axis);
    OpenStage s;
    QCOMPARE(runOp(s.h, op, 0, 1, 0, nullptr), S_OK);
    // The bytes are sent only after the command has reached the simulator, so they arrive while
    // the result is pending.
    QVERIFY(s.sim.waitForFrames(1));
    s.sim.send(line);
    QVERIFY(s.log.waitFor(1));
    const int event = op == "reset" ? XyEventResetDone : XyEventHomeDone;
    QCOMPARE(s.log.events().front(), (StageEvent{event, SdkResult(status), axis}));
}

void TstAuxStage::resultDuringQuery_data()
{
    // True puts the result on the line before the query is made. False has the simulator send it
    // just ahead of its next reply.
    QTest::addColumn<bool>("queuedBeforeQuery");
    QTest::addColumn<QString>("query");
    QTest::newRow("result arrives with the reply") << false << "get";
    QTest::newRow("result already queued") << true << "get";
    QTest::newRow("result with the version reply") << false << "version";
    QTest::newRow("result with the range reply") << false << "range";
}

void TstAuxStage::resultDuringQuery()
{
    // A result that reaches the line during a query must neither be discarded
    // nor taken as the query's reply.
    QFETCH(bool, queuedBeforeQuery);
    QFETCH(QString, query);
    OpenStage s;
    s.sim.setValue(1, 0x0402, 8642);
    s.sim.setRange(1, 13, -3, 9000, 0);
    s.sim.setVersion(7, 0, 5, 11);
    const Bytes result = SimStage::resetResult(1, 0, 500, 42);
    QCOMPARE(xy_Reset(s.h, 1), S_OK);
    QVERIFY(s.sim.waitForFrames(1));
    if (queuedBeforeQuery)
        s.sim.send(result);
    else
        s.sim.sendBeforeNextQuery(result);
    int v = 0;
    if (query == "get") {
        // The query must skip the result frame and find its own reply: 8642 is the register's
        // value and appears nowhere in the result.
        QCOMPARE(xy_Get(s.h, 13, 1, &v), S_OK);
        QCOMPARE(v, 8642);
    } else if (query == "range") {
        int hi = 0;
        QCOMPARE(xy_Range(s.h, 13, 1, &v, &hi, nullptr), S_OK);
        QCOMPARE(v, -3);
        QCOMPARE(hi, 9000);
    } else {
        const char *text = xy_FwVersion(s.h);
        QVERIFY(text);
        QCOMPARE(QString(text), QString("7.0.5.11"));
    }
    // The frame met during the query must still reach the callback as the outcome of the reset.
    QVERIFY(s.log.waitFor(1));
    QCOMPARE(s.log.events().front(), (StageEvent{XyEventResetDone, S_OK, 1}));
}

void TstAuxStage::racingResetsSendOne()
{
    OpenStage s;
    std::atomic<int> sent{0}, busy{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    // Each thread copies i, because the loop variable changes while the threads start.
    for (int i = 0; i < 6; ++i)
        threads.emplace_back([&, i] {
            // All threads wait for the flag so that their calls overlap as closely as possible.
            while (!go)
                std::this_thread::yield();
            // Resets and homings compete with each other, so testing for a pending result and
            // claiming the handle must be one indivisible step shared by both commands.
            SdkResult r = i % 2 ? xy_Reset(s.h, 0) : xy_GoToHomePoint(s.h, 1);
            (r == S_OK ? sent : busy)++;
        });
    go = true;
    for (std::thread &t : threads)
        t.join();
    QCOMPARE(sent.load(), 1);
    QCOMPARE(busy.load(), 5);
    QVERIFY(s.sim.waitForFrames(1));
    // The return codes alone would not reveal a command that was sent and then reported as busy,
    // so the frames are counted too.
    QCOMPARE(s.sim.frames().size(), size_t(1));
}

void TstAuxStage::lostPort()
{
    OpenStage s;
    s.sim.unplug();
    QVERIFY(s.log.waitFor(1));
    // A lost port concerns no command, so status and axis are both -1.
    QCOMPARE(s.log.events().front(), (StageEvent{XyEventPortLost, -1, -1}));
    int v = 77;
    QCOMPARE(xy_Get(s.h, 13, 0, &v), E_FAIL);
    // The result is E_FAIL and not busy: a reset that could not be sent leaves nothing pending.
    QCOMPARE(xy_Reset(s.h, 0), E_FAIL);
    QCOMPARE(v, 77);
}

void TstAuxStage::closeWhilePendingReportsTimeOut()
{
    auto *s = new OpenStage;
    QCOMPARE(xy_Reset(s->h, 1), S_OK);
    // Closing must report the pending reset before it returns, which is why the log is compared
    // below without waiting.
    xy_Close(s->h);
    // Keeps the destructor from closing the same handle a second time.
    s->h = nullptr;
    QCOMPARE(s->log.events(), (std::vector<StageEvent>{{XyEventResetDone, RPC_E_TIMEOUT, 1}}));
    delete s;
}

namespace {
// The callback runs on the monitor thread while the test thread reads and writes these members, so
// they are atomic.
struct SelfClosing
{
    std::atomic<XyHandle> h{nullptr};
    std::atomic<int> events{0};
    std::atomic<bool> closed{false};
    static void callback(void *context, int, SdkResult, int)
    {
        auto *c = static_cast<SelfClosing *>(context);
        c->events++;
        // exchange lets only the first event close the handle. A second one would pass a handle
        // that is already gone.
        if (!c->closed.exchange(true))
            xy_Close(c->h);
    }
};
} // namespace

void TstAuxStage::closeFromCallback()
{
    AuxTestEnv env;
    SimStage sim;
    env.tree.linkDevice("ttyUSB7", sim.slavePath());
    SelfClosing c;
    // The handle is stored before the port is unplugged, so the callback for the lost port finds
    // it set.
    c.h = xy_Open(7, 0, &SelfClosing::callback, &c);
    QVERIFY(c.h);
    sim.unplug();
    // xy_Close runs on the monitor thread here, so it cannot wait for that thread to finish
    // without blocking itself forever.
    QTRY_VERIFY_WITH_TIMEOUT(c.closed.load(), 3000);
    // Several idle probes later: the handle is gone and no event followed.
    QTest::qWait(100);
    QCOMPARE(c.events.load(), 1);
}

// Every call that takes a handle must refuse null with a failure code or null text, leaving v at
// 77. Closing null does nothing.
void TstAuxStage::nullHandle()
{
    int v = 77;
    xy_Close(nullptr);
    QVERIFY(!xy_FwVersion(nullptr));
    QCOMPARE(xy_Get(nullptr, 1, 0, &v), E_FAIL);
    QCOMPARE(xy_Set(nullptr, 1, 0, 1), E_FAIL);
    QCOMPARE(xy_Range(nullptr, 1, 0, &v, &v, &v), E_FAIL);
    QCOMPARE(xy_Reset(nullptr, 0), E_FAIL);
    QCOMPARE(xy_GoToHomePoint(nullptr, 0), E_FAIL);
    QCOMPARE(xy_Stop(nullptr, 0, &v), E_FAIL);
    QCOMPARE(xy_Reboot(nullptr), E_FAIL);
    QCOMPARE(v, 77);
}

QTEST_GUILESS_MAIN(TstAuxStage)
#include "tst_auxstage.moc"
