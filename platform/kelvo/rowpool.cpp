/*
 * Splits the rows of one job into chunks that the caller and the workers claim from an atomic
 * counter. run publishes the job under the mutex and raises the generation, work wakes on that
 * change, and both then go through takeChunks. run comes back only when no worker is inside the
 * job, because job_ points at the caller's function.
 */
#include "rowpool.h"

#include <algorithm>

#ifdef __linux__
#include <pthread.h>
#endif

RowPool::RowPool(int workers)
{
    for (int i = 0; i < workers; ++i)
        workers_.emplace_back([this] { work(); });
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

void RowPool::takeChunks()
{
    for (int c = next_.fetch_add(1); c < chunks_; c = next_.fetch_add(1))
        (*job_)(c * chunkRows_, std::min(count_, (c + 1) * chunkRows_));
}

void RowPool::run(int count, int chunkRows, const std::function<void(int, int)> &rows)
{
    chunkRows = std::max(chunkRows, 1);
    if (workers_.empty() || count <= chunkRows) {
        rows(0, count);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        count_ = count;
        chunkRows_ = chunkRows;
        // Rounds up: 1080 rows in chunks of 100 give 11, and takeChunks cuts the last one to rows
        // 1000 to 1080.
        chunks_ = (count + chunkRows - 1) / chunkRows;
        next_ = 0;
        job_ = &rows;
        ++generation_;
    }
    wake_.notify_all();
    takeChunks();
    // Every chunk is taken; wait for those still being done, then close the job so
    // that a worker waking only now finds nothing.
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [this] { return active_ == 0; });
    job_ = nullptr;
}

void RowPool::work()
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
        if (!job_)
            continue; // the frame was done without this worker
        // Counted before the lock is dropped, so run cannot clear the job while this worker still
        // uses it.
        ++active_;
        lock.unlock();
        takeChunks();
        lock.lock();
        if (--active_ == 0)
            done_.notify_one();
    }
}
