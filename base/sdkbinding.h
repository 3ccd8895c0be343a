#pragma once

#include "auxdrive.h"
#include "dorvi.h"
#include "kelvo_entries.h"

#include <QLibrary>
#include <QString>

#include <memory>

// The loaded run-time libraries and every entry point the program resolves in
// them, filled once at start-up by bindSdkLibraries and read-only afterwards.
// Prefixed entries are named after their library and suffix (dorvi_Open is the
// network library's prefix + "_Open", kelvo_Open the camera library's); plain
// exports keep their own names. An entry that a loaded library lacks stays null.
// The camera library's entries come from its one list, KELVO_ENTRIES.
struct SdkBinding
{
    std::unique_ptr<QLibrary> cameraLibrary;
    std::unique_ptr<QLibrary> networkLibrary;
    // Null when the accessory library is absent; test it before any xy_ entry.
    std::unique_ptr<QLibrary> accessoryLibrary;

#define SDK_BINDING_DORVI_FIELD(suffix) PFN_dorvi_##suffix dorvi_##suffix = nullptr;
#define SDK_BINDING_PLAIN_FIELD(name) PFN_##name name = nullptr;
    DORVI_PREFIXED_ENTRIES(SDK_BINDING_DORVI_FIELD)
    DORVI_PLAIN_ENTRIES(SDK_BINDING_PLAIN_FIELD)

#define SDK_BINDING_KELVO_FIELD(ret, suffix, params, args)                                         \
    PFN_kelvo_##suffix kelvo_##suffix = nullptr;
#define SDK_BINDING_KELVO_PLAIN(ret, name, params, args) PFN_##name name = nullptr;
    KELVO_ENTRIES(SDK_BINDING_KELVO_FIELD, SDK_BINDING_KELVO_PLAIN)

    PFN_xy_Open xy_Open = nullptr;
    PFN_xy_Close xy_Close = nullptr;
    PFN_xy_DetectPortNum xy_DetectPortNum = nullptr;
    PFN_xy_FwVersion xy_FwVersion = nullptr;
    PFN_xy_Reset xy_Reset = nullptr;
    PFN_xy_Reboot xy_Reboot = nullptr;
    PFN_xy_GoToHomePoint xy_GoToHomePoint = nullptr;
    PFN_xy_Stop xy_Stop = nullptr;
    PFN_xy_Set xy_Set = nullptr;
    PFN_xy_Get xy_Get = nullptr;
    PFN_xy_Range xy_Range = nullptr;
};

// The record main() filled (set before any library is tried).
extern SdkBinding *sdkBinding;

// The file stem of the accessory library.
extern const char *const accessoryLibName;
