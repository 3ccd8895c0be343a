// The keep-awake seam: a recorder created by a test records its calls and its
// refusals; the process-wide default, renewed all session long, keeps nothing.
#include "platform/os/keepawake.h"

#include <QtTest>

class TestKeepAwake : public QObject
{
    Q_OBJECT
private slots:
    void recorderRecordsAndRefuses();
    void defaultInstanceKeepsNoCalls();
};

void TestKeepAwake::recorderRecordsAndRefuses()
{
    KeepAwake recorder;
    KeepAwake::setInstance(&recorder);
    QCOMPARE(KeepAwake::instance(), &recorder);
    recorder.refuseNextExecutionStates(1);
    QVERIFY(!KeepAwake::instance()->setExecutionState(KeepAwake::SystemRequired));
    QVERIFY(KeepAwake::instance()->setExecutionState(KeepAwake::DisplayRequired));
    KeepAwake::instance()->injectNullPointerMove();
    KeepAwake::setInstance(nullptr);
    QCOMPARE(recorder.calls().size(), 3);
    QCOMPARE(recorder.calls().at(0).flags, uint32_t(KeepAwake::SystemRequired));
    QCOMPARE(recorder.calls().at(1).flags, uint32_t(KeepAwake::DisplayRequired));
    QCOMPARE(recorder.calls().at(2).kind, KeepAwake::Call::NullPointerMove);
}

void TestKeepAwake::defaultInstanceKeepsNoCalls()
{
    KeepAwake *power = KeepAwake::instance();
    for (int i = 0; i < 7; ++i) {
        QVERIFY(power->setExecutionState(KeepAwake::Continuous | KeepAwake::SystemRequired));
        power->injectNullPointerMove();
    }
    QVERIFY(power->calls().isEmpty());
}

QTEST_GUILESS_MAIN(TestKeepAwake)
#include "tst_keepawake.moc"
