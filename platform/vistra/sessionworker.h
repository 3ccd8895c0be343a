// The thread of one session. A push copies the frame into the incoming slot
// (replacing one that waits there) and returns; the worker takes the slot,
// processes it outside the lock and calls back. Events raised by a push are
// delivered by the worker too, so that every callback comes from its thread.
#pragma once

#include "vistrablock.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace vistra {

struct PushedFrame
{
    Block pixels;
    int width = 0;
    int height = 0;
    size_t stride = 0;
    bool hasOffset = false;
    int offsetX = 0;
    int offsetY = 0;
    long sequence = 0; // pushes so far, this one counted: skipped pushes leave gaps
};

class SessionWorker
{
public:
    using Process = std::function<void(PushedFrame &)>;
    using Deliver = std::function<void(int event)>;

    SessionWorker(Process process, Deliver deliver);
    ~SessionWorker();

    bool start();
    bool started() const;
    // Copies the frame; false when not started, stopped, or out of memory.
    bool push(const void *pixels, int width, int height, bool hasOffset, int offsetX, int offsetY);
    // An event for the worker to deliver before the next frame.
    void raise(int event);
    // Ends the thread after the frame under way; finalEvent (when not 0) is the
    // last callback. Idempotent; from the worker's own thread it only asks.
    void stop(int finalEvent);
    bool onWorkerThread() const { return std::this_thread::get_id() == thread_.get_id(); }
    // Frames replaced in the slot before the worker took them.
    long dropped() const;
    long processed() const;

    // For tests: the worker takes at most `frames` more frames from the slot
    // (negative: any number, as it starts), so that a test decides which
    // pushes are processed; a frame left waiting is replaced by the next push
    // and counts as dropped, as when the worker is busy.
    void limitTakes(long frames);
    struct State
    {
        long pushes = 0;
        long dropped = 0;
        long processed = 0;
        long lastTaken = 0; // push number of the frame the worker took last, 0: none
        // Nothing under way and nothing waiting that the worker may take.
        bool idle = true;
    };
    State state() const;

private:
    void run();

    Process process_;
    Deliver deliver_;
    mutable std::mutex mutex_; // guards every field below and the incoming slot
    std::condition_variable wake_;
    PushedFrame incoming_;
    PushedFrame working_; // the worker's only
    bool pending_ = false;
    bool started_ = false;
    bool stopping_ = false;
    int finalEvent_ = 0;
    long dropped_ = 0;
    long processed_ = 0;
    long pushes_ = 0;
    long takesLeft_ = -1; // negative: no limit
    long lastTaken_ = 0;
    bool busy_ = false;   // the worker delivers or processes outside the lock
    std::vector<int> events_;
    std::thread thread_;
};

} // namespace vistra
