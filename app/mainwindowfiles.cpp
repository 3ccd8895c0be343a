// The main window's file, capture, timed-capture, help and option commands,
// and the save paths of the naming rules.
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

// --- Timed capture ----------------------------------------------------------------

// While the OEM capture panel drives timed capture its values count; otherwise
// those of the timed-capture dialog, which joins with its class (until then
// nothing is switched on: no interval, no count).
namespace {
KvCapturePanel *drivingPanel(const MainWindow *w)
{
    return w->panelTimedCapture && w->ctrlPanel && w->ctrlPanel->hasOemCapturePanel()
               ? w->ctrlPanel->capturePanel()
               : nullptr;
}
} // namespace

double MainWindow::autoCaptureInterval()
{
    const KvCapturePanel *panel = drivingPanel(this);
    return panel ? double(panel->captureInterval()) : 0.0;
}

int MainWindow::autoCaptureCount()
{
    const KvCapturePanel *panel = drivingPanel(this);
    return panel ? panel->captureCount() : 0;
}

int MainWindow::autoCaptureTotalTime()
{
    const KvCapturePanel *panel = drivingPanel(this);
    return panel ? panel->captureTotalTime() : -1;
}

int MainWindow::autoCaptureLightValue()
{
    const KvCapturePanel *panel = drivingPanel(this);
    return panel ? panel->lightCompensation() : -1;
}

QString MainWindow::nextAutoCaptureFile()
{
    return makeSavePath(false);
}

QString MainWindow::makeSavePath(bool video)
{
    // The settings dialog's save pages make the folder and advance their counters;
    // the shell keeps both rules so that the counters carry on after a restart.
    const QString path =
        (video ? setDlg->videoSavePanel() : setDlg->imageSavePanel())->nextFilePath();
    imageSaveRule = setDlg->imageSavePanel()->rule();
    videoSaveRule = setDlg->videoSavePanel()->rule();
    if (!path.isEmpty())
        return path;
    showMessage(QString::fromLatin1(makePathFailedText));
    return QString();
}

// --- Files and help ---------------------------------------------------------------

QImage MainWindow::readTiffStripImage(const QString &)
{
    // The strip reader joins here when it exists; until then nothing decodes.
    return QImage();
}

bool MainWindow::findHelpFile()
{
    QDir folder(programFolder());
    if (!folder.cdUp() || !folder.cd(QStringLiteral("help")))
        return false;
    const QString code = settingLang == QLatin1String("def") ? systemLanguageCode() : settingLang;
    QFileInfo file = findHelpFileFor(folder, code);
    if (!file.exists())
        file = findHelpFileFor(folder, QStringLiteral("en"));
    if (!file.exists())
        return false;
    helpFilePath = file.absoluteFilePath();
    return true;
}

QFileInfo MainWindow::findHelpFileFor(const QDir &folder, const QString &code)
{
    const QFileInfoList files =
        folder.entryInfoList({code + QLatin1Char('*')}, QDir::Files | QDir::Readable, QDir::Name);
    return files.isEmpty() ? QFileInfo() : files.first();
}

// --- Commands of the file, capture, view and measurement slots ---------------------
// Their bodies come with those commands; each does nothing until then.

void MainWindow::onOpenHelp() {}
void MainWindow::onOpenAbout() {}
void MainWindow::onOpenImage() {}
void MainWindow::onShowImage(QFileInfo) {}
void MainWindow::onSaveImage() {}
void MainWindow::onAutoCap() {}
void MainWindow::onSetting() {}
void MainWindow::onOpenTriggerOptionDlg() {}
void MainWindow::onMultiTrigger(QImage) {}
void MainWindow::onTriggerCounterReset()
{
    if (ctrlPanel)
        ctrlPanel->resetIoCounter();
}
void MainWindow::onUpdateList(QString) {}

void MainWindow::onHistImageChanged(QImage) {}
void MainWindow::onOpenXYOptionDlg()
{
    if (!sdkBinding || !sdkBinding->accessoryLibrary || !setDlg)
        return;
    setDlg->showXYPage();
    onSetting();
}
