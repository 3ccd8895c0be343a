#pragma once

#include "panels/kvpanel.h"

class QRadioButton;

// Mains (light) frequency against flicker: 50 Hz, 60 Hz or DC. The choice also sets
// the step in which exposure times are rounded. The camera's codes are 0 = 60 Hz,
// 1 = 50 Hz, 2 = DC. The setter re-emits like a user choice: the control panel takes
// the exposure step from it.
class KvPowerPanel : public KvPanel
{
    Q_OBJECT
public:
    explicit KvPowerPanel(QWidget *parent = nullptr);

    void setLightFrequency(int index, bool checked);

    QRadioButton *radio(int code) const; // by the camera's code, null for others

signals:
    void clickedLightFrequency(int index, bool checked);
    void expTimeStepChanged(float milliseconds);

private slots:
    void onClickedLightFrequency(bool checked = false);

protected:
    void initTitle() override;
    void initUI() override;

private:
    QRadioButton *m_50 = nullptr;
    QRadioButton *m_60 = nullptr;
    QRadioButton *m_dc = nullptr;
    QWidget *m_parent = nullptr;
};
