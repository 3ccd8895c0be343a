// The library's configuration: which simulated network cameras appear, where
// their pictures come from and which faults they inject. Read from the file named
// by the environment variable DORVI_CONFIG, else from "dorvi.ini" beside the
// library; without a file the two default cameras appear. Lines the parser does
// not understand are skipped, values out of range are clamped.
//
//   [library]
//   cameras = NC-210, NC-520, NC-130, NC-110 ; models in list order (names may repeat)
//   seed = 1                       ; specimen and noise seed
//   noise = 1                      ; 0: noise-free frames
//   [NC-210]                       ; the camera of that display name ("NC-210 #2")
//   source = /data/clip.mp4        ; frames from a video file (looped) or a stream
//                                  ; URL (rtsp://, http://) instead of the specimen
//   open_fails = 1                 ; so many opens fail (-1: every open)
//   start_fails = 1                ; so many stream starts fail
//   error_after_frames = 120       ; device error (event 128) after N frames
//   unplug_after_frames = 60       ; the camera vanishes after N frames ...
//   unplug_after_ms = 5000         ; ... or this long after it is first listed ...
//   replug_after_ms = 3000         ; ... and comes back after this time (-1: never)
//   fps = 30                       ; frames per second (at most the model's)
#pragma once

#include "simconfig.h"

#include <string>
#include <vector>

struct NetModel;

// The camera library's simulated faults, and a stream start that fails.
struct NetFaults : SimFaults
{
    int startFails = 0;
};

struct NetCameraConfig
{
    const NetModel *model = nullptr;
    std::string name;   // display name, unique
    std::string id;     // device id, unique
    std::string source; // empty: the specimen
    int fps = 0;        // 0: the model's
    NetFaults faults;
};

struct NetConfig
{
    std::vector<NetCameraConfig> cameras;
    unsigned seed = 1;
    bool noise = true;

    static NetConfig defaults();
    // Parses a configuration text; unknown models and keys are ignored.
    static NetConfig parse(const std::string &text);
    // The text of the file named by DORVI_CONFIG, else of dorvi.ini beside the
    // library; empty when there is none, or when it is not a regular file of at
    // most 1 MiB.
    static std::string readText();
    static std::string path();
};
