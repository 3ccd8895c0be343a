// Extension-unit options and the sensor model classes, against the simulated
// camera's controls unit and sensor register file.
#include "camera/directshow/kvscmosxuwin.h"
#include "camera/scmos/scmosmodels.h"
#include "platform/capture/simcapturedevice.h"

#include <QtTest>

#include <memory>

namespace {

// Puts a model class, or the plain KVSCMOSXUWIN for None, on top of a simulated camera. The source
// is bound before findNodes() looks for the units, and the log is emptied last, so a test sees
// only the calls it causes itself. Tests then use the options or register calls and check what
// reached the device: logged transfers, a control's payload or a sensor register. Options are
// plain numbers: 5 is gain, 6 exposure, 9 to 12 the window, 21 and 22 the flips.
struct XuRig
{
    std::shared_ptr<SimCallLog> log = std::make_shared<SimCallLog>();
    std::unique_ptr<SimCaptureDevice> device;
    // Declared after the device so that it is destroyed first, as findNodes() is given a bare
    // pointer to it.
    std::unique_ptr<KVSCMOSXUWIN> xu;

    explicit XuRig(ScmosModel model, int exposureBytes = 6, bool topology = true)
    {
        SimCameraSpec spec;
        spec.displayName = QStringLiteral("sim:xu");
        spec.personality = SimPersonality::Model;
        spec.exposureSelectorBytes = exposureBytes;
        spec.hasTopology = topology;
        device = std::make_unique<SimCaptureDevice>(spec, log);
        device->bindSource();
        xu = model == ScmosModel::None ? std::make_unique<KVSCMOSXUWIN>() : createScmosModel(model);
        xu->findNodes(device.get());
        log->take();
    }
    // Ignores the result code; -1 is left when the option writes nothing.
    int get(int option)
    {
        int v = -1;
        xu->getOption(option, &v);
        return v;
    }
};

using RegList = QList<QPair<int, int>>;

} // namespace

Q_DECLARE_METATYPE(ScmosModel)

class TestScmosModels : public QObject
{
    Q_OBJECT

private slots:
    void findsTheTwoUnitsInOrder()
    {
        XuRig rig(ScmosModel::None);
        QCOMPARE(rig.xu->controlsNode(), 1);
        QCOMPARE(rig.xu->registersNode(), 2);
    }

    void withoutUnitsNothingIsSent()
    {
        XuRig rig(ScmosModel::M1B, 6, false);
        // A missing unit is marked by -1. Register reads then fail, while setOption() goes quiet:
        // neither option below leaves a call in the log.
        QCOMPARE(rig.xu->controlsNode(), -1);
        int v = 0;
        QCOMPARE(rig.xu->readReg16(0x3012, &v), E_FAIL);
        rig.xu->setOption(7, 1);
        rig.xu->setOption(5, 200);
        QCOMPARE(rig.log->take(), QStringList{});
    }

    void windowIsSentWithItsBottom()
    {
        XuRig rig(ScmosModel::None);
        rig.xu->setCaptureSize(1920, 1080);
        rig.xu->setSensorSize(3840, 2160);
        rig.xu->setOption(9, 768);
        rig.xu->setOption(10, 432);
        rig.xu->setOption(11, 1152);
        QCOMPARE(rig.log->take(), QStringList{});
        rig.xu->setOption(12, 648);
        // The bottom edge triggers the transfer, so it must be set last. The sensor is twice the
        // frame in each direction, so values double: left 768 to 1536 = 0x0600, top 432 to 864 =
        // 0x0360, width 1152 - 768 = 384 to 768 = 0x0300, height 216 to 432 = 0x01b0, each low
        // byte first.
        QCOMPARE(rig.log->take(), QStringList{"XU.Set(ctl,8,000660030003b001)"});
        QCOMPARE(rig.get(9), 768);
        QCOMPARE(rig.get(10), 432);
        QCOMPARE(rig.get(11), 1152);
        QCOMPARE(rig.get(12), 648);
    }

    void windowNeedsBothSizes()
    {
        XuRig rig(ScmosModel::None);
        rig.xu->setOption(9, 0);
        // Even the bottom edge sends nothing while the sizes are unset, as there is no ratio to
        // scale by.
        rig.xu->setOption(12, 0);
        QCOMPARE(rig.log->take(), QStringList{});
        QCOMPARE(rig.get(9), 0);
        // A coordinate outside the frame is ignored.
        rig.xu->setCaptureSize(640, 480);
        rig.xu->setSensorSize(640, 480);
        rig.xu->setOption(12, 481);
        QCOMPARE(rig.log->take(), QStringList{});
    }

    void whiteBalanceOptions()
    {
        XuRig rig(ScmosModel::None);
        rig.xu->setOption(13, 3);
        QCOMPARE(rig.log->take(), QStringList{"XU.Set(ctl,10,800040008000)"});
        rig.xu->setOption(19, 100);
        // One control holds all three gains, so changing one means reading them first. Only the
        // middle value moves, from 0x40 = 64 to 0x64 = 100.
        QCOMPARE(rig.log->take(), (QStringList{"XU.Get(ctl,10,6)", "XU.Set(ctl,10,800064008000)"}));
        QCOMPARE(rig.get(19), 100);
        // A failed read of the gains writes none: the other two are never zeroed.
        rig.log->take();
        rig.log->failCalls("XU.Get(ctl,10");
        rig.xu->setOption(18, 5);
        QCOMPARE(rig.log->take(), QStringList{"XU.Get(ctl,10,6)"});
        QCOMPARE(rig.device->controlPayload(10), QByteArray::fromHex("800064008000"));
        rig.xu->setOption(13, 1);
        QCOMPARE(rig.log->take(), QStringList{"XU.Set(ctl,9,01)"});
        QCOMPARE(rig.get(13), 1);
    }

    void fixedRangesOverrideTheModel()
    {
        XuRig rig(ScmosModel::M3B);
        int min = 0, max = 0, def = 0;
        // The outputs are filled although the call answers E_INVALIDARG, so the result code does
        // not tell a caller whether a range was given. Output pointers may be null, as the next
        // call shows.
        QCOMPARE(rig.xu->getRange(8, &min, &max, &def), E_INVALIDARG);
        QCOMPARE(QVector<int>({min, max, def}), QVector<int>({16, 208, 48}));
        rig.xu->getRange(19, &min, nullptr, &def);
        QCOMPARE(QVector<int>({min, def}), QVector<int>({0, 64}));
        QCOMPARE(rig.xu->getRange(5, &min, &max, &def), S_OK);
        QCOMPARE(QVector<int>({min, max, def}), QVector<int>({100, 1500, 100}));
    }

    void registerAccessFailures()
    {
        XuRig rig(ScmosModel::None);
        int v = 0;
        rig.log->addFault({"XU.Get(reg,5", 1, S_OK, 1});
        QCOMPARE(rig.xu->readReg16(0x3012, &v), E_INVALIDARG);
        rig.log->take();
        // A refused address is the end: the data would reach the register addressed last.
        rig.log->failCalls("XU.Set(reg,4");
        QCOMPARE(rig.xu->writeReg16(0x3012, 7), E_FAIL);
        QCOMPARE(rig.log->take(), QStringList{"XU.Set(reg,4,1230)"});
        QCOMPARE(rig.device->sensorRegister(0x3012), uint16_t(0));
    }

    void gain_data()
    {
        QTest::addColumn<ScmosModel>("model");
        QTest::addColumn<int>("gain");
        QTest::addColumn<RegList>("registers");
        QTest::addColumn<int>("readBack");
        QTest::newRow("M1A 250") << ScmosModel::M1A << 250 << RegList{{0x305E, 0x2018}} << 250;
        QTest::newRow("M2A 250") << ScmosModel::M2A << 250 << RegList{{0x305E, 0x2018}} << 250;
        QTest::newRow("M5A 250") << ScmosModel::M5A << 250 << RegList{{0x350B, 0x28}} << 250;
        // 0x300B is the high byte: 4 * 256 = 1024, and 2048 / (2048 - 1024) = 2, a gain of 200.
        QTest::newRow("M4A 200") << ScmosModel::M4A << 200 << RegList{{0x300A, 0}, {0x300B, 4}}
                                 << 200;
        QTest::newRow("M6A 200") << ScmosModel::M6A << 200 << RegList{{0x205, 0}, {0x204, 2}}
                                 << 200;
        // Registers hold whole steps, so the value read back can fall short of the one set: here
        // 199 for 200, and 244 for 250 in the next rows.
        QTest::newRow("M1B 200") << ScmosModel::M1B << 200 << RegList{{0x30E8, 20}, {0x30E9, 0}}
                                 << 199;
        QTest::newRow("M3B 250") << ScmosModel::M3B << 250 << RegList{{0x3E08, 7}, {0x3E09, 39}}
                                 << 244;
        QTest::newRow("M7A 250") << ScmosModel::M7A << 250 << RegList{{0x3E08, 7}, {0x3E09, 39}}
                                 << 244;
        QTest::newRow("M3A 200") << ScmosModel::M3A << 200 << RegList{{0x3014, 20}} << 199;
    }

    void gain()
    {
        QFETCH(ScmosModel, model);
        QFETCH(int, gain);
        QFETCH(RegList, registers);
        XuRig rig(model);
        rig.xu->setOption(5, gain);
        // Read from the simulated sensor and not through the model, so an error made the same way
        // in both directions cannot hide.
        for (const auto &r : registers)
            QCOMPARE(int(rig.device->sensorRegister(uint16_t(r.first))), r.second);
        QTEST(rig.get(5), "readBack");
    }

    void gainDividerAtItsEnd()
    {
        XuRig rig(ScmosModel::M4A);
        // The divisor 2048 - g becomes zero here. The read has to fail and leave the caller's
        // value alone.
        rig.device->setSensorRegister(0x300B, 8); // g = 2048: no gain
        int v = 123;
        QCOMPARE(rig.xu->modelGet(5, &v), E_FAIL);
        QCOMPARE(v, 123);
    }

    void exposure_data()
    {
        QTest::addColumn<ScmosModel>("model");
        QTest::addColumn<int>("bytes");
        QTest::addColumn<int>("us");
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<int>("readBack");
        QTest::newRow("M1B 10 ms")
            << ScmosModel::M1B << 6 << 10000 << QByteArray::fromHex("e40c00941100") << 10000;
        // The line count sits above four low bits, high byte first: 0x002a30 / 16 = 675 lines of
        // about 14.8 us.
        QTest::newRow("M3B 10 ms")
            << ScmosModel::M3B << 3 << 10000 << QByteArray::fromHex("002a30") << 10000;
        QTest::newRow("M1B 0 is one line")
            << ScmosModel::M1B << 6 << 0 << QByteArray::fromHex("931100941100") << 8;
        QTest::newRow("M3B 0 is one line")
            << ScmosModel::M3B << 3 << 0 << QByteArray::fromHex("000010") << 14;
        // 1.5 s would need about 101250 lines; 65535 is the most that 16 bits hold, and at about
        // 14.8148 us each they last 970888 us.
        QTest::newRow("M3B beyond 16 bits of lines holds the longest")
            << ScmosModel::M3B << 3 << 1500000 << QByteArray::fromHex("0ffff0") << 970888;
        QTest::newRow("M5A 0 is one line")
            << ScmosModel::M5A << 4 << 0 << QByteArray::fromHex("22030100") << 41;
        // The first field reaches its limit, 0xffff = 65535, and the second stops at 0xffe9 =
        // 65513, 22 below it.
        QTest::newRow("M6A long") << ScmosModel::M6A << 4 << 2000000
                                  << QByteArray::fromHex("ffffe9ff") << 1052887;
        QTest::newRow("M4A 10 ms")
            << ScmosModel::M4A << 5 << 10000 << QByteArray::fromHex("730cc61100") << 9995;
        QTest::newRow("M3A 10 ms")
            << ScmosModel::M3A << 6 << 10000 << QByteArray::fromHex("b00200650400") << 9981;
    }

    void exposure()
    {
        QFETCH(ScmosModel, model);
        QFETCH(int, bytes);
        QFETCH(int, us);
        QFETCH(QByteArray, payload);
        XuRig rig(model, bytes);
        rig.xu->setOption(6, us);
        // Selector 13 carries the exposure. Its length differs by model, from 3 to 6 bytes, so the
        // rig is built with the row's byte count.
        QCOMPARE(rig.device->controlPayload(13).toHex(), payload.toHex());
        QTEST(rig.get(6), "readBack");
    }

    void flips_data()
    {
        QTest::addColumn<ScmosModel>("model");
        QTest::addColumn<int>("option");
        QTest::addColumn<int>("address");
        QTest::addColumn<int>("value");
        QTest::newRow("M1A vertical") << ScmosModel::M1A << 21 << 0x301D << 0x200;
        QTest::newRow("M1B mirror") << ScmosModel::M1B << 22 << 0x304E << 1;
        QTest::newRow("M3A mirror") << ScmosModel::M3A << 22 << 0x3007 << 2;
        QTest::newRow("M3B vertical") << ScmosModel::M3B << 21 << 0x3221 << 0x60;
        QTest::newRow("M4A vertical") << ScmosModel::M4A << 21 << 0x301A << 1;
        QTest::newRow("M6A vertical") << ScmosModel::M6A << 21 << 0x101 << 2;
    }

    void flips()
    {
        QFETCH(ScmosModel, model);
        QFETCH(int, option);
        QFETCH(int, address);
        XuRig rig(model);
        rig.xu->setOption(option, 1);
        QTEST(int(rig.device->sensorRegister(uint16_t(address))), "value");
        rig.xu->setOption(option, 0);
        QCOMPARE(int(rig.device->sensorRegister(uint16_t(address))), 0);
    }

    void m1bVerticalFlipWritesItsCompanions()
    {
        XuRig rig(ScmosModel::M1B);
        rig.xu->setOption(21, 1);
        QCOMPARE(int(rig.device->sensorRegister(0x3081)), 0xFE);
        QCOMPARE(int(rig.device->sensorRegister(0x3083)), 0xFE);
        QCOMPARE(rig.get(21), 1);
    }

    void m5aKeepsTheOtherFlip()
    {
        XuRig rig(ScmosModel::M5A);
        rig.xu->setOption(22, 1);
        rig.xu->setOption(21, 1);
        // Both flips share this register, 0x0C being two bits. The second option must keep the bit
        // set by the first instead of overwriting the whole value.
        QCOMPARE(int(rig.device->sensorRegister(0x3820)), 0x0C);
        QCOMPARE(rig.get(22), 1);
        QCOMPARE(rig.get(21), 1);
    }

    void m1aMirrorsTheFlipEvenAfterAFailedWrite()
    {
        for (ScmosModel model : {ScmosModel::M1A, ScmosModel::M2A}) {
            XuRig rig(model);
            // Matches the data transfer of 0x0200, low byte first, so the address goes out and
            // only the value is refused. M1A still sends its selector 2 transfer, M2A does not.
            rig.log->failCalls("XU.Set(reg,5,0002");
            rig.xu->setOption(21, 1);
            const bool mirrored = rig.log->lines().contains("XU.Set(reg,2,0621)");
            QCOMPARE(mirrored, model == ScmosModel::M1A);
        }
    }

    void m4aHasNoMirror()
    {
        XuRig rig(ScmosModel::M4A);
        QCOMPARE(rig.xu->modelSet(22, 1), E_INVALIDARG);
        QVERIFY(!scmosModelMirrors(ScmosModel::M4A));
        // M4A is false by the check above, so being different proves true for M1B.
        QVERIFY(scmosModelMirrors(ScmosModel::M4A) != scmosModelMirrors(ScmosModel::M1B));
    }
};

QTEST_GUILESS_MAIN(TestScmosModels)
#include "tst_scmosmodels.moc"
