// The simulated network: which cameras are present and which open, open failures
// still to inject, planned unplugs and replugs, and the list-change callback of
// _Init. A camera that unplugs comes back after its configured time on the
// simulated clock; the list-change event (1) runs on the bus's own thread.
#pragma once

#include "dorvi.h"
#include "netconfig.h"
#include "simclock.h"

#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class NetBus
{
public:
    static NetBus &instance();
    ~NetBus();

    // Reloads the configuration and fills up to capacity records of the present
    // cameras; returns how many it filled.
    int enumerate(NetDeviceRecord *records, int capacity);
    // The configuration of the camera with that id, when it is known.
    bool find(const std::string &id, NetCameraConfig *camera);
    // The camera with that id when it is present, not open and not set to fail;
    // marks it open.
    bool claim(const std::string &id, NetCameraConfig *camera, unsigned *seed, bool *noise);
    // Marks the camera closed and keeps the values it had: a camera keeps its
    // settings between two opens (until the configuration changes).
    void release(const std::string &id, const std::map<int, int> &values);
    // The values the camera had when it was last closed (empty: its defaults).
    std::map<int, int> storedValues(const std::string &id);
    // The camera leaves the network; it comes back after replugMs (never when < 0).
    void unplug(const std::string &id, long replugMs);
    bool present(const std::string &id);
    // True (and counted) while the camera's stream starts are set to fail.
    bool takeStartFailure(const std::string &id);

    // The callback of _Init; null removes it and returns once it no longer runs.
    void setCallback(DorviEventCallback callback, void *context);
    // The callback of _Init, which every open camera reports through too.
    DorviEventCallback callback();
    void shutdown();

private:
    NetBus();
    void reloadLocked();
    void startThreadLocked();
    void run();
    // Applies the planned changes due at now; true when the list changed. Writes
    // the time of the next planned change into next.
    bool advanceLocked(uint64_t now, uint64_t *next);

    // What the network knows of one camera of the configuration.
    struct Camera
    {
        NetCameraConfig config;
        bool open = false;
        int openFailsLeft = 0;
        int startFailsLeft = 0;
        uint64_t absentUntilUs = 0; // UINT64_MAX: gone for good
        uint64_t unplugAtUs = 0;    // 0: none planned
        std::map<int, int> values;  // the settings it keeps while closed
        bool present(uint64_t now) const { return absentUntilUs <= now; }
    };
    Camera *cameraLocked(const std::string &id);

    std::shared_ptr<SimWaitPoint> sync_; // its mutex guards everything below
    std::vector<Camera> cameras_;
    unsigned seed_ = 1;
    bool noise_ = true;
    std::string configText_;
    bool loaded_ = false;
    bool listChanged_ = false;
    DorviEventCallback callback_ = nullptr;
    void *context_ = nullptr;
    bool calling_ = false; // the callback runs on the bus thread
    bool quit_ = false;
    std::thread thread_;
};
