// The camera library loaded by file name from the program folder and bound as
// the program binds it: DllPrefix, then every entry of the list.
#pragma once

#include "kelvo.h"
#include "kelvosim.h"

#include <QByteArray>
#include <QLibrary>

// Expands one entry list twice, first into typed function pointers and then into the code that
// resolves them, so each entry has both a field and its lookup. The pointers stay null until
// load() fills them, so call through them only after it has returned true.
struct KelvoApi
{
    QLibrary library{QStringLiteral(OSTREL_BIN_DIR "/kelvo")};
    QByteArray prefix;
    // Entries of the list that did not resolve; load() counts them instead of stopping at the
    // first.
    int missing = 0;

#define KELVO_API_FIELD(ret, name, params, args) PFN_kelvo_##name name = nullptr;
#define KELVO_API_PLAIN(ret, name, params, args) PFN_##name name = nullptr;
    KELVO_ENTRIES(KELVO_API_FIELD, KELVO_API_PLAIN)
#undef KELVO_API_FIELD
#undef KELVO_API_PLAIN
    PFN_KelvoSim_SetManualClock setManualClock = nullptr;
    PFN_KelvoSim_AdvanceClock advance = nullptr;
    PFN_KelvoSim_Now now = nullptr;

    bool load()
    {
        if (!library.load())
            return false;
        // Resolved first, under its plain name, because the prefixed names below are built from
        // what it returns.
        auto dllPrefix = reinterpret_cast<PFN_DllPrefix>(library.resolve("DllPrefix"));
        if (!dllPrefix)
            return false;
        prefix = dllPrefix();
// With prefix "ab", an entry Foo is looked up as "ab_Foo"; plain entries go without the prefix.
#define KELVO_API_BIND(ret, name, params, args)                                                    \
    name = reinterpret_cast<PFN_kelvo_##name>(library.resolve(prefix + "_" #name));                \
    missing += name == nullptr;
#define KELVO_API_BIND_PLAIN(ret, name, params, args)                                              \
    name = reinterpret_cast<PFN_##name>(library.resolve(#name));                                   \
    missing += name == nullptr;
        KELVO_ENTRIES(KELVO_API_BIND, KELVO_API_BIND_PLAIN)
#undef KELVO_API_BIND
#undef KELVO_API_BIND_PLAIN
        setManualClock = reinterpret_cast<PFN_KelvoSim_SetManualClock>(library.resolve("KelvoSim_SetManualClock"));
        advance = reinterpret_cast<PFN_KelvoSim_AdvanceClock>(library.resolve("KelvoSim_AdvanceClock"));
        now = reinterpret_cast<PFN_KelvoSim_Now>(library.resolve("KelvoSim_Now"));
        // The three clock functions are outside the list and not counted in missing, so they are
        // tested here.
        return missing == 0 && setManualClock && advance && now;
    }
};
