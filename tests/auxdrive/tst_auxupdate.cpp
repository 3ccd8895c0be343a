// Stage firmware update through xy_Update against the simulated bootloader:
// the frame sequence, packet sums, progress values, retries and refusals.
#include <QtTest>

#include <cstdio>
#include <unistd.h>

#include "auxdrive.h"
#include "auxdrive/bootloader.h"
#include "auxtestenv.h"
#include "simstage.h"

using namespace auxdrive;

namespace {

// Collects what xy_Update reports. The address of the object travels as the callback's context, so
// it must outlive the update call.
struct Progress
{
    std::vector<int> values;
    // Once a non-zero value has been seen this stays false, so one check at the end covers the
    // whole update.
    bool reservedAlwaysZero = true;
    static void callback(void *context, int value, int reserved)
    {
        auto *p = static_cast<Progress *>(context);
        p->values.push_back(value);
        p->reservedAlwaysZero = p->reservedAlwaysZero && reserved == 0;
    }
};

// Fills the image with values from 3 to 253 whose pattern shifts with each block of 256 bytes.
// Byte 0 is 3 while byte 2048, the start of the second packet, is 40, so packets sent twice or in
// the wrong order show up in a comparison.
Bytes image(int size)
{
    Bytes b(size_t(size), 0);
    for (int i = 0; i < size; ++i)
        b[size_t(i)] = uint8_t((i * 7 + i / 256) % 251 + 3);
    return b;
}

// Joins the fake device tree, the simulated stage and an open handle. Members are destroyed after
// the destructor body has run, so the handle is closed while the device and its link still exist.
struct UpdateRig
{
    AuxTestEnv env;
    SimStage sim;
    XyHandle h = nullptr;
    // The link must be in place before xy_Open looks for port 7.
    UpdateRig()
    {
        env.tree.linkDevice("ttyUSB7", sim.slavePath());
        h = xy_Open(7, 115200, nullptr, nullptr);
    }
    ~UpdateRig() { xy_Close(h); }

    // Uses one fixed file name, so a second call replaces the earlier image. The file is closed,
    // and so fully written, when the function returns.
    QString writeImage(const Bytes &data)
    {
        QString path = env.dir.filePath("firmware.bin");
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(reinterpret_cast<const char *>(data.data()), qint64(data.size()));
        return path;
    }
    SdkResult update(const QString &path, Progress *p)
    {
        // Keeps the encoded path alive until xy_Update has returned, since constData() points into
        // it.
        QByteArray local = QFile::encodeName(path);
        return xy_Update(h, local.constData(), &Progress::callback, p);
    }
    std::vector<uint8_t> commands() const
    {
        std::vector<uint8_t> c;
        for (const SimStage::BootRecord &r : sim.bootRecords())
            c.push_back(r.command);
        return c;
    }
};

} // namespace

class TstAuxUpdate : public QObject
{
    Q_OBJECT

private slots:
    void progressArithmetic_data();
    void progressArithmetic();
    void imageSent_data();
    void imageSent();
    void refusedStep_data();
    void refusedStep();
    void packetRetries_data();
    void packetRetries();
    void refusedFiles();
    void oversizedImageRefusedBeforeSending();
    void withoutCallback();
};

// The expected values follow 6 + offset * 90 / length with the fraction dropped: 2048 * 90 / 5000
// is 36.8, which gives 36 + 6 = 42.
void TstAuxUpdate::progressArithmetic_data()
{
    QTest::addColumn<qint64>("offset");
    QTest::addColumn<qint64>("length");
    QTest::addColumn<int>("progress");
    QTest::newRow("first packet") << qint64(0) << qint64(5000) << 6;
    QTest::newRow("second of 5000") << qint64(2048) << qint64(5000) << 42;
    QTest::newRow("last of 5000") << qint64(4096) << qint64(5000) << 79;
    // offset * 90 no longer fits 32 bits here.
    QTest::newRow("large image") << qint64(99997952) << qint64(100000000) << 95;
}

void TstAuxUpdate::progressArithmetic()
{
    QFETCH(qint64, offset);
    QFETCH(qint64, length);
    QFETCH(int, progress);
    QCOMPARE(bootloader::packetProgress(offset, length), progress);
}

// The progress lists hold 2 for each of the three opening steps, one value for each packet, 2 for
// verify and for jump, and 101 at the end.
void TstAuxUpdate::imageSent_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("announcedPackets");
    QTest::addColumn<QList<int>>("packets");
    QTest::addColumn<QList<int>>("progress");
    QTest::newRow("5000 bytes") << 5000 << 3 << QList<int>{2048, 2048, 904}
                                << QList<int>{2, 2, 2, 6, 42, 79, 2, 2, 101};
    // The announced count is size / 2048 + 1, so 4096 bytes announce 3 packets although 2 are
    // sent. For 5000 bytes the same sum gives 3, which is also the number sent.
    QTest::newRow("4096 bytes announce one more")
        << 4096 << 3 << QList<int>{2048, 2048} << QList<int>{2, 2, 2, 6, 51, 2, 2, 101};
    QTest::newRow("one byte") << 1 << 1 << QList<int>{1} << QList<int>{2, 2, 2, 6, 2, 2, 101};
}

void TstAuxUpdate::imageSent()
{
    QFETCH(int, size);
    QFETCH(int, announcedPackets);
    QFETCH(QList<int>, packets);
    QFETCH(QList<int>, progress);
    UpdateRig rig;
    const Bytes data = image(size);
    Progress p;
    QCOMPARE(rig.update(rig.writeImage(data), &p), S_OK);
    QCOMPARE(QList<int>(p.values.begin(), p.values.end()), progress);
    QVERIFY(p.reservedAlwaysZero);

    std::vector<SimStage::BootRecord> records = rig.sim.bootRecords();
    // The order is enter, partition and announce, then one 0xE6 for each packet, then verify and
    // jump.
    std::vector<uint8_t> expected = {0xF2, 0xE1, 0xE0};
    expected.insert(expected.end(), size_t(packets.size()), 0xE6);
    expected.push_back(0xE7);
    expected.push_back(0xE3);
    QCOMPARE(rig.commands(), expected);
    // Four bytes of size and two of packet count, both with the low byte first: 5000 is 0x1388 and
    // gives 88 13 00 00, followed by 03 00.
    const Bytes announce = {
        uint8_t(size),       uint8_t(size >> 8),        uint8_t(size >> 16),
        uint8_t(size >> 24), uint8_t(announcedPackets), uint8_t(announcedPackets >> 8)};
    QCOMPARE(records[2].payload, announce);
    Bytes sent;
    for (int i = 0; i < packets.size(); ++i) {
        // The three opening frames come first, so packet i is record 3 + i. The comparison of the
        // commands above has already shown that this many records exist.
        const SimStage::BootRecord &r = records[size_t(3 + i)];
        QCOMPARE(int(r.payload.size()), packets[i]);
        QVERIFY(r.sumOk);
        sent.insert(sent.end(), r.payload.begin(), r.payload.end());
    }
    QCOMPARE(sent, data);
}

// The refused step reports -1 in place of its own value and nothing is sent after it. framesSent
// counts the refused frame too: a refused verify is the fifth, after three opening frames and one
// packet.
void TstAuxUpdate::refusedStep_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<QList<int>>("progress");
    QTest::addColumn<int>("framesSent");
    QTest::newRow("enter bootloader") << 0xF2 << QList<int>{-1} << 1;
    QTest::newRow("partition") << 0xE1 << QList<int>{2, -1} << 2;
    QTest::newRow("announce") << 0xE0 << QList<int>{2, 2, -1} << 3;
    QTest::newRow("verify") << 0xE7 << QList<int>{2, 2, 2, 6, -1} << 5;
    QTest::newRow("jump") << 0xE3 << QList<int>{2, 2, 2, 6, 2, -1} << 6;
}

void TstAuxUpdate::refusedStep()
{
    QFETCH(int, command);
    QFETCH(QList<int>, progress);
    QFETCH(int, framesSent);
    UpdateRig rig;
    rig.sim.setBootRefuse(uint8_t(command));
    Progress p;
    // 1000 bytes fit in a single packet, which keeps the frame counts of the rows fixed.
    QCOMPARE(rig.update(rig.writeImage(image(1000)), &p), E_FAIL);
    QCOMPARE(QList<int>(p.values.begin(), p.values.end()), progress);
    QCOMPARE(int(rig.sim.bootRecords().size()), framesSent);
}

void TstAuxUpdate::packetRetries_data()
{
    QTest::addColumn<int>("failures");
    QTest::addColumn<int>("result");
    QTest::addColumn<QList<int>>("progress");
    // Failed tries leave no trace in the progress: the packet's 6 appears once, after it is
    // accepted.
    QTest::newRow("20 failures, then accepted")
        << 20 << int(S_OK) << QList<int>{2, 2, 2, 6, 2, 2, 101};
    // The give-up reports -1 itself, and the export once more.
    QTest::newRow("21 failures give up") << 21 << int(E_FAIL) << QList<int>{2, 2, 2, -1, -1};
}

void TstAuxUpdate::packetRetries()
{
    QFETCH(int, failures);
    QFETCH(int, result);
    QFETCH(QList<int>, progress);
    UpdateRig rig;
    rig.sim.setPacketFailures(failures);
    Progress p;
    QCOMPARE(int(rig.update(rig.writeImage(image(700)), &p)), result);
    QCOMPARE(QList<int>(p.values.begin(), p.values.end()), progress);
    std::vector<uint8_t> c = rig.commands();
    // Both rows end at 21 sends of the single packet: 20 failures and a success, or 21 failures. A
    // further try after the last failure would break the second row.
    QCOMPARE(int(std::count(c.begin(), c.end(), uint8_t(0xE6))), 21);
}

// Every refusal reports a single -1, even without a valid handle. An empty file and a null path
// count as bad arguments, while a file that cannot be found and a null handle count as failures.
void TstAuxUpdate::refusedFiles()
{
    UpdateRig rig;
    Progress empty, missing, noPath, noHandle;
    QCOMPARE(rig.update(rig.writeImage({}), &empty), E_INVALIDARG);
    QCOMPARE(empty.values, std::vector<int>{-1});
    QCOMPARE(rig.update(rig.env.dir.filePath("absent.bin"), &missing), E_FAIL);
    QCOMPARE(missing.values, std::vector<int>{-1});
    QCOMPARE(xy_Update(rig.h, nullptr, &Progress::callback, &noPath), E_INVALIDARG);
    QCOMPARE(noPath.values, std::vector<int>{-1});
    // The file itself is valid here, so the null handle is the sole reason for the refusal.
    QByteArray path = QFile::encodeName(rig.writeImage(image(10)));
    QCOMPARE(xy_Update(nullptr, path.constData(), &Progress::callback, &noHandle), E_FAIL);
    QCOMPARE(noHandle.values, std::vector<int>{-1});
    // Shows that the files are checked before the first frame goes out, and also that opening the
    // handle sends nothing.
    QVERIFY(rig.sim.received().empty());
}

void TstAuxUpdate::oversizedImageRefusedBeforeSending()
{
    // The announced count has two bytes. One byte below 65535 * 2048 gives 65534 + 1 = 65535,
    // which just fits; at the product itself the count would be 65536 and its two low bytes would
    // read 0.
    QVERIFY(bootloader::fitsAnnounce(int64_t(65535) * 2048 - 1));
    QVERIFY(!bootloader::fitsAnnounce(int64_t(65535) * 2048));
    UpdateRig rig;
    // A sparse file: the size is refused before anything is read.
    QString path = rig.env.dir.filePath("huge.bin");
    QByteArray local = QFile::encodeName(path);
    FILE *f = fopen(local.constData(), "wb");
    QVERIFY(f);
    QCOMPARE(ftruncate(fileno(f), off_t(65535) * 2048), 0);
    fclose(f);
    Progress p;
    QCOMPARE(rig.update(path, &p), E_INVALIDARG);
    QCOMPARE(p.values, std::vector<int>{-1});
    QVERIFY(rig.sim.received().empty());
}

void TstAuxUpdate::withoutCallback()
{
    UpdateRig rig;
    QByteArray path = QFile::encodeName(rig.writeImage(image(3000)));
    QCOMPARE(xy_Update(rig.h, path.constData(), nullptr, nullptr), S_OK);
    // The same handle is used again, now for the path that gives up on a packet, because that path
    // reports progress itself and must also cope with a null callback.
    rig.sim.setBootRefuse(0xE6);
    QCOMPARE(xy_Update(rig.h, path.constData(), nullptr, nullptr), E_FAIL);
}

QTEST_GUILESS_MAIN(TstAuxUpdate)
#include "tst_auxupdate.moc"
