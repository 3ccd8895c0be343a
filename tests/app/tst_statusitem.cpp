/*
 * Runs the status bar item through empty and filled texts inside a real main window, then sends a
 * double click to a parentless one and counts the signal.
 */
#include "app/kvstatusbaritem.h"

#include <QMainWindow>
#include <QStatusBar>
#include <QtTest>

class TestStatusItem : public QObject
{
    Q_OBJECT

private slots:
    // An empty text takes the item out of the status bar; the next text brings it
    // back.
    void hiddenExactlyWhileEmpty()
    {
        QMainWindow window;
        auto *item = new KvStatusBarItem(QString(), &window);
        window.statusBar()->addPermanentWidget(item);
        // isVisible() is true only while each ancestor is shown too, so the window must be shown
        // before the checks; isHidden() looks at the item's own state alone.
        window.show();
        QVERIFY(item->isHidden());
        item->setItemText(QStringLiteral("25.0 fps"));
        QVERIFY(item->isVisible());
        QCOMPARE(item->text(), QStringLiteral("25.0 fps"));
        item->setItemText(QString());
        QVERIFY(item->isHidden());
        item->setItemText(QStringLiteral("7 x 5"));
        QVERIFY(item->isVisible());
        QCOMPARE(item->contentsMargins(), QMargins(10, 0, 10, 0));
    }

    void doubleClickIsReported()
    {
        KvStatusBarItem item(QStringLiteral("3.00 px/um"));
        QSignalSpy clicked(&item, &KvStatusBarItem::itemDoubleClicked);
        QTest::mouseDClick(&item, Qt::LeftButton);
        QCOMPARE(clicked.size(), 1);
    }
};

QTEST_MAIN(TestStatusItem)
#include "tst_statusitem.moc"
