#pragma once

#include "panels/kvoemcapturepanel.h"

#if defined(OSTREL_EDITION_Tovik)

#include <QDateTime>

#include <functional>

class QCheckBox;
class QLabel;
class QRadioButton;
class QSlider;
class QSpinBox;
class QTimer;
class KvStepButton;

// Capture panel of the Tovik edition: snap, record and resolutions, a focus motor
// (coarse and fine steps, a position slider shown inverted), the light level, timed
// capture (interval, then loop, a count or a total time, optional light lead time)
// and a date / time / temperature watermark refreshed every second.
//
// Its settings live at the top level of the settings store, read when it is built and
// written when it is destroyed. The light level the user chose wins over the camera's
// and is kept across sessions without a camera that has a light source.
class KvOemCapturePanel_TOVIK : public KvOemCapturePanel
{
    Q_OBJECT
public:
    explicit KvOemCapturePanel_TOVIK(QWidget *parent = nullptr);
    ~KvOemCapturePanel_TOVIK() override;

    void setItemEnabled(int item, bool enabled) override;
    void setFocusPosition(int position, int min, int max) override;
    void setLightValue(int value, int min, int max) override;
    void setAutoCaptureRunning(bool running) override;
    int captureInterval() const override;
    int captureCount() const override;
    int captureTotalTime() const override;
    int lightCompensation() const override;

    bool isAutoCaptureRunning() const { return m_running; }
    int lightValue() const { return m_lightValue; }
    int captureMode() const { return m_captureMode; }

    // The open camera's temperature text (empty without one); set by the control panel.
    void setTemperatureSource(std::function<QString()> source)
    {
        m_temperature = std::move(source);
    }
    // The clock of the watermark (tests).
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }
    void updateWatermark();
    void setCaptureModeRadio(int mode);
    void setRefreshTimer(bool on);

    // Controls, for tests.
    KvStepButton *focusButton(int i) const { return m_focusButtons[i]; } // coarse +, -, fine +, -
    QSlider *focusSlider() const { return m_focusSlider; }
    QSlider *lightSlider() const { return m_lightSlider; }
    QLabel *lightLabel() const { return m_lightLabel; }
    QSpinBox *intervalMinutes() const { return m_intervalMin; }
    QSpinBox *intervalSeconds() const { return m_intervalSec; }
    QSpinBox *countBox() const { return m_count; }
    QSpinBox *totalHours() const { return m_totalHours; }
    QSpinBox *totalMinutes() const { return m_totalMinutes; }
    QRadioButton *modeRadio(int mode) const; // 0 loop, 1 count, 2 total time
    QCheckBox *lightCompCheck() const { return m_lightComp; }
    QSpinBox *lightCompSeconds() const { return m_lightCompSec; }
    QPushButton *startButton() const { return m_start; }
    QCheckBox *watermarkCheck(int i) const { return m_markChecks[i]; } // date, time, temp

protected:
    void initUI() override;

private slots:
    void onFocusStep(int delta);
    void onFocusSliderReleased();
    void onLightSliderMoved(int val);
    void onCapModeRadioClicked();
    void onCapCompCkbClicked();
    void onCapBtnClicked();

private:
    int focusPositionOf(int sliderValue) const;
    int captureIntervalSeconds() const;
    void readSettings();
    void writeSettings() const;

    static constexpr int CoarseStep = 10;
    static constexpr int FineStep = 2;
    static constexpr int DefaultInterval = 300;
    static constexpr int DefaultCount = 10;
    static constexpr int DefaultTotalTime = 86400;
    static constexpr int DefaultLightComp = 3;

    KvStepButton *m_focusButtons[4] = {};
    QSlider *m_focusSlider = nullptr;
    QLabel *m_lightLabel = nullptr;
    QSlider *m_lightSlider = nullptr;
    QSpinBox *m_intervalMin = nullptr;
    QSpinBox *m_intervalSec = nullptr;
    QRadioButton *m_loopRadio = nullptr;
    QRadioButton *m_countRadio = nullptr;
    QSpinBox *m_count = nullptr;
    QRadioButton *m_totalRadio = nullptr;
    QSpinBox *m_totalHours = nullptr;
    QSpinBox *m_totalMinutes = nullptr;
    QCheckBox *m_lightComp = nullptr;
    QSpinBox *m_lightCompSec = nullptr;
    QPushButton *m_start = nullptr;
    QLabel *m_markValues[3] = {};
    QCheckBox *m_markChecks[3] = {};
    QLabel *m_focusMaxLabel = nullptr;
    QLabel *m_focusMinLabel = nullptr;
    QTimer *m_refreshTimer = nullptr;
    int m_captureMode = 0;
    int m_lightValue = -1;
    bool m_running = false;
    std::function<QString()> m_temperature;
    std::function<QDateTime()> m_clock;
};

#endif
