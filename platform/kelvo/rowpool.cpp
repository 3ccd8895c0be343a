#include "rowpool.h"

#include <algorithm>

#ifdef __linux__
#include <pthread.h>
#endif

RowPool::RowPool(int workers)
{
    for (int i = 0; i < workers; ++i)
        workers_.emplace_back([this, i] { work(i + 1); });
}

RowPool::~RowPool()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        quit_ = true;
    }
    wake_.notify_all();
    for (std::thread &t : workers_)
        t.join();
}

void RowPool::run(int count, int minRows, const std::function<void(int, int)> &rows)
{
    const int bandsUsed = std::clamp(count / std::max(minRows, 1), 1, bands());
    if (bandsUsed == 1 || workers_.empty()) {
        rows(0, count);
        return;
    }
    const int per = (count + bandsUsed - 1) / bandsUsed;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        job_ = &rows;
        count_ = count;
        perBand_ = per;
        pending_ = int(workers_.size());
        ++generation_;
    }
    wake_.notify_all();
    rows(0, std::min(count, per));
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [this] { return pending_ == 0; });
    job_ = nullptr;
}

void RowPool::work(int index)
{
#ifdef __linux__
    pthread_setname_np(pthread_self(), "kelvo-rows");
#endif
    unsigned seen = 0;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return quit_ || generation_ != seen; });
        if (quit_)
            return;
        seen = generation_;
        const std::function<void(int, int)> *job = job_;
        const int first = std::min(count_, index * perBand_);
        const int last = std::min(count_, first + perBand_);
        lock.unlock();
        if (first < last)
            (*job)(first, last);
        lock.lock();
        if (--pending_ == 0)
            done_.notify_one();
    }
}
