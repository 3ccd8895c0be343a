#pragma once

#include <QList>
#include <QObject>
#include <QRect>
#include <QRectF>
#include <QSize>

#include <cstdint>

// One open video-class sCMOS device: its stream (open, resolution, frames) and one
// operation per camera control. Range getters write minimum, maximum and default
// (callers preset them); getters give 0 when nothing could be read; setters give
// the status of their last device request (negative is failure), which no caller
// needs to examine. Every operation runs on the GUI thread; imageCome is emitted on
// the device's streaming thread.
class KvSCMOS : public QObject
{
    Q_OBJECT
public:
    ~KvSCMOS() override;

    // Device family 3 to 6 and whether an extension-unit model serves the device.
    virtual int deviceFamily() const = 0;
    virtual bool hasModel() const = 0;

    virtual bool open() = 0;
    virtual void closeAndDelete() = 0;
    virtual QList<QSize> resolutions() = 0;
    // False when the stream did not start again.
    virtual bool changeResolution(int index) = 0;
    virtual QSize frameSize() = 0;
    virtual bool hasAutoExposure() = 0;
    virtual int32_t setAutoExposure(bool on) = 0;
    virtual bool hasExposureCompensation() = 0;
    virtual int32_t resetBacklightCompensation() = 0;
    virtual void getAeTargetRange(int *min, int *max, int *def) = 0;
    virtual int32_t setAeTarget(int value) = 0;
    virtual int getExpTime() = 0;
    virtual int32_t setAeRect(QRect rect) = 0;
    virtual QRect getAeRect() = 0;
    virtual int getGain() = 0;
    virtual void getExpTimeRange(int *min, int *max, int *def) = 0;
    virtual int32_t setExpTime(int microseconds) = 0;
    virtual void getGainRange(int *min, int *max, int *def) = 0;
    virtual int32_t setGain(int value) = 0;
    virtual bool hasGain() = 0;
    virtual bool hasWhiteBalance() = 0;
    virtual int32_t setWbMode(int mode) = 0;
    virtual int32_t whiteBalanceOnce() = 0;
    virtual void getWbRedRange(int *min, int *max, int *def) = 0;
    virtual int32_t setWbRed(int value) = 0;
    virtual int getWbRed() = 0;
    virtual void getWbGreenRange(int *min, int *max, int *def) = 0;
    virtual int32_t setWbGreen(int value) = 0;
    virtual int getWbGreen() = 0;
    virtual void getWbBlueRange(int *min, int *max, int *def) = 0;
    virtual int32_t setWbBlue(int value) = 0;
    virtual int getWbBlue() = 0;
    virtual bool hasAutoWhiteBalance() = 0;
    virtual int32_t setAutoWhiteBalance(int mode) = 0;
    virtual void getWbTempRange(int *min, int *max, int *def) = 0;
    virtual int32_t setWbTemp(int value) = 0;
    virtual int getWbTemp() = 0;
    virtual bool hasWbTemp() = 0;
    virtual int32_t setWbRect(QRectF rect) = 0;
    virtual void getHueRange(int *min, int *max, int *def) = 0;
    virtual int32_t setHue(int value) = 0;
    virtual void getSaturationRange(int *min, int *max, int *def) = 0;
    virtual int32_t setSaturation(int value) = 0;
    virtual void getBrightnessRange(int *min, int *max, int *def) = 0;
    virtual int32_t setBrightness(int value) = 0;
    virtual void getContrastRange(int *min, int *max, int *def) = 0;
    virtual int32_t setContrast(int value) = 0;
    virtual void getGammaRange(int *min, int *max, int *def) = 0;
    virtual int32_t setGamma(int value) = 0;
    virtual int getLightFrequency() = 0;
    virtual int32_t setLightFrequency(int value) = 0;
    virtual int32_t setColorMode(int mode) = 0;
    virtual bool hasHardwareFlip(bool vertical) = 0;
    virtual int32_t setFlip(bool vertical, int on) = 0;
    virtual void getSharpnessRange(int *min, int *max, int *def) = 0;
    virtual int32_t setSharpness(int value) = 0;
    virtual void getDenoiseRange(int *min, int *max, int *def) = 0;
    virtual int32_t setDenoise(int value) = 0;
    virtual void getAfModeRange(int *min, int *max, int *def) = 0;
    virtual int32_t setAfMode(int mode) = 0;
    virtual int getAfMode() = 0;
    virtual void getAfPositionRange(int *min, int *max, int *def) = 0;
    virtual int32_t setAfPosition(int value) = 0;
    virtual int getAfPosition() = 0;
    virtual void getAfAbsolutePositionRange(int *min, int *max, int *def) = 0;
    virtual void getAfZoneRange(int *min, int *max, int *def) = 0;
    virtual int32_t setAfZone(int zone) = 0;
    virtual int getAfZone() = 0;
    virtual int getAfFeedback() = 0;
    virtual void getZoomRange(int *min, int *max, int *def) = 0;
    virtual int32_t setZoom(int value) = 0;
    virtual int getZoom() = 0;
    virtual void getBpsRange(int *min, int *max, int *def) = 0;
    virtual int32_t setBps(int value) = 0;
    virtual int getBps() = 0;
    virtual void getLightSourceRange(int *min, int *max, int *def) = 0;
    virtual int32_t setLightSource(int value) = 0;
    virtual int getLightSource() = 0;
    virtual int getFirmwareVersion() = 0;

signals:
    // One frame: bottom-up BGR rows padded to 4 bytes, valid until the next frame.
    void imageCome(void *data, int width, int height);
};
