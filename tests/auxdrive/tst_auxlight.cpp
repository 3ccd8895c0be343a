// The light_* exports against a simulated LED light controller: version and
// LED count, the command set per version, reads, writes and refusals.
#include <QtTest>

#include "auxdrive.h"
#include "auxdrive/usbids.h"
#include "auxtestenv.h"
#include "simlight.h"

// Bytes travels through a QTest data column as a QVariant, so the type must be declared at global
// scope before addColumn and QFETCH use it.
Q_DECLARE_METATYPE(Bytes)

namespace {

// The destructor body runs before the members are destroyed, so the handle closes while the
// simulator and device tree still exist. A failed open leaves h null, and light_Close takes null.
struct LightRig
{
    AuxTestEnv env;
    SimLight sim;
    LightHandle h = nullptr;
    explicit LightRig(int version, bool silent = false) : sim(version)
    {
        // Silence must be set before light_Open, because opening already sends the version query
        // and waits for its answer.
        sim.setSilent(silent);
        env.tree.linkDevice("ttyACM2", sim.slavePath());
        h = light_Open(2, 0);
    }
    ~LightRig() { light_Close(h); }
    // Checked ends of the recorded frames: an empty record fails a comparison
    // instead of reading past the end.
    Bytes firstFrame() const
    {
        const std::vector<Bytes> f = sim.frames();
        return f.empty() ? Bytes() : f.front();
    }
    Bytes lastFrame() const
    {
        const std::vector<Bytes> f = sim.frames();
        return f.empty() ? Bytes() : f.back();
    }
};

} // namespace

class TstAuxLight : public QObject
{
    Q_OBJECT

private slots:
    void commandSetByVersion_data();
    void commandSetByVersion();
    void writeFrames_data();
    void writeFrames();
    void unknownTypes();
    void controllerWithoutAnswer();
    void failedExchanges();
    void shortAnswers();
    void detectAndOpen();
    void refusedArguments();
};

// Version 2 has its own commands and three LEDs. The version 5 row pins that a higher version gets
// the same commands and LED count as version 1.
void TstAuxLight::commandSetByVersion_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<int>("leds");
    QTest::addColumn<int>("read8");
    QTest::addColumn<int>("read16");
    QTest::newRow("version 1") << 1 << 1 << 0x93 << 0x97;
    QTest::newRow("version 2") << 2 << 3 << 0x92 << 0x96;
    QTest::newRow("version 5") << 5 << 1 << 0x93 << 0x97;
}

void TstAuxLight::commandSetByVersion()
{
    QFETCH(int, version);
    QFETCH(int, leds);
    QFETCH(int, read8);
    QFETCH(int, read16);
    LightRig rig(version);
    QVERIFY(rig.h);
    // No export other than light_Open has run yet, so this frame is the version query sent by the
    // open itself.
    QCOMPARE(rig.firstFrame(), (Bytes{0x88, 0xF0, 0x00, 0x00, 0x00, 0xFF}));
    QCOMPARE(light_GetLedCount(rig.h), leds);
    QCOMPARE(QString(light_FwVersion(rig.h)), QString("V%1").arg(version));
    // 0xA7 has its top bit set, so a sign-extended byte would read back negative. 0x1F35 has two
    // different bytes, so a swapped order would give 0x351F.
    rig.sim.setValue(uint8_t(read8), 0xA7);
    rig.sim.setValue(uint8_t(read16), 0x1F35);
    int v = 0;
    QCOMPARE(light_Get(rig.h, LightValue8, &v), S_OK);
    QCOMPARE(rig.lastFrame(), (Bytes{0x88, uint8_t(read8), 0x00, 0x00, 0x00, 0xFF}));
    QCOMPARE(v, 0xA7);
    QCOMPARE(light_Get(rig.h, LightValue16, &v), S_OK);
    QCOMPARE(rig.lastFrame(), (Bytes{0x88, uint8_t(read16), 0x00, 0x00, 0x00, 0xFF}));
    QCOMPARE(v, 0x1F35);
}

void TstAuxLight::writeFrames_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("value");
    QTest::addColumn<Bytes>("frame");
    // Type 2 puts the high byte first: 0x1234 becomes 12 34 in the fourth and fifth bytes.
    QTest::newRow("16-bit, version 2")
        << 2 << 2 << 0x1234 << Bytes{0x88, 0x94, 0x00, 0x12, 0x34, 0xFF};
    // 300 is 0x12C. Only 2C is sent, and the high-byte position stays 00 instead of carrying the
    // 01.
    QTest::newRow("8-bit keeps the low byte")
        << 2 << 1 << 300 << Bytes{0x88, 0x90, 0x00, 0x00, 0x2C, 0xFF};
    QTest::newRow("8-bit, version 1") << 1 << 1 << 7 << Bytes{0x88, 0x91, 0x00, 0x00, 0x07, 0xFF};
    QTest::newRow("16-bit, version 1")
        << 1 << 2 << 0xFE01 << Bytes{0x88, 0x95, 0x00, 0xFE, 0x01, 0xFF};
}

void TstAuxLight::writeFrames()
{
    QFETCH(int, version);
    QFETCH(int, type);
    QFETCH(int, value);
    QFETCH(Bytes, frame);
    LightRig rig(version);
    // Writes get no answer: the write alone decides.
    QCOMPARE(light_Set(rig.h, type, value), S_OK);
    // Two frames are the version query from opening and then the write. light_Set does not wait
    // for an answer, so without this wait lastFrame could still be the query.
    QVERIFY(rig.sim.waitForFrames(2));
    QCOMPARE(rig.lastFrame(), frame);
}

void TstAuxLight::unknownTypes()
{
    LightRig rig(2);
    // 77 is a marker that no call here may overwrite.
    int v = 77;
    QCOMPARE(light_Get(rig.h, 0, &v), E_NOTIMPL);
    QCOMPARE(light_Get(rig.h, 3, &v), E_NOTIMPL);
    QCOMPARE(light_Set(rig.h, 0, 1), E_NOTIMPL);
    QCOMPARE(light_Set(rig.h, 3, 1), E_NOTIMPL);
    QCOMPARE(v, 77);
    // Six bytes are one frame, so the four refused calls put nothing on the line.
    QCOMPARE(rig.sim.received().size(), size_t(6)); // the version query only
}

void TstAuxLight::controllerWithoutAnswer()
{
    LightRig silent(2, true);
    QVERIFY(!silent.h);
    AuxTestEnv env;
    // With nothing in the new tree, neither the search (-1) nor a fixed port number finds a
    // device.
    QVERIFY(!light_Open(-1, 0));
    QVERIFY(!light_Open(4, 115200));
}

void TstAuxLight::failedExchanges()
{
    LightRig rig(1);
    // The version is already known from opening, so the handle stays usable. From here a read
    // fails for want of an answer and leaves v alone, while a write still succeeds.
    rig.sim.setSilent(true);
    int v = 77;
    QCOMPARE(light_Get(rig.h, LightValue16, &v), E_NOTIMPL);
    QCOMPARE(v, 77);
    QCOMPARE(light_Set(rig.h, LightValue8, 9), S_OK);
    // Once the port is gone the write itself fails, so light_Set now reports an error too.
    rig.sim.unplug();
    QCOMPARE(light_Set(rig.h, LightValue8, 9), E_NOTIMPL);
    QCOMPARE(light_Get(rig.h, LightValue8, &v), E_NOTIMPL);
}

void TstAuxLight::shortAnswers()
{
    // Framed like an answer (88 | command | FF) but without bytes 3 and 4: no
    // version and no value in it.
    {
        AuxTestEnv env;
        SimLight sim(2);
        // LightRig offers no way to set this before opening, so the parts are built by hand.
        // Without a version in the answer the open must fail.
        sim.setShortAnswers(true);
        env.tree.linkDevice("ttyACM2", sim.slavePath());
        LightHandle h = light_Open(2, 0);
        QVERIFY(!h);
        light_Close(h);
    }
    LightRig rig(2);
    QVERIFY(rig.h);
    rig.sim.setValue(0x96, 0x1F35);
    // Switched on only after opening, which needs a complete version answer.
    rig.sim.setShortAnswers(true);
    int v = 77;
    QCOMPARE(light_Get(rig.h, LightValue16, &v), E_NOTIMPL);
    QCOMPARE(v, 77);
    // The same handle must read correctly again, so a rejected answer may not spoil later
    // exchanges.
    rig.sim.setShortAnswers(false);
    QCOMPARE(light_Get(rig.h, LightValue16, &v), S_OK);
    QCOMPARE(v, 0x1F35);
}

void TstAuxLight::detectAndOpen()
{
    AuxTestEnv env;
    SimLight sim(2);
    // The search goes by vendor and product id and takes the port number from the name, here 3.
    // The product id is the light's, so the stage search finds nothing.
    env.tree.addUsbTty("ttyACM3", auxdrive::kAccessoryVendorId, auxdrive::kLightProductId,
                       SimTree::Kind::Acm);
    env.tree.linkDevice("ttyACM3", sim.slavePath());
    QCOMPARE(light_DetectPortNum(), 3);
    QCOMPARE(xy_DetectPortNum(), -1);
    LightHandle h = light_Open(-1, 115200);
    QVERIFY(h);
    QCOMPARE(light_GetLedCount(h), 3);
    light_Close(h);
}

void TstAuxLight::refusedArguments()
{
    int v = 77;
    light_Close(nullptr);
    QCOMPARE(light_GetLedCount(nullptr), -1);
    QVERIFY(!light_FwVersion(nullptr));
    QCOMPARE(light_Get(nullptr, LightValue8, &v), E_FAIL);
    QCOMPARE(light_Set(nullptr, LightValue8, 1), E_FAIL);
    QCOMPARE(v, 77);
    LightRig rig(2);
    // The null pointer is refused before anything is sent, as the byte count below confirms.
    QCOMPARE(light_Get(rig.h, LightValue8, nullptr), E_INVALIDARG);
    QCOMPARE(rig.sim.received().size(), size_t(6));
}

QTEST_GUILESS_MAIN(TstAuxLight)
#include "tst_auxlight.moc"
