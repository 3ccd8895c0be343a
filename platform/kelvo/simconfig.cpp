/*
 * Turns a small ini-style text into a list of simulated cameras with their faults and slide
 * movement, and computes where the slide is at a given time. Loading picks a path, reads that file
 * under a size limit and parses it; when the file cannot be read, the default cameras are
 * returned. Parsing collects the sections first, then builds the camera list, and only then
 * applies camera sections, because these are matched by the display names that building assigns.
 * Nothing is cached between loads except the set of paths already reported on stderr.
 */
#include "simconfig.h"

#include "simmodel.h"

#include <algorithm>
#include <cmath>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string trim(const std::string &s)
{
    size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a])))
        ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1])))
        --b;
    return s.substr(a, b - a);
}

std::string lower(std::string s)
{
    for (char &c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::u16string widen(const std::string &ascii)
{
    std::u16string out;
    for (char c : ascii)
        out.push_back(char16_t(static_cast<unsigned char>(c)));
    return out;
}

// Reads a leading decimal number and ignores what follows it, so "12abc" gives 12. Text without
// digits gives the fallback, which is not clamped; a number too large for a long saturates in
// strtol and ends at hi.
long toLong(const std::string &v, long fallback, long lo, long hi)
{
    char *end = nullptr;
    const long n = std::strtol(v.c_str(), &end, 10);
    if (end == v.c_str())
        return fallback;
    return std::clamp(n, lo, hi);
}

// Like toLong, but infinities and NaN also count as unreadable. std::clamp would let a NaN
// through, so the finite check has to come first.
double toDouble(const std::string &v, double fallback, double lo, double hi)
{
    char *end = nullptr;
    const double d = std::strtod(v.c_str(), &end);
    if (end == v.c_str() || !std::isfinite(d))
        return fallback;
    return std::clamp(d, lo, hi);
}

// "x y [z], x y [z], ..." in micrometres; points that do not read are skipped.
std::vector<SimMotion::Point> parsePath(const std::string &text)
{
    std::vector<SimMotion::Point> path;
    std::istringstream list(text);
    std::string item;
    // At most 256 points are kept; the rest of the list is not read.
    while (std::getline(list, item, ',') && path.size() < 256) {
        std::istringstream in(item);
        SimMotion::Point p;
        if (!(in >> p.x >> p.y))
            continue;
        if (!(in >> p.z))
            p.z = 0;
        constexpr double limit = 1e6;
        // A point too far out in x or y is dropped, while an excessive lift is only clamped below,
        // so "0 0 500" stays in the path with z = 200.
        if (std::fabs(p.x) > limit || std::fabs(p.y) > limit || !std::isfinite(p.z))
            continue;
        p.z = std::clamp(p.z, -SimMotion::kMaxLiftUm, SimMotion::kMaxLiftUm);
        path.push_back(p);
    }
    return path;
}

// Display names and ids for a list of models: the second camera of a model
// gets " #2" and id suffix "-2".
SimConfig build(const std::vector<const SimModel *> &models)
{
    SimConfig c;
    std::map<const SimModel *, int> seen;
    for (const SimModel *m : models) {
        // The counter starts at 0 for a new model, so its first camera is number 1: no suffix in
        // the name, but "-1" in the id.
        const int n = ++seen[m];
        SimCameraConfig cam;
        cam.model = m;
        cam.displayName8 = m->record.name;
        if (n > 1)
            cam.displayName8 += " #" + std::to_string(n);
        cam.displayName = widen(cam.displayName8);
        cam.id = widen(std::string(m->idStem) + "-" + std::to_string(n));
        c.cameras.push_back(cam);
    }
    return c;
}

} // namespace

SimConfig SimConfig::defaults()
{
    std::vector<const SimModel *> models;
    for (const char *name : kSimDefaultModels)
        models.push_back(simModelByName(name));
    return build(models);
}

SimConfig SimConfig::parse(const std::string &text)
{
    // Keys are stored in lower case, section names as written. A key repeated in a section keeps
    // its last value, and a section that appears twice is merged.
    std::map<std::string, std::map<std::string, std::string>> sections;
    std::istringstream in(text);
    std::string line, section;
    while (std::getline(in, line)) {
        line = trim(line);
        if (line.empty() || line.front() == ';' || line.front() == '#')
            continue;
        // A section name may hold '#' ("KV-P130 #2"): it ends at its bracket.
        if (line.front() == '[') {
            // A header without its closing bracket is skipped, and the lines after it still belong
            // to the previous section.
            const size_t close = line.find(']');
            if (close != std::string::npos)
                section = trim(line.substr(1, close - 1));
            continue;
        }
        // The comment is cut before the '=' is looked for, so a value cannot contain ';' or '#'.
        const size_t comment = line.find_first_of(";#");
        if (comment != std::string::npos)
            line = trim(line.substr(0, comment));
        const size_t eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        sections[section][lower(trim(line.substr(0, eq)))] = trim(line.substr(eq + 1));
    }
    SimConfig c = defaults();
    const auto lib = sections.find("library");
    if (lib != sections.end()) {
        const auto &kv = lib->second;
        if (kv.count("models")) {
            std::vector<const SimModel *> models;
            std::istringstream list(kv.at("models"));
            std::string name;
            // Unknown names are passed over and the list stops growing at KELVO_MAX_DEVICES. A
            // models key without a known name leaves no cameras, since the result replaces the
            // defaults.
            while (std::getline(list, name, ','))
                if (const SimModel *m = simModelByName(trim(name).c_str()))
                    if (models.size() < KELVO_MAX_DEVICES)
                        models.push_back(m);
            c.cameras = build(models).cameras;
        }
        if (kv.count("seed"))
            c.seed = unsigned(toLong(kv.at("seed"), 1, 0, 0x7FFFFFFF));
        if (kv.count("noise"))
            c.noise = toLong(kv.at("noise"), 1, 0, 1) != 0;
    }
    for (SimCameraConfig &cam : c.cameras) {
        // The key is the display name with its number: "[NAME #2]" reaches only the second camera
        // of that model, "[NAME]" only the first.
        const auto s = sections.find(cam.displayName8);
        if (s == sections.end())
            continue;
        const auto &kv = s->second;
        SimFaults &f = cam.faults;
        if (kv.count("open_fails"))
            f.openFails = int(toLong(kv.at("open_fails"), 0, -1, 1000000));
        if (kv.count("error_after_frames"))
            f.errorAfterFrames = toLong(kv.at("error_after_frames"), 0, 0, 1L << 40);
        if (kv.count("unplug_after_frames"))
            f.unplugAfterFrames = toLong(kv.at("unplug_after_frames"), 0, 0, 1L << 40);
        if (kv.count("unplug_after_ms"))
            f.unplugAfterMs = toLong(kv.at("unplug_after_ms"), 0, 0, 1L << 40);
        // Text that is not a number gives 2000, the same delay as without the key; anything below
        // -1 becomes -1, which means never.
        if (kv.count("replug_after_ms"))
            f.replugAfterMs = toLong(kv.at("replug_after_ms"), 2000, -1, 1L << 40);
        SimMotion &m = cam.motion;
        if (kv.count("path"))
            m.path = parsePath(kv.at("path"));
        if (kv.count("speed"))
            m.speedUmPerS = toDouble(kv.at("speed"), 0, 0, 100000);
        if (kv.count("depth"))
            m.depthUm = toDouble(kv.at("depth"), 0, 0, SimMotion::kMaxDepthUm);
    }
    return c;
}

std::string SimConfig::configPath()
{
    // A variable that is set but empty counts as not set.
    if (const char *env = std::getenv("KELVO_CONFIG"))
        if (*env)
            return env;
    // dladdr reports the module that contains this very function, which gives the directory of the
    // library rather than that of the program. A module path without a slash means the current
    // directory.
    Dl_info info{};
    if (dladdr(reinterpret_cast<void *>(&SimConfig::configPath), &info) && info.dli_fname) {
        std::string lib = info.dli_fname;
        const size_t slash = lib.rfind('/');
        return (slash == std::string::npos ? std::string(".") : lib.substr(0, slash)) +
               "/kelvo.ini";
    }
    return "kelvo.ini";
}

namespace {

// One message per refused path (the bus reads the file at every enumeration).
void refuse(const std::string &path, const char *why)
{
    // The set outlives the call and may be reached from several threads, hence the lock around
    // both the insertion and the message.
    static std::mutex mutex;
    static std::set<std::string> told;
    std::lock_guard<std::mutex> lock(mutex);
    if (told.insert(path).second)
        std::fprintf(stderr, "kelvo: configuration %s %s; the default cameras are used\n",
                     path.c_str(), why);
}

} // namespace

// Fills *text only on success; on failure the caller's string keeps its old content. The checks
// run on the open descriptor, so they concern the same file that is then read.
bool SimConfig::readFile(const std::string &path, std::string *text)
{
    // Non-blocking, so that opening a pipe without a writer does not wait for one.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st
    {
    };
    bool ok = ::fstat(fd, &st) == 0;
    if (ok && !S_ISREG(st.st_mode)) {
        refuse(path, "is not a regular file");
        ok = false;
    } else if (ok && size_t(st.st_size) > kMaxConfigBytes) {
        refuse(path, "is larger than 1 MiB");
        ok = false;
    }
    std::string out;
    char buffer[16384];
    while (ok) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // A signal interrupted the read before any data came; try again.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        out.append(buffer, size_t(n));
        if (out.size() > kMaxConfigBytes) { // grew while being read
            refuse(path, "is larger than 1 MiB");
            ok = false;
        }
    }
    ::close(fd);
    if (ok)
        *text = std::move(out);
    return ok;
}

SimConfig SimConfig::load()
{
    std::string text;
    return readFile(configPath(), &text) ? parse(text) : defaults();
}

// Walks the closed polygon at constant speed. With the path (0,0), (400,0), (400,300) the sides
// are 400, 300 and 500, together 1200; at speed 60 after 25 s the distance 1500 wraps to 300,
// which is three quarters along the first side, so x = 300.
SimMotion::Point SimMotion::at(double seconds) const
{
    if (path.empty())
        return Point();
    const size_t n = path.size();
    auto length = [](const Point &a, const Point &b) {
        return std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y) +
                         (b.z - a.z) * (b.z - a.z));
    };
    double total = 0;
    for (size_t i = 0; i < n; ++i)
        total += length(path[i], path[(i + 1) % n]);
    // Written as negated comparisons so that a NaN also ends at the start point. A path of one
    // point has length 0 and returns here, before fmod could divide by zero.
    if (!(total > 0) || !(speedUmPerS > 0) || !(seconds > 0))
        return path.front();
    double along = std::fmod(seconds * speedUmPerS, total);
    for (size_t i = 0; i < n; ++i) {
        const Point &a = path[i], &b = path[(i + 1) % n];
        const double l = length(a, b);
        // Sides of length 0, from repeated points, are passed over, since t would divide by zero.
        if (along <= l && l > 0) {
            const double t = along / l;
            return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
        }
        along -= l;
    }
    // Reached only when rounding leaves a tiny rest beyond the last side; the closed path ends at
    // its first point.
    return path.front();
}
