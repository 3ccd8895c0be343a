/*
 * Checks folding, compact mode and the title bar of KvPanel through ProbePanel, a small subclass
 * that can leave out its title or its content and counts its hide-status notifications. A click on
 * the title bar comes out as switchHideStatus, flips the stored hide status and so shows or hides
 * the group box. Compact mode shows the content whatever that status is and keeps it for later.
 * The tests therefore compare the stored status, the visible state and the notification count
 * separately.
 */
#include "base/appglobals.h"
#include "panels/kvnavbar.h"
#include "panels/kvpanel.h"
#include "panels/kvtoolbutton.h"

#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

namespace {
// A panel with one label of content that counts its hide-status notifications.
class ProbePanel : public KvPanel
{
public:
    explicit ProbePanel(bool withTitle = true, bool withContent = true)
        : m_withTitle(withTitle), m_withContent(withContent)
    {
        // Called from this constructor because virtual calls made while the base is being
        // constructed would not reach the overrides below. The two flags they read are set by now.
        init();
    }
    // Zero before the constructor body runs, so a notification sent during init() would be counted
    // and upset the comparisons in the tests.
    int notified = 0;

protected:
    void initTitle() override
    {
        // The first argument ends up in the icon path: "probe" gives ":/images/probe.png", which
        // missingTitleOrContentStillLaysOut() compares.
        if (m_withTitle)
            makeTitle("probe", "ids_probe", nullptr);
    }
    void initUI() override
    {
        if (!m_withContent)
            return;
        auto *l = new QVBoxLayout;
        l->addWidget(new QLabel(QStringLiteral("content")));
        setContent(l);
    }
    void hideStatusChanged() override { ++notified; }

private:
    bool m_withTitle;
    bool m_withContent;
};

// Asks whether the group box would be visible if the panel were, so the answer depends on folding
// and not on whether the panel is on screen.
bool contentShown(KvPanel &p)
{
    return p.groupBox()->isVisibleTo(&p);
}
} // namespace

class TestKvPanel : public QObject
{
    Q_OBJECT
private slots:
    void foldingAndCompactMode_data();
    void foldingAndCompactMode();
    void clicksToggleOnceEach_data();
    void clicksToggleOnceEach();
    void disabledContentKeepsTitleActive();
    void missingTitleOrContentStillLaysOut();
    void titleIconKeepsColourWhenDisabled();
};

void TestKvPanel::foldingAndCompactMode_data()
{
    QTest::addColumn<bool>("collapsedFirst");
    QTest::addColumn<bool>("compact");
    QTest::addColumn<bool>("useToggle");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<int>("maxWidth");
    QTest::newRow("expanded normal") << false << false << false << true << dpiScale(640);
    QTest::newRow("collapsed normal") << true << false << false << false << dpiScale(640);
    // Compact mode wins over folding: the content is shown although the panel was collapsed first.
    QTest::newRow("collapsed then compact") << true << true << false << true << dpiScale(320);
    QTest::newRow("collapsed then toggled compact")
        << true << true << true << true << dpiScale(320);
    QTest::newRow("expanded toggled compact") << false << true << true << true << dpiScale(320);
}

void TestKvPanel::foldingAndCompactMode()
{
    QFETCH(bool, collapsedFirst);
    QFETCH(bool, compact);
    QFETCH(bool, useToggle);
    QFETCH(bool, shown);
    QFETCH(int, maxWidth);
    ProbePanel p;
    p.show();
    if (collapsedFirst)
        p.hideGroupBox();
    QCOMPARE(p.notified, collapsedFirst ? 1 : 0);
    if (compact) {
        // The toggle rows expect compact mode after one call, which relies on a new panel starting
        // in normal mode.
        if (useToggle)
            p.toggleCompactMode();
        else
            p.setCompactMode(true);
    } else {
        p.setCompactMode(false);
    }
    QCOMPARE(p.isCompact(), compact);
    QCOMPARE(p.titleBar()->isCompact(), compact);
    QCOMPARE(contentShown(p), shown);
    QCOMPARE(p.maximumWidth(), maxWidth);
    // This is the stored state, not the visible one: for "collapsed then compact" it is true while
    // the content is shown.
    QCOMPARE(p.hideStatus(), collapsedFirst);
    // The hand is the bar's own cursor, never an application-wide override.
    QCOMPARE(p.titleBar()->testAttribute(Qt::WA_SetCursor), !compact);
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(p.titleBar(), &enter);
    QVERIFY(!QApplication::overrideCursor());

    // In compact mode folding changes nothing and notifies nobody.
    const int before = p.notified;
    // hideGroupBox() toggles. On a panel already folded above, this second call opens it again,
    // hence the negated status expected in the normal branch.
    p.hideGroupBox();
    if (compact) {
        QCOMPARE(p.notified, before);
        QCOMPARE(p.hideStatus(), collapsedFirst);
        // Leaving compact mode brings the stored collapsed state back.
        p.setCompactMode(false);
        QCOMPARE(contentShown(p), !collapsedFirst);
        QVERIFY(p.titleBar()->collapseButton()->isVisibleTo(&p));
    } else {
        QCOMPARE(p.notified, before + 1);
        QCOMPARE(p.hideStatus(), !collapsedFirst);
    }
}

void TestKvPanel::clicksToggleOnceEach_data()
{
    // 0 is the title button, 1 the bar itself and 2 the collapse button.
    QTest::addColumn<int>("target");
    QTest::addColumn<bool>("compact");
    QTest::newRow("title button") << 0 << false;
    QTest::newRow("bar") << 1 << false;
    QTest::newRow("collapse button") << 2 << false;
    QTest::newRow("title button compact") << 0 << true;
    QTest::newRow("bar compact") << 1 << true;
}

void TestKvPanel::clicksToggleOnceEach()
{
    QFETCH(int, target);
    QFETCH(bool, compact);
    ProbePanel p;
    p.resize(400, 200);
    p.show();
    // The click positions are taken from widget geometry, so the window has to be exposed and laid
    // out first.
    QVERIFY(QTest::qWaitForWindowExposed(&p));
    p.setCompactMode(compact);
    KvNavBar *bar = p.titleBar();
    QSignalSpy spy(bar, &KvNavBar::switchHideStatus);
    QWidget *w = target == 0   ? static_cast<QWidget *>(bar->titleButton())
                 : target == 1 ? static_cast<QWidget *>(bar)
                               : static_cast<QWidget *>(bar->collapseButton());
    QPoint at = w->rect().center();
    if (target == 1) // a point of the bar outside both buttons
        at = QPoint(bar->width() - 2, 2);
    QTest::mouseClick(w, Qt::LeftButton, {}, at);
    // If a button and the bar beneath it both handled one click, the panel would toggle twice and
    // end where it began. Counting the signals and notifications catches that as well as a wrong
    // final state.
    QCOMPARE(spy.count(), compact ? 0 : 1);
    QCOMPARE(p.hideStatus(), !compact);
    QCOMPARE(p.notified, compact ? 0 : 1);
    // The right button folds as well.
    QTest::mouseClick(w, Qt::RightButton, {}, at);
    // False for both kinds of row: in normal mode the second click undoes the first, in compact
    // mode neither click changes anything.
    QCOMPARE(p.hideStatus(), false);
}

void TestKvPanel::disabledContentKeepsTitleActive()
{
    ProbePanel p;
    p.show();
    // Only the group box is disabled. The title bar stays enabled so that the panel can still be
    // folded, which the click below shows.
    p.setContentEnabled(false);
    QVERIFY(!p.groupBox()->isEnabled());
    QVERIFY(p.titleBar()->isEnabled());
    QTest::mouseClick(p.titleBar()->collapseButton(), Qt::LeftButton);
    QVERIFY(p.hideStatus());
    QVERIFY(!contentShown(p));
}

void TestKvPanel::missingTitleOrContentStillLaysOut()
{
    ProbePanel noTitle(false, true);
    QVERIFY(noTitle.layout());
    // One layout item, the content alone; the panel without content below likewise has just its
    // title. Folding has to work without a title bar too.
    QCOMPARE(noTitle.layout()->count(), 1);
    noTitle.hideGroupBox();
    QVERIFY(noTitle.hideStatus());

    ProbePanel noContent(true, false);
    QVERIFY(noContent.layout());
    QCOMPARE(noContent.layout()->count(), 1);
    // These three calls act on content that does not exist. Getting past them without a crash is
    // the test.
    noContent.hideGroupBox();
    noContent.setCompactMode(true);
    noContent.setContentEnabled(false);
    QCOMPARE(noContent.iconPath(), QStringLiteral(":/images/probe.png"));
}

void TestKvPanel::titleIconKeepsColourWhenDisabled()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("red.png"));
    QImage img(16, 16, QImage::Format_RGB32);
    img.fill(Qt::red);
    QVERIFY(img.save(path));
    const QIcon icon = KvPanel::makeTitleIcon(path);
    // Given only a normal pixmap, QIcon makes a greyed one for the disabled mode. Pure red here
    // means the title icon brings its own; PNG is lossless, so the colour can be compared exactly.
    const QImage disabled = icon.pixmap(16, 16, QIcon::Disabled).toImage();
    QCOMPARE(disabled.pixelColor(8, 8), QColor(Qt::red));

    QToolBar bar;
    KvToolButton b(icon, QStringLiteral("cap"), &bar);
    QVERIFY(!b.isEnabled());
    QCOMPARE(b.width(), 300);
    b.setCompactIcon(true);
    // The compact form shows no icon, yet leaving it brings one back, so the button must not lose
    // the icon it was built with.
    QVERIFY(b.icon().isNull());
    b.setCompactIcon(false);
    QVERIFY(!b.icon().isNull());
}

QTEST_MAIN(TestKvPanel)
#include "tst_kvpanel.moc"
