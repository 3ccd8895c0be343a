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
// event connection, resolution and binning lists, stream clock. Close order: give
// back the displayed and the previous frame, _Stop, end recording and sessions,
// store the parameters, _Close.
class KvUCamera : public KvCamera
{
    Q_OBJECT
public:
    explicit KvUCamera(const SdkDeviceRecord &record);
    ~KvUCamera() override;

    // The library's event callback: context is the camera.
    static void sdkEventCallback(unsigned event, void *context);
    // Frames per second allowed for a frame size (option 17).
    static int frameRateLimit(int width, int height);
    // Significant bits per channel of a library pixel-format code; codes outside the
    // table count as 8 bits.
    static int pixelFormatBits(int code);
    static bool isSameDevice(const SdkDeviceRecord &a, const SdkDeviceRecord &b);

    const SdkDeviceRecord &device() const { return record; }
    bool isOpen() const { return handle != nullptr; }
    bool inTriggerMode() const { return triggerMode != 0; }
    // The frame record the view shows (lent until the next live frame is handled).
    const SdkImageRecord &displayedFrame() const { return displayed; }
    const SdkImageRecord &previousFrame() const { return previous; }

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
    double resolutionRatio(int index) override;
    int pixelFormatIndex(int code) override;
    int exportConfig(const char *fileName) override;
    void readResolutions() override;
    void readBinningModes() override;
    float temperature() override;

    // Gives a lent frame back (when open and lent) and clears its ticket.
    void returnFrameBuffer(SdkImageRecord *image);

public slots:
    pCameraParam loadParamsCfg() override;
    void saveParamsCfg() override;
    void onEventCome(uint event, uint param) override;
    void onCaptureImageClicked(bool checked) override;
    void onCurPreviewResIndexChanged(int index) override;
    void onCurSnapResIndexChanged(int index) override;
    void onHBinningChanged(int valueIndex, int methodIndex) override;
    void onCaptureModeChanged(bool videoMode) override;
    void onEventTrigger(eTriggerType type) override;
    void onTriggerTimeChanged(qulonglong microseconds) override;
    void onTriggerSourceChanged(int index) override;
    void onTriggerNumberChanged(int frames) override;

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    void onExposureEvent();
    void onTempTintEvent();
    void onLiveFrame();
    void onStillFrame();
    void onDeviceError();

    bool hasIoLines() const;
    int softwareSource() const;
    bool snapAtPreviewResolution() const;
    void updateFrameGeometry();
    void stopTriggerTimer();
    void resetStreamCounters();
    // The bit count of frames and the bits of the current pixel format or bit depth.
    void readBitCount(int *bits, int *code, bool *pixelFormatMode);
    // Still request for a snapshot or capture taken at the snapshot resolution.
    void requestStill(std::atomic<bool> &pending);
    // The held 8-bit picture as an image (trigger mode), at the held frame's own size.
    QImage heldPicture8() const;
    QImage heldPictureForCapture() const;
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

    KelvoHandle handle = nullptr;
    SdkDeviceRecord record;
    SdkImageRecord displayed;
    SdkImageRecord previous;
    SdkRect bbRect;
    SdkRect wbRect;
    SdkRect aeRect;
    uint32_t statusTicks = 0;
    int triggerMode = 0;
    eTriggerType triggerCommand = TriggerStop;
    int triggeredFrames = 0;
    int triggerTimerId = 0;
    uint16_t blackBalance[3] = {0, 0, 0};
    QVector<int> pixelFormats;
    uint16_t *picture16 = nullptr;
};
