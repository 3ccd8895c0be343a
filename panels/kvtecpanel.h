#pragma once

#include "panels/endlabelledslider.h"
#include "panels/kvpanel.h"

class QPushButton;
class QRadioButton;
class QSpinBox;

// Thermo-electric cooler (on / off, target temperature with an explicit apply) and fan
// speed level. Switching the cooler on drives the fan to its maximum.
//
// setTecOn and setFanSpeed report like the user's switch and slider: the control
// panel's load order (cooler, then fan) lets a cooler that is on drive the fan to its
// maximum before the camera's own fan level is applied.
class KvTecPanel : public KvPanel
{
    Q_OBJECT
public:
    explicit KvTecPanel(QWidget *parent = nullptr);

    void setTecAvailable(bool on);
    void setFanEnabled(bool on);
    // Tenths of a degree: range min / 10 .. max / 10 (when either is non-zero), then
    // value / 10, truncating toward zero.
    void setTargetTemperature(int value, int min, int max);
    // Checks the radio and reports the status once (tecStatusChanged; when on, the
    // fan moves to its maximum).
    void setTecOn(bool on);
    // Range first (when min or max is non-zero, silently), then the level, which a
    // change reports (fanSpeedLevelChanged; level 0 switches the cooler off first).
    void setFanSpeed(int value, int min, int max);

    QRadioButton *onRadio() const { return m_on; }
    QRadioButton *offRadio() const { return m_off; }
    QSpinBox *targetSpin() const { return m_target; }
    QPushButton *applyButton() const { return m_apply; }
    QSlider *fanSlider() const { return m_fan.slider; }

signals:
    void tecStatusChanged(bool enable, int value = 0);
    void tecTempChanged(int degrees);
    void fanSpeedLevelChanged(int level);

private slots:
    void onTecStatusChanged();
    void onTecTempChanged();
    void onFanSpeedLevelChanged(int level);

protected:
    void initTitle() override;
    void initUI() override;

private:
    void updateTargetEnabled();

    QWidget *m_parent = nullptr;
    QRadioButton *m_on = nullptr;
    QRadioButton *m_off = nullptr;
    QSpinBox *m_target = nullptr;
    QPushButton *m_apply = nullptr;
    EndLabelledSlider m_fan;
};
