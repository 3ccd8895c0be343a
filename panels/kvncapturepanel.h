#pragma once

#include "panels/kvcapturepanel.h"

// The standard capture panel: snap and record buttons, live and snap resolutions.
class KvNCapturePanel : public KvCapturePanel
{
    Q_OBJECT
public:
    explicit KvNCapturePanel(QWidget *parent = nullptr);

protected:
    void initUI() override;
};
