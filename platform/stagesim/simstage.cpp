/*
 * Splits one incoming byte stream into register frames and bootloader frames, applies each to the
 * simulated device's state and sends the reply. onBytes does the splitting on the simulator thread
 * and passes whole frames to handleRegister or handleBoot. Both work out the reply under mutex_,
 * which the setters also take, and release it before recordFrame, which locks the same
 * non-recursive mutex. Timed moves need no timer: a command notes when the move ends, and later
 * queries compare that with the clock.
 */
#include "simstage.h"

#include <chrono>

namespace {

constexpr uint16_t kRegHomed = 0x0400;
constexpr uint16_t kRegMotion = 0x0401;
constexpr uint16_t kRegPosition = 0x0402;
constexpr uint16_t kRegResetSpan = 0x0210;
constexpr uint16_t kRegHomePosition = 0x0211;

void putBe16(Bytes &b, uint16_t v)
{
    b.push_back(uint8_t(v >> 8));
    b.push_back(uint8_t(v));
}

// Shifting the unsigned copy sends a negative number as two's complement: -2 becomes FF FF FF FE.
void putBe32(Bytes &b, int32_t v)
{
    uint32_t u = uint32_t(v);
    for (int s = 24; s >= 0; s -= 8)
        b.push_back(uint8_t(u >> s));
}

// Each byte is widened to unsigned before its shift, since a first byte of 0x80 or more would
// overflow a signed int.
int32_t be32(const uint8_t *p)
{
    return int32_t((uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3]);
}

// Query replies carry these registers' values in one byte; other registers' values take four.
bool isCharRegister(uint16_t reg)
{
    return reg == 0x0010 || reg == 0x0400 || reg == 0x0401;
}

} // namespace

SimStage::SimStage()
{
    // The clock must be in place before start(), because the thread may call it for the first
    // command that arrives.
    nowMs_ = [] {
        return int64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::steady_clock::now().time_since_epoch())
                           .count());
    };
    start();
}

SimStage::~SimStage()
{
    // Joined here and not left to the base destructor: by then the maps and the onBytes override
    // the thread uses would be gone.
    stop();
}

// Eight bytes of head, the payload and two trailer bytes. The length is a single byte, so a
// payload can hold at most 255 bytes. homeResult(0, 0) gives FA FB 00 04 00 FC FD 03 00 00 00 FF
// FF.
Bytes SimStage::frame(uint8_t access, uint16_t reg, const Bytes &payload)
{
    Bytes f = {0xFA,         0xFB, access, uint8_t(reg >> 8),
               uint8_t(reg), 0xFC, 0xFD,   uint8_t(payload.size())};
    for (uint8_t b : payload)
        f.push_back(b);
    f.push_back(0xFF);
    f.push_back(0xFF);
    return f;
}

Bytes SimStage::resetResult(int axis, uint16_t error, int32_t position, int32_t steps)
{
    Bytes p = {uint8_t(axis)};
    putBe16(p, error);
    putBe32(p, position);
    putBe32(p, steps);
    return frame(0x00, 0x0000, p);
}

Bytes SimStage::homeResult(int axis, uint16_t error)
{
    Bytes p = {uint8_t(axis)};
    putBe16(p, error);
    return frame(0x00, 0x0400, p);
}

void SimStage::setReply(Reply r)
{
    std::lock_guard<std::mutex> g(mutex_);
    reply_ = r;
}

void SimStage::setErrorCode(uint16_t code)
{
    std::lock_guard<std::mutex> g(mutex_);
    error_ = code;
}

void SimStage::setStopRegister(uint16_t reg)
{
    std::lock_guard<std::mutex> g(mutex_);
    stopRegister_ = reg;
}

void SimStage::setVersion(int a, int b, int c, int32_t n)
{
    std::lock_guard<std::mutex> g(mutex_);
    version_[0] = a;
    version_[1] = b;
    version_[2] = c;
    versionNumber_ = n;
}

void SimStage::setValue(int axis, uint16_t reg, int32_t value)
{
    std::lock_guard<std::mutex> g(mutex_);
    registers_[{axis, reg}] = value;
}

// Returns the stored register, 0 when it was never set. In timed mode the motion state seen by a
// query is computed in currentValue and does not show here.
int32_t SimStage::value(int axis, uint16_t reg) const
{
    std::lock_guard<std::mutex> g(mutex_);
    auto it = registers_.find({axis, reg});
    return it == registers_.end() ? 0 : it->second;
}

void SimStage::setRange(int axis, int param, int32_t min, int32_t max, int32_t def)
{
    std::lock_guard<std::mutex> g(mutex_);
    ranges_[{axis, param}] = {min, max, def};
}

void SimStage::setAutoResult(bool on, uint16_t error)
{
    std::lock_guard<std::mutex> g(mutex_);
    autoResult_ = on;
    autoError_ = error;
}

void SimStage::sendBeforeNextQuery(const Bytes &bytes)
{
    std::lock_guard<std::mutex> g(mutex_);
    beforeNextQuery_ = bytes;
}

void SimStage::setMoveDuration(int ms)
{
    std::lock_guard<std::mutex> g(mutex_);
    // Zero or a negative duration switches timed mode off.
    moveMs_ = ms > 0 ? ms : 0;
}

// The clock is called with mutex_ held, so it must not call methods of this object that lock it.
void SimStage::setClock(std::function<int64_t()> nowMs)
{
    std::lock_guard<std::mutex> g(mutex_);
    nowMs_ = std::move(nowMs);
}

void SimStage::startMove(int axis)
{
    // A new move replaces the axis's earlier end time; moves do not queue.
    if (moveMs_ > 0)
        moveEnd_[axis] = nowMs_() + moveMs_;
}

// As a motor would: a reset ends at the middle of the reset span, homing at the
// home position.
void SimStage::finishMotionCommand(int axis, uint16_t reg)
{
    // Without a move duration, reset and homing leave the registers as the test set them.
    if (moveMs_ <= 0)
        return;
    // The final position is stored at once, while the motion state still reads 1. A reset span of
    // 100000 puts the axis at 50000.
    registers_[{axis, kRegPosition}] = reg == kRegHomed ? registers_[{axis, kRegHomePosition}]
                                                        : registers_[{axis, kRegResetSpan}] / 2;
    if (reg == kRegHomed)
        registers_[{axis, kRegHomed}] = 1;
}

int32_t SimStage::currentValue(int axis, uint16_t reg)
{
    if (reg == kRegMotion && moveMs_ > 0) {
        auto it = moveEnd_.find(axis);
        // A 600 ms move started at 1000 reads 1 up to 1599 and 0 from 1600. An axis that has not
        // moved reads 0.
        return it != moveEnd_.end() && nowMs_() < it->second ? 1 : 0;
    }
    return registers_[{axis, reg}];
}

void SimStage::setBootRefuse(uint8_t command)
{
    std::lock_guard<std::mutex> g(mutex_);
    bootRefuse_ = command;
}

void SimStage::setPacketFailures(int failures)
{
    std::lock_guard<std::mutex> g(mutex_);
    packetFailures_ = failures;
}

std::vector<SimStage::BootRecord> SimStage::bootRecords() const
{
    std::lock_guard<std::mutex> g(mutex_);
    return boot_;
}

void SimStage::onBytes()
{
    // One read may bring several frames or part of one: the loop takes every complete frame and
    // leaves an incomplete one in buffer_ for the next call.
    for (;;) {
        if (buffer_.size() < 2)
            return;
        if (buffer_[0] == 0xFA && buffer_[1] == 0xFB) {
            if (buffer_.size() < 8)
                return;
            // Byte 7 is the payload length; the other ten bytes are the head and trailer.
            size_t total = 10 + buffer_[7];
            if (buffer_.size() < total)
                return;
            Bytes f(buffer_.begin(), buffer_.begin() + long(total));
            buffer_.erase(buffer_.begin(), buffer_.begin() + long(total));
            handleRegister(f);
            continue;
        }
        if (buffer_[0] == 0xEE && buffer_[1] == 0xEF) {
            if (buffer_.size() < 3)
                return;
            uint8_t command = buffer_[2];
            size_t total = 5;
            if (command == 0xE0)
                total = 11;
            else if (command == 0xE6) {
                // Packets carry no length: it follows from the announced size.
                int64_t k;
                {
                    std::lock_guard<std::mutex> g(mutex_);
                    // An announced size of 5000 gives packets of 2048, 2048 and 904 data bytes. A
                    // packet refused by handleBoot for its sum or a requested failure leaves
                    // bootOffset_ alone, so its repeat is cut to the same length.
                    k = std::min<int64_t>(2048, announced_ - bootOffset_);
                }
                // Nine bytes surround the data: three of head, four of checksum and two of
                // trailer.
                total = size_t(k > 0 ? k : 0) + 9;
            }
            if (buffer_.size() < total)
                return;
            Bytes f(buffer_.begin(), buffer_.begin() + long(total));
            buffer_.erase(buffer_.begin(), buffer_.begin() + long(total));
            handleBoot(command, f);
            continue;
        }
        // Neither frame start matches here, so one byte is skipped and the search goes on.
        buffer_.erase(buffer_.begin());
    }
}

Bytes SimStage::answer(const Bytes &f, const Bytes &payload)
{
    return frame(f[2], uint16_t((f[3] << 8) | f[4]), payload);
}

void SimStage::handleRegister(const Bytes &f)
{
    const uint8_t access = f[2];
    const uint16_t reg = uint16_t((f[3] << 8) | f[4]);
    const uint8_t n = f[7];
    const uint8_t *p = f.data() + 8;
    // A command without payload counts as one for axis 0.
    const int axis = n > 0 ? p[0] : 0;
    Bytes out;
    Bytes before;
    bool motion = false;
    {
        std::lock_guard<std::mutex> g(mutex_);
        // Axis and error code open most replies; the branches below append their own data.
        Bytes head = {uint8_t(axis)};
        putBe16(head, error_);
        if (access == 0xFF) {
            // Swapping empties the stored bytes, so they are sent before one query only.
            before.swap(beforeNextQuery_);
            if (reg == 0x0000) {
                Bytes v = {0x00};
                putBe16(v, error_);
                for (int x : version_)
                    v.push_back(uint8_t(x));
                putBe32(v, versionNumber_);
                out = answer(f, v);
            } else if (reg == 0x0213) {
                int param = n > 1 ? p[1] : 0;
                // A parameter without a range is answered with three zeros; the count check keeps
                // the query from adding an entry.
                Range r = ranges_.count({axis, param}) ? ranges_[{axis, param}] : Range{0, 0, 0};
                Bytes v = head;
                v.push_back(uint8_t(param));
                putBe32(v, r.min);
                putBe32(v, r.max);
                putBe32(v, r.def);
                out = answer(f, v);
            } else {
                Bytes v = head;
                int32_t value = currentValue(axis, reg);
                if (isCharRegister(reg))
                    v.push_back(uint8_t(value));
                else
                    putBe32(v, value);
                out = answer(f, v);
            }
        } else if (reg == 0x0000 || reg == kRegHomed) {
            // Reset and homing get no acknowledgement, only the result frame when autoResult_ is
            // on. The motion flag also keeps that result clear of the reply faults below.
            motion = true;
            startMove(axis);
            finishMotionCommand(axis, reg);
            if (autoResult_)
                out = reg == 0x0000 ? resetResult(axis, autoError_, 0, 0)
                                    : homeResult(axis, autoError_);
        } else if (reg == 0x0410) {
            Bytes v = head;
            putBe32(v, registers_[{axis, kRegPosition}]);
            // The register is normally the command's own; setStopRegister puts a different one in
            // the reply.
            out = frame(access, stopRegister_, v);
        } else if (reg == 0x01FF) {
            Bytes v = {0x00};
            putBe16(v, error_);
            out = answer(f, v);
        } else {
            if (reg == 0x0010 && n >= 2)
                registers_[{axis, reg}] = p[1];
            else if (reg == kRegMotion && n >= 6) {
                // Direction byte and a 32-bit magnitude, up to 2^31: summed in 64
                // bits and kept as the device's 32-bit position.
                const int64_t magnitude = uint32_t(be32(p + 2));
                // From position 50000, a magnitude of 1000 gives 51000 with a nonzero direction
                // byte and 49000 with zero.
                const int64_t position =
                    int64_t(registers_[{axis, kRegPosition}]) + (p[1] ? magnitude : -magnitude);
                // Going through unsigned types makes the result wrap: one step above 2147483647
                // becomes -2147483648.
                registers_[{axis, kRegPosition}] = int32_t(uint32_t(uint64_t(position)));
                startMove(axis);
            } else if (n >= 5) {
                registers_[{axis, reg}] = be32(p + 1);
                if (reg == kRegPosition)
                    startMove(axis);
            }
            // Writes are acknowledged even when the payload was too short to store a value.
            out = answer(f, head);
        }
        if (!motion) {
            if (reply_ == Reply::Silent)
                out.clear();
            else if (reply_ == Reply::StrayByte)
                out = {0x5A};
            else if (reply_ == Reply::BadTrailer && !out.empty())
                out.back() = 0x00;
            else if (reply_ == Reply::Truncated && out.size() > 13) {
                // Eleven bytes are the head plus axis and error code; the length byte and trailer
                // are then rewritten so the shorter frame is still well formed. Replies of 13
                // bytes hold no more than that and pass unchanged.
                out.resize(11);
                out[7] = 3;
                out.insert(out.end(), {0xFF, 0xFF});
            }
        }
    }
    if (!before.empty())
        send(before);
    if (!out.empty())
        send(out);
    // Recorded after sending, so a test woken by waitForFrames knows the reply has already been
    // written.
    recordFrame(f);
}

void SimStage::handleBoot(uint8_t command, const Bytes &f)
{
    bool ok = true;
    BootRecord record{command, {}, true};
    {
        std::lock_guard<std::mutex> g(mutex_);
        if (command == 0xE0) {
            // The size arrives low byte first, unlike the register values: 88 13 00 00 means 5000.
            // 64-bit arithmetic keeps a high last byte from turning it negative.
            announced_ = int64_t(f[3]) | (int64_t(f[4]) << 8) | (int64_t(f[5]) << 16) |
                         (int64_t(f[6]) << 24);
            bootOffset_ = 0;
            record.payload.assign(f.begin() + 3, f.begin() + 9);
        } else if (command == 0xE6) {
            size_t k = f.size() - 9;
            record.payload.assign(f.begin() + 3, f.begin() + 3 + long(k));
            uint32_t sum = 0;
            for (uint8_t b : record.payload)
                sum += b;
            const uint8_t *s = f.data() + 3 + k;
            uint32_t sent = uint32_t(s[0]) | (uint32_t(s[1]) << 8) | (uint32_t(s[2]) << 16) |
                            (uint32_t(s[3]) << 24);
            record.sumOk = sum == sent;
            // A requested failure uses up one attempt even if the checksum is right, and the
            // offset stays put so the packet can be sent again.
            if (packetFailures_ > 0) {
                --packetFailures_;
                ok = false;
            } else if (record.sumOk) {
                bootOffset_ += int64_t(k);
            } else {
                ok = false;
            }
        }
        // The initial -1 equals no command byte, so nothing is refused until a test asks.
        if (bootRefuse_ == command)
            ok = false;
        // Refused commands are recorded too, so a test can count the retries.
        boot_.push_back(record);
    }
    send({0xEE, 0xEF, uint8_t(ok ? 0x2E : 0x21), 0xEF, 0xEE});
    recordFrame(f);
}
