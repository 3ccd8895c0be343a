// Builds every panel of the column with its variants, as the dock holds them, with
// the English texts, and saves a picture of the column for a person to look at once
// (panel-column.png beside the test). Nothing is compared pixel by pixel.
#include "base/i18n.h"
#include "panels/kvbitdepthpanel.h"
#include "panels/kvcamlistpanel.h"
#include "panels/kvexppanel.h"
#include "panels/kvncapturepanel.h"
#include "panels/kvoemcapturepanel_tovik.h"
#include "panels/kvtriggerpanel.h"
#include "panels/kvwbpanel.h"

#include <QDir>
#include <QGroupBox>
#include <QImage>
#include <QScrollArea>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <QtTest>

// The translation map is loaded once for the class and destroyed at the end; the panels built in
// between take their texts from it.
class TestPanelColumn : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Redirects the writable standard paths to test locations, away from the user's own files.
        QStandardPaths::setTestModeEnabled(true);
        createI18nMap();
        // The path is joined from adjacent literals at compile time, so OSTREL_SOURCE_DIR has to
        // be defined as a string literal.
        parseI18nFile(i18nMap, QStringLiteral(OSTREL_SOURCE_DIR "/resources/i18n/en.xml"), 0);
    }
    void cleanupTestCase() { destroyI18nMap(); }
    void columnOfPanels();
};

void TestPanelColumn::columnOfPanels()
{
    // If the English file failed to load, the panels would still build and be saved, only without
    // texts. This stops the test first.
    QVERIFY(!i18nText("ids_capres").isEmpty());
    // The panels are created without a parent; adding them to the column's layout makes the column
    // their owner, and it deletes them when it goes out of scope.
    QWidget column;
    auto *box = new QVBoxLayout(&column);
    box->setSpacing(0);
    auto *list = new KvCamListPanel;
    list->addCamera(QStringLiteral("Model 7 (USB)"), CameraKindKelvo, 0);
    list->addCamera(QStringLiteral("Network camera 5"), CameraKindNetwork, 0);
    auto *trigger = new KvTriggerPanel;
    trigger->setTriggerSources(
        KvTriggerPanel::SoftwareTriggerFlag | KvTriggerPanel::ExternalTriggerFlag, true);
    trigger->addFormat(QStringLiteral("RGB24"));
    auto *bits = new KvBitdepthPanel;
    bits->setBitdepth(12, 1, true);
    auto *collapsed = new KvLLExpPanel;
    // One panel goes in folded, so the visibility check below meets both states.
    collapsed->hideGroupBox();
    QList<KvPanel *> panels = {list,
                               new KvNCapturePanel,
                               trigger,
                               new KvNExpPanel,
                               collapsed,
                               new KvTWBPanel,
                               new KvAWBPanel,
                               new KvRGBWBPanel(nullptr, 0),
                               new KvRGBWBPanel(nullptr, 1),
                               new KvROIWBPanel,
                               bits};
#if defined(OSTREL_EDITION_Tovik)
    // Index 2 puts it straight after the KvNCapturePanel and before the trigger panel.
    panels.insert(2, new KvOemCapturePanel_TOVIK);
#endif
    for (KvPanel *p : panels)
        box->addWidget(p);
    // Takes up the spare height, so the panels stay together at the top.
    box->addStretch();
    // The column gets its preferred size, but at least 330 by 100.
    column.resize(column.sizeHint().expandedTo(QSize(330, 100)));
    column.show();
    QVERIFY(QTest::qWaitForWindowExposed(&column));
    for (KvPanel *p : panels) {
        QVERIFY(p->titleBar());
        QVERIFY(p->groupBox());
        QCOMPARE(p->groupBox()->isVisibleTo(p), !p->hideStatus());
    }
    // grab() renders the widget and its children itself, so other windows covering the column do
    // not show in the picture.
    const QImage shot = column.grab().toImage();
    QVERIFY(!shot.isNull());
    const QString path = QDir::current().filePath(QStringLiteral("panel-column.png"));
    QVERIFY(shot.save(path));
    qInfo("column picture: %s", qPrintable(path));

    // The same panels in the narrow pop-up form.
    for (KvPanel *p : panels)
        p->setCompactMode(true);
    // This includes the panel folded above: compact mode has to show its content although its hide
    // status is still set.
    for (KvPanel *p : panels)
        QVERIFY(p->groupBox()->isVisibleTo(p));
}

QTEST_MAIN(TestPanelColumn)
#include "tst_panelcolumn.moc"
