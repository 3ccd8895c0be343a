/*
 * Turns a list of sections into INI or JSON text held in memory, then stores that text under the
 * wanted path. write() is the road through it all: it picks the formatter by the path, fills a
 * temporary file and renames it. The formatters keep no state and can be used alone.
 */
#include "configwriter.h"

#include <cctype>
#include <cstdio>
#include <unistd.h>

namespace {

std::string jsonString(const std::string &s)
{
    std::string out = "\"";
    for (unsigned char c : s) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out += char(c);
            }
        }
    }
    return out + "\"";
}

// INI values keep to one line.
std::string iniValue(const std::string &s)
{
    std::string out;
    for (char c : s)
        out += (c == '\n' || c == '\r') ? ' ' : c;
    return out;
}

} // namespace

std::string ConfigWriter::toIni(const std::vector<ConfigSection> &sections)
{
    std::string out;
    for (const ConfigSection &s : sections) {
        if (!out.empty())
            out += "\n";
        out += "[" + s.name + "]\n";
        // Only the value is flattened; keys and section names must come without line breaks.
        for (const ConfigValue &v : s.values)
            out += v.key + "=" + iniValue(v.text) + "\n";
    }
    return out;
}

std::string ConfigWriter::toJson(const std::vector<ConfigSection> &sections)
{
    std::string out = "{\n";
    for (size_t i = 0; i < sections.size(); ++i) {
        out += "  " + jsonString(sections[i].name) + ": {";
        const auto &values = sections[i].values;
        for (size_t j = 0; j < values.size(); ++j) {
            // Number text goes out without quotes or escaping, so it must already be valid JSON.
            out += (j ? ",\n    " : "\n    ") + jsonString(values[j].key) + ": " +
                   (values[j].number ? values[j].text : jsonString(values[j].text));
        }
        out += values.empty() ? "}" : "\n  }";
        out += i + 1 < sections.size() ? ",\n" : "\n";
    }
    return out + "}\n";
}

bool ConfigWriter::isJsonPath(const std::string &path)
{
    // Without this check size() - 5 would wrap for a short name and substr() would throw.
    if (path.size() < 5)
        return false;
    std::string ext = path.substr(path.size() - 5);
    for (char &c : ext)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".json";
}

SdkResult ConfigWriter::write(const std::string &path, const std::vector<ConfigSection> &sections)
{
    if (path.empty())
        return E_INVALIDARG;
    const std::string text = isJsonPath(path) ? toJson(sections) : toIni(sections);
    const std::string temp = path + ".part" + std::to_string(getpid());
    FILE *f = std::fopen(temp.c_str(), "wb");
    if (!f)
        return E_FAIL;
    const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // Buffered bytes may reach the disk only here, so a full disk can show up as a failed close.
    const bool closed = std::fclose(f) == 0;
    if (!written || !closed || std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        return E_FAIL;
    }
    return S_OK;
}
