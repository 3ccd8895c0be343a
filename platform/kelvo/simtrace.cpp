#include "simtrace.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace {

struct TraceFile
{
    std::mutex mutex; // guards the file and its path; lines never interleave
    std::string path;
    FILE *file = nullptr;

    ~TraceFile()
    {
        if (file)
            std::fclose(file);
    }
};

TraceFile &traceFile()
{
    static TraceFile t;
    return t;
}

} // namespace

bool KelvoTrace::enabled()
{
    const char *path = std::getenv("KELVO_TRACE");
    return path && *path;
}

void KelvoTrace::write(const std::string &line)
{
    const char *env = std::getenv("KELVO_TRACE");
    if (!env || !*env)
        return;
    TraceFile &t = traceFile();
    std::lock_guard<std::mutex> lock(t.mutex);
    if (t.path != env) {
        if (t.file)
            std::fclose(t.file);
        t.path = env;
        // A file that cannot be opened logs nothing until the variable changes.
        t.file = std::fopen(env, "a");
    }
    if (!t.file)
        return;
    std::fputs(line.c_str(), t.file);
    std::fputc('\n', t.file);
    std::fflush(t.file);
}
