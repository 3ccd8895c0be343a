/*
 * Keeps the configured cameras and their state behind one mutex, which callers' threads and a
 * single bus thread share. The public methods lock it and then use the Locked helpers, which
 * expect it held. The configuration is read on the first lookup and again on each enumeration. The
 * bus thread starts only once an unplug is planned or made, or a callback is set; it sleeps until
 * the next planned change and reports list changes with the mutex released, so a callback may call
 * back into the bus.
 */
#include "netbus.h"

#include "netmodel.h"

#include <algorithm>
#include <cstring>

namespace {

// Copies a text into a record field, always zero-terminated.
void copyText(char *field, size_t capacity, const std::string &text)
{
    // A longer text is cut by bytes: with a capacity of 8, ten bytes keep their first 7 and the
    // zero goes to index 7. A capacity of 0 would wrap round, so it must be at least 1.
    const size_t n = std::min(text.size(), capacity - 1);
    std::memcpy(field, text.data(), n);
    field[n] = 0;
}

// Simulated microseconds: 250 ms after 1000000 is 1250000. A negative delay gives UINT64_MAX, a
// time that is never planned for, so the camera stays away.
uint64_t afterMs(uint64_t now, long ms)
{
    return ms < 0 ? UINT64_MAX : now + uint64_t(ms) * 1000;
}

} // namespace

NetBus &NetBus::instance()
{
    static NetBus bus;
    return bus;
}

NetBus::NetBus() : sync_(std::make_shared<SimWaitPoint>())
{
    SimClock::instance().registerWaiter(sync_);
}

NetBus::~NetBus()
{
    shutdown();
    SimClock::instance().unregisterWaiter(sync_);
}

void NetBus::shutdown()
{
    {
        std::lock_guard<std::mutex> lock(sync_->mutex);
        quit_ = true;
        sync_->cv.notify_all();
    }
    // Joined without the mutex, which run() needs to see quit_ and leave. On the bus thread itself
    // a join would wait for its own end.
    if (thread_.joinable() && std::this_thread::get_id() != thread_.get_id())
        thread_.join();
}

// A configuration read again unchanged keeps the network as it is; another one
// is another network, whose faults count from the start.
void NetBus::reloadLocked()
{
    const std::string text = NetConfig::readText();
    // loaded_ matters on the first read: configText_ starts empty, so an empty configuration would
    // otherwise count as unchanged and the defaults would never be loaded.
    if (loaded_ && text == configText_)
        return;
    loaded_ = true;
    configText_ = text;
    const NetConfig config = text.empty() ? NetConfig::defaults() : NetConfig::parse(text);
    seed_ = config.seed;
    noise_ = config.noise;
    const uint64_t now = SimClock::instance().nowUs();
    cameras_.clear();
    for (const NetCameraConfig &c : config.cameras) {
        Camera cam;
        cam.config = c;
        cam.openFailsLeft = c.faults.openFails;
        cam.startFailsLeft = c.faults.startFails;
        if (c.faults.unplugAfterMs > 0)
            cam.unplugAtUs = now + uint64_t(c.faults.unplugAfterMs) * 1000;
        cameras_.push_back(cam);
        if (cam.unplugAtUs)
            startThreadLocked();
    }
    sync_->cv.notify_all();
}

// The pointer goes into cameras_, which a reload clears, so it is good only while the caller holds
// the mutex.
NetBus::Camera *NetBus::cameraLocked(const std::string &id)
{
    if (!loaded_)
        reloadLocked();
    for (Camera &c : cameras_)
        if (c.config.id == id)
            return &c;
    return nullptr;
}

int NetBus::enumerate(NetDeviceRecord *records, int capacity)
{
    std::lock_guard<std::mutex> lock(sync_->mutex);
    reloadLocked();
    const uint64_t now = SimClock::instance().nowUs();
    int n = 0;
    for (size_t i = 0; i < cameras_.size() && n < capacity; ++i) {
        const Camera &c = cameras_[i];
        if (!c.present(now))
            continue;
        if (records) {
            NetDeviceRecord &r = records[n];
            std::memset(&r, 0, sizeof r);
            copyText(r.id, sizeof r.id, c.config.id);
            copyText(r.name, sizeof r.name, c.config.name);
            copyText(r.model, sizeof r.model, c.config.model->name);
            // Numbered by place in the configuration, not in the result: the camera at index 2
            // ends in 23 even when an earlier one is absent.
            copyText(r.address, sizeof r.address, "192.168.1." + std::to_string(21 + i));
            c.config.model->describe(r);
        }
        ++n;
    }
    return n;
}

bool NetBus::find(const std::string &id, NetCameraConfig *camera)
{
    std::lock_guard<std::mutex> lock(sync_->mutex);
    const Camera *c = cameraLocked(id);
    if (c)
        *camera = c->config;
    return c != nullptr;
}

// Check and mark happen under one lock, so two threads cannot both get the camera. An absent or
// already open camera is refused before the failure count is touched; with openFails 2, two claims
// of a free camera fail and the third succeeds.
bool NetBus::claim(const std::string &id, NetCameraConfig *camera, unsigned *seed, bool *noise)
{
    std::lock_guard<std::mutex> lock(sync_->mutex);
    Camera *c = cameraLocked(id);
    if (!c || c->open || !c->present(SimClock::instance().nowUs()))
        return false;
    if (c->openFailsLeft != 0) {
        if (c->openFailsLeft > 0) // -1 fails every time
            --c->openFailsLeft;
        return false;
    }
    c->open = true;
    *camera = c->config;
    *seed = seed_;
    *noise = noise_;
    return true;
}

void NetBus::release(const std::string &id, const std::map<int, int> &values)
{
    std::lock_guard<std::mutex> lock(sync_->mutex);
    if (Camera *c = cameraLocked(id)) {
        c->open = false;
        c->values = values;
    }
}

std::map<int, int> NetBus::storedValues(const std::string &id)
{
    std::lock_guard<std::mutex> lock(sync_->mutex);
    const Camera *c = cameraLocked(id);
    return c ? c->values : std::map<int, int>();
}

bool NetBus::present(const std::string &id)
{
    std::lock_guard<std::mutex> lock(sync_->mutex);
    const Camera *c = cameraLocked(id);
    return c && c->present(SimClock::instance().nowUs());
}

bool NetBus::takeStartFailure(const std::string &id)
{
    std::lock_guard<std::mutex> lock(sync_->mutex);
    Camera *c = cameraLocked(id);
    if (!c || c->startFailsLeft <= 0)
        return false;
    --c->startFailsLeft;
    return true;
}

void NetBus::unplug(const std::string &id, long replugMs)
{
    std::lock_guard<std::mutex> lock(sync_->mutex);
    Camera *c = cameraLocked(id);
    if (!c)
        return;
    c->absentUntilUs = afterMs(SimClock::instance().nowUs(), replugMs);
    // Drops a planned unplug, which would otherwise overwrite the return time just set.
    c->unplugAtUs = 0;
    listChanged_ = true;
    startThreadLocked();
    sync_->cv.notify_all();
}

// Removal waits on calling_, and the wait gives up the mutex so that run() can finish its call.
// From inside the callback it must not wait, as that call could never return.
void NetBus::setCallback(DorviEventCallback callback, void *context)
{
    std::unique_lock<std::mutex> lock(sync_->mutex);
    callback_ = callback;
    context_ = context;
    if (callback) {
        // The first look round the network: the list is known a moment later.
        listChanged_ = true;
        startThreadLocked();
        sync_->cv.notify_all();
    } else if (!thread_.joinable() || std::this_thread::get_id() != thread_.get_id())
        sync_->cv.wait(lock, [this] { return !calling_; }); // the last call has returned
}

DorviEventCallback NetBus::callback()
{
    std::lock_guard<std::mutex> lock(sync_->mutex);
    return callback_;
}

void NetBus::startThreadLocked()
{
    if (!thread_.joinable() && !quit_)
        thread_ = std::thread([this] { run(); });
}

bool NetBus::advanceLocked(uint64_t now, uint64_t *next)
{
    bool changed = false;
    *next = UINT64_MAX;
    for (Camera &c : cameras_) {
        // One step per camera and call: with an unplug due at 5000000 and a replug after 2000 ms,
        // a call at 5000000 sets the return to 7000000, and a call from then on clears it.
        if (c.unplugAtUs && c.unplugAtUs <= now) {
            c.absentUntilUs = afterMs(now, c.config.faults.replugAfterMs);
            c.unplugAtUs = 0;
            changed = true;
        } else if (c.absentUntilUs && c.absentUntilUs <= now) {
            c.absentUntilUs = 0; // back on the network
            changed = true;
        }
        for (uint64_t t : {c.unplugAtUs, c.absentUntilUs})
            if (t && t != UINT64_MAX)
                *next = std::min(*next, t);
    }
    return changed;
}

// The bus thread: planned unplugs and replugs at their time, and one list-change
// event for each round in which the list changed.
void NetBus::run()
{
    std::unique_lock<std::mutex> lock(sync_->mutex);
    while (!quit_) {
        uint64_t next = UINT64_MAX;
        // advanceLocked stands first so that it runs, and sets next, even when a change is already
        // pending.
        listChanged_ = advanceLocked(SimClock::instance().nowUs(), &next) || listChanged_;
        if (listChanged_ && callback_) {
            // Cleared before the mutex is released, so a change made during the callback sets it
            // again and gets an event of its own.
            listChanged_ = false;
            const DorviEventCallback callback = callback_;
            void *const context = context_;
            calling_ = true;
            lock.unlock();
            callback(DorviEventListChanged, 0, context);
            lock.lock();
            calling_ = false;
            sync_->cv.notify_all();
            // State may have changed while the mutex was free, so next is worked out again before
            // sleeping.
            continue;
        }
        // With no callback set the change is forgotten; setCallback raises the flag itself for a
        // new one.
        listChanged_ = false;
        SimClock::instance().waitUntil(lock, *sync_, next);
    }
}
