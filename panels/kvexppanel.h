#pragma once

#include "panels/kvpanel.h"
#include "panels/sliderrow.h"

class QCheckBox;
class QPushButton;

// Exposure panels: auto exposure, exposure time (slider positions in the camera's
// slider units, the time itself shown on a button that opens the exposure-time dialog)
// and analogue gain. KvNExpPanel adds the auto-exposure target, KvLLExpPanel a
// low-light compensation switch instead.
//
// Emission rules: the target is sent while auto exposure is on, the gain while it is
// off, the time only while the user holds the time slider's handle with auto exposure
// off. The (value, min, max) setters are silent: they set the range first, then the
// value, and update the value label themselves.
class KvExpPanel : public KvPanel
{
    Q_OBJECT
public:
    explicit KvExpPanel(QWidget *parent = nullptr);

    // Times given to setExpTimeText are milliseconds (KvNExpPanel only).
    bool expTimeInMs = false;
    // The time button may be enabled at all.
    bool expTimeEditable = false;

    virtual void enableAETarget(bool) {}
    virtual void enableExpTime(bool on);
    virtual void enableExpGain(bool on);
    virtual void enableLowLightComp(bool) {}
    virtual void enableAutoExp(bool on);
    virtual void enableExpDefault(bool on);
    virtual void setAutoExp(bool on);
    virtual void setLowLightComp(bool) {}
    virtual bool isAutoExp() const;
    virtual void setAETarget(int, int, int) {}
    virtual void setExpGain(int value, int min, int max);
    virtual void setExpTime(int position, int min, int max);
    virtual int expTimePosition() const;
    virtual int expGainPosition() const;
    virtual void setAETargetText(int) {}
    virtual void setExpTimeText(int time);
    virtual void setExpGainText(int gain) = 0;

    QCheckBox *autoExpBox() const { return m_autoExp; }
    const SliderRow &timeRow() const { return m_time; }
    const SliderRow &gainRow() const { return m_gain; }
    QPushButton *defaultsButton() const { return m_defaults; }

signals:
    void sliderPressed();
    void sliderReleased();
    void expTimeSliderReleased();
    void stateAEChanged(int state);
    void stateLLCChanged(int state);
    void clickedExpDft(bool checked);
    void valueAETgtChanged(int value);
    void valueExpTimeChanged(int value);
    void valueExpGainChanged(int value);
    void expPanelHideStatusChanged(int code);
    void valueExpTimeEdit();

public slots:
    void onValueChangedExpTime(int value);
    void onValueChangedExpGain(int value);

protected:
    void initTitle() override;
    void hideStatusChanged() override;
    // The controls both variants share, in grid rows 4-7; target rows 2-3 are the
    // variant's. Returns the grid; finishContent() adds the defaults button.
    QGridLayout *buildCommon();
    void finishContent(QGridLayout *grid);
    void forwardPresses(QSlider *slider);

    QWidget *m_parent;
    QCheckBox *m_autoExp = nullptr;
    SliderRow m_time;
    SliderRow m_gain;
    QPushButton *m_defaults = nullptr;
};

class KvNExpPanel : public KvExpPanel
{
    Q_OBJECT
public:
    explicit KvNExpPanel(QWidget *parent = nullptr);

    void enableAETarget(bool on) override;
    void setAETarget(int value, int min, int max) override;
    void setAETargetText(int value) override;
    void setExpTimeText(int time) override;
    void setExpGainText(int gain) override;

    const SliderRow &targetRow() const { return m_target; }

public slots:
    void onValueChangedAETgt(int value);

protected:
    void initUI() override;

private:
    SliderRow m_target;
};

class KvLLExpPanel : public KvExpPanel
{
    Q_OBJECT
public:
    explicit KvLLExpPanel(QWidget *parent = nullptr);

    void enableLowLightComp(bool on) override;
    void setLowLightComp(bool on) override;
    void setExpGainText(int gain) override;

    QCheckBox *lowLightBox() const { return m_lowLight; }

protected:
    void initUI() override;

private:
    QCheckBox *m_lowLight = nullptr;
};
