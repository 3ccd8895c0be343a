#include "simserialdevice.h"

#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

SimSerialDevice::SimSerialDevice()
{
    // The wake pipe first: without it stop() could not end the thread, even
    // when no pty could be had.
    if (pipe2(wakePipe_, O_CLOEXEC) != 0)
        wakePipe_[0] = wakePipe_[1] = -1;
    char name[256] = {};
    if (openpty(&master_, &slave_, name, nullptr, nullptr) != 0) {
        master_ = slave_ = -1;
        return;
    }
    slavePath_ = name;
    fcntl(master_, F_SETFD, FD_CLOEXEC);
    fcntl(slave_, F_SETFD, FD_CLOEXEC);
}

SimSerialDevice::~SimSerialDevice()
{
    stop();
    if (master_ >= 0)
        close(master_);
    // The slave stays open while the simulator lives, so the master never
    // reads a hang-up between the library's opens.
    if (slave_ >= 0)
        close(slave_);
    for (int fd : wakePipe_)
        if (fd >= 0)
            close(fd);
}

void SimSerialDevice::start()
{
    // A thread that nothing could wake would hang the test at stop().
    if (wakePipe_[0] >= 0)
        thread_ = std::thread(&SimSerialDevice::run, this);
}

void SimSerialDevice::stop()
{
    if (!thread_.joinable())
        return;
    char c = 0;
    if (write(wakePipe_[1], &c, 1) < 0) {
    }
    thread_.join();
}

void SimSerialDevice::unplug()
{
    stop();
    std::lock_guard<std::mutex> g(mutex_);
    if (master_ >= 0)
        close(master_);
    master_ = -1;
}

void SimSerialDevice::send(const Bytes &bytes)
{
    size_t done = 0;
    while (master_ >= 0 && done < bytes.size()) {
        ssize_t n = write(master_, bytes.data() + done, bytes.size() - done);
        if (n <= 0)
            break;
        done += size_t(n);
    }
}

void SimSerialDevice::run()
{
    for (;;) {
        struct pollfd p[2] = {{master_, POLLIN, 0}, {wakePipe_[0], POLLIN, 0}};
        if (poll(p, 2, -1) < 0)
            continue;
        if (p[1].revents)
            return;
        if (!(p[0].revents & POLLIN)) {
            if (p[0].revents & (POLLHUP | POLLERR)) {
                // No reader on the slave side at the moment: wait for the wake pipe.
                struct pollfd w = {wakePipe_[0], POLLIN, 0};
                if (poll(&w, 1, 5) > 0)
                    return;
            }
            continue;
        }
        uint8_t chunk[4096];
        ssize_t n = read(master_, chunk, sizeof chunk);
        if (n <= 0)
            continue;
        {
            std::lock_guard<std::mutex> g(mutex_);
            received_.insert(received_.end(), chunk, chunk + n);
        }
        buffer_.insert(buffer_.end(), chunk, chunk + n);
        onBytes();
    }
}

void SimSerialDevice::recordFrame(const Bytes &frame)
{
    {
        std::lock_guard<std::mutex> g(mutex_);
        frames_.push_back(frame);
    }
    cv_.notify_all();
}

std::vector<Bytes> SimSerialDevice::frames() const
{
    std::lock_guard<std::mutex> g(mutex_);
    return frames_;
}

void SimSerialDevice::clearFrames()
{
    std::lock_guard<std::mutex> g(mutex_);
    frames_.clear();
    received_.clear();
}

bool SimSerialDevice::waitForFrames(size_t count, int timeoutMs) const
{
    std::unique_lock<std::mutex> l(mutex_);
    return cv_.wait_for(l, std::chrono::milliseconds(timeoutMs),
                        [&] { return frames_.size() >= count; });
}

Bytes SimSerialDevice::received() const
{
    std::lock_guard<std::mutex> g(mutex_);
    return received_;
}
