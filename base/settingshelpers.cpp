/*
 * Reads and writes single integers in settings groups, splits durations and sleeps. The overloads
 * without a store open a QSettings for one call and hand it to the overloads that do the work;
 * those leave the store open for its owner.
 */
#include "base/settingshelpers.h"

#include "base/cameraparamentry.h"

#include <QSettings>
#include <QThread>

int64_t readSetting(const char *group, const char *key, int64_t def, int64_t min, int64_t max)
{
    QSettings store;
    return readSetting(store, group, key, def, min, max);
}

int64_t readSetting(QSettings &store, const char *group, const char *key, int64_t def, int64_t min,
                    int64_t max)
{
    // Nests inside any group the caller has open; endGroup returns to it.
    store.beginGroup(QString::fromUtf8(group));
    const QVariant v = store.value(QString::fromUtf8(key));
    store.endGroup();
    // The default is clamped too: def 5 with range 10 to 20 gives 10.
    int64_t value = v.isValid() ? v.toLongLong() : def;
    if (value > max)
        return max;
    if (value < min)
        return min;
    return value;
}

int64_t readSettingRanged(const char *group, const char *key, const CameraParamEntry &entry)
{
    return readSetting(group, key, entry.value, entry.min, entry.max);
}

void writeSetting(const char *group, const char *key, int64_t value)
{
    QSettings store;
    writeSetting(store, group, key, value);
}

void writeSetting(QSettings &store, const char *group, const char *key, int64_t value)
{
    store.beginGroup(QString::fromUtf8(group));
    store.setValue(QString::fromUtf8(key), static_cast<qlonglong>(value));
    store.endGroup();
}

void splitMicroseconds(uint64_t us, int &minutes, int &seconds, int &milliseconds,
                       int &microseconds)
{
    // For example, 61002003 gives 1 minute, 1 second, 2 milliseconds and 3 microseconds.
    minutes = static_cast<int>(us / 60000000ULL);
    seconds = static_cast<int>((us % 60000000ULL) / 1000000ULL);
    const uint64_t r = us % 1000000ULL;
    milliseconds = static_cast<int>(r / 1000);
    microseconds = static_cast<int>(r % 1000);
}

void sleepMs(int ms)
{
    // A negative count would turn into a huge unsigned wait, so it becomes 0.
    QThread::msleep(static_cast<unsigned long>(ms < 0 ? 0 : ms));
}
