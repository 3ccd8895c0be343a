#pragma once

#include "panels/kvcapturepanel.h"
#include "panels/sliderrow.h"

class QCheckBox;
class QGroupBox;
class QRadioButton;
class QSpinBox;

// Capture panel of cameras that trigger: besides snap, record and the resolutions a
// saving format and gain, video mode (auto exposure, target, exposure time) and trigger
// mode (source, trigger exposure time, frame count, single / loop / sequence).
//
// Trigger sources are the camera's own codes, stored with each combo item: with IO
// lines 0-4 are the lines and 5 is software, without them 0 is software and 1 the
// external input. Only the sources the camera's capability flags name are listed.
class KvTriggerPanel : public KvCapturePanel
{
    Q_OBJECT
public:
    static constexpr qint64 SoftwareTriggerFlag = 0x80000;
    static constexpr qint64 ExternalTriggerFlag = 0x100000;

    explicit KvTriggerPanel(QWidget *parent = nullptr);

    void resetSelections() override;
    void clearResolutions() override;
    void setItemEnabled(int item, bool enabled) override;
    void resetFormatIndex() override;
    void clearFormats() override;
    void addFormat(const QString &name) override;
    void setFormatIndex(int index) override;
    void setAutoExposure(bool on) override;
    bool isAutoExposure() const override;
    bool isTriggerMode() const override;
    void setExpTarget(int value, int min, int max) override;
    void setGain(int value, int min, int max) override;
    void setExpTimeSlider(int position, int min, int max) override;
    void setExpTargetText(int value) override;
    void setExpTimeText(qulonglong microseconds) override;
    void setGainText(int value) override;
    void setTriggerControlsEnabled(bool on, const CameraParamBlock *params) override;
    void setCaptureMode(bool video) override;
    void stopTrigger() override;
    void setTriggerTime(qulonglong microseconds, int maximum) override;
    void setTriggerSources(qint64 flags, bool ioLines) override;
    void setTriggerSource(int source, bool enabled) override;
    void setTriggerNumber(int count, bool enabled) override;
    int expTimeSliderValue() const override;
    int gainSliderValue() const override;
    qulonglong triggerTime() const override;
    void setGainVisible(bool visible) override;

    // The camera code of the chosen source, -1 when none is chosen.
    int currentSource() const;
    int softwareSource() const { return m_ioLines ? 5 : 0; }
    bool isSoftwareSource() const { return currentSource() == softwareSource(); }
    void limitTimeSpins(int maximum);

    // Controls, for the control panel's layout code and for tests.
    QComboBox *formatCombo() const { return m_formatCombo; }
    QComboBox *sourceCombo() const { return m_sourceCombo; }
    QCheckBox *autoExposureCheck() const { return m_autoExp; }
    const SliderRow &targetRow() const { return m_target; }
    const SliderRow &timeRow() const { return m_time; }
    const SliderRow &gainRow() const { return m_gain; }
    QSpinBox *timeSpin(int unit) const { return m_timeSpins[unit]; } // 0 min .. 3 us
    QSpinBox *numberSpin() const { return m_number; }
    QPushButton *singleButton() const { return m_single; }
    QPushButton *loopButton() const { return m_loop; }
    QPushButton *sequenceButton() const { return m_sequence; }
    QRadioButton *videoRadio() const { return m_videoRadio; }
    QRadioButton *triggerRadio() const { return m_triggerRadio; }

protected:
    void initUI() override;
    void hideStatusChanged() override;

private slots:
    void onExpTgtValueChanged(int value);
    void onExpTimeValueChanged(int value);
    void onExpGainValueChanged(int value);
    void onVideoModeClicked(bool checked);
    void onTriggerModeClicked(bool checked);
    void onTriggerSourceChanged(int index);
    void onTriggerTimeChanged(int);
    void onBtnSingleClicked();
    void onBtnLoopClicked();
    void onBtnSeqClicked();

private:
    void pressTriggerButton(QPushButton *button, const char *idleKey, eTriggerType type);
    void setSingleLoopEnabled(bool on);
    void connectSource(bool on);

    bool m_running = false;
    bool m_ioLines = false;
    QComboBox *m_formatCombo = nullptr;
    QCheckBox *m_autoExp = nullptr;
    SliderRow m_target;
    SliderRow m_time;
    SliderRow m_gain;
    QRadioButton *m_videoRadio = nullptr;
    QRadioButton *m_triggerRadio = nullptr;
    QComboBox *m_sourceCombo = nullptr;
    QSpinBox *m_timeSpins[4] = {};
    QPushButton *m_single = nullptr;
    QPushButton *m_loop = nullptr;
    QPushButton *m_sequence = nullptr;
    QPushButton *m_option = nullptr;
    QSpinBox *m_number = nullptr;
    QGroupBox *m_videoGroup = nullptr;
    QGroupBox *m_triggerGroup = nullptr;
    int m_triggerTimeMax = 0;
    QMetaObject::Connection m_sourceConnection;
};
