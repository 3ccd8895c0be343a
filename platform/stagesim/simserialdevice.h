// A simulated serial device on a pseudo-terminal: the library opens the slave
// side, the simulator reads and answers on the master side from its own thread.
// Subclasses parse their protocol's frames in onBytes and answer with send.
// unplug() closes the master, as if the USB device went away.
#ifndef PLATFORM_STAGESIM_SIMSERIALDEVICE_H
#define PLATFORM_STAGESIM_SIMSERIALDEVICE_H

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using Bytes = std::vector<uint8_t>;

class SimSerialDevice
{
public:
    SimSerialDevice();
    virtual ~SimSerialDevice();
    SimSerialDevice(const SimSerialDevice &) = delete;
    SimSerialDevice &operator=(const SimSerialDevice &) = delete;

    bool isValid() const { return master_ >= 0; }
    // Path of the slave side (/dev/pts/N), the target of the fake /dev entry.
    std::string slavePath() const { return slavePath_; }
    int masterFd() const { return master_; }

    // Writes bytes to the library's side.
    void send(const Bytes &bytes);
    void unplug();

    // Every frame the subclass recognised, in arrival order.
    std::vector<Bytes> frames() const;
    void clearFrames();
    // Waits until at least count frames were recognised; false on time-out.
    bool waitForFrames(size_t count, int timeoutMs = 3000) const;
    // All bytes received, as they came.
    Bytes received() const;

protected:
    void start();
    void stop();
    // Called on the simulator thread with new bytes (buffer_ already extended).
    virtual void onBytes() = 0;
    // Records a recognised frame and wakes waiting tests.
    void recordFrame(const Bytes &frame);

    Bytes buffer_; // unparsed bytes; only on the simulator thread
    mutable std::mutex mutex_;

private:
    void run();

    int master_ = -1;
    int slave_ = -1;
    int wakePipe_[2] = {-1, -1};
    std::string slavePath_;
    std::thread thread_;
    mutable std::condition_variable cv_;
    std::vector<Bytes> frames_;
    Bytes received_;
};

#endif
