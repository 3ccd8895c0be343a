/*
 * Fills a table of function pointers from up to three shared libraries in one folder. The camera
 * and network libraries each export a prefix, which is read first and joined to the suffixes of
 * their prefixed entries; the other entries are looked up by bare name. The table owns the
 * libraries it keeps, and the global sdkBinding points at it, so it must live as long as that
 * pointer is used.
 */
#include "app/sdkloader.h"

#include "base/appglobals.h"

namespace {

// QLibrary::resolve returns null for a missing symbol, so the field becomes null without making
// the bind fail.
template <typename Fn> void resolveInto(QLibrary &library, const QByteArray &name, Fn &entry)
{
    entry = reinterpret_cast<Fn>(library.resolve(name.constData()));
}

// Loads folder/stem; the loader adds the platform's file name parts.
std::unique_ptr<QLibrary> openLibrary(const QString &base, const char *stem)
{
    // The object comes back whether or not loading worked, so callers must ask isLoaded().
    auto library = std::make_unique<QLibrary>(base + QString::fromLatin1(stem));
    library->load();
    return library;
}

// The library's entry prefix, or false when it exports none (or gives none).
bool entryPrefix(QLibrary &library, QByteArray *prefix)
{
    const auto fn = reinterpret_cast<PFN_DllPrefix>(library.resolve("DllPrefix"));
    if (!fn)
        return false;
    const char *text = fn();
    if (!text)
        return false;
    *prefix = QByteArray(text);
    return true;
}

} // namespace

QByteArray sdkEntryName(const QByteArray &prefix, const char *suffix)
{
    // Built to the needed length: a long prefix can neither overflow nor be cut.
    return prefix + '_' + suffix;
}

bool bindSdkLibraries(SdkBinding *binding)
{
    return bindSdkLibraries(binding, programFolder());
}

bool bindSdkLibraries(SdkBinding *binding, const QString &folder)
{
    // The table is published and reset before anything loads, so after an early return it holds
    // only what this call had reached.
    sdkBinding = binding;
    *binding = SdkBinding();
    const QString base = folder + QLatin1Char('/');
    QByteArray prefix;

    binding->cameraLibrary = openLibrary(base, cameraSdkLibName());
    QLibrary &camera = *binding->cameraLibrary;
    if (!camera.isLoaded() || !entryPrefix(camera, &prefix))
        return false;
// With prefix Ab, a suffix Foo looks up Ab_Foo and fills kelvo_Foo: the exported name follows the
// prefix, the field name does not.
#define SDK_BIND_KELVO(ret, suffix, params, args)                                                  \
    resolveInto(camera, sdkEntryName(prefix, #suffix), binding->kelvo_##suffix);
#define SDK_BIND_KELVO_PLAIN(ret, name, params, args)                                              \
    resolveInto(camera, QByteArray(#name), binding->name);
    KELVO_ENTRIES(SDK_BIND_KELVO, SDK_BIND_KELVO_PLAIN)

    binding->networkLibrary = openLibrary(base, netCameraSdkLibName());
    QLibrary &network = *binding->networkLibrary;
    // The network library's own prefix replaces the camera's before any network entry is named. A
    // failure here leaves the camera entries bound although the result is false.
    if (!network.isLoaded() || !entryPrefix(network, &prefix))
        return false;
#define SDK_BIND_DORVI(suffix)                                                                     \
    resolveInto(network, sdkEntryName(prefix, #suffix), binding->dorvi_##suffix);
#define SDK_BIND_DORVI_PLAIN(name) resolveInto(network, QByteArray(#name), binding->name);
    DORVI_PREFIXED_ENTRIES(SDK_BIND_DORVI)
    DORVI_PLAIN_ENTRIES(SDK_BIND_DORVI_PLAIN)

    auto accessory = openLibrary(base, accessoryLibName);
    // The table takes ownership only of a loaded accessory library; otherwise the local pointer
    // frees the object on return.
    if (accessory->isLoaded()) {
        QLibrary &aux = *accessory;
#define SDK_BIND_XY(name) resolveInto(aux, QByteArray(#name), binding->name);
        SDK_BIND_XY(xy_Open)
        SDK_BIND_XY(xy_Close)
        SDK_BIND_XY(xy_DetectPortNum)
        SDK_BIND_XY(xy_FwVersion)
        SDK_BIND_XY(xy_Reset)
        SDK_BIND_XY(xy_Reboot)
        SDK_BIND_XY(xy_GoToHomePoint)
        SDK_BIND_XY(xy_Stop)
        SDK_BIND_XY(xy_Set)
        SDK_BIND_XY(xy_Get)
        SDK_BIND_XY(xy_Range)
        binding->accessoryLibrary = std::move(accessory);
    }
    return true;
}
