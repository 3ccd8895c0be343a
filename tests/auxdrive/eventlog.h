// Collects the stage events that the library's monitor thread delivers.
#ifndef TESTS_AUXDRIVE_EVENTLOG_H
#define TESTS_AUXDRIVE_EVENTLOG_H

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include <QtTest>

#include "auxdrive.h"

// The arguments of one callback, kept by value so that tests can compare whole events.
struct StageEvent
{
    int event;
    SdkResult status;
    int axis;
    bool operator==(const StageEvent &o) const
    {
        return event == o.event && status == o.status && axis == o.axis;
    }
};

// QCOMPARE finds this overload by argument type and frees the returned text itself. Event 16
// prints as 0x10.
inline char *toString(const StageEvent &e)
{
    return QTest::toString(QString("(event 0x%1, status 0x%2, axis %3)")
                               .arg(e.event, 0, 16)
                               .arg(uint32_t(e.status), 0, 16)
                               .arg(e.axis));
}

class EventLog
{
public:
    // context must be an EventLog that outlives the callbacks. The lock is released before
    // notifying, so a woken waiter can take it at once.
    static void callback(void *context, int event, SdkResult status, int axis)
    {
        auto *log = static_cast<EventLog *>(context);
        {
            std::lock_guard<std::mutex> g(log->mutex_);
            log->events_.push_back({event, status, axis});
        }
        log->cv_.notify_all();
    }

    // Counts the events since construction, so earlier ones satisfy it too; returns false on
    // timeout.
    bool waitFor(size_t count, int timeoutMs = 3000)
    {
        std::unique_lock<std::mutex> l(mutex_);
        return cv_.wait_for(l, std::chrono::milliseconds(timeoutMs),
                            [&] { return events_.size() >= count; });
    }

    // Returns a copy, which stays stable while further events arrive.
    std::vector<StageEvent> events()
    {
        std::lock_guard<std::mutex> g(mutex_);
        return events_;
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    std::vector<StageEvent> events_;
};

#endif
