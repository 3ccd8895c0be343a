#pragma once

// The canvas's link to the measurement manager. The manager, its message kinds and
// the shared shape space come from the measurement core; until that header is in
// the tree this file stands in with the message kinds only and the canvas runs
// without a manager (measureManager() is null).
#if __has_include("canvas/kvmeasuremanager.h")
#include "canvas/kvmeasuremanager.h"
#define OSTREL_HAVE_MEASURE_MANAGER 1
#else
#define OSTREL_HAVE_MEASURE_MANAGER 0
class KvMeasureManager;
enum eMMsg {
    MMsgNone = 0,
    MMsgChanged = 1,
    MMsgCursor = 2,
    MMsgToolReset = 3,
    MMsgInserted = 4,
    MMsgRemoved = 5,
    MMsgCurrentChanged = 6,
    MMsgSelectRow = 7,
    MMsgSelectRange = 8,
    MMsgCalibrationChanged = 9,
};
#endif

#include <QMetaType>
