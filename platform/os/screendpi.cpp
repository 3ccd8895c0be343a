/*
 * Answers with the override if set, then the primary screen's rounded DPI, then 96.
 */
#include "platform/os/screendpi.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace {
int dpiOverride = 0;
}

int systemScreenDpi()
{
    if (dpiOverride > 0)
        return dpiOverride;
    // The cast gives null without an application or with a plain QCoreApplication, so no screen is
    // asked for.
    const QScreen *screen = qobject_cast<QGuiApplication *>(QCoreApplication::instance())
                                ? QGuiApplication::primaryScreen()
                                : nullptr;
    if (!screen)
        return 96;
    const int dpi = int(std::lround(screen->logicalDotsPerInchX()));
    return dpi > 0 ? dpi : 96;
}

void setScreenDpiOverride(int dpi)
{
    dpiOverride = dpi > 0 ? dpi : 0;
}
