#pragma once

#include "panels/kvcapturepanel.h"

#if defined(OSTREL_EDITION_Tovik)

// Sub-base of the capture panels of the OEM editions; adds nothing of its own.
class KvOemCapturePanel : public KvCapturePanel
{
    Q_OBJECT
public:
    using KvCapturePanel::KvCapturePanel;
};

#endif
