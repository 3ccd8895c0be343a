#pragma once

#include "platform/capture/capturetypes.h"

#include <QUuid>

#include <optional>
#include <vector>

// One video-input device as the video-class driver sees it: its source (bound
// once), its stream capabilities and current format, a preview stream that hands
// samples to a sink on the port's own thread, the camera-control and
// video-processing properties, and the kernel-streaming topology with node
// property requests for extension units.
//
// Contracts: the sink runs on the port's streaming thread, one sample at a time,
// between run and stop. With grabber subtype FourccRgb24 a sample is one bottom-up
// BGR frame with rows padded to 4 bytes (the port converts other uncompressed
// formats itself); with FourccMjpg or FourccH264 it is the compressed sample as the
// device sent it. stop and teardown are synchronous: when they return no sink call
// runs or will run. All statuses are HRESULT-style (negative is failure).
class CaptureDevice
{
public:
    virtual ~CaptureDevice();

    // Binds the source filter and adds it to the device's graph.
    virtual SdkResult bindSource() = 0;
    // Releases the source; properties and streams are gone until the next bind.
    virtual void unbindSource() = 0;
    virtual bool hasPropSet(PropSet set) = 0;

    // Stream capabilities of the first output pin; none without a stream
    // configuration.
    virtual std::optional<std::vector<MediaCap>> caps() = 0;
    virtual std::optional<MediaCap> currentFormat() = 0;
    virtual SdkResult setFormat(size_t capIndex) = 0;

    // Builds the preview stream into a grabber of the subtype: S_OK,
    // CaptureNoPreviewPin (also built) or a failure.
    virtual SdkResult renderPreview(uint32_t grabberSubtype, SampleSink sink) = 0;
    virtual SdkResult run() = 0;
    virtual void stop() = 0;
    virtual void teardown() = 0;

    virtual SdkResult getRange(PropSet set, int32_t id, PropRange &range) = 0;
    virtual SdkResult get(PropSet set, int32_t id, int32_t &value, int32_t &flags) = 0;
    virtual SdkResult set(PropSet set, int32_t id, int32_t value, int32_t flags) = 0;

    // Node types of the source's topology; none without topology information.
    virtual std::optional<std::vector<QUuid>> topologyNodeTypes() = 0;
    virtual bool hasKsControl() = 0;
    // One node property request (get or set) of an extension unit; bytesReturned
    // is the payload length actually transferred.
    virtual SdkResult nodeProperty(const QUuid &propertySet, uint32_t selector, bool isSet,
                                   uint32_t nodeId, uint8_t *data, uint32_t length,
                                   uint32_t &bytesReturned) = 0;

    // Whether standard properties can carry register tunnels (an address written
    // into one property, data through another) to the camera unchanged.
    virtual bool canTunnelRegisters() const = 0;
    // The pause between two USB control requests (a sleep on real devices).
    virtual void pause(int ms) = 0;
};
