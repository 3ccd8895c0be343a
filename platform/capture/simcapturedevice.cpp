/*
 * Simulates a video-input device in memory, with property and register tables chosen by the
 * camera's personality. Most requests are first written to the shared log, where an injected fault
 * can end them, and only then touch the state. Bind, render and run must come in that order before
 * samples flow. A streaming thread draws pictures from the current settings and hands them to the
 * sink. m_stateMutex guards the settings, m_runMutex only the stop request, and m_stateVersion
 * tells the thread when its cached samples are out of date.
 */
#include "platform/capture/simcapturedevice.h"

#include <QBuffer>
#include <QImageWriter>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

namespace {

// Plain integers, because the property map is keyed by a pair of set number and property id.
constexpr int cc = int(PropSet::CameraControl);
constexpr int vpa = int(PropSet::VideoProcAmp);

// One row of a property table; the default in its range is also the value the property starts
// with.
struct PropRow
{
    int set;
    int32_t id;
    PropRange range; // min, max, step, default, caps
};

// Standard properties of a plain video-class camera (exposure in log2 seconds).
const PropRow plainProps[] = {
    {cc, 4, {-13, -1, 1, -5, 3}},    {vpa, 0, {-64, 64, 1, 0, 2}},
    {vpa, 1, {0, 95, 1, 32, 2}},     {vpa, 2, {-2000, 2000, 1, 0, 2}},
    {vpa, 3, {0, 100, 1, 64, 2}},    {vpa, 4, {1, 7, 1, 2, 2}},
    {vpa, 5, {100, 300, 1, 100, 2}}, {vpa, 7, {2800, 6500, 1, 4600, 3}},
    {vpa, 8, {0, 2, 1, 1, 2}},       {vpa, 9, {0, 100, 1, 0, 2}},
    {vpa, 13, {0, 2, 1, 1, 2}},
};

// Family 4: video processing 5 latches a register address, 2 carries its data.
const PropRow family4Props[] = {
    {cc, 4, {-13, -1, 1, -5, 3}},
    {vpa, 2, {-32768, 32767, 1, 0, 2}},
    {vpa, 5, {0, 255, 1, 0, 2}},
    {vpa, 8, {0, 2, 1, 1, 2}},
};

// Families 5 and 6: camera control 2 latches a register address, 3 carries its
// data, and after a latch video processing 2, 10, 11 and 12 report the register's
// minimum, maximum and default. Video processing 5 latches an address of a second
// bank (the mains register is reached that way), and then 2 carries its data.
// Their exposure (video processing 0) is in milliseconds, as family 4's register 12.
const PropRow family56Props[] = {
    {cc, 2, {0, 255, 1, 0, 2}},         {cc, 3, {-32768, 32767, 1, 0, 2}},
    {vpa, 5, {0, 255, 1, 0, 2}},        {cc, 4, {-13, -1, 1, -5, 3}},
    {cc, 6, {0, 0xFFFF, 1, 0x8080, 2}}, {vpa, 0, {1, 2000, 1, 10, 2}},
    {vpa, 1, {0, 255, 1, 128, 2}},      {vpa, 2, {0, 0, 1, 0, 2}},
    {vpa, 3, {0, 3, 1, 0, 2}},          {vpa, 4, {0, 255, 1, 128, 2}},
    {vpa, 8, {0, 1000, 1, 500, 2}},     {vpa, 9, {100, 1600, 1, 100, 2}},
    {vpa, 10, {0, 0, 1, 0, 2}},         {vpa, 11, {0, 0, 1, 0, 2}},
    {vpa, 12, {0, 0, 1, 0, 2}},
};

// One register with its limits; it starts at def, and look() scales several of these so that the
// defaults give a neutral picture.
struct RegRow
{
    int reg;
    int32_t min, max, def;
};

// Family 4 registers (fixed ranges live in the driver; these are the values).
const RegRow family4Regs[] = {
    {1, 0, 1, 0},   {3, 0, 1, 0},      {4, 0, 1, 0},      {6, 0, 2, 0},      {7, 0, 1, 1},
    {8, 0, 2, 1},   {12, 1, 999, 16},  {14, 0, 63, 0},    {65, 0, 7, 3},     {66, 0, 15, 8},
    {67, 0, 15, 8}, {68, 0, 19, 9},    {69, 0, 63, 18},   {71, 0, 63, 20},   {72, 0, 63, 32},
    {73, 0, 7, 5},  {113, 0, 4095, 0}, {114, 0, 4095, 0}, {115, 0, 4095, 0}, {116, 0, 4095, 0},
};

// Family 5 and 6 registers; 20 is the firmware version (set from the camera description) and
// 35's maximum holds the zone grid: 4 columns in its low byte, 3 rows above.
const RegRow family56Regs[] = {
    {2, 0, 1, 0},       {3, 0, 1, 0},     {4, 16, 220, 120}, {5, 0, 7, 3},      {6, 0, 4095, 0},
    {7, 0, 4095, 0},    {8, 0, 4095, 0},  {10, 0, 4095, 0},  {16, 0, 2, 1},     {19, 0, 1, 1},
    {20, 0, 255, 0},    {22, 0, 7, 3},    {23, 0, 255, 128}, {24, 0, 255, 100}, {25, 0, 255, 128},
    {26, 0, 255, 128},  {27, 0, 2, 0},    {32, 0, 1, 0},     {34, 0, 3, 0},     {35, 0, 0x0304, 5},
    {37, 0, 1000, 500}, {50, 1, 100, 50}, {51, 0, 100, 0},   {52, 0, 10, 0},
};

// Payload sizes of the controls unit's selectors; 13 is the model's.
int controlSelectorBytes(uint32_t selector, int exposureBytes)
{
    // Zero marks a selector the unit doesn't have. nodeProperty refuses it, and also refuses a
    // length that differs from the size given here.
    switch (selector) {
    case 6:
    case 9:
        return 1;
    case 7:
        return 2;
    case 8:
        return 8;
    case 10:
        return 6;
    case 13:
        return exposureBytes;
    default:
        return 0;
    }
}

QString setName(PropSet set)
{
    return set == PropSet::CameraControl ? QStringLiteral("CC") : QStringLiteral("VPA");
}

QString fourccText(uint32_t code)
{
    QString s;
    // The lowest byte comes first, the order in which captureFourcc packs them, so FourccMjpg is
    // logged as "MJPG".
    for (int i = 0; i < 4; ++i)
        s += QChar(char((code >> (8 * i)) & 0xFF));
    return s;
}

} // namespace

std::vector<MediaCap> simDefaultCaps()
{
    return {
        {true, FourccMjpg, FormatBlock::VideoInfo, 1280, 720, FourccMjpg},
        {true, FourccMjpg, FormatBlock::VideoInfo, 1920, 1080, FourccMjpg},
        {true, FourccMjpg, FormatBlock::VideoInfo, 640, 480, FourccMjpg},
        {true, FourccYuy2, FormatBlock::VideoInfo, 640, 480, FourccYuy2},
    };
}

SimCaptureDevice::SimCaptureDevice(const SimCameraSpec &spec, std::shared_ptr<SimCallLog> log)
    : m_spec(spec), m_log(std::move(log))
{
    // An empty list is replaced before the index is limited, since size() - 1 would wrap around on
    // it. With the four default entries an initial format of 9 becomes 3.
    if (m_spec.caps.empty())
        m_spec.caps = simDefaultCaps();
    m_format = std::min(m_spec.initialFormat, m_spec.caps.size() - 1);
    buildTables();
}

SimCaptureDevice::~SimCaptureDevice()
{
    // A std::thread that is still joinable when destroyed ends the program, so streaming has to
    // stop here even if the owner never called stop().
    stopThread();
}

void SimCaptureDevice::buildTables()
{
    auto addProps = [this](const PropRow *rows, size_t n) {
        for (size_t i = 0; i < n; ++i)
            m_props[{rows[i].set, rows[i].id}] = Prop{rows[i].range, rows[i].range.def};
    };
    auto addRegs = [this](const RegRow *rows, size_t n) {
        for (size_t i = 0; i < n; ++i)
            m_regs[rows[i].reg] = Reg{rows[i].min, rows[i].max, rows[i].def, rows[i].def};
    };
    // Plain and Model share their standard properties and have no tunnelled registers; what sets
    // Model apart is the pair of extension units.
    switch (m_spec.personality) {
    case SimPersonality::Plain:
    case SimPersonality::Model:
        addProps(plainProps, std::size(plainProps));
        break;
    case SimPersonality::Family4:
        addProps(family4Props, std::size(family4Props));
        addRegs(family4Regs, std::size(family4Regs));
        break;
    case SimPersonality::Family5:
    case SimPersonality::Family6:
        addProps(family56Props, std::size(family56Props));
        addRegs(family56Regs, std::size(family56Regs));
        // The firmware version becomes both value and default, so it reads the same through the
        // data property and through the default query after a latch.
        m_regs[20].value = m_regs[20].def = m_spec.firmwareVersion;
        // Has to follow addProps, which would otherwise put back the packed value 0x8080 that
        // family 5 uses for red and blue together.
        if (m_spec.personality == SimPersonality::Family6) // red gain alone
            m_props[{cc, 6}] = Prop{{0, 255, 1, 128, 2}, 128};
        break;
    }
    if (m_spec.personality == SimPersonality::Model) {
        // Controls unit state as the camera starts: white-balance gains 128, 64, 128.
        m_payloads[10] = QByteArray::fromHex("800040008000");
        m_payloads[6] = QByteArray(1, char(1));
        m_payloads[7] = QByteArray::fromHex("3000");
    }
}

SdkResult SimCaptureDevice::logged(const QString &line, uint32_t *bytesReturned)
{
    // Takes one request through the log and its faults. A fault with a byte count succeeds only
    // for callers that pass bytesReturned, which means node properties; for the others its status
    // is returned, as for an ordinary fault.
    if (const auto fault = m_log->record(line)) {
        if (fault->bytesReturned >= 0 && bytesReturned) {
            *bytesReturned = uint32_t(fault->bytesReturned);
            return S_OK;
        }
        return fault->status;
    }
    return S_OK;
}

SdkResult SimCaptureDevice::bindSource()
{
    const SdkResult hr = logged(QStringLiteral("bind()"));
    // Tested by sign, not against S_OK, because an injected status may be a success code other
    // than zero.
    if (hr >= 0)
        m_bound = true;
    return hr;
}

void SimCaptureDevice::unbindSource()
{
    // The thread ends before the source is released, so no sample arrives after the unbind line.
    // Properties and registers keep their values, and a later bind finds them as they were left.
    stopThread();
    m_log->record(QStringLiteral("unbind()"));
    m_bound = false;
}

bool SimCaptureDevice::hasPropSet(PropSet set)
{
    // Answers from the camera description and leaves no line in the log.
    if (!m_bound)
        return false;
    return set == PropSet::CameraControl ? m_spec.hasCameraControl : m_spec.hasProcAmp;
}

std::optional<std::vector<MediaCap>> SimCaptureDevice::caps()
{
    // An unbound device returns before logging, so such a call leaves no trace and uses up no
    // fault; setFormat and the property calls log first and check afterwards.
    if (!m_bound || logged(QStringLiteral("caps()")) < 0)
        return std::nullopt;
    return m_spec.caps;
}

std::optional<MediaCap> SimCaptureDevice::currentFormat()
{
    if (!m_bound || logged(QStringLiteral("format()")) < 0)
        return std::nullopt;
    return m_spec.caps[m_format];
}

SdkResult SimCaptureDevice::setFormat(size_t capIndex)
{
    const SdkResult hr = logged(QStringLiteral("setFormat(%1)").arg(capIndex));
    if (hr < 0)
        return hr;
    // The format can't change during streaming: the loop takes its copy once at the start and
    // would go on with the old size.
    if (!m_bound || capIndex >= m_spec.caps.size() || m_streaming)
        return E_INVALIDARG;
    m_format = capIndex;
    return S_OK;
}

SdkResult SimCaptureDevice::renderPreview(uint32_t grabberSubtype, SampleSink sink)
{
    const SdkResult hr = logged(QStringLiteral("render(%1)").arg(fourccText(grabberSubtype)));
    if (hr < 0)
        return hr;
    if (!m_bound)
        return E_FAIL;
    m_grabber = grabberSubtype;
    m_sink = std::move(sink);
    // Returns hr and not S_OK, so that an injected success status gets through. A fault for
    // "render(" with CaptureNoPreviewPin, for example, still stores the sink and reports the split
    // capture pin.
    return hr;
}

SdkResult SimCaptureDevice::run()
{
    const SdkResult hr = logged(QStringLiteral("run()"));
    if (hr < 0)
        return hr;
    // The sink is there only between renderPreview and teardown; without it the loop would call an
    // empty function.
    if (!m_sink)
        return E_FAIL;
    // A second run keeps the thread that is already there, since assigning to a joinable
    // std::thread ends the program.
    if (m_streaming)
        return S_OK;
    {
        std::lock_guard<std::mutex> lock(m_runMutex);
        // Cleared before the thread starts; left over from an earlier stop, it would end the new
        // loop at its first wait.
        m_stopRequested = false;
    }
    m_streaming = true;
    m_thread = std::thread(&SimCaptureDevice::streamLoop, this);
    return S_OK;
}

void SimCaptureDevice::stop()
{
    // Faults are ignored here, as in unbindSource, teardown and pause: these calls return nothing,
    // so a matching fault is counted down without effect.
    m_log->record(QStringLiteral("stop()"));
    stopThread();
}

void SimCaptureDevice::stopThread()
{
    // Makes repeated stops harmless: stop, teardown, unbind and the destructor can follow one
    // another, and only the first has a thread to join.
    if (!m_thread.joinable())
        return;
    {
        std::lock_guard<std::mutex> lock(m_runMutex);
        // Set under the mutex so that the wake-up can't fall between the loop's check of the flag
        // and its sleep.
        m_stopRequested = true;
    }
    m_wake.notify_all();
    // Waits for a sink call in progress, which is why no sample arrives after stop() returns. The
    // sink itself must not call this, as a thread can't join itself.
    m_thread.join();
    m_streaming = false;
}

void SimCaptureDevice::teardown()
{
    stopThread();
    m_log->record(QStringLiteral("teardown()"));
    // Released only after the join, because the streaming thread calls it without a lock.
    m_sink = nullptr;
}

SdkResult SimCaptureDevice::getRange(PropSet set, int32_t id, PropRange &range)
{
    const SdkResult hr = logged(QStringLiteral("%1.GetRange(%2)").arg(setName(set)).arg(id));
    if (hr < 0)
        return hr;
    std::lock_guard<std::mutex> lock(m_stateMutex);
    const auto it = m_props.find({int(set), id});
    if (!m_bound || it == m_props.end())
        return E_INVALIDARG;
    // This is the range of the property itself. For a register reached through a tunnel the limits
    // come from get() after a latch; video processing 2 of families 5 and 6 gives 0 to 0 here.
    range = it->second.range;
    return S_OK;
}

SdkResult SimCaptureDevice::get(PropSet set, int32_t id, int32_t &value, int32_t &flags)
{
    const SdkResult hr = logged(QStringLiteral("%1.Get(%2)").arg(setName(set)).arg(id));
    if (hr < 0)
        return hr;
    std::lock_guard<std::mutex> lock(m_stateMutex);
    const auto it = m_props.find({int(set), id});
    if (!m_bound || it == m_props.end())
        return E_INVALIDARG;
    // Starts with the stored value, which the tunnel cases below replace when the property stands
    // for the latched register. The flags are those of the property in either case.
    value = it->second.value;
    flags = it->second.flags;
    const bool tunnel56 = m_spec.personality == SimPersonality::Family5 ||
                          m_spec.personality == SimPersonality::Family6;
    const auto reg = m_regs.find(m_latch);
    if (m_spec.personality == SimPersonality::Family4 && set == PropSet::VideoProcAmp && id == 2)
        value = reg != m_regs.end() ? reg->second.value : 0;
    if (tunnel56 && set == PropSet::CameraControl && id == 3)
        value = reg != m_regs.end() ? reg->second.value : 0;
    // The last latch decides what video processing 2 means: data of the second bank after video
    // processing 5, a register's minimum after camera control 2. With register 4 latched the
    // latter way, ids 2, 10 and 12 read 16, 220 and 120.
    if (tunnel56 && set == PropSet::VideoProcAmp && id == 2 && m_latchByProcAmp) {
        const auto p = m_procAmpRegs.find(m_latch);
        value = p != m_procAmpRegs.end() ? p->second : 0;
    } else if (tunnel56 && set == PropSet::VideoProcAmp && reg != m_regs.end()) {
        if (id == 2)
            value = reg->second.min;
        else if (id == 10)
            value = reg->second.max;
        else if (id == 11 || id == 12)
            value = reg->second.def;
    }
    return S_OK;
}

SdkResult SimCaptureDevice::set(PropSet set, int32_t id, int32_t value, int32_t flags)
{
    const SdkResult hr =
        logged(QStringLiteral("%1.Set(%2,%3,%4)").arg(setName(set)).arg(id).arg(value).arg(flags));
    if (hr < 0)
        return hr;
    std::lock_guard<std::mutex> lock(m_stateMutex);
    const auto it = m_props.find({int(set), id});
    if (!m_bound || it == m_props.end())
        return E_INVALIDARG;
    // Counted for each accepted write, even a mere latch; the cost is that the next sample is
    // rendered afresh. Values are stored without a check against the range.
    ++m_stateVersion;
    const bool tunnel56 = m_spec.personality == SimPersonality::Family5 ||
                          m_spec.personality == SimPersonality::Family6;
    // Register access takes two calls: 5 picks the address, 2 writes its data. Setting 5 to 12 and
    // then 2 to 32 stores 32 in register 12, which doubles the brightness from its default of 16.
    // The latch stays until the next one.
    if (m_spec.personality == SimPersonality::Family4 && set == PropSet::VideoProcAmp) {
        if (id == 5) {
            m_latch = value;
            return S_OK;
        }
        if (id == 2) {
            m_regs[m_latch].value = value;
            return S_OK;
        }
    }
    // Property 2 is data only while the latch came from property 5. After a latch through camera
    // control it falls through and is stored as an ordinary property.
    if (tunnel56 && set == PropSet::VideoProcAmp && (id == 5 || (id == 2 && m_latchByProcAmp))) {
        if (id == 5) {
            m_latch = value;
            m_latchByProcAmp = true;
        } else {
            m_procAmpRegs[m_latch] = value;
        }
        return S_OK;
    }
    if (tunnel56 && set == PropSet::CameraControl) {
        if (id == 2) {
            m_latch = value;
            // Hands video processing 2 back to the minimum query; without this it would go on
            // reading the second bank.
            m_latchByProcAmp = false;
            return S_OK;
        }
        if (id == 3) {
            m_regs[m_latch].value = value;
            return S_OK;
        }
    }
    it->second.value = value;
    it->second.flags = flags;
    return S_OK;
}

std::optional<std::vector<QUuid>> SimCaptureDevice::topologyNodeTypes()
{
    if (m_spec.personality != SimPersonality::Model || !m_spec.hasTopology || !m_bound)
        return std::nullopt;
    // The fault that record may return is dropped, so a missing topology is simulated by the
    // camera description and not by a fault.
    m_log->record(QStringLiteral("topology()"));
    // A camera terminal first, then the controls unit and the registers unit.
    const QUuid cameraTerminal(0xDFF229E1, 0xF70F, 0x11D0, 0xB9, 0x17, 0x00, 0xA0, 0xC9, 0x22, 0x31,
                               0x96);
    return std::vector<QUuid>{cameraTerminal, nodeTypeDevSpecific(), nodeTypeDevSpecific()};
}

bool SimCaptureDevice::hasKsControl()
{
    return m_bound && m_spec.personality == SimPersonality::Model && m_spec.hasTopology;
}

SdkResult SimCaptureDevice::nodeProperty(const QUuid &propertySet, uint32_t selector, bool isSet,
                                         uint32_t nodeId, uint8_t *data, uint32_t length,
                                         uint32_t &bytesReturned)
{
    // The line is built before any check, so refused requests appear in the log too. Writing the
    // bytes 34 12 to selector 5 of the registers unit gives "XU.Set(reg,5,3412)".
    const bool controls = propertySet == controlsUnitSet();
    const QString unit = controls                            ? QStringLiteral("ctl")
                         : propertySet == registersUnitSet() ? QStringLiteral("reg")
                                                             : QStringLiteral("?");
    const QString line =
        isSet ? QStringLiteral("XU.Set(%1,%2,%3)")
                    .arg(unit)
                    .arg(selector)
                    .arg(QString::fromLatin1(
                        QByteArray(reinterpret_cast<const char *>(data), int(length)).toHex()))
              : QStringLiteral("XU.Get(%1,%2,%3)").arg(unit).arg(selector).arg(length);
    bytesReturned = 0;
    // The largest value means that no fault shortened the reply.
    uint32_t shortReply = UINT32_MAX;
    const SdkResult hr = logged(line, &shortReply);
    if (hr < 0)
        return hr;
    // A node id is the unit's position in the list from topologyNodeTypes: 0 is the camera
    // terminal, 1 the controls unit, 2 the registers unit.
    if (!hasKsControl() || unit == QLatin1String("?") || nodeId != (controls ? 1u : 2u))
        return E_INVALIDARG;
    std::lock_guard<std::mutex> lock(m_stateMutex);
    if (controls) {
        const int size = controlSelectorBytes(selector, m_spec.exposureSelectorBytes);
        if (size == 0 || int(length) != size)
            return E_INVALIDARG;
        QByteArray &payload = m_payloads[selector];
        payload.resize(size);
        if (isSet) {
            std::memcpy(payload.data(), data, length);
            ++m_stateVersion;
        } else {
            std::memcpy(data, payload.constData(), length);
        }
        bytesReturned = length;
    } else {
        // Selectors 2 and 4 hold addresses, 3 and 5 the data at them. Selector 3 carries one byte
        // and the others two, low byte first; anything else has size 0 and is refused.
        const uint32_t size = (selector == 3) ? 1 : (selector >= 2 && selector <= 5) ? 2 : 0;
        if (size == 0 || length != size)
            return E_INVALIDARG;
        // Formed for reads as well, so data must point to a valid buffer in both directions.
        const uint16_t word = uint16_t(data[0] | (length > 1 ? data[1] << 8 : 0));
        if (isSet) {
            ++m_stateVersion;
            // The two address selectors are remembered separately but reach the same registers. A
            // one-byte write through 3 keeps the upper half: 0x1234 becomes 0x1256 when 0x56 is
            // written.
            if (selector == 2)
                m_sensorAddress8 = word;
            else if (selector == 4)
                m_sensorAddress16 = word;
            else if (selector == 3)
                m_sensor[m_sensorAddress8] =
                    uint16_t((m_sensor[m_sensorAddress8] & 0xFF00) | (word & 0xFF));
            else
                m_sensor[m_sensorAddress16] = word;
        } else {
            const uint16_t v = selector == 3 ? uint16_t(m_sensor[m_sensorAddress8] & 0xFF)
                               : selector == 5
                                   ? m_sensor[m_sensorAddress16]
                                   : (selector == 2 ? m_sensorAddress8 : m_sensorAddress16);
            data[0] = uint8_t(v & 0xFF);
            if (length > 1)
                data[1] = uint8_t(v >> 8);
        }
        bytesReturned = length;
    }
    // Only the reported count shrinks, and never above length. A fault of 4 bytes on a 6-byte read
    // reports 4, though all six were copied and a write has taken effect.
    if (shortReply != UINT32_MAX)
        bytesReturned = std::min(shortReply, length);
    return S_OK;
}

void SimCaptureDevice::pause(int ms)
{
    // Doesn't sleep; the line alone shows where in the request sequence the pause was asked for.
    m_log->record(QStringLiteral("pause(%1)").arg(ms));
}

int32_t SimCaptureDevice::propertyValue(PropSet set, int32_t id) const
{
    // This and the accessors after it reach the state directly: no log line, no fault and no need
    // for a bound source, so looking at a value doesn't disturb a recorded sequence.
    std::lock_guard<std::mutex> lock(m_stateMutex);
    const auto it = m_props.find({int(set), id});
    return it == m_props.end() ? 0 : it->second.value;
}

void SimCaptureDevice::setPropertyValue(PropSet set, int32_t id, int32_t value)
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    m_props[{int(set), id}].value = value;
    // Without a new version the streaming thread would go on sending cached samples drawn with the
    // old value.
    ++m_stateVersion;
}

int32_t SimCaptureDevice::registerValue(int reg) const
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    const auto it = m_regs.find(reg);
    return it == m_regs.end() ? 0 : it->second.value;
}

void SimCaptureDevice::setRegisterValue(int reg, int32_t value)
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    // Stores into the value only; the limits and default reported after a latch stay as they were.
    m_regs[reg].value = value;
    ++m_stateVersion;
}

uint16_t SimCaptureDevice::sensorRegister(uint16_t address) const
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    // Looked up with find, so asking for an address never written gives 0 and adds no entry.
    const auto it = m_sensor.find(address);
    return it == m_sensor.end() ? 0 : it->second;
}

void SimCaptureDevice::setSensorRegister(uint16_t address, uint16_t value)
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    m_sensor[address] = value;
    ++m_stateVersion;
}

QByteArray SimCaptureDevice::controlPayload(uint32_t selector) const
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    const auto it = m_payloads.find(selector);
    return it == m_payloads.end() ? QByteArray() : it->second;
}

void SimCaptureDevice::setControlPayload(uint32_t selector, const QByteArray &bytes)
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    // Any length is stored. nodeProperty brings it to the selector's size on the next access, and
    // look() ignores white-balance gains that aren't six bytes long.
    m_payloads[selector] = bytes;
    ++m_stateVersion;
}

// ---- streaming -----------------------------------------------------------------

SimPicture::Look SimCaptureDevice::look() const
{
    // Translates the settings into the picture's look; the caller must hold m_stateMutex. Each
    // divisor is the setting's default, or makes the default come out as 1.0, so an untouched
    // camera gives a neutral picture.
    SimPicture::Look l;
    auto prop = [this](int set, int32_t id) {
        const auto it = m_props.find({set, id});
        return it == m_props.end() ? 0 : it->second.value;
    };
    auto reg = [this](int r) {
        const auto it = m_regs.find(r);
        return it == m_regs.end() ? 0 : it->second.value;
    };
    switch (m_spec.personality) {
    case SimPersonality::Plain:
    case SimPersonality::Model: {
        // Exposure counts in powers of two from -5: at -5 with property 9 at 0 the level is 1.0,
        // at -3 it is 4.0, and property 9 at 50 doubles either.
        l.level = std::pow(2.0, prop(cc, 4) + 5) * (1.0 + prop(vpa, 9) / 50.0);
        const auto wb = m_payloads.find(10);
        if (m_spec.personality == SimPersonality::Model && wb != m_payloads.end() &&
            wb->second.size() == 6) {
            auto word = [&](int i) {
                // The bytes are made unsigned first, as a signed char would turn 0x80 into -128.
                // The starting gains then read 128, 64 and 128, each giving a factor of 1.
                return uint8_t(wb->second[2 * i]) | uint8_t(wb->second[2 * i + 1]) << 8;
            };
            l.red = word(0) / 128.0;
            l.green = word(1) / 64.0;
            l.blue = word(2) / 128.0;
        }
        break;
    }
    case SimPersonality::Family4:
        // Register 12 at 16 and register 14 at 0 give 1.0; raising register 14 to 16 doubles it.
        l.level = reg(12) / 16.0 * (1.0 + reg(14) / 16.0);
        l.mirror = reg(3) != 0;
        l.flip = reg(4) != 0;
        l.red = reg(69) / 18.0;
        l.blue = reg(71) / 20.0;
        l.gray = reg(1) != 0;
        break;
    case SimPersonality::Family5:
    case SimPersonality::Family6: {
        // With the defaults 10 and 100 this is 1.0; 20 and 200 give 4.0.
        l.level = prop(vpa, 0) / 10.0 * prop(vpa, 9) / 100.0;
        l.mirror = reg(2) != 0;
        l.flip = reg(3) != 0;
        // Family 5 packs red into the low byte and blue into the next, so 0x8080 means 128 for
        // both. Family 6 keeps red alone here and takes green and blue from video processing 1 and
        // 4.
        const int packed = prop(cc, 6);
        if (m_spec.personality == SimPersonality::Family5) {
            l.red = (packed & 0xFF) / 128.0;
            l.blue = ((packed >> 8) & 0xFF) / 128.0;
        } else {
            l.red = packed / 128.0;
            l.green = prop(vpa, 1) / 128.0;
            l.blue = prop(vpa, 4) / 128.0;
            l.gray = reg(32) != 0;
        }
        break;
    }
    }
    // Long exposures would otherwise grow without a useful limit: -1 on a plain camera gives 16
    // and is cut to 8.
    l.level = std::clamp(l.level, 0.0, 8.0);
    return l;
}

QByteArray SimCaptureDevice::makeSample(uint32_t subtype, int width, int height, int phase)
{
    SimPicture::Look l;
    uint64_t version;
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        // Look and version are taken under one lock so that they belong together. The lock is
        // released before rendering, which lets property calls go on while a picture is drawn.
        l = look();
        version = m_stateVersion;
    }
    l.phase = phase;
    const QSize size(width, height);
    // Any change of settings or size drops the whole cache; with steady settings each phase is
    // drawn and encoded once and then reused.
    if (version != m_cacheVersion || size != m_cacheSize) {
        m_sampleCache.clear();
        m_cacheVersion = version;
        m_cacheSize = size;
    }
    // The picture repeats after SimPicture::phases steps, so the cache never holds more entries
    // than that.
    const int key = phase % SimPicture::phases;
    const auto cached = m_sampleCache.constFind(key);
    if (cached != m_sampleCache.constEnd())
        return *cached;
    const QImage picture = m_picture.render(width, height, l);
    QByteArray sample;
    if (subtype == FourccMjpg) {
        QBuffer buffer(&sample);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        writer.setQuality(85);
        writer.write(picture);
    } else {
        // Bottom-up BGR rows padded to 4 bytes.
        const int row = ((width * 24 + 31) >> 3) & ~3;
        sample = QByteArray(row * height, '\0');
        for (int y = 0; y < height; ++y) {
            // Reads the picture from its last row upwards, and the inner loop swaps the first and
            // third byte of each pixel to get BGR.
            const uint8_t *src = picture.constScanLine(height - 1 - y);
            uint8_t *dst = reinterpret_cast<uint8_t *>(sample.data()) + y * row;
            for (int x = 0; x < width; ++x) {
                dst[x * 3] = src[x * 3 + 2];
                dst[x * 3 + 1] = src[x * 3 + 1];
                dst[x * 3 + 2] = src[x * 3];
            }
        }
    }
    m_sampleCache.insert(key, sample);
    return sample;
}

void SimCaptureDevice::streamLoop()
{
    using clock = std::chrono::steady_clock;
    // 30 frames a second give 33333 microseconds; a rate of zero or less is treated as one frame a
    // second and can't divide by zero.
    const auto period = std::chrono::microseconds(1000000 / std::max(1, m_spec.framesPerSecond));
    const MediaCap format = m_spec.caps[m_format];
    const int width = format.width;
    // Top-down formats carry a negative height, while the picture needs its size.
    const int height = std::abs(format.height);
    // JPEG is sent only when both the grabber and the format ask for it; other formats such as
    // YUY2 arrive as BGR.
    const uint32_t subtype =
        (m_grabber == FourccMjpg && format.subtype == FourccMjpg) ? FourccMjpg : FourccRgb24;
    auto next = clock::now();
    int phase = 0;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(m_runMutex);
            // Sleeps until the next frame is due but wakes at once on a stop request. The first
            // deadline has already passed, so the first sample comes without delay.
            if (m_wake.wait_until(lock, next, [this] { return m_stopRequested; }))
                break;
        }
        next += period;
        // After a slow frame the schedule restarts from now, so missed frames are skipped and
        // don't follow in a burst.
        if (next < clock::now())
            next = clock::now() + period;
        if (m_grabber == FourccH264)
            continue; // no H.264 encoder in the simulator: nothing arrives
        QByteArray sample = makeSample(subtype, width, height, phase++);
        if (m_truncate > 0) {
            --m_truncate;
            // Shortens this copy only. QByteArray detaches on the change, so the cached sample
            // stays whole for its next use.
            sample.truncate(sample.size() / 2);
        }
        // Called with no lock held, so the sink may use the property calls; the counter after it
        // rises only once the sink has returned.
        m_sink(reinterpret_cast<const uint8_t *>(sample.constData()), size_t(sample.size()));
        ++m_delivered;
    }
}
