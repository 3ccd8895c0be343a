/*
 * Runs register commands on the stage and reports the end of its two long motions, reset and
 * homing, through a callback. Ordinary commands build a frame, exchange it on the caller's thread
 * and turn the error code into a status. A motion command is only written; pending_ goes from Idle
 * through Sending to the pending kind, and the monitor thread collects the result and sets it back
 * to Idle. Exchanges made meanwhile pick out their own reply and leave other bytes in forMonitor_,
 * which the port lock guards.
 */
#include "auxdrive/xyl.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "auxdrive/auxlog.h"
#include "auxdrive/bootloader.h"
#include "auxdrive/usbids.h"
#include "auxdrive/xyframe.h"

namespace auxdrive {

using namespace xyframe;

namespace {

constexpr int kResetResultLength = 21; // 10 + axis, error, position, steps
constexpr int kHomeResultLength = 13;  // 10 + axis, error
// Caps both the bytes set aside and those being searched, so a line that sends without end cannot
// use up memory. The newest bytes are the ones kept.
constexpr size_t kKeptLimit = 4096;

uint8_t axisByte(int axis)
{
    return uint8_t(axis);
}

// Picks the errors that are reported as a lost port; others are reported as a port error.
bool portGone(int error)
{
    return error == EIO || error == ENXIO || error == ENODEV || error == ENOENT || error == EBADF;
}

} // namespace

XyL::XyL(int portNum, int baudRate, XyEventCallback callback, void *context)
    : ComL(portNum, baudRate, kStagePortVariable), callback_(callback), context_(context)
{
}

XyL::~XyL()
{
    // The thread must end here, while this class's members and overrides still exist; by the time
    // the base destructor runs they are gone.
    stopMonitor();
}

void XyL::BuildFrame(uint8_t *command, int length)
{
    writeFixedBytes(command, length);
}

bool XyL::CheckReply(const uint8_t *reply, int length)
{
    return replyLooksValid(reply, length);
}

int XyL::FrameLength(const uint8_t *reply, int received) const
{
    // The length byte is at index 7, so eight bytes must be in. A payload of 7 gives a frame of
    // 17.
    return received >= 8 && reply[0] == 0xFA && reply[1] == 0xFB ? kOverhead + reply[7] : 0;
}

// used is the shortest reply that holds the fields the caller decodes plus the trailer. The buffer
// is cleared first, so bytes that did not arrive read as 0.
bool XyL::exchange(std::vector<uint8_t> &command, uint8_t *reply, int replyLength, int used)
{
    std::memset(reply, 0, size_t(replyLength));
    int length = replyLength;
    return CmdPri(command.data(), int(command.size()), reply, &length) && length >= used;
}

// ---- exchanges while a result is pending ----------------------------------

bool XyL::Transfer(const uint8_t *command, int commandLength, uint8_t *reply, int *replyLength)
{
    // sendMotion writes its command and sets the pending kind under this same lock, so no motion
    // can become pending between the test below and the end of the exchange.
    std::lock_guard<std::recursive_mutex> g(portLock());
    int p = pending_.load();
    if (p != ResetPending && p != HomePending)
        return ComL::Transfer(command, commandLength, reply, replyLength);
    // What is already queued belongs to the pending result: keep it for the
    // monitor instead of discarding it.
    uint8_t queued[256];
    for (int n; (n = ReadAvailable(queued, int(sizeof queued))) > 0;)
        keepForMonitor(queued, n);
    // Saved now because TransferLocked stores the received count in the same variable.
    int requested = replyLength ? *replyLength : 0;
    bool ok = TransferLocked(command, commandLength, reply, replyLength, false);
    if (!ok || !reply || requested <= 0)
        return ok;
    *replyLength = separateReply(command, reply, *replyLength, requested);
    // With no bytes left for this exchange, it counts as failed.
    return *replyLength > 0;
}

// Returns how many bytes it put in reply, at most requested. If no frame echoes the command, these
// are whatever bytes are left over, and CheckReply has to judge them.
int XyL::separateReply(const uint8_t *command, uint8_t *reply, int got, int requested)
{
    // A frame is this exchange's reply when it echoes the command's access and
    // register bytes. Any other frame is the pending result: it is completed
    // from the line if need be and kept for the monitor; the own reply follows.
    std::vector<uint8_t> work(reply, reply + got);
    // Grows the buffer, reads into the new part and shrinks it to what came. False means a timeout
    // or a failed read.
    auto readMore = [&](size_t count) {
        size_t at = work.size();
        work.resize(at + count);
        int n = ReadDeadline(work.data() + at, int(count), timings().readConstantMs);
        work.resize(at + size_t(n > 0 ? n : 0));
        return n > 0;
    };
    size_t ownStart = 0, ownLength = 0;
    // A round completes a frame, sets a foreign one aside or ends the search. The limit bounds the
    // wait on a line that keeps sending other frames.
    for (int round = 0; round < 6 && ownLength == 0; ++round) {
        size_t head = 0;
        // Looks for FA FB, and also for FC FD once those bytes are in. A header cut off earlier is
        // accepted for now and tested again after more has been read.
        while (head + 1 < work.size() &&
               !(work[head] == 0xFA && work[head + 1] == 0xFB &&
                 (head + 7 > work.size() || (work[head + 5] == 0xFC && work[head + 6] == 0xFD))))
            ++head;
        if (head + 1 >= work.size())
            break;
        // Eight bytes are needed to see the length byte. After the read the search starts over, as
        // the fuller header may prove false.
        if (head + 8 > work.size()) {
            if (!readMore(head + 8 - work.size()))
                break;
            continue;
        }
        size_t total = size_t(kOverhead) + work[head + 7];
        if (head + total > work.size()) {
            if (!readMore(head + total - work.size()))
                break;
            continue;
        }
        // The access byte is needed as well as the register: reset is a write and the version a
        // query, both on register 0x0000.
        if (work[head + 2] == command[2] && work[head + 3] == command[3] &&
            work[head + 4] == command[4]) {
            ownStart = head;
            ownLength = total;
            break;
        }
        // Stray bytes before the frame go along with it, since the monitor skips them in its own
        // search.
        keepForMonitor(work.data(), int(head + total));
        work.erase(work.begin(), work.begin() + long(head + total));
        // Example: a 17-byte reply is wanted during homing, but the 13-byte result came first. The
        // result is set aside, work is empty, and 17 more bytes are read for the next round.
        if (work.size() < size_t(requested) && !readMore(size_t(requested) - work.size()))
            break;
    }
    size_t start = 0, length = work.size();
    if (ownLength > 0) {
        // What stood before and after the own reply is handed over in the order received, so a
        // result frame there is not lost.
        keepForMonitor(work.data(), int(ownStart));
        keepForMonitor(work.data() + ownStart + ownLength, int(work.size() - ownStart - ownLength));
        start = ownStart;
        length = ownLength;
    }
    length = std::min(length, size_t(requested));
    std::memset(reply, 0, size_t(requested));
    std::memcpy(reply, work.data() + start, length);
    return int(length);
}

// Call with the port lock held: the monitor empties the same buffer from its own thread.
void XyL::keepForMonitor(const uint8_t *data, int length)
{
    if (length <= 0)
        return;
    forMonitor_.insert(forMonitor_.end(), data, data + length);
    if (forMonitor_.size() > kKeptLimit)
        forMonitor_.erase(forMonitor_.begin(), forMonitor_.end() - kKeptLimit);
}

// ---- commands ---------------------------------------------------------------

const char *XyL::FwVersion()
{
    std::vector<uint8_t> cmd = command(kQuery, kRegVersion, {});
    uint8_t reply[26];
    // 20 bytes are needed: the version ends at byte 17 and the trailer follows. An error code also
    // gives no version.
    if (!exchange(cmd, reply, int(sizeof reply), 18 + 2) || be16(reply + 9) != 0)
        return nullptr;
    std::memset(versionText_, 0, sizeof versionText_);
    // Three single bytes and one 32-bit number: 01 02 03 00 00 00 04 prints as 1.2.3.4.
    snprintf(versionText_, sizeof versionText_, "%d.%d.%d.%d", reply[11], reply[12], reply[13],
             be32(reply + 14));
    LogPrint("%s: %s", "FwVersion", versionText_);
    return versionText_;
}

SdkResult XyL::getChar(uint16_t reg, int axis, int *value)
{
    std::vector<uint8_t> cmd = command(kQuery, reg, {axisByte(axis)});
    uint8_t reply[19];
    if (!exchange(cmd, reply, int(sizeof reply), 12 + 2))
        return E_FAIL;
    uint16_t error = be16(reply + 9);
    int v = reply[11];
    // Stored even when the device reports an error, so the caller must go by the returned status.
    // getInt, Range and Stop do the same.
    if (value)
        *value = v;
    LogPrint("%s: axis=%d, errCode=0x%x, val=%d", "GetChar", reply[8], unsigned(error), v);
    return statusOf(Op::Get, error);
}

SdkResult XyL::getInt(uint16_t reg, int axis, int *value)
{
    std::vector<uint8_t> cmd = command(kQuery, reg, {axisByte(axis)});
    uint8_t reply[17];
    if (!exchange(cmd, reply, int(sizeof reply), 15 + 2))
        return E_FAIL;
    uint16_t error = be16(reply + 9);
    int v = be32(reply + 11);
    if (value)
        *value = v;
    LogPrint("%s: axis=%d, errCode=0x%x, val=%d", "GetInt", reply[8], unsigned(error), v);
    return statusOf(Op::Get, error);
}

SdkResult XyL::setChar(int axis, int value)
{
    // The register is fixed because parameter 1 is the only one written as Char. Only the low byte
    // of value is sent.
    std::vector<uint8_t> cmd = command(kWrite, kRegSubdivision, {axisByte(axis), uint8_t(value)});
    uint8_t reply[14];
    if (!exchange(cmd, reply, int(sizeof reply), 11 + 2))
        return E_FAIL;
    uint16_t error = be16(reply + 9);
    LogPrint("%s: axis=%d, errCode=0x%x", "SetChar", reply[8], unsigned(error));
    return statusOf(Op::SetChar, error);
}

SdkResult XyL::setInt(uint16_t reg, int axis, int value)
{
    std::vector<uint8_t> payload(5, 0);
    payload[0] = axisByte(axis);
    // Negative values go out in two's complement: -2 becomes FF FF FF FE.
    putBe32(payload.data() + 1, uint32_t(value));
    std::vector<uint8_t> cmd = command(kWrite, reg, payload);
    uint8_t reply[14];
    if (!exchange(cmd, reply, int(sizeof reply), 11 + 2))
        return E_FAIL;
    uint16_t error = be16(reply + 9);
    LogPrint("%s: axis=%d, errCode=0x%x", "SetInt", reply[8], unsigned(error));
    return statusOf(Op::SetInt, error);
}

SdkResult XyL::setRelativePos(int axis, int value)
{
    std::vector<uint8_t> payload(6, 0);
    payload[0] = axisByte(axis);
    // Direction and distance travel separately: -300 sends 0 and then 00 00 01 2C.
    payload[1] = value >= 0 ? 1 : 0;
    // Magnitude in 64 bits: the most negative int has no positive int.
    uint32_t magnitude = uint32_t(value >= 0 ? int64_t(value) : -int64_t(value));
    putBe32(payload.data() + 2, magnitude);
    std::vector<uint8_t> cmd = command(kWrite, kRegRelativeMove, payload);
    uint8_t reply[14];
    if (!exchange(cmd, reply, int(sizeof reply), 11 + 2))
        return E_FAIL;
    uint16_t error = be16(reply + 9);
    LogPrint("%s: axis=%d, errCode=0x%x", "SetRelativePos", reply[8], unsigned(error));
    // Shares the SetInt rules, so 0x0303 and 0x0304 come back as E_INVALIDARG here too.
    return statusOf(Op::SetInt, error);
}

SdkResult XyL::Get(int id, int axis, int *value)
{
    const ParamEntry *e = paramEntry(id);
    // An unknown id and the write-only parameter 12 end here, before anything is sent.
    if (!e || e->read == Width::None)
        return E_NOTIMPL;
    return e->read == Width::Char ? getChar(e->reg, axis, value) : getInt(e->reg, axis, value);
}

SdkResult XyL::Set(int id, int axis, int value)
{
    // Get, Range and Stop have no such test, so a moving stage can still be queried and stopped.
    if (busy())
        return XY_E_BUSY;
    const ParamEntry *e = paramEntry(id);
    switch (e ? e->write : WriteKind::None) {
    case WriteKind::Char:
        return setChar(axis, value);
    case WriteKind::Int:
        return setInt(e->reg, axis, value);
    case WriteKind::Relative:
        return setRelativePos(axis, value);
    case WriteKind::None:
        break;
    }
    return E_NOTIMPL;
}

SdkResult XyL::Range(int id, int axis, int *min, int *max, int *def)
{
    std::vector<uint8_t> cmd = command(kQuery, kRegRange, {axisByte(axis), rangeParamByte(id)});
    uint8_t reply[26];
    if (!exchange(cmd, reply, int(sizeof reply), 24 + 2))
        return E_FAIL;
    uint16_t error = be16(reply + 9);
    // Byte 11 is passed over; the three numbers start at 12, 16 and 20, which with the trailer
    // makes 26 bytes.
    int lo = be32(reply + 12), hi = be32(reply + 16), dflt = be32(reply + 20);
    if (min)
        *min = lo;
    if (max)
        *max = hi;
    if (def)
        *def = dflt;
    LogPrint("%s: return, axis=%d, errCode=0x%x, min=%d, max=%d, def=%d", "Range", reply[8],
             unsigned(error), lo, hi, dflt);
    return statusOf(Op::Range, error);
}

SdkResult XyL::Reboot()
{
    if (busy())
        return XY_E_BUSY;
    std::vector<uint8_t> cmd = command(kWrite, kRegReboot, {});
    uint8_t reply[13];
    if (!exchange(cmd, reply, int(sizeof reply), 11 + 2))
        return E_FAIL;
    uint16_t error = be16(reply + 9);
    LogPrint("%s: errCode=0x%x", "Reboot", unsigned(error));
    return statusOf(Op::Reboot, error);
}

SdkResult XyL::Stop(int axis, int *position)
{
    std::vector<uint8_t> cmd = command(kWrite, kRegStop, {axisByte(axis)});
    uint8_t reply[18];
    // Only a reply of the stop register carries the position.
    if (!exchange(cmd, reply, int(sizeof reply), 15 + 2) || be16(reply + 3) != kRegStop)
        return E_FAIL;
    uint16_t error = be16(reply + 9);
    int pos = be32(reply + 11);
    if (position)
        *position = pos;
    LogPrint("%s: axis=%d, errCode=0x%x, pos=%d", "Stop", reply[8], unsigned(error), pos);
    // Error 0x0405 becomes S_FALSE, with the position already stored.
    return statusOf(Op::Stop, error);
}

SdkResult XyL::Reset(int axis)
{
    return sendMotion(ResetPending, kRegReset, axis);
}

SdkResult XyL::GoToHomePoint(int axis)
{
    return sendMotion(HomePending, kRegHome, axis);
}

SdkResult XyL::sendMotion(Pending kind, uint16_t reg, int axis)
{
    // Claiming the pending state first makes the busy rule hold for two
    // callers racing to start a motion.
    int expected = Idle;
    if (!pending_.compare_exchange_strong(expected, Sending))
        return XY_E_BUSY;
    std::vector<uint8_t> cmd = command(kWrite, reg, {axisByte(axis)});
    bool written;
    {
        std::lock_guard<std::recursive_mutex> g(portLock());
        // Old bytes go before the write, in the port and in the kept buffer, or an earlier result
        // could be taken for this motion's. Done after the write, this could throw away the new
        // result.
        Purge();
        forMonitor_.clear();
        written = WriteCom(cmd.data(), int(cmd.size()));
        // Set before pending_, because the monitor reads the axis once it sees a pending kind.
        pendingAxis_ = axis;
        // Still under the port lock: an exchange slipping in between would take the ordinary path
        // and purge the result. A failed write returns to Idle, so the next motion is not refused.
        pending_ = written ? kind : Idle;
    }
    if (!written)
        return E_FAIL;
    {
        // The flag is set under the mutex the monitor waits with, so a wake-up sent just before it
        // goes to sleep is not lost.
        std::lock_guard<std::mutex> g(waitMutex_);
        wakePending_ = true;
    }
    waitCv_.notify_all();
    return S_OK;
}

SdkResult XyL::Update(const uint8_t *data, int64_t length, XyProgressCallback callback,
                      void *context)
{
    return bootloader::run(*this, data, length, callback, context);
}

// ---- monitor ----------------------------------------------------------------

bool XyL::StartMonitor()
{
    if (!IsOpen())
        return false;
    std::lock_guard<std::mutex> g(waitMutex_);
    running_ = true;
    try {
        monitor_ = std::thread(&XyL::monitorMain, this);
    } catch (...) {
        // std::thread throws when no thread can be started. The caller then sees false and xy_Open
        // drops the device.
        running_ = false;
        return false;
    }
    return true;
}

// True for a call made from inside an event callback, since events are sent from the monitor
// thread.
bool XyL::OnMonitorThread() const
{
    return monitorId_.load() == std::this_thread::get_id();
}

void XyL::CloseFromMonitor()
{
    // Set first, so that no further event goes out. The object is deleted by monitorMain when its
    // loop ends; the caller must not use the handle again.
    closedFromMonitor_ = true;
    {
        std::lock_guard<std::mutex> g(waitMutex_);
        running_ = false;
    }
    waitCv_.notify_all();
}

void XyL::stopMonitor()
{
    {
        std::lock_guard<std::mutex> g(waitMutex_);
        running_ = false;
    }
    waitCv_.notify_all();
    // A thread that joins itself would wait forever. When the monitor deletes the object it has
    // already detached, so there is nothing to join.
    if (monitor_.joinable() && !OnMonitorThread())
        monitor_.join();
}

// Sleeps up to ms and returns false when the monitor is to stop; running out the time is the
// normal case. With endOnPending a newly sent motion ends the wait early.
bool XyL::waitFor(int ms, bool endOnPending)
{
    std::unique_lock<std::mutex> l(waitMutex_);
    waitCv_.wait_for(l, std::chrono::milliseconds(ms),
                     [&] { return !running_ || (endOnPending && wakePending_); });
    // Uses up the wake-up, so the next idle wait lasts its full time.
    if (endOnPending)
        wakePending_ = false;
    return running_;
}

void XyL::emitEvent(int event, SdkResult status, int axis)
{
    if (callback_ && !closedFromMonitor_)
        callback_(context_, event, status, axis);
}

void XyL::monitorMain()
{
    {
        // StartMonitor holds this lock until the thread object is stored.
        std::lock_guard<std::mutex> g(waitMutex_);
        monitorId_ = std::this_thread::get_id();
    }
    try {
        monitorLoop();
    } catch (...) {
        // Nothing may leave the thread; the handle stays closable.
    }
    if (closedFromMonitor_) {
        // Destroying a std::thread that is still joinable ends the process, so it is detached
        // before the delete. No member may be touched afterwards.
        monitor_.detach();
        delete this;
    }
}

void XyL::monitorLoop()
{
    while (running_) {
        int p = pending_.load();
        if (p == ResetPending || p == HomePending) {
            // Comes back with pending_ at Idle, so the next pass probes the line unless another
            // motion was started.
            collectResult(Pending(p));
            continue;
        }
        probeIdle();
        waitFor(timings().idleProbeMs, true);
    }
    // A result still pending when the monitor stops is reported as timed out.
    int p = pending_.exchange(Idle);
    if (p == ResetPending || p == HomePending)
        emitEvent(p == ResetPending ? XyEventResetDone : XyEventHomeDone, RPC_E_TIMEOUT,
                  pendingAxis_);
}

void XyL::probeIdle()
{
    int error = ProbeLine();
    if (error == 0 || !callback_)
        return;
    // Repeated on each idle pass while the error lasts. The axis is -1 because the event concerns
    // the port, not an axis.
    emitEvent(portGone(error) ? XyEventPortLost : XyEventPortError, -1, -1);
}

// Waits a set delay, then looks for the result frame in two places, the bytes exchanges set aside
// and the port itself, until one is found or the polls run out. Either way it sends one event,
// unless there is no callback or the handle was closed from it.
void XyL::collectResult(Pending kind)
{
    const bool reset = kind == ResetPending;
    const int event = reset ? XyEventResetDone : XyEventHomeDone;
    const int resultLength = reset ? kResetResultLength : kHomeResultLength;
    std::vector<uint8_t> received;
    auto takeKept = [&] {
        // Another thread's exchange may be adding to the buffer, so it is taken and cleared in one
        // step under the port lock.
        std::lock_guard<std::recursive_mutex> g(portLock());
        received.insert(received.end(), forMonitor_.begin(), forMonitor_.end());
        forMonitor_.clear();
    };
    // Only a complete frame is a result; stray bytes are skipped.
    int start = 0, length = 0;
    auto found = [&] {
        if (received.size() > kKeptLimit)
            received.erase(received.begin(), received.end() - kKeptLimit);
        // The search restarts at 0 each time, because trimming shifts the bytes and an incomplete
        // frame may now be whole.
        start = 0;
        length = findFrame(received.data(), int(received.size()), &start);
        return length > 0;
    };
    bool have = false;
    if (waitFor(timings().resultDelayMs, false)) {
        for (int poll = 0; poll < timings().resultPolls && running_ && !have; ++poll) {
            // Kept bytes come first: an exchange may already have read the result off the line.
            takeKept();
            if ((have = found()))
                break;
            uint8_t buffer[kResetResultLength] = {};
            // Asks for one result's length, 21 bytes for a reset and 13 for homing.
            int n = resultLength;
            int r = ReadCom(buffer, &n, 0);
            if (r > 0) {
                received.insert(received.end(), buffer, buffer + r);
                have = found();
                continue; // the rest of a frame may be on its way
            }
            if (!waitFor(timings().pollGapMs, false))
                break;
        }
    }
    if (!have) {
        // An exchange may have set the result aside after the last poll, or the monitor may have
        // been stopped early.
        takeKept();
        have = found();
    }
    // The handle is idle again before the caller hears of the result, so that
    // a command sent in answer to the event is not refused as busy.
    if (!have) {
        // Copied before the state goes to Idle; from then on another thread may start a motion and
        // overwrite pendingAxis_.
        int axis = pendingAxis_;
        pending_ = Idle;
        emitEvent(event, RPC_E_TIMEOUT, axis);
        return;
    }
    uint8_t f[kResetResultLength] = {};
    // A found frame has at least 13 bytes, so axis and error code are present. Missing position or
    // step bytes stay 0, and a longer frame is cut to the buffer.
    std::memcpy(f, received.data() + start, size_t(std::min(length, kResetResultLength)));
    int axis = f[8];
    uint16_t error = be16(f + 9);
    if (reset)
        LogPrint("%s: axis=%d, errCode=0x%x, pos=%d, steps=%d", "ReadResetResult", axis,
                 unsigned(error), be32(f + 11), be32(f + 15));
    else
        LogPrint("%s: axis=%d, errCode=0x%x", "ReadGoToZeroPointResult", axis, unsigned(error));
    pending_ = Idle;
    // Device error 0x0505 gives RPC_E_TIMEOUT, the same status as a result that never came.
    emitEvent(event, statusOf(Op::Result, error), axis);
}

} // namespace auxdrive
