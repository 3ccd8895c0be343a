#pragma once

#include "panels/kvpanel.h"

class QGridLayout;
class QLabel;
class QPushButton;
class QRadioButton;
class QSlider;
class KvStepButton;

// Motorised focus and zoom: auto or manual focus, one-shot and reset commands, a
// vertical focus slider with step buttons (shown as the camera's position and, with an
// absolute travel, in millimetres) and a vertical zoom slider with step buttons (shown
// as a magnification, position / 10 followed by "x").
//
// The setters show the camera's values without sending them back. A camera without a
// zoom is told by an open-time setZoom without limits; once a camera has shown a zoom,
// a later position report of 0 only moves the slider. An open-time setFocusPosition
// (limits given) starts the next camera's zoom decision afresh.
class KvAfPanel : public KvPanel
{
    Q_OBJECT
public:
    explicit KvAfPanel(QWidget *parent = nullptr);

    // 0 manual, 1 auto (radios and enable states); any other mode only sets the auto flag.
    void setAfMode(int mode);
    // Range first (when min or max is non-zero), then the position; emits nothing and
    // leaves the current labels alone. Absolute limits in micrometres.
    void setFocusPosition(int pos, int min, int max, int absMin, int absMax);
    // With limits: the camera has a zoom (column shown, range, position). Without: a
    // position report, or, for a camera that has shown no zoom, no zoom (column hidden).
    void setZoom(int pos, int min, int max);
    // One single step up (direction > 0) or down, like the step buttons: the camera is told.
    void stepZoom(int direction);
    bool isAutoMode() const { return m_auto; }
    bool hasZoom() const { return m_hasZoom; }

    QRadioButton *autoRadio() const { return m_autoRadio; }
    QRadioButton *manualRadio() const { return m_manualRadio; }
    QPushButton *onceButton() const { return m_once; }
    QPushButton *resetButton() const { return m_reset; }
    QSlider *focusSlider() const { return m_focus; }
    QSlider *zoomSlider() const { return m_zoom; }
    KvStepButton *focusUpButton() const { return m_focusUp; }
    KvStepButton *focusDownButton() const { return m_focusDown; }
    KvStepButton *zoomUpButton() const { return m_zoomUp; }
    KvStepButton *zoomDownButton() const { return m_zoomDown; }
    QLabel *focusCurrentLabel() const { return m_focusCur; }
    QLabel *focusMaximumLabel() const { return m_focusMax; }
    QLabel *focusMinimumLabel() const { return m_focusMin; }
    QLabel *mmCurrentLabel() const { return m_mmCur; }
    QLabel *mmMaximumLabel() const { return m_mmMax; }
    QLabel *mmMinimumLabel() const { return m_mmMin; }
    QLabel *zoomCurrentLabel() const { return m_zoomCur; }
    QLabel *zoomMaximumLabel() const { return m_zoomMax; }
    QLabel *zoomMinimumLabel() const { return m_zoomMin; }

signals:
    void clickedAfMode(int mode);
    void sliderPressed();
    void sliderReleased();
    void valuePositionChanged(int position);
    void valueZoomChanged(int position);
    void afPanelHideStatusChanged(int code);

private slots:
    void onRadioBtnClicked();
    void onValueChangedPosition(int value);
    void onValueChangedZoom(int value);

protected:
    void initTitle() override;
    void initUI() override;
    void hideStatusChanged() override;

private:
    void setFocusControlsEnabled(bool on);
    void showMillimetres(bool shown);
    void showZoomColumn(bool shown);
    void showZoomText(int value);
    QString millimetreText(int position) const;

    QWidget *m_parent = nullptr;
    int m_absMin = 0;
    int m_absMax = 0;
    bool m_auto = false;
    bool m_hasZoom = false;

    QGridLayout *m_grid = nullptr;
    QRadioButton *m_autoRadio = nullptr;
    QRadioButton *m_manualRadio = nullptr;
    QPushButton *m_once = nullptr;
    QPushButton *m_reset = nullptr;
    QSlider *m_focus = nullptr;
    QSlider *m_zoom = nullptr;
    KvStepButton *m_focusUp = nullptr;
    KvStepButton *m_focusDown = nullptr;
    KvStepButton *m_zoomUp = nullptr;
    KvStepButton *m_zoomDown = nullptr;
    QLabel *m_zoomCaption = nullptr;
    QLabel *m_focusCaption = nullptr;
    QLabel *m_focusMax = nullptr;
    QLabel *m_focusCur = nullptr;
    QLabel *m_focusMin = nullptr;
    QLabel *m_mmMax = nullptr;
    QLabel *m_mmCur = nullptr;
    QLabel *m_mmMin = nullptr;
    QLabel *m_zoomMax = nullptr;
    QLabel *m_zoomCur = nullptr;
    QLabel *m_zoomMin = nullptr;
};
