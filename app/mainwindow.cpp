#include "app/mainwindow.h"

#include <QCloseEvent>
#include <QKeyEvent>

MainWindow *mainWindow = nullptr;

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent)
{
    mainWindow = this;
}

MainWindow::~MainWindow()
{
    if (mainWindow == this)
        mainWindow = nullptr;
}

void MainWindow::loadSettings() {}
void MainWindow::saveSettings() {}
KvVideoView *MainWindow::newVideoView() { return nullptr; }
KvImageView *MainWindow::newImageView(bool) { return nullptr; }
KvEdfView *MainWindow::newEdfView(int) { return nullptr; }
KvStitchView *MainWindow::newStitchView() { return nullptr; }
bool MainWindow::addViewTab(KvView *, QString, int, int, double, bool, int) { return false; }
bool MainWindow::activateTab(const QString &) { return false; }
void MainWindow::finishProcessView() {}
KvView *MainWindow::activeProcessView() { return nullptr; }
KvView *MainWindow::firstVideoView() { return nullptr; }
void MainWindow::setAutoCapActionEnabled(bool) {}
void MainWindow::setPanelTimedCapture(bool) {}
void MainWindow::setMeasureWithLayer(bool withLayer) { measureWithLayer = withLayer; }
void MainWindow::resetAdvBar(bool) {}
void MainWindow::resetOemBar(bool) {}
void MainWindow::showZoomPercent(int) {}
void MainWindow::setZoomIndexQuiet(int) {}
void MainWindow::fillZoomCombo() {}
double MainWindow::autoCaptureInterval() { return 0; }
int MainWindow::autoCaptureCount() { return 0; }
int MainWindow::autoCaptureTotalTime() { return -1; }
int MainWindow::autoCaptureLightValue() { return -1; }
QString MainWindow::nextAutoCaptureFile() { return QString(); }
Calibration MainWindow::currentCalibration() { return Calibration(); }
double MainWindow::currentResolution() { return 0; }
int MainWindow::currentUnit() { return 0; }
QString MainWindow::makeSavePath(bool) { return QString(); }
QImage MainWindow::readTiffStripImage(const QString &) { return QImage(); }
bool MainWindow::findHelpFile() { return false; }
QFileInfo MainWindow::findHelpFileFor(const QDir &, const QString &) { return QFileInfo(); }
void MainWindow::handleCustomMsg(int) {}
bool MainWindow::handleMeasureKey(int) { return false; }
void MainWindow::keepAwake() {}
QSize MainWindow::sizeHint() const { return QSize(1000, 800); }
void MainWindow::onOpenHelp() {}
void MainWindow::onOpenAbout() {}
void MainWindow::onOpenImage() {}
void MainWindow::onShowImage(QFileInfo) {}
void MainWindow::onSaveImage() {}
void MainWindow::onAutoCap() {}
void MainWindow::onCurZoomScaleIndexChanged(int) {}
void MainWindow::onCurZoomScaleStringChanged() {}
void MainWindow::onCurTabChanged(int) {}
void MainWindow::onCanUndoChanged(bool) {}
void MainWindow::onSetting() {}
void MainWindow::onOpenTriggerOptionDlg() {}
void MainWindow::onMultiTrigger(QImage) {}
void MainWindow::onTriggerCounterReset() {}
void MainWindow::onHideSideDocks() {}
void MainWindow::onShowSideDocks(bool) {}
void MainWindow::onUpdateList(QString) {}
void MainWindow::handleError(eErrors) {}
void MainWindow::handleWarning(eWarnings) {}
void MainWindow::reLayoutActions() {}
void MainWindow::onShapeClicked(int) {}
void MainWindow::onScaleBarClicked() {}
void MainWindow::onMagnifyIndexChanged(int) {}
void MainWindow::onUnitIndexChanged(int) {}
void MainWindow::onCalibrationClicked() {}
void MainWindow::onCalibrationComplete(Calibration) {}
void MainWindow::onCalibrationApply(double) {}
void MainWindow::onDeleteAllClicked() {}
void MainWindow::onRecvCustomMsg(int, int) {}
void MainWindow::onRecvProMsg(int *, int, bool) {}
void MainWindow::onRecvTableMsg(int, int) {}
void MainWindow::onHistImageChanged(QImage) {}
void MainWindow::onInfoBtnClicked() {}
void MainWindow::onResLabelDoubleClicked() {}
void MainWindow::onExportClicked() {}
void MainWindow::onSaveDone(QString) {}
void MainWindow::onOpenXYOptionDlg() {}
void MainWindow::onZoomWheel(int) {}
void MainWindow::updateStatusItems() {}
bool MainWindow::eventFilter(QObject *watched, QEvent *event) { return QMainWindow::eventFilter(watched, event); }
void MainWindow::keyPressEvent(QKeyEvent *event) { QMainWindow::keyPressEvent(event); }
void MainWindow::keyReleaseEvent(QKeyEvent *event) { QMainWindow::keyReleaseEvent(event); }
void MainWindow::closeEvent(QCloseEvent *event) { QMainWindow::closeEvent(event); }
bool MainWindow::nativeEvent(const QByteArray &, void *, long *) { return false; }
void MainWindow::buildStatusBar() {}
void MainWindow::buildDocks() {}
void MainWindow::buildMeasureDock() {}
void MainWindow::buildToolBars() {}
void MainWindow::registerLibraryCallbacks() {}
void MainWindow::withdrawLibraryCallbacks() {}

void cameraHotPlugCallback(void *) {}
void netCameraEventCallback(int, int, void *) {}
