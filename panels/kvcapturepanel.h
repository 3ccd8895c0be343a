#pragma once

#include "base/kvcameraevents.h"
#include "panels/kvpanel.h"

class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QPushButton;
struct CameraParamBlock;

// Sub-base of the capture panels (standard, trigger, OEM timed capture). It declares
// every capture signal and the fixed list of setters and getters through which the
// control panel drives whichever variant is current; the defaults do nothing (getters
// return false or 0), except the resolution combos and setItemEnabled codes 0-3.
//
// setItemEnabled codes: 0 snap, 1 record, 2 snap combo, 3 preview combo, 4 capture
// mode, 6 target, 7 exposure time, 8 gain, 11 single, 12 loop, 13 sequence, 15 all
// timed-capture controls, 16 format. A variant handles its own codes and then calls
// the sub-base's.
class KvCapturePanel : public KvPanel
{
    Q_OBJECT
public:
    explicit KvCapturePanel(QWidget *parent = nullptr);

    virtual void resetSelections();
    virtual void clearResolutions();
    virtual void setItemEnabled(int item, bool enabled);
    virtual void resetFormatIndex() {}
    virtual void clearFormats() {}
    virtual void addFormat(const QString &) {}
    virtual void setFormatIndex(int) {}
    virtual void setAutoExposure(bool) {}
    virtual bool isAutoExposure() const { return false; }
    virtual bool isTriggerMode() const { return false; }
    virtual void setExpTarget(int, int, int) {}
    virtual void setGain(int, int, int) {}
    virtual void setExpTimeSlider(int, int, int) {}
    virtual void setExpTargetText(int) {}
    virtual void setExpTimeText(qulonglong) {}
    virtual void setGainText(int) {}
    virtual void setTriggerControlsEnabled(bool, const CameraParamBlock *) {}
    virtual void setCaptureMode(bool) {}
    virtual void stopTrigger() {}
    virtual void setTriggerTime(qulonglong, int) {}
    virtual void setTriggerSources(qint64, bool) {}
    virtual void setTriggerSource(int, bool) {}
    virtual void setTriggerNumber(int, bool) {}
    virtual int expTimeSliderValue() const { return 0; }
    virtual int gainSliderValue() const { return 0; }
    virtual qulonglong triggerTime() const { return 0; }
    virtual void setFocusPosition(int, int, int) {}
    virtual void setLightValue(int, int, int) {}
    virtual void setAutoCaptureRunning(bool) {}
    virtual int captureInterval() const { return 0; }
    virtual int captureCount() const { return 0; }
    virtual int captureTotalTime() const { return 0; }
    virtual int lightCompensation() const { return 0; }
    virtual void setGainVisible(bool) {}

    // Insertions never emit; silent index changes neither.
    void addPreviewResolution(const QString &text);
    void addSnapResolution(const QString &text);
    void setPreviewResIndex(int index, bool silent);
    void setSnapResIndex(int index, bool silent);
    void setRecording(bool recording);

    QComboBox *previewCombo() const { return m_previewCombo; }
    QComboBox *snapCombo() const { return m_snapCombo; }
    QPushButton *snapButton() const { return m_snapButton; }
    QPushButton *recordButton() const { return m_recordButton; }

    // Written by the control panel from the camera's "expTimeEdit" entry.
    bool expTimeEditAvailable = false;

signals:
    void expPanelHideStatusChanged(int code);
    void curPrevResIndexChanged(int index);
    void curSnapResIndexChanged(int index);
    void curFormatIndexChanged(int index);
    void clickedBtnCapture(bool checked);
    void clickedBtnRecord(bool checked);
    void sliderPressed();
    void sliderReleased();
    void expTimeSliderReleased();
    void aexpStateChanged(int state);
    void expTgtValueChanged(int value);
    void expTimeValueChanged(int value);
    void expGainValueChanged(int value);
    void captureModeChanged(bool video);
    void trigger(eTriggerType type);
    void triggerTimeChange(qulonglong microseconds);
    void triggerSourceChange(int source);
    void triggerNumberChange(int count);
    void btnOptionClicked();
    void valueExpTimeEdit();
    void focusValueChanged(int position);
    void lightValueChanged(int level);
    void startCapture(bool start);
    void showWatermark(const QString &text);

protected:
    void initTitle() override;
    // Snap and record buttons (disabled, F8 and F9) in a row.
    QHBoxLayout *makeCaptureButtons();
    // Rows 0 and 1: live and snap resolution, each combo spanning comboSpan columns.
    QGridLayout *makeResolutionGrid(int comboSpan);

    QWidget *m_parent;
    QComboBox *m_previewCombo = nullptr;
    QComboBox *m_snapCombo = nullptr;
    QPushButton *m_snapButton = nullptr;
    QPushButton *m_recordButton = nullptr;
};
