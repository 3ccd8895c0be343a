/*
 * Answers enumerate and claim from a configuration and from state keyed by camera id, under the
 * one mutex of sync_. enumerate rereads the configuration, claim marks a camera open and release
 * frees it again. A thread started on first need carries out planned unplugs, ends absences that
 * have run out and makes the hot-plug calls. sync_ is registered with the simulated clock, so a
 * manual step wakes that thread to look at its deadlines again.
 */
#include "simbus.h"

#include "simmodel.h"

#include <algorithm>
#include <cstring>

SimBus &SimBus::instance()
{
    static SimBus bus;
    return bus;
}

SimBus::SimBus() : sync_(std::make_shared<SimWaitPoint>())
{
    SimClock::instance().registerWaiter(sync_);
    config_ = SimConfig::defaults();
}

SimBus::~SimBus()
{
    shutdown();
}

// quit_ is never cleared, so no bus thread starts after this and a second call finds nothing to
// join. Must not be called from a hot-plug callback, which runs on the thread being joined.
void SimBus::shutdown()
{
    {
        std::lock_guard<std::mutex> lock(sync_->mutex);
        quit_ = true;
        sync_->cv.notify_all();
    }
    if (thread_.joinable())
        thread_.join();
}

void SimBus::reloadLocked()
{
    std::string text;
    // A missing file gets a marker text of its own, so its disappearance counts as a change, while
    // a file that stays missing does not reset the state each time.
    if (!SimConfig::readFile(SimConfig::configPath(), &text))
        text = "\x01 no file";
    if (text == configText_)
        return;
    // A different configuration starts a fresh bus: faults count again.
    configText_ = text;
    config_ = text == "\x01 no file" ? SimConfig::defaults() : SimConfig::parse(text);
    // open_ is kept: a camera claimed under the old configuration stays open until release.
    openFailsLeft_.clear();
    absentUntil_.clear();
    planned_.clear();
    const uint64_t now = SimClock::instance().nowUs();
    for (const SimCameraConfig &c : config_.cameras) {
        openFailsLeft_[c.id] = c.faults.openFails;
        if (c.faults.unplugAfterMs > 0)
            planned_[c.id] = {now + uint64_t(c.faults.unplugAfterMs) * 1000,
                              c.faults.replugAfterMs};
    }
    if (!planned_.empty())
        ensureThreadLocked();
    // The thread may be asleep until a deadline of the old plan; the notify makes it work out the
    // next one.
    sync_->cv.notify_all();
}

unsigned SimBus::enumerate(SdkDeviceRecord *devices)
{
    std::lock_guard<std::mutex> lock(sync_->mutex);
    reloadLocked();
    unsigned n = 0;
    const uint64_t now = SimClock::instance().nowUs();
    for (const SimCameraConfig &c : config_.cameras) {
        const auto gone = absentUntil_.find(c.id);
        // An absence that has run out counts as over even before the bus thread erases its entry.
        if (gone != absentUntil_.end() && gone->second > now)
            continue;
        if (n >= KELVO_MAX_DEVICES)
            break;
        if (devices) {
            SdkDeviceRecord &r = devices[n];
            std::memset(&r, 0, sizeof r);
            std::copy_n(c.displayName.begin(),
                        std::min<size_t>(c.displayName.size(), KELVO_DEVICE_TEXT - 1),
                        r.displayName);
            std::copy_n(c.id.begin(), std::min<size_t>(c.id.size(), KELVO_DEVICE_TEXT - 1), r.id);
            r.model = &c.model->record;
        }
        ++n;
    }
    return n;
}

bool SimBus::claim(const std::u16string &openText, SimCameraConfig *camera, unsigned *seed,
                   bool *noise)
{
    std::lock_guard<std::mutex> lock(sync_->mutex);
    if (config_.cameras.empty() || configText_.empty())
        reloadLocked();
    const std::u16string id = openText.substr(0, openText.find(u';'));
    for (const SimCameraConfig &c : config_.cameras) {
        if (c.id != id)
            continue;
        const auto gone = absentUntil_.find(id);
        if (gone != absentUntil_.end() && gone->second > SimClock::instance().nowUs())
            return false;
        if (open_.count(id))
            return false;
        int &fails = openFailsLeft_[id];
        // A positive count drops by one per refused claim, so 2 refuses twice and lets the third
        // through; a negative count never runs down and refuses each time.
        if (fails != 0) {
            if (fails > 0)
                --fails;
            return false;
        }
        open_.insert(id);
        *camera = c;
        *seed = config_.seed;
        *noise = config_.noise;
        return true;
    }
    return false;
}

void SimBus::release(const std::u16string &id)
{
    std::lock_guard<std::mutex> lock(sync_->mutex);
    open_.erase(id);
}

bool SimBus::present(const std::u16string &id)
{
    std::lock_guard<std::mutex> lock(sync_->mutex);
    const auto gone = absentUntil_.find(id);
    return gone == absentUntil_.end() || gone->second <= SimClock::instance().nowUs();
}

void SimBus::unplug(const std::u16string &id, long replugMs)
{
    std::lock_guard<std::mutex> lock(sync_->mutex);
    // The camera stays in open_ while it is away, so it can be claimed again only after release.
    absentUntil_[id] =
        replugMs < 0 ? UINT64_MAX : SimClock::instance().nowUs() + uint64_t(replugMs) * 1000;
    ++notifyPending_;
    ensureThreadLocked();
    sync_->cv.notify_all();
}

void SimBus::setHotPlug(int slot, SdkHotPlugCallback callback, void *context)
{
    std::unique_lock<std::mutex> lock(sync_->mutex);
    hotPlug_[slot] = {callback, context};
    // Putting in another callback does not wait, so the old one may still be running on return.
    if (callback) {
        ensureThreadLocked();
        return;
    }
    // Wait for a running callback unless this is the bus thread itself.
    if (std::this_thread::get_id() != busThreadId_)
        sync_->cv.wait(lock, [this] { return inCallback_ == 0; });
}

void SimBus::ensureThreadLocked()
{
    if (!thread_.joinable() && !quit_) {
        // The new thread blocks on the mutex held here, so busThreadId_ is set before it can make
        // a callback.
        thread_ = std::thread([this] { run(); });
        busThreadId_ = thread_.get_id();
    }
}

void SimBus::run()
{
    std::unique_lock<std::mutex> lock(sync_->mutex);
    while (!quit_) {
        const uint64_t now = SimClock::instance().nowUs();
        uint64_t next = UINT64_MAX;
        for (auto it = planned_.begin(); it != planned_.end();) {
            if (it->second.atUs <= now) {
                // The absence counts from now, not from the planned time: due at 2000000, seen at
                // 3000000 with a replug time of 500 ms, the camera returns at 3500000.
                absentUntil_[it->first] = it->second.replugMs < 0
                                              ? UINT64_MAX
                                              : now + uint64_t(it->second.replugMs) * 1000;
                ++notifyPending_;
                it = planned_.erase(it);
            } else {
                next = std::min(next, it->second.atUs);
                ++it;
            }
        }
        for (auto it = absentUntil_.begin(); it != absentUntil_.end();) {
            if (it->second <= now) {
                it = absentUntil_.erase(it); // back on the bus
                ++notifyPending_;
            } else {
                next = std::min(next, it->second);
                ++it;
            }
        }
        if (notifyPending_ > 0) {
            // Changes gathered up to here merge into one notification. The callbacks are copied
            // because setHotPlug may replace them while the lock is open.
            notifyPending_ = 0;
            HotPlug calls[2] = {hotPlug_[0], hotPlug_[1]};
            // The second registration gets its own call only when it differs.
            if (calls[1].callback == calls[0].callback && calls[1].context == calls[0].context)
                calls[1] = {};
            ++inCallback_;
            lock.unlock();
            for (const HotPlug &h : calls)
                if (h.callback)
                    h.callback(h.context);
            lock.lock();
            --inCallback_;
            sync_->cv.notify_all();
            // State and clock may have moved while the lock was open, so go through the deadlines
            // again before sleeping.
            continue;
        }
        SimClock::instance().waitUntil(lock, *sync_, next);
    }
}
