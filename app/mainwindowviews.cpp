// The main window's views, tabs, zoom, calibration in force and measurement
// commands.
#include "app/mainwindow.h"

#include "app/kvadvbar.h"
#include "app/kvdockbar.h"
#include "app/kvdocktitle.h"
#include "app/kvmainwindowhost.h"
#include "app/kvoembar_castrel.h"
#include "app/kvsavepanel.h"
#include "app/kvsetdlg.h"
#include "app/kvstatusbaritem.h"
#include "base/appglobals.h"
#include "base/i18n.h"
#include "base/kvmessagebox.h"
#include "base/sdkbinding.h"
#include "camera/kvcamera.h"
#include "canvas/files/measurecsv.h"
#include "canvas/infotable.h"
#include "canvas/kvcalibrationdlg.h"
#include "canvas/kvcanvasservices.h"
#include "canvas/kvedfview.h"
#include "canvas/kvimageview.h"
#include "canvas/kvmeasurebar.h"
#include "canvas/kvmeasureinfo.h"
#include "canvas/kvmeasuremanager.h"
#include "canvas/kvproview.h"
#include "canvas/kvreadcalibdlg.h"
#include "canvas/kvscalebardlg.h"
#include "canvas/kvstitchview.h"
#include "canvas/kvtabwidget.h"
#include "canvas/kvvideoview.h"
#include "canvas/kvview.h"
#include "canvas/measureunits.h"
#include "canvas/shapes/kvshape.h"
#include "panels/kvcapturepanel.h"
#include "panels/kvctrlpanel.h"
#include "panels/kvpanel.h"
#include "platform/os/devicenotifier.h"
#include "platform/os/keepawake.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QDockWidget>
#include <QIntValidator>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSettings>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <cstdlib>
#include <mutex>

// --- Views and tabs -----------------------------------------------------------

KvVideoView *MainWindow::newVideoView()
{
    return new KvVideoView(viewTabs);
}

KvImageView *MainWindow::newImageView(bool neverSaved)
{
    return new KvImageView(neverSaved, viewTabs);
}

KvEdfView *MainWindow::newEdfView(int corner)
{
    return new KvEdfView(viewTabs, corner);
}

KvStitchView *MainWindow::newStitchView()
{
    return new KvStitchView(viewTabs);
}

bool MainWindow::addViewTab(KvView *view, QString title, int width, int height, double resolution,
                            bool makeCurrent, int imageFormat)
{
    if (activateTab(title) || !view)
        return false;
    if (currentView && currentView->measureManager())
        currentView->measureManager()->setTool(ActSelect);
    setUpdatesEnabled(false);

    connect(view, &KvView::customMeasureMsg, this, &MainWindow::onRecvCustomMsg);
    connect(view, &KvView::profileMsg, this, &MainWindow::onRecvProMsg);
    connect(view, &KvView::scaleIndexChanged, this, &MainWindow::setZoomIndexQuiet);
    // A fit to the window applies a zoom step, not the ratio it reports: the combo
    // shows the zoom the view now has.
    connect(view, &KvView::scaleValueChanged, this,
            [this, view](int) { showZoomPercent(int(std::lround(view->zoom() * 100))); });
    connect(view, &KvView::close, ctrlPanel, &KvCtrlPanel::onViewClosed);
    connect(view, &KvView::valueWheel, ctrlPanel, &KvCtrlPanel::onValueWheel);
    connect(view, &KvView::canvChanged, this, &MainWindow::updateStatusItems);
    connect(view, &KvView::canUndoChanged, this, &MainWindow::onCanUndoChanged);
    connect(view, &KvView::zoomWheel, this, &MainWindow::onZoomWheel);

    if (title.isEmpty())
        title = QString::number(++plainTabCounter);
    else if (title == i18nText("ids_edf"))
        title += QString::number(++edfTabCounter);
    else if (title == i18nText("ids_stitch"))
        title += QString::number(++stitchTabCounter);
    if (view->isModified())
        title += QLatin1Char('*');

    view->initCanvas(width, height, imageFormat);
    if (KvMeasureManager *manager = view->measureManager()) {
        manager->resolution = resolution;
        manager->notifyValuesChanged();
    }
    const int index = viewTabs->addTab(view, title);
    if (makeCurrent)
        viewTabs->setCurrentIndex(index);
    setUpdatesEnabled(true);
    return true;
}

bool MainWindow::activateTab(const QString &title)
{
    for (int i = 0; i < viewTabs->count(); ++i) {
        if (viewTabs->tabText(i) == title) {
            viewTabs->setCurrentIndex(i);
            return true;
        }
    }
    return false;
}

void MainWindow::finishProcessView()
{
    KvView *view = activeProcessView();
    if (!view)
        return;
    view->setRunning(false);
    if (view == currentView) {
        view->fitWindow();
        saveAction->setEnabled(view->isModified());
        updateStatusItems();
    }
}

KvView *MainWindow::activeProcessView()
{
    for (int i = 0; i < viewTabs->count(); ++i) {
        KvView *view = viewTabs->viewAt(i);
        if (view && view->viewType() == ViewProcess && view->running())
            return view;
    }
    return nullptr;
}

KvView *MainWindow::firstVideoView()
{
    for (int i = 0; i < viewTabs->count(); ++i) {
        KvView *view = viewTabs->viewAt(i);
        if (view && view->viewType() == ViewVideo)
            return view;
    }
    return nullptr;
}

void MainWindow::refreshMeasureTable()
{
    measureInfo->removeShapeRow(-1);
    measureBar->setEnabled(currentView && currentView->canKeepLayers());
    KvMeasureManager *manager = currentView ? currentView->measureManager() : nullptr;
    if (!manager)
        return;
    manager->setTool(ActSelect);
    QList<ShapeInfo> infos;
    manager->collectShapeInfos(infos);
    for (const ShapeInfo &info : qAsConst(infos))
        measureInfo->insertShapeRow(info);
}

void MainWindow::onCurTabChanged(int index)
{
    currentView = viewTabs->viewAt(index);
    publishMeasureContext();
    refreshMeasureTable();
    if (currentView) {
        currentView->syncImageSize();
        if (zoomCombo->count() <= 1)
            fillZoomCombo();
        zoomCombo->setEnabled(true);
        if (!currentView->fittedToWindow())
            currentView->fitWindow();
        zoomCombo->setCurrentIndex(currentView->zoomIndex());
        saveAction->setEnabled(currentView->isModified() && !currentView->running());
        quickSaveAction->setEnabled(currentView->isLive());
        ctrlPanel->enablePanels(currentView->viewType() == ViewVideo);
        measureBar->setShapeActionsEnabled(measureInfo->rowCount() > 0);
    } else {
        zoomCombo->setEnabled(false);
        saveAction->setEnabled(false);
        quickSaveAction->setEnabled(false);
        ctrlPanel->enablePanels(false);
        measureBar->setShapeActionsEnabled(false);
    }
    updateStatusItems();
}

void MainWindow::showZoomPercent(int percent)
{
    const bool wasBlocked = zoomCombo->blockSignals(true);
    zoomCombo->setEditText(QString::number(percent) + QLatin1Char('%'));
    zoomCombo->blockSignals(wasBlocked);
}

void MainWindow::setZoomIndexQuiet(int index)
{
    const bool wasBlocked = zoomCombo->blockSignals(true);
    zoomCombo->setCurrentIndex(index);
    zoomCombo->blockSignals(wasBlocked);
}

void MainWindow::fillZoomCombo()
{
    zoomCombo->clear();
    for (int step : zoomSteps)
        zoomCombo->addItem(QStringLiteral("%1%").arg(step));
    zoomCombo->addItem(i18nText("ids_zoom0"));
    zoomCombo->addItem(i18nText("ids_zoom1"));
    zoomCombo->addItem(i18nText("ids_zoom2"));
}

void MainWindow::onCurZoomScaleIndexChanged(int index)
{
    KvView *view = viewTabs->viewAt(viewTabs->currentIndex());
    if (index < 0 || !view)
        return;
    if (index < zoomStepCount)
        view->setZoomPercent(zoomSteps[index]);
    else if (index == 13)
        view->fitWidth();
    else if (index == 14)
        view->fitHeight();
    else if (index == 15)
        view->fitWindow();
}

void MainWindow::onCurZoomScaleStringChanged()
{
    KvView *view = viewTabs->viewAt(viewTabs->currentIndex());
    QString text = zoomCombo->currentText();
    text.remove(QLatin1Char('%'));
    bool ok = false;
    const int n = text.toInt(&ok, 10);
    if (!ok || n <= 0)
        return;
    zoomCombo->setEditText(text + QLatin1Char('%'));
    if (view)
        view->setZoomPercent(n);
}

void MainWindow::onZoomWheel(int delta)
{
    KvView *view = viewTabs->viewAt(viewTabs->currentIndex());
    QString text = zoomCombo->currentText();
    text.remove(QLatin1Char('%'));
    bool ok = false;
    const int n = text.toInt(&ok, 10);
    if (!ok || n <= 0 || !view)
        return;
    const float factor = delta > 0 ? 1.1f : 0.9f;
    const int z = qMax(10, qMin(int(float(n) * factor), 1600));
    view->setZoomPercent(z);
    const bool wasBlocked = zoomCombo->blockSignals(true);
    int step = -1;
    for (int i = 0; i < zoomStepCount; ++i)
        step = zoomSteps[i] == z ? i : step;
    if (step >= 0)
        zoomCombo->setCurrentIndex(step);
    else
        zoomCombo->setEditText(QString::number(z) + QLatin1Char('%'));
    zoomCombo->blockSignals(wasBlocked);
}

// --- Calibration and save paths -------------------------------------------------

Calibration MainWindow::currentCalibration()
{
    const int i = measureBar ? measureBar->magnifyIndex() : 0;
    if (i < 1 || i > calibrations.size())
        return Calibration();
    return calibrations.at(i - 1);
}

double MainWindow::currentResolution()
{
    if (currentView && currentView->viewType() != ViewVideo) {
        KvMeasureManager *manager = currentView->measureManager();
        return manager ? manager->resolution : 0.0;
    }
    return currentCalibration().resolution;
}

int MainWindow::currentUnit()
{
    return currentResolution() > 0 && measureBar ? measureBar->unitIndex() : 0;
}

void MainWindow::handleCustomMsg(int row)
{
    KvMeasureManager *manager = currentView ? currentView->measureManager() : nullptr;
    if (!manager)
        return;
    const QList<KvShape *> shapes = manager->shapes();
    KvShape *shape = row >= 0 && row < shapes.size() ? shapes.at(row) : manager->current();
    if (shape) {
        ShapeInfo info;
        shape->toShapeInfo(row, &info);
        measureInfo->insertShapeRow(info);
    }
    measureBar->setShapeActionsEnabled(measureInfo->rowCount() > 0);
}

void MainWindow::onCanUndoChanged(bool canUndo)
{
    // Only views backed by a file or a saved result show the modified mark.
    bool applies = false;
    if (auto *image = qobject_cast<KvImageView *>(currentView))
        applies = !image->neverSaved();
    else if (auto *result = qobject_cast<KvProView *>(currentView))
        applies = result->saved();
    if (!applies || sender() != currentView)
        return;
    saveAction->setEnabled(canUndo);
    viewTabs->markCurrentModified(canUndo);
}

// The measure bar's tool ids, in bar order, as the measure manager's tools.
static const int barTools[] = {
    ActSelect,    ActPoint,      ActAngle,         Act4PtAngle,     ActArrow,    ActArbLine,
    ActHLine,     ActVLine,      ActParallel,      ActTwoParallels, ActVertical, Act4PtVertical,
    ActArc,       ActCurve,      ActRect,          ActEllipse,      ActCircle,   Act2PtCircle,
    Act3PtCircle, ActTwoCircles, Act3PtTwoCircles, ActAnnulus,      ActPolygon,  ActText};

void MainWindow::onShapeClicked(int act)
{
    if (!currentView || act < 0 || act >= int(sizeof(barTools) / sizeof(barTools[0])))
        return;
    if (KvMeasureManager *manager = currentView->measureManager())
        manager->setTool(barTools[act]);
}

void MainWindow::onScaleBarClicked()
{
    KvMeasureManager *manager = currentView ? currentView->measureManager() : nullptr;
    if (!manager)
        return;
    manager->setTool(ActSelect);
    KvScaleBarDlg dialog(currentResolution() != 0, currentCalibration().unit, this);
    if (dialog.exec() == QDialog::Accepted && dialog.length() > 0)
        manager->addScaleBar(dialog.length(), dialog.unitIndex());
    returnFocusToView();
}

void MainWindow::onDeleteAllClicked()
{
    KvMeasureManager *manager = currentView ? currentView->measureManager() : nullptr;
    if (!manager)
        return;
    KvMessageBox box(this, i18nText("ids_deleteallitem"), KvMessageBox::Ok | KvMessageBox::Cancel,
                     KvMessageBox::Ok);
    const int answer = box.exec();
    if (answer & KvMessageBox::Ok)
        manager->removeAllShapes();
    returnFocusToView();
}

void MainWindow::returnFocusToView()
{
    // After a modal box the view takes the keys again (undo, nudges) without a click.
    activateWindow();
    if (currentView)
        currentView->setFocus(Qt::OtherFocusReason);
}

void MainWindow::onMagnifyIndexChanged(int index)
{
    if (index > 0 && index - 1 < calibrations.size())
        measureBar->setUnitIndex(calibrations.at(index - 1).unit);
    publishMeasureContext();
    if (KvMeasureManager *manager = currentView ? currentView->measureManager() : nullptr) {
        manager->notifyCalibrationChanged();
        manager->notifyValuesChanged();
    }
    updateStatusItems();
}

void MainWindow::onUnitIndexChanged(int index)
{
    publishMeasureContext();
    // Without a resolution in force lengths stay in pixels; say so instead of
    // leaving the labels unchanged without a word.
    if (index > 0 && !(currentResolution() > 0))
        statusBar()->showMessage(i18nText("ids_nocalibration"), 5000);
    else
        statusBar()->clearMessage();
    if (KvMeasureManager *manager = currentView ? currentView->measureManager() : nullptr)
        manager->notifyValuesChanged();
}

void MainWindow::publishMeasureContext()
{
    measureContext.hasView = currentView != nullptr;
    measureContext.zoom = currentView ? currentView->zoom() : 1.0;
    measureContext.viewCenter = currentView ? currentView->viewCenter() : QPointF();
    measureContext.visibleImageWidth = currentView ? currentView->visibleImageWidth() : 0.0;
    measureContext.resolution = currentResolution();
    measureContext.unit = currentUnit();
    measureContext.shapeDefaults = shapeDefaults;
}

void MainWindow::onCalibrationClicked()
{
    // The view may close while a question is open.
    QPointer<KvView> view = currentView;
    if (!view || !view->measureManager())
        return;
    KvCamera *camera = ctrlPanel ? ctrlPanel->camera() : nullptr;
    const QPair<int, int> largest = camera ? camera->maxResolution() : qMakePair(-1, -1);
    const int frameWidth = camera ? camera->frameHeader.biWidth : -1;
    const int frameHeight = camera ? std::abs(camera->frameHeader.biHeight) : -1;
    if (largest != qMakePair(0, 0) && largest.first != frameWidth) {
        // The translation is filled as plain text, never used as a format.
        QString text =
            i18nFormat("ids_videocalibratemax1",
                       {QString::number(frameWidth), QString::number(frameHeight),
                        QString::number(largest.first), QString::number(largest.second)});
        text.replace(QStringLiteral("\\r\\n"), QStringLiteral("\n"));
        KvMessageBox box(this, text, KvMessageBox::Yes, KvMessageBox::Ok);
        if (box.exec() == KvMessageBox::Yes)
            return;
    }
    if (view->zoom() != 1.0) {
        // The percentage as the text shows it, rounded to whole numbers ("%.0f").
        KvMessageBox box(
            this, i18nFormat("ids_videozoomfloat", {QString::number(view->zoom() * 100, 'f', 0)}),
            KvMessageBox::Yes | KvMessageBox::No, KvMessageBox::Ok);
        if (box.exec() == KvMessageBox::No)
            return;
    }
    if (view)
        startCalibration(view);
}

KvView *MainWindow::calibrationView() const
{
    return m_calibrationView.data();
}

QDialog *MainWindow::calibrationDialog() const
{
    return m_calibrationDlg.data();
}

bool MainWindow::startCalibration(KvView *view)
{
    KvMeasureManager *manager = view ? view->measureManager() : nullptr;
    if (!manager)
        return false;
    // A shape half made ends with the tool first, so that the calibration line
    // becomes and stays the current shape.
    manager->setTool(ActSelect);
    // The calibration line starts across the middle of what the view shows.
    publishMeasureContext();
    manager->setCalibrationMode(true);
    if (!manager->calibration()) {
        // No calibration line can be made (its shape class is missing): nothing
        // to measure, so no dialog either.
        manager->setCalibrationMode(false);
        return false;
    }
    measureBar->setToolsEnabled(false);

    // The dialog is bound to the view it started on (it closes itself when done).
    auto *dialog = new KvCalibrationDlg(calibrations, view->viewType() == ViewImage, this);
    m_calibrationView = view;
    m_calibrationDlg = dialog;
    // The dialog takes its fixed size only when its layout runs: it is sized
    // first, so that it is centred by its real width.
    dialog->adjustSize();
    const QPoint anchor((view->width() - 1) / 2 - dialog->width() / 2, (view->height() - 1) / 2);
    dialog->move(view->mapToGlobal(anchor));
    connect(manager, &KvMeasureManager::calibrationLengthChanged, dialog,
            &KvCalibrationDlg::onLengthChanged);
    connect(dialog, &KvCalibrationDlg::calibrationComplete, this,
            &MainWindow::onCalibrationComplete);
    connect(dialog, &KvCalibrationDlg::calibrationApply, this, &MainWindow::onCalibrationApply);
    // Closing the view ends its calibration: the dialog goes, the tools come back.
    // The view is already half torn down when it reports: it is forgotten first.
    connect(view, &QObject::destroyed, dialog, [this, dialog] {
        m_calibrationView = nullptr;
        dialog->reject();
    });
    dialog->show();
    return true;
}

void MainWindow::onCalibrationComplete(Calibration calibration)
{
    // The calibration ends on the view it started on, wherever the user went
    // meanwhile; the tools come back even when that view was closed.
    KvView *view = m_calibrationView;
    m_calibrationView = nullptr;
    if (KvMeasureManager *manager = view ? view->measureManager() : nullptr)
        manager->setCalibrationMode(false);
    measureBar->setToolsEnabled(true);
    if (calibration.magnification.isEmpty())
        return;
    // An opened image or a processing result measures by its own resolution, not by
    // the magnification chosen: the calibration made on it becomes that resolution,
    // so that its unit, labels, table and CSV agree at once.
    if (KvMeasureManager *manager = view ? view->measureManager() : nullptr) {
        if (view->viewType() != ViewVideo)
            manager->resolution = calibration.resolution;
    }
    calibrations.append(calibration);
    measureBar->setCalibrations(calibrations);
    measureBar->setMagnifyIndex(calibrations.size());
    measureBar->setUnitIndex(calibration.unit);
    publishMeasureContext();
    if (KvMeasureManager *manager = currentView ? currentView->measureManager() : nullptr)
        manager->notifyValuesChanged();
    updateStatusItems();
}

void MainWindow::onCalibrationApply(double resolution)
{
    KvView *view = m_calibrationView ? m_calibrationView.data() : currentView;
    if (!view || view->viewType() != ViewImage || !view->measureManager())
        return;
    view->measureManager()->resolution = resolution;
    publishMeasureContext();
    view->measureManager()->notifyValuesChanged();
    if (view == currentView)
        resolutionItem->setItemText(view->resolutionText());
}

// The messages that keep the table's rows and the tool bar in step with the
// current view's shapes.
void MainWindow::onRecvCustomMsg(int msg, int value)
{
    // Every view reports here, but the table and the bar follow the current one.
    if (sender() && sender() != currentView)
        return;
    KvMeasureManager *manager = currentView ? currentView->measureManager() : nullptr;
    switch (msg) {
    case MMsgChanged: {
        if (!manager)
            break;
        // A shape's row is its place in the list: walking by place costs each
        // refreshed row its own record, not a search of the list per shape. A
        // change of the selection's shapes walks the selection alone.
        const QList<KvShape *> shapes = manager->shapes();
        auto refresh = [&](int row) {
            const KvShape *shape = shapes.at(row);
            if (value != 0 && !(shape->selected && shape->visible && !shape->locked))
                return;
            ShapeInfo info;
            shape->toShapeInfo(row, &info);
            updateTableRow(row, info);
        };
        if (value != 0) {
            for (int row : manager->selectedRows())
                refresh(row);
        } else {
            for (int row = 0; row < shapes.size(); ++row)
                refresh(row);
        }
        break;
    }
    case MMsgToolReset:
        measureBar->resetToSelect();
        break;
    case MMsgInserted:
        handleCustomMsg(value);
        // A shape that comes in becomes current before its row exists (a new
        // shape at the end, an undone delete anywhere): its row is selected now,
        // so the row that was highlighted in its place, or before it, does not stay.
        if (manager && manager->current() && manager->indexOf(manager->current()) == value)
            selectTableRow(value, false);
        break;
    case MMsgRemoved:
        measureInfo->removeShapeRow(value);
        measureBar->setShapeActionsEnabled(measureInfo->rowCount() > 0);
        break;
    case MMsgCurrentChanged:
        if (manager)
            selectTableRow(manager->indexOf(manager->current()), false);
        break;
    case MMsgSelectRow:
        selectTableRow(value, true);
        break;
    case MMsgCalibrationChanged:
        if (manager)
            manager->rescaleScaleBars();
        break;
    default:
        break;
    }
}

// The table's row of a shape shows its new values; a row the table lacks is left.
void MainWindow::updateTableRow(int row, const ShapeInfo &info)
{
    if (row < 0 || row >= measureInfo->rowCount())
        return;
    ShapeInfo record = info;
    record.row = row;
    measureInfo->updateShapeRow(record);
}

void MainWindow::selectTableRow(int row, bool additive)
{
    // No current shape: no row stays highlighted either.
    if (row < 0 && !additive) {
        measureInfo->table()->clearSelection();
        return;
    }
    if (row < measureInfo->rowCount())
        measureInfo->selectRow(row, !additive);
}

void MainWindow::onRecvProMsg(int *, int, bool) {}

void MainWindow::onRecvTableMsg(int msg, int value)
{
    KvMeasureManager *manager = currentView ? currentView->measureManager() : nullptr;
    if (!manager)
        return;
    if (msg == MMsgChanged) {
        // The record's own row number may predate rows inserted above it; the
        // table row is the one edited. A row the table lacks edits nothing.
        if (value < 0 || value >= measureInfo->rowCount())
            return;
        ShapeInfo info = measureInfo->shapeInfoAt(value);
        info.row = value;
        manager->applyShapeInfo(info);
    } else if (msg == MMsgCurrentChanged || msg == MMsgSelectRow) {
        manager->selectShapeAtRow(value, msg == MMsgSelectRow);
    } else if (msg == MMsgSelectRange) {
        const unsigned bits = unsigned(value);
        manager->selectShapeRange(int(bits & 0xFFFF), int(bits >> 16));
    }
}

void MainWindow::onResLabelDoubleClicked()
{
    KvMeasureManager *manager = currentView ? currentView->measureManager() : nullptr;
    if (!manager)
        return;
    KvReadCalibDlg dialog(calibrations, manager->resolution, this);
    measureInfo->selectAllRows();
    if (dialog.exec() == QDialog::Accepted) {
        manager->resolution = dialog.resolution();
        publishMeasureContext();
        manager->notifyValuesChanged();
    }
    updateStatusItems();
    measureInfo->clearSelection();
    returnFocusToView();
}

void MainWindow::onExportClicked()
{
    QList<ShapeInfo> rows;
    for (int i = 0; i < measureInfo->rowCount(); ++i)
        rows << measureInfo->shapeInfoAt(i);
    exportMeasurementCsv(this, rows);
}
