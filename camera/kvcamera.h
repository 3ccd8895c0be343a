#pragma once

#include "base/kvcameraevents.h"
#include "base/shelltypes.h"
#include "camera/cameraparamblock.h"
#include "dorvi.h"
#include "kelvo.h"
#include "sdkdefs.h"
#include "vistra.h"

#include <QElapsedTimer>
#include <QFuture>
#include <QImage>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPair>
#include <QPointF>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

class KvDfc;
class HVistraStitchWrapper;
class KvView;
class QTimer;

// Base of every camera. Exactly one camera object exists while a camera is open; the
// control panel builds it, opens it, connects the panels' signals to its slots and
// closes and deletes it. Every slot is virtual and does nothing here; each kind
// overrides (with `override`) what its device supports and does nothing while its
// device handle is null.
//
// The frame road, in this order, once a kind has brought a frame into the common
// form (top-down rows, R, G, B bytes, rows padded to 4 bytes): the video view, timed
// capture without interval, then either the open stitching or depth-of-field session
// or the pending requests (capture for the panel, snapshot to file, training ROI).
// Each request flag is set on the GUI thread and cleared by the frame that serves it.
class KvCamera : public QObject
{
    Q_OBJECT
public:
    KvCamera();
    ~KvCamera() override;

    // Shared state of every kind.
    KvDfc *dfc = nullptr;
    uint8_t *frameData = nullptr;
    BITMAPINFOHEADER frameHeader;
    CameraParamBlock defaultParams;
    CameraParamBlock currentParams;
    QElapsedTimer streamClock;
    HVistraEdf edfSession = nullptr;                     // guarded by sessionMutex
    std::shared_ptr<HVistraStitchWrapper> stitchSession; // guarded by sessionMutex
    uint32_t frameCount = 0;
    float frameRate = 25.0f;
    float meanFrameRate = 0.0f;
    bool resolutionCountsEqual = false;
    // Request flags: set on the GUI thread, served (and cleared) by the delivering
    // thread, which may be another thread for DirectShow cameras.
    std::atomic<bool> capturePending{false};
    std::atomic<bool> timedCaptureOn{false};
    bool recording = false; // guarded by recordMutex
    std::atomic<bool> snapPending{false};
    std::atomic<bool> roiSavePending{false};
    bool sliderPressed = false;
    bool stageOffsetPending = true; // guarded by sessionMutex
    int expMinUs = 0;
    int expMaxUs = 0;
    int sliderMin = 0;
    int sliderMax = 0;
    int autoCaptureCount = 0;
    int autoCaptureElapsed = 0;
    QList<QPair<int, int>> resolutions;
    QStringList binningValues;
    QStringList binningMethods;
    DorviWriterHandle videoWriter = nullptr; // guarded by recordMutex
    QSize videoSize;                         // the writer's frame size, guarded by recordMutex
    qint64 recordStart = 0;                  // monotonic milliseconds (recordClockMs)
    QString videoPath;                       // written under recordMutex
    qint64 videoDropped = 0; // frames the writer left out (encoder behind), guarded by recordMutex
    // Guards recording, videoWriter, videoSize and videoDropped between the GUI
    // thread and the thread that delivers frames; held for one writer call at a
    // time (a copy: the writer never waits for its encoder), never while a signal
    // is emitted.
    QMutex recordMutex;
    int stageOffsetX = 0;
    int stageOffsetY = 0;
    QRect saveRoi;
    QRect predictRoi;
    QString roiClassName;
    QTimer *autoCaptureTimer = nullptr;
    QTimer *lightTimer = nullptr;
    uint8_t *edfBuffer = nullptr;
    size_t edfBufferSize = 0;

    // Virtual operations.
    virtual int pixelFormatIndex(int code);
    virtual int preciseFrameRate();
    virtual int cameraType();
    virtual QString title();
    virtual QString statusText();
    // 0: streaming; anything else: the camera is not usable and the owner closes it.
    virtual int open();
    virtual bool hasWhiteBalance();
    virtual bool hasWbRoi();
    virtual bool hasAeRoi();
    virtual void snap(int kind);
    virtual void close();
    // Writes the block to the device and frees it.
    virtual void applyParams(pCameraParam params);
    virtual void setHistogramCallback(SdkHistogramCallback callback, void *context);
    virtual void getAuxRects(QRect *blackBalance, QRect *autoExposure, QRect *whiteBalance);
    virtual double resolutionRatio(int index);
    virtual void applyIoControl(const TriggerIoOptions &options);
    virtual void resetIoCounter();
    virtual void setLightOn(bool on);
    virtual QRect afRect();
    virtual QRect saveRoiRect();
    virtual QRect predictRect();
    virtual int exportConfig(const char *fileName);

public slots:
    virtual void onAfRectChanged(QPointF point);
    virtual void onAuxRectChanged(QRect rect, eAuxRectType type);
    virtual void onAuxRectChangedFini(QRect rect, eAuxRectType type);
    virtual void onLevelChanged(ushort *low, ushort *high);
    virtual void onCurHistChanneltIndexChanged(int index);
    virtual void onHistDftClicked(bool checked);
    virtual void onHistAutoClicked(bool checked);
    virtual void onExpTimeValueChanged(int microseconds);
    virtual void onFocusValueChanged(int position);
    virtual void onLightValueChanged(int level);
    virtual pCameraParam loadParamsCfg();
    virtual void saveParamsCfg();
    virtual void onSliderPressed();
    virtual void onSliderReleased();
    virtual void onCurPreviewResIndexChanged(int index);
    virtual void onCurSnapResIndexChanged(int index);
    virtual void onCurFormatIndexChanged(int index);
    virtual void onRecordVideoClicked(bool checked);
    virtual void onCaptureImageClicked(bool checked);
    virtual void onAutoExpStateChanged(int state);
    virtual void onLowLightCompStateChanged(int state);
    virtual void onExpDftClicked(bool checked);
    virtual void onExpTgtValueChanged(int value);
    virtual void onExpGainValueChanged(int value);
    virtual void onPanelHideStatusChanged(int code);
    virtual void onAWBStateChanged(int state);
    virtual void onWBClicked(bool checked);
    virtual void onWBDftClicked(bool checked);
    virtual void onWBTempValueChanged(int value);
    virtual void onWBTintValueChanged(int value);
    virtual void onWBRValueChanged(int value);
    virtual void onWBGValueChanged(int value);
    virtual void onWBBValueChanged(int value);
    virtual void onBBClicked(bool checked);
    virtual void onBBRedValueChanged(int value);
    virtual void onBBGreenValueChanged(int value);
    virtual void onBBBlueValueChanged(int value);
    virtual void onBBGrayValueChanged(int value);
    virtual void onBlackBlanceValueChanged(int value);
    virtual void onWBMode(int mode);
    virtual void onColorDftClicked(bool checked);
    virtual void onHueValueChanged(int value);
    virtual void onSatValueChanged(int value);
    virtual void onBriValueChanged(int value);
    virtual void onContrastValueChanged(int value);
    virtual void onGammaValueChanged(int value);
    virtual void onLightFrequencyClicked(int index, bool checked);
    virtual void onFrameSpeedLevelChanged(int level);
    virtual void onBandWidthValueChanged(int value);
    virtual void onPFRValueChange(int value);
    virtual void onColorModeClicked(int index, bool checked);
    virtual void onSubsampleClicked(int index, bool checked);
    virtual void onBitdepthClicked(int index, bool checked);
    virtual void onShowPixelFormatName();
    virtual void onSetPixelFormat(int index);
    virtual void onGainClicked(int index, bool checked);
    virtual void onVFlipClicked(bool checked);
    virtual void onHFlipClicked(bool checked);
    virtual void onSharpnessValueChanged(int value);
    virtual void onDenoiseValueChanged(int value);
    virtual void onMiscDftClicked();
    virtual void onEnableLowNoise(int state);
    virtual void onSetAntiShutter(int state);
    virtual void onDebayerCbbIndexChanged(int index);
    virtual void onToneMappingCbbIndexChanged(int index);
    virtual void onShutterCbbIndexChanged(int index);
    virtual void onCurTabWidgetIndexChanged(int index);
    virtual void onImageCaptured(QImage image);
    virtual void onReceiveFrame(unsigned char *data);
    virtual void onCaptureModeChanged(bool videoMode);
    virtual void onTecStatusChanged(bool on, int degrees);
    virtual void onTecTempChanged(int degrees);
    virtual void onFanSpeedLevelChanged(int level);
    virtual void onHeatLevelChanged(int level);
    virtual void onEventTrigger(eTriggerType type);
    virtual void onTriggerTimeChanged(qulonglong microseconds);
    virtual void onTriggerSourceChanged(int index);
    virtual void onTriggerNumberChanged(int frames);
    virtual void onEventCome(uint event, uint param);
    virtual void onCaptureFfc(int frames);
    virtual void onFfcEnabled(bool on);
    virtual void onCaptureFpnc(int frames);
    virtual void onFpncEnabled(bool on);
    virtual void onSharpDftClicked();
    virtual void onSharpValueChanged(int value);
    virtual void onAfModeChanged(int mode);
    virtual void onAfPositionChanged(int position);
    virtual void onAfZoneChanged(int zone);
    virtual void onZoomChanged(int zoom);
    virtual void onBpsValueChanged(int value);
    virtual void onBpsDftClicked();
    virtual void onHBinningChanged(int valueIndex, int methodIndex);
    virtual void onCaptureRoiImageClicked(QString className, QRect rect);
    virtual void onSaveRoiChanged(QRect rect);
    virtual void onClickedPredictEnable(bool on);
    virtual void onPredictRectChanged(QRect rect);

public:
    // Exposure slider scale: the panel's slider works in these positions, the camera
    // in microseconds (cube law).
    virtual int expTimeToSlider(int microseconds);
    virtual int sliderToExpTime(int position);
    virtual void setExpTimeRange(int minUs, int maxUs, int *sliderMinimum, int *sliderMaximum);
    virtual void readResolutions();
    virtual void readBinningModes();
    // Sensor temperature in degrees Celsius; -999 when there is none.
    virtual float temperature();
    virtual void startRecording(int width, int height);
    virtual void stopRecording();
    virtual void loadParamsFromSettings(const QString &group, CameraParamBlock *block);

public slots:
    void onShowStitchImage(void *outData, int outW, int outH, int curW, int curH, int posX,
                           int posY, int quality, float sharpness, int bupdate, int bsize);
    void onDoStitchEvent(int evt);
    void onShowEdfImage(int result, void *outData, int stride, int outW, int outH, int outType);
    void onDoEdfEvent(int evt);
    virtual void onPlatformPosChanged(int offsetX, int offsetY);

signals:
    void sendEvent(eEvent event, int value);
    void startedRecVideo(int flag);
    // The recording's file is complete (it plays): flag 0, or 1 when the disk
    // filled up (the file keeps what was written); info is its path.
    void stopedRecVideo(int flag, QString info);
    // The recording stopped and its file is being finished (stopedRecVideo follows).
    void recordingFinishing(QString path);
    void histLevelChanged(ushort *low, ushort *high);
    void imageCaptured(QImage img);
    void imageAutoCaptured(QImage img);
    void multiTriggerd(QImage img);
    void dfcCaptureCallback(int step, int total);
    void auxRectChanged();
    void eventOccurred(uint event, uint param);
    void saveDone(QString path);
    void afFeedback(int type);
    void imageRoiSave(QImage img, QString type);
    void setPixelFormatName(const char *name);
    void setPrePixelFormat(int index);
    void getBitdepth(int bits, int code, bool pixelFormatMode);
    // The precise frame-rate range with its value (tenths of frames per second).
    void preciseFramerate(int minimum, int maximum, int value);
    // Flat-field and fixed-pattern-noise capture progress (step, total; total 0 at the
    // end) and the black balance read back (the camera's three values, valid only
    // during the emission). Only the camera-library camera emits them.
    void ffcCapture(int step, int total);
    void fpncCapture(int step, int total);
    void setBbVal(unsigned short *values);
    void showStitchImage(void *outData, int outW, int outH, int curW, int curH, int posX, int posY,
                         int quality, float sharpness, int bupdate, int bsize);
    void doStitchEvent(int evt);
    void showEdfImage(int result, void *outData, int stride, int outW, int outH, int outType);
    void doEdfEvent(int evt);

public:
    QString temperatureText(bool withLabel);

    // Parameter persistence: the camera's settings group (every listed entry, valid or
    // not) and the group "Camera" of a project file (valid entries only).
    void saveParamsToSettings(const QString &group);
    void loadProject(const QString &path);
    void saveProject(const QString &path);
    // The resolution with the largest width (the first of equals); (0, 0) when none.
    QPair<int, int> maxResolution() const;

    // Timed capture (interval, limits and light from the host).
    QString autoCaptureInfoText();
    void setAutoCapture(bool on);
    // "Record: mm:ss" while recording (with the frames left out, when any); while
    // a stopped recording's file is being finished, that it is; else empty.
    QString recordInfoText();
    // Recording (the base records through the network library's video writer).
    bool isRecording();
    // True while a stopped recording's file is still being finished.
    bool isFinishingVideo();
    // Waits until every stopped recording's file is finished and emits their
    // stopedRecVideo (a camera's close; the GUI thread).
    void waitForVideoFiles();
    // The next video file path of the save rule; empty (and the path warning sent)
    // when the folder could not be made.
    QString nextVideoPath();
    // Feeds one frame in the common form (top-down R, G, B, rows padded to 4
    // bytes) with its time in stream milliseconds (the camera's own time stamp;
    // negative: the stream clock now). The call costs one copy: a frame the
    // encoder has no room for is left out and counted. A frame of another size
    // than the recording's ends the recording (stopedRecVideo 0); a frame the
    // writer refuses (disk full) ends it with stopedRecVideo 1. Any thread.
    void writeVideoFrame(const void *pixels, int width, int height, qint64 timeMs = -1);
    // Hands a stopped recording's file to be finished off the calling thread by
    // finish; recordingFinishing now, stopedRecVideo (flag, path) on the GUI
    // thread once finish returned. Any thread.
    void finishVideoFile(const QString &path, int flag, std::function<void()> finish);
    // Monotonic milliseconds, the clock of recordStart.
    static qint64 recordClockMs();

    // Dark field: starts a run of that many frames at the frame size (the engine
    // is made on first use); true when a run began, false when a running one was
    // ended instead or the size is not known. Progress and the end come back as
    // dfcCaptureCallback, (0, 0) at the end. hasDarkFrame: the engine holds a dark
    // frame; setDarkFieldEnabled switches the correction of live frames (nothing
    // without an engine).
    virtual bool startDarkFieldCapture(int frames);
    virtual bool hasDarkFrame() const;
    virtual void setDarkFieldEnabled(bool on);
    static void dfcProgressCallback(void *camera, unsigned a, unsigned b, const uint8_t *bytes);

    // Stitching (mode 0) and depth-of-field (1) sessions on the live stream: a
    // toggle ends a running session instead of starting one. The session's
    // results come back through the signals below on the GUI thread; the frame
    // road pushes every frame with pushStitchFrame (any delivery thread). Every
    // kind ends its session in close, and the camera's destruction cuts any
    // callback of a session the stitching canvas still holds.
    void toggleStitchEdf(int mode);
    void stopStitchEdf();
    bool isStitchOrEdfActive() const;
    void pushStitchFrame(const void *pixels, int width, int height, int bitDepth);
    // The failure message; the session ends first, so that no other failure of
    // it opens a second message meanwhile.
    void onStitchEdfFailed();
    // Callbacks of the image-processing library (context: the session's relay).
    static void stitchImageCallback(void *context, void *outData, void *, int outW, int outH,
                                    int curW, int curH, int, int posX, int posY, int quality,
                                    float sharpness, int bupdate, int bsize);
    static void stitchEventCallback(void *context, int evt);
    static void edfImageCallback(void *context, int result, void *outData, int stride, int outW,
                                 int outH, int outType);
    static void edfEventCallback(void *context, int evt);

    // Frame sinks; they run on the thread that delivers the frame.
    void showFrameInView(const void *pixels, int width, int height);
    // showFrameInView for a frame held in an 8-bit RGB image: a live view keeps it by
    // sharing (the camera converts its next frame into other memory), any other view
    // copies it.
    void showFrameImageInView(const QImage &frame);
    void autoCaptureFrame();
    // format Invalid: the format of the frame's bit count.
    void emitCapturedImage(const void *pixels, int width, int height,
                           QImage::Format format = QImage::Format_Invalid);
    void saveSnapFrame(const void *pixels, int width, int height,
                       QImage::Format format = QImage::Format_Invalid);
    void saveRoiImage(const void *pixels, const QRect &rect, const QString &className);
    void saveImage(QImage image);

protected:
    // The image format of the frames the request sinks receive.
    QImage::Format requestFormat() const;
    // The image format of frameData, the 8-bit picture for high-bit-depth frames.
    QImage::Format frameDataFormat() const;
    // The image a timed-capture step saves: frameData as it is; kinds that hold a
    // deeper picture beside it give that one.
    virtual QImage autoCaptureImage() const;
    void autoCaptureLightStart();
    void autoCaptureLightPulse();
    void autoCaptureLightOff();
    void stopAutoCaptureTimers();

private:
    struct SessionRelay;
    void startEdfSession();
    void startStitchSession();
    // The view of a session that could not start stays in its tab, not running.
    void abandonSessionView(KvView *view);
    void detachSessionRelay();
    // Without the shell (destruction): the handles go, no view or panel is told.
    void endSessionsQuietly();
    // The dark-field engine, which a session's end discards.
    void dropDarkFieldEngine();
    // Guards the two session handles and the stage offset against the frame road.
    mutable std::mutex sessionMutex;
    std::shared_ptr<SessionRelay> sessionRelay; // GUI thread
    quint64 sessionGeneration = 0;              // GUI thread
    bool sessionChanging = false;               // GUI thread: a start or stop is under way

    QTimer *lightLeadTimer = nullptr;
    QTimer *lightOffTimer = nullptr;

    // Files of stopped recordings being finished, one after another off the
    // GUI thread; finishMutex guards the three below.
    void deliverFinishedVideos();
    std::mutex finishMutex;
    QFuture<void> finishingTask;
    QStringList finishingFiles;                // stopped, not yet complete
    QList<QPair<int, QString>> finishedFiles; // complete, stopedRecVideo not yet emitted
};

// Logarithmic exposure of the DirectShow cameras, both in place.
void microsecondsToLog2(int &value);
void log2ToMicroseconds(int &value);
