// One line of text per call of a camera-library entry: the entry name without its
// prefix, the arguments and the result, as in
//     put_Option(0x10, 26, 2) = 0
//     get_Option(0x10, 26, ->2) = 0
//     put_BlackBalance(0x10, {4, 5, 6}) = 0
// Values a pointer argument passes in are shown in braces, values an entry hands out
// after "->" (read after the call, so an entry that failed shows what the caller had
// put there). Negative statuses are shown in hex. The simulated
// library writes these lines to the file named by KELVO_TRACE; the program's tests log
// their fake library's calls the same way. C++ only, no Qt.
#pragma once

#include "kelvo.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <type_traits>
#include <utility>

namespace kelvotrace {

inline std::string hex(uint64_t v)
{
    char text[24];
    std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(v));
    return text;
}

inline std::string pointer(const void *p)
{
    return p ? hex(reinterpret_cast<uintptr_t>(p)) : std::string("null");
}

inline std::string status(SdkResult r)
{
    if (r >= 0)
        return std::to_string(r);
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(r));
    return text;
}

inline std::string quoted(const char *s)
{
    if (!s)
        return "null";
    std::string out = "\"";
    for (size_t i = 0; s[i] && i < 512; ++i)
        out += s[i] == '"' || s[i] == '\\' ? std::string("\\") + s[i] : std::string(1, s[i]);
    return out + "\"";
}

inline std::string quoted(const char16_t *s)
{
    if (!s)
        return "null";
    std::string out = "\"";
    for (size_t i = 0; s[i] && i < KELVO_OPEN_TEXT_BYTES / 2; ++i)
        out += s[i] < 0x80 ? std::string(1, char(s[i])) : std::string("?");
    return out + "\"";
}

// How many 16-bit values an entry passes through a uint16_t pointer.
inline int samplesOf(const char *entry)
{
    if (std::strstr(entry, "BlackBalance"))
        return 3;
    if (std::strstr(entry, "LevelRange"))
        return 4;
    return 1;
}

inline std::string samples(const uint16_t *v, int n)
{
    if (n == 1)
        return std::to_string(v[0]);
    std::string out = "{";
    for (int i = 0; i < n; ++i)
        out += (i ? ", " : "") + std::to_string(v[i]);
    return out + "}";
}

inline std::string rect(const SdkRect &r)
{
    return "{" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " +
           std::to_string(r.right) + ", " + std::to_string(r.bottom) + "}";
}

// Arguments by type.
template <typename T> std::string arg(const char *, T v)
{
    if constexpr (std::is_same_v<T, KelvoHandle> || std::is_same_v<T, void *> ||
                  std::is_same_v<T, SdkDeviceRecord *>)
        return pointer(v);
    else if constexpr (std::is_pointer_v<T> && std::is_function_v<std::remove_pointer_t<T>>)
        return v ? std::string("callback") : std::string("null");
    else if constexpr (std::is_same_v<T, const char *>)
        return quoted(v);
    else if constexpr (std::is_same_v<T, const char16_t *>)
        return quoted(v);
    else if constexpr (std::is_same_v<T, const SdkRect *>)
        return v ? rect(*v) : std::string("null");
    else if constexpr (std::is_same_v<T, SdkRect *>)
        return v ? "->" + rect(*v) : std::string("null");
    else if constexpr (std::is_same_v<T, SdkImageRecord *>)
        return v ? "->{ticket " + std::to_string(v->ticket) + ", frame " +
                       std::to_string(v->frameNumber) + ", " +
                       (v->size
                            ? std::to_string(v->size->width) + "x" + std::to_string(v->size->height)
                            : std::string("no size")) +
                       "}"
                 : std::string("null");
    else if constexpr (std::is_same_v<T, KelvoFocusMotor *>)
        return v ? "->{" + std::to_string(v->maxPosition) + ", " + std::to_string(v->minPosition) +
                       ", " + std::to_string(v->position) + "}"
                 : std::string("null");
    else if constexpr (std::is_same_v<T, const char **>)
        return v ? "->" + quoted(*v) : std::string("null");
    else if constexpr (std::is_pointer_v<T> && std::is_arithmetic_v<std::remove_pointer_t<T>>)
        return v ? "->" + std::to_string(*v) : std::string("null");
    else if constexpr (std::is_arithmetic_v<T>)
        return std::to_string(v);
    else
        return "?";
}

inline std::string arg(const char *entry, const uint16_t *v)
{
    return v ? samples(v, samplesOf(entry)) : std::string("null");
}

inline std::string arg(const char *entry, uint16_t *v)
{
    return v ? "->" + samples(v, samplesOf(entry)) : std::string("null");
}

template <typename R> std::string result(R r)
{
    if constexpr (std::is_same_v<R, SdkResult>)
        return status(r);
    else if constexpr (std::is_same_v<R, KelvoHandle>)
        return pointer(r);
    else if constexpr (std::is_same_v<R, const char *>)
        return quoted(r);
    else
        return std::to_string(r);
}

template <typename... A> std::string arguments(const char *entry, A... a)
{
    std::string out;
    ((out += (out.empty() ? "" : ", ") + arg(entry, a)), ...);
    return out;
}

// Calls fn, then hands the line to sink when enabled, and returns fn's result.
template <typename R, typename Fn, typename Sink, typename... A>
R traced(const char *entry, bool enabled, Fn &&fn, Sink &&sink, A... a)
{
    if constexpr (std::is_void_v<R>) {
        fn();
        if (enabled)
            sink(std::string(entry) + "(" + arguments(entry, a...) + ")");
    } else {
        R r = fn();
        if (enabled)
            sink(std::string(entry) + "(" + arguments(entry, a...) + ") = " + result(r));
        return r;
    }
}

} // namespace kelvotrace

// The argument names of an entry of KELVO_ENTRIES without their parentheses.
#define KELVO_TRACE_ARGS(...) __VA_ARGS__
