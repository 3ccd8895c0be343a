#pragma once

#include "camera/directshow/scmosdeviceentry.h"
#include "camera/kvcamera.h"

#include <QImage>
#include <QMutex>
#include <QRect>
#include <QSize>

#include <atomic>
#include <initializer_list>
#include <mutex>
#include <vector>

class KvSCMOS;
class KVSCMOSCAMERAWIN;

// The camera of a video-class sCMOS device (camera types 3 to 6: its device
// family). It owns one device object, made by the video-class enumerator from the
// entry's display name; the friendly name is its title and its settings group.
//
// Frame road. The device's streaming thread (onImageCome, connected directly)
// drops frames of another size than the frame header, turns each frame upright
// into red-green-blue order in one pass (with the software flips of devices that
// cannot flip themselves) into a back image, hands it to the recorder (unless a
// session is open: every frame, stamped with its arrival in stream time), swaps it
// with the hand-over image and posts one delivery to the GUI thread. There
// (deliverFrame) the newest frame becomes frameData and passes the base's other
// sinks in their order: view, timed capture, then the session or the snapshot,
// capture and training-ROI requests. No widget, view or setting is touched from
// the streaming thread; frames that arrive faster than the GUI takes them are
// replaced by newer ones (the recording still has them).
//
// The live view keeps the frame image it shows without a copy of its own, so the
// streaming side never writes into an image someone else holds: it takes the
// spare one instead, or a fresh one when that too is held.
//
// frameMutex holds the streaming side off while the frame size and buffers change
// (resolution change, close); the device's stream stops synchronously, and the
// mutex is never held while it stops.
class KvSCamera : public KvCamera
{
    Q_OBJECT
public:
    explicit KvSCamera(const ScmosDeviceEntry &entry, KVSCMOSCAMERAWIN *enumerator = nullptr);
    ~KvSCamera() override;

    const ScmosDeviceEntry &entry() const { return m_entry; }
    KvSCMOS *device() const { return m_device; }

    int cameraType() override;
    QString title() override;
    int open() override;
    void close() override;
    void snap(int kind) override;
    bool hasWhiteBalance() override;
    bool hasWbRoi() override;
    bool hasAeRoi() override;
    QRect afRect() override;
    void getAuxRects(QRect *blackBalance, QRect *autoExposure, QRect *whiteBalance) override;
    void applyParams(pCameraParam params) override;
    void readResolutions() override;
    int expTimeToSlider(int microseconds) override;
    int sliderToExpTime(int position) override;
    void setExpTimeRange(int minUs, int maxUs, int *sliderMinimum, int *sliderMaximum) override;

    void loadAuxRects();
    void refreshAuxRects();

    // The zone grid of auto focus and its rectangles (frame pixels, inclusive).
    int zoneColumns() const { return m_zoneColumns; }
    int zoneRows() const { return m_zoneRows; }
    QSize largestPreviewSize() const { return m_largest; }
    bool softwareFlipVertical() const { return m_softFlipV; }
    bool softwareFlipHorizontal() const { return m_softFlipH; }
    // Zone z of a c x r grid on a w x h frame; null for an empty grid or frame.
    static QRect zoneRect(int columns, int rows, int width, int height, int zone);

public slots:
    void onImageCome(void *data, int width, int height);
    void onMonitor();
    void onAuxRectChanged(QRect rect, eAuxRectType type) override;
    void onAfRectChanged(QPointF point) override;
    void onCurPreviewResIndexChanged(int index) override;
    void onPanelHideStatusChanged(int panel) override;
    void onRecordVideoClicked(bool checked) override;
    void onCaptureImageClicked(bool checked) override;
    void onSliderPressed() override;
    void onSliderReleased() override;
    void onExpDftClicked(bool checked) override;

    pCameraParam loadParamsCfg() override;
    void saveParamsCfg() override;
    void onAutoExpStateChanged(int state) override;
    void onExpTimeValueChanged(int microseconds) override;
    void onExpGainValueChanged(int value) override;
    void onExpTgtValueChanged(int value) override;
    void onAWBStateChanged(int state) override;
    void onWBMode(int mode) override;
    void onWBClicked(bool checked) override;
    void onWBDftClicked(bool checked) override;
    void onWBTempValueChanged(int value) override;
    void onWBRValueChanged(int value) override;
    void onWBGValueChanged(int value) override;
    void onWBBValueChanged(int value) override;
    void onHueValueChanged(int value) override;
    void onBriValueChanged(int value) override;
    void onContrastValueChanged(int value) override;
    void onGammaValueChanged(int value) override;
    void onSatValueChanged(int value) override;
    void onColorDftClicked(bool checked) override;
    void onColorModeClicked(int mode, bool checked) override;
    void onLightFrequencyClicked(int choice, bool checked) override;
    void onHFlipClicked(bool checked) override;
    void onVFlipClicked(bool checked) override;
    void onSharpnessValueChanged(int value) override;
    void onDenoiseValueChanged(int value) override;
    void onMiscDftClicked() override;
    void onAfModeChanged(int mode) override;
    void onAfPositionChanged(int position) override;
    void onAfZoneChanged(int zone) override;
    void onZoomChanged(int zoom) override;
    void onBpsValueChanged(int value) override;
    void onBpsDftClicked() override;
    void onLightValueChanged(int level) override;

private:
    // GUI thread: the newest handed-over frame through the sinks.
    void deliverFrame();
    // Whether the block builder and slider take the model's road (family 3 with an
    // extension-unit model; other families are served by their family).
    bool modelRoad() const;
    bool onVideoView() const;
    void sizeFrameBuffers(int width, int height);
    void freeFrameBuffers();
    void updateStreamFlips();
    QRect mirrored(const QRect &rect) const;
    using Setter = int32_t (KvSCMOS::*)(int);
    // Which entries a put reaches: changed valid ones, or every changed one.
    enum class PutGuard
    {
        ValidAndChanged,
        Changed,
    };
    struct DefaultPut
    {
        int index;
        Setter setter;
        eEvent event;
    };
    // Events for a value slot: kept value, event.
    void keepAndReport(int index, int value, eEvent event);
    // An entry the guard lets through: the setter, then the value kept. False otherwise.
    bool putValue(int index, int value, Setter setter, PutGuard guard = PutGuard::ValidAndChanged);
    // putValue, then the event with the value when it was put.
    void putAndReport(int index, int value, Setter setter, eEvent event);
    // Exposure time and gain: a changed valid value is kept and reported, and put
    // only while automatic exposure is off.
    void putUnlessAuto(int index, int value, Setter setter, eEvent event);
    // Each row whose valid default differs from the kept value: put, kept, reported.
    void putDefaults(std::initializer_list<DefaultPut> rows);
    // A flip clicked: the device flips unless the software does, then the kept
    // value, the stream's flips and the rectangles follow.
    void flipClicked(bool vertical, bool checked);

    ScmosDeviceEntry m_entry;
    KVSCMOSCAMERAWIN *m_enumerator;
    KvSCMOS *m_device = nullptr;
    QSize m_largest{-1, -1};
    QRect m_aeRect;
    QRect m_wbRect;
    QRect m_afRect;
    int m_zoneColumns = 0;
    int m_zoneRows = 0;
    int m_afFeedback = 0;
    bool m_softFlipV = false;
    bool m_softFlipH = false;
    QTimer *m_pollTimer = nullptr;

    // An image of the frame's size the streaming side may write: m_back, else the
    // spare, else a fresh one (both are held while the view keeps a frame).
    QImage &writableBack();

    // Streaming side, guarded by m_frameMutex: the accepted size, the back image and
    // a spare.
    std::mutex m_frameMutex;
    bool m_accepting = false;
    int m_streamWidth = 0;
    int m_streamHeight = 0;
    QImage m_back;
    QImage m_spare;
    // Hand-over between the threads, guarded by m_handoverMutex.
    std::mutex m_handoverMutex;
    QImage m_ready;
    bool m_readyFresh = false;
    // GUI side: the image frameData points to (the view may share it).
    QImage m_front;
    std::atomic<bool> m_deliveryPosted{false};
    std::atomic<uint32_t> m_streamFrames{0};
    // Software flips as the streaming side applies them (kept value and no
    // hardware flip).
    std::atomic<bool> m_streamFlipV{false};
    std::atomic<bool> m_streamFlipH{false};
};
