#include "app/kvlangpanel.h"
#include "app/kvsetdlg.h"
#include "app/mainwindow.h"
#include "base/i18n.h"
#include "canvas/kvcanvasservices.h"

#include "support/shellsetup.h"

#include <QAction>
#include <QDialog>
#include <QButtonGroup>
#include <QDockWidget>
#include <QFile>
#include <QFontDatabase>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTextBrowser>
#include <QTabWidget>
#include <QToolBar>
#include <QtTest>

#include <memory>

// Every language as a user reaches it: chosen on the running program's language
// page, stored when the window closes, and in force after the restart, with the
// window in that language's texts and writing direction and the guide at hand.
class TestLanguages : public QObject
{
    Q_OBJECT

    QStringList boxTexts;

    // The window's own texts that a user sees first.
    static QStringList windowTexts(MainWindow *w)
    {
        return {w->cameraDock->windowTitle(),
                w->openAction->text(),
                w->settingsAction->text(),
                w->helpAction ? w->helpAction->text() : QString(),
                w->measureTabs->tabText(0),
                w->setDlg->pageButtons()->button(2)->text()};
    }
    static QStringList expectedTexts(const I18nMap &map)
    {
        QStringList texts;
        for (const char *key : {"ids_camera", "ids_open", "ids_option", "ids_help",
                                "ids_measurement", "ids_misclang"})
            texts << map.value(QString::fromLatin1(key));
        return texts;
    }
    static I18nMap installedFile(const QString &code)
    {
        I18nMap map;
        parseI18nFile(&map, QStringLiteral(OSTREL_OUT_DIR "/i18n/") + code + ".xml", 0);
        return map;
    }

    // A fresh process: an empty text map that the window's constructor fills.
    std::unique_ptr<MainWindow> start()
    {
        destroyI18nMap();
        createI18nMap();
        return std::make_unique<MainWindow>(nullptr);
    }

    // The settings dialog opened from the tool bar, the language page's button
    // pressed, the language's row clicked and OK clicked.
    static void chooseLanguage(MainWindow *w, const QString &name)
    {
        bool clicked = false;
        QTimer::singleShot(0, w->setDlg, [&] {
            w->setDlg->pageButtons()->button(2)->click();
            for (QRadioButton *row : w->setDlg->langPanel()->findChildren<QRadioButton *>()) {
                if (row->text() == name) {
                    // On its indicator, where a user clicks (the row is wider than
                    // its text, and a click beyond the text does not count); right to
                    // left, the indicator is at the right end.
                    const int x = row->isRightToLeft() ? row->width() - 8 : 8;
                    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(x, row->height() / 2));
                    clicked = row->isChecked();
                }
            }
            for (QPushButton *b : w->setDlg->findChildren<QPushButton *>())
                if (b->text() == i18nText("ids_ok"))
                    QTest::mouseClick(b, Qt::LeftButton);
        });
        w->settingsAction->trigger();
        QVERIFY2(clicked, qPrintable(name));
    }

private slots:
    void initTestCase()
    {
        setUpShellTest(ShellTexts::English);
        answerMessageBoxes(boxTexts);
    }
    void cleanupTestCase()
    {
        MainWindow::setUrlOpener(nullptr);
        tearDownShellTest();
    }
    void init() { QSettings().clear(); }
    void cleanup()
    {
        QFile::remove(QSettings().fileName());
        KvCanvasServices::reset();
    }

    void chosenAndRestarted_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        for (const LanguageRow &row : languageTable) {
            const QString code = QString::fromLatin1(row.code);
            if (code != QLatin1String("def") && code != QLatin1String("en"))
                QTest::newRow(row.code) << code << QString::fromUtf8(row.name);
        }
    }
    void chosenAndRestarted()
    {
        QFETCH(QString, code);
        QFETCH(QString, name);
        const I18nMap english = installedFile(QStringLiteral("en"));
        const I18nMap language = installedFile(code);
        QVERIFY(!language.isEmpty());

        auto w = start();
        QCOMPARE(windowTexts(w.get()), expectedTexts(english));
        chooseLanguage(w.get(), name);
        // The choice waits for the next start: this run stays English.
        QCOMPARE(w->settingLang, code);
        QCOMPARE(w->cameraDock->windowTitle(), english.value("ids_camera"));
        QVERIFY(w->close());
        w.reset();
        QCOMPARE(QSettings().value("SettingLang").toString(), code);

        w = start();
        QCOMPARE(windowTexts(w.get()), expectedTexts(language));
        QVERIFY(windowTexts(w.get()) != expectedTexts(english));
        QCOMPARE(w->setDlg->langPanel()->language(), code);

        // Arabic lays the window out right to left; the others left to right.
        const Qt::LayoutDirection direction =
            code == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight;
        QCOMPARE(QGuiApplication::layoutDirection(), direction);
        QCOMPARE(w->layoutDirection(), direction);
        QCOMPARE(w->setDlg->layoutDirection(), direction);

        // The guide: the language's own or the English one, opened by the help action.
        QVERIFY(w->helpAction);
        QCOMPARE(w->mainBar->actions().last(), w->helpAction);
        QList<QUrl> opened;
        MainWindow::setUrlOpener([&](const QUrl &url) { opened << url; });
        w->helpAction->trigger();
        MainWindow::setUrlOpener(nullptr);
        QCOMPARE(opened.size(), 1);
        QFile guide(opened.first().toLocalFile());
        QVERIFY(guide.open(QIODevice::ReadOnly));
        const QString fileName = QFileInfo(guide).fileName();
        QVERIFY2(fileName.startsWith(code) || fileName == QLatin1String("en.html"),
                 qPrintable(fileName));
        QVERIFY(guide.readAll().contains("</html>"));
        QVERIFY(w->close());
    }

    // The way back: English chosen in an Arabic run gives an English, left-to-right
    // window at the next start.
    void backToEnglish()
    {
        QSettings().setValue("SettingLang", "ar");
        auto w = start();
        QCOMPARE(QGuiApplication::layoutDirection(), Qt::RightToLeft);
        chooseLanguage(w.get(), QStringLiteral("English"));
        QVERIFY(w->close());
        w = start();
        QCOMPARE(windowTexts(w.get()), expectedTexts(installedFile(QStringLiteral("en"))));
        QCOMPARE(QGuiApplication::layoutDirection(), Qt::LeftToRight);
    }

    // Without a browser on the desktop, the guide shows in the program's own viewer,
    // titled in the window's language: the language's own guide where there is one,
    // else the English one. A guide it cannot show (a PDF) gets none.
    void helpViewerShowsTheGuide_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("sections");
        QTest::newRow("Italian, the English guide")
            << "it" << "en.html" << "Ostrel user guide"
            << QStringList{"Starting", "Cameras", "Capturing images", "Recording video",
                           "Measuring", "Calibrating", "The simulated cameras", "The XY stage"};
        QTest::newRow("German, its own guide")
            << "de" << "de.html" << "Ostrel Benutzerhandbuch"
            << QStringList{"Programmstart", "Kameras", "Bilder aufnehmen", "Video aufzeichnen",
                           "Messen", "Kalibrieren", "Die simulierten Kameras", "Der XY-Tisch"};
    }
    void helpViewerShowsTheGuide()
    {
        QFETCH(QString, code);
        QFETCH(QString, file);
        QFETCH(QString, title);
        QFETCH(QStringList, sections);
        QSettings().setValue("SettingLang", code);
        auto w = start();
        QCOMPARE(QFileInfo(w->helpFilePath).fileName(), file);
        w->showHelpViewer(QUrl::fromLocalFile(w->helpFilePath));
        QVERIFY(w->helpViewer && w->helpViewer->isVisible());
        QCOMPARE(w->helpViewer->windowTitle(), installedFile(code).value("ids_help"));
        auto *browser = w->helpViewer->findChild<QTextBrowser *>();
        QVERIFY(browser);
        QCOMPARE(browser->documentTitle(), title);
        for (const QString &section : sections)
            QVERIFY2(browser->toPlainText().contains(section), qPrintable(section));
        w->helpViewer->close();

        auto other = start();
        other->showHelpViewer(QUrl::fromLocalFile(QStringLiteral(OSTREL_OUT_DIR "/help/en.pdf")));
        QVERIFY(!other->helpViewer);
    }

    // Every language name of the page, and the translated texts, have glyphs in the
    // installed fonts (without them the names show as boxes).
    void scriptsHaveFonts_data()
    {
        QTest::addColumn<int>("system");
        QTest::newRow("Arabic") << int(QFontDatabase::Arabic);
        QTest::newRow("Thai") << int(QFontDatabase::Thai);
        QTest::newRow("Japanese") << int(QFontDatabase::Japanese);
        QTest::newRow("Korean") << int(QFontDatabase::Korean);
        QTest::newRow("Simplified Chinese") << int(QFontDatabase::SimplifiedChinese);
        QTest::newRow("Traditional Chinese") << int(QFontDatabase::TraditionalChinese);
        QTest::newRow("Cyrillic") << int(QFontDatabase::Cyrillic);
    }
    void scriptsHaveFonts()
    {
        QFETCH(int, system);
        QVERIFY(!QFontDatabase().families(QFontDatabase::WritingSystem(system)).isEmpty());
    }
};

QTEST_MAIN(TestLanguages)
#include "tst_languages.moc"
