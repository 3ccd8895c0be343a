// The open camera's events (sendEvent) to the panel setters that show them. A setter
// given (value, 0, 0) moves its control without changing the control's range.
#include "panels/kvctrlpanel.h"

#include "base/i18n.h"
#include "camera/kvcamera.h"
#include "canvas/kvmeasuremanager.h"
#include "canvas/kvvideoview.h"
#include "panels/kvafpanel.h"
#include "panels/kvbpspanel.h"
#include "panels/kvcapturepanel.h"
#include "panels/kvcolorpanel.h"
#include "panels/kvcorrectionpanel.h"
#include "panels/kvctrlpanelhost.h"
#include "panels/kvexppanel.h"
#include "panels/kvhistpanel.h"
#include "panels/kvmiscpanel.h"
#include "panels/kvpowerpanel.h"
#include "panels/kvsamplepanel.h"
#include "panels/kvsharppanel.h"
#include "panels/kvtimerdialog.h"
#include "panels/kvwbpanel.h"

#include <QPointer>
#include <QTimer>

namespace {

using Effect = void (*)(KvCtrlPanel &panel, int value);

void resetCorrection(KvCorrectionPanel *panel)
{
    panel->setCorrectionChecked(false);
    panel->setCorrectionAvailable(false);
}

} // namespace

void KvCtrlPanel::handleEvent(eEvent event, int value)
{
    // One effect per code; codes without one (10, 13, 39) and codes above 44 do
    // nothing. The lambdas are members' friends: they reach the panels directly.
    static const Effect effects[] = {
        /* 0 */ [](KvCtrlPanel &p, int v) { p.onCameraError(v); },
        /* 1 */ [](KvCtrlPanel &p, int v) { p.reportWarning(eWarnings(v)); },
        /* 2 */ [](KvCtrlPanel &p, int) { resetCorrection(p.m_dfc); },
        /* 3 */ [](KvCtrlPanel &p, int) { resetCorrection(p.m_ffc); },
        /* 4 */ [](KvCtrlPanel &p, int) { resetCorrection(p.m_fpnc); },
        /* 5 */
        [](KvCtrlPanel &p, int v) {
            p.m_exp->setAutoExp(v != 0);
            p.m_capture->setAutoExposure(v != 0);
        },
        /* 6 */
        [](KvCtrlPanel &p, int v) {
            p.m_exp->setAETarget(v, 0, 0);
            p.m_capture->setExpTarget(v, 0, 0);
        },
        /* 7 */ [](KvCtrlPanel &p, int v) { p.m_exp->setLowLightComp(v != 0); },
        /* 8 */ [](KvCtrlPanel &p, int v) { p.onExposureTimeText(v); },
        /* 9 */
        [](KvCtrlPanel &p, int v) {
            p.m_exp->setExpGainText(v);
            p.m_capture->setGainText(v);
        },
        /* 10 */ nullptr,
        /* 11 */
        [](KvCtrlPanel &p, int v) {
            p.m_exp->setExpGain(v, 0, 0);
            p.m_exp->setExpGainText(v);
            p.m_capture->setGain(v, 0, 0);
            p.m_capture->setGainText(v);
        },
        /* 12 */ [](KvCtrlPanel &p, int v) { p.onExposureTime(v); },
        /* 13 */ nullptr,
        /* 14 */ [](KvCtrlPanel &p, int v) { p.m_wb->setAutoWB(v); },
        /* 15 */ [](KvCtrlPanel &p, int v) { p.onWhiteBalanceMode(v); },
        /* 16 */ [](KvCtrlPanel &p, int v) { p.m_wb->setWBTint(v, 0, 0); },
        /* 17 */ [](KvCtrlPanel &p, int v) { p.m_wb->setWBTemp(v, 0, 0); },
        /* 18 */ [](KvCtrlPanel &p, int v) { p.m_wb->setWBRed(v, 0, 0); },
        /* 19 */ [](KvCtrlPanel &p, int v) { p.m_wb->setWBGreen(v, 0, 0); },
        /* 20 */ [](KvCtrlPanel &p, int v) { p.m_wb->setWBBlue(v, 0, 0); },
        /* 21 */ [](KvCtrlPanel &p, int v) { p.m_color->setHue(v, 0, 0); },
        /* 22 */ [](KvCtrlPanel &p, int v) { p.m_color->setSaturation(v, 0, 0); },
        /* 23 */ [](KvCtrlPanel &p, int v) { p.m_color->setGamma(v, 0, 0); },
        /* 24 */ [](KvCtrlPanel &p, int v) { p.m_color->setContrast(v, 0, 0); },
        /* 25 */ [](KvCtrlPanel &p, int v) { p.m_color->setBrightness(v, 0, 0); },
        /* 26 */ [](KvCtrlPanel &p, int v) { p.m_hist->setColorMode(v); },
        /* 27 */ [](KvCtrlPanel &p, int v) { p.m_hist->setHistChannel(v); },
        /* 28 */ [](KvCtrlPanel &p, int) { p.onStreamStarted(); },
        /* 29 */ [](KvCtrlPanel &p, int v) { p.m_power->setLightFrequency(v, true); },
        /* 30 */ [](KvCtrlPanel &p, int v) { p.m_sample->setSampling(v, true); },
        /* 31 */
        [](KvCtrlPanel &p, int v) {
            p.m_sharp->setSharp(v, 0, 0);
            p.m_misc->setSharpness(v, 0, 0);
        },
        /* 32 */ [](KvCtrlPanel &p, int v) { p.m_misc->setDenoise(v, 0, 0); },
        /* 33 */ [](KvCtrlPanel &p, int v) { p.m_misc->setDebayer(v, false); },
        /* 34 */ [](KvCtrlPanel &p, int v) { p.m_misc->setToneMapping(v, false); },
        /* 35 */ [](KvCtrlPanel &p, int v) { p.m_misc->setShutter(v); },
        /* 36 */ [](KvCtrlPanel &p, int) { p.m_capture->stopTrigger(); },
        /* 37 */ [](KvCtrlPanel &p, int v) { p.onPanelRefresh(v); },
        /* 38 */ [](KvCtrlPanel &p, int v) { p.onWaitDialog(v); },
        /* 39 */ nullptr,
        /* 40 */ [](KvCtrlPanel &p, int v) { p.onAfMode(v); },
        /* 41 */ [](KvCtrlPanel &p, int v) { p.m_af->setFocusPosition(v, 0, 0, 0, 0); },
        /* 42 */ [](KvCtrlPanel &p, int v) { p.m_af->setZoom(v, 0, 0); },
        /* 43 */ [](KvCtrlPanel &p, int v) { p.m_bps->setBitRate(v, 0, 0); },
        /* 44 */ [](KvCtrlPanel &p, int v) { p.m_light->setLightLevel(v, 0, 0); },
    };
    static_assert(sizeof(effects) / sizeof(effects[0]) == EventLightSource + 1,
                  "one entry per event code");
    const unsigned code = unsigned(event);
    if (code > unsigned(EventLightSource) || !effects[code])
        return;
    ++m_eventDepth;
    effects[code](*this, value);
    --m_eventDepth;
}

// Camera-library cameras keep running after an error and only report it. A device
// error of a camera that has left the bus is its removal: reported as that, once.
void KvCtrlPanel::onCameraError(int value)
{
    if (m_camera && value == ErrorDevice && openCameraVanished()) {
        removeVanishedCamera();
        return;
    }
    if (m_camera && m_camera->cameraType() != CameraKindKelvo) {
        // Its tab goes with it: no picture stays that no longer comes, and the row
        // opens the camera again at once.
        const QPointer<KvVideoView> view = m_cameraView.data();
        closeCamera();
        closeStaleView(view);
    } else if (m_camera && value == ErrorDevice) {
        markCameraStopped();
    }
    reportError(eErrors(value));
}

// A camera-library camera stays open after its device error, but its picture
// stopped: its tab says so, and a click on its row opens it again.
void KvCtrlPanel::markCameraStopped()
{
    m_cameraStopped = true;
    if (m_cameraView)
        m_host->markVideoViewStopped(m_cameraView, i18nText("ids_camerastopped"));
}

// The tab of a camera that closed, closed as the user would; the closing reaches
// no camera opened since.
void KvCtrlPanel::closeStaleView(const QPointer<KvVideoView> &view)
{
    auto close = [this, view] {
        if (!view)
            return;
        m_closingStaleView = true;
        m_host->closeVideoView(view);
        m_closingStaleView = false;
    };
    if (m_eventDepth == 0)
        close();
    else
        QMetaObject::invokeMethod(this, close, Qt::QueuedConnection);
}

void KvCtrlPanel::removeVanishedCamera()
{
    if (!m_camera)
        return;
    auto remove = [this] {
        if (!m_camera)
            return;
        // Closing the view closes the camera; the camera's row can be opened again
        // once it is back.
        if (!m_host->closeVideoView(m_cameraView))
            closeCamera();
        emit errorOccured(ErrorCameraRemoved);
    };
    if (m_eventDepth == 0)
        remove();
    else
        QMetaObject::invokeMethod(this, remove, Qt::QueuedConnection);
}

// The shell shows errors and warnings in a modal message; inside a camera's call
// the message waits until that call returned, so that the camera is never
// re-entered (nor deleted) from the message's event loop.
void KvCtrlPanel::reportError(eErrors error)
{
    if (m_eventDepth == 0) {
        emit errorOccured(error);
        return;
    }
    QMetaObject::invokeMethod(
        this, [this, error] { emit errorOccured(error); }, Qt::QueuedConnection);
}

void KvCtrlPanel::reportWarning(eWarnings warning)
{
    if (m_eventDepth == 0) {
        emit warnOccured(warning);
        return;
    }
    QMetaObject::invokeMethod(
        this, [this, warning] { emit warnOccured(warning); }, Qt::QueuedConnection);
}

// Events 8 and 12 share the last exposure time shown: a repeat changes nothing.
void KvCtrlPanel::onExposureTimeText(int value)
{
    if (value == m_lastExpTime)
        return;
    m_lastExpTime = value;
    m_exp->setExpTimeText(value);
    m_capture->setExpTimeText(qulonglong(uint32_t(value)));
}

void KvCtrlPanel::onExposureTime(int value)
{
    if (!m_camera)
        return;
    const int t = roundExposureTime(value);
    if (t == m_lastExpTime)
        return;
    m_lastExpTime = t;
    const int p = m_camera->expTimeToSlider(t);
    m_exp->setExpTime(p, 0, 0);
    m_exp->setExpTimeText(t);
    m_capture->setExpTimeSlider(p, 0, 0);
    m_capture->setExpTimeText(qulonglong(uint32_t(t)));
}

// 0 manual: red, blue and defaults on, one-push off; 1 global: all off; 2 region:
// one-push on, the rest off.
void KvCtrlPanel::onWhiteBalanceMode(int value)
{
    if (value < 0 || value > 2)
        return;
    const bool manual = value == 0;
    m_wb->enableWBBlue(manual);
    m_wb->enableWBRed(manual);
    m_wb->enableWBDefault(manual);
    m_wb->enableWBOnePush(value == 2);
    if (value == 1)
        m_wb->enableWBButtons(false);
}

// Streaming restarted, perhaps at another frame size: the resolution combos follow
// the camera, the histogram is asked for again, and the live view starts over at
// the camera's size.
void KvCtrlPanel::onStreamStarted()
{
    if (!m_camera)
        return;
    const CameraParamBlock &p = m_camera->currentParams;
    if (!m_camera->resolutionCountsEqual)
        m_capture->setSnapResIndex(int(p[ParamResSnap].value), true);
    m_capture->setPreviewResIndex(int(p[ParamResPre].value), true);
    if (!m_hist->hideStatus())
        m_camera->setHistogramCallback(&KvCtrlPanel::histogramCallback, this);
    KvView *view = currentVideoView();
    if (!view)
        return;
    if (KvMeasureManager *manager = view->measureManager())
        manager->clearShapesAndHistory();
    view->initCanvas(m_camera->frameHeader.biWidth, m_camera->frameHeader.biHeight,
                     QImage::Format_RGB888);
    view->fitWindow();
    m_host->updateStatusItems();
    onAuxRectChanged();
}

void KvCtrlPanel::onPanelRefresh(int value)
{
    QWidget *const panels[] = {m_capture, m_exp, m_wb, m_color, m_misc};
    if (value >= 0 && value < int(sizeof(panels) / sizeof(panels[0])))
        panels[value]->repaint();
}

// The dialog runs once the camera's call has returned: its event loop must not run
// inside the camera's emission, where closing the camera would delete it under
// its own feet.
void KvCtrlPanel::onWaitDialog(int seconds)
{
    QTimer::singleShot(0, this, [seconds] {
        KvTimerDialog dialog(nullptr);
        dialog.start(seconds);
        dialog.exec();
    });
}

// The auto-focus rectangle shows in auto mode (1) only.
void KvCtrlPanel::onAfMode(int value)
{
    m_af->setAfMode(value);
    if (auto *view = qobject_cast<KvVideoView *>(currentVideoView()))
        view->setAuxRectVisible(AuxRectAutoFocus, value != 1);
}

KvView *KvCtrlPanel::currentVideoView() const
{
    KvView *view = m_host->currentView();
    return view && view->viewType() == ViewVideo ? view : nullptr;
}
