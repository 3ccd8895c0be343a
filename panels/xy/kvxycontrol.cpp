/*
 * Turns stage requests into accessory-library calls on the controller's thread and mirrors the
 * results in the m_params cache. initxyControl opens the stage and fills the cache; after that,
 * requests update the cache and paramRead publishes it. A reset or go-home sets m_motionPending,
 * which parks further commands until onEventCome gets the result and runs them. A step or a
 * position write is instead followed by the MotionStateWorker, whose motionStopped clears the
 * motion state. While the controller's thread runs, cache and queue may be touched only there, as
 * neither is locked.
 */
#include "panels/xy/kvxycontrol.h"

#include "base/sdkbinding.h"
#include "base/settingshelpers.h"
#include "panels/xy/motionstateworker.h"

#include <QMetaObject>

const unsigned char xyParamFlags[16] = {0, 3, 3, 3, 3, 3, 3, 1, 3, 3, 1, 3, 0, 3, 5, 5};

namespace {

constexpr int Attempts = 6;
// Commands kept while a reset or go-home runs; more are dropped (the oldest stay:
// they were given first).
constexpr size_t QueueLimit = 32;
constexpr int StageBaud = 115200;
const char *const Group = "Accessories";
const char *const StepKeys[2] = {"XYRelativeX", "XYRelativeY"};

bool stageBound()
{
    return sdkBinding && sdkBinding->accessoryLibrary && sdkBinding->xy_Open;
}

bool validAxis(int axis)
{
    return axis == XyAxisX || axis == XyAxisY;
}

// Ids read again after a write of the id, in this order.
QVector<int> rereadsAfter(int id)
{
    switch (id) {
    case XyParamSubdivision:
        return {2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    case XyParamLowerLimit:
    case XyParamUpperLimit:
        return {XyParamHomePosition, XyParamPosition, XyParamResetSpan};
    case 5:
    case 6:
        return {8, 9};
    default:
        return {};
    }
}

} // namespace

KvXYControl::KvXYControl()
{
    // paramRead crosses threads by queued connection, which needs the type registered; the static
    // runs the registration once for all controllers.
    static const int registered = qRegisterMetaType<xyParam>("xyParam");
    Q_UNUSED(registered)
    m_poller = new MotionStateWorker(this);
    m_poller->moveToThread(&m_pollThread);
    // quit() ends the poll thread, and its finished signal then deletes the poller, so the
    // destructor only clears the pointer.
    connect(&m_pollThread, &QThread::finished, m_poller, &QObject::deleteLater);
    connect(m_poller, &MotionStateWorker::motionStopped, this, &KvXYControl::onMotionStopped,
            Qt::QueuedConnection);
    connect(m_poller, &MotionStateWorker::motionError, this, &KvXYControl::onMotionError,
            Qt::QueuedConnection);
    connect(m_poller, &MotionStateWorker::motionTimeout, this, &KvXYControl::onMotionTimeout,
            Qt::QueuedConnection);
    m_pollThread.start(QThread::InheritPriority);
}

KvXYControl::~KvXYControl()
{
    // The poller can no longer use the handle once its thread has ended.
    m_pollThread.quit();
    m_pollThread.wait();
    m_poller = nullptr;
    if (handle()) {
        // If no stage was ever opened, readParam has not loaded the steps, and writing them would
        // replace the stored ones.
        for (int axis = 0; axis < 2; ++axis)
            writeSetting(Group, StepKeys[axis], m_params[axis][XyParamRelativeMove].value);
        closeStage();
    }
}

void KvXYControl::deviceCallback(void *context, int event, SdkResult status, int axis)
{
    // Runs on the library's thread, so it touches neither cache nor queue; the queued connection
    // made in initxyControl carries the event to onEventCome.
    if (auto *self = static_cast<KvXYControl *>(context))
        emit self->eventOccurred(event, long(status), axis);
}

void KvXYControl::closeStage()
{
    // The exchange takes the handle out before closing, so handle() is already null for other
    // callers and a second call closes nothing.
    const XyHandle h = m_handle.exchange(nullptr);
    if (h && sdkBinding && sdkBinding->xy_Close)
        sdkBinding->xy_Close(h);
    // Commands waiting for a move of the stage that is gone are not replayed on the
    // next connection.
    m_motionPending = false;
    m_queued.clear();
}

void KvXYControl::stopPoller()
{
    // A blocking call to a thread that is not running would wait forever, and one made from the
    // poll thread itself would deadlock.
    if (m_poller && m_pollThread.isRunning())
        QMetaObject::invokeMethod(m_poller, &MotionStateWorker::stopMonitor,
                                  Qt::BlockingQueuedConnection);
}

void KvXYControl::readParam(int id, int axis)
{
    const XyHandle h = handle();
    if (!h)
        return;
    xyParam &p = m_params[axis][id];
    // The step length is kept by the program, in its settings, and is not read from the stage.
    if (id == XyParamRelativeMove) {
        p.value = int(readSetting(Group, StepKeys[axis], 100, 0, 65535));
        return;
    }
    p.flags = xyParamFlags[id];
    if (!(p.flags & 1))
        return;
    int value = 0;
    // Up to six tries; if all fail the cache keeps its earlier value, and likewise min, max and
    // def below.
    for (int i = 0; i < Attempts; ++i) {
        if (sdkBinding->xy_Get(h, id, axis, &value) >= 0) {
            p.value = value;
            break;
        }
    }
    if (!(p.flags & 2))
        return;
    int min = 0, max = 0, def = 0;
    for (int i = 0; i < Attempts; ++i) {
        if (sdkBinding->xy_Range(h, id, axis, &min, &max, &def) >= 0) {
            p.min = min;
            p.max = max;
            p.def = def;
            break;
        }
    }
}

void KvXYControl::emitParam(int id, int axis)
{
    emit paramRead(id, axis, m_params[axis][id]);
}

void KvXYControl::refresh(int id, int axis)
{
    readParam(id, axis);
    emitParam(id, axis);
}

void KvXYControl::setAndEmit(int id, int axis, int value)
{
    m_params[axis][id].value = value;
    emitParam(id, axis);
}

void KvXYControl::initxyControl()
{
    if (handle()) {
        stopPoller();
        closeStage();
    }
    if (stageBound()) {
        const int port = sdkBinding->xy_DetectPortNum ? sdkBinding->xy_DetectPortNum() : -1;
        if (port >= 0)
            m_handle = sdkBinding->xy_Open(port, StageBaud, &KvXYControl::deviceCallback, this);
    }
    if (!handle()) {
        emit initFinished(false);
        return;
    }
    // The unique flag keeps a repeated call from connecting the slot twice, which would handle
    // each event twice.
    connect(this, &KvXYControl::eventOccurred, this, &KvXYControl::onEventCome,
            Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection));
    for (int axis = 0; axis < 2; ++axis)
        for (int id = XyParamFirst; id <= XyParamLast; ++id)
            readParam(id, axis);
    emit initFinished(true);
}

void KvXYControl::onReadAllParams()
{
    for (int axis = 0; axis < 2; ++axis)
        for (int id = XyParamFirst; id <= XyParamLast; ++id)
            emitParam(id, axis);
}

void KvXYControl::onWriteParam(int id, int axis, int val)
{
    if (id < XyParamFirst || id > XyParamLast || !validAxis(axis))
        return;
    // Only writable ids go to the stage and have to wait; the captured call comes back here once
    // the move is over.
    if ((xyParamFlags[id] & 2) &&
        deferWhileMotionPending([this, id, axis, val] { onWriteParam(id, axis, val); }))
        return;
    xyParam &p = m_params[axis][id];
    // An id without bit 1, such as 12, falls through to the last line and changes only the cache.
    // A value equal to the cached one is not sent either.
    if ((xyParamFlags[id] & 2) && val != p.value) {
        const XyHandle h = handle();
        if (!h || sdkBinding->xy_Set(h, id, axis, val) < 0) {
            emitParam(id, axis); // the page shows the old value again
            return;
        }
        for (int other : rereadsAfter(id))
            refresh(other, axis);
        // Direction 0 tells onMotionStopped that the target is already cached, so it only clears
        // the motion state.
        if (id == XyParamPosition && !m_poller->isWatching()) {
            setAndEmit(XyParamMotionState, axis, 1);
            watch(axis, 0);
        }
    }
    p.value = val;
}

void KvXYControl::watch(int axis, int dir)
{
    if (!m_poller->tryClaim())
        return;
    MotionStateWorker *poller = m_poller;
    QMetaObject::invokeMethod(
        poller, [poller, axis, dir] { poller->startMonitor(axis, dir); }, Qt::QueuedConnection);
}

void KvXYControl::onStepMove(int axis, int dir)
{
    const XyHandle h = handle();
    if (!h || !validAxis(axis))
        return;
    if (deferWhileMotionPending([this, axis, dir] { onStepMove(axis, dir); }))
        return;
    const int step = m_params[axis][XyParamRelativeMove].value;
    // dir gives the sign: step 100 with dir -1 sends -100.
    if (sdkBinding->xy_Set(h, XyParamRelativeMove, axis, dir * step) < 0)
        return;
    if (m_poller->isWatching())
        return; // sent, but not tracked on its own
    setAndEmit(XyParamMotionState, axis, 1);
    watch(axis, dir);
}

void KvXYControl::onMotionStopped(int axis, int dir)
{
    setAndEmit(XyParamMotionState, axis, 0);
    if (dir == 0)
        return;
    const xyParam *a = m_params[axis];
    const int step = dir * a[XyParamRelativeMove].value;
    // 64-bit sum: a position near the 32-bit limits plus a step cannot wrap.
    qint64 position = qint64(a[XyParamPosition].value) + step;
    // The new position is computed from the cache, not read back: 950 plus a step of 100 with an
    // upper limit of 1000 becomes 1000.
    if (position < a[XyParamLowerLimit].value)
        position = a[XyParamLowerLimit].value;
    if (position > a[XyParamUpperLimit].value)
        position = a[XyParamUpperLimit].value;
    setAndEmit(XyParamPosition, axis, int(position));
    const int div = a[XyParamSubdivision].value;
    if (axis == XyAxisX)
        emit move(div, step, 0);
    else
        emit move(div, 0, step);
}

void KvXYControl::onMotionError(int, int) {}

void KvXYControl::onMotionTimeout(int, int) {}

void KvXYControl::onReset(int axis)
{
    const XyHandle h = handle();
    if (!h || !validAxis(axis))
        return;
    if (deferWhileMotionPending([this, axis] { onReset(axis); }))
        return;
    if (sdkBinding->xy_Reset(h, axis) < 0)
        return;
    // Set only after the stage accepted the reset: a refused one returns above, so the queue does
    // not start waiting for its result.
    m_motionPending = true;
    setAndEmit(XyParamMotionState, axis, 1);
    // The position shown is the middle of the span, set at once and before the result event: a
    // span of 20000 gives 10000.
    setAndEmit(XyParamPosition, axis, m_params[axis][XyParamResetSpan].value / 2);
}

void KvXYControl::onGotoHome(int axis)
{
    const XyHandle h = handle();
    if (!h || !validAxis(axis))
        return;
    if (deferWhileMotionPending([this, axis] { onGotoHome(axis); }))
        return;
    if (sdkBinding->xy_GoToHomePoint(h, axis) < 0)
        return;
    m_motionPending = true;
    setAndEmit(XyParamMotionState, axis, 1);
    setAndEmit(XyParamHomed, axis, 0);
    setAndEmit(XyParamPosition, axis, m_params[axis][XyParamHomePosition].value);
}

// Goes to the stage at once, without deferWhileMotionPending, since a queued stop could act only
// after the move had ended.
void KvXYControl::onStop(int axis)
{
    const XyHandle h = handle();
    if (!h || !validAxis(axis))
        return;
    // A stop also drops what waited for the motion to end.
    m_queued.clear();
    int position = 0;
    if (sdkBinding->xy_Stop(h, axis, &position) < 0)
        return;
    setAndEmit(XyParamPosition, axis, position);
}

void KvXYControl::onReboot()
{
    if (deferWhileMotionPending([this] { onReboot(); }))
        return;
    if (const XyHandle h = handle())
        sdkBinding->xy_Reboot(h);
}

bool KvXYControl::deferWhileMotionPending(std::function<void()> command)
{
    if (!m_motionPending)
        return false;
    if (m_queued.size() < QueueLimit)
        m_queued.push_back(std::move(command));
    return true;
}

void KvXYControl::runQueued()
{
    // The flag is tested again on each pass: with a reset and a step queued, the replayed reset
    // sets m_motionPending and the step waits for the next result.
    while (!m_motionPending && !m_queued.empty()) {
        const std::function<void()> command = std::move(m_queued.front());
        m_queued.pop_front();
        command();
    }
}

void KvXYControl::onEventCome(int event, long, int axisId)
{
    switch (event) {
    case XyEventResetDone:
        if (!validAxis(axisId))
            return;
        // Cleared before runQueued, whose loop would otherwise not start.
        m_motionPending = false;
        setAndEmit(XyParamMotionState, axisId, 0);
        emit moveFinished();
        runQueued();
        break;
    case XyEventHomeDone:
        if (!validAxis(axisId))
            return;
        m_motionPending = false;
        setAndEmit(XyParamHomed, axisId, 1);
        setAndEmit(XyParamMotionState, axisId, 0);
        emit moveFinished();
        runQueued();
        break;
    case XyEventPortError:
    case XyEventPortLost:
        // Unplugging may report both: the stage is gone once.
        if (!handle())
            return;
        stopPoller();
        closeStage();
        emit initFinished(false);
        break;
    default:
        break;
    }
}
