#pragma once

#include "platform/capture/capturedevice.h"
#include "platform/capture/simcalllog.h"
#include "platform/capture/simpicture.h"

#include <QByteArray>
#include <QHash>

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

// How a simulated video-class camera answers its properties.
enum class SimPersonality
{
    Plain,   // standard camera-control and video-processing properties
    Model,   // Plain, and the two extension units with a sensor register file
    Family4, // a register tunnel through video-processing 5 (address) and 2 (data)
    Family5, // a register tunnel through camera-control 2 (address) and 3 (data),
             // red and blue white-balance gains packed into camera-control 6
    Family6, // the family-5 tunnel, with green and blue gains on video processing
};

// One simulated camera of the port.
struct SimCameraSpec
{
    QString displayName;
    std::optional<QString> friendlyName;
    SimPersonality personality = SimPersonality::Plain;
    // Model: bytes of the controls unit's exposure selector (13); 0 when absent.
    int exposureSelectorBytes = 6;
    // Stream capabilities in the device's order, and the format in force before
    // any is chosen (index into caps).
    std::vector<MediaCap> caps;
    size_t initialFormat = 0;
    int framesPerSecond = 15;
    int firmwareVersion = 60; // families 5 and 6: register 20
    bool hasCameraControl = true;
    bool hasProcAmp = true;
    bool hasTopology = true; // Model: the extension units are in the topology
};

// MJPG 1280x720, 1920x1080 and 640x480 (VideoInfo), then YUY2 640x480.
std::vector<MediaCap> simDefaultCaps();

// A simulated video-class camera: the personality's property tables, a sensor
// register file behind the extension units, and a streaming thread that renders
// the specimen at the device's rate (bottom-up BGR for an RGB24 grabber, a JPEG
// for an MJPG one). Every request and pause goes to the call log, where injected
// faults make requests fail. The picture follows exposure, gain, white balance
// and flips where the personality has them as plain properties or registers.
class SimCaptureDevice : public CaptureDevice
{
public:
    SimCaptureDevice(const SimCameraSpec &spec, std::shared_ptr<SimCallLog> log);
    ~SimCaptureDevice() override;

    SdkResult bindSource() override;
    void unbindSource() override;
    bool hasPropSet(PropSet set) override;
    std::optional<std::vector<MediaCap>> caps() override;
    std::optional<MediaCap> currentFormat() override;
    SdkResult setFormat(size_t capIndex) override;
    SdkResult renderPreview(uint32_t grabberSubtype, SampleSink sink) override;
    SdkResult run() override;
    void stop() override;
    void teardown() override;
    SdkResult getRange(PropSet set, int32_t id, PropRange &range) override;
    SdkResult get(PropSet set, int32_t id, int32_t &value, int32_t &flags) override;
    SdkResult set(PropSet set, int32_t id, int32_t value, int32_t flags) override;
    std::optional<std::vector<QUuid>> topologyNodeTypes() override;
    bool hasKsControl() override;
    SdkResult nodeProperty(const QUuid &propertySet, uint32_t selector, bool isSet, uint32_t nodeId,
                           uint8_t *data, uint32_t length, uint32_t &bytesReturned) override;
    bool canTunnelRegisters() const override { return true; }
    void pause(int ms) override;

    // Test access to the device's state.
    const SimCameraSpec &spec() const { return m_spec; }
    int32_t propertyValue(PropSet set, int32_t id) const;
    void setPropertyValue(PropSet set, int32_t id, int32_t value);
    int32_t registerValue(int reg) const; // families 4 to 6
    void setRegisterValue(int reg, int32_t value);
    uint16_t sensorRegister(uint16_t address) const; // Model
    void setSensorRegister(uint16_t address, uint16_t value);
    QByteArray controlPayload(uint32_t selector) const; // Model, controls unit
    void setControlPayload(uint32_t selector, const QByteArray &bytes);
    bool isStreaming() const { return m_streaming; }
    // The next n samples are cut to half their length.
    void truncateSamples(int n) { m_truncate = n; }
    uint64_t samplesDelivered() const { return m_delivered; }

private:
    struct Prop
    {
        PropRange range;
        int32_t value = 0;
        int32_t flags = PropFlagManual;
    };
    struct Reg
    {
        int32_t min = 0, max = 0, def = 0, value = 0;
    };

    SdkResult logged(const QString &line, uint32_t *bytesReturned = nullptr);
    void stopThread();
    void buildTables();
    void streamLoop();
    QByteArray makeSample(uint32_t subtype, int width, int height, int phase);
    SimPicture::Look look() const;

    SimCameraSpec m_spec;
    std::shared_ptr<SimCallLog> m_log;
    bool m_bound = false;
    size_t m_format = 0;

    mutable std::mutex m_stateMutex; // properties, registers, payloads
    std::map<std::pair<int, int32_t>, Prop> m_props;
    std::map<int, Reg> m_regs;
    int32_t m_latch = -1;
    bool m_latchByProcAmp = false;
    std::map<int32_t, int32_t>
        m_procAmpRegs; // families 5 and 6: the bank behind video processing 5
    std::map<uint16_t, uint16_t> m_sensor;
    uint16_t m_sensorAddress8 = 0;
    uint16_t m_sensorAddress16 = 0;
    std::map<uint32_t, QByteArray> m_payloads;
    uint64_t m_stateVersion = 0;

    uint32_t m_grabber = 0;
    SampleSink m_sink;
    std::thread m_thread;
    std::mutex m_runMutex;
    std::condition_variable m_wake;
    bool m_stopRequested = false;
    std::atomic<bool> m_streaming{false};
    std::atomic<int> m_truncate{0};
    std::atomic<uint64_t> m_delivered{0};
    SimPicture m_picture;
    // Encoded samples by phase, valid for one state version and size.
    QHash<int, QByteArray> m_sampleCache;
    uint64_t m_cacheVersion = ~0ull;
    QSize m_cacheSize;
};
