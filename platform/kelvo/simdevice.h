// One open simulated camera.
//
// A device thread lives from open to close. While streaming it renders live
// frames at the rate that exposure, speed level, bandwidth and frame-rate
// limits allow (in trigger mode only for pending triggers), renders stills
// asked for by snap, runs auto exposure and the one-shot balances and
// corrections on the frames it renders, and calls the event, histogram and
// balance callbacks. Every entry may be called from any thread.
//
// Frames are lent by ticket: a slot that is lent is never written until its
// ticket comes back. Rendered frames wait in ready slots and are pulled oldest
// first; when no slot is free the oldest waiting frame is reused, and when
// every slot is lent the frame is dropped.
//
// Callbacks run without the lock held and are counted; stop() and close()
// return only when none runs and none will.
#pragma once

#include "alignedbuffer.h"
#include "kelvo.h"
#include "simclock.h"
#include "simconfig.h"
#include "simmodel.h"
#include "specimenrenderer.h"

#include <array>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

struct ConfigSection;

class SimDevice : public std::enable_shared_from_this<SimDevice>
{
public:
    SimDevice(const SimCameraConfig &camera, unsigned seed, bool noise);
    ~SimDevice();
    void launch(); // starts the device thread
    void close();  // stops streaming and the thread, frees every frame

    const SimModel &model() const { return *model_; }
    const std::u16string &id() const { return camera_.id; }

    SdkResult start(SdkEventCallback callback, void *context);
    SdkResult stop();
    SdkResult pull(int still, SdkImageRecord *image);
    SdkResult push(uint32_t ticket);
    SdkResult snap(int resolutionIndex, int count, bool highBitDepth);

    SdkResult get(SimParam p, int *value);
    SdkResult put(SimParam p, int value);
    SdkResult getOption(unsigned option, int *value);
    SdkResult putOption(unsigned option, int value);

    SdkResult size(int *width, int *height, bool final);
    SdkResult putResolution(int index);
    SdkResult putSize(int width, int height);
    SdkResult resolutionRatio(int index, int *numerator, int *denominator);
    SdkResult exposureRange(uint32_t *mn, uint32_t *mx, uint32_t *def);
    SdkResult gainRange(uint16_t *mn, uint16_t *mx, uint16_t *def);
    SdkResult pixelFormatSupport(int index);
    SdkResult putBinning(const char *value, const char *method);
    SdkResult binning(const char **value, const char **method);
    SdkResult binningText(bool method, int index, const char **text);
    SdkResult binningCount();

    // which: 0 white balance, 1 black balance, 2 auto exposure
    SdkResult putRect(int which, const SdkRect *rect);
    SdkResult getRect(int which, SdkRect *rect);
    SdkResult putBlackBalance(const uint16_t *rgb);
    SdkResult getBlackBalance(uint16_t *rgb);
    SdkResult putTemperature(int16_t tenths);
    SdkResult getTemperature(int16_t *tenths);
    SdkResult putLevels(const uint16_t *lows, const uint16_t *highs);
    SdkResult getLevels(uint16_t *lows, uint16_t *highs);
    SdkResult autoLevels();
    SdkResult setHistogramCallback(SdkHistogramCallback callback, void *context);
    SdkResult awbOnce(SdkWhiteBalanceCallback callback, void *context);
    SdkResult abbOnce(SdkBlackBalanceCallback callback, void *context);
    SdkResult correctionOnce(bool fpn);
    SdkResult trigger(uint16_t count);
    SdkResult ioControl(unsigned line, unsigned type, int value, int *out);
    SdkResult frameRate(unsigned *frames, unsigned *ms, unsigned *total);
    SdkResult focusMotor(KelvoFocusMotor *motor);
    SdkResult exportConfig(const char *path);

    // For tests and the renderer benchmark: the state the next frame is made from.
    SpecimenGeometry geometryNow() const;
    SpecimenTone toneNow() const;

private:
    struct Slot
    {
        enum State
        {
            Free,
            Producing,
            Ready,
            Lent
        };
        State state = Free;
        uint32_t ticket = 0;
        uint32_t sequence = 0;
        uint32_t epoch = 0;
        uint8_t format = 0;
        uint32_t flags = 0;
        uint64_t timestampUs = 0;
        KelvoFrameSize size{0, 0};
        AlignedVector<uint8_t> picture8; // rows streamed past the caches need aligned storage
        AlignedVector<uint16_t> picture16;
        bool has16 = false;
    };
    struct Correction
    {
        int armed = 10; // frames of the next capture
        int step = 0;
        int total = 0;
        bool capturing = false;
        bool calibrated = false;
        bool enabled = false;
    };
    struct Pending
    {
        std::vector<unsigned> events;
        SdkWhiteBalanceCallback awb = nullptr;
        void *awbContext = nullptr;
        int awbTemp = 0, awbTint = 0;
        SdkBlackBalanceCallback abb = nullptr;
        void *abbContext = nullptr;
        std::array<uint16_t, 3> abbValues{};
        bool histogram = false;
        std::array<std::array<uint32_t, 256>, 4> bins{};
    };
    using Lock = std::unique_lock<std::mutex>;

    void run();
    void produceLive(Lock &lock);
    void produceStill(Lock &lock);
    void deliver(Lock &lock, Pending &pending);
    SdkResult waitCallbacksLocked(Lock &lock);
    Slot *acquire(std::vector<std::unique_ptr<Slot>> &pool, size_t max);
    void autoExposureLocked(const std::array<double, 3> &mean, Pending &pending);
    bool validateLocked(SimParam p, int value) const;

    uint64_t frameIntervalUs() const;
    size_t liveSlots() const;
    double readoutUs() const;
    int preciseMax() const;
    int currentBits() const;
    int formatCode() const;
    bool highBitDepth() const { return currentBits() > 8; }
    std::pair<int, int> binFactors() const;
    KelvoResolution resolution(int index) const;
    // The geometry at that resolution with the slide where it is at that time.
    SpecimenGeometry geometryFor(int resolutionIndex, uint64_t atUs) const;
    SpecimenRect frameRect(const SdkRect &device) const;
    // The frame's width and height at the current resolution and binning.
    std::pair<int, int> frameSize() const;
    void scaleRectsLocked(std::pair<int, int> before);
    int valueOf(SimParam p) const { return values_[size_t(p)]; }
    int triggerMode() const;
    void updateTemperatureLocked() const;
    std::vector<ConfigSection> configSections() const;

    const SimCameraConfig camera_;
    const SimModel *model_;
    const unsigned seed_;
    const bool noise_;
    std::shared_ptr<SimWaitPoint> sync_; // its mutex guards all state below
    std::thread thread_;
    std::thread::id threadId_;
    std::shared_ptr<SimDevice> selfWhileDetached_;

    std::array<int, kSimParamCount> values_{};
    int binValue_ = 0, binMethod_ = 0;
    SdkRect rects_[3] = {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}};
    std::array<uint16_t, 3> blackBalance_{{0, 0, 0}};
    std::array<uint16_t, 4> levelLow_{{0, 0, 0, 0}}, levelHigh_{{255, 255, 255, 255}};
    std::array<std::array<uint32_t, 256>, 4> lastBins_{};
    bool haveBins_ = false;
    Correction ffc_, fpnc_;
    std::map<std::pair<unsigned, unsigned>, int> io_;
    mutable int temperature_ = 250; // tenths of a degree
    mutable uint64_t temperatureAtUs_ = 0;
    uint64_t openedAtUs_ = 0; // the slide's walk along its path starts here

    bool quit_ = false;
    bool closed_ = false;
    bool streaming_ = false;
    bool dead_ = false; // device error: no frames until restarted
    bool unplugged_ = false;
    bool errorFired_ = false;
    SdkEventCallback eventCallback_ = nullptr;
    void *eventContext_ = nullptr;
    SdkHistogramCallback histCallback_ = nullptr;
    void *histContext_ = nullptr;
    SdkWhiteBalanceCallback awbRequest_ = nullptr;
    void *awbRequestContext_ = nullptr;
    bool awbPending_ = false;
    SdkBlackBalanceCallback abbRequest_ = nullptr;
    void *abbRequestContext_ = nullptr;
    bool abbPending_ = false;
    int inCallback_ = 0;
    uint32_t epoch_ = 0;

    long triggerPending_ = 0;
    bool triggerContinuous_ = false;
    std::vector<std::pair<int, bool>> stillRequests_;

    uint64_t nextDueUs_ = 0;
    uint32_t streamFrames_ = 0;   // frames since the stream started
    uint64_t liveFramesOpen_ = 0; // frames since open (faults count these)
    unsigned rateFrames_ = 0;
    uint64_t rateSinceUs_ = 0;
    uint32_t nextTicket_ = 1;

    std::vector<std::unique_ptr<Slot>> live_, stills_;
    SpecimenRenderer liveRenderer_, stillRenderer_; // device thread only
    // Set when the stream stops or the camera closes: a picture being prepared for
    // it is abandoned, so that stop and close return at once.
    std::atomic<bool> cancelRender_{false};
};
