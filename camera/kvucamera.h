#pragma once

#include "camera/kvcamera.h"
#include "kelvo.h"

#include <QVector>

#include <functional>

// The camera of the camera library (camera type 1). Every library call goes through
// the shared SdkBinding; every slot does nothing while the handle is null.
//
// Streaming is pull mode: the library's thread only reports "frame ready" through
// sdkEventCallback, which emits eventOccurred; that signal reaches onEventCome
// queued on the GUI thread, where every pull, sink and give-back happens. Frames are
// lent: exactly one live frame (the displayed one) stays lent between two live
// events, the one before it is given back once the new one has passed the sinks.
//
// Open order: close, _Open, options 42/35/150, parameter block built and applied,
// frame size and bit count, frame-rate limit, streaming with the callback, the
// event connection, precise frame rate and sharpening, resolution and binning lists,
// region rectangles, stream clock. Close order: give back the displayed and the
// previous frame, _Stop, end recording and sessions, store the parameters, _Close.
//
// The implementation is spread by concern: kvucamera.cpp (open, streaming, frame
// road, restarts), kvucameraparams.cpp (parameter block, lists, stored values),
// kvucamerarects.cpp (region rectangles and the panels' value slots),
// kvucameratrigger.cpp (trigger, IO, corrections, one-shot balances, histogram).
class KvUCamera : public KvCamera
{
    Q_OBJECT
public:
    explicit KvUCamera(const SdkDeviceRecord &record);
    ~KvUCamera() override;

    // The library's event callback: context is the camera.
    static void sdkEventCallback(unsigned event, void *context);
    // The library's one-shot white-balance callback: context is the camera. Runs on
    // the library's thread and hands the values to the GUI thread.
    static void awbCallback(int temperature, int tint, void *context);
    // Frames per second allowed for a frame size (option 17).
    static int frameRateLimit(int width, int height);
    // Significant bits per channel of a library pixel-format code; codes outside the
    // table count as 8 bits.
    static int pixelFormatBits(int code);
    static bool isSameDevice(const SdkDeviceRecord &a, const SdkDeviceRecord &b);

    const SdkDeviceRecord &device() const { return record; }
    // The camera's name: its settings group and the text in its title.
    QString deviceName() const;
    bool isOpen() const { return handle != nullptr; }
    // The library handle of the open device (null while closed).
    KelvoHandle deviceHandle() const { return handle; }
    bool inTriggerMode() const { return triggerMode != 0; }
    // The frame record the view shows (lent until the next live frame is handled).
    const SdkImageRecord &displayedFrame() const { return displayed; }
    const SdkImageRecord &previousFrame() const { return previous; }
    // The supported pixel-format codes in the library's order.
    const QVector<int> &pixelFormatCodes() const { return pixelFormats; }
    // The black-balance values R, G, B (what setBbVal points at).
    const uint16_t *blackBalanceValues() const { return blackBalance; }
    // The device's precise frame-rate limits (options 50 and 44); the block entry
    // keeps the fraction of the maximum with its own range.
    int preciseFrameRateMinimum() const { return preciseMin; }
    int preciseFrameRateMaximum() const { return preciseMax; }

    int cameraType() override;
    QString title() override;
    QString statusText() override;
    int open() override;
    void close() override;
    void snap(int kind) override;
    bool hasWhiteBalance() override;
    bool hasWbRoi() override;
    bool hasAeRoi() override;
    void applyParams(pCameraParam params) override;
    void setHistogramCallback(SdkHistogramCallback callback, void *context) override;
    void getAuxRects(QRect *blackBalance, QRect *autoExposure, QRect *whiteBalance) override;
    double resolutionRatio(int index) override;
    void applyIoControl(const TriggerIoOptions &options) override;
    void resetIoCounter() override;
    void setLightOn(bool on) override;
    int pixelFormatIndex(int code) override;
    int preciseFrameRate() override;
    int exportConfig(const char *fileName) override;
    void readResolutions() override;
    void readBinningModes() override;
    float temperature() override;

    // Gives a lent frame back (when open and lent) and clears its ticket.
    void returnFrameBuffer(SdkImageRecord *image);
    // The precise frame rate after a speed, bandwidth, depth, format or size change:
    // limits read again, the rate written again, preciseFramerate emitted.
    void refreshPreciseFrameRate();
    // Region rectangles: loaded from the camera's settings group at open; read back
    // from the device (mirrored into view orientation) after flips and restarts.
    void loadAuxRects();
    void refreshAuxRects();
    void stopTriggerTimer();

public slots:
    pCameraParam loadParamsCfg() override;
    void saveParamsCfg() override;
    void onEventCome(uint event, uint param) override;
    void onCaptureImageClicked(bool checked) override;
    void onCurPreviewResIndexChanged(int index) override;
    void onCurSnapResIndexChanged(int index) override;
    void onHBinningChanged(int valueIndex, int methodIndex) override;

    // Region rectangles and value slots.
    void onAuxRectChanged(QRect rect, eAuxRectType type) override;
    void onExpTimeValueChanged(int microseconds) override;
    void onFocusValueChanged(int position) override;
    void onLightValueChanged(int level) override;
    void onCurFormatIndexChanged(int index) override;
    void onRecordVideoClicked(bool checked) override;
    void onAutoExpStateChanged(int state) override;
    void onExpTgtValueChanged(int value) override;
    void onExpGainValueChanged(int value) override;
    void onPanelHideStatusChanged(int panel) override;
    void onWBDftClicked(bool checked) override;
    void onWBTempValueChanged(int value) override;
    void onWBTintValueChanged(int value) override;
    void onBBRedValueChanged(int value) override;
    void onBBGreenValueChanged(int value) override;
    void onBBBlueValueChanged(int value) override;
    void onBBGrayValueChanged(int value) override;
    void onBlackBlanceValueChanged(int value) override;
    void onColorDftClicked(bool checked) override;
    void onHueValueChanged(int value) override;
    void onSatValueChanged(int value) override;
    void onBriValueChanged(int value) override;
    void onContrastValueChanged(int value) override;
    void onGammaValueChanged(int value) override;
    void onLightFrequencyClicked(int mode, bool checked) override;
    void onFrameSpeedLevelChanged(int level) override;
    void onBandWidthValueChanged(int value) override;
    void onPFRValueChange(int value) override;
    void onColorModeClicked(int index, bool colour) override;
    void onSubsampleClicked(int value, bool checked) override;
    void onBitdepthClicked(int value, bool checked) override;
    void onShowPixelFormatName() override;
    void onSetPixelFormat(int index) override;
    void onGainClicked(int value, bool checked) override;
    void onVFlipClicked(bool checked) override;
    void onHFlipClicked(bool checked) override;
    void onSharpnessValueChanged(int value) override;
    void onDenoiseValueChanged(int value) override;
    void onMiscDftClicked() override;
    void onEnableLowNoise(int state) override;
    void onSetAntiShutter(int state) override;
    void onDebayerCbbIndexChanged(int index) override;
    void onToneMappingCbbIndexChanged(int index) override;
    void onShutterCbbIndexChanged(int index) override;
    void onTecStatusChanged(bool on, int degrees) override;
    void onTecTempChanged(int degrees) override;
    void onFanSpeedLevelChanged(int level) override;
    void onHeatLevelChanged(int level) override;
    void onSharpDftClicked() override;
    void onSharpValueChanged(int value) override;

    // Trigger, IO, corrections, one-shot balances, histogram.
    void onCaptureModeChanged(bool videoMode) override;
    void onEventTrigger(eTriggerType type) override;
    void onTriggerTimeChanged(qulonglong microseconds) override;
    void onTriggerSourceChanged(int index) override;
    void onTriggerNumberChanged(int frames) override;
    void onCaptureFfc(int frames) override;
    void onFfcEnabled(bool on) override;
    void onCaptureFpnc(int frames) override;
    void onFpncEnabled(bool on) override;
    void onWBClicked(bool checked) override;
    void onBBClicked(bool checked) override;
    void onLevelChanged(ushort *low, ushort *high) override;
    void onHistDftClicked(bool checked) override;
    void onHistAutoClicked(bool checked) override;
    void onCurHistChanneltIndexChanged(int channel) override;

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    // Library events handled on the GUI thread.
    void onExposureEvent();
    void onTempTintEvent();
    void onLiveFrame();
    void onStillFrame();
    void onBlackBalanceEvent();
    void onFfcEvent();
    void onFpncEvent();
    void onDeviceError();
    // The white balance of the one-shot callback, on the GUI thread.
    void applyOneShotWhiteBalance(int temperature, int tint);

    bool hasIoLines() const;
    uint64_t modelFlags() const;
    int softwareSource() const;
    bool snapAtPreviewResolution() const;
    void updateFrameGeometry();
    void resetStreamCounters();
    // The bit count of frames and the bits of the current pixel format or bit depth.
    void readBitCount(int *bits, int *code, bool *pixelFormatMode);
    // Open-time set-ups of the precise frame rate and of sharpening.
    void setUpPreciseFrameRate();
    void setUpSharpening(int device);
    void readPreciseLimits(int *current);
    // Still request for a snapshot or capture taken at the snapshot resolution.
    void requestStill(std::atomic<bool> &pending);
    // The held 8-bit picture as an image (trigger mode), at the held frame's own size.
    QImage heldPicture8() const;
    QImage heldPictureForCapture() const;
    QImage autoCaptureImage() const override;
    void showHeldPictureInView();
    void rewriteTriggerIo();
    // Stream restart after a size change: stop, change, read the new size (false
    // and ErrorStreamRestart when refused; the stream stays stopped) ...
    bool stopAndResize(const std::function<SdkResult()> &change);
    // ... the frame-rate limit, image size and dark frame for it, and streaming
    // again (false and ErrorStreamRestart when refused) ...
    bool restartResized();
    // ... then the held picture and trigger IO of trigger mode and the stream clock.
    void resumeAfterRestart();
    // Region rectangles: the frame size they are mirrored in, the mirror itself.
    QSize mirrorSize();
    QRect mirrored(const QRect &rect, const QSize &size) const;
    void putBlackBalance();
    void setBlackBalanceChannel(int channel, int value);
    void putColour(int paramIndex, int value);
    // A flip, mono or option value slot: write, keep, echo (see the value-slot table).
    void setOption(unsigned option, int paramIndex, int value);
    bool externalTrigger();
    // The correction progress of option 27 or 103 (false when it cannot be read).
    bool correctionProgress(unsigned option, int *step, int *total);

    KelvoHandle handle = nullptr;
    SdkDeviceRecord record;
    SdkImageRecord displayed;
    SdkImageRecord previous;
    // The displayed frame's 16-bit samples were shifted up to fill 16 bits (for a
    // capture or a triggered sequence).
    bool displayedScaled = false;
    // Region rectangles in view orientation, inclusive right and bottom.
    QRect bbRect;
    QRect wbRect;
    QRect aeRect;
    uint32_t statusTicks = 0;
    int triggerMode = 0;
    eTriggerType triggerCommand = TriggerStop;
    int triggeredFrames = 0;
    int triggerTimerId = 0;
    uint16_t blackBalance[3] = {0, 0, 0};
    // The level range that histLevelChanged points at (R, G, B, gray).
    ushort levelLows[4] = {0, 0, 0, 0};
    ushort levelHighs[4] = {255, 255, 255, 255};
    int preciseMin = 0;
    int preciseMax = 0;
    QVector<int> pixelFormats;
    uint16_t *picture16 = nullptr;
};
