#include "app/kvautocapturedlg.h"
#include "app/kvsavepanel.h"
#include "app/kvsetdlg.h"
#include "app/kvshapesetpanel.h"
#include "app/kvstatusbaritem.h"
#include "app/kvtriggeroptiondlg.h"
#include "app/mainwindow.h"
#include "app/proptreeitem.h"
#include "app/savenaming.h"
#include "base/appglobals.h"
#include "base/i18n.h"
#include "base/kvmessagebox.h"
#include "base/settingsguard.h"
#include "canvas/infotable.h"
#include "canvas/kvcalibrationdlg.h"
#include "canvas/kvcanvasservices.h"
#include "canvas/kvimageview.h"
#include "canvas/kvmeasurebar.h"
#include "canvas/kvmeasureinfo.h"
#include "canvas/kvmeasuremanager.h"
#include "canvas/kvtabwidget.h"
#include "canvas/measuretypes.h"
#include "canvas/measureunits.h"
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
#include <QScopeGuard>
#include <QtTest>

#include <cmath>
#include <memory>

#include <sys/stat.h>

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

    // The lines of the CSV file the window's export writes to path (none when it
    // wrote nothing).
    static QStringList exportedLines(MainWindow &w, const QString &path)
    {
        KvCanvasServices::instance().saveFileDialog =
            [path](QWidget *, const QString &, const QString &, QString *) { return path; };
        w.onExportClicked();
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }

    // An image of one colour, for sizes beyond the gradient of writeImage.
    QString writeFlatImage(const QString &name, QSize size)
    {
        const QString path = dir.filePath(name);
        if (QFileInfo::exists(path))
            return path;
        QImage image(size, QImage::Format_RGB888);
        image.fill(QColor(90, 120, 150));
        if (!image.save(path, "PNG"))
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
        // FITS files are written, not read: the filter does not offer them.
        QVERIFY(!offeredFilter.contains(QStringLiteral("fits")));
        QVERIFY(offeredFilter.contains(QStringLiteral("*.tif")));
        QCOMPARE(w->viewTabs->count(), 1);
        QCOMPARE(w->viewTabs->tabText(0), file);
        auto *view = qobject_cast<KvImageView *>(w->currentView);
        QVERIFY(view);
        QCOMPARE(view->image().size(), QSize(7, 5));
        QCOMPARE(w->defaultWorkDir, dir.path());
        // The same name from another folder opens a tab of its own, titled with its
        // folder; the first file again only brings its tab to the front.
        QDir(dir.path()).mkpath(QStringLiteral("other"));
        const QString twin = writeImage(QStringLiteral("other/") + file, format.constData());
        w->onShowImage(QFileInfo(twin));
        QCOMPARE(w->viewTabs->count(), 2);
        QCOMPARE(w->viewTabs->tabText(1), QStringLiteral("other/") + file);
        QCOMPARE(qobject_cast<KvImageView *>(w->currentView)->filePath, twin);
        w->onShowImage(QFileInfo(dir.path() + QStringLiteral("/./") + file));
        QCOMPARE(w->viewTabs->count(), 2);
        QCOMPARE(w->viewTabs->currentIndex(), 0);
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
        // One message that names the file; the cancelled dialog says nothing.
        QCOMPARE(boxTexts.size(), 1);
        QVERIFY(boxTexts.first().contains(QStringLiteral("broken.png")));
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
        const QStringList lines = exportedLines(*w, dir.filePath(QStringLiteral("csv/rows.csv")));
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines.at(1).contains(QStringLiteral("5.00")));
        QCOMPARE(w->defaultWorkDir, dir.filePath(QStringLiteral("csv")));
    }

    // A tool chosen on the bar while a shape is half made ends that shape as a right
    // click would: no row is left, the undo history is as before, the tab unmarked.
    void toolChangeLeavesNoRow_data()
    {
        QTest::addColumn<int>("bar");
        QTest::addColumn<int>("next");
        for (int bar = 2; bar <= 23; ++bar) {
            if (bar == 13) // the curve is drawn while the button is held
                continue;
            QTest::newRow(qPrintable(QStringLiteral("bar tool %1").arg(bar)))
                << bar << (bar == 14 ? 5 : 14);
        }
        QTest::newRow("polygon of two, to select") << 22 << 0;
    }
    void toolChangeLeavesNoRow()
    {
        QFETCH(int, bar);
        QFETCH(int, next);
        auto w = makeWindow();
        w->onShowImage(QFileInfo(writeFlatImage(QStringLiteral("half.png"), QSize(400, 300))));
        KvMeasureManager *m = w->currentView->measureManager();
        w->onShapeClicked(bar);
        const int type = KvMeasureManager::shapeTypeForTool(m->currentTool());
        const int clicks = type == ShapePolygon ? 2 : KvMeasureManager::pointsToComplete(type) - 1;
        for (int i = 0; i < clicks; ++i) {
            const QPointF p(60 + 37 * i, 50 + 23 * (i % 3));
            m->onMouseMove(p);
            clickAt(*m, p);
        }
        m->onMouseMove(QPointF(210, 170));
        QCOMPARE(m->creationState(), 1);
        QCOMPARE(w->measureInfo->rowCount(), 1);
        w->onShapeClicked(next);
        QCOMPARE(m->creationState(), 0);
        QCOMPARE(m->shapeCount(), 0);
        QCOMPARE(w->measureInfo->rowCount(), 0);
        QCOMPARE(m->undoStack()->index(), 0);
        QCOMPARE(w->viewTabs->tabText(0), QStringLiteral("half.png"));
        QVERIFY(!w->saveAction->isEnabled());
        QVERIFY(!w->measureBar->exportAction()->isEnabled());
    }

    // A polygon whose last corner is clicked and then finished by a right click on
    // the same spot keeps that corner: its row shows the whole area.
    void polygonFinishedAtItsLastCorner()
    {
        auto w = makeWindow();
        w->onShowImage(QFileInfo(writeFlatImage(QStringLiteral("poly.png"), QSize(400, 300))));
        KvMeasureManager *m = w->currentView->measureManager();
        w->onShapeClicked(22);
        const QList<QPointF> corners = {{10, 10}, {160, 10}, {160, 110}, {10, 110}};
        for (QPointF p : corners) {
            m->onMouseMove(p);
            clickAt(*m, p);
        }
        pressAt(*m, corners.last(), Qt::RightButton);
        QCOMPARE(w->measureInfo->rowCount(), 1);
        QCOMPARE(w->measureInfo->shapeInfoAt(0).area, 15000.0);
        QCOMPARE(m->currentTool(), int(ActPolygon));
    }

    // The length cell of a four-point perpendicular holds both lengths at the two
    // decimals of the other cells; the diameter cell of every two-circle shape holds
    // a diameter, as its label does.
    void measuredCells_data()
    {
        QTest::addColumn<int>("bar");
        QTest::addColumn<QList<QPointF>>("clicks");
        QTest::addColumn<QString>("lengthText");
        QTest::addColumn<double>("diameter");
        QTest::newRow("4pt perpendicular")
            << 11 << QList<QPointF>{{10, 40}, {110, 40}, {60, 20}, {60, 97}}
            << QStringLiteral("\"100.00,77.00\"") << -1.0;
        QTest::newRow("two circles")
            << 19 << QList<QPointF>{{100, 100}, {103, 104}, {200, 100}, {200, 102}} << QString()
            << 10.0;
        QTest::newRow("three-point two circles")
            << 20 << QList<QPointF>{{107, 45}, {57, 95}, {7, 45}, {200, 80}, {230, 110}, {260, 80}}
            << QString() << 100.0;
        QTest::newRow("annulus") << 21 << QList<QPointF>{{100, 100}, {110, 100}, {100, 104}}
                                 << QString() << 20.0;
    }
    void measuredCells()
    {
        QFETCH(int, bar);
        QFETCH(QList<QPointF>, clicks);
        QFETCH(QString, lengthText);
        QFETCH(double, diameter);
        auto w = makeWindow();
        w->onShowImage(QFileInfo(writeFlatImage(QStringLiteral("m.png"), QSize(400, 300))));
        KvMeasureManager *m = w->currentView->measureManager();
        w->onShapeClicked(bar);
        for (QPointF p : clicks) {
            m->onMouseMove(p);
            clickAt(*m, p);
        }
        QCOMPARE(m->shapeCount(), 1);
        const ShapeInfo row = w->measureInfo->shapeInfoAt(0);
        QCOMPARE(row.lengthText, lengthText);
        QVERIFY2(std::fabs(row.diameter - diameter) < 1e-6,
                 qPrintable(QString::number(row.diameter)));
        if (diameter > 0) {
            KvShape *s = m->shapes().first();
            s->shownBits |= BitRadius;
            QVERIFY(s->labelLine(KindRadius, 1).contains(QString::number(diameter, 'f', 2)));
        }
    }

    // Each fit entry of the zoom combo does what its text names, on a 2592 x 1944
    // still in a viewport whose two ratios differ.
    void fitEntries_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("text");
        QTest::newRow("width") << 13 << QStringLiteral("Fit Width");
        QTest::newRow("height") << 14 << QStringLiteral("Fit Height");
        QTest::newRow("window") << 15 << QStringLiteral("Fit Window");
    }
    void fitEntries()
    {
        QFETCH(int, index);
        QFETCH(QString, text);
        const QString path = writeFlatImage(QStringLiteral("still.png"), QSize(2592, 1944));
        auto w = makeWindow();
        w->resize(1400, 700);
        w->show();
        w->onShowImage(QFileInfo(path));
        QCOMPARE(w->zoomCombo->count(), 16);
        QCOMPARE(w->zoomCombo->itemText(index), text);
        w->zoomCombo->setCurrentIndex(8);
        const QSize vp = w->currentView->viewportSize();
        const double byWidth = vp.width() * 100.0 / 2592, byHeight = vp.height() * 100.0 / 1944;
        QVERIFY2(int(byWidth) != int(byHeight),
                 qPrintable(QStringLiteral("%1 x %2").arg(vp.width()).arg(vp.height())));
        // The window fit takes the largest step below the smaller ratio.
        int windowStep = 10;
        for (int step : zoomSteps)
            if (step < std::min(byWidth, byHeight))
                windowStep = step;
        const int expected = index == 13 ? int(byWidth) : index == 14 ? int(byHeight) : windowStep;
        w->zoomCombo->setCurrentIndex(index);
        QCOMPARE(int(std::lround(w->currentView->zoom() * 100)), expected);
        QCOMPARE(w->zoomCombo->currentText(), QString::number(expected) + QLatin1Char('%'));
    }

    // A calibration completed with OK on an opened image holds for that image at
    // once: its resolution, the unit, the labels, the table and the CSV export.
    void calibrationOfAnOpenedImage()
    {
        auto w = makeWindow();
        w->show();
        w->onShowImage(QFileInfo(writeFlatImage(QStringLiteral("cal2.png"), QSize(700, 500))));
        w->currentView->setZoomPercent(100);
        KvMeasureManager *m = w->currentView->measureManager();
        w->onShapeClicked(5);
        clickAt(*m, QPointF(100, 100));
        m->onMouseMove(QPointF(200, 100));
        clickAt(*m, QPointF(200, 100));
        QCOMPARE(w->measureInfo->shapeInfoAt(0).lengthText, QStringLiteral("100"));

        w->onCalibrationClicked();
        auto *dialog = qobject_cast<KvCalibrationDlg *>(w->calibrationDialog());
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->pixelLengthEdit()->text().toDouble() > 100);
        const double pixels = dialog->pixelLengthEdit()->text().toDouble();
        dialog->magnificationCombo()->setEditText(QStringLiteral("20x"));
        dialog->unitCombo()->setCurrentIndex(UnitUm - 1);
        // Half a micrometre a pixel.
        dialog->actualLengthEdit()->setText(QString::number(pixels / 2, 'f', 3));
        dialog->okButton()->click();
        QTRY_VERIFY(!w->calibrationDialog());

        QVERIFY(std::fabs(m->resolution - 2e6) < 1);
        QCOMPARE(w->measureBar->unitIndex(), int(UnitUm));
        QCOMPARE(measureContext.unit, int(UnitUm));
        QCOMPARE(w->resolutionItem->text(), w->currentView->resolutionText());
        QCOMPARE(w->measureInfo->shapeInfoAt(0).lengthText, QStringLiteral("50"));
        QCOMPARE(m->shapes().first()->labelLine(KindLength, 0),
                 QStringLiteral("Length:50.00") + unitAbbreviation(UnitUm) + QLatin1Char(' '));

        const QStringList lines = exportedLines(*w, dir.filePath(QStringLiteral("calibrated.csv")));
        QCOMPARE(lines.size(), 2);
        // Type, name, text, the three points (quoted pairs), diameter, perimeter,
        // area, then the length.
        QVERIFY2(lines.at(1).contains(QStringLiteral(",50,")), qPrintable(lines.at(1)));
        QVERIFY2(lines.at(1).contains(QStringLiteral("\"(50.00,50.00)\"")),
                 qPrintable(lines.at(1)));
    }

    // The zoom warning shows the percentage rounded, as its text's "%.0f" says.
    void calibrationZoomWarningRounded()
    {
        auto w = makeWindow();
        w->onShowImage(QFileInfo(writeFlatImage(QStringLiteral("r.png"), QSize(300, 200))));
        w->currentView->setZoom(2.0 / 3);
        w->onCalibrationClicked();
        QCOMPARE(boxTexts.size(), 1);
        QVERIFY2(boxTexts.first().contains(QStringLiteral(" 67%")), qPrintable(boxTexts.first()));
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

    // A damaged settings store leaves the window starting with one note, in the
    // language loaded by the window itself (the text map starts empty, as at a
    // start): a foreign stored value is dropped before the toolkit decodes it and
    // the rest of the file is read; a calibration entry numbered far beyond any
    // real list is not walked to; a pipe in place of the file is not waited on,
    // and the run keeps its settings elsewhere.
    void damagedSettingsStore_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("pipe");
        QTest::addColumn<QString>("workDir");
        QTest::addColumn<int>("calibrations");
        QTest::addColumn<QString>("note");
        QTest::newRow("foreign value")
            << QByteArray("[General]\nDefaultWorkDir=/data/seven\n"
                          "Calibration\\size=100000000\n"
                          "shape=@Variant(\\0\\0\\0G\\x10\\0\\0\\0)\n")
            << false << "/data/seven" << 0 << "could not be used and were ignored: General/shape";
        QTest::newRow("entry 2147483647")
            << QByteArray("[General]\nDefaultWorkDir=/data/eight\n"
                          "Calibration\\size=2147483647\n"
                          "Calibration\\1\\Magnification=10x\n"
                          "Calibration\\2147483647\\Magnification=20x\n")
            << false << "/data/eight" << 1 << QString();
        QTest::newRow("pipe") << QByteArray() << true << QString() << 0 << "is not a regular file";
    }
    void damagedSettingsStore()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, pipe);
        QFETCH(QString, workDir);
        QFETCH(int, calibrations);
        QFETCH(QString, note);
        const QString file = settingsStorePath();
        const QString storeRoot = QFileInfo(file).absolutePath().section(QLatin1Char('/'), 0, -2);
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile::remove(file);
        if (pipe) {
            QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
        } else {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(text);
        }
        const auto restore = qScopeGuard([&] {
            QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, storeRoot);
            QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, storeRoot);
            QFile::remove(file);
            loadI18n(i18nMap, QStringLiteral("en"));
        });
        i18nMap->clear();
        {
            auto w = makeWindow();
            if (!workDir.isEmpty())
                QCOMPARE(w->defaultWorkDir, workDir);
            QCOMPARE(w->calibrations.size(), calibrations);
            if (note.isEmpty()) {
                QTest::qWait(50);
                QCOMPARE(boxTexts, QStringList());
            } else {
                QTRY_COMPARE(boxTexts.size(), 1);
                QVERIFY2(boxTexts.first().contains(note), qPrintable(boxTexts.first()));
            }
            w->saveSettings(); // into the run's own store for a pipe: nothing waits
        }
        QCOMPARE(QFileInfo(file).isFile(), !pipe);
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
