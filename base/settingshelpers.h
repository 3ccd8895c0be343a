#pragma once

#include <cstdint>

struct CameraParamEntry;
class QSettings;

// Single-value access to the per-user settings store (organisation and application
// names of the program). Each call opens its own store object, so any thread may call.

// The stored value (def when absent, 0 when it does not convert), clamped to [min, max].
int64_t readSetting(const char *group, const char *key, int64_t def, int64_t min, int64_t max);
// readSetting with the entry's value as default and its min and max as range.
int64_t readSettingRanged(const char *group, const char *key, const CameraParamEntry &entry);
// Stores the value unchanged as a 64-bit integer under the group.
void writeSetting(const char *group, const char *key, int64_t value);

// The same on a store the caller opened (the settings store or an INI file), for
// runs of values: each store object writes its file once, when it closes.
int64_t readSetting(QSettings &store, const char *group, const char *key, int64_t def, int64_t min,
                    int64_t max);
void writeSetting(QSettings &store, const char *group, const char *key, int64_t value);

// Splits a microsecond count into minutes, seconds, milliseconds and microseconds.
void splitMicroseconds(uint64_t us, int &minutes, int &seconds, int &milliseconds,
                       int &microseconds);
void sleepMs(int ms);
