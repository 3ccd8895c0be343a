/*
 * Gives time in microseconds, either from the steady clock since construction or from a manual
 * counter that advance steps. Waiters sleep in waitUntil on their own condition variable, with
 * their own mutex held on entry. Manual time does not pass by itself, so setManual and advance
 * wake the registered waiters that still exist to check their deadlines again.
 */
#include "simclock.h"

#include <algorithm>
#include <chrono>

namespace {
int64_t steadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
} // namespace

SimClock &SimClock::instance()
{
    static SimClock clock;
    return clock;
}

SimClock::SimClock() : originNs_(steadyNs()) {}

uint64_t SimClock::nowUs() const
{
    if (manual_.load())
        return manualUs_.load();
    return uint64_t((steadyNs() - originNs_) / 1000);
}

void SimClock::setManual(bool manual)
{
    // Manual time starts where the running clock stands, so it does not jump; if already manual,
    // the count is left alone.
    if (manual && !manual_.load())
        manualUs_.store(nowUs());
    manual_.store(manual);
    advance(0);
}

// The caller must not hold a registered waiter's mutex, since each one is locked below.
void SimClock::advance(uint64_t us)
{
    manualUs_.fetch_add(us);
    std::vector<std::shared_ptr<SimWaitPoint>> live;
    {
        std::lock_guard<std::mutex> guard(waitersMutex_);
        waiters_.erase(
            std::remove_if(waiters_.begin(), waiters_.end(),
                           [](const std::weak_ptr<SimWaitPoint> &w) { return w.expired(); }),
            waiters_.end());
        for (const auto &w : waiters_)
            if (auto p = w.lock())
                live.push_back(p);
    }
    // Taking each waiter's mutex before the notify closes the gap between its
    // time check and its wait.
    for (const auto &p : live) {
        std::lock_guard<std::mutex> guard(p->mutex);
        p->cv.notify_all();
    }
}

void SimClock::registerWaiter(const std::shared_ptr<SimWaitPoint> &waiter)
{
    std::lock_guard<std::mutex> guard(waitersMutex_);
    waiters_.push_back(waiter);
}

void SimClock::unregisterWaiter(const std::shared_ptr<SimWaitPoint> &waiter)
{
    std::lock_guard<std::mutex> guard(waitersMutex_);
    waiters_.erase(std::remove_if(waiters_.begin(), waiters_.end(),
                                  [&](const std::weak_ptr<SimWaitPoint> &w) {
                                      auto p = w.lock();
                                      return !p || p == waiter;
                                  }),
                   waiters_.end());
}

// May return before the deadline, on a notify or a spurious wake, so the caller has to loop and
// check again.
void SimClock::waitUntil(std::unique_lock<std::mutex> &lock, SimWaitPoint &waiter,
                         uint64_t deadlineUs) const
{
    if (manual_.load() || deadlineUs == UINT64_MAX) {
        if (deadlineUs != UINT64_MAX && nowUs() >= deadlineUs)
            return;
        waiter.cv.wait(lock);
        return;
    }
    const uint64_t now = nowUs();
    if (now >= deadlineUs)
        return;
    // With a deadline of 5000000 at time 4200000 this sleeps for up to 800000 microseconds; a
    // switch to manual time ends it early through advance(0).
    waiter.cv.wait_for(lock, std::chrono::microseconds(deadlineUs - now));
}
