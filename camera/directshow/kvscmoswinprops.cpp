// KVSCMOSWIN: camera controls by device family. Family 3 uses the standard
// properties, or the model object for what it serves; families 4 to 6 reach
// numbered camera registers through standard properties used as an address and a
// data channel (register tunnels), paced by the device's pauses on families 5 and 6.
#include "camera/directshow/kvscmoswin.h"

#include "camera/directshow/kvscmosxuwin.h"
#include "camera/kvcamera.h"
#include "camera/scmos/scmosmodels.h"
#include "platform/capture/capturedevice.h"

namespace {

constexpr PropSet CC = PropSet::CameraControl;
constexpr PropSet VPA = PropSet::VideoProcAmp;

void out3(int *min, int *max, int *def, int a, int b, int c)
{
    if (min)
        *min = a;
    if (max)
        *max = b;
    if (def)
        *def = c;
}

} // namespace

// ---- transport -------------------------------------------------------------------

bool KVSCMOSWIN::tunnelsReachable() const
{
    return m_device && m_device->canTunnelRegisters();
}

int32_t KVSCMOSWIN::propRange(PropSet set, int id, int *min, int *max, int *def, int *caps)
{
    const bool held = set == CC ? m_cameraControl : m_procAmp;
    if (!held)
        return E_FAIL;
    PropRange r;
    const int32_t hr = m_device->getRange(set, id, r);
    if (hr >= 0) {
        out3(min, max, def, r.min, r.max, r.def);
        if (caps)
            *caps = r.caps;
    }
    return hr;
}

int32_t KVSCMOSWIN::propSet(PropSet set, int id, int value, int32_t flags)
{
    const bool held = set == CC ? m_cameraControl : m_procAmp;
    if (!held)
        return E_FAIL;
    return m_device->set(set, id, value, flags);
}

int32_t KVSCMOSWIN::propGet(PropSet set, int id, int *value)
{
    const bool held = set == CC ? m_cameraControl : m_procAmp;
    if (!held)
        return E_FAIL;
    int32_t v = 0, flags = 0;
    const int32_t hr = m_device->get(set, id, v, flags);
    if (hr >= 0 && value)
        *value = v;
    return hr;
}

int32_t KVSCMOSWIN::tunnel4Write(int reg, int value)
{
    if (!tunnelsReachable())
        return E_NOTIMPL;
    const int32_t hr = propSet(VPA, 5, reg, PropFlagNone);
    if (hr < 0)
        return hr;
    return propSet(VPA, 2, value, PropFlagNone);
}

int32_t KVSCMOSWIN::tunnel4Read(int reg, int *value)
{
    if (!tunnelsReachable())
        return E_NOTIMPL;
    const int32_t hr = propSet(VPA, 5, reg, PropFlagNone);
    if (hr < 0)
        return hr;
    return propGet(VPA, 2, value);
}

int32_t KVSCMOSWIN::ccWrite(int reg, int value)
{
    if (!tunnelsReachable())
        return E_NOTIMPL;
    if (!m_cameraControl)
        return E_FAIL;
    m_device->pause(2);
    const int32_t hr = propSet(CC, 2, reg, PropFlagManual);
    if (hr < 0)
        return hr;
    m_device->pause(2);
    return propSet(CC, 3, value, PropFlagManual);
}

int32_t KVSCMOSWIN::ccRead(int reg, int *value)
{
    if (!tunnelsReachable())
        return E_NOTIMPL;
    if (!m_cameraControl)
        return E_FAIL;
    m_device->pause(2);
    const int32_t hr = propSet(CC, 2, reg, PropFlagNone);
    if (hr < 0)
        return hr;
    m_device->pause(2);
    return propGet(CC, 3, value);
}

void KVSCMOSWIN::ccRange(int reg, int *min, int *max, int *def)
{
    if (!tunnelsReachable() || !m_cameraControl)
        return;
    m_device->pause(2);
    if (propSet(CC, 2, reg, PropFlagNone) < 0)
        return;
    // The range arrives on video-processing properties of the same source.
    if (!m_device->hasPropSet(VPA))
        return;
    int32_t v = 0, flags = 0;
    m_device->pause(2);
    if (m_device->get(VPA, 2, v, flags) < 0)
        return;
    if (min)
        *min = v;
    m_device->pause(2);
    if (m_device->get(VPA, 10, v, flags) < 0)
        return;
    if (max)
        *max = v;
    m_device->pause(2);
    if (m_device->get(VPA, 12, v, flags) < 0) {
        m_device->pause(2);
        if (m_device->get(VPA, 11, v, flags) < 0)
            return;
    }
    if (def)
        *def = v;
}

int32_t KVSCMOSWIN::pacedVpaSet(int id, int value, int32_t flags)
{
    if (!m_cameraControl || !m_device->hasPropSet(VPA))
        return E_FAIL;
    m_device->pause(2);
    return m_device->set(VPA, id, value, flags);
}

int32_t KVSCMOSWIN::pacedVpaGet(int id, int *value)
{
    if (!m_cameraControl || !m_device->hasPropSet(VPA))
        return E_FAIL;
    int32_t v = 0, flags = 0;
    m_device->pause(5);
    const int32_t hr = m_device->get(VPA, id, v, flags);
    if (hr >= 0 && value)
        *value = v;
    return hr;
}

void KVSCMOSWIN::pacedVpaRange(int id, int *min, int *max, int *def)
{
    if (!m_cameraControl || !m_device->hasPropSet(VPA))
        return;
    PropRange r;
    m_device->pause(2);
    if (m_device->getRange(VPA, id, r) >= 0)
        out3(min, max, def, r.min, r.max, r.def);
}

int32_t KVSCMOSWIN::modelSet(int option, int value)
{
    m_model->setOption(option, value);
    return S_OK;
}

int KVSCMOSWIN::modelGet(int option)
{
    int v = 0;
    m_model->getOption(option, &v);
    return v;
}

void KVSCMOSWIN::modelRange(int option, int *min, int *max, int *def)
{
    m_model->getRange(option, min, max, def);
}

// Families 5 and 6: after mode 2 reached register 16, register 10 is read and
// written back.
void KVSCMOSWIN::refreshRegister10()
{
    m_device->pause(2);
    if (propSet(CC, 2, 10, PropFlagNone) < 0)
        return;
    m_device->pause(2);
    int v = 0;
    if (propGet(CC, 3, &v) < 0)
        return;
    ccWrite(10, v);
}

// ---- exposure ----------------------------------------------------------------------

bool KVSCMOSWIN::hasAutoExposure()
{
    switch (m_family) {
    case 3:
        return propRange(CC, 4, nullptr, nullptr, nullptr) >= 0;
    case 4:
        return tunnel4Write(7, 1) >= 0;
    default:
        return ccWrite(19, 1) >= 0;
    }
}

int32_t KVSCMOSWIN::setAutoExposure(bool on)
{
    switch (m_family) {
    case 3:
        if (m_model)
            return modelSet(7, on);
        // The mode changes with the exposure the camera has, so that switching
        // automatic exposure off keeps it instead of jumping to 2^0 s.
        {
            int v = 0;
            propGet(CC, 4, &v);
            return propSet(CC, 4, v, on ? PropFlagAuto : PropFlagManual);
        }
    case 4:
        return tunnel4Write(7, on);
    default:
        return ccWrite(19, on);
    }
}

bool KVSCMOSWIN::hasExposureCompensation()
{
    return m_family == 3 && propRange(VPA, 8, nullptr, nullptr, nullptr) >= 0;
}

int32_t KVSCMOSWIN::resetBacklightCompensation()
{
    return propSet(VPA, 8, 0, PropFlagAuto);
}

void KVSCMOSWIN::getAeTargetRange(int *min, int *max, int *def)
{
    switch (m_family) {
    case 3:
        if (m_model)
            modelRange(8, min, max, def);
        break;
    case 4:
        out3(min, max, def, 0, 19, 9);
        break;
    default:
        ccRange(4, min, max, def);
        break;
    }
}

int32_t KVSCMOSWIN::setAeTarget(int value)
{
    switch (m_family) {
    case 3:
        return m_model ? modelSet(8, value) : E_NOTIMPL;
    case 4:
        return tunnel4Write(68, value);
    default:
        return ccWrite(4, value);
    }
}

int KVSCMOSWIN::getExpTime()
{
    int v = 0;
    switch (m_family) {
    case 3:
        if (m_model)
            return modelGet(6);
        if (propGet(CC, 4, &v) < 0)
            return 0;
        log2ToMicroseconds(v);
        return v;
    case 4:
        tunnel4Read(12, &v);
        return v;
    default:
        pacedVpaGet(0, &v);
        return v;
    }
}

int32_t KVSCMOSWIN::setAeRect(QRect rect)
{
    if (!m_model)
        return E_NOTIMPL;
    modelSet(9, rect.left());
    modelSet(10, rect.top());
    modelSet(11, rect.right());
    return modelSet(12, rect.bottom());
}

QRect KVSCMOSWIN::getAeRect()
{
    if (!m_model)
        return QRect();
    const int left = modelGet(9), top = modelGet(10), right = modelGet(11), bottom = modelGet(12);
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

int KVSCMOSWIN::getGain()
{
    int v = 0;
    if (m_family == 4) {
        tunnel4Read(14, &v);
        return v;
    }
    if (m_model)
        return modelGet(5);
    propGet(VPA, 9, &v);
    return v;
}

// Read once, then kept for the object's life (also across resolution changes). A
// read that gives nothing is not kept.
void KVSCMOSWIN::getExpTimeRange(int *min, int *max, int *def)
{
    if (!m_expRangeKept) {
        int r[3] = {INT32_MIN, INT32_MIN, INT32_MIN};
        switch (m_family) {
        case 3:
            if (m_model)
                modelRange(6, &r[0], &r[1], &r[2]);
            else
                propRange(CC, 4, &r[0], &r[1], &r[2]);
            break;
        case 4:
            r[0] = 1, r[1] = 999, r[2] = 16;
            break;
        default:
            pacedVpaRange(0, &r[0], &r[1], &r[2]);
            break;
        }
        if (r[0] == INT32_MIN || r[1] == INT32_MIN || r[2] == INT32_MIN)
            return;
        for (int i = 0; i < 3; ++i)
            m_expRange[i] = r[i];
        m_expRangeKept = true;
    }
    int v[3] = {m_expRange[0], m_expRange[1], m_expRange[2]};
    if (m_family == 3 && !m_model)
        for (int &x : v)
            log2ToMicroseconds(x);
    out3(min, max, def, v[0], v[1], v[2]);
}

int32_t KVSCMOSWIN::setExpTime(int microseconds)
{
    switch (m_family) {
    case 3: {
        if (m_model)
            return modelSet(6, microseconds);
        int v = microseconds;
        microsecondsToLog2(v);
        return propSet(CC, 4, v, PropFlagManual);
    }
    case 4:
        return tunnel4Write(12, microseconds);
    default:
        return pacedVpaSet(0, microseconds, PropFlagNone);
    }
}

void KVSCMOSWIN::getGainRange(int *min, int *max, int *def)
{
    if (m_family == 4)
        out3(min, max, def, 0, 63, 0);
    else if (m_model)
        modelRange(5, min, max, def);
    else
        propRange(VPA, 9, min, max, def);
}

int32_t KVSCMOSWIN::setGain(int value)
{
    if (m_family == 4)
        return tunnel4Write(14, value);
    if (m_model)
        return modelSet(5, value);
    return propSet(VPA, 9, value, PropFlagManual);
}

bool KVSCMOSWIN::hasGain()
{
    int min = -1, max = -1, def = -1;
    getGainRange(&min, &max, &def);
    return min >= 0 && max >= min && min <= def && def <= max;
}

// ---- white balance ---------------------------------------------------------------

bool KVSCMOSWIN::hasWhiteBalance()
{
    if (m_family != 3)
        return true;
    int caps = 0;
    return propRange(VPA, 7, nullptr, nullptr, nullptr, &caps) >= 0 && (caps & 3) != 0;
}

int32_t KVSCMOSWIN::setWbMode(int mode)
{
    switch (m_family) {
    case 3:
        return E_NOTIMPL;
    case 4:
        return tunnel4Write(8, mode);
    default: {
        const int32_t hr = ccWrite(16, mode);
        if (hr >= 0 && mode == 2)
            refreshRegister10();
        return hr;
    }
    }
}

int32_t KVSCMOSWIN::whiteBalanceOnce()
{
    if (!m_model)
        return E_NOTIMPL;
    modelSet(13, 0);
    return modelSet(13, 3);
}

void KVSCMOSWIN::getWbRedRange(int *min, int *max, int *def)
{
    switch (m_family) {
    case 3:
        if (m_model)
            modelRange(18, min, max, def);
        break;
    case 4:
        out3(min, max, def, 0, 63, 18);
        break;
    case 5: {
        int r[3] = {0, 0, 0};
        if (m_cameraControl)
            propRange(CC, 6, &r[0], &r[1], &r[2]);
        out3(min, max, def, r[0] & 0xFF, r[1] & 0xFF, r[2] & 0xFF);
        break;
    }
    default:
        m_device->pause(2);
        propRange(CC, 6, min, max, def);
        break;
    }
}

int32_t KVSCMOSWIN::setWbRed(int value)
{
    switch (m_family) {
    case 3:
        return m_model ? modelSet(18, value) : E_NOTIMPL;
    case 4:
        return tunnel4Write(69, value);
    case 5: {
        // Red shares the property with blue: a failed read writes nothing, so the
        // blue gain is never lost.
        int old = 0;
        const int32_t hr = propGet(CC, 6, &old);
        if (hr < 0)
            return hr;
        return propSet(CC, 6, (value & 0xFF) | (old & 0xFF00), PropFlagNone);
    }
    default:
        m_device->pause(2);
        return propSet(CC, 6, value, PropFlagNone);
    }
}

int KVSCMOSWIN::getWbRed()
{
    int v = 0;
    switch (m_family) {
    case 3:
        return m_model ? modelGet(18) : 0;
    case 4:
        tunnel4Read(69, &v);
        return v;
    case 5:
        propGet(CC, 6, &v);
        return v & 0xFF;
    default:
        m_device->pause(5);
        propGet(CC, 6, &v);
        return v;
    }
}

void KVSCMOSWIN::getWbGreenRange(int *min, int *max, int *def)
{
    if (m_family == 6)
        pacedVpaRange(1, min, max, def);
    else if (m_model)
        modelRange(19, min, max, def);
}

int32_t KVSCMOSWIN::setWbGreen(int value)
{
    if (m_family == 6)
        return pacedVpaSet(1, value, PropFlagNone);
    return m_model ? modelSet(19, value) : E_NOTIMPL;
}

int KVSCMOSWIN::getWbGreen()
{
    if (m_family == 6) {
        int v = 0;
        pacedVpaGet(1, &v);
        return v;
    }
    return m_model ? modelGet(19) : 0;
}

void KVSCMOSWIN::getWbBlueRange(int *min, int *max, int *def)
{
    switch (m_family) {
    case 3:
        if (m_model)
            modelRange(20, min, max, def);
        break;
    case 4:
        out3(min, max, def, 0, 63, 20);
        break;
    case 5: {
        int r[3] = {0, 0, 0};
        if (m_cameraControl)
            propRange(CC, 6, &r[0], &r[1], &r[2]);
        out3(min, max, def, (r[0] >> 8) & 0xFF, (r[1] >> 8) & 0xFF, (r[2] >> 8) & 0xFF);
        break;
    }
    default:
        pacedVpaRange(4, min, max, def);
        break;
    }
}

int32_t KVSCMOSWIN::setWbBlue(int value)
{
    switch (m_family) {
    case 3:
        return m_model ? modelSet(20, value) : E_NOTIMPL;
    case 4:
        return tunnel4Write(71, value);
    case 5: {
        int old = 0;
        const int32_t hr = propGet(CC, 6, &old);
        if (hr < 0)
            return hr;
        return propSet(CC, 6, (old & 0xFF) | ((value & 0xFF) << 8), PropFlagNone);
    }
    default:
        return pacedVpaSet(4, value, PropFlagNone);
    }
}

int KVSCMOSWIN::getWbBlue()
{
    int v = 0;
    switch (m_family) {
    case 3:
        return m_model ? modelGet(20) : 0;
    case 4:
        tunnel4Read(71, &v);
        return v;
    case 5:
        propGet(CC, 6, &v);
        return (v >> 8) & 0xFF;
    default:
        pacedVpaGet(4, &v);
        return v;
    }
}

bool KVSCMOSWIN::hasAutoWhiteBalance()
{
    switch (m_family) {
    case 3:
        return propRange(VPA, 7, nullptr, nullptr, nullptr) >= 0;
    case 4:
        return tunnel4Write(8, 1) >= 0;
    default:
        return ccWrite(16, 1) >= 0;
    }
}

int32_t KVSCMOSWIN::setAutoWhiteBalance(int mode)
{
    switch (m_family) {
    case 3: {
        if (m_model)
            return modelSet(13, mode != 0);
        int def = 0;
        if (propRange(VPA, 7, nullptr, nullptr, &def) < 0)
            return E_FAIL;
        return propSet(VPA, 7, def, mode != 0 ? PropFlagAuto : PropFlagManual);
    }
    case 4:
        return tunnel4Write(8, 1);
    default: {
        const int32_t hr = ccWrite(16, mode);
        if (hr >= 0 && mode == 2)
            refreshRegister10();
        return hr;
    }
    }
}

void KVSCMOSWIN::getWbTempRange(int *min, int *max, int *def)
{
    if (m_family == 3)
        propRange(VPA, 7, min, max, def);
}

int32_t KVSCMOSWIN::setWbTemp(int value)
{
    return m_family == 3 ? propSet(VPA, 7, value, PropFlagManual) : E_NOTIMPL;
}

int KVSCMOSWIN::getWbTemp()
{
    int v = 0;
    if (m_family == 3)
        propGet(VPA, 7, &v);
    return v;
}

bool KVSCMOSWIN::hasWbTemp()
{
    int min = -1, max = -1, def = -1;
    getWbTempRange(&min, &max, &def);
    return min > 0 && min < max && min <= def && def <= max;
}

int32_t KVSCMOSWIN::setWbRect(QRectF rect)
{
    const int x = int(rect.x()), y = int(rect.y());
    const int w = int(rect.width()), h = int(rect.height());
    int32_t hr = E_NOTIMPL;
    if (m_family == 4) {
        tunnel4Write(113, int(rect.x()));
        tunnel4Write(114, int(rect.x() + rect.width()));
        tunnel4Write(115, int(rect.y()));
        hr = tunnel4Write(116, int(rect.y() + rect.height()));
    } else if (m_family != 3) {
        ccWrite(6, x);
        ccWrite(7, w);
        ccWrite(8, y);
        hr = ccWrite(10, h);
    }
    return hr;
}

// ---- colour ------------------------------------------------------------------------

void KVSCMOSWIN::getHueRange(int *min, int *max, int *def)
{
    if (m_family == 3)
        propRange(VPA, 2, min, max, def);
}

int32_t KVSCMOSWIN::setHue(int value)
{
    return m_family == 3 ? propSet(VPA, 2, value, PropFlagManual) : E_NOTIMPL;
}

void KVSCMOSWIN::getSaturationRange(int *min, int *max, int *def)
{
    if (m_family == 4)
        out3(min, max, def, 0, 15, 8);
    else if (m_family == 6)
        ccRange(23, min, max, def);
    else
        propRange(VPA, 3, min, max, def);
}

int32_t KVSCMOSWIN::setSaturation(int value)
{
    if (m_family == 4)
        return tunnel4Write(66, value);
    if (m_family == 6)
        return ccWrite(23, value);
    return propSet(VPA, 3, value, PropFlagManual);
}

void KVSCMOSWIN::getBrightnessRange(int *min, int *max, int *def)
{
    if (m_family == 3)
        propRange(VPA, 0, min, max, def);
    else if (m_family == 6)
        ccRange(26, min, max, def);
}

int32_t KVSCMOSWIN::setBrightness(int value)
{
    if (m_family == 3)
        return propSet(VPA, 0, value, PropFlagManual);
    return m_family == 6 ? ccWrite(26, value) : E_NOTIMPL;
}

void KVSCMOSWIN::getContrastRange(int *min, int *max, int *def)
{
    if (m_family == 4)
        out3(min, max, def, 0, 15, 8);
    else if (m_family == 6)
        ccRange(25, min, max, def);
    else
        propRange(VPA, 1, min, max, def);
}

int32_t KVSCMOSWIN::setContrast(int value)
{
    if (m_family == 4)
        return tunnel4Write(67, value);
    if (m_family == 6)
        return ccWrite(25, value);
    return propSet(VPA, 1, value, PropFlagManual);
}

void KVSCMOSWIN::getGammaRange(int *min, int *max, int *def)
{
    if (m_family == 4)
        out3(min, max, def, 0, 63, 32);
    else if (m_family == 6)
        ccRange(24, min, max, def);
    else
        propRange(VPA, 5, min, max, def);
}

int32_t KVSCMOSWIN::setGamma(int value)
{
    if (m_family == 4)
        return tunnel4Write(72, value);
    if (m_family == 6)
        return ccWrite(24, value);
    return propSet(VPA, 5, value, PropFlagManual);
}

// Family 3 gives the code of the camera (0 for 50 Hz, 1 for 60 Hz, 2 for none)
// from the power-line property's (1 for 50 Hz, 2 for 60 Hz, 0 disabled).
int KVSCMOSWIN::getLightFrequency()
{
    int v = 0;
    switch (m_family) {
    case 3:
        if (!m_procAmp)
            return 2;
        if (propGet(VPA, 13, &v) < 0)
            v = 0;
        return v == 1 ? 0 : v == 2 ? 1 : 2;
    case 6:
        ccRead(27, &v);
        return v;
    default:
        tunnel4Read(6, &v);
        return v;
    }
}

int32_t KVSCMOSWIN::setLightFrequency(int value)
{
    switch (m_family) {
    case 3:
        return propSet(VPA, 13, value == 0 ? 1 : value == 1 ? 2 : 0, PropFlagManual);
    case 6:
        return ccWrite(27, value == 0 ? 1 : value == 1 ? 0 : value);
    default:
        return tunnel4Write(6, value);
    }
}

int32_t KVSCMOSWIN::setColorMode(int mode)
{
    if (m_family == 4)
        return tunnel4Write(1, mode);
    if (m_family == 6)
        return ccWrite(32, mode);
    return E_NOTIMPL;
}

// Family 3 flips in the sensor when a model serves it; a model without a mirror of
// its own (M4A) leaves the horizontal flip to the camera's software mirror.
bool KVSCMOSWIN::hasHardwareFlip(bool vertical)
{
    int v = 0;
    switch (m_family) {
    case 3:
        return m_model && (vertical || scmosModelMirrors(m_modelKind));
    case 4:
        return tunnel4Read(vertical ? 4 : 3, &v) == S_OK;
    default:
        return ccRead(vertical ? 3 : 2, &v) == S_OK;
    }
}

int32_t KVSCMOSWIN::setFlip(bool vertical, int on)
{
    switch (m_family) {
    case 3:
        return m_model ? modelSet(vertical ? 21 : 22, on) : E_NOTIMPL;
    case 4:
        return tunnel4Write(vertical ? 4 : 3, on);
    default:
        return ccWrite(vertical ? 3 : 2, on != 0);
    }
}

// ---- miscellaneous -----------------------------------------------------------------

void KVSCMOSWIN::getSharpnessRange(int *min, int *max, int *def)
{
    if (m_family == 4)
        out3(min, max, def, 0, 7, 3);
    else if (m_family == 6)
        ccRange(22, min, max, def);
    else
        propRange(VPA, 4, min, max, def);
}

int32_t KVSCMOSWIN::setSharpness(int value)
{
    if (m_family == 4)
        return tunnel4Write(65, value);
    if (m_family == 6)
        return ccWrite(22, value);
    return propSet(VPA, 4, value, PropFlagManual);
}

void KVSCMOSWIN::getDenoiseRange(int *min, int *max, int *def)
{
    if (m_family == 4)
        out3(min, max, def, 0, 7, 5);
    else if (m_family != 3)
        ccRange(5, min, max, def);
}

int32_t KVSCMOSWIN::setDenoise(int value)
{
    if (m_family == 4)
        return tunnel4Write(73, value);
    return m_family != 3 ? ccWrite(5, value) : E_NOTIMPL;
}

// ---- focus, zoom, bit rate, light: families 5 and 6 ----------------------------------

void KVSCMOSWIN::getAfModeRange(int *min, int *max, int *def)
{
    if (m_family >= 5)
        ccRange(34, min, max, def);
}

int32_t KVSCMOSWIN::setAfMode(int mode)
{
    return m_family >= 5 ? ccWrite(34, mode) : E_NOTIMPL;
}

int KVSCMOSWIN::getAfMode()
{
    int v = 0;
    if (m_family >= 5)
        ccRead(34, &v);
    return v;
}

void KVSCMOSWIN::getAfPositionRange(int *min, int *max, int *def)
{
    if (m_family >= 5)
        pacedVpaRange(8, min, max, def);
}

int32_t KVSCMOSWIN::setAfPosition(int value)
{
    return m_family >= 5 ? pacedVpaSet(8, value, PropFlagNone) : E_NOTIMPL;
}

int KVSCMOSWIN::getAfPosition()
{
    int v = 0;
    if (m_family >= 5)
        pacedVpaGet(8, &v);
    return v;
}

void KVSCMOSWIN::getAfAbsolutePositionRange(int *min, int *max, int *def)
{
    if (m_family >= 5)
        ccRange(37, min, max, def);
}

void KVSCMOSWIN::getAfZoneRange(int *min, int *max, int *def)
{
    if (m_family >= 5)
        ccRange(35, min, max, def);
}

int32_t KVSCMOSWIN::setAfZone(int zone)
{
    return m_family >= 5 ? ccWrite(35, zone) : E_NOTIMPL;
}

int KVSCMOSWIN::getAfZone()
{
    int v = 0;
    if (m_family >= 5)
        ccRead(35, &v);
    return v;
}

int KVSCMOSWIN::getAfFeedback()
{
    int v = 0;
    if (m_family >= 5)
        pacedVpaGet(3, &v);
    return v;
}

void KVSCMOSWIN::getZoomRange(int *min, int *max, int *def)
{
    if (m_family >= 5)
        ccRange(52, min, max, def);
}

int32_t KVSCMOSWIN::setZoom(int value)
{
    return m_family >= 5 ? ccWrite(52, value) : E_NOTIMPL;
}

int KVSCMOSWIN::getZoom()
{
    int v = 0;
    if (m_family >= 5)
        ccRead(52, &v);
    return v;
}

void KVSCMOSWIN::getBpsRange(int *min, int *max, int *def)
{
    if (m_family >= 5)
        ccRange(50, min, max, def);
}

int32_t KVSCMOSWIN::setBps(int value)
{
    return m_family >= 5 ? ccWrite(50, value) : E_NOTIMPL;
}

int KVSCMOSWIN::getBps()
{
    int v = 0;
    if (m_family >= 5)
        ccRead(50, &v);
    return v;
}

void KVSCMOSWIN::getLightSourceRange(int *min, int *max, int *def)
{
    if (m_family >= 5)
        ccRange(51, min, max, def);
}

int32_t KVSCMOSWIN::setLightSource(int value)
{
    return m_family >= 5 ? ccWrite(51, value) : E_NOTIMPL;
}

int KVSCMOSWIN::getLightSource()
{
    int v = 0;
    if (m_family >= 5)
        ccRead(51, &v);
    return v;
}

int KVSCMOSWIN::getFirmwareVersion()
{
    int v = 0;
    if (m_family >= 5)
        ccRead(20, &v);
    return v;
}
