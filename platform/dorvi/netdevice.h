// One open simulated network camera. It runs a thread of its own from open to
// close, which makes the frames at the camera's pace (while streaming), runs the
// camera's own automatics (auto exposure, auto white balance, auto focus),
// writes its stream recording, injects its faults, and calls the event callback:
// 4 a frame is ready, 3 a parameter the camera changed itself (value: its code),
// 128 the device failed. No callback comes after stop() or the destructor return.
//
// Frames are pulled bottom-up in B, G, R order (rows padded to 4 bytes), and never
// larger than the size the caller last read with size(): after a resolution change
// a pull fails until the caller has read the new size.
#pragma once

#include "dorvi.h"
#include "framesource.h"
#include "netconfig.h"
#include "simclock.h"

#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class VideoWriter;

class NetDevice
{
public:
    // values: the settings the camera kept from its last open (empty: defaults).
    NetDevice(const NetCameraConfig &config, unsigned seed, bool noise,
              std::unique_ptr<FrameSource> source, const std::map<int, int> &values = {});
    ~NetDevice();
    NetDevice(const NetDevice &) = delete;
    NetDevice &operator=(const NetDevice &) = delete;

    const std::string &id() const { return config_.id; }
    const NetCameraConfig &config() const { return config_; }
    // The settings the camera keeps when it is closed.
    std::map<int, int> values();

    // 0 when streaming; E_FAIL while a start fault lasts or the camera is gone.
    SdkResult start(DorviEventCallback callback, void *context);
    SdkResult stop();
    SdkResult get(int code, int *value);
    SdkResult put(int code, int value);
    SdkResult size(int *width, int *height);
    SdkResult captureSize(int *width, int *height);
    SdkResult pull(void *buffer, int bits, int *width, int *height);
    // Starts recording the stream to the file (UTF-8); null stops, and returns
    // when the file is complete. E_FAIL when the file cannot be made. The stream
    // does not wait for the recording: frames the encoder has no room for are
    // left out.
    SdkResult record(const char *utf8Path);
    // Ends the recording and hands over its writer (and any the device ended),
    // for the caller to finish without holding the device.
    std::vector<std::unique_ptr<VideoWriter>> takeRecordings();

private:
    struct Frame
    {
        std::vector<uint8_t> pixels; // top-down R, G, B, rows padded
        int width = 0;
        int height = 0;
        uint64_t sequence = 0;
    };

    void run();
    // One frame: rendered, stored, recorded; then the automatics. Called with the
    // lock held; releases it while rendering and encoding.
    void makeFrame(std::unique_lock<std::mutex> &lock);
    NetPictureSettings pictureSettingsLocked() const;
    double framePeriodUsLocked() const;
    void autoExposureLocked(double meanLuma);
    void autoWhiteBalanceLocked(const std::array<double, 3> &mean);
    void autoFocusStepLocked();
    // Stores a value the camera chose itself and queues its report.
    void changeLocked(int code, int value);
    void applySideEffectsLocked(int code, int value);
    int valueLocked(int code) const;
    void resizeLocked(int index);
    // Ends the recording: its writer waits in retired_ to be finished without
    // the lock (finishRetired, record or the destructor).
    void stopRecordingLocked();
    void finishRetired(std::unique_lock<std::mutex> &lock);
    // Calls the callback without the lock; stop() waits for it.
    void notify(std::unique_lock<std::mutex> &lock, int event, int value);

    NetCameraConfig config_;
    const NetModel &model_;
    std::unique_ptr<FrameSource> source_;
    bool noise_ = true;

    std::shared_ptr<SimWaitPoint> wait_; // its mutex guards everything below
    std::map<int, int> values_;
    int width_ = 0;
    int height_ = 0;
    int reportedWidth_ = 0; // the size the caller last read
    int reportedHeight_ = 0;
    bool streaming_ = false;
    bool quit_ = false;
    bool gone_ = false;
    bool errorSent_ = false;
    DorviEventCallback callback_ = nullptr;
    void *context_ = nullptr;
    int inCallback_ = 0;
    std::deque<int> reports_; // codes of parameters the camera changed itself
    Frame latest_;
    uint64_t pulled_ = 0;  // sequence of the frame last pulled
    uint64_t eventUs_ = 0; // when the last frame event went out
    uint64_t nextFrameUs_ = 0;
    uint64_t streamStartUs_ = 0;
    uint32_t frames_ = 0;      // frames since the stream started
    uint64_t totalFrames_ = 0; // frames since open (faults count these)
    int afStepsLeft_ = 0;
    std::unique_ptr<VideoWriter> recorder_;
    std::vector<std::unique_ptr<VideoWriter>> retired_; // ended, not yet finished
    std::vector<uint8_t> spare_; // the buffer the next frame is made in (thread only)
    std::thread thread_;
};
