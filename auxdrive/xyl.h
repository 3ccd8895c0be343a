// The XY stage handle behind the xy_* exports: the stage's register protocol
// over ComL and a monitor thread that collects the results of reset and
// go-home and watches the port.
//
// Pending states: -1 idle, 0 a reset or go-home is being sent, 1 reset result
// pending, 2 homing result pending. Set, Reset, GoToHomePoint and Reboot are
// refused as busy while it is not idle. While a result is pending, bytes that
// an exchange finds on the line and that are not its own reply are kept for
// the monitor instead of being discarded or taken as the reply.
#ifndef AUXDRIVE_XYL_H
#define AUXDRIVE_XYL_H

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "auxdrive.h"
#include "auxdrive/coml.h"

namespace auxdrive {

class XyL : public ComL
{
public:
    XyL(int portNum, int baudRate, XyEventCallback callback, void *context);
    ~XyL() override;

    void BuildFrame(uint8_t *command, int length) override;
    bool CheckReply(const uint8_t *reply, int length) override;
    int FrameLength(const uint8_t *reply, int received) const override;
    bool Transfer(const uint8_t *command, int commandLength, uint8_t *reply,
                  int *replyLength) override;

    // Starts the monitor thread; only for an open port.
    bool StartMonitor();
    // True on the monitor thread (inside the event callback).
    bool OnMonitorThread() const;
    // Close requested from inside the callback: the monitor stops and frees the
    // handle after the callback returns; no further event is sent.
    void CloseFromMonitor();

    const char *FwVersion();
    SdkResult Get(int id, int axis, int *value);
    SdkResult Set(int id, int axis, int value);
    SdkResult Range(int id, int axis, int *min, int *max, int *def);
    SdkResult Reset(int axis);
    SdkResult GoToHomePoint(int axis);
    SdkResult Stop(int axis, int *position);
    SdkResult Reboot();
    SdkResult Update(const uint8_t *data, int64_t length, XyProgressCallback callback,
                     void *context);

    enum Pending
    {
        Idle = -1,
        Sending = 0,
        ResetPending = 1,
        HomePending = 2
    };

private:
    bool busy() const { return pending_.load() != Idle; }
    // One exchange of a command with a zeroed reply buffer of replyLength bytes.
    // The reply counts only when at least used bytes arrived: the bytes the caller
    // reads from it and the trailer after them.
    bool exchange(std::vector<uint8_t> &command, uint8_t *reply, int replyLength, int used);
    SdkResult getChar(uint16_t reg, int axis, int *value);
    SdkResult getInt(uint16_t reg, int axis, int *value);
    SdkResult setChar(int axis, int value);
    SdkResult setInt(uint16_t reg, int axis, int value);
    SdkResult setRelativePos(int axis, int value);
    SdkResult sendMotion(Pending kind, uint16_t reg, int axis);

    void monitorMain();
    void monitorLoop();
    // Waits for the result of a reset or go-home, sets the handle idle and
    // reports the result or the time-out.
    void collectResult(Pending kind);
    void probeIdle();
    // Waits up to ms; false once the monitor is stopping. Idle waits also end
    // when a result becomes pending.
    bool waitFor(int ms, bool endOnPending);
    void emitEvent(int event, SdkResult status, int axis);
    void stopMonitor();
    // Moves foreign frames out of a reply received while a result is pending.
    int separateReply(const uint8_t *command, uint8_t *reply, int got, int requested);
    void keepForMonitor(const uint8_t *data, int length);

    char versionText_[32] = {};
    std::atomic<int> pending_{Idle};
    std::atomic<int> pendingAxis_{0};
    XyEventCallback callback_;
    void *context_;
    std::atomic<bool> running_{false};
    std::atomic<bool> closedFromMonitor_{false};
    std::thread monitor_;
    std::atomic<std::thread::id> monitorId_{};
    std::mutex waitMutex_; // guards wakePending_ and the start of the monitor
    std::condition_variable waitCv_;
    bool wakePending_ = false;
    std::vector<uint8_t> forMonitor_; // bytes of a pending result; guarded by the port lock
};

} // namespace auxdrive

#endif
