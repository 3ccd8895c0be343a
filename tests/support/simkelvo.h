#pragma once

#include "app/sdkloader.h"
#include "camera/kvucamera.h"
#include "kelvo.h"

#include <QFile>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

// The built simulated camera library, loaded from the program folder and bound as
// the program binds it, with the cameras it lists and its test hooks.
struct SimKelvo
{
    SdkBinding binding;
    std::vector<SdkDeviceRecord> devices;

    // Binds the library (installing its binding for the cameras) and lists the cameras.
    bool load()
    {
        if (!bindSdkLibraries(&binding, QStringLiteral(OSTREL_BIN_DIR)) || !binding.DllEnumCamera)
            return false;
        enumerate();
        return true;
    }
    void enumerate()
    {
        devices.resize(KELVO_MAX_DEVICES);
        devices.resize(binding.DllEnumCamera(devices.data()));
    }
    // The first camera whose model satisfies want, or null.
    template <typename Want> const SdkDeviceRecord *find(Want want) const
    {
        for (const SdkDeviceRecord &d : devices)
            if (d.model && want(*d.model))
                return &d;
        return nullptr;
    }
    const SdkDeviceRecord *byModel(const QString &name) const
    {
        return find([&](const SdkModelRecord &m) { return QString::fromLatin1(m.name) == name; });
    }
    // The camera of that model, opened; null when it is not listed or does not open.
    std::unique_ptr<KvUCamera> openCamera(const QString &model) const
    {
        const SdkDeviceRecord *device = byModel(model);
        if (!device)
            return nullptr;
        auto cam = std::make_unique<KvUCamera>(*device);
        return cam->open() == 0 ? std::move(cam) : nullptr;
    }

    // The library's clock: manual (stepped by advance) or the steady one.
    void setManualClock(bool manual) const
    {
        using Fn = void (*)(int);
        if (auto fn =
                reinterpret_cast<Fn>(binding.cameraLibrary->resolve("KelvoSim_SetManualClock")))
            fn(manual ? 1 : 0);
    }
    void advance(uint64_t microseconds) const
    {
        using Fn = void (*)(uint64_t);
        if (auto fn = reinterpret_cast<Fn>(binding.cameraLibrary->resolve("KelvoSim_AdvanceClock")))
            fn(microseconds);
    }
};

// Writes the library's configuration file with this text and points KELVO_CONFIG
// at it; false when the file could not be written.
inline bool useKelvoConfig(const QString &path, const QByteArray &text)
{
    QFile f(path);
    const bool written = f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
    f.close();
    qputenv("KELVO_CONFIG", QFile::encodeName(path));
    return written;
}

// Points the library's configuration (KELVO_CONFIG) at a file with this text while
// it lives, then back.
class SimKelvoConfig
{
public:
    SimKelvoConfig(const QString &path, const QByteArray &text) : saved(qgetenv("KELVO_CONFIG"))
    {
        useKelvoConfig(path, text);
    }
    ~SimKelvoConfig()
    {
        if (saved.isNull())
            qunsetenv("KELVO_CONFIG");
        else
            qputenv("KELVO_CONFIG", saved);
    }

private:
    QByteArray saved;
};
