// Writes a camera configuration as an INI or a JSON file, chosen by the file
// name's extension (".json", any case; everything else is INI). The file is
// written beside its final name and renamed over it, so a failed write leaves
// an existing file as it was.
#pragma once

#include "sdkdefs.h"

#include <string>
#include <vector>

struct ConfigValue
{
    std::string key;
    std::string text;
    bool number = false;
};

struct ConfigSection
{
    std::string name;
    std::vector<ConfigValue> values;

    void add(const std::string &key, long long v)
    {
        values.push_back({key, std::to_string(v), true});
    }
    void add(const std::string &key, const std::string &v) { values.push_back({key, v, false}); }
};

class ConfigWriter
{
public:
    static std::string toIni(const std::vector<ConfigSection> &sections);
    static std::string toJson(const std::vector<ConfigSection> &sections);
    static bool isJsonPath(const std::string &path);
    // S_OK, E_INVALIDARG for an empty path, E_FAIL when the file cannot be written.
    static SdkResult write(const std::string &path, const std::vector<ConfigSection> &sections);
};
