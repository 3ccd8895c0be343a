#pragma once

#include "camera/directshow/kvscmos.h"
#include "camera/directshow/scmosidtables.h"
#include "platform/capture/capturetypes.h"

#include <QList>
#include <QString>

#include <memory>

class CaptureDevice;
class CSampleGrabberCB;
class KVSCMOSXUWIN;
struct ScmosControlRoutes;

// One video-class sCMOS device over the capture port. Built from its display name
// and the unbound device (which it owns); the constructor classifies it without any
// device request: family 4, 5 or 6 by the identifier tables (else 3), and, found
// independently, the model class whose extension-unit object serves the sensor.
//
// Graph states: empty (nothing built) -> built (source bound, preview rendered) ->
// streaming (run). open goes to streaming from any state; changeResolution stops,
// tears down, selects the size and streams again; closeAndDelete ends it from any
// state. Frames arrive on the port's thread into the grabber callback, which
// decodes or copies them into its one buffer and emits imageCome from there. The
// callback's size, buffer and decoder change only while the stream is stopped.
//
// Property operations (kvscmoswinprops.cpp) dispatch on the family: plain
// properties, the model object, or register tunnels through standard properties,
// paced by the device's pauses.
class KVSCMOSWIN : public KvSCMOS
{
    Q_OBJECT
public:
    KVSCMOSWIN(const QString &displayName, std::unique_ptr<CaptureDevice> device,
               const ScmosIdTables &tables);
    ~KVSCMOSWIN() override;

    int deviceFamily() const override { return m_family; }
    bool hasModel() const override { return m_model != nullptr; }
    KVSCMOSXUWIN *modelXu() const { return m_model.get(); }
    ScmosModel modelKind() const { return m_modelKind; }
    const QString &displayName() const { return m_displayName; }
    CaptureDevice *device() const { return m_device.get(); }
    bool isPreviewBuilt() const { return m_previewBuilt; }
    bool isRunning() const { return m_running; }
    const QList<int> &captureFourccs() const { return m_captureFourccs; }

    bool open() override;
    void closeAndDelete() override;
    QList<QSize> resolutions() override;
    bool changeResolution(int index) override;
    QSize frameSize() override;

    bool hasAutoExposure() override;
    int32_t setAutoExposure(bool on) override;
    bool hasExposureCompensation() override;
    int32_t resetBacklightCompensation() override;
    void getAeTargetRange(int *min, int *max, int *def) override;
    int32_t setAeTarget(int value) override;
    int getExpTime() override;
    int32_t setAeRect(QRect rect) override;
    QRect getAeRect() override;
    int getGain() override;
    void getExpTimeRange(int *min, int *max, int *def) override;
    int32_t setExpTime(int microseconds) override;
    void getGainRange(int *min, int *max, int *def) override;
    int32_t setGain(int value) override;
    bool hasGain() override;
    bool hasWhiteBalance() override;
    int32_t setWbMode(int mode) override;
    int32_t whiteBalanceOnce() override;
    void getWbRedRange(int *min, int *max, int *def) override;
    int32_t setWbRed(int value) override;
    int getWbRed() override;
    void getWbGreenRange(int *min, int *max, int *def) override;
    int32_t setWbGreen(int value) override;
    int getWbGreen() override;
    void getWbBlueRange(int *min, int *max, int *def) override;
    int32_t setWbBlue(int value) override;
    int getWbBlue() override;
    bool hasAutoWhiteBalance() override;
    int32_t setAutoWhiteBalance(int mode) override;
    void getWbTempRange(int *min, int *max, int *def) override;
    int32_t setWbTemp(int value) override;
    int getWbTemp() override;
    bool hasWbTemp() override;
    int32_t setWbRect(QRectF rect) override;
    void getHueRange(int *min, int *max, int *def) override;
    int32_t setHue(int value) override;
    void getSaturationRange(int *min, int *max, int *def) override;
    int32_t setSaturation(int value) override;
    void getBrightnessRange(int *min, int *max, int *def) override;
    int32_t setBrightness(int value) override;
    void getContrastRange(int *min, int *max, int *def) override;
    int32_t setContrast(int value) override;
    void getGammaRange(int *min, int *max, int *def) override;
    int32_t setGamma(int value) override;
    int getLightFrequency() override;
    int32_t setLightFrequency(int value) override;
    int32_t setColorMode(int mode) override;
    bool hasHardwareFlip(bool vertical) override;
    int32_t setFlip(bool vertical, int on) override;
    void getSharpnessRange(int *min, int *max, int *def) override;
    int32_t setSharpness(int value) override;
    void getDenoiseRange(int *min, int *max, int *def) override;
    int32_t setDenoise(int value) override;
    void getAfModeRange(int *min, int *max, int *def) override;
    int32_t setAfMode(int mode) override;
    int getAfMode() override;
    void getAfPositionRange(int *min, int *max, int *def) override;
    int32_t setAfPosition(int value) override;
    int getAfPosition() override;
    void getAfAbsolutePositionRange(int *min, int *max, int *def) override;
    void getAfZoneRange(int *min, int *max, int *def) override;
    int32_t setAfZone(int zone) override;
    int getAfZone() override;
    int getAfFeedback() override;
    void getZoomRange(int *min, int *max, int *def) override;
    int32_t setZoom(int value) override;
    int getZoom() override;
    void getBpsRange(int *min, int *max, int *def) override;
    int32_t setBps(int value) override;
    int getBps() override;
    void getLightSourceRange(int *min, int *max, int *def) override;
    int32_t setLightSource(int value) override;
    int getLightSource() override;
    int getFirmwareVersion() override;

    // The frame callback of the grabber: the top line takes the line below it,
    // then imageCome.
    static void frameCallback(void *owner, int width, int height, uint8_t *buffer);

private:
    // Graph.
    int32_t buildGraph();
    int32_t buildPreviewPath();
    bool start();
    bool stop();
    void teardown();
    void releaseInterfaces();
    void listCaptureFormats(bool everySubtype);
    void selectFormat(int sizeIndex, int fourccIndex);
    std::optional<MediaCap> currentCapture();

    // Register tunnels and paced direct access (E_NOTIMPL where the port cannot
    // carry them).
    int32_t tunnel4Write(int reg, int value);
    int32_t tunnel4Read(int reg, int *value);
    int32_t ccWrite(int reg, int value);
    int32_t ccRead(int reg, int *value);
    void ccRange(int reg, int *min, int *max, int *def);
    int32_t pacedVpaSet(int id, int value, int32_t flags);
    int32_t pacedVpaGet(int id, int *value);
    void pacedVpaRange(int id, int *min, int *max, int *def);
    // Plain property access (no pause).
    int32_t propRange(PropSet set, int id, int *min, int *max, int *def, int *caps = nullptr);
    int32_t propSet(PropSet set, int id, int value, int32_t flags);
    int32_t propGet(PropSet set, int id, int *value);
    bool tunnelsReachable() const;
    // Whether the source's property set was found at the build.
    bool holds(PropSet set) const;
    int32_t ccWbModeWrite(int mode);
    void refreshRegister10();
    // A control reached one way per family, by its row of the route table.
    void routedRange(const ScmosControlRoutes &routes, int *min, int *max, int *def);
    int32_t routedSet(const ScmosControlRoutes &routes, int value);
    int routedGet(const ScmosControlRoutes &routes);
    int32_t modelSet(int option, int value);
    int modelGet(int option);
    void modelRange(int option, int *min, int *max, int *def);

    QString m_displayName;
    std::unique_ptr<CaptureDevice> m_device;
    ScmosIdTables m_tables;
    int m_family = 3;
    ScmosModel m_modelKind = ScmosModel::None;
    std::unique_ptr<KVSCMOSXUWIN> m_model;

    bool m_builder = false;
    bool m_sourceBound = false;
    bool m_cameraControl = false;
    bool m_procAmp = false;
    bool m_captureConfig = false;
    std::unique_ptr<CSampleGrabberCB> m_callback;
    QList<QSize> m_captureSizes;
    QList<int> m_captureFourccs;
    bool m_previewBuilt = false;
    bool m_running = false;
    int m_expRange[3] = {-1, -1, -1};
    bool m_expRangeKept = false;
};
