/*
 * Serves the numbered camera options and the sensor registers as requests to two units of the
 * capture source. setOption and getOption first hand the option to the model hook, then carry out
 * what the controls unit holds. Control and register traffic meets in request(), which picks the
 * node and property set. A register access is two requests, address then data, so nothing else may
 * use the registers unit between them. The window is collected edge by edge in m_window and sent
 * as a whole with option 12.
 */
#include "camera/directshow/kvscmosxuwin.h"

#include "platform/capture/capturedevice.h"

#include <cstring>

namespace {

// Low byte first: 300 (0x012C) becomes 2C 01. Bits above the lowest 16 are dropped.
void put16(uint8_t *p, int v)
{
    p[0] = uint8_t(v & 0xFF);
    p[1] = uint8_t((v >> 8) & 0xFF);
}

// Signed, unlike the register reads: FF FF gives -1 here and 65535 there.
int16_t get16(const uint8_t *p)
{
    return int16_t(uint16_t(p[0] | (p[1] << 8)));
}

// Lets callers of getRange pass null for a bound they do not need.
void setOut(int *p, int v)
{
    if (p)
        *p = v;
}

} // namespace

KVSCMOSXU::~KVSCMOSXU() = default;

KVSCMOSXUWIN::KVSCMOSXUWIN() = default;

KVSCMOSXUWIN::~KVSCMOSXUWIN() = default;

void KVSCMOSXUWIN::findNodes(CaptureDevice *source)
{
    if (!source)
        return;
    const auto nodes = source->topologyNodeTypes();
    if (!nodes)
        return;
    for (size_t i = 0; i < nodes->size(); ++i) {
        if ((*nodes)[i] != nodeTypeDevSpecific())
            continue;
        if (!m_ks && source->hasKsControl())
            m_ks = source;
        // The index in the topology list doubles as the node id sent in request(). With
        // vendor-specific nodes at 2 and 5, the controls unit is 2 and the registers unit 5.
        if (m_controlsNode == -1)
            m_controlsNode = int(i);
        else
            m_registersNode = int(i);
        if (m_controlsNode != -1 && m_registersNode != -1)
            break;
    }
}

// Edges already stored in m_window are not rescaled; they stay in pixels of the former capture
// size until they are set again.
void KVSCMOSXUWIN::setCaptureSize(int width, int height)
{
    m_captureWidth = width;
    m_captureHeight = height;
}

void KVSCMOSXUWIN::setSensorSize(int width, int height)
{
    m_sensorWidth = width;
    m_sensorHeight = height;
}

bool KVSCMOSXUWIN::windowSizesKnown() const
{
    return m_captureWidth > 0 && m_captureHeight > 0 && m_sensorWidth > 0 && m_sensorHeight > 0;
}

int32_t KVSCMOSXUWIN::request(bool controls, uint32_t selector, bool isSet, uint8_t *data,
                              uint32_t length, uint32_t *bytesReturned)
{
    uint32_t returned = 0;
    // Cleared ahead of the refusal below, so a caller that compares the count with its length sees
    // 0 when nothing was sent.
    if (bytesReturned)
        *bytesReturned = 0;
    const int node = controls ? m_controlsNode : m_registersNode;
    if (!m_ks || node < 0)
        return E_FAIL;
    const int32_t hr = m_ks->nodeProperty(controls ? controlsUnitSet() : registersUnitSet(),
                                          selector, isSet, uint32_t(node), data, length, returned);
    if (bytesReturned)
        *bytesReturned = returned;
    return hr;
}

int32_t KVSCMOSXUWIN::controlGet(uint32_t selector, uint8_t *data, uint32_t length,
                                 uint32_t *bytesReturned)
{
    return request(true, selector, false, data, length, bytesReturned);
}

int32_t KVSCMOSXUWIN::controlSet(uint32_t selector, const uint8_t *data, uint32_t length)
{
    // request() takes a writable buffer for both directions, so the caller's const data is copied.
    // The 16 bytes bound what can be set; the longest payload built in this class is 8.
    uint8_t copy[16] = {};
    if (length > sizeof(copy))
        return E_INVALIDARG;
    std::memcpy(copy, data, length);
    return request(true, selector, true, copy, length, nullptr);
}

// ---- registers -------------------------------------------------------------------
// A register is addressed through selector 2 (8-bit data) or 4 (16-bit data) and
// its data moves through the selector after it. A failed address request ends the
// access: the data request would reach the register addressed last.

int32_t KVSCMOSXUWIN::selectRegister(uint16_t address, uint32_t bytes)
{
    uint8_t a[2];
    put16(a, address);
    return request(false, bytes == 1 ? 2 : 4, true, a, 2, nullptr);
}

int32_t KVSCMOSXUWIN::readRegister(uint16_t address, uint32_t bytes, int *value)
{
    const int32_t hr = selectRegister(address, bytes);
    if (hr < 0)
        return hr;
    uint8_t d[2] = {0, 0};
    uint32_t n = 0;
    // A short answer counts as a failure too. Both cases return E_INVALIDARG and leave the
    // caller's value alone, whereas a failed address request passes on its own code.
    if (request(false, bytes == 1 ? 3 : 5, false, d, bytes, &n) < 0 || n != bytes)
        return E_INVALIDARG;
    // After a one-byte read d[1] is still 0, so the result stays within 0 to 255. Two bytes 34 12
    // give 0x1234.
    if (value)
        *value = uint16_t(d[0] | (d[1] << 8));
    return S_OK;
}

int32_t KVSCMOSXUWIN::writeRegister(uint16_t address, uint32_t bytes, int value)
{
    const int32_t hr = selectRegister(address, bytes);
    if (hr < 0)
        return hr;
    uint8_t d[2];
    // With one data byte only d[0] is sent, so writing 0x1FF to an 8-bit register stores 0xFF.
    put16(d, value & 0xFFFF);
    return request(false, bytes == 1 ? 3 : 5, true, d, bytes, nullptr);
}

int32_t KVSCMOSXUWIN::readReg8(uint16_t address, int *value)
{
    return readRegister(address, 1, value);
}

int32_t KVSCMOSXUWIN::readReg16(uint16_t address, int *value)
{
    return readRegister(address, 2, value);
}

int32_t KVSCMOSXUWIN::writeReg8(uint16_t address, int value)
{
    return writeRegister(address, 1, value);
}

int32_t KVSCMOSXUWIN::writeReg16(uint16_t address, int value)
{
    return writeRegister(address, 2, value);
}

// ---- options -----------------------------------------------------------------------

int32_t KVSCMOSXUWIN::modelRange(int, int *, int *, int *)
{
    // The three model hooks refuse all options here; a model class overrides them for what its
    // sensor offers.
    return E_INVALIDARG;
}

int32_t KVSCMOSXUWIN::modelSet(int, int)
{
    return E_INVALIDARG;
}

int32_t KVSCMOSXUWIN::modelGet(int, int *)
{
    return E_INVALIDARG;
}

int32_t KVSCMOSXUWIN::getRange(int option, int *min, int *max, int *def)
{
    // The model answers first and the fixed ranges below overwrite its numbers. The return code
    // remains the model's, also for options filled in here.
    const int32_t hr = modelRange(option, min, max, def);
    switch (option) {
    case 8:
        setOut(min, 16), setOut(max, 208), setOut(def, 48);
        break;
    case 18:
    case 20:
        setOut(min, 0), setOut(max, 255), setOut(def, 128);
        break;
    case 19:
        setOut(min, 0), setOut(max, 255), setOut(def, 64);
        break;
    default:
        break;
    }
    return hr;
}

void KVSCMOSXUWIN::setOption(int option, int value)
{
    // The result is ignored: an option listed below is also sent to the controls unit, whatever
    // the model did with it.
    modelSet(option, value);
    switch (option) {
    case 7: {
        const uint8_t on = value != 0 ? 1 : 0;
        controlSet(6, &on, 1);
        break;
    }
    case 8: {
        uint8_t d[2];
        put16(d, value);
        controlSet(7, d, 2);
        break;
    }
    // Left, right and top are only stored; nothing reaches the camera until option 12, so the
    // bottom edge has to be set last. A value outside the capture size keeps the previous edge.
    case 9:
    case 11:
        if (windowSizesKnown() && value >= 0 && value <= m_captureWidth)
            m_window[option == 9 ? 0 : 2] = int16_t(value);
        break;
    case 10:
        if (windowSizesKnown() && value >= 0 && value <= m_captureHeight)
            m_window[1] = int16_t(value);
        break;
    case 12: {
        if (!windowSizesKnown() || value < 0 || value > m_captureHeight)
            break;
        m_window[3] = int16_t(value);
        // The unit takes position and size, not four edges, scaled from capture to sensor pixels.
        // With a capture width of 640 and a sensor width of 1280, left 100 and right 300 are sent
        // as x 200 and width 400.
        const int16_t dx = int16_t(m_window[2] - m_window[0]);
        const int16_t dy = int16_t(m_window[3] - m_window[1]);
        uint8_t d[8];
        put16(d, int16_t(m_window[0] * m_sensorWidth / m_captureWidth));
        put16(d + 2, int16_t(m_window[1] * m_sensorHeight / m_captureHeight));
        put16(d + 4, int16_t(dx * m_sensorWidth / m_captureWidth));
        put16(d + 6, int16_t(dy * m_sensorHeight / m_captureHeight));
        controlSet(8, d, 8);
        break;
    }
    case 13:
        // Mode 3 never goes to the mode selector. It writes the gains that getRange gives as
        // defaults, 128, 64 and 128.
        if (value == 3) {
            uint8_t d[6];
            put16(d, 128);
            put16(d + 2, 64);
            put16(d + 4, 128);
            controlSet(10, d, 6);
        } else {
            const uint8_t mode = uint8_t(value & 0xFF);
            controlSet(9, &mode, 1);
        }
        break;
    case 18:
    case 19:
    case 20: {
        // Read, change one gain, write back; a failed or short read writes nothing,
        // so the other two gains are never zeroed.
        uint8_t d[6] = {};
        uint32_t n = 0;
        if (controlGet(10, d, 6, &n) < 0 || n != 6)
            break;
        // The gains lie in option order, two bytes each: option 19 changes bytes 2 and 3.
        put16(d + 2 * (option - 18), value & 0xFFFF);
        controlSet(10, d, 6);
        break;
    }
    default:
        break;
    }
}

void KVSCMOSXUWIN::getOption(int option, int *value)
{
    if (!value)
        return;
    // Runs first so that the cases below can replace the model's value; for options not listed,
    // the model's value stands.
    modelGet(option, value);
    switch (option) {
    case 7: {
        *value = 0;
        uint8_t d[1] = {0};
        controlGet(6, d, 1);
        *value = d[0];
        break;
    }
    case 8: {
        *value = 0;
        uint8_t d[2] = {0, 0};
        controlGet(7, d, 2);
        *value = uint16_t(d[0] | (d[1] << 8));
        break;
    }
    case 9:
    case 10:
    case 11:
    case 12: {
        // Also keeps the divisions by the sensor size below from dividing by zero.
        if (!windowSizesKnown()) {
            *value = 0;
            break;
        }
        uint8_t d[8] = {};
        controlGet(8, d, 8);
        const int x = get16(d), y = get16(d + 2), w = get16(d + 4), h = get16(d + 6);
        // Reverses the scaling of setOption, with right and bottom rebuilt from position plus
        // size. Both directions truncate, so an edge can come back lower: with capture width 640
        // and sensor width 1000, left 101 is sent as 157 and read as 100.
        const int16_t left = int16_t(x * m_captureWidth / m_sensorWidth);
        const int16_t top = int16_t(y * m_captureHeight / m_sensorHeight);
        const int16_t right = int16_t(left + w * m_captureWidth / m_sensorWidth);
        const int16_t bottom = int16_t(top + h * m_captureHeight / m_sensorHeight);
        const int16_t out[4] = {left, top, right, bottom};
        *value = out[option - 9];
        break;
    }
    case 13: {
        uint8_t d[2] = {0, 0};
        controlGet(9, d, 1);
        // Other modes leave the value as modelGet or the caller set it, so callers should preset
        // it.
        if (d[0] == 0 || d[0] == 1)
            *value = d[0];
        break;
    }
    case 18:
    case 19:
    case 20: {
        uint8_t d[6] = {};
        // The result is not checked: a request refused before sending leaves the zeros, and the
        // gain reads as 0.
        controlGet(10, d, 6);
        *value = get16(d + 2 * (option - 18));
        break;
    }
    default:
        break;
    }
}
