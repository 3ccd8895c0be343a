#pragma once

#include "auxdrive.h"

#include <QMetaType>
#include <QObject>
#include <QThread>

#include <atomic>
#include <deque>
#include <functional>

class MotionStateWorker;

Q_DECLARE_METATYPE(xyParam)

// Read and write rules of the stage parameters, one byte per id 0 to 15: bit 0 the
// value is read from the stage, bit 1 it is writable and has a range, bit 2 a state
// value (14 homed, 15 motion state).
extern const unsigned char xyParamFlags[16];

// The program's only user of the accessory library's stage functions. Lives on the
// XY page's worker thread: finds and opens the stage, keeps a cache of the 15
// parameters of both axes, turns the page's requests into stage calls one at a
// time, and reports values, finished moves and a lost stage as signals (queued to
// the page). A MotionStateWorker on the controller's own poll thread watches each
// move until the stage reports it stopped.
//
// The stage handle is never closed while the poller can use it: the poller is
// stopped with a call that waits for its thread first, and the destructor ends the
// poll thread altogether before it closes the stage.
class KvXYControl : public QObject
{
    Q_OBJECT
public:
    KvXYControl();
    ~KvXYControl() override;

    // The accessory library's event callback, on its monitor thread: it only emits
    // eventOccurred on the controller (context).
    static void deviceCallback(void *context, int event, SdkResult status, int axis);

    XyHandle handle() const { return m_handle.load(); }
    // The cached parameter (on the controller's thread).
    xyParam param(int axis, int id) const { return m_params[axis & 1][id & 15]; }
    MotionStateWorker *poller() const { return m_poller; }
    // Commands waiting for the reset or go-home under way (the stage refuses every
    // command until its result came).
    int queuedCommands() const { return int(m_queued.size()); }

signals:
    void paramRead(int id, int axis, xyParam param);
    void motionStateChanged(bool moving);
    // The status is the library's 32-bit HRESULT widened by value, so a failure
    // stays negative.
    void eventOccurred(int event, long status, int axis);
    void move(int div, int dx, int dy);
    void initFinished(bool ok);
    void moveFinished();

public slots:
    void onReadAllParams();
    void initxyControl();
    void onWriteParam(int id, int axis, int val);
    void onStepMove(int axis, int dir);
    void onReset(int axis);
    void onGotoHome(int axis);
    void onStop(int axis);
    void onReboot();
    void onEventCome(int event, long ret, int axisId);
    void onMotionStopped(int axis, int dir);
    void onMotionError(int axis, int dir);
    void onMotionTimeout(int axis, int dir);

private:
    void readParam(int id, int axis);
    // readParam, then paramRead of the cache.
    void refresh(int id, int axis);
    void setAndEmit(int id, int axis, int value);
    void emitParam(int id, int axis);
    // Starts a watch of the axis unless one runs.
    void watch(int axis, int dir);
    // Stops the poller and waits until its thread ran the stop.
    void stopPoller();
    void closeStage();
    // While a reset or go-home result is awaited the command waits in the queue and
    // true is returned; the queue runs, in order, once the result came. A stop or
    // a lost stage empties it.
    bool deferWhileMotionPending(std::function<void()> command);
    void runQueued();

    QThread m_pollThread;
    MotionStateWorker *m_poller = nullptr;
    std::atomic<XyHandle> m_handle{nullptr};
    xyParam m_params[2][16];
    bool m_motionPending = false;
    std::deque<std::function<void()>> m_queued;
};
