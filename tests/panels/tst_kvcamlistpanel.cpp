/*
 * Checks how a KvCamListPanel turns camera items into clickable rows, from adding and clearing to
 * refreshing from row sources, and how kelvoCameraRows() builds such items from an enumeration
 * callback. cameraItems() gives the data, labelAt() finds the widget of a row, and a mouse event
 * on that widget comes out as camClicked or rightClicked carrying the item. Some tests rebuild the
 * list inside a click, where the old label must outlive the event being handled. The translation
 * map lives from initTestCase to cleanupTestCase, since the no-device row takes its text from it.
 */
#include "base/i18n.h"
#include "panels/camerarows.h"
#include "panels/kvcamlistpanel.h"
#include "panels/kvlabel.h"

#include <QFrame>
#include <QGroupBox>
#include <QPointer>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

namespace {
QLayout *rowsLayout(KvCamListPanel &p)
{
    return p.groupBox()->layout();
}
// Cleared labels stay children of the group box, hidden, until their deferred delete runs, so a
// row number can match twice. The visibility test picks the current one, and isVisibleTo() also
// works before the panel is shown. Returns null when no row matches.
KvLabel *labelAt(KvCamListPanel &p, int row)
{
    for (KvLabel *l : p.groupBox()->findChildren<KvLabel *>())
        if (l->row() == row && l->isVisibleTo(&p))
            return l;
    return nullptr;
}
} // namespace

class TestKvCamListPanel : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase() { destroyI18nMap(); }
    void duplicatesByKindAndName();
    void mouseButtons_data();
    void mouseButtons();
    void clearResetsRows();
    void clearFromClickHandlerDeletesLater();
    void laterReceiversReadTheClickedItem();
    void refreshOrderAndNoDevice();
    void kelvoRowsFromEnumeration();
};

namespace {
// Writes no terminator: a shorter name ends at the zero already in the record, so the record must
// come in zeroed, and a name of KELVO_DEVICE_TEXT characters fills the field to its end.
void putName(SdkDeviceRecord &r, const QString &name)
{
    for (int i = 0; i < name.size() && i < KELVO_DEVICE_TEXT; ++i)
        r.displayName[i] = char16_t(name.at(i).unicode());
}
// Writes two records without being told the capacity, so the caller must have room for them before
// the call.
unsigned enumTwo(SdkDeviceRecord *devices)
{
    putName(devices[0], QStringLiteral("Model 7"));
    // A name that fills the whole field without a terminating zero.
    putName(devices[1], QString(KELVO_DEVICE_TEXT, QLatin1Char('x')));
    devices[1].id[0] = u'Z';
    return 2;
}
// Claims 5000 devices and writes none, to show that the caller limits the returned count itself.
unsigned enumTooMany(SdkDeviceRecord *)
{
    return 5000;
}
} // namespace

void TestKvCamListPanel::initTestCase()
{
    createI18nMap();
    i18nMap->insert(QStringLiteral("ids_nodevice"), QStringLiteral("No device"));
}

void TestKvCamListPanel::duplicatesByKindAndName()
{
    KvCamListPanel p;
    p.addCamera(QStringLiteral("Cam A"), CameraKindKelvo, 0);
    p.addCamera(QStringLiteral("Cam A"), CameraKindKelvo, 3);
    p.addCamera(QStringLiteral("Cam A"), CameraKindNetwork, 1);
    p.addCamera(QStringLiteral("cam a"), CameraKindKelvo, 2);
    const QList<KVCamList> items = p.cameraItems();
    // Four adds leave three items. The second "Cam A" matches the first in kind and name and is
    // dropped although its index differs; the network one differs in kind, and "cam a" in case.
    QCOMPARE(items.size(), 3);
    QCOMPARE(items.at(1).kind, int(CameraKindNetwork));
    QCOMPARE(items.at(2).index, 2);
    // Each row is followed by a separator, after the leading one.
    QCOMPARE(rowsLayout(p)->count(), 1 + 2 * 3);
}

void TestKvCamListPanel::mouseButtons_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("action"); // 0 left press, 1 left release, 2 right press, 3 right release
    QTest::addColumn<int>("clicked");
    QTest::addColumn<int>("right");
    // A left click counts on the press and a right click on the release; the opposite halves must
    // stay silent.
    QTest::newRow("left press") << 1 << 0 << 1 << 0;
    QTest::newRow("left release") << 1 << 1 << 0 << 0;
    QTest::newRow("right press") << 1 << 2 << 0 << 0;
    QTest::newRow("right release") << 1 << 3 << 0 << 1;
    // Kind 0 is what refresh() gives its placeholder row, which must react to neither button.
    QTest::newRow("no-device left press") << 0 << 0 << 0 << 0;
    QTest::newRow("no-device right release") << 0 << 3 << 0 << 0;
}

void TestKvCamListPanel::mouseButtons()
{
    QFETCH(int, kind);
    QFETCH(int, action);
    QFETCH(int, clicked);
    QFETCH(int, right);
    KvCamListPanel p;
    p.addCamera(QStringLiteral("first"), 1, 4);
    // Row 1 carries index 7, so a panel that confused the row number with the camera's index would
    // be caught below.
    p.addCamera(QStringLiteral("second"), kind, 7);
    p.show();
    QVERIFY(QTest::qWaitForWindowExposed(&p));
    KvLabel *label = labelAt(p, 1);
    QVERIFY(label);
    QSignalSpy clickSpy(&p, &KvCamListPanel::camClicked);
    QSignalSpy rightSpy(&p, &KvCamListPanel::rightClicked);
    const QPoint at(3, 2);
    const Qt::MouseButton button = action < 2 ? Qt::LeftButton : Qt::RightButton;
    // Even actions press and odd ones release: action 3 is a right release. No press comes before
    // a release, so the label has to react to the release alone.
    if (action % 2 == 0)
        QTest::mousePress(label, button, {}, at);
    else
        QTest::mouseRelease(label, button, {}, at);
    QCOMPARE(clickSpy.count(), clicked);
    QCOMPARE(rightSpy.count(), right);
    if (clicked) {
        const auto item = clickSpy.at(0).at(0).value<KVCamList>();
        QCOMPARE(item.name, QStringLiteral("second"));
        QCOMPARE(item.index, 7);
    }
    if (right) {
        // The signal carries the screen position, not the label's own (3, 2).
        QCOMPARE(rightSpy.at(0).at(0).toPoint(), label->mapToGlobal(at));
        QCOMPARE(rightSpy.at(0).at(1).value<KVCamList>().index, 7);
    }
    // Hover style only on real rows.
    QEvent enter(QEvent::Enter);
    // Sending the event directly keeps the result independent of where the real pointer is.
    QCoreApplication::sendEvent(label, &enter);
    QCOMPARE(label->cursor().shape(), kind ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QCOMPARE(label->styleSheet().contains(QLatin1String("underline")), kind != 0);
}

void TestKvCamListPanel::clearResetsRows()
{
    KvCamListPanel p;
    p.addCamera(QStringLiteral("a"), 1, 0);
    p.addCamera(QStringLiteral("b"), 3, 0);
    p.clearCameras();
    QVERIFY(p.cameraItems().isEmpty());
    // The rows and their separators leave the layout at once, even if the widgets are deleted
    // later; just the leading separator remains.
    QCOMPARE(rowsLayout(p)->count(), 1);
    QVERIFY(qobject_cast<QFrame *>(rowsLayout(p)->itemAt(0)->widget()));
    // Numbering has to restart at 0 after a clear. Otherwise labelAt(p, 0) finds nothing, or the
    // press looks up the wrong item.
    p.addCamera(QStringLiteral("c"), 2, 5);
    p.show();
    QSignalSpy spy(&p, &KvCamListPanel::camClicked);
    QTest::mousePress(labelAt(p, 0), Qt::LeftButton);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).value<KVCamList>().name, QStringLiteral("c"));
}

void TestKvCamListPanel::clearFromClickHandlerDeletesLater()
{
    KvCamListPanel p;
    p.addCamera(QStringLiteral("a"), 1, 0);
    p.show();
    // QPointer becomes null when the label is destroyed, which lets the checks below tell a hidden
    // label from a deleted one.
    QPointer<KvLabel> label = labelAt(p, 0);
    // The control panel refreshes the list when an open fails, inside the click.
    connect(&p, &KvCamListPanel::camClicked, &p, [&p] {
        // This runs while the clicked label is still inside its own press handler, so deleting
        // that label immediately would pull the object from under the running code.
        p.clearCameras();
        p.addCamera(QStringLiteral("b"), 1, 0);
    });
    QSignalSpy spy(&p, &KvCamListPanel::camClicked);
    QTest::mousePress(label, Qt::LeftButton);
    QTest::mouseRelease(label, Qt::LeftButton);
    QCOMPARE(spy.count(), 1);
    QVERIFY(label); // still alive until the event loop runs
    QVERIFY(!label->isVisible());
    // A late event on the stale row reaches nobody.
    QTest::mousePress(label, Qt::LeftButton);
    QCOMPARE(spy.count(), 1);
    // Deferred deletes are asked for by type, because a plain processEvents() called from here
    // would not carry them out.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!label);
    QCOMPARE(p.cameraItems().size(), 1);
}

void TestKvCamListPanel::laterReceiversReadTheClickedItem()
{
    // A first receiver rebuilds the list (as the control panel's open road may); a
    // later one still reads the row that was clicked, not freed list memory.
    KvCamListPanel p;
    p.addCamera(QStringLiteral("clicked row"), 1, 6);
    p.show();
    auto rebuild = [&p] {
        p.refresh({[] { return QList<KVCamList>{{2, QStringLiteral("other"), 3}}; }});
    };
    // Receivers run in the order they were connected, so the rebuild has replaced the list before
    // the lambdas below copy their item.
    connect(&p, &KvCamListPanel::camClicked, &p, rebuild);
    connect(&p, &KvCamListPanel::rightClicked, &p, rebuild);
    KVCamList seen;
    connect(&p, &KvCamListPanel::camClicked, &p, [&seen](const KVCamList &item) { seen = item; });
    KVCamList seenRight;
    connect(&p, &KvCamListPanel::rightClicked, &p,
            [&seenRight](const QPoint &, const KVCamList &item) { seenRight = item; });
    p.onCamClicked(0);
    QCOMPARE(seen.name, QStringLiteral("clicked row"));
    QCOMPARE(seen.index, 6);
    QCOMPARE(seen.kind, 1);
    // The first click left one item, "other", so this row becomes number 1, the one passed to
    // onRightClicked().
    p.addCamera(QStringLiteral("right row"), 3, 9);
    p.onRightClicked(QPoint(4, 5), 1);
    QCOMPARE(seenRight.name, QStringLiteral("right row"));
    QCOMPARE(seenRight.index, 9);
    QCOMPARE(p.cameraItems().size(), 1);
}

void TestKvCamListPanel::refreshOrderAndNoDevice()
{
    KvCamListPanel p;
    const KvCamListPanel::RowSource kelvo = [] {
        return QList<KVCamList>{{1, QStringLiteral("K1"), 0}, {1, QStringLiteral("K2"), 1}};
    };
    const KvCamListPanel::RowSource scmos = [] {
        return QList<KVCamList>{{3, QStringLiteral("S"), 0}};
    };
    const KvCamListPanel::RowSource none = [] { return QList<KVCamList>{}; };
    // Rows are joined in the order of the sources, and each keeps the index its source gave it:
    // "S" is third in the list with index 0. The empty source adds nothing, not even a
    // placeholder, because others delivered rows.
    p.refresh({kelvo, scmos, none});
    QCOMPARE(p.cameraItems().size(), 3);
    QCOMPARE(p.cameraItems().at(2).kind, 3);
    QCOMPARE(p.cameraItems().at(1).index, 1);

    // A null source is skipped like an empty one. When no source yields a row, a single kind 0
    // item with the translated text takes their place.
    p.refresh({none, nullptr});
    QCOMPARE(p.cameraItems().size(), 1);
    QCOMPARE(p.cameraItems().at(0).kind, 0);
    QCOMPARE(p.cameraItems().at(0).name, QStringLiteral("No device"));
    p.show();
    QSignalSpy spy(&p, &KvCamListPanel::camClicked);
    QTest::mousePress(labelAt(p, 0), Qt::LeftButton);
    QCOMPARE(spy.count(), 0);
}

void TestKvCamListPanel::kelvoRowsFromEnumeration()
{
    std::vector<SdkDeviceRecord> table;
    // The caller owns the record table; the function resizes it to the devices found, and the row
    // index 1 checked below is a position in it.
    QList<KVCamList> rows = kelvoCameraRows(&enumTwo, table);
    QCOMPARE(rows.size(), 2);
    QCOMPARE(int(table.size()), 2);
    QCOMPARE(rows.at(0).name, QStringLiteral("Model 7"));
    // The full field is read as a name of exactly KELVO_DEVICE_TEXT characters, so reading stops
    // at the field's size when no zero is found.
    QCOMPARE(rows.at(1).name, QString(KELVO_DEVICE_TEXT, QLatin1Char('x')));
    QCOMPARE(rows.at(1).index, 1);
    QCOMPARE(rows.at(1).kind, int(CameraKindKelvo));

    rows = kelvoCameraRows(&enumTooMany, table);
    // The claimed 5000 is cut to KELVO_MAX_DEVICES for both rows and table. Records left without a
    // name still give rows here.
    QCOMPARE(rows.size(), KELVO_MAX_DEVICES);
    QCOMPARE(int(table.size()), KELVO_MAX_DEVICES);

    // The cast gives the null pointer the callback's type. Without a callback the table is emptied
    // too, so records from the call before do not linger.
    rows = kelvoCameraRows(static_cast<unsigned (*)(SdkDeviceRecord *)>(nullptr), table);
    QVERIFY(rows.isEmpty() && table.empty());

    KvCamListPanel p;
    p.refresh({[&] { return kelvoCameraRows(&enumTwo, table); }});
    QCOMPARE(p.cameraItems().size(), 2);
}

QTEST_MAIN(TestKvCamListPanel)
#include "tst_kvcamlistpanel.moc"
