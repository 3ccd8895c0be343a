// The time every simulated camera reads: the steady clock, or a manual clock
// that tests step, so that frame timing, auto exposure, cooling and hot-plug
// schedules are reproducible without waiting.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

// A mutex and condition variable that a waiting thread owns; the clock wakes it
// when manual time advances.
struct SimWaitPoint
{
    std::mutex mutex;
    std::condition_variable cv;
};

class SimClock
{
public:
    static SimClock &instance();

    // Microseconds since the library was loaded (or since manual mode began).
    uint64_t nowUs() const;

    void setManual(bool manual);
    bool isManual() const { return manual_.load(); }
    // Manual mode: moves time forward and wakes every registered waiter.
    void advance(uint64_t us);

    void registerWaiter(const std::shared_ptr<SimWaitPoint> &waiter);
    void unregisterWaiter(const std::shared_ptr<SimWaitPoint> &waiter);

    // Waits on waiter->cv (lock holds waiter->mutex) until the deadline, a
    // notify, or a manual advance; the caller re-checks its condition after.
    void waitUntil(std::unique_lock<std::mutex> &lock, SimWaitPoint &waiter,
                   uint64_t deadlineUs) const;

private:
    SimClock();

    std::atomic<bool> manual_{false};
    std::atomic<uint64_t> manualUs_{0};
    int64_t originNs_ = 0;
    std::mutex waitersMutex_; // guards waiters_ only; never held while a waiter's mutex is taken
    std::vector<std::weak_ptr<SimWaitPoint>> waiters_;
};
