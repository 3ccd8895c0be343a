/*
 * Runs KvTabWidget's ways of closing tabs (tab signal, close all, close others, double click) and
 * its title marking against stub views and scripted message box answers. A data row says which
 * tabs are modified and what is answered. The test then compares the prompts' button masks, the
 * close calls in g_log and the tabs left over. The log and the message box responder are global,
 * so init() empties the first and cleanup() removes the second around each row. The responder has
 * to be installed before a close is triggered.
 */
#include "base/kvmessagebox.h"
#include "canvas/kvcanvasservices.h"
#include "canvas/kvimageview.h"
#include "canvas/kvtabwidget.h"
#include "canvas/kvview.h"

#include <QMouseEvent>
#include <QTabBar>
#include <QtTest>

namespace {

// Every close is written to one log as "name:save" so the order can be compared.
QStringList g_log;

// Stands in for a real view: the test sets whether it is modified and whether saving works. The
// object name identifies it in g_log and in remaining().
class StubView : public KvView
{
public:
    bool modified;
    bool saveSucceeds = true;
    StubView(const QString &name, bool isModified) : modified(isModified) { setObjectName(name); }
    void showSdkImage(ZenoImagePtr) override {}
    void showFrame(void *, int, int) override {}
    eViewType viewType() override { return ViewImage; }
    bool isModified() override { return modified; }
    bool closeView(bool save) override
    {
        // Logged before the outcome is known, so a save that fails still leaves its ":save" entry.
        g_log << objectName() + (save ? QStringLiteral(":save") : QStringLiteral(":keep"));
        // Only a requested save can be refused; closing without saving succeeds whatever
        // saveSucceeds says.
        return !save || saveSucceeds;
    }
};

// Answers prompts from a list, first entry first, and records the buttons each prompt offered in
// the same order.
struct Prompts
{
    QList<int> answers;
    QList<int> masks;
    KvTabWidget *tabs = nullptr;
    QStringList current; // the tab shown when each prompt came
    void install()
    {
        // The responder keeps a pointer to this object, so the object must outlive each close that
        // can prompt. The tests declare it ahead of the tab widget, so it is destroyed after it.
        KvMessageBox::setTestResponder([this](KvMessageBox &box) {
            masks << box.mask();
            // When the answers run out the prompt counts as cancelled. Its mask is recorded all
            // the same, so an unplanned prompt fails the mask comparison.
            return answers.isEmpty() ? int(KvMessageBox::Cancel) : answers.takeFirst();
        });
    }
};

// Buttons offered when no further tab can follow: a single close, or index 0 when closing many.
constexpr int kSingle = KvMessageBox::Yes | KvMessageBox::No | KvMessageBox::Cancel;
// Adds the two answers that are remembered for the modified tabs still to come.
constexpr int kMany = kSingle | KvMessageBox::SaveYes | KvMessageBox::SaveNo;

// Tabs v0..vN; modified lists which are modified.
QList<StubView *> fill(KvTabWidget &tabs, int count, const QList<int> &modified)
{
    QList<StubView *> views;
    for (int i = 0; i < count; ++i) {
        // The number in the name is the index at creation. It stays with the view when tabs before
        // it close, so the logs and remaining() can be read without counting positions.
        auto *v = new StubView(QStringLiteral("v%1").arg(i), modified.contains(i));
        tabs.addTab(v, QStringLiteral("tab %1").arg(i));
        views << v;
    }
    return views;
}

// Lists names by tab position, so a comparison checks the order of the tabs left as well as which
// they are.
QStringList remaining(KvTabWidget &tabs)
{
    QStringList names;
    for (int i = 0; i < tabs.count(); ++i)
        names << tabs.widget(i)->objectName();
    return names;
}

} // namespace

class TestTabWidget : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void closeOne_data();
    void closeOne();
    void closeMany_data();
    void closeMany();
    void closeOthersFromCurrent();
    void imageViewSaveCancelledKeepsTab();
    void doubleClick();
    void markModified_data();
    void markModified();
};

void TestTabWidget::init()
{
    g_log.clear();
}

void TestTabWidget::cleanup()
{
    // The responder points to a Prompts local to the test that has just returned, so it must not
    // be there for the next one.
    KvMessageBox::setTestResponder(nullptr);
}

void TestTabWidget::closeOne_data()
{
    QTest::addColumn<bool>("modified");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("saveSucceeds");
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<bool>("closed");
    // The answer 0 is a filler: the test expects an empty mask list here, so it is not consumed.
    QTest::newRow("unchanged closes without asking")
        << false << 0 << true << QStringList{"v1:keep"} << true;
    QTest::newRow("yes saves and closes")
        << true << int(KvMessageBox::Yes) << true << QStringList{"v1:save"} << true;
    QTest::newRow("no closes without saving")
        << true << int(KvMessageBox::No) << true << QStringList{"v1:keep"} << true;
    QTest::newRow("cancel keeps it")
        << true << int(KvMessageBox::Cancel) << true << QStringList{} << false;
    QTest::newRow("failed or cancelled save keeps it")
        << true << int(KvMessageBox::Yes) << false << QStringList{"v1:save"} << false;
}

void TestTabWidget::closeOne()
{
    QFETCH(bool, modified);
    QFETCH(int, answer);
    QFETCH(bool, saveSucceeds);
    QFETCH(QStringList, log);
    QFETCH(bool, closed);
    Prompts prompts;
    prompts.answers = {answer};
    prompts.install();
    KvTabWidget tabs;
    const auto views = fill(tabs, 3, modified ? QList<int>{1} : QList<int>{});
    views[1]->saveSucceeds = saveSucceeds;
    // QPointer turns null when the view is destroyed. As no event loop runs before the check, the
    // view must be deleted by the time the signal returns; deleteLater() would not be enough.
    QPointer<StubView> target = views[1];
    emit tabs.tabCloseRequested(1);
    QCOMPARE(g_log, log);
    QCOMPARE(prompts.masks, modified ? QList<int>{kSingle} : QList<int>{});
    QCOMPARE(target.isNull(), closed);
    QCOMPARE(remaining(tabs), closed ? QStringList({"v0", "v2"}) : QStringList({"v0", "v1", "v2"}));
}

void TestTabWidget::closeMany_data()
{
    QTest::addColumn<QList<int>>("modified");
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<int>("failing"); // view whose save fails, -1 none
    QTest::addColumn<bool>("result");
    QTest::addColumn<QList<int>>("masks");
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<QStringList>("left");

    // v3 is asked first and answered SaveNo; v2 and v1 are modified too but close on that answer,
    // hence one mask for three modified tabs.
    QTest::newRow("save-no at the last closes all without asking again")
        << QList<int>{1, 2, 3} << QList<int>{KvMessageBox::SaveNo} << -1 << true
        << QList<int>{kMany} << QStringList{"v3:keep", "v2:keep", "v1:keep", "v0:keep"}
        << QStringList{};
    // v3 and v2 close unasked, v1 gets the long prompt, and v0 the short one because no tab comes
    // after it.
    QTest::newRow("index 0 gets the short prompt")
        << QList<int>{0, 1} << QList<int>{KvMessageBox::No, KvMessageBox::Yes} << -1 << true
        << QList<int>{kMany, kSingle} << QStringList{"v3:keep", "v2:keep", "v1:keep", "v0:save"}
        << QStringList{};
    // The answer for v3 also saves v1, while the unmodified v2 and v0 are closed with save false.
    QTest::newRow("save-yes does not rewrite unchanged views")
        << QList<int>{1, 3} << QList<int>{KvMessageBox::SaveYes} << -1 << true << QList<int>{kMany}
        << QStringList{"v3:save", "v2:keep", "v1:save", "v0:keep"} << QStringList{};
    // No closes v3 alone, v2 needs no prompt, and Cancel at v1 ends the run before v0 is reached.
    QTest::newRow("cancel stops; visited tabs stay closed")
        << QList<int>{1, 3} << QList<int>{KvMessageBox::No, KvMessageBox::Cancel} << -1 << false
        << QList<int>{kMany, kMany} << QStringList{"v3:keep", "v2:keep"} << QStringList{"v0", "v1"};
    // v2 is saved and closed, then v1 refuses under the remembered answer. It stays, v0 is not
    // visited and the result is false.
    QTest::newRow("a failed save stops and keeps that view")
        << QList<int>{1, 2} << QList<int>{KvMessageBox::SaveYes} << 1 << false << QList<int>{kMany}
        << QStringList{"v3:keep", "v2:save", "v1:save"} << QStringList{"v0", "v1"};
}

void TestTabWidget::closeMany()
{
    QFETCH(QList<int>, modified);
    QFETCH(QList<int>, answers);
    QFETCH(int, failing);
    QFETCH(bool, result);
    QFETCH(QList<int>, masks);
    QFETCH(QStringList, log);
    QFETCH(QStringList, left);
    Prompts prompts;
    prompts.answers = answers;
    prompts.install();
    KvTabWidget tabs;
    const auto views = fill(tabs, 4, modified);
    if (failing >= 0)
        views[failing]->saveSucceeds = false;
    QCOMPARE(tabs.closeAll(-1), result);
    QCOMPARE(prompts.masks, masks);
    QCOMPARE(g_log, log);
    QCOMPARE(remaining(tabs), left);
}

void TestTabWidget::closeOthersFromCurrent()
{
    // From tab 0 with 1, 2 and 3 modified: prompts for 3, 2, 1, all offering the
    // remembered answers.
    Prompts prompts;
    // A plain No counts for one tab only, so three answers are needed; SaveNo would leave a single
    // mask.
    prompts.answers = {KvMessageBox::No, KvMessageBox::No, KvMessageBox::No};
    prompts.install();
    KvTabWidget tabs;
    fill(tabs, 4, {1, 2, 3});
    tabs.setCurrentIndex(0);
    // The slot is looked up by name at run time, so renaming it still compiles and fails only
    // here.
    QVERIFY(QMetaObject::invokeMethod(&tabs, "onCloseOtherAct"));
    QCOMPARE(prompts.masks, (QList<int>{kMany, kMany, kMany}));
    QCOMPARE(g_log, (QStringList{"v3:keep", "v2:keep", "v1:keep"}));
    QCOMPARE(remaining(tabs), QStringList{"v0"});
}

void TestTabWidget::imageViewSaveCancelledKeepsTab()
{
    // A capture answered "Yes", then the save dialog cancelled: the capture stays.
    int dialogs = 0;
    // An empty path is how the dialog reports a cancel. The replacement sits in a shared instance
    // and refers to the local counter, which is why the services are reset at the end.
    KvCanvasServices::instance().saveFileDialog = [&dialogs](QWidget *, const QString &,
                                                             const QString &, QString *) {
        ++dialogs;
        return QString();
    };
    Prompts prompts;
    // One answer for the tab's own close request and one for closeAll().
    prompts.answers = {KvMessageBox::Yes, KvMessageBox::Yes};
    prompts.install();
    KvTabWidget tabs;
    auto *capture = new KvImageView(true, &tabs);
    QImage image(7, 5, QImage::Format_RGB888);
    image.fill(Qt::darkCyan);
    capture->setImage(image);
    tabs.addTab(capture, QStringLiteral("capture 1"));
    emit tabs.tabCloseRequested(0);
    QCOMPARE(tabs.count(), 1);
    QVERIFY(!tabs.closeAll(-1));
    QCOMPARE(tabs.count(), 1);
    QCOMPARE(dialogs, 2);
    // The image is 7 by 5, so (6, 4) is its last pixel; the capture has kept its content through
    // both refused closes.
    QCOMPARE(capture->image().pixelColor(6, 4), QColor(Qt::darkCyan));
    KvCanvasServices::reset();
}

void TestTabWidget::doubleClick()
{
    KvTabWidget tabs;
    fill(tabs, 2, {});
    tabs.resize(600, 300);
    tabs.show();
    // The points below are computed from tab rectangles, which need the shown and laid out window.
    QVERIFY(QTest::qWaitForWindowExposed(&tabs));
    QTabBar *bar = tabs.tabBar();

    // Right of the last tab: no tab there.
    const QPoint empty(bar->tabRect(1).right() + 15, bar->height() / 2);
    QCOMPARE(bar->tabAt(empty), -1);
    QMouseEvent outside(QEvent::MouseButtonDblClick, empty, Qt::LeftButton, Qt::LeftButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(bar, &outside);
    QCOMPARE(tabs.count(), 2);

    // v1 is unmodified, so it closes without a prompt and no responder is installed.
    QMouseEvent onTab(QEvent::MouseButtonDblClick, bar->tabRect(1).center(), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(bar, &onTab);
    QCOMPARE(remaining(tabs), QStringList{"v0"});
}

void TestTabWidget::markModified_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<QString>("expected");
    QTest::newRow("mark") << "scan.png" << true << "scan.png*";
    QTest::newRow("already marked") << "scan.png*" << true << "scan.png*";
    // The stars inside the name go as well as the mark at the end: "a*b.png*" becomes "ab.png".
    QTest::newRow("unmark strips every star") << "a*b.png*" << false << "ab.png";
    QTest::newRow("empty stays empty") << "" << true << "";
}

void TestTabWidget::markModified()
{
    QFETCH(QString, title);
    QFETCH(bool, changed);
    QFETCH(QString, expected);
    KvTabWidget tabs;
    tabs.addTab(new StubView(QStringLiteral("v"), false), title);
    // The first tab added to a QTabWidget becomes the current one, so no index has to be set.
    tabs.markCurrentModified(changed);
    QCOMPARE(tabs.tabText(0), expected);
}

QTEST_MAIN(TestTabWidget)
#include "tst_tabwidget.moc"
