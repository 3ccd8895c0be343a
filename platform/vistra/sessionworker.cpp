/*
 * Moves frames and events from calling threads to one worker thread through a single slot and a
 * queue, both under mutex_. push() fills incoming_, run() swaps it into working_ and releases the
 * lock for the callbacks, so a slow process_ does not hold up callers. An object runs once:
 * stopping_ is never cleared, so start() fails after stop().
 */
#include "sessionworker.h"

#include <cstring>
#include <utility>

namespace vistra {

SessionWorker::SessionWorker(Process process, Deliver deliver)
    : process_(std::move(process)), deliver_(std::move(deliver))
{
}

SessionWorker::~SessionWorker()
{
    stop(0);
}

bool SessionWorker::start()
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (started_ || stopping_)
        return false;
    started_ = true;
    // run() first waits for the mutex held here, so thread_ is assigned before any callback can
    // ask onWorkerThread().
    thread_ = std::thread(&SessionWorker::run, this);
    return true;
}

bool SessionWorker::started() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return started_ && !stopping_;
}

bool SessionWorker::push(const void *pixels, int width, int height, bool hasOffset, int offsetX,
                         int offsetY)
{
    const size_t stride = rgbRowBytes(width);
    const size_t bytes = stride * size_t(height);
    std::lock_guard<std::mutex> lock(mutex_);
    if (!started_ || stopping_)
        return false;
    // Reserved before any counter changes: a failed push takes no sequence number and counts no
    // drop.
    if (!incoming_.pixels.reserve(bytes))
        return false;
    std::memcpy(incoming_.pixels.data(), pixels, bytes);
    if (pending_)
        ++dropped_;
    incoming_.width = width;
    incoming_.height = height;
    incoming_.stride = stride;
    incoming_.sequence = ++pushes_;
    // A stage offset is a movement since the last frame: one that was waiting
    // in the slot is carried into the frame replacing it.
    if (pending_ && incoming_.hasOffset && hasOffset) {
        // A waiting (5, 0) followed by (3, -2) becomes (8, -2).
        incoming_.offsetX += offsetX;
        incoming_.offsetY += offsetY;
    } else {
        // With an offset on one side only, that one stands: a waiting (5, 0) survives a new frame
        // that has none.
        incoming_.hasOffset = hasOffset || (pending_ && incoming_.hasOffset);
        if (hasOffset) {
            incoming_.offsetX = offsetX;
            incoming_.offsetY = offsetY;
        }
    }
    pending_ = true;
    wake_.notify_one();
    return true;
}

void SessionWorker::raise(int event)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (!started_ || stopping_)
        return;
    events_.push_back(event);
    wake_.notify_one();
}

void SessionWorker::stop(int finalEvent)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!stopping_) {
            stopping_ = true;
            // The first stop fixes the final event; later calls cannot change it. Without a thread
            // there is nobody to deliver one.
            finalEvent_ = started_ ? finalEvent : 0;
        }
        wake_.notify_one();
    }
    // Joined outside the lock, which the worker needs to finish; a thread joining itself would
    // deadlock.
    if (thread_.joinable() && !onWorkerThread())
        thread_.join();
}

long SessionWorker::dropped() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return dropped_;
}

long SessionWorker::processed() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return processed_;
}

void SessionWorker::limitTakes(long frames)
{
    std::lock_guard<std::mutex> lock(mutex_);
    takesLeft_ = frames < 0 ? -1 : frames;
    wake_.notify_one();
}

SessionWorker::State SessionWorker::state() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    State s;
    s.pushes = pushes_;
    s.dropped = dropped_;
    s.processed = processed_;
    s.lastTaken = lastTaken_;
    // A frame held back by takesLeft_ == 0 still counts as idle.
    s.idle = !busy_ && events_.empty() && !(pending_ && takesLeft_ != 0 && !stopping_);
    return s;
}

void SessionWorker::run()
{
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] {
            return stopping_ || (pending_ && takesLeft_ != 0) || !events_.empty();
        });
        // Checked before the queue and slot, so events and a frame still waiting at a stop are
        // discarded.
        if (stopping_)
            break;
        std::vector<int> events;
        events.swap(events_);
        const bool frame = pending_ && takesLeft_ != 0;
        if (frame) {
            // The slot gets the previously processed frame back, hence the reset of its offset
            // flag.
            std::swap(incoming_, working_);
            incoming_.hasOffset = false;
            pending_ = false;
            lastTaken_ = working_.sequence;
            if (takesLeft_ > 0)
                --takesLeft_;
        }
        // Set before unlocking, so state() cannot report idle between the take and the callbacks.
        busy_ = true;
        lock.unlock();
        for (int e : events)
            deliver_(e);
        if (frame)
            process_(working_);
        lock.lock();
        busy_ = false;
        if (frame)
            ++processed_;
    }
    const int last = finalEvent_;
    lock.unlock();
    if (last)
        deliver_(last);
}

} // namespace vistra
