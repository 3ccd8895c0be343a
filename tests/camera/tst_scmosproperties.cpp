// The video-class device's controls by family, against the simulated port: the
// exact requests (and pauses) each operation makes, from the port's call log.
#include "support/scmosrig.h"

#include <QtTest>

#include <functional>
#include <map>

using Op = std::function<void(KVSCMOSWIN &)>;

namespace {

// Receives the outputs of the range calls in the table below. It lives outside the lambdas so that
// requests() can preset it and afterwards see whether a call wrote to it.
int sink[3];

// Maps the text in a row's "op" column to the device call it stands for, because a test data
// column can carry a string but not conveniently a lambda. A row's text must match a key exactly:
// requests() looks it up with at(), which throws on an unknown key.
const std::map<QString, Op> &ops()
{
    // Built on the first call and then reused. The lambdas drop what the device returns, since
    // requests() judges an operation by its port calls.
    static const std::map<QString, Op> table = {
        {"setSaturation 7", [](KVSCMOSWIN &d) { d.setSaturation(7); }},
        {"getExpTime", [](KVSCMOSWIN &d) { d.getExpTime(); }},
        {"setExpTime 1000", [](KVSCMOSWIN &d) { d.setExpTime(1000); }},
        {"setExpTime 5000", [](KVSCMOSWIN &d) { d.setExpTime(5000); }},
        {"setAeTarget 100", [](KVSCMOSWIN &d) { d.setAeTarget(100); }},
        {"getAfZone", [](KVSCMOSWIN &d) { d.getAfZone(); }},
        {"getSharpnessRange",
         [](KVSCMOSWIN &d) { d.getSharpnessRange(&sink[0], &sink[1], &sink[2]); }},
        {"setLightFrequency 0", [](KVSCMOSWIN &d) { d.setLightFrequency(0); }},
        {"setAutoWhiteBalance 0", [](KVSCMOSWIN &d) { d.setAutoWhiteBalance(0); }},
        {"setWbMode 2", [](KVSCMOSWIN &d) { d.setWbMode(2); }},
        {"hasAutoExposure", [](KVSCMOSWIN &d) { d.hasAutoExposure(); }},
        {"getGain", [](KVSCMOSWIN &d) { d.getGain(); }},
        {"getWbGreenRange", [](KVSCMOSWIN &d) { d.getWbGreenRange(&sink[0], &sink[1], &sink[2]); }},
        {"hasHardwareFlip v", [](KVSCMOSWIN &d) { d.hasHardwareFlip(true); }},
        {"setFlip h 1", [](KVSCMOSWIN &d) { d.setFlip(false, 1); }},
        {"setWbRect", [](KVSCMOSWIN &d) { d.setWbRect(QRectF(10.7, 20, 30, 40.9)); }},
        {"setAeTarget model", [](KVSCMOSWIN &d) { d.setAeTarget(100); }},
        {"getAfFeedback", [](KVSCMOSWIN &d) { d.getAfFeedback(); }},
        {"setWbRed 40", [](KVSCMOSWIN &d) { d.setWbRed(40); }},
        {"setAutoExposure off", [](KVSCMOSWIN &d) { d.setAutoExposure(false); }},
    };
    return table;
}

} // namespace

// Each test opens its own device on its own simulated port, so neither the call log nor a property
// value carries over from one row to the next.
class TestScmosProperties : public QObject
{
    Q_OBJECT

private slots:
    // Each row names a device personality, an operation, the beginning of a port call that is to
    // fail (empty for none) and the complete call log expected. The same operation can appear
    // under several personalities, because the personality decides which route the request takes.
    void requests_data()
    {
        QTest::addColumn<int>("personality");
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QStringList>("expected");
        // Kept as int for the data column; requests() casts back to SimPersonality.
        const int p3 = int(SimPersonality::Plain), pm = int(SimPersonality::Model);
        const int p4 = int(SimPersonality::Family4), p5 = int(SimPersonality::Family5),
                  p6 = int(SimPersonality::Family6);
        // Family 4 reaches a register in two steps: property 5 takes the register number, here 66,
        // then property 2 takes the value, here 7. A read has the same first step and then gets
        // property 2.
        QTest::newRow("4: register write")
            << p4 << "setSaturation 7"
            << "" << QStringList{"VPA.Set(5,66,0)", "VPA.Set(2,7,0)"};
        QTest::newRow("4: register read") << p4 << "getExpTime"
                                          << "" << QStringList{"VPA.Set(5,12,0)", "VPA.Get(2)"};
        // With the address refused, the value must not follow, or 7 could end up in whichever
        // register was selected before.
        QTest::newRow("4: failed address skips the data")
            << p4 << "setSaturation 7"
            << "VPA.Set(5" << QStringList{"VPA.Set(5,66,0)"};
        QTest::newRow("4: auto white balance off still writes 1")
            << p4 << "setAutoWhiteBalance 0"
            << "" << QStringList{"VPA.Set(5,8,0)", "VPA.Set(2,1,0)"};
        QTest::newRow("4: asking for auto exposure switches it on")
            << p4 << "hasAutoExposure"
            << "" << QStringList{"VPA.Set(5,7,0)", "VPA.Set(2,1,0)"};
        // No request is made and the outputs stay as they were; requests() checks the second part
        // through sink.
        QTest::newRow("4: green gain range untouched") << p4 << "getWbGreenRange"
                                                       << "" << QStringList{};
        // The rectangle starts at 10.7, 20 and measures 30 by 40.9, so its right edge is 40.7 and
        // its bottom 60.9. They are sent as 40 and 60, cut off rather than rounded. The failed
        // address 113 costs only the left edge; the other three are still written.
        QTest::newRow("4: every corner of the white-balance window")
            << p4 << "setWbRect"
            << "VPA.Set(5,113"
            << QStringList{"VPA.Set(5,113,0)", "VPA.Set(5,114,0)", "VPA.Set(2,40,0)",
                           "VPA.Set(5,115,0)", "VPA.Set(2,20,0)",  "VPA.Set(5,116,0)",
                           "VPA.Set(2,60,0)"};
        // Family 5 uses camera-control property 2 for the register number and 3 for the value,
        // with a pause before each call. The last argument of the address call is 2 ahead of a
        // write and 0 ahead of a read, as the next row shows.
        QTest::newRow("5: paced register write")
            << p5 << "setAeTarget 100"
            << "" << QStringList{"pause(2)", "CC.Set(2,4,2)", "pause(2)", "CC.Set(3,100,2)"};
        QTest::newRow("5: paced register read")
            << p5 << "getAfZone"
            << "" << QStringList{"pause(2)", "CC.Set(2,35,0)", "pause(2)", "CC.Get(3)"};
        // Exposure bypasses the register pair on this family: one property, no address step, and a
        // longer pause before a read than before a write.
        QTest::newRow("5: direct read pauses 5 ms") << p5 << "getExpTime"
                                                    << "" << QStringList{"pause(5)", "VPA.Get(0)"};
        QTest::newRow("5: direct write pauses 2 ms")
            << p5 << "setExpTime 5000"
            << "" << QStringList{"pause(2)", "VPA.Set(0,5000,0)"};
        QTest::newRow("5: feedback") << p5 << "getAfFeedback"
                                     << "" << QStringList{"pause(5)", "VPA.Get(3)"};
        // Register 16 takes the mode first. Register 10 is then addressed twice, once with 0 for
        // the read and once with 2 for the write, because each access selects its register anew.
        QTest::newRow("5: region mode refreshes register 10")
            << p5 << "setWbMode 2"
            << "" << QStringList{"pause(2)", "CC.Set(2,16,2)", "pause(2)", "CC.Set(3,2,2)",
                                 "pause(2)", "CC.Set(2,10,0)", "pause(2)", "CC.Get(3)",
                                 "pause(2)", "CC.Set(2,10,2)", "pause(2)", "CC.Set(3,0,2)"};
        // Both gains sit in one property, so a change to one is a read followed by a write.
        // requests() presets 0x8010; replacing the low byte with 40 (0x28) gives 0x8028, which is
        // 32808.
        QTest::newRow("5: red gain keeps blue")
            << p5 << "setWbRed 40"
            << "" << QStringList{"CC.Get(6)", "CC.Set(6,32808,0)"};
        // Without the read the blue half is unknown, and a write would overwrite it with a made-up
        // value.
        QTest::newRow("5: red gain after a failed read writes nothing")
            << p5 << "setWbRed 40"
            << "CC.Get(6)" << QStringList{"CC.Get(6)"};
        // One address call serves all three reads: the register is selected once, then properties
        // 2, 10 and 12 are fetched.
        QTest::newRow("6: register range")
            << p6 << "getSharpnessRange"
            << "" << QStringList{"pause(2)", "CC.Set(2,22,0)", "pause(2)", "VPA.Get(2)",
                                 "pause(2)", "VPA.Get(10)",    "pause(2)", "VPA.Get(12)"};
        // When property 12 cannot be read, property 11 is fetched in its place and the call goes
        // on.
        QTest::newRow("6: range falls back to the limit")
            << p6 << "getSharpnessRange"
            << "VPA.Get(12)" << QStringList{"pause(2)", "CC.Set(2,22,0)", "pause(2)", "VPA.Get(2)",
                                            "pause(2)", "VPA.Get(10)",    "pause(2)", "VPA.Get(12)",
                                            "pause(2)", "VPA.Get(11)"};
        // If register 22 was not selected, the three reads would describe some other register, so
        // none is made.
        QTest::newRow("6: range stops at a failed address")
            << p6 << "getSharpnessRange"
            << "CC.Set(2,22" << QStringList{"pause(2)", "CC.Set(2,22,0)"};
        // The argument 0 arrives in the register as 1, so the caller's numbering and the
        // register's differ.
        QTest::newRow("6: mains choice swapped into register 27")
            << p6 << "setLightFrequency 0"
            << "" << QStringList{"pause(2)", "CC.Set(2,27,2)", "pause(2)", "CC.Set(3,1,2)"};
        QTest::newRow("6: flip register")
            << p6 << "setFlip h 1"
            << "" << QStringList{"pause(2)", "CC.Set(2,2,2)", "pause(2)", "CC.Set(3,1,2)"};
        // 1000 microseconds are 0.001 s, and log2 of that is about -9.97. The fraction is dropped
        // toward zero, giving -9; rounding would give -10.
        QTest::newRow("3: exposure in log2 seconds") << p3 << "setExpTime 1000"
                                                     << "" << QStringList{"CC.Set(4,-9,2)"};
        QTest::newRow("3: mains 50 Hz") << p3 << "setLightFrequency 0"
                                        << "" << QStringList{"VPA.Set(13,1,2)"};
        // The current exposure is read and the same -5 written back, which is 2 to the power of -5
        // s or 31250 microseconds, so the picture keeps its brightness when the automatic stops.
        QTest::newRow("3: auto exposure off keeps the exposure")
            << p3 << "setAutoExposure off"
            << "" << QStringList{"CC.Get(4)", "CC.Set(4,-5,2)"};
        QTest::newRow("3: gain") << p3 << "getGain"
                                 << "" << QStringList{"VPA.Get(9)"};
        QTest::newRow("3: no hardware flip without a model") << p3 << "hasHardwareFlip v"
                                                             << "" << QStringList{};
        // Each register needs its own address write before its read, so the two pairs cannot be
        // merged or reordered.
        QTest::newRow("3 + model: gain from two sensor registers")
            << pm << "getGain"
            << ""
            << QStringList{"XU.Set(reg,4,e830)", "XU.Get(reg,5,2)", "XU.Set(reg,4,e930)",
                           "XU.Get(reg,5,2)"};
        // The value travels as two bytes with the low one first: 100 is 0x64, hence 64 00.
        QTest::newRow("3 + model: exposure target on the controls unit")
            << pm << "setAeTarget model"
            << "" << QStringList{"XU.Set(ctl,7,6400)"};
    }

    // Runs one row: open, preset, arm the fault, call, then compare the whole log. An additional
    // call, a missing pause or a changed order fails the row just as a wrong value does.
    void requests()
    {
        QFETCH(int, personality);
        QFETCH(QString, op);
        QFETCH(QString, fault);
        QFETCH(QStringList, expected);
        ScmosRig rig;
        KVSCMOSWIN *dev = rig.openDevice(ScmosRig::spec(SimPersonality(personality)));
        QVERIFY(dev);
        // Gives blue a value other than 0, so that a red write that lost it would show in the log.
        if (personality == int(SimPersonality::Family5))
            rig.sim()->setPropertyValue(PropSet::CameraControl, 6, 0x8010); // blue 0x80, red 0x10
        // Armed only after the device is open, so the fault hits the operation and not the
        // opening.
        if (!fault.isEmpty())
            rig.port->log()->failCalls(fault);
        // -7 is a marker that tells an untouched output from one set to 0.
        sink[0] = sink[1] = sink[2] = -7;
        ops().at(op)(*dev);
        QCOMPARE(rig.take(), expected);
        if (op == "getWbGreenRange")
            QCOMPARE(sink[0], -7);
        dev->closeAndDelete();
    }

    // Blue is the high byte and red the low byte of property 6. Starting from 0x2A10, red 40
    // (0x28) gives 0x2A28, then blue 40 gives 0x2828.
    void family5GainsShareOneProperty()
    {
        ScmosRig rig;
        KVSCMOSWIN *dev = rig.openDevice(ScmosRig::spec(SimPersonality::Family5));
        rig.sim()->setPropertyValue(PropSet::CameraControl, 6, 0x2A10);
        dev->setWbRed(40);
        QCOMPARE(rig.sim()->propertyValue(PropSet::CameraControl, 6), 0x2A28);
        dev->setWbBlue(40);
        QCOMPARE(rig.sim()->propertyValue(PropSet::CameraControl, 6), 0x2828);
        // A gain above a byte cannot spill into the other gain.
        dev->setWbRed(0x1FF);
        // Merged without a limit, 0x2800 and 0x1FF would make 0x29FF and raise blue by one.
        QCOMPARE(rig.sim()->propertyValue(PropSet::CameraControl, 6), 0x28FF);
        // The getters split the shared value again: low byte for red, high byte for blue.
        QCOMPARE(dev->getWbRed(), 0xFF);
        QCOMPARE(dev->getWbBlue(), 0x28);
        dev->closeAndDelete();
    }

    // The port reports exposure as powers of two in seconds and the device hands out microseconds:
    // 2^-13 s is 122.07, given as 122, 2^-1 s is 500000 and 2^-5 s is 31250.
    void plainExposureRangeIsConvertedAndCached()
    {
        ScmosRig rig;
        KVSCMOSWIN *dev = rig.openDevice(ScmosRig::spec(SimPersonality::Plain));
        int min = 0, max = 0, def = 0;
        dev->getExpTimeRange(&min, &max, &def);
        QCOMPARE(min, 122);
        QCOMPARE(max, 500000);
        QCOMPARE(def, 31250);
        QCOMPARE(rig.take(), QStringList{"CC.GetRange(4)"});
        QVERIFY(dev->changeResolution(1));
        // Throws away the calls made by the resolution change, so the next check sees only those
        // of the range query.
        rig.take();
        dev->getExpTimeRange(&min, &max, &def);
        // The second query is answered from the cache, which a resolution change must leave
        // intact.
        QCOMPARE(rig.take(), QStringList{});
        QCOMPARE(max, 500000);
        dev->closeAndDelete();
    }

    // The column names are also the second arguments of the QTEST lines in capabilityTests(), so a
    // column must be renamed in both places.
    void capabilityTests_data()
    {
        QTest::addColumn<int>("personality");
        QTest::addColumn<bool>("gain");
        QTest::addColumn<bool>("wbTemp");
        QTest::addColumn<bool>("whiteBalance");
        QTest::addColumn<bool>("flipV");
        QTest::addColumn<bool>("flipH");
        QTest::addColumn<int>("mains");
        QTest::newRow("plain") << int(SimPersonality::Plain) << true << true << true << false
                               << false << 0;
        QTest::newRow("model M1B")
            << int(SimPersonality::Model) << true << true << true << true << true << 0;
        QTest::newRow("family 4") << int(SimPersonality::Family4) << true << false << true << true
                                  << true << 0;
        QTest::newRow("family 5") << int(SimPersonality::Family5) << true << false << true << true
                                  << true << 0;
        QTest::newRow("family 6") << int(SimPersonality::Family6) << true << false << true << true
                                  << true << 0;
    }

    void capabilityTests()
    {
        QFETCH(int, personality);
        ScmosRig rig;
        KVSCMOSWIN *dev = rig.openDevice(ScmosRig::spec(SimPersonality(personality)));
        QVERIFY(dev);
        // QTEST compares with the current row's value in the column of that name, so no QFETCH is
        // needed for it.
        QTEST(dev->hasGain(), "gain");
        QTEST(dev->hasWbTemp(), "wbTemp");
        QTEST(dev->hasWhiteBalance(), "whiteBalance");
        QTEST(dev->hasHardwareFlip(true), "flipV");
        QTEST(dev->hasHardwareFlip(false), "flipH");
        QTEST(dev->getLightFrequency(), "mains");
        dev->closeAndDelete();
    }

    // Builds the device by hand instead of through ScmosRig, because the port has to be a subclass
    // of the simulated one.
    void registerTunnelsNeedAPortThatCarriesThem()
    {
        // A port whose standard properties do not reach the camera unchanged
        // refuses every tunnel: nothing is sent.
        struct OpaqueDevice : SimCaptureDevice
        {
            using SimCaptureDevice::SimCaptureDevice;
            // The one difference from the ordinary simulated port.
            bool canTunnelRegisters() const override { return false; }
        };
        // Shared with the port, so the log can still be read here after the port itself has moved
        // into the device.
        auto log = std::make_shared<SimCallLog>();
        const SimCameraSpec spec = ScmosRig::spec(SimPersonality::Family5);
        // The device takes over the port and is itself a local object, so it ends with the scope
        // and must not go through closeAndDelete().
        KVSCMOSWIN dev(spec.displayName, std::make_unique<OpaqueDevice>(spec, log),
                       ScmosIdTables::placeholders());
        QVERIFY(dev.open());
        // Discards the calls made while opening.
        log->take();
        QCOMPARE(dev.setAeTarget(5), E_NOTIMPL);
        QCOMPARE(dev.getFirmwareVersion(), 0);
        QVERIFY(!dev.hasAutoExposure());
        // Not even an address or a pause may be logged: the refusal comes before the first step of
        // the tunnel.
        QCOMPARE(log->take(), QStringList{});
    }
};

// No widgets are used here, so a core application without a GUI is enough.
QTEST_GUILESS_MAIN(TestScmosProperties)
#include "tst_scmosproperties.moc"
