/*
 * Builds KvMessageBox objects from a bit mask and a default code, then checks which buttons
 * appear, how they are labelled and which code the box reports when it ends. Captions come from
 * the shared i18n map, filled once before the first test and destroyed after the last. The
 * interactive cases show a real window and end it by key, click or close, while the last case
 * answers exec() through a responder that must be taken out again afterwards.
 */
#include "base/i18n.h"
#include "base/kvmessagebox.h"

#include <QLabel>
#include <QtTest>

class TestKvMessageBox : public QObject
{
    Q_OBJECT

    static QList<int> rowCodes(const KvMessageBox &box)
    {
        // The list follows the order in which the buttons became children of the box, so comparing
        // it with a row checks creation order as well as the choice of buttons.
        QList<int> codes;
        for (const KvMessageButton *b : box.findChildren<KvMessageButton *>())
            codes << b->code();
        return codes;
    }

private slots:
    void initTestCase()
    {
        // The map has to exist before it is assigned through the pointer. It holds six captions
        // for eight button bits, and captions() relies on Reselect having none.
        createI18nMap();
        *i18nMap = {{"ids_yes", "Yes"},
                    {"ids_no", "No"},
                    {"ids_cancel", "Cancel"},
                    {"ids_ok", "OK"},
                    {"IDD_PROMTSAVE.yes", "Yes to All"},
                    {"IDD_SFT.con", "Go on"}};
    }
    void cleanupTestCase() { destroyI18nMap(); }

    void buttons_data()
    {
        QTest::addColumn<int>("mask");
        QTest::addColumn<int>("defaultCode");
        QTest::addColumn<QList<int>>("row");
        QTest::newRow("yes and ok") << (2 | 128) << 128 << QList<int>{2, 128};
        // 67 is 64 + 2 + 1. The expected order 2, 1, 64 shows that the row isn't sorted by code.
        QTest::newRow("save prompt") << 67 << 2 << QList<int>{2, 1, 64};
        QTest::newRow("existing file") << 112 << 16 << QList<int>{16, 64, 32};
        // All eight low bits are set, which pins the full order. Default code 0 matches no button,
        // so none may be autoDefault.
        QTest::newRow("every button") << 255 << 0 << QList<int>{2, 1, 8, 4, 16, 64, 128, 32};
        QTest::newRow("unknown bits only") << 256 << 0 << QList<int>{};
    }
    void buttons()
    {
        QFETCH(int, mask);
        QFETCH(int, defaultCode);
        QFETCH(QList<int>, row);
        KvMessageBox box(nullptr, QStringLiteral("Delete 7 shapes?"), mask, defaultCode);
        QCOMPARE(box.windowTitle(), QStringLiteral("Ostrel"));
        QCOMPARE(rowCodes(box), row);
        // Left to right as created; only the default code's button takes Enter.
        int lastX = -1;
        // Positions are settled only once the layout has run, which showing the box brings about.
        // Starting lastX at -1 lets the first button sit at x = 0.
        box.show();
        for (KvMessageButton *b : box.findChildren<KvMessageButton *>()) {
            QVERIFY(b->x() > lastX);
            lastX = b->x();
            QCOMPARE(b->autoDefault(), b->code() == defaultCode);
        }
    }

    void captions()
    {
        KvMessageBox box(nullptr, QString(), 255, 0);
        QMap<int, QString> captions;
        for (const KvMessageButton *b : box.findChildren<KvMessageButton *>())
            captions[b->code()] = b->text();
        QCOMPARE(captions.value(KvMessageBox::Yes), QStringLiteral("Yes"));
        QCOMPARE(captions.value(KvMessageBox::SaveYes), QStringLiteral("Yes to All"));
        QCOMPARE(captions.value(KvMessageBox::Continue), QStringLiteral("Go on"));
        QCOMPARE(captions.value(KvMessageBox::Reselect), QString()); // missing key: empty
    }

    void ending_data()
    {
        QTest::addColumn<int>("mask");
        QTest::addColumn<int>("defaultCode");
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("result");
        QTest::newRow("enter presses the default") << 67 << 2 << "enter" << 2;
        // 192 is 128 + 64 with 64 as the default, so a result of 128 proves that the clicked
        // button counts, not the default.
        QTest::newRow("click") << 192 << 64 << "click ok" << 128;
        QTest::newRow("escape") << 67 << 2 << "escape" << 64;
        // Closing reports 64 even though mask 2 has no such button.
        QTest::newRow("closed without a cancel button") << 2 << 2 << "close" << 64;
        QTest::newRow("closed without buttons") << 0 << 0 << "close" << 64;
    }
    void ending()
    {
        QFETCH(int, mask);
        QFETCH(int, defaultCode);
        QFETCH(QString, how);
        QFETCH(int, result);
        KvMessageBox box(nullptr, QStringLiteral("Text"), mask, defaultCode);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        if (how == QLatin1String("enter"))
            QTest::keyClick(&box, Qt::Key_Return);
        else if (how == QLatin1String("escape"))
            QTest::keyClick(&box, Qt::Key_Escape);
        else if (how == QLatin1String("close"))
            box.close();
        else
            box.findChild<KvMessageButton *>(QStringLiteral("KvMessageButton_128"))->click();
        QVERIFY(!box.isVisible());
        QCOMPARE(box.pressedCode(), result);
    }

    void responderAnswersWithoutALoop()
    {
        QString seen;
        // The responder's return value becomes the result of exec(): 192 & 128 gives 128.
        KvMessageBox::setTestResponder([&seen](KvMessageBox &box) {
            seen = box.text();
            return box.mask() & KvMessageBox::Ok;
        });
        KvMessageBox box(nullptr, QStringLiteral("<p>About</p>"), 192, 128);
        QCOMPARE(box.exec(), 128);
        QCOMPARE(seen, QStringLiteral("<p>About</p>"));
        // The responder outlives this box and holds a reference to the local seen, so it is
        // removed before seen goes out of scope.
        KvMessageBox::setTestResponder(nullptr);
        QCOMPARE(box.findChild<QLabel *>()->textFormat(), Qt::AutoText);
    }
};

QTEST_MAIN(TestKvMessageBox)
#include "tst_kvmessagebox.moc"
