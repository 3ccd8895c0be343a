// The camera's stitching and depth-of-field sessions: start and end, the frame
// road's push, the library's results and events, the stage offset hand-over.
//
// The library calls back on its own thread with a relay as context. The relay
// posts each result to the camera's GUI thread tagged with the session's
// generation; a result of a session that has ended meanwhile (or of a camera
// that is gone: posted calls die with their receiver) is dropped there. The
// relay is detached before the camera lets go of a session, so a stitching
// session that the canvas still holds never reaches a freed camera.
//
// Start and end run on the GUI thread, the push on the delivery thread: the
// session mutex serialises the push against taking a handle away, and every
// library call that may wait for the library's thread is made outside it.
#include "camera/kvcamera.h"

#include "base/i18n.h"
#include "base/kvmessagebox.h"
#include "camera/kvcamerahost.h"
#include "camera/kvdfc.h"
#include "canvas/hvistrastitchwrapper.h"
#include "canvas/kvadditionwidget.h"
#include "canvas/kvedfview.h"
#include "canvas/kvstitchview.h"
#include "canvas/kvstitchwidget.h"

#include <QPointer>

#include <cstdlib>

struct KvCamera::SessionRelay
{
    std::mutex mutex; // guards camera
    KvCamera *camera;
    quint64 generation;

    SessionRelay(KvCamera *c, quint64 g) : camera(c), generation(g) {}

    // Runs f on the camera's thread if the camera still runs this session then.
    template <class F> void post(F &&f)
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!camera)
            return;
        KvCamera *c = camera;
        const quint64 g = generation;
        QMetaObject::invokeMethod(
            c,
            [c, g, f = std::forward<F>(f)] {
                if (c->sessionGeneration == g)
                    f(c);
            },
            Qt::QueuedConnection);
    }
    void detach()
    {
        std::lock_guard<std::mutex> lock(mutex);
        camera = nullptr;
    }
};

namespace {

// Marks a start or end under way: the processing bar's reset, which these run
// through the views, toggles back into the camera, and that nested toggle must
// neither end twice nor start a session.
struct Changing
{
    bool &flag;
    bool was;
    explicit Changing(bool &f) : flag(f), was(f) { flag = true; }
    ~Changing() { flag = was; }
};

} // namespace

// ---- library callbacks (the library's thread) ------------------------------------

void KvCamera::stitchImageCallback(void *context, void *outData, void *, int outW, int outH,
                                   int curW, int curH, int, int posX, int posY, int quality,
                                   float sharpness, int bupdate, int bsize)
{
    static_cast<SessionRelay *>(context)->post([=](KvCamera *c) {
        emit c->showStitchImage(outData, outW, outH, curW, curH, posX, posY, quality, sharpness,
                                bupdate, bsize);
    });
}

void KvCamera::stitchEventCallback(void *context, int evt)
{
    static_cast<SessionRelay *>(context)->post([=](KvCamera *c) { emit c->doStitchEvent(evt); });
}

void KvCamera::edfImageCallback(void *context, int result, void *outData, int stride, int outW,
                                int outH, int outType)
{
    static_cast<SessionRelay *>(context)->post(
        [=](KvCamera *c) { emit c->showEdfImage(result, outData, stride, outW, outH, outType); });
}

void KvCamera::edfEventCallback(void *context, int evt)
{
    static_cast<SessionRelay *>(context)->post([=](KvCamera *c) { emit c->doEdfEvent(evt); });
}

// ---- start and end (GUI thread) ----------------------------------------------------

bool KvCamera::isStitchOrEdfActive() const
{
    std::lock_guard<std::mutex> lock(sessionMutex);
    return edfSession != nullptr || stitchSession != nullptr;
}

void KvCamera::toggleStitchEdf(int mode)
{
    if (sessionChanging)
        return;
    if (isStitchOrEdfActive()) {
        stopStitchEdf();
        return;
    }
    if (mode != 0 && mode != 1)
        return;
    Changing changing(sessionChanging);
    if (mode == 1)
        startEdfSession();
    else
        startStitchSession();
    if (isStitchOrEdfActive())
        emit sendEvent(EventAutoExposure, 0);
}

void KvCamera::abandonSessionView(KvView *view)
{
    view->setRunning(false);
    cameraHost()->resetAdvBar(true);
}

void KvCamera::startEdfSession()
{
    KvCameraHost *host = cameraHost();
    KvEdfView *view = host->newEdfView(PosBottomLeft);
    if (!view)
        return;
    view->setRunning(true);
    const int w = frameHeader.biWidth, h = frameHeader.biHeight;
    if (!host->addViewTab(view, i18nText("ids_edf"), w, h, host->currentCalibration().resolution,
                          true, QImage::Format_RGB888)) {
        delete view;
        host->resetAdvBar(true);
        return;
    }
    auto relay = std::make_shared<SessionRelay>(this, ++sessionGeneration);
    HVistraEdf edf =
        vistra_edf_new(0, &KvCamera::edfImageCallback, &KvCamera::edfEventCallback, relay.get());
    if (!edf) {
        abandonSessionView(view);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(sessionMutex);
        edfSession = edf;
    }
    sessionRelay = relay;
    vistra_edf_start(edf);
}

void KvCamera::startStitchSession()
{
    KvCameraHost *host = cameraHost();
    KvStitchView *view = host->newStitchView();
    if (!view)
        return;
    view->setRunning(true);
    const int w = frameHeader.biWidth, h = frameHeader.biHeight;
    if (!host->addViewTab(view, i18nText("ids_stitch"), 4 * w, 4 * h,
                          host->currentCalibration().resolution, true, QImage::Format_RGB888)) {
        delete view;
        host->resetAdvBar(true);
        return;
    }
    const StitchSettings settings = host->stitchSettings();
    auto relay = std::make_shared<SessionRelay>(this, ++sessionGeneration);
    HVistraStitch handle = vistra_stitch_newV3(0, 0, w, h, 0, settings.precision,
                                               settings.threshold, &KvCamera::stitchImageCallback,
                                               &KvCamera::stitchEventCallback, relay.get());
    if (!handle) {
        abandonSessionView(view);
        return;
    }
    // The relay lives as long as the library's session, which may outlive the
    // camera's share in the canvas.
    auto session = std::make_shared<HVistraStitchWrapper>(handle, relay);
    {
        std::lock_guard<std::mutex> lock(sessionMutex);
        stitchSession = session;
        stageOffsetPending = true;
        stageOffsetX = 0;
        stageOffsetY = 0;
    }
    sessionRelay = relay;
    view->setStitchSession(session);
    vistra_stitch_start(handle);
}

void KvCamera::detachSessionRelay()
{
    if (sessionRelay)
        sessionRelay->detach();
    sessionRelay.reset();
    ++sessionGeneration;
}

void KvCamera::stopStitchEdf()
{
    Changing changing(sessionChanging);
    cameraHost()->finishProcessView();
    std::shared_ptr<HVistraStitchWrapper> released;
    HVistraEdf edf = nullptr;
    {
        std::lock_guard<std::mutex> lock(sessionMutex);
        if (stitchSession) {
            released = std::move(stitchSession);
            stageOffsetX = 0;
            stageOffsetY = 0;
            stageOffsetPending = true;
        } else if (edfSession) {
            edf = edfSession;
            edfSession = nullptr;
        }
    }
    // The relay stays allocated until the library's thread has ended: a
    // callback under way still holds it, and finds the camera detached.
    const std::shared_ptr<SessionRelay> relay = sessionRelay;
    detachSessionRelay();
    // Outside the lock: deleting waits for the library's thread.
    if (edf)
        vistra_edf_delete(edf);
    released.reset();
    std::free(edfBuffer);
    edfBuffer = nullptr;
    edfBufferSize = 0;
    if (dfc) {
        emit sendEvent(EventDfcReset, 0);
        dropDarkFieldEngine();
    }
    emit sendEvent(EventFfcReset, 0);
    emit sendEvent(EventFpncReset, 0);
}

void KvCamera::dropDarkFieldEngine()
{
    delete dfc;
    dfc = nullptr;
}

void KvCamera::endSessionsQuietly()
{
    std::shared_ptr<HVistraStitchWrapper> released;
    HVistraEdf edf = nullptr;
    {
        std::lock_guard<std::mutex> lock(sessionMutex);
        released = std::move(stitchSession);
        edf = edfSession;
        edfSession = nullptr;
    }
    const std::shared_ptr<SessionRelay> relay = sessionRelay;
    detachSessionRelay();
    if (edf)
        vistra_edf_delete(edf);
    released.reset();
    std::free(edfBuffer);
    edfBuffer = nullptr;
    edfBufferSize = 0;
}

void KvCamera::onStitchEdfFailed()
{
    if (!isStitchOrEdfActive())
        return;
    bool depthOfField;
    {
        std::lock_guard<std::mutex> lock(sessionMutex);
        depthOfField = edfSession != nullptr;
    }
    KvCameraHost *host = cameraHost();
    stopStitchEdf();
    host->resetAdvBar(true);
    KvMessageBox box(host->messageParent(),
                     i18nText(depthOfField ? "ids_errgeneric" : "ids_stitchfail"), KvMessageBox::Ok,
                     KvMessageBox::Ok);
    box.exec();
}

// ---- the frame road (delivery thread) -----------------------------------------------

void KvCamera::pushStitchFrame(const void *pixels, int width, int height, int bitDepth)
{
    std::lock_guard<std::mutex> lock(sessionMutex);
    if (stitchSession) {
        const HVistraStitch h = stitchSession->handle();
        if (!cameraHost()->isStageConnected()) {
            vistra_stitch_pushback(h, pixels, width, height, bitDepth, 0);
        } else if (stageOffsetPending) {
            // One frame per stage move, tagged with the move.
            vistra_stitch_pushbackV2(h, pixels, width, height, bitDepth, 0, stageOffsetX,
                                     stageOffsetY);
            stageOffsetPending = false;
        }
    } else if (edfSession) {
        vistra_edf_pushback(edfSession, pixels, width, height, bitDepth, 0);
    }
}

void KvCamera::onPlatformPosChanged(int offsetX, int offsetY)
{
    std::lock_guard<std::mutex> lock(sessionMutex);
    if (stageOffsetPending || !stitchSession)
        return;
    stageOffsetX = offsetX;
    stageOffsetY = offsetY;
    stageOffsetPending = true;
}

// ---- results and events (GUI thread) ------------------------------------------------

void KvCamera::onShowStitchImage(void *outData, int outW, int outH, int curW, int curH, int posX,
                                 int posY, int quality, float sharpness, int bupdate, int bsize)
{
    if (!outData) {
        stopStitchEdf();
        return;
    }
    auto *view = qobject_cast<KvStitchView *>(cameraHost()->currentView());
    if (view && view->running() && isStitchOrEdfActive())
        view->showStitchProgress(outData, outW, outH, curW, curH, posX, posY, quality, sharpness,
                                 bupdate, bsize);
}

void KvCamera::onDoStitchEvent(int evt)
{
    auto *view = qobject_cast<KvStitchView *>(cameraHost()->activeProcessView());
    {
        std::lock_guard<std::mutex> lock(sessionMutex);
        if (!view || !stitchSession)
            return;
    }
    if (evt == VISTRA_STITCH_BAD_FRAME || evt == VISTRA_STITCH_NO_MEMORY)
        onStitchEdfFailed();
    else if (evt == VISTRA_STITCH_EDGE)
        view->canvas()->setExpandWarning(true);
    else if (evt == VISTRA_STITCH_INSIDE || evt == VISTRA_STITCH_STOPPED)
        view->canvas()->setExpandWarning(false);
}

void KvCamera::onShowEdfImage(int, void *, int stride, int outW, int outH, int)
{
    HVistraEdf edf;
    {
        std::lock_guard<std::mutex> lock(sessionMutex);
        edf = edfSession;
    }
    if (!edf || stride <= 0 || outH <= 0)
        return;
    // The buffer follows the result: never read into beyond its size.
    const size_t need = size_t(stride) * size_t(outH);
    if (!edfBuffer || edfBufferSize < need) {
        std::free(edfBuffer);
        edfBuffer = static_cast<uint8_t *>(std::malloc(need));
        edfBufferSize = edfBuffer ? need : 0;
        if (!edfBuffer) {
            stopStitchEdf();
            return;
        }
    }
    if (vistra_edf_readdata(edf, edfBuffer, stride) != VISTRA_OK)
        return;
    auto *view = qobject_cast<KvEdfView *>(cameraHost()->currentView());
    if (view && view->running())
        view->showEdfImage(edfBuffer, outW, outH);
}

void KvCamera::onDoEdfEvent(int evt)
{
    {
        std::lock_guard<std::mutex> lock(sessionMutex);
        if (!edfSession)
            return;
    }
    if (!qobject_cast<KvEdfView *>(cameraHost()->activeProcessView()))
        return;
    if (evt == VISTRA_EDF_BAD_FRAME || evt == VISTRA_EDF_NO_MEMORY)
        onStitchEdfFailed();
}
