/*
 * Turns INI-style text into the list of simulated cameras and the library-wide settings. Finding
 * and loading the file is kept apart from parsing: parse() sees only the string it is given, so
 * empty text simply yields the defaults. It settles the camera list first, because the per-camera
 * sections are then looked up by the finished display names. Nothing here reports an error; input
 * that cannot be used is skipped or gives way to a fallback.
 */
#include "netconfig.h"

#include "netmodel.h"

#include <algorithm>
#include <cstdlib>
#include <dlfcn.h>
#include <fstream>
#include <map>
#include <sstream>
#include <sys/stat.h>

namespace {

using Section = std::map<std::string, std::string>;

std::string stripped(std::string s)
{
    const char *space = " \t\r\n";
    const size_t first = s.find_first_not_of(space);
    if (first == std::string::npos)
        return std::string();
    // The check above guarantees a non-blank character, so the search cannot return npos; cutting
    // the tail first leaves the index in first valid.
    s.erase(s.find_last_not_of(space) + 1);
    return s.substr(first);
}

// Sections by name, keys in lower case. A comment starts with ';' or '#' at the
// start of a line, or with ';' after a value (a '#' inside a value stays, as in
// the section name "NC-210 #2").
std::map<std::string, Section> sectionsOf(const std::string &text)
{
    std::map<std::string, Section> out;
    std::istringstream in(text);
    std::string line;
    std::string current;
    while (std::getline(in, line)) {
        line = stripped(line);
        if (line.empty() || line[0] == ';' || line[0] == '#')
            continue;
        if (line[0] == '[') {
            // A header without ']' leaves current as it was, so the keys after it land in the
            // preceding section.
            const size_t end = line.find(']');
            if (end != std::string::npos)
                current = stripped(line.substr(1, end - 1));
            continue;
        }
        // Only the first '=' splits, so a source URL may contain more of them.
        const size_t eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        std::string key = stripped(line.substr(0, eq));
        std::transform(key.begin(), key.end(), key.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
        std::string value = line.substr(eq + 1);
        const size_t comment = value.find(';');
        if (comment != std::string::npos)
            value.erase(comment);
        // Sections of the same name merge, and a repeated key keeps its last value.
        out[current][key] = stripped(value);
    }
    return out;
}

// The section's number under key, clamped; fallback when absent or not a number.
long number(const Section &s, const char *key, long fallback, long lo, long hi)
{
    const auto it = s.find(key);
    if (it == s.end())
        return fallback;
    char *end = nullptr;
    // Parsing stops at the first non-digit: "30fps" gives 30, while "fast" leaves end at the start
    // and gives the fallback, which is returned unclamped.
    const long v = std::strtol(it->second.c_str(), &end, 10);
    if (end == it->second.c_str())
        return fallback;
    return std::min(std::max(v, lo), hi);
}

// One camera per model in order; a model's second camera is "<name> #2" with the
// id "<stem>-2".
std::vector<NetCameraConfig> camerasOf(const std::vector<const NetModel *> &models)
{
    std::vector<NetCameraConfig> out;
    std::map<const NetModel *, int> seen;
    for (const NetModel *m : models) {
        // Counted per model, not per list position: NC-210, NC-520, NC-210 gives the ids' suffixes
        // -1, -1, -2.
        const int n = ++seen[m];
        NetCameraConfig c;
        c.model = m;
        c.name = n == 1 ? std::string(m->name) : std::string(m->name) + " #" + std::to_string(n);
        c.id = std::string(m->idStem) + "-" + std::to_string(n);
        out.push_back(c);
    }
    return out;
}

} // namespace

NetConfig NetConfig::defaults()
{
    std::vector<const NetModel *> models;
    // Every default name must be known to netModelByName(), since camerasOf() dereferences the
    // pointers unchecked.
    for (const char *name : netDefaultModels)
        models.push_back(netModelByName(name));
    NetConfig c;
    c.cameras = camerasOf(models);
    return c;
}

NetConfig NetConfig::parse(const std::string &text)
{
    const std::map<std::string, Section> sections = sectionsOf(text);
    NetConfig c = defaults();
    const auto library = sections.find("library");
    if (library != sections.end()) {
        const Section &s = library->second;
        const auto list = s.find("cameras");
        if (list != s.end()) {
            std::vector<const NetModel *> models;
            std::istringstream names(list->second);
            std::string name;
            while (std::getline(names, name, ','))
                if (const NetModel *m = netModelByName(stripped(name)))
                    if (models.size() < 64)
                        models.push_back(m);
            // A cameras key replaces the defaults even if no name in it is known, which leaves no
            // cameras at all. Names past the 64th accepted are dropped.
            c.cameras = camerasOf(models);
        }
        c.seed = unsigned(number(s, "seed", 1, 0, 0x7FFFFFFF));
        c.noise = number(s, "noise", 1, 0, 1) != 0;
    }
    for (NetCameraConfig &cam : c.cameras) {
        // The match is exact and case-sensitive, so "NC-210 #2" takes nothing from [NC-210].
        const auto found = sections.find(cam.name);
        if (found == sections.end())
            continue;
        const Section &s = found->second;
        const auto source = s.find("source");
        if (source != s.end())
            cam.source = source->second;
        cam.fps = int(number(s, "fps", 0, 0, 240));
        NetFaults &f = cam.faults;
        f.openFails = int(number(s, "open_fails", 0, -1, 1000000));
        f.startFails = int(number(s, "start_fails", 0, 0, 1000000));
        f.errorAfterFrames = number(s, "error_after_frames", 0, 0, 100000000);
        f.unplugAfterFrames = number(s, "unplug_after_frames", 0, 0, 100000000);
        f.unplugAfterMs = number(s, "unplug_after_ms", 0, 0, 100000000);
        // Once the section exists, a missing key sets 2000 here; without a section the struct's
        // own default stays.
        f.replugAfterMs = number(s, "replug_after_ms", 2000, -1, 100000000);
    }
    return c;
}

std::string NetConfig::path()
{
    if (const char *env = std::getenv("DORVI_CONFIG"))
        return env;
    Dl_info info{};
    // The address of a function in this module makes dladdr() report the module's own file:
    // "/opt/x/lib.so" leads to "/opt/x/dorvi.ini", whatever the working directory.
    if (dladdr(reinterpret_cast<void *>(&NetConfig::path), &info) && info.dli_fname) {
        std::string file = info.dli_fname;
        const size_t slash = file.rfind('/');
        return (slash == std::string::npos ? std::string() : file.substr(0, slash + 1)) +
               "dorvi.ini";
    }
    return "dorvi.ini";
}

std::string NetConfig::readText()
{
    // Only a regular file of a sensible size: a pipe or a device would never end.
    const std::string file = path();
    struct stat info;
    // stat() follows symbolic links, so a link to a regular file is accepted.
    if (::stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > (1 << 20))
        return std::string();
    std::ifstream in(file);
    if (!in)
        return std::string();
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}
