#pragma once

#include "camera/directshow/kvscmosxu.h"

#include <QByteArray>

class CaptureDevice;

// The extension units of a video-class sCMOS camera as node properties of its
// source: the first vendor-specific node of the topology is the controls unit
// (auto exposure with target and window, white-balance mode and gains, the
// exposure selector 13), the second the registers unit (16-bit sensor register
// addresses with 8-bit or 16-bit data). The model classes add gain, exposure time
// and flips on top through the register access.
//
// Requests made before the units were found (node id -1 or no control of the
// source) are refused with E_FAIL and sent nowhere. The window options need the
// capture and sensor sizes, which the device sets at every resolution change;
// while either size is 0 they are refused and read back as 0.
class KVSCMOSXUWIN : public KVSCMOSXU
{
public:
    KVSCMOSXUWIN();
    ~KVSCMOSXUWIN() override;

    // Finds the two units on the device's source (kept for the object's life).
    void findNodes(CaptureDevice *source);

    int32_t getRange(int option, int *min, int *max, int *def) override;
    void setOption(int option, int value) override;
    void getOption(int option, int *value) override;
    int32_t modelRange(int option, int *min, int *max, int *def) override;
    int32_t modelSet(int option, int value) override;
    int32_t modelGet(int option, int *value) override;

    void setCaptureSize(int width, int height);
    void setSensorSize(int width, int height);
    int captureWidth() const { return m_captureWidth; }
    int captureHeight() const { return m_captureHeight; }
    int sensorWidth() const { return m_sensorWidth; }
    int sensorHeight() const { return m_sensorHeight; }
    int controlsNode() const { return m_controlsNode; }
    int registersNode() const { return m_registersNode; }

    // Sensor registers, on the registers unit. A read presets nothing: callers
    // preset the value, and a failed read leaves it.
    int32_t readReg8(uint16_t address, int *value);
    int32_t readReg16(uint16_t address, int *value);
    int32_t writeReg8(uint16_t address, int value);
    int32_t writeReg16(uint16_t address, int value);

    // Controls-unit selector requests (selector 13 for the model classes).
    int32_t controlGet(uint32_t selector, uint8_t *data, uint32_t length,
                       uint32_t *bytesReturned = nullptr);
    int32_t controlSet(uint32_t selector, const uint8_t *data, uint32_t length);

private:
    int32_t request(bool controls, uint32_t selector, bool isSet, uint8_t *data, uint32_t length,
                    uint32_t *bytesReturned);
    bool windowSizesKnown() const;
    // One register access of 1 or 2 data bytes: the address request, then the data.
    int32_t selectRegister(uint16_t address, uint32_t bytes);
    int32_t readRegister(uint16_t address, uint32_t bytes, int *value);
    int32_t writeRegister(uint16_t address, uint32_t bytes, int value);

    int m_captureWidth = 0;
    int m_captureHeight = 0;
    int m_sensorWidth = 0;
    int m_sensorHeight = 0;
    int16_t m_window[4] = {0, 0, 0, 0}; // left, top, right, bottom
    CaptureDevice *m_ks = nullptr;      // the source's control; owned by the device object
    int m_controlsNode = -1;
    int m_registersNode = -1;
};
