// The main window's file, capture, timed-capture, help and option commands,
// and the save paths of the naming rules.
#include "app/mainwindow.h"

#include "app/kvadvbar.h"
#include "app/kvautocapturedlg.h"
#include "app/kvcamsidepanel.h"
#include "app/kvdockbar.h"
#include "app/kvdocktitle.h"
#include "app/kvlangpanel.h"
#include "app/kvmainwindowhost.h"
#include "app/kvoembar_castrel.h"
#include "app/kvoptionpanel.h"
#include "app/kvsavepanel.h"
#include "app/kvsetdlg.h"
#include "app/kvshapesetpanel.h"
#include "app/kvstatusbaritem.h"
#include "app/kvstitchsetpanel.h"
#include "app/kvtogglelist.h"
#include "app/kvtriggeroptiondlg.h"
#include "base/appglobals.h"
#include "base/i18n.h"
#include "base/kvmessagebox.h"
#include "base/sdkbinding.h"
#include "camera/kvcamera.h"
#include "canvas/files/imagefilereader.h"
#include "canvas/files/imagefilewriter.h"
#include "canvas/files/measurenoteio.h"
#include "canvas/kvcalibmanagerpanel.h"
#include "canvas/kvcanvasservices.h"
#include "canvas/kvimageview.h"
#include "canvas/kvmeasurebar.h"
#include "canvas/kvmeasureinfo.h"
#include "canvas/kvmeasuremanager.h"
#include "canvas/kvpresentwidget.h"
#include "canvas/kvtabwidget.h"
#include "canvas/kvvideoview.h"
#include "canvas/kvview.h"
#include "canvas/measureunits.h"
#include "canvas/shapes/kvshape.h"
#include "panels/kvcapturepanel.h"
#include "panels/kvctrlpanel.h"
#include "panels/kvpanel.h"
#include "panels/xy/kvxycontrolpanel.h"
#include "platform/os/devicenotifier.h"
#include "platform/os/keepawake.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialog>
#include <QDockWidget>
#include <QFileDialog>
#include <QImageReader>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QStatusBar>
#include <QSysInfo>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <mutex>

// --- Timed capture ----------------------------------------------------------------

// While the OEM capture panel drives timed capture its values count; otherwise
// those of the timed-capture dialog.
namespace {
// Null means that the timed-capture dialog supplies the values. The getters below and
// nextAutoCaptureFile() all ask here, so interval, count and file name come from the same source
// during a run. The order of the tests matters: capturePanel() is asked for only once ctrlPanel is
// known to exist and to have an OEM panel.
KvCapturePanel *drivingPanel(const MainWindow *w)
{
    return w->panelTimedCapture && w->ctrlPanel && w->ctrlPanel->hasOemCapturePanel()
               ? w->ctrlPanel->capturePanel()
               : nullptr;
}
} // namespace

double MainWindow::autoCaptureInterval()
{
    if (const KvCapturePanel *panel = drivingPanel(this))
        return double(panel->captureInterval());
    // With neither a driving panel nor a dialog the interval is 0.0, and the count below is 0 in
    // the same way.
    return autoCapDlg ? double(autoCapDlg->interval()) : 0.0;
}

int MainWindow::autoCaptureCount()
{
    if (const KvCapturePanel *panel = drivingPanel(this))
        return panel->captureCount();
    return autoCapDlg ? autoCapDlg->count() : 0;
}

// Only the OEM panel has a total time, so -1 tells the caller that none was set.
// autoCaptureLightValue() uses -1 in the same way.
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
    // A run driven by the panel takes its names from the settings dialog's image rule, as does a
    // run without a dialog.
    if (drivingPanel(this) || !autoCapDlg)
        return makeSavePath(false);
    // The dialog's rule names the images; its counter carries on in the shell.
    const QString path = autoCapDlg->savePanel()->nextFilePath();
    // The rule is read after nextFilePath(), because that call advances the counter; read earlier,
    // it would hand the number just used to the next reader of imageSaveRule.
    imageSaveRule = autoCapDlg->savePanel()->rule();
    return path;
}

QString MainWindow::makeSavePath(bool video)
{
    // The settings dialog's save pages make the folder and advance their counters;
    // the shell keeps both rules so that the counters carry on after a restart.
    const QString path =
        (video ? setDlg->videoSavePanel() : setDlg->imageSavePanel())->nextFilePath();
    // Both rules are copied back whichever kind was asked for, and also when no path could be
    // made, so the message below comes after the shell's copies are up to date.
    imageSaveRule = setDlg->imageSavePanel()->rule();
    videoSaveRule = setDlg->videoSavePanel()->rule();
    if (!path.isEmpty())
        return path;
    // The user hears of the failure here, so a caller needs only to test for the empty string and
    // should not report it again.
    showMessage(QString::fromLatin1(makePathFailedText));
    return QString();
}

// --- Files and help ---------------------------------------------------------------

bool MainWindow::findHelpFile()
{
    // The guide lies in a "help" folder beside the program's own: for a program in /opt/app/bin it
    // is looked for in /opt/app/help. Either step failing ends the search with helpFilePath
    // unchanged.
    QDir folder(programFolder());
    if (!folder.cdUp() || !folder.cd(QStringLiteral("help")))
        return false;
    // The language in force is tried first and English second; only when both are missing does the
    // search fail.
    QFileInfo file = findHelpFileFor(folder, languageInForce(settingLang));
    if (!file.exists())
        file = findHelpFileFor(folder, QStringLiteral("en"));
    if (!file.exists())
        return false;
    helpFilePath = file.absoluteFilePath();
    return true;
}

// The code is matched as a prefix, so "en" finds both "en.html" and "en_guide.pdf", and the first
// by name wins. Without a match the result is an empty QFileInfo, whose exists() is false, which
// is what findHelpFile() tests.
QFileInfo MainWindow::findHelpFileFor(const QDir &folder, const QString &code)
{
    const QFileInfoList files =
        folder.entryInfoList({code + QLatin1Char('*')}, QDir::Files | QDir::Readable, QDir::Name);
    return files.isEmpty() ? QFileInfo() : files.first();
}

// --- Seams for the desktop: tests replace them ------------------------------------

namespace {
MainWindow::OpenFileChooser &openChooser()
{
    // A static inside the function is built on first use, so a chooser can be set at any point of
    // program start without depending on the order in which globals are built.
    static MainWindow::OpenFileChooser chooser;
    return chooser;
}
MainWindow::UrlOpener &urlOpener()
{
    static MainWindow::UrlOpener opener;
    return opener;
}
} // namespace

void MainWindow::setOpenFileChooser(OpenFileChooser chooser)
{
    // An empty chooser brings the standard file dialog back, because onOpenImage() tests it at
    // each call. The opener below works the same way for onOpenHelp().
    openChooser() = std::move(chooser);
}

void MainWindow::setUrlOpener(UrlOpener opener)
{
    urlOpener() = std::move(opener);
}

// --- Files ------------------------------------------------------------------------

void MainWindow::onOpenImage()
{
    if (!QDir(defaultWorkDir).exists())
        defaultWorkDir = QDir::homePath();
    // FITS files are written, not read: the filter offers what opens.
    const QString filter = QStringLiteral("*.bmp *.png *.jpg *.jpeg *.tif *.tiff");
    // A cancelled dialog gives an empty path, which onShowImage() ignores, so it needs no test
    // here.
    const QString path =
        openChooser() ? openChooser()(nullptr, defaultWorkDir, filter)
                      : QFileDialog::getOpenFileName(nullptr, QString(), defaultWorkDir, filter);
    onShowImage(QFileInfo(path));
}

namespace {
// The same file whatever way its path is written.
QString fileIdentity(const QFileInfo &info)
{
    // The canonical path resolves symbolic links and ".." parts, but Qt returns it empty for a
    // file that does not exist. The absolute path then stands in, so a tab whose file was deleted
    // can still be compared.
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}
} // namespace

// Returns the index of the tab showing this file, or -1. Both sides go through fileIdentity(), so
// a link and its target count as one file.
int MainWindow::tabOfFile(const QString &path) const
{
    const QString wanted = fileIdentity(QFileInfo(path));
    for (int i = 0; i < viewTabs->count(); ++i) {
        const auto *view = qobject_cast<const KvImageView *>(viewTabs->viewAt(i));
        // Video tabs fail the cast, and images that came from a trigger have no filePath; neither
        // can match a file.
        if (view && !view->filePath.isEmpty() && fileIdentity(QFileInfo(view->filePath)) == wanted)
            return i;
    }
    return -1;
}

// The title has to be free, because addViewTab() brings forward a tab that already has the title
// and refuses the new view. With "img.png" open from /a/x, the same name from /a/y becomes
// "y/img.png", and one from /b/y after that gets its whole path.
QString MainWindow::tabTitleForFile(const QFileInfo &info) const
{
    // The file name; with the folder's name in front when another tab already
    // shows that name, and the whole path when that is taken too.
    auto taken = [this](const QString &title) {
        for (int i = 0; i < viewTabs->count(); ++i) {
            // The trailing '*' marks a modified view and is not part of the name: "img.png*" still
            // takes "img.png".
            QString text = viewTabs->tabText(i);
            if (text.endsWith(QLatin1Char('*')))
                text.chop(1);
            if (text == title)
                return true;
        }
        return false;
    };
    const QString name = info.fileName();
    if (!taken(name))
        return name;
    // A file directly in the root has no folder name, so the middle form is skipped and the whole
    // path is used.
    const QString folder = QFileInfo(info.absolutePath()).fileName();
    const QString withFolder = folder.isEmpty() ? QString() : folder + QLatin1Char('/') + name;
    if (!withFolder.isEmpty() && !taken(withFolder))
        return withFolder;
    return QDir::toNativeSeparators(info.absoluteFilePath());
}

void MainWindow::onShowImage(QFileInfo fileinfo)
{
    // An empty path is what a cancelled file dialog leaves behind, so it ends without a message.
    const QString path = fileinfo.filePath();
    if (path.isEmpty())
        return;
    // A file already open comes to the front; another file of the same name
    // opens in a tab of its own.
    const int open = tabOfFile(path);
    // The tab is only brought forward; the file is not read again, so unsaved shapes on it stay as
    // they are.
    if (open >= 0) {
        viewTabs->setCurrentIndex(open);
        return;
    }
    // The image is read before a view is made, so a file that cannot be read leaves no tab or view
    // to undo.
    const ImageFileReader::Result read = ImageFileReader::read(path);
    if (read.image.isNull()) {
        showMessage(read.error);
        return;
    }
    const QImage &image = read.image;
    KvImageView *view = newImageView(false);
    // The view must carry its path, since tabOfFile() finds an open file by it.
    view->filePath = path;
    double resolution = 0.0;
    bool damagedRecord = false;
    // From here until setShapes() this method holds the shapes, so each way out has to hand them
    // over or delete them.
    const QList<KvShape *> shapes = readMeasureRecord(path, &resolution, &damagedRecord);
    if (!addViewTab(view, tabTitleForFile(fileinfo), image.width(), image.height(), resolution,
                    true, QImage::Format_RGB888)) {
        // addViewTab() returns false before it adds the view to the tabs, so the view and the
        // shapes read for it are both deleted here.
        qDeleteAll(shapes);
        delete view;
        return;
    }
    // The image goes in after addViewTab(), which sets up the canvas for its width and height
    // first.
    view->setImage(image);
    if (KvMeasureManager *manager = view->measureManager())
        manager->setShapes(shapes);
    else
        qDeleteAll(shapes);
    // The folder is remembered only once the file has opened; a failed attempt leaves the next
    // dialog where it was.
    defaultWorkDir = fileinfo.absolutePath();
    // What opened despite damage is said where it does not stop the user.
    QStringList warnings;
    if (!read.warning.isEmpty())
        warnings << read.warning;
    if (damagedRecord)
        warnings << i18nFormat("ids_openwarn_record", {fileinfo.fileName().toHtmlEscaped()});
    if (!warnings.isEmpty())
        statusBar()->showMessage(warnings.join(QLatin1Char(' ')), openWarningMs);
}

// The resolution is cleared first, so a path without a stored value yields 0, which currentUnit()
// treats as no calibration. The damaged flag is not cleared here: the caller sets it to false
// beforehand.
QList<KvShape *> MainWindow::readMeasureRecord(const QString &path, double *resolution,
                                               bool *damaged)
{
    *resolution = 0.0;
    return MeasureNoteIo::instance()->read(path, resolution, damaged);
}

void MainWindow::onSaveImage()
{
    KvView *view = viewTabs->viewAt(viewTabs->currentIndex());
    if (!view)
        return;
    // An empty name leaves the title and the save action as they were, so the view can still be
    // saved.
    const QString name = view->saveImage(false, measureWithLayer);
    if (!name.isEmpty() && view->viewType() != ViewVideo) {
        // The name replaces the whole tab text, so a '*' at the end of the old title goes with it.
        // A video view is left out: its tab keeps its own title.
        viewTabs->setTabText(viewTabs->currentIndex(), name);
        saveAction->setEnabled(false);
    }
}

// --- About and help ----------------------------------------------------------------

QString MainWindow::aboutText()
{
    const QString company = QString::fromUtf8(aboutCompanyText());
    QStringList paragraphs;
    paragraphs << (company.isEmpty() ? QString::fromUtf8(firmName()) : company);
    paragraphs << i18nText("ids_built") + QStringLiteral(": ") + QLatin1String(__DATE__) +
                      QLatin1Char(' ') + QLatin1String(__TIME__);
    // The platform the program runs on, in place of a fixed system name.
    const QString platform =
        QSysInfo::prettyProductName() + QLatin1Char(' ') + QSysInfo::buildCpuArchitecture();
    paragraphs << i18nText("ids_version") + QStringLiteral(": ") + platform + QLatin1Char(' ') +
                      QString::fromUtf8(versionString()) + QLatin1Char('.') +
                      QString::fromUtf8(buildString());
    const QString web = QString::fromUtf8(webAddress());
    // An address of one character or none gives no link paragraph.
    if (web.size() > 1)
        paragraphs << QStringLiteral("<a href=\"%1\">%2</a>")
                          .arg(QUrl::fromUserInput(web).toString().toHtmlEscaped(),
                               web.toHtmlEscaped());
    // The paragraphs are joined with HTML tags and the web address is a link, so the text must be
    // shown as rich text; onOpenAbout() sees to that.
    return paragraphs.join(QStringLiteral("<p>"));
}

void MainWindow::onOpenAbout()
{
    KvMessageBox box(this, aboutText(), KvMessageBox::Ok, KvMessageBox::Ok);
    box.setObjectName(QStringLiteral("aboutBox"));
    if (auto *label = box.findChild<QLabel *>()) {
        // The format is set outright, so that the markup does not depend on Qt guessing it from
        // the text.
        label->setTextFormat(Qt::RichText);
        // Without this a click on the web address would only emit linkActivated() and open
        // nothing.
        label->setOpenExternalLinks(true);
    }
    box.exec();
}

void MainWindow::onOpenHelp()
{
    const QFileInfo file(helpFilePath);
    // The path was found by findHelpFile() earlier, and the file may have gone since, so it is
    // checked again before use.
    if (helpFilePath.isEmpty() || !file.isFile() || !file.isReadable())
        return;
    const QUrl url = QUrl::fromLocalFile(file.absoluteFilePath());
    // A replaced opener takes the URL alone: the desktop is not asked and the built-in viewer is
    // not tried.
    if (urlOpener())
        urlOpener()(url);
    else if (!QDesktopServices::openUrl(url))
        showHelpViewer(url);
}

void MainWindow::showHelpViewer(const QUrl &url)
{
    // A desktop without a handler for the guide (no browser) still shows it: an
    // HTML guide in the program's own viewer, which follows its links inside.
    const QString suffix = QFileInfo(url.toLocalFile()).suffix().toLower();
    if (suffix != QLatin1String("html") && suffix != QLatin1String("htm"))
        return;
    // The viewer is built once and then reused; as a child of the main window it is deleted with
    // it.
    if (!helpViewer) {
        helpViewer = new QDialog(this);
        helpViewer->setObjectName(QStringLiteral("helpViewer"));
        helpViewer->setWindowFlags(helpViewer->windowFlags() & ~Qt::WindowContextHelpButtonHint);
        auto *layout = new QVBoxLayout(helpViewer);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *browser = new QTextBrowser(helpViewer);
        // Links to web addresses go to the desktop, while links between the guide's own pages stay
        // in this browser.
        browser->setOpenExternalLinks(true);
        layout->addWidget(browser);
        helpViewer->resize(900, 700);
    }
    // The title is set at each opening, not only when the viewer is built, so it follows a change
    // of language.
    helpViewer->setWindowTitle(i18nText("ids_help"));
    auto *browser = helpViewer->findChild<QTextBrowser *>();
    browser->setSource(url);
    helpViewer->show();
    // show() does nothing for a viewer that is already visible behind another window; raise()
    // brings it to the front.
    helpViewer->raise();
}

// --- Timed capture ----------------------------------------------------------------

void MainWindow::onAutoCap()
{
    KvCamera *camera = ctrlPanel ? ctrlPanel->camera() : nullptr;
    // The command is a toggle: during a run it stops the capture and returns before the dialog is
    // reached.
    if (camera && camera->timedCaptureOn) {
        // A run driven by the OEM panel leaves the action's icon and text alone.
        if (!panelTimedCapture) {
            autoCapAction->setIcon(QIcon(QStringLiteral(":/images/acstart.svg")));
            autoCapAction->setText(i18nText("ids_videostarttimelapse"));
        }
        camera->setAutoCapture(false);
        return;
    }
    // The shell's rules go into the dialog before it opens, so its counter continues from the last
    // file saved elsewhere.
    autoCapDlg->savePanel()->setRule(SaveNamingPair{imageSaveRule, videoSaveRule});
    if (autoCapDlg->exec() != QDialog::Accepted)
        return;
    autoCapAction->setIcon(QIcon(QStringLiteral(":/images/acstop.svg")));
    autoCapAction->setText(i18nText("ids_videostoptimelapse"));
    imageSaveRule = autoCapDlg->savePanel()->rule();
    // The camera is fetched again because exec() runs an event loop, during which it may have been
    // closed; the pointer from before the dialog must not be used.
    camera = ctrlPanel ? ctrlPanel->camera() : nullptr;
    if (camera)
        camera->setAutoCapture(true);
}

// --- Triggered frames and the trigger options --------------------------------------

void MainWindow::onMultiTrigger(QImage img)
{
    // The status text describes the live picture, so it is refreshed only while a video tab is in
    // front.
    if (currentView && currentView->viewType() == ViewVideo)
        fpsInfoItem->setText(ctrlPanel ? ctrlPanel->cameraInfoText() : QString());
    // Mode 0 shows the frame in the first video tab, mode 1 opens a tab for each frame and mode 2
    // writes a file. Any other value drops the frame.
    switch (triggerShowMode) {
    case 0:
        // The first video tab is used even when another tab is in front; without one the cast
        // gives null and the frame is not shown.
        if (auto *video = qobject_cast<KvVideoView *>(firstVideoView()))
            video->canvas()->setImage(img);
        break;
    case 1: {
        // The empty title makes addViewTab() number the tab from its counter: "1", then "2". A
        // refused view belongs to no tab and is deleted below.
        KvImageView *view = newImageView(true);
        if (addViewTab(view, QString(), img.width(), img.height(), 0.0, true,
                       QImage::Format_RGB888))
            view->setImage(img);
        else
            delete view;
        break;
    }
    case 2: {
        const QString path = triggerDlg->savePanel()->nextFilePath();
        // The trigger dialog's counter has advanced, so its rule is copied back at once, even when
        // the path turned out empty.
        imageSaveRule = triggerDlg->savePanel()->rule();
        if (path.isEmpty()) {
            showMessage(QString::fromLatin1(makePathFailedText));
            break;
        }
        writeTriggeredImage(path, img);
        break;
    }
    default:
        break;
    }
}

// FITS files go through the saveFits service as one block of raw pixels; other suffixes go to
// ImageFileWriter together with the resolution in force.
bool MainWindow::writeTriggeredImage(const QString &path, const QImage &image)
{
    const QString suffix = QFileInfo(path).suffix();
    if (suffix.compare(QLatin1String("fits"), Qt::CaseInsensitive) == 0) {
        const bool wide = image.format() == QImage::Format_RGBX64;
        // Only RGBX64 keeps its 16 bits per channel. Any other format becomes RGB888, so the block
        // has just two possible layouts: 8 bytes a pixel or 3.
        const QImage packed = wide ? image : image.convertToFormat(QImage::Format_RGB888);
        // Rows packed one after the other, without the scan-line padding.
        const int rowBytes = packed.width() * (wide ? 8 : 3);
        // QImage pads each line to a multiple of 4 bytes. A 5 pixel wide RGB888 row holds 15 bytes
        // but takes 16 in memory, so copying the image in one piece would shift each row after the
        // first.
        QByteArray pixels;
        pixels.reserve(rowBytes * packed.height());
        for (int y = 0; y < packed.height(); ++y)
            pixels.append(reinterpret_cast<const char *>(packed.constScanLine(y)), rowBytes);
        // Without the service nothing is written and the result is false. The channel count and
        // bit depth passed must agree with the layout packed above: 4 and 16, or 3 and 8.
        const auto &save = KvCanvasServices::instance().saveFits;
        return save && save(path.toUtf8(), packed.width(), packed.height(), pixels.constData(),
                            wide ? 4 : 3, wide ? 16 : 8);
    }
    return ImageFileWriter::save(path, image, currentResolution());
}

void MainWindow::onOpenTriggerOptionDlg()
{
    // The dialog is filled from the shell's values at each opening, so changes left over from a
    // cancelled visit do not come back.
    triggerDlg->setShowMode(triggerShowMode);
    triggerDlg->savePanel()->setRule(SaveNamingPair{imageSaveRule, videoSaveRule});
    triggerDlg->setIoTabVisible(ctrlPanel && ctrlPanel->hasIoLines());
    triggerDlg->setOptions(triggerIo);
    if (triggerDlg->exec() != QDialog::Accepted)
        return;
    triggerShowMode = triggerDlg->showMode();
    imageSaveRule = triggerDlg->savePanel()->rule();
    triggerIo = triggerDlg->options();
    // The options are kept even without a control panel; they are sent on only when there is one.
    if (ctrlPanel)
        ctrlPanel->applyIoControl(triggerIo);
}

void MainWindow::onTriggerCounterReset()
{
    if (ctrlPanel)
        ctrlPanel->resetIoCounter();
}

// --- Settings ----------------------------------------------------------------------

void MainWindow::fillSettingsPages()
{
    // Both save pages get the same pair, the image rule first and the video rule second;
    // readSettingsPages() later takes one half from each page.
    const SaveNamingPair rules{imageSaveRule, videoSaveRule};
    setDlg->imageSavePanel()->setRule(rules);
    setDlg->videoSavePanel()->setRule(rules);
    setDlg->langPanel()->setLanguage(settingLang);
    setDlg->optionPanel()->setColumns(measureColumnStates);
    setDlg->shapeSetPanel()->setDefaults(shapeDefaults);
    setDlg->shapeSetPanel()->setAutoEdge(autoEdge);
    setDlg->calibManagerPanel()->setCalibrations(calibrations);
    setDlg->stitchSetPanel()->setValues(stitch);
    KvCamSidePanel *side = setDlg->camSidePanel();
    side->setPanelArea(panelArea);
    if (ctrlPanel) {
        const QList<PanelGroup> groups = ctrlPanel->panelGroupList();
        // The captions are rebuilt only when the number of groups differs from the rows listed,
        // and before setPanelLayout(), so that there is a row for each group in the layout.
        if (side->list()->count() != groups.size()) {
            QStringList captions;
            for (const PanelGroup &g : groups)
                captions << g.caption;
            side->setCaptions(captions);
        }
        side->setPanelLayout(groups);
    }
}

void MainWindow::readSettingsPages()
{
    imageSaveRule = setDlg->imageSavePanel()->rule();
    videoSaveRule = setDlg->videoSavePanel()->rule();
    const QString language = setDlg->langPanel()->language();
    // An empty language means that nothing was chosen, and the present setting stays.
    if (!language.isEmpty())
        settingLang = language;
    measureColumnStates = setDlg->optionPanel()->columns();
    shapeDefaults = setDlg->shapeSetPanel()->defaults();
    autoEdge = setDlg->shapeSetPanel()->autoEdge();
    calibrations = setDlg->calibManagerPanel()->calibrations();
    // A group without a checked choice keeps the value in force.
    const StitchSettings chosen = setDlg->stitchSetPanel()->values();
    // The two values are tested one by one, so with a precision of 2 and a threshold of -1 only
    // the precision changes.
    if (chosen.precision >= 0)
        stitch.precision = chosen.precision;
    if (chosen.threshold >= 0)
        stitch.threshold = chosen.threshold;
    KvCamSidePanel *side = setDlg->camSidePanel();
    // A page that reports no area, 0 or less, leaves the one in force.
    if (side->panelArea() > 0)
        panelArea = side->panelArea();
    if (ctrlPanel) {
        const QList<PanelGroup> layout = side->panelLayout();
        // An empty layout is not applied, so the groups already in the panel stay as they are.
        if (!layout.isEmpty())
            ctrlPanel->applyPanelGroupList(layout);
    }
}

void MainWindow::onSetting()
{
    // The pages are filled before the dialog opens and read back only after it is accepted, so
    // cancelling changes none of the shell's settings.
    fillSettingsPages();
    if (KvXYControlPanel *xy = setDlg->xyPage())
        emit xy->readAllParams();
    if (setDlg->exec() != QDialog::Accepted)
        return;
    readSettingsPages();
    measureInfo->setColumnVisibility(measureColumnStates);
    // The bar needs the new list before publishMeasureContext(), which takes the resolution from
    // the calibration at the bar's magnification index and also passes on the new shape defaults.
    measureBar->setCalibrations(calibrations);
    publishMeasureContext();
}

void MainWindow::onOpenXYOptionDlg()
{
    // The XY page is offered only when the accessory library is loaded.
    if (!sdkBinding || !sdkBinding->accessoryLibrary || !setDlg)
        return;
    // The page is selected first, because onSetting() opens the dialog and does not return until
    // it is closed.
    setDlg->showXYPage();
    onSetting();
}

void MainWindow::onUpdateList(QString) {}

void MainWindow::onHistImageChanged(QImage img)
{
    // Only an image tab takes the changed picture; with a video tab or no view in front the cast
    // gives null and the image is dropped.
    if (auto *view = qobject_cast<KvImageView *>(currentView))
        view->setImage(img);
}
