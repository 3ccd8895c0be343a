#pragma once

#include "panels/endlabelledslider.h"
#include "panels/kvpanel.h"

// Heater level, off to high (0..5 until the camera gives its range).
class KvHeatPanel : public KvPanel
{
    Q_OBJECT
public:
    explicit KvHeatPanel(QWidget *parent = nullptr);

    // Range first (when min or max is non-zero), then the level; emits nothing.
    void setHeatLevel(int value, int min, int max);

    QSlider *slider() const { return m_heat.slider; }

signals:
    void heatvalchanged(int level);

protected:
    void initTitle() override;
    void initUI() override;

private:
    QWidget *m_parent = nullptr;
    EndLabelledSlider m_heat;
};
