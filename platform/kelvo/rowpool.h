// A few worker threads that split a frame's rows between them and the calling
// thread. The workers live as long as the pool and wait between frames; run returns
// when every band is done. One caller at a time (the device thread).
#pragma once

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

    // Calls rows(first, last) over bands of [0, count), at least minRows a band.
    void run(int count, int minRows, const std::function<void(int, int)> &rows);

    int bands() const { return int(workers_.size()) + 1; }

private:
    void work(int index);

    std::mutex mutex_; // guards everything below
    std::condition_variable wake_, done_;
    std::vector<std::thread> workers_;
    const std::function<void(int, int)> *job_ = nullptr;
    int count_ = 0;
    int perBand_ = 0;
    int pending_ = 0;
    unsigned generation_ = 0;
    bool quit_ = false;
};
