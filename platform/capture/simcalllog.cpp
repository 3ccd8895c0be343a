/*
 * Keeps the request log and the injected faults behind one mutex. Each request passes through
 * record(), which appends its line and returns the fault to apply, leaving it to the caller to act
 * on it.
 */
#include "platform/capture/simcalllog.h"

std::optional<SimCallLog::Fault> SimCallLog::record(const QString &line)
{
    QMutexLocker lock(&m_mutex);
    if (m_enabled)
        m_lines.append(line);
    for (int i = 0; i < m_faults.size(); ++i) {
        Fault &f = m_faults[i];
        if (!line.startsWith(f.prefix))
            continue;
        // Copied before the countdown, since removeAt would leave the reference dangling. The
        // earliest added match wins, and later ones wait their turn.
        const Fault hit = f;
        if (f.times > 0 && --f.times == 0)
            m_faults.removeAt(i);
        return hit;
    }
    return std::nullopt;
}

void SimCallLog::addFault(const Fault &fault)
{
    QMutexLocker lock(&m_mutex);
    m_faults.append(fault);
}

void SimCallLog::failCalls(const QString &prefix, int times, SdkResult status)
{
    addFault(Fault{prefix, times, status, -1});
}

void SimCallLog::clearFaults()
{
    QMutexLocker lock(&m_mutex);
    m_faults.clear();
}

QStringList SimCallLog::lines() const
{
    QMutexLocker lock(&m_mutex);
    return m_lines;
}

QStringList SimCallLog::take()
{
    QMutexLocker lock(&m_mutex);
    // The swap under one lock means a line recorded by another thread is either returned now or
    // kept for the next call.
    QStringList out;
    out.swap(m_lines);
    return out;
}

void SimCallLog::clear()
{
    QMutexLocker lock(&m_mutex);
    m_lines.clear();
}

void SimCallLog::setEnabled(bool on)
{
    QMutexLocker lock(&m_mutex);
    m_enabled = on;
}
