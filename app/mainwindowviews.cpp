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
#include "canvas/kvcanvasservices.h"
#include "canvas/kvimageview.h"
#include "canvas/kvmeasurebar.h"
#include "canvas/kvmeasureinfo.h"
#include "canvas/kvmeasuremanager.h"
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
#include <QKeyEvent>
#include <QLineEdit>
#include <QSettings>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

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

// The processing views join when their classes exist.
KvEdfView *MainWindow::newEdfView(int)
{
    return nullptr;
}

KvStitchView *MainWindow::newStitchView()
{
    return nullptr;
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
    connect(view, &KvView::scaleValueChanged, this, &MainWindow::showZoomPercent);
    connect(view, &KvView::close, ctrlPanel, &KvCtrlPanel::onViewClose);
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

void MainWindow::onCanUndoChanged(bool) {}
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
void MainWindow::onScaleBarClicked() {}
void MainWindow::onMagnifyIndexChanged(int) {}
void MainWindow::onUnitIndexChanged(int) {}
void MainWindow::onCalibrationClicked() {}
void MainWindow::onCalibrationComplete(Calibration) {}
void MainWindow::onCalibrationApply(double) {}
void MainWindow::onDeleteAllClicked() {}
// The messages that keep the table's rows and the tool bar in step with the
// current view's shapes; the row edits and selections come with the table.
void MainWindow::onRecvCustomMsg(int msg, int value)
{
    // Every view reports here, but the table and the bar follow the current one.
    if (sender() && sender() != currentView)
        return;
    switch (msg) {
    case MMsgToolReset:
        measureBar->resetToSelect();
        break;
    case MMsgInserted:
        handleCustomMsg(value);
        break;
    case MMsgRemoved:
        measureInfo->removeShapeRow(value);
        measureBar->setShapeActionsEnabled(measureInfo->rowCount() > 0);
        break;
    default:
        break;
    }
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
    }
}
void MainWindow::onResLabelDoubleClicked() {}
void MainWindow::onExportClicked() {}
