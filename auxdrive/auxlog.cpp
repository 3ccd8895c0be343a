/*
 * Finds a log file beside the library, writes a header about the host and then appends
 * time-stamped lines. LogInit resolves the library's own path, logFileForModule picks an existing
 * file, and LogOpen empties it, publishes the stream and prints the header through the same
 * LogPrint as later events. The shared state is one atomic stream pointer; while it is null, the
 * print calls return at once. The small builders of header text take plain values and return an
 * empty string when there is nothing worth printing.
 */
#include "auxdrive/auxlog.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <dlfcn.h>
#include <fstream>
#include <limits.h>
#include <set>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <unistd.h>
#include <utility>

namespace auxdrive {

namespace {

// Null means logging is off. LogOpen and logCloseForTests swap the pointer atomically, so each old
// stream is closed by exactly one caller.
std::atomic<FILE *> g_log{nullptr};

constexpr int kTextSize = 2048;

bool fileExists(const std::string &path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string baseName(const std::string &path)
{
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// First line of a small text file without its line end; false when unreadable.
bool readFirstLine(const std::string &path, std::string *out, size_t maxBytes = 256)
{
    std::ifstream in(path);
    if (!in)
        return false;
    std::string line;
    // An empty file counts as readable and yields an empty string; only a failed open gives false.
    std::getline(in, line);
    if (line.size() > maxBytes)
        line.resize(maxBytes);
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n' || line.back() == ' '))
        line.pop_back();
    *out = line;
    return true;
}

std::string cpuName()
{
    std::ifstream in("/proc/cpuinfo");
    std::string line;
    while (std::getline(in, line)) {
        if (line.compare(0, 10, "model name") != 0)
            continue;
        size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        size_t start = line.find_first_not_of(" \t", colon + 1);
        return start == std::string::npos ? std::string() : line.substr(start);
    }
    return std::string();
}

// Distinct (package, core) pairs of the CPU topology; 0 when it is not readable.
unsigned coreCount()
{
    // Threads of one core share both ids, so the set merges them: 8 logical CPUs with two threads
    // per core leave 4 entries. The package is part of the key because core ids can repeat in
    // another package.
    std::set<std::pair<std::string, std::string>> cores;
    const std::string root = "/sys/devices/system/cpu/";
    DIR *dir = opendir(root.c_str());
    if (!dir)
        return 0;
    while (struct dirent *e = readdir(dir)) {
        const char *name = e->d_name;
        // The digit test passes over neighbours such as "cpufreq" and "cpuidle".
        if (strncmp(name, "cpu", 3) != 0 || name[3] < '0' || name[3] > '9')
            continue;
        std::string base = root + name + "/topology/";
        std::string package, core;
        if (readFirstLine(base + "core_id", &core)) {
            // An unreadable package id leaves an empty string, and the core is still counted.
            readFirstLine(base + "physical_package_id", &package);
            cores.insert({package, core});
        }
    }
    closedir(dir);
    return unsigned(cores.size());
}

const char *archName()
{
#if defined(__x86_64__)
    return "x64";
#elif defined(__i386__)
    return "x86";
#elif defined(__aarch64__)
    return "arm64";
#elif defined(__arm__)
    return "arm";
#else
    return "unknown";
#endif
}

} // namespace

bool LogIsOpen()
{
    return g_log.load() != nullptr;
}

void LogWriteLine(const char *text)
{
    FILE *f = g_log.load();
    if (!f)
        return;
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    struct tm tmv;
    localtime_r(&ts.tv_sec, &tmv);
    unsigned tid = unsigned(::syscall(SYS_gettid));
    // One formatted write per line: the stream's own lock keeps the line whole.
    fprintf(f, "[%02d%02dT%02d:%02d:%02d.%03d][%u]%s\n", tmv.tm_mon + 1, tmv.tm_mday, tmv.tm_hour,
            tmv.tm_min, tmv.tm_sec, int(ts.tv_nsec / 1000000), tid, text);
    // Flushing each line keeps the last events in the file if the process crashes.
    fflush(f);
}

void LogPrint(const char *format, ...)
{
    // Checked before formatting, so a call costs almost nothing while no log is open.
    if (!g_log.load())
        return;
    char text[kTextSize];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    LogWriteLine(text);
}

// For "/opt/lib/libx.so" this tries "/opt/lib/libx.log", then "/opt/lib/libx.log.txt". Only the
// last extension is replaced, so "libx.so.1" leads to "libx.so.log". No file is created here: a
// missing one means no logging.
std::string logFileForModule(const std::string &modulePath)
{
    // The dot must belong to the file name: a dot in a folder name would put
    // the log outside the library's folder.
    size_t slash = modulePath.find_last_of('/');
    size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    size_t dot = modulePath.find_last_of('.');
    if (dot == std::string::npos || dot < nameStart)
        return std::string();
    std::string log = modulePath.substr(0, dot + 1) + "log";
    if (fileExists(log))
        return log;
    log += ".txt";
    return fileExists(log) ? log : std::string();
}

std::string exeLineFor(const std::string &exePath)
{
    std::string name = baseName(exePath);
    // The unsigned type matters: with a signed char, bytes of 128 and above would be negative and
    // pass the test.
    for (unsigned char c : name)
        if (c >= 128)
            return std::string();
    return name;
}

// Whole GiB amounts print as G and all others as M, rounded down: 16777216 KiB gives "mem: 16G",
// 16303428 KiB gives "mem: 15921M".
std::string memoryLineFor(uint64_t kib)
{
    constexpr uint64_t gib = uint64_t(1) << 20; // in KiB
    char text[64];
    if (kib >= gib && kib % gib == 0)
        snprintf(text, sizeof text, "mem: %lluG", (unsigned long long)(kib >> 20));
    else
        snprintf(text, sizeof text, "mem: %lluM", (unsigned long long)(kib >> 10));
    return text;
}

// A null vendor drops the vendor together with its space. The family is added only when the text
// so far does not contain it, which avoids repeating a name already in the product.
std::string computerTextFor(const std::string *vendor, const std::string &product,
                            const std::string &family)
{
    if (product.empty())
        return std::string();
    std::string text;
    if (vendor)
        text = *vendor + " ";
    text += product;
    if (!family.empty() && text.find(family) == std::string::npos)
        text += ", " + family;
    return text;
}

void LogSystemInfo()
{
    std::string vendor, product, family;
    bool haveVendor = readFirstLine("/sys/class/dmi/id/sys_vendor", &vendor);
    readFirstLine("/sys/class/dmi/id/product_name", &product);
    readFirstLine("/sys/class/dmi/id/product_family", &family);
    std::string computer = computerTextFor(haveVendor ? &vendor : nullptr, product, family);
    if (!computer.empty())
        LogPrint("computer: %s", computer.c_str());
    std::string cpu = cpuName();
    if (!cpu.empty())
        LogPrint("cpu: %s", cpu.c_str());
    long threads = sysconf(_SC_NPROCESSORS_CONF);
    // sysconf returns -1 on failure, which is printed as 0 threads.
    LogPrint("cpu: cores = %u, threads = %u", coreCount(), unsigned(threads > 0 ? threads : 0));
    struct sysinfo si;
    // totalram counts units of mem_unit bytes. The cast comes first so that the product is 64 bits
    // wide even where totalram is narrower.
    if (sysinfo(&si) == 0)
        LogPrint("%s", memoryLineFor(uint64_t(si.totalram) * si.mem_unit / 1024).c_str());
    struct utsname un;
    unsigned major = 0, minor = 0, build = 0;
    // Two numbers are enough: a release such as "6.8-rc1" still prints, with build left at 0.
    if (uname(&un) == 0 && sscanf(un.release, "%u.%u.%u", &major, &minor, &build) >= 2)
        LogPrint("os: linux, %u.%u.%u", major, minor, build);
    LogPrint("arch: %s", archName());
}

// Opening with "w" discards the old content. The new stream must be published before the header,
// since LogPrint writes to the shared pointer. If the open fails, a log that was already open
// stays in use.
bool LogOpen(const std::string &logPath, const std::string &modulePath)
{
    FILE *f = fopen(logPath.c_str(), "w");
    if (!f)
        return false;
    FILE *old = g_log.exchange(f);
    if (old)
        fclose(old);
    LogPrint("sdk: %s, %s", baseName(modulePath).c_str(), __DATE__);
    char exe[PATH_MAX];
    // readlink adds no terminator, so one byte of the buffer is held back for it.
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n > 0) {
        exe[n] = 0;
        std::string name = exeLineFor(exe);
        if (!name.empty())
            LogPrint("exe: %s", name.c_str());
    }
    LogSystemInfo();
    return true;
}

bool logInitForModulePath(const std::string &modulePath)
{
    std::string log = logFileForModule(modulePath);
    return !log.empty() && LogOpen(log, modulePath);
}

void LogInit()
{
    Dl_info info;
    // The address of a function in this code makes dladdr report the library that contains it, not
    // the host program.
    if (!dladdr(reinterpret_cast<void *>(&LogInit), &info) || !info.dli_fname)
        return;
    char resolved[PATH_MAX];
    // Symbolic links are resolved so that the log is sought beside the real file; if that fails,
    // the loader's path is used as it is.
    std::string path = realpath(info.dli_fname, resolved) ? resolved : info.dli_fname;
    logInitForModulePath(path);
}

void logCloseForTests()
{
    FILE *old = g_log.exchange(nullptr);
    if (old)
        fclose(old);
}

} // namespace auxdrive
