/*
 * Runs one test body over the dark-field, flat-field and fixed-pattern panels through their common
 * base class. makeProbe() turns a row's kind into a concrete panel with spies on that class's own
 * signals, so the body needs no subclass. The data rows carry what differs: the icon and whether a
 * capture sends the frame count.
 */
#include "panels/kvcorrectionpanel.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QtTest>

#include <memory>

namespace {
// One correction panel with the spies on its two signals.
struct Probe
{
    // Declared before the spies and so destroyed after them: a spy goes before the panel it
    // watches.
    std::unique_ptr<KvCorrectionPanel> panel;
    std::unique_ptr<QSignalSpy> capture;
    std::unique_ptr<QSignalSpy> status;
};

// The signals have a different name in each class, so the spies are connected through the concrete
// pointer before the base-class owner takes it. A kind other than "dfc" or "ffc" yields the
// fixed-pattern panel.
Probe makeProbe(const QString &kind)
{
    Probe p;
    if (kind == "dfc") {
        auto *d = new KvDfcPanel;
        p.capture = std::make_unique<QSignalSpy>(d, &KvDfcPanel::clickedDfcCapture);
        p.status = std::make_unique<QSignalSpy>(d, &KvDfcPanel::dfcStatusChanged);
        p.panel.reset(d);
    } else if (kind == "ffc") {
        auto *f = new KvFfcPanel;
        p.capture = std::make_unique<QSignalSpy>(f, &KvFfcPanel::clickedFfcCapture);
        p.status = std::make_unique<QSignalSpy>(f, &KvFfcPanel::ffcStatusChanged);
        p.panel.reset(f);
    } else {
        auto *n = new KvFpncPanel;
        p.capture = std::make_unique<QSignalSpy>(n, &KvFpncPanel::clickedFpncCapture);
        p.status = std::make_unique<QSignalSpy>(n, &KvFpncPanel::fpncStatusChanged);
        p.panel.reset(n);
    }
    return p;
}
} // namespace

class TestCorrectionPanels : public QObject
{
    Q_OBJECT
private slots:
    void captureAndStatus_data();
    void captureAndStatus();
    void darkFieldCaptureText();
};

void TestCorrectionPanels::captureAndStatus_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("sendsQuantity");
    QTest::addColumn<QString>("icon");
    QTest::newRow("dark field") << "dfc" << false << ":/images/dfc.png";
    QTest::newRow("flat field") << "ffc" << true << ":/images/ffc.png";
    QTest::newRow("fixed pattern noise") << "fpnc" << true << ":/images/fpnc.png";
}

void TestCorrectionPanels::captureAndStatus()
{
    QFETCH(QString, kind);
    QFETCH(bool, sendsQuantity);
    QFETCH(QString, icon);
    Probe p = makeProbe(kind);
    KvCorrectionPanel *panel = p.panel.get();
    QCOMPARE(panel->iconPath(), icon);

    // Built: the box cannot be ticked, ten frames, the spin box keeps to 1..99.
    QVERIFY(!panel->enableBox()->isEnabled());
    QVERIFY(!panel->enableBox()->isChecked());
    QCOMPARE(panel->quantity(), 10);
    panel->quantitySpin()->setValue(0);
    QCOMPARE(panel->quantity(), 1);
    panel->quantitySpin()->setValue(100);
    QCOMPARE(panel->quantity(), 99);

    panel->quantitySpin()->setValue(25);
    panel->captureButton()->click();
    QCOMPARE(p.capture->count(), 1);
    // The dark-field row is marked as sending no quantity, so there is no argument 0 to read for
    // it.
    if (sendsQuantity)
        QCOMPARE(p.capture->at(0).at(0).toInt(), 25);

    // Progress, finished, then a reset by the camera: the status goes out once per change.
    panel->setStatusText(QStringLiteral("3 / 10"));
    QCOMPARE(panel->statusLabel()->text(), QStringLiteral("3 / 10"));
    // Must precede the click, because click() does nothing on a disabled box.
    panel->setCorrectionAvailable(true);
    panel->enableBox()->click();
    QCOMPARE(p.status->count(), 1);
    QCOMPARE(p.status->at(0).at(0).toBool(), true);
    // These two calls together may add just one status: unticking reports false, and withdrawing
    // the availability of a box already unticked reports nothing more.
    panel->setCorrectionChecked(false);
    panel->setCorrectionAvailable(false);
    QCOMPARE(p.status->count(), 2);
    QCOMPARE(p.status->at(1).at(0).toBool(), false);
    QVERIFY(!panel->enableBox()->isEnabled());
}

void TestCorrectionPanels::darkFieldCaptureText()
{
    KvDfcPanel p;
    p.setCaptureText(QStringLiteral("Stop"));
    QCOMPARE(p.captureButton()->text(), QStringLiteral("Stop"));
}

QTEST_MAIN(TestCorrectionPanels)
#include "tst_correctionpanels.moc"
