/*
 * Polls one axis on a timer and ends each watch with one signal: stopped, error or time-out.
 * startMonitor arms the timer, pollState judges each reading, and finish clears the busy flag that
 * tryClaim sets from other threads.
 */
#include "panels/xy/motionstateworker.h"

#include "base/sdkbinding.h"
#include "panels/xy/kvxycontrol.h"

#include <QTimer>

MotionStateWorker::MotionStateWorker(KvXYControl *controller) : m_controller(controller)
{
    m_timer = new QTimer(this);
    m_timer->setInterval(m_intervalMs);
    connect(m_timer, &QTimer::timeout, this, &MotionStateWorker::pollState);
}

void MotionStateWorker::setTimings(int intervalMs, int timeoutMs)
{
    m_intervalMs = intervalMs;
    m_timeoutMs = timeoutMs;
}

void MotionStateWorker::startMonitor(int axis, int dir)
{
    m_axis = axis;
    m_dir = dir;
    m_count = 0;
    m_elapsed.restart();
    m_watching = true;
    // Passing the interval here makes a change by setTimings count from the next watch on.
    m_timer->start(m_intervalMs);
}

void MotionStateWorker::stopMonitor()
{
    finish();
}

void MotionStateWorker::finish()
{
    m_timer->stop();
    m_watching = false;
}

void MotionStateWorker::pollState()
{
    // Checked before the reading, so a stage that keeps failing to answer still runs into the
    // time-out.
    if (m_elapsed.elapsed() > m_timeoutMs) {
        // The watch ends before the signal goes out, so a directly connected slot can already
        // claim the next one.
        finish();
        emit motionTimeout(m_axis, m_dir);
        return;
    }
    const XyHandle handle = m_controller ? m_controller->handle() : nullptr;
    if (!m_controller || !sdkBinding || !sdkBinding->xy_Get) {
        finish();
        emit motionError(m_axis, m_dir);
        return;
    }
    int value = 0;
    if (sdkBinding->xy_Get(handle, XyParamMotionState, m_axis, &value) < 0) {
        m_count = 0; // no answer: the stage may still move
        return;
    }
    if (value == 0) {
        if (++m_count >= m_stableCount) {
            finish();
            emit motionStopped(m_axis, m_dir);
        }
    } else if (value == 2) {
        finish();
        emit motionError(m_axis, m_dir);
    } else {
        m_count = 0;
    }
}
