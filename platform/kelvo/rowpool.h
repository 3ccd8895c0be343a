// A few worker threads that share a frame's rows with the calling thread. The rows
// are taken in chunks from a common counter, so a worker that starts late (the
// machine is busy) leaves its part to the others instead of holding the frame up.
// The workers live as long as the pool and sleep between frames; run returns when
// every chunk is done. One caller at a time (the device thread).
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class RowPool
{
public:
    // workers: threads besides the caller (0: the caller does everything).
    explicit RowPool(int workers);
    ~RowPool();
    RowPool(const RowPool &) = delete;
    RowPool &operator=(const RowPool &) = delete;

    // Calls rows(first, last) for chunks of chunkRows rows covering [0, count).
    void run(int count, int chunkRows, const std::function<void(int, int)> &rows);

private:
    void work();
    void takeChunks();

    std::mutex mutex_; // guards job_, generation_, active_ and quit_
    std::condition_variable wake_, done_;
    std::vector<std::thread> workers_;
    const std::function<void(int, int)> *job_ = nullptr; // null between frames
    unsigned generation_ = 0;
    int active_ = 0; // workers inside the current job
    bool quit_ = false;
    // The current job's chunks (written before it is published under the mutex).
    std::atomic<int> next_{0};
    int count_ = 0;
    int chunkRows_ = 1;
    int chunks_ = 0;
};
