#pragma once

#include "sdkdefs.h"

#include <QMutex>
#include <QString>
#include <QStringList>

#include <optional>

// What the simulated capture port was asked, one line a request, in order, with
// the pauses between requests among them ("pause(2)"), so tests compare whole
// request sequences. It also holds the injected faults: a request whose line
// starts with a fault's prefix fails with the fault's status (or, for a node
// property read, returns fewer bytes) as many times as the fault says.
// Safe to use from any thread.
class SimCallLog
{
public:
    struct Fault
    {
        QString prefix;
        int times = 1; // negative: always
        SdkResult status = E_FAIL;
        int bytesReturned = -1; // >= 0: the request succeeds with this many bytes
    };

    // Records a request; the fault that hits it, if any (counted down).
    std::optional<Fault> record(const QString &line);
    void addFault(const Fault &fault);
    // A request starting with prefix fails `times` times with status.
    void failCalls(const QString &prefix, int times = 1, SdkResult status = E_FAIL);
    void clearFaults();

    QStringList lines() const;
    // The lines recorded since the last take, and forgets them.
    QStringList take();
    void clear();
    // Whether requests are recorded at all (faults still apply).
    void setEnabled(bool on);

private:
    mutable QMutex m_mutex;
    QStringList m_lines;
    QList<Fault> m_faults;
    bool m_enabled = true;
};
