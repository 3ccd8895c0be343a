#pragma once

#include "platform/capture/capturedevice.h"
#include "platform/capture/v4l2mapping.h"

#include <atomic>
#include <thread>
#include <vector>

// One V4L2 capture node as a capture device: formats and discrete frame sizes,
// mmap streaming on a thread of its own (YUYV converted to bottom-up BGR for an
// RGB24 grabber, compressed samples passed on as they come), the standard controls
// of the mapping table, and the video-class extension units named in the device's
// USB descriptors through UVCIOC_CTRL_QUERY. Register tunnels through standard
// controls are not supported: the driver neither maps the address controls nor
// passes every read to the camera.
class V4l2CaptureDevice : public CaptureDevice
{
public:
    // node: the /dev path; usbPath: the device's sysfs folder (for descriptors).
    V4l2CaptureDevice(const QString &node, const QString &usbPath);
    ~V4l2CaptureDevice() override;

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
    bool canTunnelRegisters() const override { return false; }
    void pause(int ms) override;

private:
    struct Buffer
    {
        void *start = nullptr;
        size_t length = 0;
    };
    int xioctl(unsigned long request, void *arg) const;
    void streamLoop();
    void releaseBuffers();

    QString m_node;
    QString m_usbPath;
    int m_fd = -1;
    int m_wake[2] = {-1, -1};
    std::vector<MediaCap> m_caps;
    std::vector<v4l2map::ExtensionUnit> m_units; // controls unit, then registers unit
    uint32_t m_grabber = 0;
    SampleSink m_sink;
    std::vector<Buffer> m_buffers;
    std::vector<uint8_t> m_converted;
    std::thread m_thread;
    std::atomic<bool> m_stopping{false};
    int m_width = 0;
    int m_height = 0;
    int m_stride = 0;
    uint32_t m_pixelFormat = 0;
};
