// KVSCMOSWIN: camera controls by device family. Family 3 uses the standard
// properties, or the model object for what it serves; families 4 to 6 reach
// numbered camera registers through standard properties used as an address and a
// data channel (register tunnels), paced by the device's pauses on families 5 and 6.
#include "camera/directshow/kvscmoswin.h"

#include "camera/directshow/kvscmosxuwin.h"
#include "camera/kvcamera.h"
#include "camera/scmos/scmosmodels.h"
#include "platform/capture/capturedevice.h"

#include <algorithm>

// How a control that is reached one way per family is reached on families 3, 4,
// 5 and 6 (the rows below); controls whose road depends on more than the family
// are written out in their operations.
struct ScmosControlRoutes
{
    enum class Via : uint8_t
    {
        None,     // not on this family: the range is left, a write gives E_NOTIMPL, a read 0
        Model,    // the model object's option; as None without a model
        Vpa,      // a video-processing property, written manual
        PacedVpa, // a video-processing property behind the device's pause, written flagless
        Cc,       // a camera register through the paced camera-control tunnel
        Tunnel4,  // a family-4 register through video processing; its range is the row's
    };
    // One row entry: the road and the number it needs. What id means depends on via: a model
    // option, a video-processing property or a camera register.
    struct Route
    {
        Via via = Via::None;
        int id = 0;
        // Read by routedRange for Tunnel4 alone, because that tunnel has no range query. The other
        // roads ask the device or the model and leave these at 0.
        int min = 0, max = 0, def = 0;
    };
    // Indexed by family minus 3, so the order of the entries in a row is fixed: families 3, 4, 5,
    // 6.
    Route family[4];
};

namespace {

constexpr PropSet CC = PropSet::CameraControl;
constexpr PropSet VPA = PropSet::VideoProcAmp;

using Via = ScmosControlRoutes::Via;
using Route = ScmosControlRoutes::Route;

constexpr Route none{};
constexpr Route model(int option)
{
    return {Via::Model, option};
}
constexpr Route vpa(int id)
{
    return {Via::Vpa, id};
}
constexpr Route pacedVpa(int id)
{
    return {Via::PacedVpa, id};
}
constexpr Route cc(int reg)
{
    return {Via::Cc, reg};
}
// The range defaults to 0, 0, 0 for a control that is written but never asked for its range, as in
// the colorMode row.
constexpr Route reg4(int reg, int min = 0, int max = 0, int def = 0)
{
    return {Via::Tunnel4, reg, min, max, def};
}

// clang-format off
//                                         family 3   family 4             family 5     family 6
constexpr ScmosControlRoutes aeTarget{{    model(8),  reg4(68, 0, 19, 9),  cc(4),       cc(4)}};
// Green goes to the model object on families 3 to 5, while red and blue use registers or
// properties on 4 and 5. Without a model, green is therefore not available on those families.
constexpr ScmosControlRoutes wbGreen{{     model(19), model(19),           model(19),   pacedVpa(1)}};
constexpr ScmosControlRoutes wbTemp{{      vpa(7),    none,                none,        none}};
constexpr ScmosControlRoutes hue{{         vpa(2),    none,                none,        none}};
// Family 4 cannot use the plain properties 2 and 5 for hue and gamma, as they carry its register
// tunnel. Its picture controls are registers with fixed ranges, here register 66 from 0 to 15 with
// default 8.
constexpr ScmosControlRoutes saturation{{  vpa(3),    reg4(66, 0, 15, 8),  vpa(3),      cc(23)}};
constexpr ScmosControlRoutes brightness{{  vpa(0),    none,                none,        cc(26)}};
constexpr ScmosControlRoutes contrast{{    vpa(1),    reg4(67, 0, 15, 8),  vpa(1),      cc(25)}};
constexpr ScmosControlRoutes gamma{{       vpa(5),    reg4(72, 0, 63, 32), vpa(5),      cc(24)}};
constexpr ScmosControlRoutes colorMode{{   none,      reg4(1),             none,        cc(32)}};
constexpr ScmosControlRoutes sharpness{{   vpa(4),    reg4(65, 0, 7, 3),   vpa(4),      cc(22)}};
constexpr ScmosControlRoutes denoise{{     none,      reg4(73, 0, 7, 5),   cc(5),       cc(5)}};
constexpr ScmosControlRoutes afMode{{      none,      none,                cc(34),      cc(34)}};
constexpr ScmosControlRoutes afPosition{{  none,      none,                pacedVpa(8), pacedVpa(8)}};
// Used for its range alone. The lens position itself is set and read through the afPosition row.
constexpr ScmosControlRoutes afAbsolute{{  none,      none,                cc(37),      cc(37)}};
constexpr ScmosControlRoutes afZone{{      none,      none,                cc(35),      cc(35)}};
constexpr ScmosControlRoutes afFeedback{{  none,      none,                pacedVpa(3), pacedVpa(3)}};
constexpr ScmosControlRoutes zoom{{        none,      none,                cc(52),      cc(52)}};
constexpr ScmosControlRoutes bps{{         none,      none,                cc(50),      cc(50)}};
constexpr ScmosControlRoutes lightSource{{ none,      none,                cc(51),      cc(51)}};
constexpr ScmosControlRoutes firmware{{    none,      none,                cc(20),      cc(20)}};
// clang-format on

const Route &routeFor(const ScmosControlRoutes &routes, int family)
{
    // The clamp keeps the index within the four entries: family 6 gives index 3, and a number
    // above 6 would use the same entry.
    return routes.family[std::clamp(family, 3, 6) - 3];
}

// Null outputs are skipped, so a caller can ask for part of a range, or pass three nulls to learn
// just whether the query succeeds.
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
    // Asked before a tunnel access, since a port that cannot carry the address and data pair has
    // to give E_NOTIMPL instead of changing ordinary picture properties.
    return m_device && m_device->canTunnelRegisters();
}

bool KVSCMOSWIN::holds(PropSet set) const
{
    // There are two sets here: whatever is not camera control is answered with the
    // video-processing flag.
    return set == CC ? m_cameraControl : m_procAmp;
}

// On failure the outputs keep what the caller put in them. hasGain and getExpTimeRange rely on
// this: they preset impossible values and look whether they were replaced.
int32_t KVSCMOSWIN::propRange(PropSet set, int id, int *min, int *max, int *def, int *caps)
{
    if (!holds(set))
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
    if (!holds(set))
        return E_FAIL;
    return m_device->set(set, id, value, flags);
}

// The value is stored on success only, so callers start from 0 and read 0 as the fallback. The
// flags the device returns with it are dropped.
int32_t KVSCMOSWIN::propGet(PropSet set, int id, int *value)
{
    if (!holds(set))
        return E_FAIL;
    int32_t v = 0, flags = 0;
    const int32_t hr = m_device->get(set, id, v, flags);
    if (hr >= 0 && value)
        *value = v;
    return hr;
}

// Property 5 selects the register and property 2 carries its value. Setting saturation to 8 on
// family 4 writes 66 to property 5, then 8 to property 2. The two writes belong together: another
// tunnel access in between would move the address.
int32_t KVSCMOSWIN::tunnel4Write(int reg, int value)
{
    if (!tunnelsReachable())
        return E_NOTIMPL;
    const int32_t hr = propSet(VPA, 5, reg, PropFlagNone);
    // Without this stop the value would land in whatever register was selected before.
    if (hr < 0)
        return hr;
    return propSet(VPA, 2, value, PropFlagNone);
}

// Reading also writes: the register number goes to property 5 first, so even a read changes the
// selected address.
int32_t KVSCMOSWIN::tunnel4Read(int reg, int *value)
{
    if (!tunnelsReachable())
        return E_NOTIMPL;
    const int32_t hr = propSet(VPA, 5, reg, PropFlagNone);
    if (hr < 0)
        return hr;
    return propGet(VPA, 2, value);
}

// Camera-control property 2 takes the register number and property 3 its value, with a pause
// before each. Setting focus zone 2 writes 35 to property 2, then 2 to property 3. The result is
// that of the first step that fails, or of the data write.
int32_t KVSCMOSWIN::ccWrite(int reg, int value)
{
    if (!tunnelsReachable())
        return E_NOTIMPL;
    if (!m_cameraControl)
        return E_FAIL;
    m_device->pause(2);
    const int32_t hr = propSet(CC, 2, reg, PropFlagManual);
    // If the address was not taken, the data write would go to the register selected earlier.
    if (hr < 0)
        return hr;
    m_device->pause(2);
    return propSet(CC, 3, value, PropFlagManual);
}

// Same address and data pair as ccWrite, but the address is sent without the manual flag. On
// failure the output is left alone.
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

// Selects the register, then collects its range from video-processing properties: 2 gives the
// minimum, 10 the maximum, 12 the default. Each output is written as soon as its own read
// succeeds, so after an early return the later ones still hold the caller's values.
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
    // Property 11 is the second source for the default, tried after another pause when property 12
    // cannot be read.
    if (m_device->get(VPA, 12, v, flags) < 0) {
        m_device->pause(2);
        if (m_device->get(VPA, 11, v, flags) < 0)
            return;
    }
    if (def)
        *def = v;
}

// Needs the camera-control set as well as video processing, although it writes only the latter. It
// asks the device for the second set instead of using m_procAmp, so holds() plays no part here.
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
    // Reads wait longer than writes and range queries, which use 2. A caller that polls through
    // here pays this pause on each call.
    m_device->pause(5);
    const int32_t hr = m_device->get(VPA, id, v, flags);
    if (hr >= 0 && value)
        *value = v;
    return hr;
}

// A failed query leaves the outputs as they were; getExpTimeRange depends on it to notice that
// nothing arrived.
void KVSCMOSWIN::pacedVpaRange(int id, int *min, int *max, int *def)
{
    if (!m_cameraControl || !m_device->hasPropSet(VPA))
        return;
    PropRange r;
    m_device->pause(2);
    if (m_device->getRange(VPA, id, r) >= 0)
        out3(min, max, def, r.min, r.max, r.def);
}

// Precondition: m_model is set, which the callers test first. S_OK says that the option was handed
// to the model, not that the sensor took it.
int32_t KVSCMOSWIN::modelSet(int option, int value)
{
    m_model->setOption(option, value);
    return S_OK;
}

// Needs a model, like modelSet. The result stays 0 if the model writes nothing.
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

// With no road for the family, or a model road without a model, the outputs are not touched.
// Callers should therefore preset them, as hasWbTemp does with -1.
void KVSCMOSWIN::routedRange(const ScmosControlRoutes &routes, int *min, int *max, int *def)
{
    const Route &r = routeFor(routes, m_family);
    switch (r.via) {
    case Via::None:
        break;
    case Via::Model:
        if (m_model)
            modelRange(r.id, min, max, def);
        break;
    case Via::Vpa:
        propRange(VPA, r.id, min, max, def);
        break;
    case Via::PacedVpa:
        pacedVpaRange(r.id, min, max, def);
        break;
    case Via::Cc:
        ccRange(r.id, min, max, def);
        break;
    case Via::Tunnel4:
        // Answered from the table without any device access, so a range comes back even when the
        // tunnel cannot be reached.
        out3(min, max, def, r.min, r.max, r.def);
        break;
    }
}

// Cases that cannot write break out of the switch and meet at E_NOTIMPL; the others return the
// result of their transport. A new road needs a case here and in routedRange and routedGet.
int32_t KVSCMOSWIN::routedSet(const ScmosControlRoutes &routes, int value)
{
    const Route &r = routeFor(routes, m_family);
    switch (r.via) {
    case Via::None:
        break;
    case Via::Model:
        if (m_model)
            return modelSet(r.id, value);
        break;
    case Via::Vpa:
        return propSet(VPA, r.id, value, PropFlagManual);
    case Via::PacedVpa:
        return pacedVpaSet(r.id, value, PropFlagNone);
    case Via::Cc:
        return ccWrite(r.id, value);
    case Via::Tunnel4:
        return tunnel4Write(r.id, value);
    }
    return E_NOTIMPL;
}

// The transport's status is dropped, so 0 can mean a real zero, a failed read or a control the
// family does not have.
int KVSCMOSWIN::routedGet(const ScmosControlRoutes &routes)
{
    const Route &r = routeFor(routes, m_family);
    int v = 0;
    switch (r.via) {
    case Via::None:
        break;
    case Via::Model:
        if (m_model)
            v = modelGet(r.id);
        break;
    case Via::Vpa:
        propGet(VPA, r.id, &v);
        break;
    case Via::PacedVpa:
        pacedVpaGet(r.id, &v);
        break;
    case Via::Cc:
        ccRead(r.id, &v);
        break;
    case Via::Tunnel4:
        tunnel4Read(r.id, &v);
        break;
    }
    return v;
}

// Families 5 and 6: the white-balance mode in register 16; after mode 2 reached
// it, register 10 is read and written back.
int32_t KVSCMOSWIN::ccWbModeWrite(int mode)
{
    const int32_t hr = ccWrite(16, mode);
    if (hr >= 0 && mode == 2)
        refreshRegister10();
    return hr;
}

// Repeats the steps of ccRead without its checks, because the caller has just completed a ccWrite
// and so the tunnel and the camera-control set are there. Register 10 is also the one to which
// setWbRect writes the height.
void KVSCMOSWIN::refreshRegister10()
{
    m_device->pause(2);
    if (propSet(CC, 2, 10, PropFlagNone) < 0)
        return;
    m_device->pause(2);
    int v = 0;
    // A failed read must end here, or the 0 in v would be written over the register.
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
    routedRange(aeTarget, min, max, def);
}

int32_t KVSCMOSWIN::setAeTarget(int value)
{
    return routedSet(aeTarget, value);
}

// Without a model, family 3 holds the exposure as a power of two in seconds: -10 means 2^-10 s,
// about 977 microseconds. The other branches return the number as the camera or the model gives
// it.
int KVSCMOSWIN::getExpTime()
{
    int v = 0;
    switch (m_family) {
    case 3:
        if (m_model)
            return modelGet(6);
        // Leaves before the conversion, since a 0 from a failed read would otherwise turn into 2^0
        // s, a full second.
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

// Sends the inclusive corners of QRect, not its size: a rectangle at 10, 20 of 100 by 50 gives 10,
// 20, 109 and 69 for options 9 to 12. getAeRect rebuilds it from the same two corners, so both
// must change together.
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
    // Family 4 is tested before the model, so its gain stays in register 14 even when a model
    // object exists. setGain and getGainRange follow the same order.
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
        // INT32_MIN marks a value that was not delivered. If one of the three is still there after
        // the query, nothing is kept or returned, and the next call asks again.
        int r[3] = {INT32_MIN, INT32_MIN, INT32_MIN};
        switch (m_family) {
        case 3:
            if (m_model)
                modelRange(6, &r[0], &r[1], &r[2]);
            else
                propRange(CC, 4, &r[0], &r[1], &r[2]);
            break;
        case 4:
            // Family 4 has a fixed range and needs no device for it.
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
    // The kept range stays in the device's own unit and a copy is converted on each call.
    // Converting m_expRange itself would apply the power of two again on the next call. For
    // example, -5 becomes 31250 microseconds.
    int v[3] = {m_expRange[0], m_expRange[1], m_expRange[2]};
    if (m_family == 3 && !m_model)
        for (int &x : v)
            log2ToMicroseconds(x);
    out3(min, max, def, v[0], v[1], v[2]);
}

// No limit is applied here; the caller keeps to getExpTimeRange. Family 4 receives the number
// unconverted in register 12, where that range is 1 to 999.
int32_t KVSCMOSWIN::setExpTime(int microseconds)
{
    switch (m_family) {
    case 3: {
        if (m_model)
            return modelSet(6, microseconds);
        // The conversion works in place, hence the copy. The property holds whole powers of two,
        // so the time set is in general only near the one asked for.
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

// Starts from -1 so that an unanswered query fails the first test. Family 4 passes with 0, 63, 0
// without device access, and a range of a single value counts as having gain.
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
    // The property must exist and offer automatic or manual control, the two low bits of its
    // capabilities. Families 4 to 6 are taken to have white balance without being asked.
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
    default:
        return ccWbModeWrite(mode);
    }
}

int32_t KVSCMOSWIN::whiteBalanceOnce()
{
    if (!m_model)
        return E_NOTIMPL;
    // Option 13 is set to 0 before 3 starts the single run. setAutoWhiteBalance uses the same
    // option, so this call replaces the mode chosen there.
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
        // Family 5 packs both gains into one property, red in the low byte and blue in the next. A
        // maximum of 0x4080 means 128 for red and 64 for blue. The zeros give an empty range when
        // the query fails.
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
        // Replaces the low byte and keeps the next one: with 0x4020 in the property, a red of 0x30
        // writes 0x4030. A value above 255 loses its upper bits.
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
    // On family 6 the property holds red alone, so the number is returned whole, without the byte
    // mask of family 5.
    default:
        m_device->pause(5);
        propGet(CC, 6, &v);
        return v;
    }
}

void KVSCMOSWIN::getWbGreenRange(int *min, int *max, int *def)
{
    routedRange(wbGreen, min, max, def);
}

int32_t KVSCMOSWIN::setWbGreen(int value)
{
    return routedSet(wbGreen, value);
}

int KVSCMOSWIN::getWbGreen()
{
    return routedGet(wbGreen);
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
        // The mirror of setWbRed: with 0x4020 in the property, a blue of 0x30 writes 0x3020, and
        // red keeps its 0x20. The failed read above returns first for the same reason as there.
        return propSet(CC, 6, (old & 0xFF) | ((value & 0xFF) << 8), PropFlagNone);
    }
    default:
        // Blue has a property of its own on family 6, so no old value has to be read and merged.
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

// As with hasAutoExposure, families 4 to 6 are probed by writing 1, here to the white-balance mode
// register, so a successful question also changes the mode.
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
        // The property takes a value along with its mode flag, and the default serves for both
        // directions. Switching automatic balance off this way therefore sets the default
        // temperature, not the one last in use.
        int def = 0;
        if (propRange(VPA, 7, nullptr, nullptr, &def) < 0)
            return E_FAIL;
        return propSet(VPA, 7, def, mode != 0 ? PropFlagAuto : PropFlagManual);
    }
    case 4:
        return tunnel4Write(8, 1);
    default:
        return ccWbModeWrite(mode);
    }
}

void KVSCMOSWIN::getWbTempRange(int *min, int *max, int *def)
{
    routedRange(wbTemp, min, max, def);
}

int32_t KVSCMOSWIN::setWbTemp(int value)
{
    return routedSet(wbTemp, value);
}

int KVSCMOSWIN::getWbTemp()
{
    return routedGet(wbTemp);
}

// Stricter than hasGain: the minimum must be above 0 and the range wider than one value. Families
// 4 to 6 have no route, leave the -1 presets and so answer false.
bool KVSCMOSWIN::hasWbTemp()
{
    int min = -1, max = -1, def = -1;
    getWbTempRange(&min, &max, &def);
    return min > 0 && min < max && min <= def && def <= max;
}

// Family 4 takes edges, the others an origin and a size, in the order x, width, y, height. The
// edges are summed before truncation: x 10.6 with width 100.5 gives a right edge of 111, not 110.
// The result returned is that of the last write.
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
    routedRange(hue, min, max, def);
}

int32_t KVSCMOSWIN::setHue(int value)
{
    return routedSet(hue, value);
}

void KVSCMOSWIN::getSaturationRange(int *min, int *max, int *def)
{
    routedRange(saturation, min, max, def);
}

int32_t KVSCMOSWIN::setSaturation(int value)
{
    return routedSet(saturation, value);
}

void KVSCMOSWIN::getBrightnessRange(int *min, int *max, int *def)
{
    routedRange(brightness, min, max, def);
}

int32_t KVSCMOSWIN::setBrightness(int value)
{
    return routedSet(brightness, value);
}

void KVSCMOSWIN::getContrastRange(int *min, int *max, int *def)
{
    routedRange(contrast, min, max, def);
}

int32_t KVSCMOSWIN::setContrast(int value)
{
    return routedSet(contrast, value);
}

void KVSCMOSWIN::getGammaRange(int *min, int *max, int *def)
{
    routedRange(gamma, min, max, def);
}

int32_t KVSCMOSWIN::setGamma(int value)
{
    return routedSet(gamma, value);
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
        // A failed read counts as disabled and so comes out as code 2.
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
        // The inverse of the mapping in getLightFrequency: 0 writes 1, 1 writes 2, and any other
        // code writes 0, which disables the filter.
        return propSet(VPA, 13, value == 0 ? 1 : value == 1 ? 2 : 0, PropFlagManual);
    case 6:
        return ccWrite(27, value == 0 ? 1 : value == 1 ? 0 : value);
    default:
        return tunnel4Write(6, value);
    }
}

int32_t KVSCMOSWIN::setColorMode(int mode)
{
    return routedSet(colorMode, mode);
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

// The numbers must match those read in hasHardwareFlip: vertical is register 4 on family 4 but 3
// on families 5 and 6. The last branch reduces the argument to 0 or 1, while the others pass it as
// given.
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
    routedRange(sharpness, min, max, def);
}

int32_t KVSCMOSWIN::setSharpness(int value)
{
    return routedSet(sharpness, value);
}

void KVSCMOSWIN::getDenoiseRange(int *min, int *max, int *def)
{
    routedRange(denoise, min, max, def);
}

int32_t KVSCMOSWIN::setDenoise(int value)
{
    return routedSet(denoise, value);
}

// ---- focus, zoom, bit rate, light: families 5 and 6 ----------------------------------

void KVSCMOSWIN::getAfModeRange(int *min, int *max, int *def)
{
    routedRange(afMode, min, max, def);
}

// Families 3 and 4 have no route for focus, zoom, bit rate and light source: setting gives
// E_NOTIMPL, reading gives 0 and ranges are left untouched.
int32_t KVSCMOSWIN::setAfMode(int mode)
{
    return routedSet(afMode, mode);
}

int KVSCMOSWIN::getAfMode()
{
    return routedGet(afMode);
}

void KVSCMOSWIN::getAfPositionRange(int *min, int *max, int *def)
{
    routedRange(afPosition, min, max, def);
}

// The position is a paced property, not a tunnelled register like the focus mode and zone, so it
// needs no address step.
int32_t KVSCMOSWIN::setAfPosition(int value)
{
    return routedSet(afPosition, value);
}

int KVSCMOSWIN::getAfPosition()
{
    return routedGet(afPosition);
}

void KVSCMOSWIN::getAfAbsolutePositionRange(int *min, int *max, int *def)
{
    routedRange(afAbsolute, min, max, def);
}

void KVSCMOSWIN::getAfZoneRange(int *min, int *max, int *def)
{
    routedRange(afZone, min, max, def);
}

int32_t KVSCMOSWIN::setAfZone(int zone)
{
    return routedSet(afZone, zone);
}

int KVSCMOSWIN::getAfZone()
{
    return routedGet(afZone);
}

// Goes through pacedVpaGet, so each call includes its longer pause; this matters when waiting for
// focus in a loop.
int KVSCMOSWIN::getAfFeedback()
{
    return routedGet(afFeedback);
}

void KVSCMOSWIN::getZoomRange(int *min, int *max, int *def)
{
    routedRange(zoom, min, max, def);
}

// Goes through the tunnel in two paced steps: a zoom of 3 writes 52 to camera-control property 2,
// then 3 to property 3.
int32_t KVSCMOSWIN::setZoom(int value)
{
    return routedSet(zoom, value);
}

int KVSCMOSWIN::getZoom()
{
    return routedGet(zoom);
}

void KVSCMOSWIN::getBpsRange(int *min, int *max, int *def)
{
    routedRange(bps, min, max, def);
}

int32_t KVSCMOSWIN::setBps(int value)
{
    return routedSet(bps, value);
}

// A 0 here cannot be told from a failed read; getBpsRange does not report a failure either, but
// leaves preset values in place.
int KVSCMOSWIN::getBps()
{
    return routedGet(bps);
}

void KVSCMOSWIN::getLightSourceRange(int *min, int *max, int *def)
{
    routedRange(lightSource, min, max, def);
}

int32_t KVSCMOSWIN::setLightSource(int value)
{
    return routedSet(lightSource, value);
}

int KVSCMOSWIN::getLightSource()
{
    return routedGet(lightSource);
}

// Register 20 on families 5 and 6. A result of 0 means that no version was obtained or that the
// register holds 0.
int KVSCMOSWIN::getFirmwareVersion()
{
    return routedGet(firmware);
}
