#pragma once

#include "panels/endlabelledslider.h"
#include "panels/kvpanel.h"

// Black level: one slider (0..31 until the camera's bit depth widens it) with its value
// and its two ends. The control panel sets the range, the maximum label and the value
// label directly through the accessors.
class KvBlackLevelPanel : public KvPanel
{
    Q_OBJECT
public:
    explicit KvBlackLevelPanel(QWidget *parent = nullptr);

    QSlider *slider() const { return m_bl.slider; }
    QLabel *valueLabel() const { return m_bl.value; }
    QLabel *maximumLabel() const { return m_bl.high; }

signals:
    void sliderValChanged(int value);

protected:
    void initTitle() override;
    void initUI() override;

private:
    QWidget *m_parent = nullptr;
    EndLabelledSlider m_bl;
};
