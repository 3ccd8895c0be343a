/*
 * Works the settings pages and the timed-capture dialog as a user would, then reads the result
 * back through their getters. Most tests build one page, fill it with values, click or change a
 * widget, and compare. Several also feed values that are too short, unknown or out of range, to
 * pin down what a page ignores or limits. The texts are loaded once before the first test, because
 * captions and column names are looked up by key.
 */
#include "app/kvautocapturedlg.h"
#include "app/kvcamsidepanel.h"
#include "app/kvlangpanel.h"
#include "app/kvoptionpanel.h"
#include "app/kvsetdlg.h"
#include "app/kvshapesetpanel.h"
#include "app/kvstitchsetpanel.h"
#include "app/kvtogglelist.h"
#include "app/proptreeitem.h"
#include "app/savenaming.h"
#include "base/appglobals.h"
#include "base/i18n.h"
#include "canvas/kvmeasureitem.h"
#include "canvas/measureunits.h"
#include "canvas/pencoloritem.h"
#include "support/shellsetup.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QtTest>

// The settings dialog's pages and the timed-capture dialog, driven through their
// own widgets.
class TestSettingsPages : public QObject
{
    Q_OBJECT

    static void clickRow(KvToggleList *list, int row)
    {
        // Item rectangles are in viewport coordinates, so the click goes to the viewport and not
        // to the list. The page must be shown first for its rows to be laid out.
        const QRect r = list->visualItemRect(list->item(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
    }

private slots:
    void initTestCase() { setUpTexts(ShellTexts::English); }
    void cleanupTestCase() { destroyI18nMap(); }

    void dialogSize_data()
    {
        QTest::addColumn<int>("h");
        QTest::addColumn<int>("n");
        QTest::addColumn<QSize>("size");
        // Both rows fit a width of 3.5 and a height of 2.5 times the product h * n, cut to whole
        // pixels. Here 13 * 21 = 273 gives 955.5 and 682.5, so 955 by 682.
        QTest::newRow("13 px, 21 languages") << 13 << 21 << QSize(955, 682);
        QTest::newRow("odd product") << 7 << 3 << QSize(73, 52);
    }
    void dialogSize()
    {
        QFETCH(int, h);
        QFETCH(int, n);
        QFETCH(QSize, size);
        QCOMPARE(KvSetDlg::sizeFor(h, n), size);
    }

    void pageButtonsAreExclusive()
    {
        KvSetDlg d(nullptr, SaveNamingPair{});
        QCOMPARE(d.currentPage(), int(KvSetDlg::PageImageSave));
        d.pageButtons()->button(KvSetDlg::PageStitch)->click();
        QCOMPARE(d.currentPage(), int(KvSetDlg::PageStitch));
        // The page and the checked button are compared separately, since they could drift apart.
        QCOMPARE(d.pageButtons()->checkedId(), int(KvSetDlg::PageStitch));
        d.showXYPage();
        QCOMPARE(d.currentPage(), int(KvSetDlg::PageXY));
    }

    void languageRows()
    {
        KvLangPanel p;
        QCOMPARE(p.language(), QString());
        p.setLanguage(QStringLiteral("ja"));
        QCOMPARE(p.language(), QStringLiteral("ja"));
        // Codes match by exact case, so "DE" finds no row and the earlier choice stays.
        p.setLanguage(QStringLiteral("DE"));
        QCOMPARE(p.language(), QStringLiteral("ja"));
    }

    void columnStates()
    {
        KvOptionPanel p;
        const int n = measureTableColumns(true).size();
        QList<bool> states;
        // Only the last column is off.
        for (int i = 0; i < n; ++i)
            states << (i != n - 1);
        // Without its first entry the list is one short but still holds the false at its end. No
        // false in the result means the whole list was refused rather than applied in part.
        p.setColumns(states.mid(1));
        QVERIFY(!p.columns().contains(false));
        p.setColumns(states);
        QCOMPARE(p.columns(), states);
        p.show();
        // The type column cannot be hidden; another row toggles back and forth.
        const int type = measureTableColumns(true).indexOf(i18nText("ids_type"));
        clickRow(p.list(), type);
        QVERIFY(p.columns().at(type));
        clickRow(p.list(), 4);
        QVERIFY(!p.columns().at(4));
        clickRow(p.list(), 4);
        QVERIFY(p.columns().at(4));
    }

    void panelGroupFlags()
    {
        KvCamSidePanel p;
        p.setCaptions({QStringLiteral("A"), QStringLiteral("B"), i18nText("ids_cameralist")});
        const QList<PanelGroup> groups{{3, {0, 1}, QStringLiteral("A")},
                                       {7, {2}, QStringLiteral("B")},
                                       {1, {3}, i18nText("ids_cameralist")}};
        // Two groups do not match the three captions, so the layout is refused and stays empty.
        p.setPanelLayout(groups.mid(1));
        QVERIFY(p.panelLayout().isEmpty());
        p.setPanelLayout(groups);
        p.show();
        clickRow(p.list(), 0);
        clickRow(p.list(), 1);
        clickRow(p.list(), 2); // always shown
        const QList<PanelGroup> out = p.panelLayout();
        QCOMPARE(out.size(), 3);
        // A click flips the bit of value 4 and leaves the others: 3 becomes 7, and 7 becomes 3.
        // The camera list row keeps its 1.
        QCOMPARE(out.at(0).flags, 7);
        QCOMPARE(out.at(1).flags, 3);
        QCOMPARE(out.at(2).flags, 1);
        QCOMPARE(out.at(0).panels, (QList<int>{0, 1}));
        p.setPanelArea(2);
        QCOMPARE(p.panelArea(), 2);
    }

    void stitchRoundTrip()
    {
        KvStitchSetPanel p;
        // Before any values are set no precision is chosen, which reads as -1.
        QCOMPARE(p.values().precision, -1);
        p.setValues({0, 4});
        QCOMPARE(p.values().precision, 0);
        QCOMPARE(p.values().threshold, 4);
        // There is no choice for precision 9, so the earlier 0 stays. The threshold from the same
        // call is still taken.
        p.setValues({9, 1});
        QCOMPARE(p.values().precision, 0);
        QCOMPARE(p.values().threshold, 1);
    }

    // Filling writes nothing back; an edit changes only its own field; the
    // built-in defaults come back on the button.
    void shapeDefaults()
    {
        KvShapeSetPanel p;
        QList<ShapeDefaults> list;
        // Colours and width differ from the built-in defaults, so the later reset is visible.
        for (int t = 0; t < KvShapeSetPanel::shapeTypeCount; ++t)
            list << ShapeDefaults{t, 3, 2, QColor(Qt::blue), QColor(Qt::yellow)};
        list[6].lineColor = QColor(1, 2, 3); // outside the named colours: kept
        p.setDefaults(list);
        // The second call fills items that already exist. That must not write back either, or the
        // unnamed colour at index 6 could be replaced by one from the list.
        p.setDefaults(list);
        QCOMPARE(p.defaults().at(6).lineColor, QColor(1, 2, 3));
        QCOMPARE(p.item(6)->lineColor(), QColor(1, 2, 3));
        // The user picks pink in the editor's list.
        auto *labelList = qobject_cast<QComboBox *>(p.item(5)->labelColorEditor()->editor());
        // The cast gives null if the editor is not a combo box, and the next line would then
        // crash.
        QVERIFY(labelList);
        labelList->setCurrentIndex(PenColorItem::colorNames().indexOf(QStringLiteral("pink")));
        QCOMPARE(p.defaults().at(5).labelColor, QColor(QStringLiteral("pink")));
        // The other fields of entry 5 and the label of its neighbour must be untouched by the
        // edit.
        QCOMPARE(p.defaults().at(5).lineColor, QColor(Qt::blue));
        QCOMPARE(p.defaults().at(5).lineWidth, 3);
        QCOMPARE(p.defaults().at(4).labelColor, QColor(Qt::yellow));
        p.findChild<QPushButton *>(QStringLiteral("defaultButton"))->click();
        // The types run from 0 to 24, and both ends are checked below.
        QCOMPARE(p.defaults().size(), 25);
        QCOMPARE(p.item(0)->lineColor(), defaultShapeColor(0));
        QCOMPARE(p.item(24)->lineColor(), defaultShapeColor(24));
        QCOMPARE(p.defaults().at(24).labelColor, QColor(Qt::red));
        QCOMPARE(p.defaults().at(3).lineWidth, 0);
    }

    void autoEdge_data()
    {
        QTest::addColumn<bool>("enable");
        QTest::addColumn<int>("radius");
        QTest::addColumn<int>("shown");
        // The radius is limited to 1 to 50, so 80 becomes 50 and 0 becomes 1.
        QTest::newRow("above range") << true << 80 << 50;
        QTest::newRow("below range") << false << 0 << 1;
    }
    void autoEdge()
    {
        QFETCH(bool, enable);
        QFETCH(int, radius);
        QFETCH(int, shown);
        KvShapeSetPanel p;
        p.setAutoEdge({enable, true, radius});
        QCOMPARE(p.autoEdge().radius, shown);
        // isEnabledTo() asks only about the widgets up to the panel.
        QCOMPARE(p.radiusSpin()->isEnabledTo(&p), enable);
        p.enableBox()->setChecked(!enable);
        QCOMPARE(p.predictionBox()->isEnabledTo(&p), !enable);
        // Switching the feature off greys out its options but does not clear them: prediction
        // stays true and the radius keeps its value.
        QVERIFY(p.autoEdge().prediction);
        QCOMPARE(p.autoEdge().radius, shown);
    }

    // Every frame gives interval 0; no total gives count 0; choices stay for the
    // next run of the same dialog.
    void timedCaptureValues()
    {
        KvAutoCaptureDlg d;
        QCOMPARE(d.interval(), 5);
        QCOMPARE(d.count(), 10);
        d.everyFrameButton()->setChecked(true);
        d.totalBox()->setChecked(false);
        QCOMPARE(d.interval(), 0);
        QCOMPARE(d.count(), 0);
        // exec() blocks in its own event loop, so the press has to be queued before it starts. The
        // signal is emitted directly, without mouse events.
        QTimer::singleShot(0, &d, [&d] { d.findChild<QPushButton *>("okButton")->released(); });
        QCOMPARE(d.exec(), int(QDialog::Accepted));
        d.intervalButton()->setChecked(true);
        d.intervalSpin()->setValue(7);
        QTimer::singleShot(0, &d, &QDialog::reject);
        QCOMPARE(d.exec(), int(QDialog::Rejected));
        // Rejecting does not undo the choices: the interval stays 7, and the count is still 0
        // because the total was switched off before the first run.
        QCOMPARE(d.interval(), 7);
        QCOMPARE(d.count(), 0);
    }
};

QTEST_MAIN(TestSettingsPages)
#include "tst_settingspages.moc"
