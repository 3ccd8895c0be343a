/* A stand-in library for the binding tests: DllPrefix gives FAKE_PREFIX (unless
 * FAKE_NO_PREFIX leaves it out or FAKE_NULL_PREFIX makes it give null), and two
 * prefixed entries exist, the one with the longest suffix among them; every other
 * prefixed entry is missing. */
#include "sdkdefs.h"

#include <stddef.h>

#define FAKE_STR2(x) #x
#define FAKE_STR(x) FAKE_STR2(x)
#define FAKE_CAT2(a, b) a##b
#define FAKE_CAT(a, b) FAKE_CAT2(a, b)
#define FAKE_NAME(suffix) FAKE_CAT(FAKE_PREFIX, suffix)

#ifndef FAKE_NO_PREFIX
SDK_EXPORT const char *DllPrefix(void)
{
#ifdef FAKE_NULL_PREFIX
    return NULL;
#else
    return FAKE_STR(FAKE_PREFIX);
#endif
}
#endif

SDK_EXPORT void *FAKE_NAME(_Open)(const void *device)
{
    (void)device;
    return NULL;
}
SDK_EXPORT int FAKE_NAME(_StartPullModeWithCallback)(void *h, void *context)
{
    (void)h;
    (void)context;
    return -1;
}
/* Plain entries of both camera libraries. */
SDK_EXPORT int DllEnumCamera(void *devices)
{
    (void)devices;
    return 0;
}
SDK_EXPORT void *MJPGDecoderOpen(unsigned fourcc, int width, int height)
{
    (void)fourcc;
    (void)width;
    (void)height;
    return NULL;
}
