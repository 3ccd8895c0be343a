#pragma once

#include <QElapsedTimer>
#include <QObject>

#include <atomic>

class KvXYControl;
class QTimer;

// Watches one axis after a move until the stage reports that it stopped. Lives on
// the stage controller's poll thread; started and stopped by queued calls. Every
// interval it reads the axis's motion state (0 stopped, 1 moving, 2 error); a
// reading that fails is no answer and polling goes on, so only the stage itself or
// the time-out ends a watch.
class MotionStateWorker : public QObject
{
    Q_OBJECT
public:
    explicit MotionStateWorker(KvXYControl *controller);

    // True from a claim (or startMonitor) until the watch ends; any thread.
    bool isWatching() const { return m_watching.load(); }
    // Marks the poller busy for a watch about to be started by a queued
    // startMonitor; false when a watch already runs (or is about to).
    bool tryClaim()
    {
        bool idle = false;
        return m_watching.compare_exchange_strong(idle, true);
    }
    // Poll interval and give-up time, 200 and 5000 ms unless a test shortens them.
    void setTimings(int intervalMs, int timeoutMs);

signals:
    void motionStopped(int axis, int dir);
    void motionError(int axis, int dir);
    void motionTimeout(int axis, int dir);

public slots:
    void startMonitor(int axis, int dir);
    void stopMonitor();
    void pollState();

private:
    void finish();

    QTimer *m_timer = nullptr;
    QElapsedTimer m_elapsed;
    int m_axis = 0;
    KvXYControl *m_controller = nullptr;
    int m_dir = 0;
    int m_count = 0;
    int m_stableCount = 1;
    std::atomic<int> m_intervalMs{200};
    std::atomic<int> m_timeoutMs{5000};
    std::atomic<bool> m_watching{false};
};
