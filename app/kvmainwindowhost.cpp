/*
 * Forwards requests from the control panel, the processing code and the canvases to the main
 * window, so that those callers need not know it. Nearly every method checks the global mainWindow
 * first and gives a neutral answer when it is null. Frames and view commands go to the current
 * view, while saveSnapshot composes the image and its record itself. installCanvasServices offers
 * part of the same access as callbacks.
 */
#include "app/kvmainwindowhost.h"

#include "app/kvsetdlg.h"
#include "app/mainwindow.h"
#include "base/i18n.h"
#include "canvas/files/imagefilewriter.h"
#include "canvas/files/measurenoteio.h"
#include "canvas/kvcanvasservices.h"
#include "canvas/kvimageview.h"
#include "canvas/kvmeasuremanager.h"
#include "canvas/kvtabwidget.h"
#include "canvas/kvvideoview.h"
#include "canvas/kvview.h"

#include <QStatusBar>

namespace {

// The current view can be null even while the window exists, so callers have to test the result.
KvView *mainView()
{
    return mainWindow ? mainWindow->currentView : nullptr;
}

// Gives the current view only if it is a video view; the auxiliary rectangles are therefore
// ignored while another kind of view is in front.
KvVideoView *videoView()
{
    KvView *v = mainView();
    return v && v->viewType() == ViewVideo ? qobject_cast<KvVideoView *>(v) : nullptr;
}

} // namespace

int KvMainWindowHost::currentViewType() const
{
    KvView *v = mainView();
    // -1 means that there is no view, as distinct from the view type values.
    return v ? int(v->viewType()) : -1;
}

void KvMainWindowHost::showFrame(const void *pixels, int width, int height)
{
    // The view's method takes a non-const pointer, so the cast only adapts the signature. Without
    // a view the frame is dropped.
    if (KvView *v = mainView())
        v->showFrame(const_cast<void *>(pixels), width, height);
}

void KvMainWindowHost::showSdkImage(const SdkImageRecord *record)
{
    if (KvView *v = mainView())
        v->showSdkImage(const_cast<SdkImageRecord *>(record));
}

bool KvMainWindowHost::showSharedFrame(const QImage &frame)
{
    KvView *v = mainView();
    // False also covers the case that there is no view to take the frame.
    return v && v->showSharedFrame(frame);
}

void KvMainWindowHost::fitCurrentView()
{
    if (KvView *v = mainView())
        v->fitWindow();
}

void KvMainWindowHost::setAuxRect(int kind, const QRect &rect)
{
    if (KvVideoView *v = videoView())
        v->setAuxRect(eAuxRectType(kind), rect);
}

void KvMainWindowHost::setAuxRectHidden(int kind, bool hidden)
{
    if (KvVideoView *v = videoView())
        v->setAuxRectHidden(eAuxRectType(kind), hidden);
}

QString KvMainWindowHost::makeSavePath(bool video)
{
    return mainWindow ? mainWindow->makeSavePath(video) : QString();
}

double KvMainWindowHost::autoCaptureInterval() const
{
    return mainWindow ? mainWindow->autoCaptureInterval() : 0.0;
}

int KvMainWindowHost::autoCaptureCount() const
{
    return mainWindow ? mainWindow->autoCaptureCount() : 0;
}

int KvMainWindowHost::autoCaptureTotalTime() const
{
    return mainWindow ? mainWindow->autoCaptureTotalTime() : 0;
}

double KvMainWindowHost::autoCaptureLightValue() const
{
    // The fallback here is -1 and not 0 as in the neighbouring getters, so a caller can tell it
    // from a light value of 0.
    return mainWindow ? double(mainWindow->autoCaptureLightValue()) : -1.0;
}

double KvMainWindowHost::currentResolution() const
{
    return mainWindow ? mainWindow->currentResolution() : 0.0;
}

bool KvMainWindowHost::measureWithLayer() const
{
    return mainWindow ? mainWindow->measureWithLayer : true;
}

TriggerIoOptions KvMainWindowHost::triggerIoOptions() const
{
    return mainWindow ? mainWindow->triggerIo : TriggerIoOptions();
}

// Saves an image with the current view's watermark and, depending on the mode, its shapes drawn in
// or recorded beside the pixels. Fails if there is no view, if the record cannot be built or if
// the writer fails.
bool KvMainWindowHost::saveSnapshot(const QString &path, const QImage &image, SnapshotShapes shapes,
                                    double resolution)
{
    KvView *v = mainView();
    if (!v)
        return false;
    KvCanvasServices &services = KvCanvasServices::instance();
    // Watermark and shapes are drawn into this copy, so the caller's image stays as it was.
    QImage out = image;
    // The drawing functions are optional services, and calling an unset one would fail, so each is
    // tested first.
    if (!v->watermark().isEmpty() && services.burnWatermark)
        services.burnWatermark(v->watermark(), out);
    const QList<KvShape *> viewShapes =
        v->measureManager() ? v->measureManager()->shapes() : QList<KvShape *>();
    const bool burned = shapes == SnapshotShapes::Burned;
    // This comes after the watermark, so burned shapes lie on top of it.
    if (burned && services.burnShapes)
        services.burnShapes(viewShapes, out);
    // Layer mode records the shapes, resolution-only the calibration alone, burn mode
    // no record; the file is written whole with it, as the window's own saves are.
    QByteArray note;
    if (!burned) {
        const QList<KvShape *> recorded =
            shapes == SnapshotShapes::Layer ? viewShapes : QList<KvShape *>();
        note = MeasureNoteIo::instance()->makerNote(resolution, recorded);
        // An empty note is an error only if there was something to record. Three shapes with an
        // empty note stop the save before a file is written; no shapes with resolution 0 save the
        // image without a note.
        if (note.isEmpty() && (!recorded.isEmpty() || resolution > 0))
            return false; // a record beyond what one buffer holds
    }
    return ImageFileWriter::save(path, out, resolution, note);
}

KvEdfView *KvMainWindowHost::newEdfView(int corner)
{
    return mainWindow ? mainWindow->newEdfView(corner) : nullptr;
}

KvStitchView *KvMainWindowHost::newStitchView()
{
    return mainWindow ? mainWindow->newStitchView() : nullptr;
}

KvView *KvMainWindowHost::activeProcessView()
{
    return mainWindow ? mainWindow->activeProcessView() : nullptr;
}

void KvMainWindowHost::finishProcessView()
{
    if (mainWindow)
        mainWindow->finishProcessView();
}

StitchSettings KvMainWindowHost::stitchSettings() const
{
    return mainWindow ? mainWindow->stitch : StitchSettings();
}

bool KvMainWindowHost::isStageConnected() const
{
    // The settings dialog is tested as well, since the window can exist without it; that counts as
    // not connected.
    return mainWindow && mainWindow->setDlg && mainWindow->setDlg->isStageConnected();
}

QWidget *KvMainWindowHost::messageParent()
{
    return mainWindow;
}

// The main window registered itself with the network library's _Init.
void *KvMainWindowHost::networkEventContext()
{
    return mainWindow;
}

// --- The control panel ----------------------------------------------------------

KvVideoView *KvMainWindowHost::newVideoView()
{
    return mainWindow ? mainWindow->newVideoView() : nullptr;
}

bool KvMainWindowHost::addViewTab(KvView *view, const QString &title, int width, int height,
                                  double resolution, bool makeCurrent, int imageFormat)
{
    return mainWindow &&
           mainWindow->addViewTab(view, title, width, height, resolution, makeCurrent, imageFormat);
}

KvImageView *KvMainWindowHost::newImageView()
{
    // A captured still has never been saved.
    return mainWindow ? mainWindow->newImageView(true) : nullptr;
}

KvView *KvMainWindowHost::currentView()
{
    return mainView();
}

bool KvMainWindowHost::closeVideoView(KvView *view)
{
    if (!mainWindow || !view)
        return false;
    // A view that is not in a tab gives -1, and the caller learns from false that no close was
    // requested.
    const int index = mainWindow->viewTabs->indexOf(view);
    if (index < 0)
        return false;
    // The tab widget's own close road: the view reports its close to the panel.
    emit mainWindow->viewTabs->tabCloseRequested(index);
    // True says that the request was sent; it does not tell whether the tab has gone.
    return true;
}

void KvMainWindowHost::markVideoViewStopped(KvView *view, const QString &note)
{
    if (!mainWindow || !view || note.isEmpty())
        return;
    const int index = mainWindow->viewTabs->indexOf(view);
    const QString suffix = QStringLiteral(" (%1)").arg(note);
    // The suffix is added once. With the note "stopped", "Video" becomes "Video (stopped)", and a
    // second call with the same note finds that ending and changes nothing.
    if (index >= 0 && !mainWindow->viewTabs->tabText(index).endsWith(suffix))
        mainWindow->viewTabs->setTabText(index, mainWindow->viewTabs->tabText(index) + suffix);
}

KvView *KvMainWindowHost::firstVideoView()
{
    return mainWindow ? mainWindow->firstVideoView() : nullptr;
}

QString KvMainWindowHost::nextAutoCaptureFile()
{
    return mainWindow ? mainWindow->nextAutoCaptureFile() : QString();
}

void KvMainWindowHost::showStatusMessage(const QString &text)
{
    // A timeout of 0 keeps the message until another one replaces it or it is cleared.
    if (mainWindow)
        mainWindow->statusBar()->showMessage(text, 0);
}

void KvMainWindowHost::reportSaveFailed(const QString &path)
{
    // Shown after the camera's own call has returned (no modal loop inside it), and
    // not at all once the window is gone.
    if (mainWindow)
        QMetaObject::invokeMethod(
            mainWindow,
            [path] {
                // The path is captured by value because this runs after the caller has returned,
                // and the global is read again because the window may have changed by then.
                // Escaping keeps characters such as "<" or "&" in the path from being read as
                // markup.
                if (mainWindow)
                    mainWindow->showMessage(i18nFormat("ids_savefilefail2", {path.toHtmlEscaped()}));
            },
            Qt::QueuedConnection);
}

Calibration KvMainWindowHost::currentCalibration()
{
    return mainWindow ? mainWindow->currentCalibration() : Calibration();
}

void KvMainWindowHost::resetAdvBar(bool enabled)
{
    if (mainWindow)
        mainWindow->resetAdvBar(enabled);
}

void KvMainWindowHost::resetOemBar(bool enabled)
{
    if (mainWindow)
        mainWindow->resetOemBar(enabled);
}

void KvMainWindowHost::setAutoCapActionEnabled(bool enabled)
{
    if (mainWindow)
        mainWindow->setAutoCapActionEnabled(enabled);
}

void KvMainWindowHost::setPanelTimedCapture(bool on)
{
    if (mainWindow)
        mainWindow->setPanelTimedCapture(on);
}

void KvMainWindowHost::updateStatusItems()
{
    if (mainWindow)
        mainWindow->updateStatusItems();
}

void KvMainWindowHost::reLayoutActions()
{
    if (mainWindow)
        mainWindow->reLayoutActions();
}

void KvMainWindowHost::onMultiTrigger(const QImage &image)
{
    if (mainWindow)
        mainWindow->onMultiTrigger(image);
}

// A separate function from the const overload above with the same body; a change to one has to be
// made in the other too.
bool KvMainWindowHost::isStageConnected()
{
    return mainWindow && mainWindow->setDlg && mainWindow->setDlg->isStageConnected();
}

// --- The canvases -----------------------------------------------------------------

void KvMainWindowHost::installCanvasServices(KvCanvasServices &s)
{
    // Without a main window each entry answers as the canvas's own default.
    static const KvCanvasServices plain = KvCanvasServices::plainDefaults();
    // The callbacks capture nothing and read mainWindow at each call, so they follow the window's
    // coming and going without being installed again. The fallback object is static and therefore
    // outlives this function.
    s.makeSavePath = [](bool video) {
        return mainWindow ? mainWindow->makeSavePath(video) : plain.makeSavePath(video);
    };
    s.currentResolution = [] {
        return mainWindow ? mainWindow->currentResolution() : plain.currentResolution();
    };
    s.measureWithLayer = [] {
        return mainWindow ? mainWindow->measureWithLayer : plain.measureWithLayer();
    };
    s.autoEdge = [] { return mainWindow ? mainWindow->autoEdge : plain.autoEdge(); };
    // Without a window there is no bar to reset, so this entry does nothing instead of calling the
    // default.
    s.resetAdvBar = [](bool enabled) {
        if (mainWindow)
            mainWindow->resetAdvBar(enabled);
    };
    s.defaultWorkDir = [] {
        return mainWindow ? mainWindow->defaultWorkDir : plain.defaultWorkDir();
    };
    // Setter and getter choose between the window and the default by the same test. A directory
    // set before the window exists goes to the default and is not carried over into the window
    // here.
    s.setDefaultWorkDir = [](const QString &dir) {
        if (mainWindow)
            mainWindow->defaultWorkDir = dir;
        else
            plain.setDefaultWorkDir(dir);
    };
    s.defaultImgFmt = [] { return mainWindow ? mainWindow->defaultImgFmt : plain.defaultImgFmt(); };
    s.setDefaultImgFmt = [](const QString &fmt) {
        if (mainWindow)
            mainWindow->defaultImgFmt = fmt;
        else
            plain.setDefaultImgFmt(fmt);
    };
    // The result may be null, which Qt accepts as having no parent.
    s.messageParent = []() -> QWidget * { return mainWindow; };
}
