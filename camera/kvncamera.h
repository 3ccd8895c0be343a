#pragma once

#include "camera/kvcamera.h"
#include "dorvi.h"

#include <QTimer>

#include <vector>

// The network camera (camera type 2) on the network-camera library. Every library
// call goes through the shared SdkBinding; every slot does nothing while the
// handle is null (closed, or between the close and the reopen of a resolution
// change).
//
// Streaming is pull mode: the library's thread calls the callback registered with
// _Init, which the main window turns into a queued signal; the control panel hands
// the events of the open network camera to eventOccurred, which runs onEventCome on
// the GUI thread: 3 a parameter the device changed itself, 4 a frame, 128 a device
// error. A frame is pulled bottom-up in B, G, R into a staging buffer and brought to
// the common form in frameData in one pass before the sinks see it.
//
// Open order: close, _Open, parameter blocks from the descriptors and the device,
// frame size and buffers, streaming, the event connection, resolutions, regions,
// the clock. Close order: end recording and a running session, _Close, buffers.
class KvNCamera : public KvCamera
{
    Q_OBJECT
public:
    explicit KvNCamera(const NetDeviceRecord &record);
    ~KvNCamera() override;

    const NetDeviceRecord &device() const { return record; }
    bool isOpen() const { return handle != nullptr; }
    // The display name and the id of the record, read no further than their fields.
    QString deviceName() const;
    QString deviceId() const;
    // How long a resolution change waits between the close and the reopen of the
    // device (the device restarts meanwhile); the GUI stays responsive.
    int restartDelayMs = 5000;
    // The auto-focus zone grid (from the afZone maximum).
    int afZoneColumns = 0;
    int afZoneRows = 0;

    int cameraType() override;
    QString title() override;
    int open() override;
    void close() override;
    bool hasWhiteBalance() override;
    bool hasWbRoi() override;
    bool hasAeRoi() override;
    void snap(int kind) override;
    void getAuxRects(QRect *blackBalance, QRect *autoExposure, QRect *whiteBalance) override;
    QRect afRect() override;
    void readResolutions() override;
    void loadParamsFromSettings(const QString &group, CameraParamBlock *block) override;
    void startRecording(int width, int height) override;
    void stopRecording() override;

    // Regions after open and after a stream restart, a flip or a panel change.
    void loadAuxRects();
    void refreshAuxRects();
    // A parameter the device reports changed.
    void onParamChanged(int code);

public slots:
    pCameraParam loadParamsCfg() override;
    void saveParamsCfg() override;
    void onEventCome(uint event, uint value) override;
    void onAfRectChanged(QPointF point) override;
    void onAuxRectChanged(QRect rect, eAuxRectType type) override;
    void onExpTimeValueChanged(int microseconds) override;
    void onExpGainValueChanged(int value) override;
    void onExpTgtValueChanged(int value) override;
    void onAutoExpStateChanged(int state) override;
    void onLowLightCompStateChanged(int state) override;
    void onExpDftClicked(bool checked) override;
    void onAWBStateChanged(int state) override;
    void onWBClicked(bool checked) override;
    void onWBDftClicked(bool checked) override;
    void onWBTempValueChanged(int value) override;
    void onWBTintValueChanged(int value) override;
    void onWBRValueChanged(int value) override;
    void onWBGValueChanged(int value) override;
    void onWBBValueChanged(int value) override;
    void onColorDftClicked(bool checked) override;
    void onHueValueChanged(int value) override;
    void onSatValueChanged(int value) override;
    void onBriValueChanged(int value) override;
    void onContrastValueChanged(int value) override;
    void onGammaValueChanged(int value) override;
    void onLightFrequencyClicked(int index, bool checked) override;
    void onColorModeClicked(int index, bool checked) override;
    void onVFlipClicked(bool checked) override;
    void onHFlipClicked(bool checked) override;
    void onSharpnessValueChanged(int value) override;
    void onDenoiseValueChanged(int value) override;
    void onMiscDftClicked() override;
    void onBpsValueChanged(int value) override;
    void onBpsDftClicked() override;
    void onLightValueChanged(int level) override;
    void onAfModeChanged(int mode) override;
    void onAfPositionChanged(int position) override;
    void onAfZoneChanged(int zone) override;
    void onZoomChanged(int zoom) override;
    void onSliderPressed() override;
    void onSliderReleased() override;
    void onPanelHideStatusChanged(int code) override;
    void onCaptureImageClicked(bool checked) override;
    void onRecordVideoClicked(bool checked) override;
    void onCurPreviewResIndexChanged(int index) override;

private:
    void onFrame();
    // Opens the device again after a resolution change (restartDelayMs after the
    // close); EventError 1 when it does not open or stream.
    void reopen();
    // Close, then reopen after the delay, at the resolution the device was given.
    void restartStream();
    // Frame size into the header and the two buffers.
    bool sizeBuffers();
    int para(int code) const;
    void putPara(int code, int value);
    // The flip codes in use: 36 and 37 when their descriptors say supported, else
    // 129 and 130.
    int vflipCode() const;
    int hflipCode() const;
    bool descriptorSupported(int code) const;
    // The cell of a zone in the grid over the frame (null without a grid).
    QRect zoneCell(int zone) const;
    // A value slot: writes the device, keeps the value, sends the event (if any).
    void setValue(int code, int entry, int value, int event = -1);
    // The image the next frame is converted into: one no view still holds.
    QImage &nextFrameImage();

    DorviHandle handle = nullptr;
    NetDeviceRecord record;
    QElapsedTimer clock;
    QRect wbRect;
    QRect afRectangle;
    // The frame in the common form (frameData points into one of them): two images
    // by turns, so that the live view keeps the last one shown by sharing it while
    // the next is converted into the other.
    QImage frameImages[2];
    int frameImageIndex = 0;
    std::vector<uint8_t> pullBuffer; // the device's bottom-up B, G, R frame
    QTimer restartTimer;
};
