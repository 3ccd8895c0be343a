#include "app/kvautocapturedlg.h"
#include "app/kvsavepanel.h"
#include "app/kvsetdlg.h"
#include "app/kvshapesetpanel.h"
#include "app/kvtriggeroptiondlg.h"
#include "app/mainwindow.h"
#include "app/proptreeitem.h"
#include "app/savenaming.h"
#include "base/appglobals.h"
#include "base/i18n.h"
#include "base/kvmessagebox.h"
#include "canvas/infotable.h"
#include "canvas/kvcalibrationdlg.h"
#include "canvas/kvcanvasservices.h"
#include "canvas/kvimageview.h"
#include "canvas/kvmeasurebar.h"
#include "canvas/kvmeasureinfo.h"
#include "canvas/kvmeasuremanager.h"
#include "canvas/kvtabwidget.h"
#include "canvas/measuretypes.h"
#include "canvas/shapes/kvshape.h"
#include "panels/kvctrlpanel.h"

#include "support/measurefixtures.h"
#include "support/shellsetup.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolButton>
#include <QUndoStack>
#include <QtTest>

#include <memory>

// The main window's commands through its own slots, with real files written and
// read back; the desktop's file dialog is replaced, message boxes answered.
class TestMainWindowCommands : public QObject
{
    Q_OBJECT

    QStringList boxTexts;
    QTemporaryDir dir;

    std::unique_ptr<MainWindow> makeWindow()
    {
        boxTexts.clear();
        auto w = std::make_unique<MainWindow>(nullptr);
        w->resize(900, 700);
        return w;
    }
    QString writeImage(const QString &name, const char *format, QSize size = QSize(7, 5))
    {
        QImage image(size, QImage::Format_RGB888);
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                image.setPixelColor(x, y, QColor(x * 30, y * 40, 90));
        const QString path = dir.filePath(name);
        if (!image.save(path, format, 100))
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

private slots:
    void initTestCase()
    {
        setUpShellTest(ShellTexts::English);
        answerMessageBoxes(boxTexts);
    }
    void cleanupTestCase()
    {
        MainWindow::setOpenFileChooser(nullptr);
        tearDownShellTest();
    }
    void cleanup()
    {
        QFile::remove(QSettings().fileName());
        KvCanvasServices::reset();
    }

    void openRoad_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("format");
        QTest::newRow("png") << "seven.png" << QByteArray("PNG");
        QTest::newRow("jpeg") << "seven.jpg" << QByteArray("JPEG");
        QTest::newRow("tiff") << "seven.tif" << QByteArray("TIFF");
        QTest::newRow("bmp") << "seven.bmp" << QByteArray("BMP");
    }
    void openRoad()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, format);
        const QString path = writeImage(file, format.constData());
        auto w = makeWindow();
        QString offeredDir, offeredFilter;
        MainWindow::setOpenFileChooser([&](QWidget *, const QString &d, const QString &f) {
            offeredDir = d;
            offeredFilter = f;
            return path;
        });
        w->defaultWorkDir = dir.filePath(QStringLiteral("gone"));
        w->onOpenImage();
        QCOMPARE(offeredDir, QDir::homePath());
        QVERIFY(offeredFilter.contains(QStringLiteral("*.fits")));
        QCOMPARE(w->viewTabs->count(), 1);
        QCOMPARE(w->viewTabs->tabText(0), file);
        auto *view = qobject_cast<KvImageView *>(w->currentView);
        QVERIFY(view);
        QCOMPARE(view->image().size(), QSize(7, 5));
        QCOMPARE(w->defaultWorkDir, dir.path());
        // The same name from another folder only brings that tab to the front.
        QDir(dir.path()).mkpath(QStringLiteral("other"));
        const QString twin = writeImage(QStringLiteral("other/") + file, format.constData());
        w->onShowImage(QFileInfo(twin));
        QCOMPARE(w->viewTabs->count(), 1);
        MainWindow::setOpenFileChooser(nullptr);
    }

    void undecodableFileOpensNothing()
    {
        const QString path = dir.filePath(QStringLiteral("broken.png"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("\x89PNG not really");
        f.close();
        auto w = makeWindow();
        w->onShowImage(QFileInfo(path));
        w->onShowImage(QFileInfo());
        QCOMPARE(w->viewTabs->count(), 0);
        QVERIFY(boxTexts.isEmpty());
    }

    // A never-saved view is saved under the name the dialog gives, and reads back
    // with the same pixels; the tab takes the name.
    void saveRoad()
    {
        const QString target = dir.filePath(QStringLiteral("saved.png"));
        auto w = makeWindow();
        QImage frame(7, 5, QImage::Format_RGB888);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7; ++x)
                frame.setPixelColor(x, y, QColor(x * 30, y * 40, 90));
        w->triggerShowMode = 1;
        w->onMultiTrigger(frame);
        QCOMPARE(w->viewTabs->tabText(0), QStringLiteral("1*"));
        KvCanvasServices::instance().saveFileDialog =
            [&](QWidget *, const QString &, const QString &, QString *) { return target; };
        w->measureWithLayer = false;
        w->onSaveImage();
        QCOMPARE(w->viewTabs->tabText(0), QStringLiteral("saved.png"));
        QVERIFY(!w->saveAction->isEnabled());
        QCOMPARE(QImage(target).convertToFormat(QImage::Format_RGB888), frame);
    }

    void zoomWheel_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("delta");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("index");
        QTest::newRow("400 up") << "400%" << 120 << "440%" << -2;
        QTest::newRow("1500 up stops") << "1500%" << 120 << "1600%" << -2;
        QTest::newRow("10 down stays") << "10%" << -120 << "10%" << 0;
        QTest::newRow("100 down, single precision") << "100%" << -120 << "90%" << -2;
        QTest::newRow("30 up is a step") << "30%" << 120 << "33%" << 4;
    }
    void zoomWheel()
    {
        QFETCH(QString, text);
        QFETCH(int, delta);
        QFETCH(QString, shown);
        QFETCH(int, index);
        auto w = makeWindow();
        w->onShowImage(QFileInfo(writeImage(QStringLiteral("z.png"), "PNG")));
        w->zoomCombo->setEditText(text);
        const int before = w->zoomCombo->currentIndex();
        w->onZoomWheel(delta);
        QCOMPARE(w->zoomCombo->currentText(), shown);
        QCOMPARE(w->zoomCombo->currentIndex(), index == -2 ? before : index);
        QCOMPARE(int(std::lround(w->currentView->zoom() * 100)), shown.chopped(1).toInt());
    }

    void typedZoom_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("zoom");
        QTest::newRow("150%") << "150%" << 1.5;
        QTest::newRow("50") << "50" << 0.5;
        QTest::newRow("0 ignored") << "0" << -1.0;
        QTest::newRow("letters ignored") << "abc" << -1.0;
    }
    void typedZoom()
    {
        QFETCH(QString, typed);
        QFETCH(double, zoom);
        auto w = makeWindow();
        w->onShowImage(QFileInfo(writeImage(QStringLiteral("t.png"), "PNG")));
        const double before = w->currentView->zoom();
        w->zoomCombo->setEditText(typed);
        w->onCurZoomScaleStringChanged();
        QCOMPARE(w->currentView->zoom(), zoom < 0 ? before : zoom);
    }

    // A fit to the window shows the zoom it applied, also after a fit to the width.
    void fitWindowShowsAppliedZoom()
    {
        auto w = makeWindow();
        w->show();
        w->onShowImage(QFileInfo(writeImage(QStringLiteral("wide.png"), "PNG", QSize(3000, 700))));
        w->zoomCombo->setCurrentIndex(13);
        w->zoomCombo->setCurrentIndex(15);
        const int applied = int(std::lround(w->currentView->zoom() * 100));
        QCOMPARE(w->zoomCombo->currentText(), QString::number(applied) + QLatin1Char('%'));
    }

    // Drawing on an opened image marks its tab and enables Save; undoing clears both.
    void undoStateFollowsTheView()
    {
        KvMeasureManager::setShapeFactory(fixtureShape);
        auto w = makeWindow();
        w->onShowImage(QFileInfo(writeImage(QStringLiteral("u.png"), "PNG")));
        KvMeasureManager *m = w->currentView->measureManager();
        m->setTool(ActArbLine);
        clickAt(*m, QPointF(1, 1));
        clickAt(*m, QPointF(6, 4));
        QCOMPARE(m->shapeCount(), 1);
        QCOMPARE(w->viewTabs->tabText(0), QStringLiteral("u.png*"));
        QVERIFY(w->saveAction->isEnabled());
        m->undoStack()->undo();
        QCOMPARE(w->viewTabs->tabText(0), QStringLiteral("u.png"));
        QVERIFY(!w->saveAction->isEnabled());
        KvMeasureManager::setShapeFactory(nullptr);
    }

    // Each new shape's row is the one highlighted, not the row of the shape before.
    void newShapeRowIsSelected()
    {
        auto w = makeWindow();
        w->onShowImage(QFileInfo(writeImage(QStringLiteral("s.png"), "PNG")));
        KvMeasureManager *m = w->currentView->measureManager();
        for (int i = 0; i < 2; ++i) {
            m->setTool(ActArbLine);
            clickAt(*m, QPointF(1, 1 + i));
            clickAt(*m, QPointF(6, 4 + i));
        }
        QCOMPARE(w->measureInfo->rowCount(), 2);
        const QModelIndexList rows = w->measureInfo->table()->selectionModel()->selectedRows();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().row(), 1);
    }

    // A change message refreshes the rows of the shapes it may concern: every row
    // when the values changed, else only the rows of selected, visible, unlocked
    // shapes, each row with its own shape's record.
    void changedMessageRows_data()
    {
        QTest::addColumn<bool>("allValues");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<bool>("middleRefreshed");
        QTest::newRow("values, none selected") << true << false << true << false << true;
        QTest::newRow("shape, selected") << false << true << true << false << true;
        QTest::newRow("shape, not selected") << false << false << true << false << false;
        QTest::newRow("shape, selected hidden") << false << true << false << false << false;
        QTest::newRow("shape, selected locked") << false << true << true << true << false;
    }
    void changedMessageRows()
    {
        QFETCH(bool, allValues);
        QFETCH(bool, selected);
        QFETCH(bool, visible);
        QFETCH(bool, locked);
        QFETCH(bool, middleRefreshed);
        auto w = makeWindow();
        w->onShowImage(QFileInfo(writeImage(QStringLiteral("rows.png"), "PNG")));
        KvMeasureManager *m = w->currentView->measureManager();
        m->setTool(ActArbLine);
        for (int i = 0; i < 3; ++i) {
            clickAt(*m, QPointF(1, 1 + i));
            clickAt(*m, QPointF(6, 2 + i));
        }
        const QList<KvShape *> shapes = m->shapes();
        QCOMPARE(w->measureInfo->rowCount(), 3);
        KvShape *middle = shapes.at(1);
        m->setVisible(middle, visible);
        m->setLocked(middle, locked);
        for (KvShape *s : shapes) {
            s->selected = false;
            s->name = QStringLiteral("renamed");
        }
        middle->selected = selected;
        // The renames reach the table only through the message.
        for (int row = 0; row < 3; ++row)
            QVERIFY(w->measureInfo->shapeInfoAt(row).name != QStringLiteral("renamed"));
        middle->name = QStringLiteral("middle");
        if (allValues)
            m->notifyValuesChanged();
        else
            m->setControlPoint(middle, 1, QPointF(5, 4));
        QCOMPARE(w->measureInfo->shapeInfoAt(1).name == QStringLiteral("middle"), middleRefreshed);
        QCOMPARE(w->measureInfo->shapeInfoAt(1).row, 1);
        for (int row : {0, 2})
            QCOMPARE(w->measureInfo->shapeInfoAt(row).name == QStringLiteral("renamed"), allValues);
    }

    // Export writes the current view's table rows to the file the dialog names,
    // and that folder becomes the work folder.
    void exportCsvRoad()
    {
        auto w = makeWindow();
        w->onShowImage(QFileInfo(writeImage(QStringLiteral("e.png"), "PNG")));
        KvMeasureManager *m = w->currentView->measureManager();
        m->setTool(ActArbLine);
        clickAt(*m, QPointF(1, 1));
        clickAt(*m, QPointF(4, 5));
        QCOMPARE(w->measureInfo->rowCount(), 1);
        QDir(dir.path()).mkpath(QStringLiteral("csv"));
        const QString target = dir.filePath(QStringLiteral("csv/rows.csv"));
        KvCanvasServices::instance().saveFileDialog =
            [&](QWidget *, const QString &, const QString &, QString *) { return target; };
        w->onExportClicked();
        QFile f(target);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QStringList lines =
            QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines.at(1).contains(QStringLiteral("5.00")));
        QCOMPARE(w->defaultWorkDir, dir.filePath(QStringLiteral("csv")));
    }

    // The timed-capture dialog keeps its choices between two runs; its rule
    // becomes the shell's image rule when accepted, and the values read back.
    void timedCaptureAcrossRuns()
    {
        auto w = makeWindow();
        QTimer::singleShot(0, w->autoCapDlg, [&] {
            w->autoCapDlg->intervalSpin()->setValue(7);
            w->autoCapDlg->totalBox()->setChecked(false);
            w->autoCapDlg->savePanel()->setRule(SaveNamingPair{
                SaveNamingRule{dir.path(), 0, QStringLiteral("tc"), 4, 9, 2, 0}, SaveNamingRule{}});
            w->autoCapDlg->accept();
        });
        w->onAutoCap();
        QCOMPARE(w->autoCapAction->text(), i18nText("ids_videostoptimelapse"));
        QCOMPARE(w->imageSaveRule.prefix, QStringLiteral("tc"));
        QCOMPARE(w->autoCaptureInterval(), 7.0);
        QCOMPARE(w->autoCaptureCount(), 0);
        const QString first = w->nextAutoCaptureFile();
        QVERIFY(first.endsWith(QStringLiteral("tc0009.jpg")));
        QCOMPARE(w->imageSaveRule.number, 11);
        int shownInterval = 0;
        QTimer::singleShot(0, w->autoCapDlg, [&] {
            shownInterval = w->autoCapDlg->intervalSpin()->value();
            w->autoCapDlg->reject();
        });
        w->onAutoCap();
        QCOMPARE(shownInterval, 7);
        QVERIFY(!w->autoCapDlg->countSpin()->isEnabled());
    }

    // Help opens the help file found, through the desktop's handler.
    void helpOpensTheFile()
    {
        auto w = makeWindow();
        QList<QUrl> opened;
        MainWindow::setUrlOpener([&](const QUrl &url) { opened << url; });
        w->helpFilePath = dir.filePath(QStringLiteral("missing.pdf"));
        w->onOpenHelp();
        QVERIFY(opened.isEmpty());
        w->helpFilePath = writeImage(QStringLiteral("help.png"), "PNG");
        w->onOpenHelp();
        QCOMPARE(opened, QList<QUrl>{QUrl::fromLocalFile(w->helpFilePath)});
        MainWindow::setUrlOpener(nullptr);
    }

    // Trigger dialog: cancel stores nothing; OK stores mode, rule and record.
    void triggerDialogRoad()
    {
        auto w = makeWindow();
        w->triggerShowMode = 1;
        w->triggerIo.triggerDelay = 42;
        QTimer::singleShot(0, w->triggerDlg, [&] {
            w->triggerDlg->onTriggerModeClicked(2);
            w->triggerDlg->reject();
        });
        w->onOpenTriggerOptionDlg();
        QCOMPARE(w->triggerShowMode, 1);
        QTimer::singleShot(0, w->triggerDlg, [&] {
            w->triggerDlg->onTriggerModeClicked(2);
            static_cast<QSpinBox *>(w->triggerDlg->control(KvTriggerOptionDlg::TriggerDelaySpin))
                ->setValue(4321);
            w->triggerDlg->okButton()->released();
        });
        w->onOpenTriggerOptionDlg();
        QCOMPARE(w->triggerShowMode, 2);
        QCOMPARE(w->triggerIo.triggerDelay, 4321);
    }

    // Triggered frames: mode 1 opens marked tabs named by the counter; mode 2
    // writes files under the dialog's rule, FITS through the FITS writer.
    void triggeredFrames()
    {
        auto w = makeWindow();
        QImage frame(7, 5, QImage::Format_RGB888);
        frame.fill(Qt::darkCyan);
        w->triggerShowMode = 0;
        w->onMultiTrigger(frame);
        QCOMPARE(w->viewTabs->count(), 0);
        w->triggerShowMode = 1;
        w->onMultiTrigger(frame);
        w->onMultiTrigger(frame);
        QCOMPARE(w->viewTabs->tabText(0), QStringLiteral("1*"));
        QCOMPARE(w->viewTabs->tabText(1), QStringLiteral("2*"));

        w->triggerShowMode = 2;
        SaveNamingRule rule;
        rule.path = dir.filePath(QStringLiteral("trig"));
        rule.prefix = QStringLiteral("t");
        w->triggerDlg->savePanel()->setRule(SaveNamingPair{rule, rule});
        w->onMultiTrigger(frame);
        QCOMPARE(w->imageSaveRule.number, 2);
        const QStringList written = QDir(rule.path).entryList(QDir::Files);
        QCOMPARE(written.size(), 1);
        QCOMPARE(QImage(QDir(rule.path).filePath(written.first())).size(), QSize(7, 5));

        QByteArray fitsPath;
        int channels = 0;
        KvCanvasServices::instance().saveFits = [&](const QByteArray &p, int, int, const void *,
                                                    int c, int) {
            fitsPath = p;
            channels = c;
            return true;
        };
        w->writeTriggeredImage(dir.filePath(QStringLiteral("f.FITS")), frame);
        QVERIFY(fitsPath.endsWith("f.FITS"));
        QCOMPARE(channels, 3);
    }

    // Settings accepted through the dialog reach the shell and the shapes' context.
    void settingsDialogRoad()
    {
        auto w = makeWindow();
        QTimer::singleShot(0, w->setDlg, [&] {
            w->setDlg->shapeSetPanel()->item(ShapeArbLine)->setLineWidth(6);
            w->setDlg->shapeSetPanel()->setAutoEdge({true, false, 12});
            w->setDlg->accept();
        });
        w->onSetting();
        QCOMPARE(w->shapeDefaults.at(ShapeArbLine).lineWidth, 6);
        QCOMPARE(w->autoEdge.radius, 12);
        QCOMPARE(measureContext.shapeDefaults.at(ShapeArbLine).lineWidth, 6);
        QTimer::singleShot(0, w->setDlg, [&] {
            w->setDlg->shapeSetPanel()->item(ShapeArbLine)->setLineWidth(1);
            w->setDlg->reject();
        });
        w->onSetting();
        QCOMPARE(w->shapeDefaults.at(ShapeArbLine).lineWidth, 6);
    }

    // The calibration in force reaches the shapes: choosing a magnification with
    // a video-less window sets the context's resolution and unit.
    void calibrationReachesShapes()
    {
        auto w = makeWindow();
        w->calibrations = {{QStringLiteral("10x"), 2.5e6, 2}};
        w->measureBar->setCalibrations(w->calibrations);
        w->measureBar->setMagnifyIndex(1);
        QCOMPARE(measureContext.resolution, 2.5e6);
        QCOMPARE(measureContext.unit, 2);
        w->measureBar->setMagnifyIndex(0);
        QCOMPARE(measureContext.resolution, 0.0);
        QCOMPARE(measureContext.unit, 0);
    }

    // The calibration binds to its view: the line spans the visible image, OK
    // stores the named calibration, and closing the view mid-way gives the tools back.
    void calibrationRoad()
    {
        // The stand-in calibration line where its class is not built.
        KvMeasureManager::setShapeFactory(fixtureShape);
        auto w = makeWindow();
        w->show();
        w->onShowImage(QFileInfo(writeImage(QStringLiteral("cal.png"), "PNG", QSize(700, 500))));
        w->currentView->setZoomPercent(100);
        w->onCalibrationClicked();
        auto *dialog = qobject_cast<KvCalibrationDlg *>(w->calibrationDialog());
        QVERIFY(dialog);
        QCOMPARE(w->calibrationView(), w->currentView);
        KvShape *line = w->currentView->measureManager()->calibration();
        QVERIFY(line);
        QVERIFY(line->length() > 100);
        // The dialog hangs from the view's middle, centred under the line by its
        // real width.
        KvView *view = w->currentView;
        const QPoint middle =
            view->mapToGlobal(QPoint((view->width() - 1) / 2, (view->height() - 1) / 2));
        QCOMPARE(dialog->pos().y(), middle.y());
        QVERIFY(qAbs(dialog->pos().x() + dialog->width() / 2 - middle.x()) <= 1);
        QTRY_VERIFY(dialog->pixelLengthEdit()->text().toDouble() > 100);
        dialog->magnificationCombo()->setEditText(QStringLiteral("7x"));
        dialog->actualLengthEdit()->setText(QStringLiteral("5"));
        QVERIFY(dialog->okButton()->isEnabled());
        dialog->okButton()->click();
        QTRY_VERIFY(!w->calibrationDialog());
        QCOMPARE(w->calibrations.size(), 1);
        QCOMPARE(w->calibrations.first().magnification, QStringLiteral("7x"));
        QCOMPARE(w->measureBar->magnifyIndex(), 1);
        QVERIFY(w->calibrationView() == nullptr);

        w->onCalibrationClicked();
        QVERIFY(w->calibrationDialog());
        w->viewTabs->closeAll(-1);
        QTRY_VERIFY(!w->calibrationDialog());
        QCOMPARE(w->calibrations.size(), 1);
        KvMeasureManager::setShapeFactory(nullptr);
    }

    // A calibration whose view went away still gives the tools back.
    void calibrationCompleteWithoutItsView()
    {
        auto w = makeWindow();
        w->measureBar->setToolsEnabled(false);
        w->onCalibrationComplete(Calibration{QString(), 1.0, 2});
        QVERIFY(w->calibrations.isEmpty());
        w->onCalibrationComplete(Calibration{QStringLiteral("4x"), 3e5, 3});
        QCOMPARE(w->calibrations.size(), 1);
        QCOMPARE(w->measureBar->magnifyIndex(), 1);
    }

    // A translation with stray conversions is filled as text.
    void calibrationWarningIsNoFormat()
    {
        (*i18nMap)[QStringLiteral("ids_videozoomfloat")] = QStringLiteral("%s %n at %.0f%%");
        auto w = makeWindow();
        w->onShowImage(QFileInfo(writeImage(QStringLiteral("c.png"), "PNG")));
        w->currentView->setZoomPercent(150);
        w->onCalibrationClicked();
        QCOMPARE(boxTexts.size(), 1);
        QVERIFY(boxTexts.first().contains(QStringLiteral("150")));
        loadI18n(i18nMap, QStringLiteral("en"));
    }

    // A foreign stored value is dropped before the toolkit decodes it, and the
    // user hears of it once; the rest of the file is read.
    void foreignSettingsValueDropped()
    {
        const QString file = QSettings().fileName();
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[General]\nDefaultWorkDir=/data/seven\n"
                "Calibration\\size=100000000\n"
                "shape=@Variant(\\0\\0\\0G\\x10\\0\\0\\0)\n");
        f.close();
        auto w = makeWindow();
        QCOMPARE(w->defaultWorkDir, QStringLiteral("/data/seven"));
        QVERIFY(w->calibrations.isEmpty());
        QTRY_COMPARE(boxTexts.size(), 1);
        QVERIFY(boxTexts.first().contains(QStringLiteral("General/shape")));
    }

    void unwritableSettingsTold()
    {
        auto w = makeWindow();
        const QString file = QSettings().fileName();
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           QStringLiteral("/dev/null/cannot"));
        w->saveSettings();
        w->saveSettings();
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           QFileInfo(file).absolutePath().section(QLatin1Char('/'), 0, -2));
        QCOMPARE(boxTexts.size(), 1);
    }
};

QTEST_MAIN(TestMainWindowCommands)
#include "tst_mainwindow_commands.moc"
