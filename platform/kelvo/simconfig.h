// The library's configuration: which simulated cameras appear and which faults
// they inject. Read from the file named by the environment variable
// KELVO_CONFIG, else from "kelvo.ini" beside the library; without a file the
// three default models appear. Lines the parser does not understand are
// skipped, values out of range are clamped. Only a regular file of at most
// kMaxConfigBytes is read (a device, a pipe or a huge file would never end or
// fill the memory): anything else gives the defaults and one message on stderr.
//
//   [library]
//   models = KV-C2600, KV-M400C     ; cameras in list order (a name may repeat)
//   seed = 1                        ; specimen and noise seed
//   noise = 1                       ; 0: noise-free frames
//   [KV-M400C]                      ; faults of the camera of that display name
//   open_fails = 1                  ; so many opens fail (-1: every open)
//   error_after_frames = 120        ; device error (event 128) after N live frames
//   unplug_after_frames = 60        ; the camera vanishes after N live frames ...
//   unplug_after_ms = 5000          ; ... or this long after the library first lists it ...
//   replug_after_ms = 3000          ; ... and comes back after this time (-1: never)
//   path = 0 0, 400 0, 400 300 -10  ; the window's centre walks this closed path (um on
//                                   ; the slide; a third value, -200..200, lifts the
//                                   ; slide, so the focus changes along the path) ...
//   speed = 60                      ; ... at this many um per second from the camera's
//                                   ; open (0: it stays)
//   depth = 8                       ; the specimen's relief in um (0..100): its parts lie
//                                   ; at different depths and blur differently
#pragma once

#include <string>
#include <vector>

struct SimModel;

struct SimFaults
{
    int openFails = 0;
    long errorAfterFrames = 0;  // 0: never
    long unplugAfterFrames = 0; // 0: never
    long unplugAfterMs = 0;     // 0: never
    long replugAfterMs = 2000;  // <0: never comes back
};

// Where the simulated slide is: the window's centre on it and its height, from
// a closed path walked at a constant speed, and the specimen's relief.
struct SimMotion
{
    struct Point
    {
        double x = 0, y = 0, z = 0; // um
    };
    // Beyond these the picture is one even blur whatever the value (0.6 sensor
    // pixels of blur a micrometre): a lift and a relief are clamped to them.
    static constexpr double kMaxLiftUm = 200;
    static constexpr double kMaxDepthUm = 100;

    std::vector<Point> path;
    double speedUmPerS = 0;
    double depthUm = 0;

    // The point on the path after that many seconds (the start without a path
    // or speed); the path closes back to its first point.
    Point at(double seconds) const;
};

struct SimCameraConfig
{
    const SimModel *model = nullptr;
    std::u16string displayName;
    std::u16string id;
    std::string displayName8;
    SimFaults faults;
    SimMotion motion;
};

struct SimConfig
{
    std::vector<SimCameraConfig> cameras;
    unsigned seed = 1;
    bool noise = true;

    // Parses a configuration text; unknown models and keys are ignored.
    static SimConfig parse(const std::string &text);
    static SimConfig defaults();
    // The file named by KELVO_CONFIG, else kelvo.ini beside the library, else defaults.
    static SimConfig load();
    static std::string configPath();
    // The text of a configuration file: false when there is none, or when it is not
    // a regular file or larger than kMaxConfigBytes (nothing is read then).
    static bool readFile(const std::string &path, std::string *text);
    static constexpr size_t kMaxConfigBytes = 1 << 20;
};
