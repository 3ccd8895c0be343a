/*
 * Gives a camera its base behaviour: operations and slots that do nothing by default, and shared
 * machinery for timed capture, the exposure slider, the dark field and frame output. Frames reach
 * the host's view through the show functions, while emitCapturedImage, saveSnapFrame and
 * saveRoiImage act once per request, each by taking a pending flag. Where no size or format is
 * passed in, it comes from frameHeader, which must then match the held frame. Timed capture
 * creates its timers as it goes, and stopAutoCaptureTimers deletes them and leaves null pointers
 * that the next start relies on.
 */
#include "camera/kvcamera.h"

#include "base/i18n.h"
#include "base/sdkbinding.h"
#include "camera/framehelpers.h"
#include "camera/kvcamerahost.h"
#include "camera/kvdfc.h"
#include "canvas/files/kvfitswriter.h"

#include <QMutexLocker>
#include <QTimer>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

namespace {

constexpr int viewVideo = 0;
constexpr int viewImage = 1;

// Seconds, truncated to whole milliseconds, never negative (the toolkit refuses
// negative intervals, which would silently drop a timer).
int secondsToMs(double seconds)
{
    const double ms = std::trunc(seconds * 1000.0);
    // Written as a negated test so that NaN, for which ms > 0.0 is false, also ends up as 0.
    if (!(ms > 0.0))
        return 0;
    // Converting a double beyond the int range is undefined, so the cap, about 24.8 days, is
    // applied first.
    return ms > double(INT32_MAX) ? INT32_MAX : int(ms);
}

} // namespace

KvCamera::KvCamera()
{
    std::memset(&frameHeader, 0, sizeof(frameHeader));
    frameHeader.biSize = sizeof(BITMAPINFOHEADER);
    frameHeader.biPlanes = 1;
    frameHeader.biBitCount = 24;
    qRegisterMetaType<eEvent>("eEvent");
    qRegisterMetaType<eAuxRectType>("eAuxRectType");
    qRegisterMetaType<eTriggerType>("eTriggerType");
    // The image-processing library emits these on its own threads; the automatic
    // connection queues them to the GUI thread.
    connect(this, &KvCamera::showStitchImage, this, &KvCamera::onShowStitchImage);
    connect(this, &KvCamera::doStitchEvent, this, &KvCamera::onDoStitchEvent);
    connect(this, &KvCamera::showEdfImage, this, &KvCamera::onShowEdfImage);
    connect(this, &KvCamera::doEdfEvent, this, &KvCamera::onDoEdfEvent);
}

KvCamera::~KvCamera()
{
    stopAutoCaptureTimers();
    endSessionsQuietly();
    // A recording still open (a camera deleted without its close) is finished
    // here, and every file being finished is complete before the camera goes;
    // nobody is told any more.
    DorviWriterHandle writer = nullptr;
    {
        // Flag and handle change together under recordMutex, so no holder of that lock sees this
        // shutdown half done. The file is closed after the lock is released, which keeps a slow
        // close from blocking others.
        QMutexLocker lock(&recordMutex);
        recording = false;
        std::swap(writer, videoWriter);
    }
    if (writer)
        sdkBinding->dorvi_CloseVideo(writer);
    QFuture<void> task;
    {
        std::lock_guard<std::mutex> lock(finishMutex);
        // The wait uses a copy, outside finishMutex; waiting with the lock held would block for
        // ever if the task needed that lock to finish. A default-constructed future counts as
        // finished, so without a task the wait returns at once.
        task = finishingTask;
    }
    task.waitForFinished();
    delete dfc;
}

// ---- virtual operations ------------------------------------------------------

int KvCamera::pixelFormatIndex(int code)
{
    return code;
}

int KvCamera::preciseFrameRate()
{
    return int(currentParams[ParamPreciseFramerate].value);
}

int KvCamera::cameraType()
{
    return 0;
}

QString KvCamera::title()
{
    return QString();
}

QString KvCamera::statusText()
{
    const QByteArray rate = i18nText("ids_framerate").toUtf8();
    const QByteArray frames = i18nText("ids_frame").toUtf8();
    const double shown = frameCount == 0 ? 0.0 : double(frameRate);
    return QString::asprintf("%s: %.1f, %s: %u", rate.constData(), shown, frames.constData(),
                             unsigned(frameCount));
}

int KvCamera::open()
{
    return 1;
}

bool KvCamera::hasWhiteBalance()
{
    return false;
}

bool KvCamera::hasWbRoi()
{
    return false;
}

bool KvCamera::hasAeRoi()
{
    return false;
}

void KvCamera::snap(int) {}

void KvCamera::close() {}

void KvCamera::applyParams(pCameraParam params)
{
    // params belongs to this call: the base just frees it, and an override takes over the same
    // duty.
    delete params;
}

void KvCamera::setHistogramCallback(SdkHistogramCallback, void *) {}

void KvCamera::getAuxRects(QRect *, QRect *, QRect *) {}

double KvCamera::resolutionRatio(int)
{
    return 1.0;
}

void KvCamera::applyIoControl(const TriggerIoOptions &) {}

void KvCamera::resetIoCounter() {}

void KvCamera::setLightOn(bool) {}

QRect KvCamera::afRect()
{
    return QRect();
}

QRect KvCamera::saveRoiRect()
{
    return saveRoi;
}

QRect KvCamera::predictRect()
{
    return predictRoi;
}

int KvCamera::exportConfig(const char *)
{
    return E_NOTIMPL;
}

// ---- slots: nothing in the base unless stated ----------------------------------

void KvCamera::onAfRectChanged(QPointF) {}

void KvCamera::onAuxRectChanged(QRect rect, eAuxRectType type)
{
    // Every kind keeps the two inspection rectangles unchanged.
    if (type == AuxRectSaveRoi)
        saveRoi = rect;
    else if (type == AuxRectPredict)
        predictRoi = rect;
}

void KvCamera::onAuxRectChangedFini(QRect, eAuxRectType) {}
void KvCamera::onLevelChanged(ushort *, ushort *) {}
void KvCamera::onCurHistChanneltIndexChanged(int) {}
void KvCamera::onHistDftClicked(bool) {}
void KvCamera::onHistAutoClicked(bool) {}
void KvCamera::onExpTimeValueChanged(int) {}
void KvCamera::onFocusValueChanged(int) {}
void KvCamera::onLightValueChanged(int) {}

pCameraParam KvCamera::loadParamsCfg()
{
    // The base has no stored parameters to offer, so a caller must test the pointer before use.
    return nullptr;
}

void KvCamera::saveParamsCfg() {}
void KvCamera::onSliderPressed() {}
void KvCamera::onSliderReleased() {}
void KvCamera::onCurPreviewResIndexChanged(int) {}
void KvCamera::onCurSnapResIndexChanged(int) {}
void KvCamera::onCurFormatIndexChanged(int) {}
void KvCamera::onRecordVideoClicked(bool) {}
void KvCamera::onCaptureImageClicked(bool) {}
void KvCamera::onAutoExpStateChanged(int) {}
void KvCamera::onLowLightCompStateChanged(int) {}
void KvCamera::onExpDftClicked(bool) {}
void KvCamera::onExpTgtValueChanged(int) {}
void KvCamera::onExpGainValueChanged(int) {}
void KvCamera::onPanelHideStatusChanged(int) {}
void KvCamera::onAWBStateChanged(int) {}
void KvCamera::onWBClicked(bool) {}
void KvCamera::onWBDftClicked(bool) {}
void KvCamera::onWBTempValueChanged(int) {}
void KvCamera::onWBTintValueChanged(int) {}
void KvCamera::onWBRValueChanged(int) {}
void KvCamera::onWBGValueChanged(int) {}
void KvCamera::onWBBValueChanged(int) {}
void KvCamera::onBBClicked(bool) {}
void KvCamera::onBBRedValueChanged(int) {}
void KvCamera::onBBGreenValueChanged(int) {}
void KvCamera::onBBBlueValueChanged(int) {}
void KvCamera::onBBGrayValueChanged(int) {}
void KvCamera::onBlackBlanceValueChanged(int) {}
void KvCamera::onWBMode(int) {}
void KvCamera::onColorDftClicked(bool) {}
void KvCamera::onHueValueChanged(int) {}
void KvCamera::onSatValueChanged(int) {}
void KvCamera::onBriValueChanged(int) {}
void KvCamera::onContrastValueChanged(int) {}
void KvCamera::onGammaValueChanged(int) {}
void KvCamera::onLightFrequencyClicked(int, bool) {}
void KvCamera::onFrameSpeedLevelChanged(int) {}
void KvCamera::onBandWidthValueChanged(int) {}
void KvCamera::onPFRValueChange(int) {}
void KvCamera::onColorModeClicked(int, bool) {}
void KvCamera::onSubsampleClicked(int, bool) {}
void KvCamera::onBitdepthClicked(int, bool) {}
void KvCamera::onShowPixelFormatName() {}
void KvCamera::onSetPixelFormat(int) {}
void KvCamera::onGainClicked(int, bool) {}
void KvCamera::onVFlipClicked(bool) {}
void KvCamera::onHFlipClicked(bool) {}
void KvCamera::onSharpnessValueChanged(int) {}
void KvCamera::onDenoiseValueChanged(int) {}
void KvCamera::onMiscDftClicked() {}
void KvCamera::onEnableLowNoise(int) {}
void KvCamera::onSetAntiShutter(int) {}
void KvCamera::onDebayerCbbIndexChanged(int) {}
void KvCamera::onToneMappingCbbIndexChanged(int) {}
void KvCamera::onShutterCbbIndexChanged(int) {}
void KvCamera::onCurTabWidgetIndexChanged(int) {}
void KvCamera::onImageCaptured(QImage) {}
void KvCamera::onReceiveFrame(unsigned char *) {}
void KvCamera::onCaptureModeChanged(bool) {}
void KvCamera::onTecStatusChanged(bool, int) {}
void KvCamera::onTecTempChanged(int) {}
void KvCamera::onFanSpeedLevelChanged(int) {}
void KvCamera::onHeatLevelChanged(int) {}
void KvCamera::onEventTrigger(eTriggerType) {}
void KvCamera::onTriggerTimeChanged(qulonglong) {}
void KvCamera::onTriggerSourceChanged(int) {}
void KvCamera::onTriggerNumberChanged(int) {}
void KvCamera::onEventCome(uint, uint) {}
void KvCamera::onCaptureFfc(int) {}
void KvCamera::onFfcEnabled(bool) {}
void KvCamera::onCaptureFpnc(int) {}
void KvCamera::onFpncEnabled(bool) {}
void KvCamera::onSharpDftClicked() {}
void KvCamera::onSharpValueChanged(int) {}
void KvCamera::onAfModeChanged(int) {}
void KvCamera::onAfPositionChanged(int) {}
void KvCamera::onAfZoneChanged(int) {}
void KvCamera::onZoomChanged(int) {}
void KvCamera::onBpsValueChanged(int) {}
void KvCamera::onBpsDftClicked() {}
void KvCamera::onHBinningChanged(int, int) {}

void KvCamera::onCaptureRoiImageClicked(QString className, QRect rect)
{
    saveRoi = rect;
    roiClassName = className;
    // Set after the rectangle and class name are stored, so whoever reacts to the flag finds both
    // ready.
    roiSavePending = true;
    onSaveRoiChanged(rect);
}

void KvCamera::onSaveRoiChanged(QRect rect)
{
    // The rectangle passes through the slot first, and the view is then given the stored saveRoi,
    // not the argument, so it shows what was really kept. Outside the video view the value is
    // stored but the host is not told.
    onAuxRectChanged(rect, AuxRectSaveRoi);
    KvCameraHost *host = cameraHost();
    if (host->currentViewType() == viewVideo)
        host->setAuxRect(AuxRectSaveRoi, saveRoi);
}

void KvCamera::onClickedPredictEnable(bool on)
{
    KvCameraHost *host = cameraHost();
    if (host->currentViewType() == viewVideo)
        host->setAuxRectHidden(AuxRectPredict, !on);
}

void KvCamera::onPredictRectChanged(QRect rect)
{
    onAuxRectChanged(rect, AuxRectPredict);
    KvCameraHost *host = cameraHost();
    if (host->currentViewType() == viewVideo)
        host->setAuxRect(AuxRectPredict, predictRoi);
}

// ---- exposure slider ---------------------------------------------------------

void KvCamera::setExpTimeRange(int minUs, int maxUs, int *sliderMinimum, int *sliderMaximum)
{
    expMinUs = minUs;
    expMaxUs = maxUs;
    sliderMax = int(std::trunc(maxUs / 1000.0));
    // Solves the slider's cubic curve for the position at minUs and adds 1 so that truncation does
    // not land below it. For 100 to 1000000 µs the cube root of 1e14 is about 46416, which gives
    // 46.4 + 1 and so sliderMin 47, with sliderMax 1000. The product is formed in double because
    // it far exceeds int.
    sliderMin = int(std::trunc(
        std::pow(double(minUs) * double(maxUs) * double(maxUs), 1.0 / 3.0) / 1000.0 + 1.0));
    if (sliderMinimum)
        *sliderMinimum = sliderMin;
    if (sliderMaximum)
        *sliderMaximum = sliderMax;
}

int KvCamera::sliderToExpTime(int position)
{
    // The ends return the exact limits, which the curve would miss: with a range of 100 to 1000000
    // µs, position 47 would compute to 103 µs instead of 100.
    if (position == sliderMin)
        return expMinUs;
    if (position == sliderMax)
        return expMaxUs;
    // A range below 1 ms gives a slider maximum of 0; it must not divide.
    const double top = std::max(sliderMax, 1);
    // The time grows with the cube of the position, which leaves fine steps for short exposures:
    // position 500 of 1000 gives 0.125 of 1000 ms, or 125000 µs.
    const double x = position / top;
    const double us = std::trunc(x * x * top * 1000.0 * x);
    int result = us > double(INT32_MAX) ? INT32_MAX : us < double(INT32_MIN) ? INT32_MIN : int(us);
    if (result < expMinUs)
        result = expMinUs;
    if (result > expMaxUs)
        result = expMaxUs;
    return result;
}

int KvCamera::expTimeToSlider(int microseconds)
{
    const double top = std::max(sliderMax, 1);
    // The inverse curve: 125000 µs of 1000000 gives 0.125, whose cube root 0.5 leads to position
    // 500. Negative times count as 0.
    const double ratio = std::max(0.0, microseconds / (top * 1000.0));
    // Truncation here and in sliderToExpTime can bring a round trip back one step lower: position
    // 48 gives 110 µs, and 110 µs gives 47.
    int p = int(std::trunc(std::cbrt(ratio) * top));
    if (p < sliderMin)
        p = sliderMin;
    if (p > sliderMax)
        p = sliderMax;
    return p;
}

void KvCamera::readResolutions() {}

void KvCamera::readBinningModes() {}

float KvCamera::temperature()
{
    // The marker for no reading; temperatureText turns it into an empty text.
    return -999.0f;
}


// ---- texts ---------------------------------------------------------------------

QString KvCamera::temperatureText(bool withLabel)
{
    const float t = temperature();
    // FLT_MIN is far below the spacing of floats near 999, so this amounts to a test for exactly
    // -999.0f; an override without a reading must return that very value.
    if (std::fabs(t + 999.0f) < FLT_MIN)
        return QString();
    const QString label = withLabel ? i18nText("ids_stemp") + QStringLiteral(": ") : QString();
    return QStringLiteral("%1%2%3").arg(label, QString::number(double(t), 'f', 1),
                                        i18nText("ids_ucelsius"));
}

QPair<int, int> KvCamera::maxResolution() const
{
    QPair<int, int> best(0, 0);
    // Compares the first number alone and needs a strict increase, so among equal ones the
    // earliest in the list wins; an empty list gives (0, 0).
    for (const auto &r : resolutions)
        if (r.first > best.first)
            best = r;
    return best;
}

// ---- dark field ------------------------------------------------------------------

bool KvCamera::startDarkFieldCapture(int frames)
{
    if (!dfc)
        dfc = new KvDfc;
    // The run takes its size from frameHeader, so the frame format must be set before a capture
    // starts.
    return dfc->start(frameHeader.biWidth, frameHeader.biHeight, frames,
                      &KvCamera::dfcProgressCallback, this);
}

bool KvCamera::hasDarkFrame() const
{
    return dfc && dfc->hasDarkFrame();
}

void KvCamera::setDarkFieldEnabled(bool on)
{
    // Without an engine the request is dropped, not remembered for a later run.
    if (dfc)
        dfc->enabled = on;
}

void KvCamera::dfcProgressCallback(void *camera, unsigned a, unsigned b, const uint8_t *bytes)
{
    auto *cam = static_cast<KvCamera *>(camera);
    // The two numbers change meaning with the pointer: progress figures when bytes is null, the
    // frame's dimensions when it is set.
    if (!bytes) {
        emit cam->dfcCaptureCallback(int(a), int(b));
        return;
    }
    // The end of a run: the engine takes a copy of its dark frame (and searches it
    // for hot pixels again, which lists none twice).
    if (cam->dfc) {
        const size_t n = size_t(a) * size_t(b) * 3;
        std::unique_ptr<uint8_t[]> copy(new uint8_t[n]);
        std::memcpy(copy.get(), bytes, n);
        cam->dfc->setDarkFrame(std::move(copy));
    }
    // Sent last, so the dark frame has already been handed over when a directly connected receiver
    // sees (0, 0).
    emit cam->dfcCaptureCallback(0, 0);
}

// ---- timed capture -----------------------------------------------------------

void KvCamera::setAutoCapture(bool on)
{
    // A repeated switch-on returns here and so keeps the running counters and timers.
    if (on == timedCaptureOn)
        return;
    timedCaptureOn = on;
    if (!on) {
        stopAutoCaptureTimers();
        return;
    }
    autoCaptureCount = 0;
    autoCaptureElapsed = 0;
    KvCameraHost *host = cameraHost();
    const double interval = host->autoCaptureInterval();
    if (interval != 0.0 && !autoCaptureTimer) {
        autoCaptureTimer = new QTimer(this);
        autoCaptureTimer->setInterval(secondsToMs(interval));
        connect(autoCaptureTimer, &QTimer::timeout, this, &KvCamera::autoCaptureFrame);
        const double lead = host->autoCaptureLightValue();
        if (lead > 0) {
            // Member timer, so that switching off also cancels a pending light start.
            lightLeadTimer = new QTimer(this);
            lightLeadTimer->setSingleShot(true);
            connect(lightLeadTimer, &QTimer::timeout, this, &KvCamera::autoCaptureLightStart);
            // The light starts ahead of the picture: interval 10 and lead 2 put the first pulse at
            // 8 s and the first picture at 10 s. A lead longer than the interval becomes a delay
            // of 0.
            lightLeadTimer->start(secondsToMs(interval - lead));
        }
        autoCaptureTimer->start();
    }
}

void KvCamera::stopAutoCaptureTimers()
{
    // Nulling matters as much as deleting: the functions that start a timer create it just where
    // its pointer is null.
    for (QTimer **t : {&lightLeadTimer, &lightOffTimer, &lightTimer, &autoCaptureTimer}) {
        if (*t) {
            (*t)->stop();
            delete *t;
            *t = nullptr;
        }
    }
}

void KvCamera::autoCaptureFrame()
{
    // Without a held frame (before the first one, after a restart) the step waits:
    // an image made from nothing would be the null image that ends the series.
    if (!timedCaptureOn || !frameData)
        return;
    KvCameraHost *host = cameraHost();
    const int n = host->autoCaptureCount();
    const int t = host->autoCaptureTotalTime();
    const int step = autoCaptureTimer ? autoCaptureTimer->interval() / 1000 : 0;
    // With both limits at 0 or less the series has no end. For a total of 60 s and a step of 10,
    // pictures are taken while the elapsed count is below 50, at 0, 10, 20, 30 and 40, so five in
    // all. When both limits are set, either one still open allows the picture.
    const bool take = (t > 0 && autoCaptureElapsed < t - step) || (n > 0 && autoCaptureCount < n) ||
                      (t <= 0 && n <= 0);
    if (!take) {
        // A null image tells receivers that the series is over; this function leaves the timer
        // running, and setAutoCapture(false) stops it.
        emit imageAutoCaptured(QImage());
        return;
    }
    // Counted before the signal, so a receiver that reads autoCaptureInfoText directly finds this
    // picture included.
    autoCaptureCount += 1;
    autoCaptureElapsed += step;
    emit imageAutoCaptured(autoCaptureImage());
    // Announces the end right after the last picture instead of one interval later: with a count
    // of 3, the third picture is followed at once by the null image.
    if ((n > 0 && autoCaptureCount >= n) || (t > 0 && autoCaptureElapsed >= t - step))
        emit imageAutoCaptured(QImage());
}

void KvCamera::autoCaptureLightStart()
{
    if (!timedCaptureOn)
        return;
    autoCaptureLightPulse();
    const double interval = cameraHost()->autoCaptureInterval();
    // Started at the first pulse, not at switch-on, so the repeats keep the same lead: with
    // interval 10 and lead 2 they fall at 18 s, 28 s and so on.
    if (interval != 0.0 && !lightTimer) {
        lightTimer = new QTimer(this);
        lightTimer->setInterval(secondsToMs(interval));
        connect(lightTimer, &QTimer::timeout, this, &KvCamera::autoCaptureLightPulse);
        lightTimer->start();
    }
}

void KvCamera::autoCaptureLightPulse()
{
    if (!timedCaptureOn)
        return;
    setLightOn(true);
    if (!lightOffTimer) {
        lightOffTimer = new QTimer(this);
        lightOffTimer->setSingleShot(true);
        connect(lightOffTimer, &QTimer::timeout, this, &KvCamera::autoCaptureLightOff);
    }
    // Twice the lead centres the light on the picture: a lead of 2 s lights it from 2 s before to
    // 2 s after. Starting a running timer again pushes its end back, so with pulses closer
    // together than that the light stays on.
    lightOffTimer->start(secondsToMs(cameraHost()->autoCaptureLightValue() * 2.0));
}

void KvCamera::autoCaptureLightOff()
{
    if (timedCaptureOn)
        setLightOn(false);
}

QString KvCamera::autoCaptureInfoText()
{
    if (!timedCaptureOn)
        return QString();
    KvCameraHost *host = cameraHost();
    const int n = host->autoCaptureCount();
    const int t = host->autoCaptureTotalTime();
    const int c = autoCaptureCount;
    const int e = autoCaptureElapsed;
    QString body;
    // A total time takes precedence over a count. After 3 pictures and 75 s of 3600 the body reads
    // "3; 00:01:15/01:00", the total being in hours and minutes; with a count of 10 alone it reads
    // "3/10; 00:01:15".
    if (t > 0)
        body = QString::asprintf("%d; %02d:%02d:%02d/%02d:%02d", c, e / 3600, e / 60 % 60, e % 60,
                                 t / 3600, t / 60 % 60);
    else if (n <= 0)
        body = QString::asprintf("%d; %02d:%02d:%02d", c, e / 3600, e / 60 % 60, e % 60);
    else
        body = QString::asprintf("%d/%d; %02d:%02d:%02d", c, n, e / 3600, e / 60 % 60, e % 60);
    return i18nText("ids_dspz") + QStringLiteral(": ") + body;
}

// ---- frame sinks -------------------------------------------------------------

QImage::Format KvCamera::requestFormat() const
{
    return imageFormatForBits(frameHeader.biBitCount);
}

QImage KvCamera::autoCaptureImage() const
{
    return frameToImage(frameData, frameHeader.biWidth, frameHeader.biHeight, frameDataFormat());
}

QImage::Format KvCamera::frameDataFormat() const
{
    // frameData always holds 8-bit pixels; high-bit-depth frames carry their 16-bit
    // picture elsewhere, so reading frameData as RGBX64 would run past its end.
    return frameHeader.biBitCount == 64 ? QImage::Format_RGB888
                                        : imageFormatForBits(frameHeader.biBitCount);
}

void KvCamera::showFrameInView(const void *pixels, int width, int height)
{
    KvCameraHost *host = cameraHost();
    const int type = host->currentViewType();
    if (type >= 0 && type != viewImage)
        host->showFrame(pixels, width, height);
}

void KvCamera::showFrameImageInView(const QImage &frame)
{
    KvCameraHost *host = cameraHost();
    const int type = host->currentViewType();
    // A true result means the host took the shared image; otherwise the raw bytes go the ordinary
    // way.
    if (type == viewVideo && host->showSharedFrame(frame))
        return;
    if (type >= 0 && type != viewImage)
        host->showFrame(frame.constBits(), frame.width(), frame.height());
}

void KvCamera::emitCapturedImage(const void *pixels, int width, int height, QImage::Format format)
{
    // exchange reads and clears the flag in one step, so one request yields one image even if two
    // threads deliver frames together, and frames nobody asked for cost no deep copy.
    if (!capturePending.exchange(false))
        return;
    emit imageCaptured(frameToImage(pixels, width, height,
                                    format == QImage::Format_Invalid ? requestFormat() : format));
}

void KvCamera::saveSnapFrame(const void *pixels, int width, int height, QImage::Format format)
{
    if (!snapPending.exchange(false))
        return;
    saveImage(frameToImage(pixels, width, height,
                           format == QImage::Format_Invalid ? requestFormat() : format));
}

void KvCamera::saveRoiImage(const void *pixels, const QRect &rect, const QString &className)
{
    if (!roiSavePending.exchange(false))
        return;
    const QImage image =
        frameToImage(pixels, frameHeader.biWidth, frameHeader.biHeight, frameDataFormat());
    // The whole frame is converted first and then cropped; a null QRect makes copy return all of
    // it.
    emit imageRoiSave(image.copy(rect), className);
}

void KvCamera::saveImage(QImage image)
{
    KvCameraHost *host = cameraHost();
    // saveSnapFrame has already cleared its flag by now, so a snap that arrives outside the video
    // view is dropped, not kept for later.
    if (host->currentViewType() != viewVideo)
        return;
    const QString path = host->makeSavePath(false);
    if (path.isEmpty())
        return;
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    const QString suffix = dot >= 0 ? path.mid(dot + 1) : QString();
    if (suffix == QLatin1String("fits")) {
        if (saveFitsImage(path, image))
            emit saveDone(path);
        else
            host->reportSaveFailed(path);
        return;
    }
    bool written;
    if (currentParams[ParamResSnap].value == currentParams[ParamResPre].value) {
        const auto shapes = host->measureWithLayer() ? KvCameraHost::SnapshotShapes::Layer
                                                     : KvCameraHost::SnapshotShapes::Burned;
        written = host->saveSnapshot(path, image, shapes, host->currentResolution());
    } else {
        // The still was taken at another resolution than the view shows.
        const double snapRatio = resolutionRatio(int(currentParams[ParamResSnap].value));
        const double previewRatio = resolutionRatio(int(currentParams[ParamResPre].value));
        // Scales the view's resolution to the still: ratios of 1.0 for the still and 0.5 for the
        // preview give 2, which doubles it. A zero divisor makes infinity or NaN, which the next
        // test turns into 1.
        double ratio = snapRatio / previewRatio;
        if (!std::isfinite(ratio) || ratio <= 0.0)
            ratio = 1.0;
        written = host->saveSnapshot(path, image, KvCameraHost::SnapshotShapes::ResolutionOnly,
                                     host->currentResolution() * ratio);
    }
    if (written)
        emit saveDone(path);
    else
        host->reportSaveFailed(path);
}

// ---- logarithmic exposure ----------------------------------------------------

void microsecondsToLog2(int &value)
{
    // Below one microsecond there is no logarithm: the shortest exposure counts.
    const float seconds = float(std::max(value, 1)) / 1000000.0f;
    // Truncates towards zero, so a time under a second that is no exact power of two moves to the
    // next longer one: 1000 µs is about -9.97 and becomes -9, while 500000 µs is exactly -1.
    value = int(std::trunc(std::log(double(seconds)) / std::log(2.0)));
}

// Undoes microsecondsToLog2 up to its rounding: 1000 µs went to -9 and returns as 1953. Exponents
// below -19 truncate to 0 µs, since 2^-20 s is about 0.95 µs.
void log2ToMicroseconds(int &value)
{
    // Saturates: 2^11 s is the longest time an int of microseconds holds.
    const double us = std::trunc(std::pow(2.0, value) * 1000000.0);
    value = us >= double(INT32_MAX) ? INT32_MAX : int(us);
}
