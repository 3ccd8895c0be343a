// The simulated bus: which cameras are present, which are open, open failures
// still to inject, and the hot-plug callbacks. A camera that unplugs comes back
// after its configured time on the simulated clock; every hot-plug callback
// runs on the bus's own thread.
#pragma once

#include "kelvo.h"
#include "simclock.h"
#include "simconfig.h"

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

class SimBus
{
public:
    static SimBus &instance();
    ~SimBus();

    // Reloads the configuration and fills up to KELVO_MAX_DEVICES records of
    // present cameras; returns their number.
    unsigned enumerate(SdkDeviceRecord *devices);
    // The camera whose id the open text starts with (up to ';'), when it is
    // present, not open and not set to fail; marks it open.
    bool claim(const std::u16string &openText, SimCameraConfig *camera, unsigned *seed,
               bool *noise);
    void release(const std::u16string &id);
    // The camera leaves the bus; it comes back after replugMs (never when < 0).
    void unplug(const std::u16string &id, long replugMs);
    bool present(const std::u16string &id);

    // slot 0: the GigE callback, 1: the other one. A null callback removes it
    // and returns once it no longer runs.
    void setHotPlug(int slot, SdkHotPlugCallback callback, void *context);

    // Stops the bus thread (library unload).
    void shutdown();

private:
    SimBus();
    void reloadLocked();
    void ensureThreadLocked();
    void run();

    std::shared_ptr<SimWaitPoint> sync_; // its mutex guards everything below
    SimConfig config_;
    std::string configText_;
    std::set<std::u16string> open_;
    std::map<std::u16string, int> openFailsLeft_;
    std::map<std::u16string, uint64_t> absentUntil_; // UINT64_MAX: gone for good
    struct PlannedUnplug
    {
        uint64_t atUs;
        long replugMs;
    };
    std::map<std::u16string, PlannedUnplug> planned_;
    struct HotPlug
    {
        SdkHotPlugCallback callback = nullptr;
        void *context = nullptr;
    };
    HotPlug hotPlug_[2];
    int notifyPending_ = 0;
    int inCallback_ = 0;
    std::thread::id busThreadId_;
    bool quit_ = false;
    std::thread thread_;
};
