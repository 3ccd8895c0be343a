// The call log of the simulated library: with the environment variable KELVO_TRACE
// naming a file, every entry call appends one line to it (kelvotrace.h gives the
// form), written through at once so that a user or a test reads it while the
// program runs. The variable is read at each call, so a log can start, stop or move
// while the library is loaded.
#pragma once

#include <string>

class KelvoTrace
{
public:
    static bool enabled();
    static void write(const std::string &line);
};
