#pragma once

#include <QEventLoop>
#include <QTimer>

#include <functional>

// Runs the event loop until done() holds or ms pass; true when it holds. The loop
// wakes for every posted event at once, as the program's does (frames lent by a
// library are only the newest, so a loop that dozes would lose them).
inline bool waitUntil(const std::function<bool()> &done, int ms = 20000)
{
    if (done())
        return true;
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    check.start(1);
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    return done();
}
