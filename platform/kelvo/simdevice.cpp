/*
 * Simulates one open camera: a thread of its own renders frames when they are due, and the
 * caller's methods change settings or take pictures under one shared mutex. A picture travels
 * through a slot that goes from free to producing, ready, lent and back to free; pull lends it and
 * push returns it. Rendering and callbacks run without the mutex, so the settings are copied
 * beforehand and the stream's epoch is compared afterwards to drop stale results. The device must
 * be launched before streaming and closed before it is destroyed.
 */
#include "simdevice.h"

#include "simtrace.h"

#include "configwriter.h"
#include "simbus.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#ifdef __linux__
#include <pthread.h>
#endif

namespace {

// Bounds on the live queue; liveSlots picks a number between them from the byte budget below.
constexpr size_t kMinLiveSlots = 4;
constexpr size_t kMaxLiveSlots = 16;
constexpr double kLiveQueueBytes = 256e6;
constexpr size_t kStillSlots = 2;
// Auto exposure goes no further than this many microseconds, even where the model's range allows
// more; beyond it only the gain rises.
constexpr uint64_t kAutoExposureMaxUs = 350000;
// Size of the centred region that getRect gives when none is set, reduced to the frame where that
// is smaller.
constexpr int kRectWidth = 320, kRectHeight = 240;

// Reads "2x3" as x = 2 and y = 3. On failure *x may already have been written, so callers have to
// reset both.
bool parseBinning(const char *text, int *x, int *y)
{
    return text && std::sscanf(text, "%dx%d", x, y) == 2 && *x > 0 && *y > 0;
}

// Characters outside ASCII become '?', one for each UTF-16 unit.
std::string narrow(const std::u16string &s)
{
    std::string out;
    for (char16_t c : s)
        out += c < 0x80 ? char(c) : '?';
    return out;
}

} // namespace

// Gives each parameter of the model its default and then lets the pixel format list and the focus
// motor override theirs. No thread starts here: close relies on shared_from_this, which does not
// work until a shared_ptr owns the object, so launch is a separate step.
SimDevice::SimDevice(const SimCameraConfig &camera, unsigned seed, bool noise)
    : camera_(camera), model_(camera.model), seed_(seed), noise_(noise),
      sync_(std::make_shared<SimWaitPoint>())
{
    for (const SimParamRange &r : model_->params)
        values_[size_t(r.param)] = r.def;
    if (!model_->pixelFormats.empty())
        values_[size_t(SimParam::PixelFormat)] = model_->pixelFormats.front();
    values_[size_t(SimParam::FocusPosition)] = model_->focus.position;
    // The renderers keep the address of this flag; stop and close set it so that a picture being
    // rendered can be given up early.
    liveRenderer_.setCancel(&cancelRender_);
    stillRenderer_.setCancel(&cancelRender_);
    temperatureAtUs_ = SimClock::instance().nowUs();
    // Zero point of the slide's walk; geometryFor measures the path time from here, not from the
    // start of a stream.
    openedAtUs_ = temperatureAtUs_;
    SimClock::instance().registerWaiter(sync_);
}

// The thread must be joined or detached by now, which close does: destroying a std::thread that is
// still joinable terminates the program.
SimDevice::~SimDevice()
{
    SimClock::instance().unregisterWaiter(sync_);
}

void SimDevice::launch()
{
    // The new thread begins by taking this mutex, so it cannot reach a callback before threadId_
    // is stored. waitCallbacksLocked and close compare against that id.
    Lock lock(sync_->mutex);
    thread_ = std::thread([this] {
#ifdef __linux__
        pthread_setname_np(pthread_self(), "kelvo-device");
#endif
        run();
    });
    threadId_ = thread_.get_id();
}

// Ends the device once; later calls return at once. It stops new work, waits for a running
// callback, ends the thread, frees the pictures and finally tells the bus that the camera is free.
// Pictures still lent lose their memory here, so their pointers must not be used afterwards.
void SimDevice::close()
{
    {
        Lock lock(sync_->mutex);
        if (closed_)
            return;
        closed_ = quit_ = true;
        streaming_ = false;
        cancelRender_ = true;
        eventCallback_ = nullptr;
        histCallback_ = nullptr;
        awbPending_ = abbPending_ = false;
        sync_->cv.notify_all();
        // After this no callback is running on the device thread, unless this call itself comes
        // from one.
        waitCallbacksLocked(lock);
    }
    if (std::this_thread::get_id() == threadId_) {
        // Closed from one of its own callbacks: the thread ends by itself and
        // keeps the device alive until then.
        selfWhileDetached_ = shared_from_this();
        thread_.detach();
    } else if (thread_.joinable()) {
        // Joined without the mutex, because run needs it to see quit_ and leave its loop.
        thread_.join();
    }
    {
        Lock lock(sync_->mutex);
        // With a detached thread the slots stay: close was called from inside deliver, and run
        // clears them once that call has returned.
        if (!selfWhileDetached_) {
            live_.clear();
            stills_.clear();
        }
    }
    SimBus::instance().release(camera_.id);
}

// Waits until no callback is running. On the device thread it returns immediately, since the
// callback it would wait for is the one calling it. The wait releases the mutex, so other state
// may have changed on return.
SdkResult SimDevice::waitCallbacksLocked(Lock &lock)
{
    if (std::this_thread::get_id() != threadId_)
        sync_->cv.wait(lock, [this] { return inCallback_ == 0; });
    return S_OK;
}

// ---- streaming -------------------------------------------------------------

SdkResult SimDevice::start(SdkEventCallback callback, void *context)
{
    // Starts a stream, or only replaces the callback and its context when one is already running.
    // A device that went dead through an error therefore needs a stop before start revives it, and
    // an unplugged one stays refused.
    Lock lock(sync_->mutex);
    if (closed_)
        return E_UNEXPECTED;
    if (!callback)
        return E_INVALIDARG;
    if (unplugged_)
        return E_FAIL;
    eventCallback_ = callback;
    eventContext_ = context;
    cancelRender_ = false;
    if (!streaming_) {
        streaming_ = true;
        dead_ = false;
        // A picture still rendering for the previous stream carries the old number and is dropped
        // when it finishes.
        ++epoch_;
        // Unread pictures of the last stream are discarded, while lent ones stay with the caller
        // until pushed back.
        for (auto &s : live_)
            if (s->state == Slot::Ready)
                s->state = Slot::Free;
        streamFrames_ = 0;
        rateFrames_ = 0;
        rateSinceUs_ = SimClock::instance().nowUs();
        // The first frame is due one full interval after the start, not immediately.
        nextDueUs_ = rateSinceUs_ + frameIntervalUs();
        triggerPending_ = 0;
        triggerContinuous_ = false;
    }
    sync_->cv.notify_all();
    return S_OK;
}

// Ends the stream and drops pending triggers, stills, balance requests and running correction
// captures. On return the old callback no longer runs, so its context may go, except when stop is
// called from that callback. Ready pictures can still be pulled until the next start.
SdkResult SimDevice::stop()
{
    Lock lock(sync_->mutex);
    if (closed_)
        return E_UNEXPECTED;
    streaming_ = false;
    cancelRender_ = true;
    eventCallback_ = nullptr;
    eventContext_ = nullptr;
    ++epoch_;
    triggerPending_ = 0;
    triggerContinuous_ = false;
    stillRequests_.clear();
    awbPending_ = abbPending_ = false;
    ffc_.capturing = fpnc_.capturing = false;
    sync_->cv.notify_all();
    return waitCallbacksLocked(lock);
}

// Finds a slot for a new picture: first a free one, then a new one while the pool is below max,
// then the oldest ready one, whose unread picture is lost. Null means that each slot is lent or
// being filled. Slots are held by unique_ptr so that their addresses stay fixed when the vector
// grows; lent records point into them.
SimDevice::Slot *SimDevice::acquire(std::vector<std::unique_ptr<Slot>> &pool, size_t max)
{
    for (auto &s : pool)
        if (s->state == Slot::Free)
            return s.get();
    if (pool.size() < max) {
        pool.push_back(std::make_unique<Slot>());
        return pool.back().get();
    }
    Slot *oldest = nullptr;
    for (auto &s : pool)
        if (s->state == Slot::Ready && (!oldest || s->sequence < oldest->sequence))
            oldest = s.get();
    return oldest;
}

// The device thread's loop. It holds the mutex except while waiting, rendering or calling back,
// and after each of these starts over, because any state may have changed meanwhile.
void SimDevice::run()
{
    SimClock &clock = SimClock::instance();
    Lock lock(sync_->mutex);
    while (!quit_) {
        // Stills go first, so a snap is served before the next live frame even when that one is
        // overdue.
        if (streaming_ && !dead_ && !stillRequests_.empty()) {
            produceStill(lock);
            continue;
        }
        const bool live = streaming_ && !dead_ &&
                          (triggerMode() == 0 || triggerContinuous_ || triggerPending_ > 0);
        if (!live) {
            // Nothing to do until a method notifies: no stream, a dead device, or trigger mode
            // without a pending trigger.
            clock.waitUntil(lock, *sync_, UINT64_MAX);
            continue;
        }
        const uint64_t now = clock.nowUs();
        if (now < nextDueUs_) {
            clock.waitUntil(lock, *sync_, nextDueUs_);
            continue;
        }
        // On the steady clock a device that fell far behind starts afresh
        // instead of bursting; the manual clock gets every frame it is owed.
        if (!clock.isManual() && now > nextDueUs_ + 2 * frameIntervalUs())
            nextDueUs_ = now;
        produceLive(lock);
    }
    // Closed from its own callback: the last reference may be this one.
    std::shared_ptr<SimDevice> self = std::move(selfWhileDetached_);
    if (self) {
        live_.clear();
        stills_.clear();
    }
    // self was declared after lock and is therefore destroyed before it. It may delete the device
    // and with it the mutex, so the mutex has to be released here, explicitly.
    lock.unlock();
}

// Makes one live frame in three steps: copy the settings under the mutex, render and measure
// without it, then take it again to publish the picture and work out the automatic functions.
// Their results apply from the next frame on, as this one is already rendered.
void SimDevice::produceLive(Lock &lock)
{
    // Counted on from the previous due time instead of from now, so that small delays do not lower
    // the average rate.
    nextDueUs_ += frameIntervalUs();
    const bool triggered = triggerMode() != 0;
    // The trigger is used up here even if the frame is dropped afterwards.
    if (triggered && !triggerContinuous_ && triggerPending_ > 0)
        --triggerPending_;
    Slot *slot = acquire(live_, liveSlots());
    if (!slot)
        return; // every slot is lent: the frame is dropped
    // Neither pull nor acquire touches a slot in this state, which is what allows writing to it
    // without the mutex.
    slot->state = Slot::Producing;
    const uint32_t epoch = epoch_;
    // Taken after the slot is found, so a frame dropped for want of a slot uses no number; one
    // whose rendering is cancelled does.
    const uint32_t sequence = ++streamFrames_;
    // The slide's place and the frame's time stamp are one instant.
    const uint64_t timestamp = SimClock::instance().nowUs();
    const SpecimenGeometry geometry = geometryFor(valueOf(SimParam::ResIndex), timestamp);
    const SpecimenTone tone = toneNow();
    // Triggered frames never change the exposure, so a triggered sequence keeps the settings it
    // began with.
    const bool wantAe =
        model_->supports(SimParam::AutoExpo) && valueOf(SimParam::AutoExpo) && !triggered;
    // Remembered now because the means are measured only for requests known before rendering. A
    // request that arrives during it stays pending for the next frame.
    const bool doAwb = awbPending_, doAbb = abbPending_;
    const SpecimenRect aeRect = frameRect(rects_[2]), wbRect = frameRect(rects_[0]),
                       bbRect = frameRect(rects_[1]);
    // Only the local copies, the slot and the renderer are used from here to the next lock, so
    // settings can be read and changed meanwhile.
    lock.unlock();

    liveRenderer_.setGeometry(geometry);
    liveRenderer_.setTone(tone);
    const int w = liveRenderer_.width(), h = liveRenderer_.height();
    slot->picture8.resize(size_t(SpecimenRenderer::rowBytes8(w)) * h);
    slot->has16 = tone.highBitDepth && tone.bits > 8;
    // Three 16-bit channels for each pixel; without a deep format the buffer is emptied. The 8-bit
    // picture is always made as well.
    slot->picture16.resize(slot->has16 ? size_t(w) * h * 3 : 0);
    const bool rendered = liveRenderer_.renderFrame(sequence, slot->picture8.data(),
                                                    slot->has16 ? slot->picture16.data() : nullptr);
    const std::array<double, 3> aeMean =
        wantAe ? liveRenderer_.meanOutput(aeRect) : std::array<double, 3>{};
    const std::array<double, 3> wbMean =
        doAwb ? liveRenderer_.meanLinear(wbRect) : std::array<double, 3>{};
    const std::array<double, 3> bbMean =
        doAbb ? liveRenderer_.meanSensor(bbRect) : std::array<double, 3>{};
    const auto bins = liveRenderer_.histogram();

    lock.lock();
    // The stream may have been stopped, restarted or closed during rendering; the picture then
    // belongs to nobody and its slot is freed.
    if (!rendered || slot->state != Slot::Producing || epoch != epoch_ || closed_) {
        slot->state = Slot::Free; // the stream stopped meanwhile
        return;
    }
    slot->state = Slot::Ready;
    slot->sequence = sequence;
    slot->epoch = epoch;
    slot->size = {w, h};
    slot->format = uint8_t(formatCode());
    slot->flags = triggered ? KELVO_IMAGE_TRIGGERED : 0;
    slot->timestampUs = timestamp;
    if (KelvoTrace::enabled() && !camera_.motion.path.empty()) {
        // Where the slide really was for this frame: the window's place in
        // output pixels, as the picture shows it.
        const SpecimenWindow at = SpecimenRenderer::windowPlace(geometry);
        char line[160];
        std::snprintf(line, sizeof line, "Frame(%s, frame %u, %llu us, window %ld %ld px)",
                      camera_.displayName8.c_str(), unsigned(sequence),
                      (unsigned long long)timestamp, at.x, at.y);
        KelvoTrace::write(line);
    }
    // Kept for autoLevels, which works on the last finished live frame.
    lastBins_ = bins;
    haveBins_ = true;
    ++rateFrames_;
    // Counts across streams: start resets streamFrames_ but not this, so the fault thresholds
    // apply to the whole time the camera is open.
    ++liveFramesOpen_;
    if (triggered)
        ++io_[{0u, unsigned(KelvoIoCounterValue)}];

    Pending pending;
    if (wantAe)
        autoExposureLocked(aeMean, pending);
    if (doAwb && awbPending_) {
        // The floor of 1e-4 in the next statement keeps a black region from causing a division by
        // zero.
        awbPending_ = false;
        // Gains that make the region grey: red/blue from the temperature,
        // green from the tint (see toneNow).
        const double r = std::max(1e-4, wbMean[0]), g = std::max(1e-4, wbMean[1]),
                     b = std::max(1e-4, wbMean[2]);
        // Equal red and blue need r * (T/6503)^0.7 = b * (6503/T)^0.7, hence T = 6503 *
        // (b/r)^(1/1.4). Equal means give 6503; blue twice as strong as red gives about 10669.
        const int temp =
            std::clamp(int(std::lround(6503.0 * std::pow(b / r, 1.0 / 1.4))), 2000, 15000);
        const double gainR = std::pow(temp / 6503.0, 0.7);
        // Green's gain is the square root of tint/1000 and has to match the corrected red. With a
        // red gain of 1 and red 1.1 times green, the tint is 1000 * 1.1 * 1.1 = 1210.
        const int tint =
            std::clamp(int(std::lround(1000.0 * std::pow(gainR * r / g, 2.0))), 200, 2500);
        values_[size_t(SimParam::Temp)] = temp;
        values_[size_t(SimParam::Tint)] = tint;
        pending.awb = awbRequest_;
        pending.awbContext = awbRequestContext_;
        pending.awbTemp = temp;
        pending.awbTint = tint;
        // The event stands in for the callback: a request made without one is answered this way.
        if (!awbRequest_)
            pending.events.push_back(KelvoEventTempTint);
    }
    if (doAbb && abbPending_) {
        abbPending_ = false;
        // Each channel's offset is its excess over the darkest one, at most an eighth of full
        // scale. Means of 12, 10 and 15 give 2, 0 and 5; at 8 bits the limit is 255 / 8, rounded
        // to 32.
        const double full = double((1 << currentBits()) - 1);
        const double low = *std::min_element(bbMean.begin(), bbMean.end());
        for (size_t c = 0; c < 3; ++c)
            blackBalance_[c] = uint16_t(std::lround(std::min(bbMean[c] - low, full / 8)));
        pending.abb = abbRequest_;
        pending.abbContext = abbRequestContext_;
        pending.abbValues = blackBalance_;
        pending.events.push_back(KelvoEventBlackBalance);
    }
    // Each finished live frame advances a running capture by one step and reports it with an
    // event, the last step included.
    for (auto [c, event] :
         {std::pair<Correction *, unsigned>{&ffc_, KelvoEventFfc}, {&fpnc_, KelvoEventFpnc}}) {
        if (!c->capturing)
            continue;
        // A finished capture calibrates and then reads as no capture running (step
        // and total 0); switching the correction on is the caller's.
        if (++c->step >= c->total) {
            c->capturing = false;
            c->calibrated = true;
            c->step = c->total = 0;
        }
        pending.events.push_back(event);
    }
    pending.histogram = histCallback_ && valueOf(SimParam::Histogram) != 0;
    pending.bins = bins;
    // Queued after the setting events and before a possible error, so the caller hears of the last
    // good frame before the failure.
    pending.events.push_back(KelvoEventImage);

    const SimFaults &faults = camera_.faults;
    // Happens once per open device. The frame that reaches the threshold is still delivered; dead_
    // then keeps the loop from making more until a stop and a new start.
    if (faults.errorAfterFrames > 0 && !errorFired_ &&
        liveFramesOpen_ >= uint64_t(faults.errorAfterFrames)) {
        errorFired_ = true;
        dead_ = true;
        pending.events.push_back(KelvoEventError);
    }
    // Bus calls in this function are made with the device mutex held, so the bus must not wait for
    // that mutex in them.
    if (!unplugged_ && !SimBus::instance().present(camera_.id)) {
        unplugged_ = true; // left the bus on its schedule
        dead_ = true;
        pending.events.push_back(KelvoEventError);
    }
    // Skipped when the schedule above has already removed the camera, so only one unplug error is
    // sent.
    if (faults.unplugAfterFrames > 0 && !unplugged_ &&
        liveFramesOpen_ >= uint64_t(faults.unplugAfterFrames)) {
        unplugged_ = true;
        dead_ = true;
        pending.events.push_back(KelvoEventError);
        SimBus::instance().unplug(camera_.id, faults.replugAfterMs);
    }
    deliver(lock, pending);
}

// Serves the oldest still request at its own resolution, with its own renderer and slots. It uses
// no automatic functions and does not count toward the fault thresholds, but it takes its frame
// number from the same counter as live frames.
void SimDevice::produceStill(Lock &lock)
{
    const auto [index, high] = stillRequests_.front();
    stillRequests_.erase(stillRequests_.begin());
    Slot *slot = acquire(stills_, kStillSlots);
    if (!slot)
        return;
    slot->state = Slot::Producing;
    const uint32_t epoch = epoch_;
    const uint32_t sequence = ++streamFrames_;
    const SpecimenGeometry geometry = geometryFor(index, SimClock::instance().nowUs());
    SpecimenTone tone = toneNow();
    // High depth is honoured only where the current format has more than 8 bits; otherwise the
    // still is an ordinary 8-bit picture with format code 0.
    tone.highBitDepth = high && tone.bits > 8;
    const uint64_t timestamp = SimClock::instance().nowUs();
    const uint8_t format = uint8_t(tone.highBitDepth ? formatCode() : 0);
    lock.unlock();

    stillRenderer_.setGeometry(geometry);
    stillRenderer_.setTone(tone);
    const int w = stillRenderer_.width(), h = stillRenderer_.height();
    slot->picture8.resize(size_t(SpecimenRenderer::rowBytes8(w)) * h);
    slot->has16 = tone.highBitDepth;
    slot->picture16.resize(slot->has16 ? size_t(w) * h * 3 : 0);
    const bool rendered = stillRenderer_.renderFrame(
        sequence, slot->picture8.data(), slot->has16 ? slot->picture16.data() : nullptr);

    lock.lock();
    if (!rendered || slot->state != Slot::Producing || epoch != epoch_ || closed_) {
        slot->state = Slot::Free;
        return;
    }
    slot->state = Slot::Ready;
    slot->sequence = sequence;
    slot->epoch = epoch;
    slot->size = {w, h};
    slot->format = format;
    slot->flags = KELVO_IMAGE_STILL;
    slot->timestampUs = timestamp;
    Pending pending;
    pending.events.push_back(KelvoEventStillImage);
    deliver(lock, pending);
}

// Calls the pending callbacks in order, each without the lock and only while
// the stream still runs.
void SimDevice::deliver(Lock &lock, Pending &pending)
{
    // Runs one callback without the mutex, so that it may call back into the device. The counter
    // covers the whole unlocked stretch, and the notification wakes a stop or close that waits for
    // it to reach 0.
    auto call = [&](auto &&fn) {
        ++inCallback_;
        lock.unlock();
        fn();
        lock.lock();
        --inCallback_;
        sync_->cv.notify_all();
    };
    if (pending.histogram && streaming_ && histCallback_) {
        // Callback and context are copied while the mutex is held, because another thread may
        // replace them once it is released.
        const SdkHistogramCallback cb = histCallback_;
        void *ctx = histContext_;
        call([&] {
            cb(pending.bins[0].data(), pending.bins[1].data(), pending.bins[2].data(),
               pending.bins[3].data(), ctx);
        });
    }
    if (pending.awb && streaming_)
        call([&] { pending.awb(pending.awbTemp, pending.awbTint, pending.awbContext); });
    if (pending.abb && streaming_)
        call([&] { pending.abb(pending.abbValues.data(), pending.abbContext); });
    for (unsigned event : pending.events) {
        // Tested again before each event: an earlier callback may have stopped the stream, and the
        // remaining events are then discarded.
        if (!streaming_ || !eventCallback_)
            break;
        const SdkEventCallback cb = eventCallback_;
        void *ctx = eventContext_;
        call([&] { cb(event, ctx); });
    }
}

// Moves exposure time and gain one step toward the target brightness, from the mean colour of the
// region. The caller holds the mutex. The new values go into the parameters, and an event is
// queued only if one of them changed.
void SimDevice::autoExposureLocked(const std::array<double, 3> &mean, Pending &pending)
{
    const double y = 0.299 * mean[0] + 0.587 * mean[1] + 0.114 * mean[2];
    const double target = valueOf(SimParam::AutoExpoTarget);
    // A tolerance of 4 % keeps the exposure from hunting: with a target of 120, anything from
    // 115.2 to 124.8 is left alone.
    if (std::fabs(y - target) <= target * 0.04)
        return;
    // At most a doubling or halving per frame; the floor of 1 guards the division for a black
    // picture.
    const double ratio = std::clamp(target / std::max(y, 1.0), 0.5, 2.0);
    const SimParamRange *er = model_->range(SimParam::ExpoTime);
    const SimParamRange *gr = model_->range(SimParam::ExpoGain);
    const double expMax = std::min<double>(er->max, kAutoExposureMaxUs);
    double exposure = valueOf(SimParam::ExpoTime), gain = valueOf(SimParam::ExpoGain);
    // Darker: longer exposure first, then gain. Brighter: less gain first.
    if (ratio > 1) {
        // Gain makes up for what the time cannot give. From 200000 us at gain 100 with ratio 2,
        // 400000 us are wanted; a limit of 350000 leaves the gain to rise to 100 * 400000 /
        // 350000, about 114.
        const double wanted = exposure * ratio;
        exposure = std::min(wanted, expMax);
        gain = std::min<double>(gr->max, gain * wanted / std::max(exposure, 1.0));
    } else {
        // Gain falls to its minimum first and time takes the rest. From 100000 us at gain 150 with
        // ratio 0.5 and a minimum of 100, gain becomes 100 and time 75000 us, half the former
        // product.
        const double g = std::max<double>(gr->min, gain * ratio);
        exposure = std::max<double>(er->min, exposure * ratio * gain / g);
        gain = g;
    }
    // Under mains light, whole flicker periods.
    const int hz = model_->supports(SimParam::Hz) ? valueOf(SimParam::Hz) : 2;
    // Lamps flicker at twice the mains frequency, so the periods are 1/120 s and 1/100 s. With the
    // latter, 24000 us becomes 20000 us; exposures shorter than one period are left unrounded.
    const double period = hz == 0 ? 1e6 / 120.0 : hz == 1 ? 1e6 / 100.0 : 0.0;
    if (period > 0 && exposure > period)
        exposure = std::min(expMax, std::round(exposure / period) * period);
    const int newExposure = int(std::lround(exposure)), newGain = int(std::lround(gain));
    if (newExposure == valueOf(SimParam::ExpoTime) && newGain == valueOf(SimParam::ExpoGain))
        return;
    values_[size_t(SimParam::ExpoTime)] = newExposure;
    values_[size_t(SimParam::ExpoGain)] = newGain;
    pending.events.push_back(KelvoEventExposure);
}

// Lends the oldest ready picture, live or still, without copying it. The pointers in the record
// lead into the slot and stay valid until push returns the ticket or the device closes. With
// nothing ready it gives E_FAIL.
SdkResult SimDevice::pull(int still, SdkImageRecord *image)
{
    Lock lock(sync_->mutex);
    if (closed_)
        return E_UNEXPECTED;
    if (!image)
        return E_POINTER;
    // Oldest first: one pull per event gives every frame in order while the
    // queue has room, so a triggered sequence arrives whole.
    auto &pool = still ? stills_ : live_;
    Slot *next = nullptr;
    for (auto &s : pool)
        if (s->state == Slot::Ready && (!next || s->sequence < next->sequence))
            next = s.get();
    if (!next)
        return E_FAIL;
    next->state = Slot::Lent;
    next->ticket = nextTicket_++;
    // Ticket 0 is never issued, because push refuses it; the counter skips it when it wraps.
    if (nextTicket_ == 0)
        nextTicket_ = 1;
    std::memset(image, 0, sizeof *image);
    image->ticket = next->ticket;
    image->formatCode = next->format;
    image->frameNumber = next->sequence;
    image->flags = next->flags;
    image->size = &next->size;
    image->timestampUs = next->timestampUs;
    image->picture8 = next->picture8.data();
    image->picture16 = next->has16 ? next->picture16.data() : nullptr;
    return S_OK;
}

SdkResult SimDevice::push(uint32_t ticket)
{
    Lock lock(sync_->mutex);
    if (ticket == 0)
        return E_INVALIDARG;
    // Both pools draw from one ticket counter, so a ticket alone identifies the slot. It is
    // cleared on return, and pushing it a second time gives E_INVALIDARG.
    for (auto *pool : {&live_, &stills_})
        for (auto &s : *pool)
            if (s->state == Slot::Lent && s->ticket == ticket) {
                s->state = Slot::Free;
                s->ticket = 0;
                return S_OK;
            }
    return E_INVALIDARG;
}

SdkResult SimDevice::snap(int resolutionIndex, int count, bool highBitDepth)
{
    Lock lock(sync_->mutex);
    if (closed_ || !streaming_ || dead_)
        return E_UNEXPECTED;
    if (resolutionIndex < 0 || resolutionIndex >= int(model_->record.stillCount) || count < 1 ||
        count > 16)
        return E_INVALIDARG;
    // One request per picture, each taking a slot of its own as the thread reaches it. A stop
    // discards those still waiting.
    for (int i = 0; i < count; ++i)
        stillRequests_.push_back({resolutionIndex, highBitDepth});
    sync_->cv.notify_all();
    return S_OK;
}

// ---- parameters ------------------------------------------------------------

int SimDevice::triggerMode() const
{
    // Models without the parameter count as free-running, mode 0.
    return model_->supports(SimParam::TriggerMode) ? valueOf(SimParam::TriggerMode) : 0;
}

bool SimDevice::validateLocked(SimParam p, int value) const
{
    const SimParamRange *r = model_->range(p);
    return r && value >= r->min && value <= r->max;
}

// Reads a parameter, but some values are composed instead of stored: correction state, the highest
// precise rate and the rate in force. Read-only parameters report their default.
SdkResult SimDevice::get(SimParam p, int *value)
{
    Lock lock(sync_->mutex);
    if (closed_)
        return E_UNEXPECTED;
    const SimParamRange *r = model_->range(p);
    if (!r)
        return E_NOTIMPL;
    if (!value)
        return E_POINTER;
    const Correction *c = p == SimParam::Ffc ? &ffc_ : p == SimParam::Fpnc ? &fpnc_ : nullptr;
    // Bit 0 is the switch, bits 8 to 15 the step, and the total starts at bit 16. Step 3 of 10
    // with the correction on reads 3 * 256 + 10 * 65536 + 1 = 656129.
    if (c)
        *value = (c->step << 8) | (c->total << 16) | (c->enabled ? 1 : 0);
    else if (p == SimParam::PreciseMax)
        *value = preciseMax();
    else if (p == SimParam::Precise)
        *value = valueOf(p) > 0 ? std::min(valueOf(p), preciseMax()) : preciseMax();
    else if (simParamInfo(p).access == SimAccess::ReadOnly)
        *value = r->def;
    else
        *value = valueOf(p);
    return S_OK;
}

// Checks a value by the rules of its parameter, then stores it and brings dependent state into
// line: the paired format and bit depth, the regions and the black level. Cases that return early
// store nothing in the parameter table.
SdkResult SimDevice::put(SimParam p, int value)
{
    Lock lock(sync_->mutex);
    if (closed_)
        return E_UNEXPECTED;
    const SimParamRange *r = model_->range(p);
    if (!r)
        return E_NOTIMPL;
    const SimAccess access = simParamInfo(p).access;
    if (access == SimAccess::ReadOnly || access == SimAccess::Computed)
        return E_ACCESSDENIED;
    const std::vector<int> &formats = model_->pixelFormats;
    // Must be read before the switch, where the format cases already change one of the two values
    // that the bit depth depends on.
    const int bitsBefore = currentBits();
    switch (p) {
    case SimParam::Speed:
    case SimParam::Bandwidth:
        // Refused values keep the old one; callers read E_FAIL as "not kept".
        if (!validateLocked(p, value))
            return E_FAIL;
        break;
    case SimParam::ResIndex:
        if (value < 0 || value >= int(model_->record.previewCount))
            return E_INVALIDARG;
        break;
    case SimParam::PixelFormat:
        if (std::find(formats.begin(), formats.end(), value) == formats.end())
            return E_INVALIDARG;
        // With exactly two formats, bit depth and pixel format are two views of one choice, so
        // each case also writes the other.
        if (formats.size() == 2)
            values_[size_t(SimParam::BitDepth)] = value == formats[1] ? 1 : 0;
        break;
    case SimParam::BitDepth:
        if (!validateLocked(p, value))
            return E_INVALIDARG;
        if (formats.size() == 2)
            values_[size_t(SimParam::PixelFormat)] = formats[value ? 1 : 0];
        break;
    case SimParam::BlackLevel:
        // Counted in the current bit depth: the 8-bit range shifted up.
        if (value < 0 || value > model_->range(p)->max << (bitsBefore - 8))
            return E_INVALIDARG;
        break;
    case SimParam::Sharpening: {
        // Two numbers packed in one: strength in the low 16 bits, radius in the next 8. Strength
        // 100 with radius 2 is 2 * 65536 + 100 = 131172.
        const unsigned v = unsigned(value), strength = v & 0xFFFF, radius = (v >> 16) & 0xFF;
        if (strength > 500 || radius < 1 || radius > 10)
            return E_INVALIDARG;
        break;
    }
    case SimParam::Precise:
        if (value < model_->range(SimParam::PreciseMin)->def || value > preciseMax())
            return E_INVALIDARG;
        break;
    case SimParam::Ffc:
    case SimParam::Fpnc: {
        Correction &c = p == SimParam::Ffc ? ffc_ : fpnc_;
        if ((unsigned(value) & KELVO_CORRECTION_ARM) == KELVO_CORRECTION_ARM) {
            // Sets how many frames the next capture takes. The limit of 255 keeps the step within
            // the 8 bits that get gives it.
            c.armed = std::clamp(int(unsigned(value) & 0xFFFFFF), 1, 255);
            return S_OK;
        }
        if (value != 0 && value != 1)
            return E_INVALIDARG;
        // A correction can be switched on only after a capture has completed.
        if (value == 1 && !c.calibrated)
            return E_UNEXPECTED;
        c.enabled = value == 1;
        return S_OK;
    }
    case SimParam::TriggerMode:
        if (!validateLocked(p, value))
            return E_INVALIDARG;
        // Triggers given under the old mode do not carry over to the new one.
        triggerPending_ = 0;
        triggerContinuous_ = false;
        // On return to free running, the due time may lie far in the past; without this the manual
        // clock would be owed a burst of frames.
        if (value == 0)
            nextDueUs_ = std::max(nextDueUs_, SimClock::instance().nowUs());
        break;
    default:
        if (!validateLocked(p, value))
            return E_INVALIDARG;
        break;
    }
    // The size has to be taken before the value is stored, as it may be the resolution that
    // changes.
    const std::pair<int, int> before = frameSize();
    values_[size_t(p)] = value;
    scaleRectsLocked(before);
    // A new bit depth keeps the black level: its count is shifted with the depth.
    const int bitsAfter = currentBits();
    if (bitsAfter != bitsBefore && model_->supports(SimParam::BlackLevel)) {
        // Going from 8 to 12 bits turns a level of 5 into 80, and going back turns 80 into 5.
        int &level = values_[size_t(SimParam::BlackLevel)];
        level = bitsAfter > bitsBefore ? level << (bitsAfter - bitsBefore)
                                       : level >> (bitsBefore - bitsAfter);
    }
    sync_->cv.notify_all();
    return S_OK;
}

SdkResult SimDevice::getOption(unsigned option, int *value)
{
    const SimParam p = simParamForOption(option);
    return p == SimParam::Count ? E_NOTIMPL : get(p, value);
}

SdkResult SimDevice::putOption(unsigned option, int value)
{
    const SimParam p = simParamForOption(option);
    return p == SimParam::Count ? E_NOTIMPL : put(p, value);
}

KelvoResolution SimDevice::resolution(int index) const
{
    // An index out of range is moved to the nearest preview resolution, so callers need no check
    // of their own.
    const int n = int(model_->record.previewCount);
    return model_->record.resolutions[std::clamp(index, 0, std::max(0, n - 1))];
}

std::pair<int, int> SimDevice::binFactors() const
{
    // Entry 0 counts as no binning without being parsed. A text that does not parse also gives 1
    // by 1, undoing whatever the failed scan wrote.
    int x = 1, y = 1;
    if (binValue_ > 0 && binValue_ < int(model_->binningValues.size()))
        if (!parseBinning(model_->binningValues[size_t(binValue_)], &x, &y))
            x = y = 1;
    return {x, y};
}

// Gives the preview size, and with final the size after binning. The division drops the remainder:
// 1024 pixels binned by 3 are 341.
SdkResult SimDevice::size(int *width, int *height, bool final)
{
    Lock lock(sync_->mutex);
    if (closed_)
        return E_UNEXPECTED;
    if (!width || !height)
        return E_POINTER;
    const KelvoResolution r = resolution(valueOf(SimParam::ResIndex));
    const auto [bx, by] = final ? binFactors() : std::pair<int, int>{1, 1};
    *width = int(r.width) / bx;
    *height = int(r.height) / by;
    return S_OK;
}

SdkResult SimDevice::putResolution(int index)
{
    return put(SimParam::ResIndex, index);
}

SdkResult SimDevice::putSize(int width, int height)
{
    // Runs without the mutex, since the model does not change and putResolution takes the mutex
    // itself. Only an exact match of both sides is accepted.
    for (uint32_t i = 0; i < model_->record.previewCount; ++i)
        if (int(model_->record.resolutions[i].width) == width &&
            int(model_->record.resolutions[i].height) == height)
            return putResolution(int(i));
    return E_INVALIDARG;
}

SdkResult SimDevice::resolutionRatio(int index, int *denominator, int *numerator)
{
    if (index < 0 || index >= int(model_->record.previewCount))
        return E_INVALIDARG;
    if (!denominator || !numerator)
        return E_POINTER;
    // Pixels of this resolution per pixel of the full sensor width.
    *denominator = int(model_->record.resolutions[0].width);
    *numerator = int(model_->record.resolutions[index].width);
    return S_OK;
}

namespace {

// A parameter's range in the width of its entry.
template <typename T> SdkResult rangeOf(const SimParamRange *r, T *mn, T *mx, T *def)
{
    if (!r)
        return E_NOTIMPL;
    if (!mn || !mx || !def)
        return E_POINTER;
    *mn = T(r->min);
    *mx = T(r->max);
    *def = T(r->def);
    return S_OK;
}

} // namespace

SdkResult SimDevice::exposureRange(uint32_t *mn, uint32_t *mx, uint32_t *def)
{
    return rangeOf(model_->range(SimParam::ExpoTime), mn, mx, def);
}

SdkResult SimDevice::gainRange(uint16_t *mn, uint16_t *mx, uint16_t *def)
{
    return rangeOf(model_->range(SimParam::ExpoGain), mn, mx, def);
}

// Answers two questions: the query constant gives the number of formats, an index gives the format
// at that place. Success is therefore a number, not S_OK.
SdkResult SimDevice::pixelFormatSupport(int index)
{
    const std::vector<int> &f = model_->pixelFormats;
    if (f.empty())
        return E_NOTIMPL;
    if (index == KELVO_PIXEL_FORMAT_QUERY_COUNT)
        return SdkResult(f.size());
    if (index < 0 || index >= int(f.size()))
        return E_INVALIDARG;
    return f[size_t(index)];
}

SdkResult SimDevice::binningCount()
{
    return SdkResult(model_->binningValues.size());
}

SdkResult SimDevice::binningText(bool method, int index, const char **text)
{
    const auto &list = method ? model_->binningMethods : model_->binningValues;
    if (!text)
        return E_POINTER;
    if (index < 0 || index >= int(list.size()))
        return E_INVALIDARG;
    *text = list[size_t(index)];
    return S_OK;
}

SdkResult SimDevice::putBinning(const char *value, const char *method)
{
    if (!value || !method)
        return E_POINTER;
    const auto &values = model_->binningValues, &methods = model_->binningMethods;
    if (values.empty())
        return E_NOTIMPL;
    auto find = [](const std::vector<const char *> &list, const char *text) {
        for (size_t i = 0; i < list.size(); ++i)
            if (std::strcmp(list[i], text) == 0)
                return int(i);
        return -1;
    };
    // Both texts are looked up before either is stored, so a wrong method leaves the old binning
    // complete.
    const int v = find(values, value), m = find(methods, method);
    if (v < 0 || m < 0)
        return E_INVALIDARG;
    Lock lock(sync_->mutex);
    const std::pair<int, int> before = frameSize();
    binValue_ = v;
    binMethod_ = m;
    scaleRectsLocked(before);
    return S_OK;
}

SdkResult SimDevice::binning(const char **value, const char **method)
{
    if (model_->binningValues.empty())
        return E_NOTIMPL;
    if (!value || !method)
        return E_POINTER;
    Lock lock(sync_->mutex);
    *value = model_->binningValues[size_t(binValue_)];
    *method = model_->binningMethods[size_t(binMethod_)];
    return S_OK;
}

// ---- regions, balance, levels, temperature --------------------------------

std::pair<int, int> SimDevice::frameSize() const
{
    const KelvoResolution r = resolution(valueOf(SimParam::ResIndex));
    const auto [bx, by] = binFactors();
    return {int(r.width) / bx, int(r.height) / by};
}

void SimDevice::scaleRectsLocked(std::pair<int, int> before)
{
    // The regions stay over the same part of the picture when the frame size
    // changes; one that shrinks to nothing falls back to the centred default.
    const auto [w, h] = frameSize();
    // Equal sizes need no scaling, and a side of 0 would be a divisor below.
    if (before == std::pair<int, int>(w, h) || before.first <= 0 || before.second <= 0)
        return;
    // Multiplied in 64 bits so that the product cannot overflow. Halving a width of 2560 to 1280
    // moves an edge from 100 to 50.
    auto scale = [](int v, int to, int from) { return int(int64_t(v) * to / from); };
    for (SdkRect &rc : rects_) {
        if (rc.right <= rc.left || rc.bottom <= rc.top)
            continue;
        rc = {scale(rc.left, w, before.first), scale(rc.top, h, before.second),
              scale(rc.right, w, before.first), scale(rc.bottom, h, before.second)};
        if (rc.right <= rc.left || rc.bottom <= rc.top)
            rc = {0, 0, 0, 0};
    }
}

// Mirrors a region for each flip that is on. In a frame 1000 wide with HFlip, 100 to 300 becomes
// 700 to 900; left and right swap roles, so left stays the smaller. An empty region gives an empty
// rectangle.
SpecimenRect SimDevice::frameRect(const SdkRect &d) const
{
    if (d.right <= d.left || d.bottom <= d.top)
        return {};
    const auto [w, h] = frameSize();
    SpecimenRect f{d.left, d.top, d.right, d.bottom};
    if (valueOf(SimParam::HFlip)) {
        f.left = w - d.right;
        f.right = w - d.left;
    }
    if (valueOf(SimParam::VFlip)) {
        f.top = h - d.bottom;
        f.bottom = h - d.top;
    }
    return f;
}

SdkResult SimDevice::putRect(int which, const SdkRect *rect)
{
    if (!rect)
        return E_POINTER;
    Lock lock(sync_->mutex);
    const auto [w, h] = frameSize();
    if (rect->left < 0 || rect->top < 0 || rect->right > w || rect->bottom > h ||
        rect->right <= rect->left || rect->bottom <= rect->top)
        return E_INVALIDARG;
    // Regions are stored as 0 white balance, 1 black balance and 2 auto exposure; the caller must
    // keep which within these.
    rects_[which] = *rect;
    return S_OK;
}

SdkResult SimDevice::getRect(int which, SdkRect *rect)
{
    if (!rect)
        return E_POINTER;
    Lock lock(sync_->mutex);
    // A region not yet set is filled in and stored, so reading it also puts it into force. In a
    // frame of 1280 by 960 it becomes 480, 360, 800, 600.
    SdkRect &stored = rects_[which];
    if (stored.right <= stored.left || stored.bottom <= stored.top) {
        const auto [w, h] = frameSize();
        const int rw = std::min(kRectWidth, w), rh = std::min(kRectHeight, h);
        stored = {(w - rw) / 2, (h - rh) / 2, (w - rw) / 2 + rw, (h - rh) / 2 + rh};
    }
    *rect = stored;
    return S_OK;
}

SdkResult SimDevice::putBlackBalance(const uint16_t *rgb)
{
    if (!model_->blackBalance)
        return E_NOTIMPL;
    if (!rgb)
        return E_POINTER;
    Lock lock(sync_->mutex);
    std::copy_n(rgb, 3, blackBalance_.begin());
    return S_OK;
}

SdkResult SimDevice::getBlackBalance(uint16_t *rgb)
{
    if (!model_->blackBalance)
        return E_NOTIMPL;
    if (!rgb)
        return E_POINTER;
    Lock lock(sync_->mutex);
    std::copy_n(blackBalance_.begin(), 3, rgb);
    return S_OK;
}

// Brings the simulated temperature up to now. Nothing runs in between: the value is worked out
// from the time since the last update, which is why a const method changes it. The caller holds
// the mutex.
void SimDevice::updateTemperatureLocked() const
{
    const uint64_t now = SimClock::instance().nowUs();
    const double dt = double(now - temperatureAtUs_) / 1e6;
    temperatureAtUs_ = now;
    int target = 250 + 4 * valueOf(SimParam::Heat);
    // With a cooling target the sensor follows it, provided that the model has no cooling switch
    // or the switch is on; otherwise it settles at 250 plus 4 for each step of heat.
    if (model_->hasFlag(KELVO_FLAG_TEC_TARGET) &&
        (!model_->hasFlag(KELVO_FLAG_TEC_SWITCH) || valueOf(SimParam::Tec)))
        target = valueOf(SimParam::TecTarget);
    // The sensor follows its target with a time constant of 15 s.
    const double k = 1.0 - std::exp(-dt / 15.0);
    temperature_ = int(std::lround(temperature_ + (target - temperature_) * k));
}

SdkResult SimDevice::putTemperature(int16_t tenths)
{
    if (!model_->hasFlag(KELVO_FLAG_TEC_TARGET))
        return E_NOTIMPL;
    {
        // The time up to now is settled against the old target before the new one is stored. The
        // block ends the lock because put takes the same mutex.
        Lock lock(sync_->mutex);
        updateTemperatureLocked();
    }
    return put(SimParam::TecTarget, tenths);
}

SdkResult SimDevice::getTemperature(int16_t *tenths)
{
    if (!model_->temperatureSensor)
        return E_NOTIMPL;
    if (!tenths)
        return E_POINTER;
    Lock lock(sync_->mutex);
    updateTemperatureLocked();
    *tenths = int16_t(temperature_);
    return S_OK;
}

SdkResult SimDevice::putLevels(const uint16_t *lows, const uint16_t *highs)
{
    if (!lows || !highs)
        return E_POINTER;
    // All four channels are checked before any is stored, so a refused call changes nothing.
    for (int c = 0; c < 4; ++c)
        if (lows[c] >= highs[c] || highs[c] > 255)
            return E_INVALIDARG;
    Lock lock(sync_->mutex);
    std::copy_n(lows, 4, levelLow_.begin());
    std::copy_n(highs, 4, levelHigh_.begin());
    return S_OK;
}

SdkResult SimDevice::getLevels(uint16_t *lows, uint16_t *highs)
{
    if (!lows || !highs)
        return E_POINTER;
    Lock lock(sync_->mutex);
    std::copy_n(levelLow_.begin(), 4, lows);
    std::copy_n(levelHigh_.begin(), 4, highs);
    return S_OK;
}

SdkResult SimDevice::autoLevels()
{
    Lock lock(sync_->mutex);
    if (!haveBins_)
        return E_UNEXPECTED;
    // Levels R, G, B, gray from the histograms red (3), green (2), blue (1), gray (0):
    // the 0.5 % and 99.5 % points, mapped back through the levels in force.
    static const int binOf[4] = {3, 2, 1, 0};
    for (int c = 0; c < 4; ++c) {
        const auto &bins = lastBins_[size_t(binOf[c])];
        uint64_t total = 0;
        for (uint32_t b : bins)
            total += b;
        // A channel without counts keeps its levels; the searches below would otherwise stop at
        // their first bin.
        if (total == 0)
            continue;
        int lo = 0, hi = 255;
        uint64_t sum = 0;
        for (int i = 0; i < 256; ++i) {
            sum += bins[size_t(i)];
            // 0.5 % is one part in 200, tested without division: of 76800 pixels, the sum has to
            // reach 384.
            if (sum * 200 >= total) {
                lo = i;
                break;
            }
        }
        sum = 0;
        for (int i = 255; i >= 0; --i) {
            sum += bins[size_t(i)];
            if (sum * 200 >= total) {
                hi = i;
                break;
            }
        }
        // The histogram shows values already stretched by the present levels, so bins are
        // converted back. With levels 20 and 220, bin 51 becomes 20 + 51 * 200 / 255 = 60 and bin
        // 204 becomes 180.
        const double l0 = levelLow_[size_t(c)], span = levelHigh_[size_t(c)] - l0;
        int newLo = int(std::lround(l0 + lo * span / 255.0));
        int newHi = int(std::lround(l0 + hi * span / 255.0));
        newLo = std::clamp(newLo, 0, 254);
        // Keeps the high level above the low one, as putLevels requires, even when the whole
        // histogram lies in one bin.
        newHi = std::clamp(newHi, newLo + 1, 255);
        levelLow_[size_t(c)] = uint16_t(newLo);
        levelHigh_[size_t(c)] = uint16_t(newHi);
    }
    return S_OK;
}

SdkResult SimDevice::setHistogramCallback(SdkHistogramCallback callback, void *context)
{
    Lock lock(sync_->mutex);
    if (closed_)
        return E_UNEXPECTED;
    histCallback_ = callback;
    histContext_ = context;
    // Once removal returns, the old callback is no longer running and its context may be released,
    // unless the call comes from the device thread.
    if (!callback)
        waitCallbacksLocked(lock);
    return S_OK;
}

// Only records the request; a later live frame measures the region and answers. A new request
// replaces one still waiting, and stop drops it unanswered.
SdkResult SimDevice::awbOnce(SdkWhiteBalanceCallback callback, void *context)
{
    if (model_->hasFlag(KELVO_FLAG_MONO))
        return E_NOTIMPL;
    Lock lock(sync_->mutex);
    if (closed_ || !streaming_)
        return E_UNEXPECTED;
    awbRequest_ = callback;
    awbRequestContext_ = context;
    awbPending_ = true;
    return S_OK;
}

SdkResult SimDevice::abbOnce(SdkBlackBalanceCallback callback, void *context)
{
    if (!model_->blackBalance)
        return E_NOTIMPL;
    Lock lock(sync_->mutex);
    if (closed_ || !streaming_)
        return E_UNEXPECTED;
    abbRequest_ = callback;
    abbRequestContext_ = context;
    // Answered by a later live frame with an event, and with the callback as well if one was
    // given.
    abbPending_ = true;
    return S_OK;
}

SdkResult SimDevice::correctionOnce(bool fpn)
{
    if (!model_->supports(fpn ? SimParam::Fpnc : SimParam::Ffc))
        return E_NOTIMPL;
    Lock lock(sync_->mutex);
    if (closed_ || !streaming_)
        return E_UNEXPECTED;
    Correction &c = fpn ? fpnc_ : ffc_;
    if (c.capturing)
        return SDK_E_BUSY;
    // The following live frames are counted against the armed number; produceLive marks the
    // correction calibrated when it is reached.
    c.capturing = true;
    c.step = 0;
    c.total = c.armed;
    return S_OK;
}

// ---- trigger and IO --------------------------------------------------------

SdkResult SimDevice::trigger(uint16_t count)
{
    if (KELVO_TRIGGER_CAPABILITY(model_->record.flags) == 0)
        return E_NOTIMPL;
    Lock lock(sync_->mutex);
    if (closed_ || !streaming_ || triggerMode() == 0)
        return E_UNEXPECTED;
    // A count of 0 cancels both pending and continuous triggering.
    if (count == 0) {
        triggerPending_ = 0;
        triggerContinuous_ = false;
        return S_OK;
    }
    const bool noBurst = model_->hasFlag(KELVO_FLAG_NO_BURST);
    if (noBurst && count > 1)
        return E_NOTIMPL;
    const bool idle = triggerPending_ == 0 && !triggerContinuous_;
    if (count == KELVO_TRIGGER_CONTINUOUS) {
        triggerContinuous_ = true;
    } else {
        // Requests add up, to at most a million frames.
        triggerPending_ = std::min(triggerPending_ + long(count), 1000000L);
    }
    // After an idle time the first frame comes one interval from now, as after a start. Triggers
    // that join running ones keep the existing pace.
    if (idle)
        nextDueUs_ = std::max(nextDueUs_, SimClock::instance().nowUs() + frameIntervalUs());
    sync_->cv.notify_all();
    return S_OK;
}

SdkResult SimDevice::ioControl(unsigned line, unsigned type, int value, int *out)
{
    static const unsigned setTypes[] = {4,  8,  10, 12, 14, 16, 18, 20,
                                        22, 24, 30, 32, 34, 36, 38, 40};
    if (model_->record.ioLineCount == 0)
        return E_NOTIMPL;
    if (line >= model_->record.ioLineCount)
        return E_INVALIDARG;
    const bool isSet =
        std::find(std::begin(setTypes), std::end(setTypes), type) != std::end(setTypes);
    // Each get type is one below its set type: 3 reads what 4 wrote. Values are stored under the
    // set type, so both use the same key.
    const bool isGet =
        std::find(std::begin(setTypes), std::end(setTypes), type + 1) != std::end(setTypes);
    Lock lock(sync_->mutex);
    if (isSet) {
        if (type == KelvoIoCounterReset)
            io_[{0u, unsigned(KelvoIoCounterValue)}] = 0;
        else
            io_[{type == KelvoIoCounterValue ? 0u : line, type}] = value;
        return S_OK;
    }
    if (isGet) {
        if (!out)
            return E_POINTER;
        const unsigned key = type + 1;
        const auto it =
            io_.find({key == KelvoIoCounterValue || key == KelvoIoTriggerSource ? 0u : line, key});
        *out = it == io_.end() ? 0 : it->second;
        return S_OK;
    }
    return E_NOTIMPL;
}

SdkResult SimDevice::frameRate(unsigned *frames, unsigned *ms, unsigned *total)
{
    if (!frames || !ms || !total)
        return E_POINTER;
    Lock lock(sync_->mutex);
    const uint64_t now = SimClock::instance().nowUs();
    *frames = rateFrames_;
    *ms = unsigned((now - rateSinceUs_) / 1000);
    *total = streamFrames_;
    // Frames and time restart with each call, so the caller gets the rate since it last asked; the
    // total runs on through the stream.
    rateFrames_ = 0;
    rateSinceUs_ = now;
    return S_OK;
}

SdkResult SimDevice::focusMotor(KelvoFocusMotor *motor)
{
    if (!model_->hasFlag(KELVO_FLAG_FOCUS_MOTOR))
        return E_NOTIMPL;
    if (!motor)
        return E_POINTER;
    Lock lock(sync_->mutex);
    *motor = model_->focus;
    // The position comes from the parameter, since the model record holds only the starting one.
    motor->position = valueOf(SimParam::FocusPosition);
    return S_OK;
}

// ---- timing and picture ----------------------------------------------------

double SimDevice::readoutUs() const
{
    const KelvoResolution r = resolution(valueOf(SimParam::ResIndex));
    const double levels = model_->record.maxSpeedLevel + 1.0;
    // Speed level s reads at (s + 1) / levels of the full pixel rate, so level 1 with a maximum
    // level of 3 runs at half. At 100 pixels per microsecond, 1920 by 1080 takes 20736 us.
    double rate = model_->pixelRate * (valueOf(SimParam::Speed) + 1.0) / levels;
    if (model_->hasFlag(KELVO_FLAG_PRECISE_FRAMERATE) && model_->supports(SimParam::Bandwidth))
        rate *= valueOf(SimParam::Bandwidth) / 100.0;
    return double(r.width) * r.height / std::max(rate, 1e-3);
}

int SimDevice::preciseMax() const
{
    const int mn =
        model_->supports(SimParam::PreciseMin) ? model_->range(SimParam::PreciseMin)->def : 10;
    // Rates are in tenths of a frame per second: a readout of 20000 us allows 500, which is 50
    // frames a second. The result never falls below the model's minimum.
    return std::max(mn, int(1e7 / readoutUs()));
}

// Live slots: room for a queue of frames within a memory budget, never fewer
// than four (two lent by the caller, one waiting, one being made).
size_t SimDevice::liveSlots() const
{
    const KelvoResolution r = resolution(valueOf(SimParam::ResIndex));
    // Three bytes a pixel for the 8-bit picture and six more for the 16-bit one. At 4000 by 3000
    // in high depth a frame takes 108 MB, so the budget holds two and the minimum of four applies;
    // 1920 by 1080 at 8 bits ends at the maximum of 16.
    const double bytes = double(r.width) * r.height * (highBitDepth() ? 9.0 : 3.0);
    return std::clamp(size_t(kLiveQueueBytes / std::max(bytes, 1.0)), kMinLiveSlots, kMaxLiveSlots);
}

// The slowest of exposure, readout and the rate limits sets the pace. Exposure 10000 us, readout
// 20000 us and a limit of 30 give 33333 us; a precise rate of 250 would make it 40000 us. The
// result is at least 1, so due times always move on.
uint64_t SimDevice::frameIntervalUs() const
{
    double interval = std::max<double>(valueOf(SimParam::ExpoTime), readoutUs());
    const int limit = valueOf(SimParam::FrameRateLimit);
    if (limit > 0)
        interval = std::max(interval, 1e6 / limit);
    if (model_->hasFlag(KELVO_FLAG_PRECISE_FRAMERATE) && valueOf(SimParam::Precise) > 0)
        interval = std::max(interval, 1e7 / std::min(valueOf(SimParam::Precise), preciseMax()));
    return uint64_t(std::max(1.0, interval));
}

int SimDevice::currentBits() const
{
    const std::vector<int> &f = model_->pixelFormats;
    // With two formats the bit depth switch decides between 8 bits and the second format's depth;
    // otherwise the pixel format itself does, clamped to stay inside the table.
    if (f.size() == 2)
        return valueOf(SimParam::BitDepth) ? kelvoPixelFormatBits[f[1]] : 8;
    if (!f.empty())
        return kelvoPixelFormatBits[std::clamp(valueOf(SimParam::PixelFormat), 0,
                                               KELVO_PIXEL_FORMAT_COUNT - 1)];
    return 8;
}

int SimDevice::formatCode() const
{
    const std::vector<int> &f = model_->pixelFormats;
    if (f.size() == 2)
        return f[valueOf(SimParam::BitDepth) ? 1 : 0];
    return f.empty() ? 0 : valueOf(SimParam::PixelFormat);
}

// Collects what the renderer needs to know about optics and sampling at one instant. The caller
// holds the mutex, and the result is a plain copy that can be used after it is released.
SpecimenGeometry SimDevice::geometryFor(int resolutionIndex, uint64_t atUs) const
{
    SpecimenGeometry g;
    g.sensorWidth = model_->sensorWidth;
    g.sensorHeight = model_->sensorHeight;
    const KelvoResolution r = resolution(resolutionIndex);
    g.resWidth = int(r.width);
    g.resHeight = int(r.height);
    std::tie(g.binX, g.binY) = binFactors();
    g.binSum = !model_->binningMethods.empty() &&
               std::strcmp(model_->binningMethods[size_t(binMethod_)], "Sum") == 0;
    g.skipSampling = model_->supports(SimParam::Mode) && valueOf(SimParam::Mode) == 1;
    g.hflip = valueOf(SimParam::HFlip) != 0;
    g.vflip = valueOf(SimParam::VFlip) != 0;
    g.monoSensor = model_->hasFlag(KELVO_FLAG_MONO);
    g.flatFieldCorrected = ffc_.enabled;
    g.patternCorrected = fpnc_.enabled;
    g.umPerSensorPixel = model_->record.pixelPitchX / model_->magnification;
    // Blur grows with the distance from the focus plane: 0.6 sensor pixels a
    // micrometre; a focus motor step moves the plane 0.1 um, the path lifts the
    // slide, and the specimen's relief puts its parts at different depths.
    const SimMotion &motion = camera_.motion;
    // The walk starts at the path's first point when the camera opens.
    const SimMotion::Point place = motion.at((atUs - std::min(atUs, openedAtUs_)) / 1e6);
    double offFocusUm = place.z;
    if (model_->hasFlag(KELVO_FLAG_FOCUS_MOTOR))
        offFocusUm += (valueOf(SimParam::FocusPosition) - model_->focus.inFocus) * 0.1;
    // Converts micrometres out of focus to output pixels. With a resolution half as wide as the
    // sensor and no binning this is 0.3, so 10 um blur by 3 pixels.
    const double pxPerUm = 0.6 * g.resWidth / g.sensorWidth / g.binX;
    g.defocusPx = offFocusUm * pxPerUm;
    g.reliefPx = motion.depthUm * pxPerUm;
    g.panXUm = place.x;
    g.panYUm = place.y;
    if (model_->supports(SimParam::Sharpening)) {
        const unsigned v = unsigned(valueOf(SimParam::Sharpening));
        g.sharpenStrength = int(v & 0xFFFF);
        g.sharpenRadius = int((v >> 16) & 0xFF);
    }
    g.seed = seed_;
    return g;
}

SpecimenGeometry SimDevice::geometryNow() const
{
    // Takes the mutex itself, so it must not be called where it is already held; code under the
    // mutex uses geometryFor.
    Lock lock(sync_->mutex);
    return geometryFor(valueOf(SimParam::ResIndex), SimClock::instance().nowUs());
}

// Collects brightness, colour and noise settings for the renderer, with neutral values where the
// model lacks a parameter. Like geometryFor it expects the mutex to be held and returns a copy.
SpecimenTone SimDevice::toneNow() const
{
    SpecimenTone t;
    auto has = [&](SimParam p) { return model_->supports(p); };
    t.exposureUs = valueOf(SimParam::ExpoTime);
    t.gain = valueOf(SimParam::ExpoGain) / 100.0;
    // A conversion gain setting of 1 doubles the signal, and a light setting of 60 counts as full
    // light.
    const double conv = has(SimParam::ConvGain) ? 1.0 + valueOf(SimParam::ConvGain) : 1.0;
    t.light = conv * (has(SimParam::Light) ? valueOf(SimParam::Light) / 60.0 : 1.0);
    if (!model_->hasFlag(KELVO_FLAG_MONO)) {
        const double temp = valueOf(SimParam::Temp), tint = valueOf(SimParam::Tint);
        // At 6503 and 1000 the three gains are 1. White balance in produceLive solves these same
        // formulas backwards, so a change of an exponent or a reference value has to be made in
        // both places.
        t.wb = {std::pow(temp / 6503.0, 0.7), std::pow(tint / 1000.0, 0.5),
                std::pow(6503.0 / temp, 0.7)};
    }
    t.bits = currentBits();
    t.highBitDepth = t.bits > 8;
    if (model_->blackBalance)
        t.blackBalance = {blackBalance_[0], blackBalance_[1], blackBalance_[2]};
    if (has(SimParam::BlackLevel))
        t.blackLevel = valueOf(SimParam::BlackLevel);
    t.hue = valueOf(SimParam::Hue);
    t.saturation = valueOf(SimParam::Saturation);
    t.brightness = valueOf(SimParam::Brightness);
    t.contrast = valueOf(SimParam::Contrast);
    t.gamma = valueOf(SimParam::Gamma);
    t.toneMapping = has(SimParam::ToneMapping) ? valueOf(SimParam::ToneMapping) : 0;
    t.monochrome = valueOf(SimParam::Chrome) != 0 || model_->hasFlag(KELVO_FLAG_MONO);
    for (size_t c = 0; c < 4; ++c) {
        t.levelLow[c] = levelLow_[c];
        t.levelHigh[c] = levelHigh_[c];
    }
    double sigma = 0.0;
    if (noise_) {
        // Noise grows with the square root of the gain: gain 400 is a factor of 4 and gives 0.7 *
        // 2 = 1.4, and a denoise setting of 75 halves that to 0.7.
        sigma = 0.7 * std::sqrt(t.gain) / std::sqrt(conv);
        if (has(SimParam::LowNoise) && valueOf(SimParam::LowNoise))
            sigma *= 0.6;
        if (has(SimParam::Denoise))
            sigma *= 1.0 - valueOf(SimParam::Denoise) / 150.0;
    }
    t.noiseSigma = sigma;
    return t;
}

// ---- export ----------------------------------------------------------------

std::vector<ConfigSection> SimDevice::configSections() const
{
    // Six sections are present in each export and are filled by index; the IO section is appended
    // only when a line has been used. The caller holds the mutex.
    std::vector<ConfigSection> s(6);
    s[0].name = "Device";
    s[0].add("Model", model_->record.name);
    s[0].add("Name", camera_.displayName8);
    s[0].add("Id", narrow(camera_.id));
    s[0].add("Flags", (long long)model_->record.flags);
    s[1].name = "Image";
    const KelvoResolution r = resolution(valueOf(SimParam::ResIndex));
    const auto [bx, by] = binFactors();
    s[1].add("ResolutionIndex", valueOf(SimParam::ResIndex));
    s[1].add("Width", r.width);
    s[1].add("Height", r.height);
    s[1].add("FinalWidth", int(r.width) / bx);
    s[1].add("FinalHeight", int(r.height) / by);
    s[1].add("BitDepth", currentBits());
    s[1].add("PixelFormat", simPixelFormatName(formatCode()));
    if (!model_->binningValues.empty()) {
        s[1].add("Binning", model_->binningValues[size_t(binValue_)]);
        s[1].add("BinningMethod", model_->binningMethods[size_t(binMethod_)]);
    }
    s[2].name = "Parameters";
    for (const SimParamRange &p : model_->params) {
        const SimParamInfo &info = simParamInfo(p.param);
        // Read-only and computed values are left out, as put would refuse them.
        if (info.access == SimAccess::ReadWrite || info.access == SimAccess::Packed)
            s[2].add(info.name, valueOf(p.param));
    }
    s[3].name = "Regions";
    static const char *const names[3] = {"WhiteBalance", "BlackBalance", "AutoExposure"};
    for (int i = 0; i < 3; ++i) {
        const SdkRect &rc = rects_[i];
        char text[64];
        std::snprintf(text, sizeof text, "%d,%d,%d,%d", rc.left, rc.top, rc.right, rc.bottom);
        s[3].add(names[i], text);
    }
    s[4].name = "Levels";
    static const char *const channels[4] = {"Red", "Green", "Blue", "Gray"};
    for (int c = 0; c < 4; ++c) {
        s[4].add(std::string(channels[c]) + "Low", levelLow_[size_t(c)]);
        s[4].add(std::string(channels[c]) + "High", levelHigh_[size_t(c)]);
    }
    s[5].name = "BlackBalance";
    s[5].add("Red", blackBalance_[0]);
    s[5].add("Green", blackBalance_[1]);
    s[5].add("Blue", blackBalance_[2]);
    if (!io_.empty()) {
        ConfigSection io;
        io.name = "IoControl";
        for (const auto &[key, value] : io_)
            io.add("Line" + std::to_string(key.first) + "Type" + std::to_string(key.second), value);
        s.push_back(io);
    }
    return s;
}

SdkResult SimDevice::exportConfig(const char *path)
{
    if (!path || !*path)
        return E_INVALIDARG;
    std::vector<ConfigSection> sections;
    {
        Lock lock(sync_->mutex);
        if (closed_)
            return E_UNEXPECTED;
        // Only the copy is made under the mutex. The file is written after its release, so a slow
        // disk does not hold up the device thread.
        sections = configSections();
    }
    return ConfigWriter::write(path, sections);
}
