#pragma once

#include "vexoclass.h"

class QLibrary;

// The classification library and its two entries, bound once by the prediction
// panel of the inspection edition and read by the live canvas's classification and
// by the control panel. `classifierBinding` stays null until the library is loaded
// with both entries; the record is written before any reader runs and only read
// afterwards.
struct ClassifierBinding
{
    QLibrary *library = nullptr;
    PFN_initNorvSmartPredictTool initNorvSmartPredictTool = nullptr;
    PFN_VexoExcuteCls VexoExcuteCls = nullptr;
};

extern ClassifierBinding *classifierBinding;
