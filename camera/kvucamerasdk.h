#pragma once

// What the files of the camera-library camera share: the bound library and a call
// that answers E_NOTIMPL for an entry the loaded library lacks.

#include "base/sdkbinding.h"

namespace kvu {

inline const SdkBinding &lib()
{
    static const SdkBinding none;
    return sdkBinding ? *sdkBinding : none;
}

template <typename Fn, typename... Args> SdkResult call(Fn fn, Args... args)
{
    return fn ? fn(args...) : E_NOTIMPL;
}

// Option writes and reads by code.
inline SdkResult putOption(KelvoHandle h, unsigned option, int value)
{
    return call(lib().kelvo_put_Option, h, option, value);
}

inline SdkResult getOption(KelvoHandle h, unsigned option, int *value)
{
    return call(lib().kelvo_get_Option, h, option, value);
}

constexpr int viewVideo = 0;
constexpr int viewImage = 1;

} // namespace kvu
