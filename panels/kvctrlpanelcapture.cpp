// The control panel's value slots: exposure and trigger, captured images and
// recording, the live view's overlays, ranges and formats that the camera reports,
// the histogram, correction captures and the device exports.
#include "panels/kvctrlpanel.h"

#include "base/i18n.h"
#include "base/settingshelpers.h"
#include "camera/kvcamera.h"
#include "canvas/files/kvfitswriter.h"
#include "canvas/files/imagefilewriter.h"
#include "canvas/kvcanvasservices.h"
#include "canvas/kvimageview.h"
#include "canvas/kvmeasuremanager.h"
#include "canvas/kvvideoview.h"
#include "panels/addressdialog.h"
#include "panels/camerarows.h"
#include "panels/kvafpanel.h"
#include "panels/kvbbpanel.h"
#include "panels/kvbitdepthpanel.h"
#include "panels/kvblacklevelpanel.h"
#include "panels/kvcapturepanel.h"
#include "panels/kvcorrectionpanel.h"
#include "panels/kvctrlpanelhost.h"
#include "panels/kvexppanel.h"
#include "panels/kvexptimeeditdialog.h"
#include "panels/kvframepanel.h"
#include "panels/kvhistpanel.h"
#include "panels/kvpowerpanel.h"
#include "panels/kvtriggerpanel.h"
#include "panels/kvwbpanel.h"
#include "panels/silentsetters.h"
#include "panels/xy/kvxypanel.h"

#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QSignalBlocker>
#include <QSlider>

#include <algorithm>
#include <cstring>

namespace {

constexpr int triggerExposureLimit = 5000000;

// v shifted by s bits to the left (or right); a shift of 0 or less leaves it, and
// no shift goes beyond 16 bits (the deepest samples a camera gives).
int shifted(int v, int s, bool left)
{
    if (s <= 0)
        return v;
    s = std::min(s, 16);
    return left ? v << s : v >> s;
}

QString progressText(int step, int total)
{
    return QString::asprintf("%u / %u", unsigned(step), unsigned(total));
}

} // namespace

// --- Exposure and trigger ---------------------------------------------------------

// The longest exposure the panels offer: the camera's own maximum where it has
// one (a longer time would only be refused), else 5 s for cameras with triggers.
int KvCtrlPanel::exposureCeiling() const
{
    if (!m_camera)
        return 0;
    const CameraParamBlock &p = m_camera->currentParams;
    if (p[ParamExpTime].valid && p[ParamExpTime].max > 0)
        return int(std::min<int64_t>(p[ParamExpTime].max, INT32_MAX));
    return p[ParamTrigger].valid ? triggerExposureLimit : int(p[ParamExpTime].max);
}

int KvCtrlPanel::roundExposureTime(int time) const
{
    if (!m_camera)
        return time;
    const int type = m_camera->cameraType();
    if (type >= 3 && type <= 6)
        return time;
    const CameraParamBlock &p = m_camera->currentParams;
    const int64_t c = std::max(m_expStep, 1);
    const int64_t lo = p[ParamExpTime].min;
    const int64_t hi = exposureCeiling();
    int64_t d = int64_t(double(time) + double(c) / 2.0);
    d -= d % c;
    if (d < lo)
        d += c;
    if (d > hi)
        d -= c;
    return int(std::max<int64_t>(INT32_MIN, std::min<int64_t>(INT32_MAX, d)));
}

void KvCtrlPanel::exposureRangeText(QString &minText, QString &maxText) const
{
    if (!m_camera)
        return;
    const CameraParamEntry &trigger = m_camera->currentParams[ParamTrigger];
    auto append = [](QString &text, int64_t us) {
        int minutes = 0;
        int seconds = 0;
        int milliseconds = 0;
        int microseconds = 0;
        splitMicroseconds(uint64_t(std::max<int64_t>(us, 0)), minutes, seconds, milliseconds,
                          microseconds);
        if (minutes)
            text += QString::number(minutes) + QLatin1Char('m');
        if (seconds)
            text += QString::number(seconds) + QLatin1Char('s');
        if (milliseconds)
            text += QString::number(milliseconds) + QStringLiteral("ms");
        if (microseconds)
            text += QString::number(microseconds) + i18nText("ids_us");
    };
    append(minText, trigger.min);
    append(maxText, trigger.max);
}

void KvCtrlPanel::onAutoExpStateChanged(int state)
{
    if (!m_camera)
        return;
    const CameraParamBlock &p = m_camera->currentParams;
    const bool on = state != 0;
    m_exp->enableLowLightComp(on && p[ParamExpComp].valid);
    m_exp->enableAETarget(on && p[ParamExpTgt].valid);
    m_exp->enableExpTime(!on && p[ParamExpTime].valid);
    m_exp->enableExpGain(!on && p[ParamExpGain].valid);
    m_capture->setItemEnabled(6, on && p[ParamExpTgt].valid);
    m_capture->setItemEnabled(7, !on && p[ParamExpTime].valid);
    m_capture->setItemEnabled(8, !on && p[ParamExpGain].valid);
    m_power->setContentEnabled(p[ParamHz].valid);
}

// The mains frequency sets the step exposure times are rounded to; the exposure
// in force is rounded to it at once.
void KvCtrlPanel::onExpTimeStepChanged(float milliseconds)
{
    if (!m_camera)
        return;
    const int type = m_camera->cameraType();
    if (type >= 3 && type <= 5)
        return;
    // DC sends 0.001 ms: the step never falls below 1 us.
    m_expStep = std::max(1, int(milliseconds * 1000));
    const int t = roundExposureTime(int(m_camera->currentParams[ParamExpTime].value));
    const int p = m_camera->expTimeToSlider(t);
    m_exp->setExpTime(p, 0, 0);
    m_capture->setExpTimeSlider(p, 0, 0);
    m_camera->onExpTimeValueChanged(t);
}

// While the user drags a slider only the camera follows.
void KvCtrlPanel::onSliderExpTimeChanged(int position)
{
    if (!m_camera)
        return;
    m_camera->onExpTimeValueChanged(roundExposureTime(m_camera->sliderToExpTime(position)));
}

void KvCtrlPanel::onSliderExpTimeReleased()
{
    if (!m_camera)
        return;
    const int t = roundExposureTime(int(m_camera->currentParams[ParamExpTime].value));
    const int p = m_camera->expTimeToSlider(t);
    m_exp->setExpTime(p, 0, 0);
    m_capture->setExpTimeSlider(p, 0, 0);
    m_camera->onExpTimeValueChanged(t);
}

void KvCtrlPanel::onValueExpTimeEdit()
{
    if (!m_camera)
        return;
    const CameraParamBlock &p = m_camera->currentParams;
    const int type = m_camera->cameraType();
    KvExpTimeEditDialog dialog(int(p[ParamExpTime].value), int(p[ParamExpTime].min),
                               exposureCeiling(), type >= 4 && type <= 6, this);
    dialog.setObjectName(QStringLiteral("expTimeEditDialog"));
    // The camera may close while the dialog runs.
    QPointer<KvCamera> camera = m_camera;
    if (dialog.exec() != QDialog::Accepted || !camera || camera != m_camera)
        return;
    const int t = roundExposureTime(dialog.time());
    const int position = m_camera->expTimeToSlider(t);
    m_exp->setExpTime(position, 0, 0);
    m_capture->setExpTimeSlider(position, 0, 0);
    m_camera->onExpTimeValueChanged(t);
}

// Runs beside the camera's own defaults slot, which resets the camera's values.
void KvCtrlPanel::onExpDftClicked(bool)
{
    if (!m_camera)
        return;
    const CameraParamBlock &d = m_camera->defaultParams;
    m_exp->setAETarget(int(d[ParamExpTgt].value), 0, 0);
    if (!m_exp->isAutoExp()) {
        const int t = roundExposureTime(int(d[ParamExpTime].value));
        m_exp->setExpTime(m_camera->expTimeToSlider(t), 0, 0);
        m_camera->onExpTimeValueChanged(t);
        m_exp->setExpGain(int(d[ParamExpGain].value), 0, 0);
    }
    m_exp->repaint();
}

// A trigger command, checked against the trigger exposure limits; a stop always
// goes through.
void KvCtrlPanel::onTrigger(eTriggerType type)
{
    if (!m_camera || !m_camera->currentParams[ParamTrigger].valid)
        return;
    const CameraParamBlock &p = m_camera->currentParams;
    const CameraParamEntry &trigger = p[ParamTrigger];
    if (trigger.value == 0)
        return;
    const bool inRange = trigger.value >= trigger.min && trigger.value <= trigger.max;
    if (type == TriggerStop) {
        m_capture->setItemEnabled(1, true);
        m_capture->setItemEnabled(3, true);
        m_capture->setItemEnabled(8, p[ParamExpGain].valid);
        m_capture->setTriggerControlsEnabled(true, &p);
        emit eventTrigger(TriggerStop);
        return;
    }
    if (!inRange) {
        reportWarning(WarningExposureRange);
        m_trigger->stopTrigger();
        return;
    }
    if (type == TriggerSingle || type == TriggerSequence || type == TriggerLoop) {
        m_capture->setItemEnabled(1, false);
        m_capture->setItemEnabled(3, false);
        m_capture->setItemEnabled(8, false);
        m_capture->setTriggerControlsEnabled(false, &p);
        m_capture->setItemEnabled(type == TriggerSingle     ? 11
                                  : type == TriggerSequence ? 13
                                                            : 12,
                                  true);
    }
    emit eventTrigger(type);
}

void KvCtrlPanel::onCaptureModeChanged(bool videoMode)
{
    for (KvPanel *p : std::initializer_list<KvPanel *>{m_dfc, m_ffc, m_fpnc})
        p->setContentEnabled(videoMode);
    auto *view = qobject_cast<KvVideoView *>(currentVideoView());
    if (!view)
        return;
    if (videoMode) {
        view->setAuxRectVisible(AuxRectAutoExposure,
                                !m_capture->isAutoExposure() || m_capture->hideStatus());
        m_power->setContentEnabled(m_camera && m_camera->currentParams[ParamHz].valid);
    } else {
        view->setAuxRectVisible(AuxRectAutoExposure, true);
        m_power->setContentEnabled(false);
    }
}

// Timed capture driven by the OEM capture panel.
void KvCtrlPanel::onStartCapture(bool start)
{
    if (!m_camera)
        return;
    if (start)
        m_exp->setAutoExp(false);
    m_host->setPanelTimedCapture(start);
    const int lead = m_capture->lightCompensation();
    m_camera->setLightOn(!(start && lead > 0));
    m_camera->setAutoCapture(start);
}

void KvCtrlPanel::applyIoControl(const TriggerIoOptions &options)
{
    if (m_camera)
        m_camera->applyIoControl(options);
}

void KvCtrlPanel::resetIoCounter()
{
    if (m_camera)
        m_camera->resetIoCounter();
}

// --- Captured images and recording --------------------------------------------------

// A snapshot goes into a new image view, with the live view's measurements when it
// was taken at the live resolution, else with the resolution scaled to its size.
void KvCtrlPanel::onImageCaptured(QImage image)
{
    if (!m_camera)
        return;
    KvImageView *view = m_host->newImageView();
    if (!view)
        return;
    double resolution = m_host->currentCalibration().resolution;
    QList<KvShape *> shapes;
    QString watermark;
    if (KvView *live = m_host->firstVideoView()) {
        const CameraParamBlock &p = m_camera->currentParams;
        if (p[ParamResPre].value == p[ParamResSnap].value) {
            if (KvMeasureManager *manager = live->measureManager())
                shapes = manager->cloneShapes();
        } else {
            const double pre = m_camera->resolutionRatio(int(p[ParamResPre].value));
            const double snap = m_camera->resolutionRatio(int(p[ParamResSnap].value));
            if (pre > 0.0)
                resolution = resolution * snap / pre;
        }
        watermark = live->watermark();
    }
    if (!m_host->addViewTab(view, QString(), image.width(), image.height(), resolution, false,
                            int(image.format()))) {
        qDeleteAll(shapes);
        delete view;
        return;
    }
    if (KvMeasureManager *manager = view->measureManager())
        manager->setShapes(shapes);
    else
        qDeleteAll(shapes);
    view->setWatermark(watermark);
    view->setImage(image);
}

// One timed capture to the next file; a null image ends a running series.
void KvCtrlPanel::onImageAutoCaptured(QImage image)
{
    if (image.isNull()) {
        m_autoCaptureFailTold = false;
        if (m_camera && m_camera->timedCaptureOn) {
            m_capture->setAutoCaptureRunning(false);
            emit autoCaptureFinished();
        }
        return;
    }
    const QString path = m_host->nextAutoCaptureFile();
    if (path.isEmpty())
        return;
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    bool written;
    if (dot >= 0 && path.mid(dot + 1) == QLatin1String("fits")) {
        written = saveFitsImage(path, image);
    } else {
        if (KvView *view = currentVideoView()) {
            const KvCanvasServices &services = KvCanvasServices::instance();
            if (services.burnWatermark)
                services.burnWatermark(view->watermark(), image);
        }
        // Written as every still is: whole or not at all, the calibration in the
        // file's standard resolution fields.
        const auto &resolution = KvCanvasServices::instance().currentResolution;
        written = ImageFileWriter::save(path, image, resolution ? resolution() : 0.0);
    }
    // The series goes on; the user hears of the first image that could not be
    // written, and again only after one was.
    if (!written && !m_autoCaptureFailTold)
        m_host->reportSaveFailed(path);
    m_autoCaptureFailTold = !written;
}

// The quick-save action: a snapshot of the camera, or while a stitching or
// depth-of-field process runs, the live view as it is.
void KvCtrlPanel::onQuickSaveImage()
{
    if (!m_camera)
        return;
    if (!m_camera->isStitchOrEdfActive()) {
        m_camera->snap(1);
        return;
    }
    if (KvView *view = currentVideoView())
        m_host->showStatusMessage(view->saveImage(true, m_host->measureWithLayer()));
}

void KvCtrlPanel::onStartedRecVideo(int flag)
{
    if (flag != 0) {
        reportError(ErrorRecordStart);
        return;
    }
    m_capture->setRecording(true);
    m_capture->previewCombo()->setEnabled(false);
    m_frame->setContentEnabled(false);
}

// The recording stopped (the user, a size change, a full disk or a device
// error): the panel is idle at once, and the status bar says that the file is
// being finished until it is.
void KvCtrlPanel::onRecordingFinishing(QString)
{
    if (m_camera && m_camera->isRecording())
        return; // a new recording began meanwhile
    m_capture->setRecording(false);
    m_capture->previewCombo()->setEnabled(true);
    m_frame->setContentEnabled(true);
    if (m_camera)
        emit notifyRecordInfo(m_camera->recordInfoText());
}

// The recording's file is complete.
void KvCtrlPanel::onStopedRecVideo(int flag, QString info)
{
    onRecordingFinishing(info);
    if (flag != 0) {
        // The disk filled up: what was recorded is kept, and the message says where.
        const QString text = i18nFormat("ids_recorddiskfull", {info});
        if (m_eventDepth == 0)
            emit errorTextOccured(text);
        else
            QMetaObject::invokeMethod(
                this, [this, text] { emit errorTextOccured(text); }, Qt::QueuedConnection);
    } else {
        emit saveDone(info);
    }
}

// --- View overlays ------------------------------------------------------------------

// The camera's region rectangles on the live view, each shown only while the panel
// that uses it is expanded and the rectangle applies.
void KvCtrlPanel::onAuxRectChanged()
{
    if (!m_camera)
        return;
    QRect blackBalance;
    QRect autoExposure;
    QRect whiteBalance;
    m_camera->getAuxRects(&blackBalance, &autoExposure, &whiteBalance);
    const QRect autoFocus = m_camera->afRect();
    auto *view = qobject_cast<KvVideoView *>(m_host->firstVideoView());
    if (!view)
        return;
    view->setAuxRect(AuxRectAutoExposure, autoExposure);
    view->setAuxRect(AuxRectWhiteBalance, whiteBalance);
    view->setAuxRect(AuxRectBlackBalance, blackBalance);
    view->setAuxRect(AuxRectAutoFocus, autoFocus);
    const bool aeHidden =
        m_triggerSupported
            ? m_capture->hideStatus() || m_capture->isTriggerMode() || !m_capture->isAutoExposure()
            : !m_camera->hasAeRoi() || m_exp->hideStatus() || !m_exp->isAutoExp();
    view->setAuxRectVisible(AuxRectAutoExposure, aeHidden);
    view->setAuxRectVisible(AuxRectWhiteBalance,
                            !(m_camera->hasWhiteBalance() && m_camera->hasWbRoi() &&
                              !m_wb->hideStatus() && m_wb->isWBRectActive()));
    view->setAuxRectVisible(AuxRectBlackBalance, m_bb->hideStatus());
    view->setAuxRectVisible(AuxRectAutoFocus, !(m_af->isAutoMode() && !m_af->hideStatus()));
    showInspectionRects();
}

// The camera flips the picture; the live view's measurements follow, once per click.
void KvCtrlPanel::onHFlipClicked(bool)
{
    if (KvView *view = currentVideoView())
        if (KvMeasureManager *manager = view->measureManager())
            manager->flipShapesHorizontal();
}

void KvCtrlPanel::onVFlipClicked(bool)
{
    if (KvView *view = currentVideoView())
        if (KvMeasureManager *manager = view->measureManager())
            manager->flipShapesVertical();
}

void KvCtrlPanel::onShowWatermark(const QString &text)
{
    if (KvView *view = currentVideoView())
        view->setWatermark(text);
}

void KvCtrlPanel::onafFeedback(int value)
{
    static const char *const keys[] = {nullptr,         "ids_affocused", "ids_affocusing",
                                       "ids_afdefocus", "ids_up",        "ids_down"};
    if (value < 0 || value > 5)
        return;
    static const QStringList texts = [] {
        QStringList t;
        for (const char *key : keys)
            t << (key ? i18nText(key) : QString());
        return t;
    }();
    if (auto *view = qobject_cast<KvVideoView *>(m_host->firstVideoView()))
        view->setAuxRectText(AuxRectAutoFocus, texts.at(value));
}

// The mouse wheel on a view steps the zoom in the inspection edition.
void KvCtrlPanel::onValueWheel(int delta)
{
    if (m_savePanel && !m_af->hideStatus())
        m_af->stepZoom(delta);
}

void KvCtrlPanel::onProcess(int mode)
{
    if (!m_camera)
        return;
    if (mode == AdvStitch || mode == AdvEdf)
        m_camera->toggleStitchEdf(mode);
    // AdvAi clicks the AI panel's button once that panel is built.
}

// A stage move in motor steps, as an offset in image pixels (1.25 um a step).
void KvCtrlPanel::onMovePlatform(int, int offsetX, int offsetY)
{
    const double perMicrometre = m_host->currentCalibration().resolution / 1000000.0;
    emit platformPosChanged(int(offsetX * 1.25 * perMicrometre),
                            int(offsetY * 1.25 * perMicrometre));
}

void KvCtrlPanel::onInitFinished(bool ok)
{
    if (!m_xyPanel)
        return;
    m_xyPanel->setControlsEnabled(ok);
    m_xyPanel->setVisible(ok);
}

// --- Ranges and formats the camera reports ------------------------------------------

void KvCtrlPanel::UpdateBlackBalanceRange(int bitdepth, int mode, bool pixelFormatDriven)
{
    // The bit depth of the previous pixel-format driven update.
    static int lastBitDepth = 8;
    int values[4] = {m_bb->bbGrayValue(), m_bb->bbRedValue(), m_bb->bbGreenValue(),
                     m_bb->bbBlueValue()};
    const int bits = std::max(8, std::min(16, mode > 0 ? bitdepth : 8));
    {
        const QSignalBlocker blocker(m_bb);
        const int top = (1 << bits) - 1;
        m_bb->setBBGrayRange(0, top);
        m_bb->setBBRedRange(0, top);
        m_bb->setBBBlueRange(0, top);
        m_bb->setBBGreenRange(0, top);
    }
    bool set = true;
    if (pixelFormatDriven) {
        set = bitdepth != lastBitDepth;
        for (int &v : values)
            v = bitdepth > lastBitDepth ? shifted(v, bitdepth - lastBitDepth, true)
                                        : shifted(v, lastBitDepth - bitdepth, false);
        lastBitDepth = bitdepth;
    } else {
        for (int &v : values)
            v = shifted(v, bitdepth - 8, mode != 0);
    }
    if (!set)
        return;
    m_bb->setBBGrayValue(values[0]);
    m_bb->setBBRedValue(values[1]);
    m_bb->setBBGreenValue(values[2]);
    m_bb->setBBBlueValue(values[3]);
}

void KvCtrlPanel::UpdateBlackLevelRange(int bitdepth, int mode, bool)
{
    QSlider *slider = m_blackLevel->slider();
    const int v = slider->value();
    const int s = bitdepth - 8;
    int maximum = -1;
    switch (mode <= 0 ? 0 : s) {
    case 0:
        maximum = 31;
        break;
    case 2:
        maximum = 124;
        break;
    case 3:
        maximum = 248;
        break;
    case 4:
        maximum = 496;
        break;
    case 6:
        maximum = 1984;
        break;
    case 8:
        maximum = 7936;
        break;
    default:
        break;
    }
    if (maximum > 0) {
        slider->setRange(0, maximum);
        m_blackLevel->maximumLabel()->setText(QString::number(maximum));
    }
    slider->setValue(shifted(v, s, mode != 0));
}

// Only the trigger capture panel has a format list; the others ignore it.
void KvCtrlPanel::UpdateFormatContent(int, int mode, bool)
{
    m_capture->clearFormats();
    m_capture->addFormat(QStringLiteral("RGB24"));
    if (mode != 0) {
        m_capture->addFormat(QStringLiteral("RGB48"));
        m_capture->setFormatIndex(1);
    } else {
        m_capture->setFormatIndex(0);
    }
}

// The precise frame rate in tenths of frames per second.
void KvCtrlPanel::UpdateFrameRange(int min, int max, int current)
{
    QSlider *slider = m_frame->preciseSlider();
    slider->setRange(min, max);
    slider->setTickInterval(1);
    for (QMetaObject::Connection link :
         {connect(slider, &QSlider::valueChanged, this, &KvCtrlPanel::OnPFRValueChange,
                  Qt::UniqueConnection),
          m_camera ? connect(slider, &QSlider::valueChanged, m_camera, &KvCamera::onPFRValueChange,
                             Qt::UniqueConnection)
                   : QMetaObject::Connection()})
        if (link)
            m_sessionLinks << link;
    slider->setValue(std::min(current, max));
    m_frame->frameRateRangeLabel()->setText(
        QStringLiteral("[%1,%2]").arg(min / 10.0, 0, 'f', 1).arg(max / 10.0, 0, 'f', 1));
}

void KvCtrlPanel::OnPFRValueChange(int value)
{
    m_frame->frameRateValueLabel()->setText(QString::number(value / 10.0, 'g', 6));
}

void KvCtrlPanel::UpdatePixelFormatList(const char *name)
{
    // Silent: the first name would otherwise select itself and reach the camera.
    appendSilently(m_bitdepth->pixelFormatCombo(), QString::fromUtf8(name));
}

void KvCtrlPanel::OnsetPrePixelFormat(int index)
{
    QComboBox *combo = m_bitdepth->pixelFormatCombo();
    combo->setCurrentIndex(index);
    if (!m_camera)
        return;
    const QMetaObject::Connection link =
        connect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), m_camera,
                &KvCamera::onSetPixelFormat, Qt::UniqueConnection);
    if (link)
        m_pixelFormatLink = link;
}

void KvCtrlPanel::onBlackBlanceValueChanged(int value)
{
    m_blackLevel->valueLabel()->setText(QString::number(value));
}

// The camera's one-push black balance: shown without going back to the camera.
void KvCtrlPanel::onSetBlackBalanceValue(unsigned short *values)
{
    const QSignalBlocker blocker(m_bb);
    if (m_bbGray) {
        m_bb->setBBGrayValue(values[0]);
    } else {
        m_bb->setBBRedValue(values[0]);
        m_bb->setBBGreenValue(values[1]);
        m_bb->setBBBlueValue(values[2]);
    }
}

// The zeros reach the camera through the panel's signals.
void KvCtrlPanel::onDefBlackBalance(bool)
{
    if (m_bbGray) {
        m_bb->setBBGrayValue(0);
    } else {
        m_bb->setBBRedValue(0);
        m_bb->setBBGreenValue(0);
        m_bb->setBBBlueValue(0);
    }
}

// --- Histogram --------------------------------------------------------------------

void KvCtrlPanel::histogramCallback(const uint32_t *a1, const uint32_t *a2, const uint32_t *a3,
                                    const uint32_t *a4, void *context)
{
    // The histogram panel copies the bins here and takes them on the GUI thread, and
    // drops them while it is not showing.
    auto *panel = static_cast<KvCtrlPanel *>(context);
    if (panel && a1 && a2 && a3 && a4)
        panel->m_hist->postHistData(a4, a3, a2, a1);
}

void KvCtrlPanel::onLevelChanged(ushort *low, ushort *high)
{
    m_hist->setLevels(low, high);
}

void KvCtrlPanel::onHistPanelHideStatusChanged(int code)
{
    if (!m_camera || code != 9)
        return;
    const bool off = m_hist->hideStatus() && (!m_hist->isCompact() || m_hist->isHidden());
    if (off)
        m_camera->setHistogramCallback(nullptr, nullptr);
    else
        m_camera->setHistogramCallback(&KvCtrlPanel::histogramCallback, this);
}

// --- Corrections ------------------------------------------------------------------

void KvCtrlPanel::onDfcCaptureClicked()
{
    if (!m_camera)
        return;
    if (m_camera->startDarkFieldCapture(m_dfc->quantity()))
        m_dfc->setCaptureText(i18nText("ids_stop"));
}

void KvCtrlPanel::onDfcCaptureCallback(int step, int total)
{
    if (!m_camera)
        return;
    if (total != 0) {
        m_dfc->setStatusText(progressText(step, total));
        return;
    }
    m_dfc->setStatusText(QStringLiteral(" "));
    m_dfc->setCaptureText(i18nText("ids_capture"));
    m_dfc->setCorrectionAvailable(m_camera->hasDarkFrame());
}

void KvCtrlPanel::onDfcEnabled(bool status)
{
    if (m_camera)
        m_camera->setDarkFieldEnabled(status);
}

void KvCtrlPanel::onFfcCapture(int step, int total)
{
    if (total <= 0) {
        m_ffc->setCorrectionAvailable(true);
        m_ffc->setStatusText(QString());
    } else {
        m_ffc->setStatusText(progressText(step, total));
    }
}

void KvCtrlPanel::onFpncCapture(int step, int total)
{
    if (total <= 0) {
        m_fpnc->setCorrectionAvailable(true);
        m_fpnc->setStatusText(QString());
    } else {
        m_fpnc->setStatusText(progressText(step, total));
    }
}

// --- Exports of the open camera-library camera -----------------------------------

void KvCtrlPanel::onRightClicked(const QPoint &pos, const KVCamList &item)
{
    if (!m_camera || item.kind != CameraKindKelvo || item.index < 0 ||
        size_t(item.index) >= m_devices.size())
        return;
    const SdkDeviceRecord &row = m_devices[size_t(item.index)];
    if (deviceText(row.displayName) != deviceText(m_openRecord.displayName) ||
        deviceText(row.id) != deviceText(m_openRecord.id))
        return;
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("cameraMenu"));
    connect(menu.addAction(i18nText("ids_exsf")), &QAction::triggered, this,
            &KvCtrlPanel::exportCameraConfig);
    QMenu *dfc = menu.addMenu(i18nText("ids_exse"));
    connect(dfc->addAction(i18nText("ids_exsa")), &QAction::triggered, this,
            &KvCtrlPanel::exportDfcToAddress);
    connect(dfc->addAction(i18nText("ids_exs0")), &QAction::triggered, this,
            &KvCtrlPanel::exportDfcToDefault);
    menu.exec(pos);
}

QString KvCtrlPanel::configExportFileName(const QString &name, const QString &filter)
{
    for (const QString &suffix : {QStringLiteral(".ini"), QStringLiteral(".json")})
        if (filter.contains(QLatin1Char('*') + suffix))
            return name.endsWith(suffix, Qt::CaseInsensitive) ? name : name + suffix;
    return name;
}

void KvCtrlPanel::exportCameraConfig()
{
    if (!m_camera)
        return;
    const QString filter = QStringLiteral("INI (*.ini);;JSON (*.json);;") +
                           i18nText("ids_allfiles") + QStringLiteral(" (*)");
    QString chosen;
    const QString name = QFileDialog::getSaveFileName(this, i18nText("IDD_PROMTSAVE.tl"), QString(),
                                                      filter, &chosen);
    if (name.isEmpty() || !m_camera)
        return;
    m_camera->exportConfig(configExportFileName(name, chosen).toUtf8().constData());
}

static void showDfcExportFailure(QWidget *parent)
{
    QMessageBox box(QMessageBox::Critical, i18nText("ids_error"), i18nText("ids_dfcexportfail"),
                    QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("dfcExportFailure"));
    box.exec();
}

void KvCtrlPanel::exportDfcToAddress()
{
    if (!m_camera)
        return;
    AddressDialog dialog(this);
    if (dialog.exec() != QDialog::Accepted || !m_camera)
        return;
    const QString target = QStringLiteral("0x%1").arg(dialog.address(), 8, 16, QLatin1Char('0'));
    if (m_camera->exportConfig(target.toUtf8().constData()) < 0)
        showDfcExportFailure(this);
}

void KvCtrlPanel::exportDfcToDefault()
{
    if (m_camera && m_camera->exportConfig("*") < 0)
        showDfcExportFailure(this);
}
