#pragma once

#include "panels/kvpanel.h"
#include "panels/sliderrow.h"

class QButtonGroup;
class QCheckBox;
class QGridLayout;
class QPushButton;
class QRadioButton;

// White-balance panels. The sub-base holds the value rows a variant may have
// (temperature, tint, red, green, blue); a setter or query addressing a row the variant
// lacks does nothing or returns 0. Value signals go out on every change of a slider by
// the user; the (value, min, max) setters are silent: range first, then the value,
// and the value label follows.
//   KvTWBPanel    temperature and tint, one-push button
//   KvAWBPanel    auto check box and temperature
//   KvRGBWBPanel  red, green, blue gains; mode 1 adds a global/manual choice and
//                 shows red and blue only
//   KvROIWBPanel  red, green, blue under global auto / manual / region of interest
class KvWBPanel : public KvPanel
{
    Q_OBJECT
public:
    enum Channel
    {
        Temp,
        Tint,
        Red,
        Green,
        Blue,
        ChannelCount
    };

    explicit KvWBPanel(QWidget *parent = nullptr);

    virtual void enableWBTemp(bool on) { enableChannel(Temp, on); }
    virtual void enableWBTint(bool on) { enableChannel(Tint, on); }
    virtual void enableAutoWB(bool) {}
    virtual void enableWBButtons(bool) {}
    virtual void enableWBOnePush(bool) {}
    virtual void enableWBDefault(bool) {}
    virtual void enableWBRed(bool on) { enableChannel(Red, on); }
    virtual void enableWBGreen(bool on) { enableChannel(Green, on); }
    virtual void enableWBBlue(bool on) { enableChannel(Blue, on); }
    virtual void enableWBModes(bool) {}
    virtual void setAutoWB(int) {}
    virtual void setWBTemp(int value, int min, int max) { setChannel(Temp, value, min, max); }
    virtual void setWBTint(int value, int min, int max) { setChannel(Tint, value, min, max); }
    virtual void setWBRed(int value, int min, int max) { setChannel(Red, value, min, max); }
    virtual void setWBGreen(int value, int min, int max) { setChannel(Green, value, min, max); }
    virtual void setWBBlue(int value, int min, int max) { setChannel(Blue, value, min, max); }
    virtual bool isAutoWB() const { return false; }
    virtual bool isManualWB() const { return true; }
    virtual bool isWBRectActive() const { return true; }
    virtual void setWBMode(int) {}
    virtual int wbTempPosition() const { return position(Temp); }
    virtual int wbTintPosition() const { return position(Tint); }
    virtual int wbRedPosition() const { return position(Red); }
    virtual int wbGreenPosition() const { return position(Green); }
    virtual int wbBluePosition() const { return position(Blue); }
    virtual void setWBTempText(int v) { setChannelText(Temp, v); }
    virtual void setWBTintText(int v) { setChannelText(Tint, v); }
    virtual void setWBRedText(int v) { setChannelText(Red, v); }
    virtual void setWBGreenText(int v) { setChannelText(Green, v); }
    virtual void setWBBlueText(int v) { setChannelText(Blue, v); }

    // The row of a channel; its widgets are null when the variant has none.
    const SliderRow &row(Channel c) const { return m_rows[c]; }
    QPushButton *defaultsButton() const { return m_defaults; }
    QPushButton *whiteBalanceButton() const { return m_whiteBalance; }

signals:
    void sliderPressed();
    void sliderReleased();
    void wbPanelHideStatusChanged(int code);
    void stateAutoWBChanged(int state);
    void clickedWB(bool checked);
    void clickedWBDft(bool checked);
    void valueWBTempChanged(int value);
    void valueWBTintChanged(int value);
    void valueWBRChanged(int value);
    void valueWBGChanged(int value);
    void valueWBBChanged(int value);
    void wbMode(int mode);

protected:
    void initTitle() override;
    void hideStatusChanged() override;

    // Adds the channel's row to the grid at row (or, without a grid, keeps it hidden)
    // and connects it.
    void addChannel(QGridLayout *grid, int row, Channel c, const char *captionKey, int min, int max,
                    int position);
    void makeButtons(bool withWhiteBalance);
    bool has(Channel c) const { return m_rows[c].slider != nullptr; }
    void enableChannel(Channel c, bool on);
    void setChannel(Channel c, int value, int min, int max);
    void setChannelText(Channel c, int value);
    int position(Channel c) const;

    QWidget *m_parent;
    SliderRow m_rows[ChannelCount];
    QPushButton *m_defaults = nullptr;
    QPushButton *m_whiteBalance = nullptr;
};

class KvTWBPanel : public KvWBPanel
{
    Q_OBJECT
public:
    explicit KvTWBPanel(QWidget *parent = nullptr);
    void enableWBButtons(bool on) override;

protected:
    void initUI() override;
};

class KvAWBPanel : public KvWBPanel
{
    Q_OBJECT
public:
    explicit KvAWBPanel(QWidget *parent = nullptr);
    void enableAutoWB(bool on) override;
    void enableWBButtons(bool on) override;
    // A real change of the box goes out as stateAutoWBChanged.
    void setAutoWB(int state) override;
    bool isAutoWB() const override;

    QCheckBox *autoBox() const { return m_auto; }

protected:
    void initUI() override;

private:
    QCheckBox *m_auto = nullptr;
};

class KvRGBWBPanel : public KvWBPanel
{
    Q_OBJECT
public:
    KvRGBWBPanel(QWidget *parent, int mode);

    void enableWBButtons(bool on) override;
    void enableWBOnePush(bool on) override;
    void enableWBDefault(bool on) override;
    void enableWBRed(bool on) override;
    void enableWBGreen(bool on) override;
    void enableWBBlue(bool on) override;
    void enableWBModes(bool on) override;
    bool isManualWB() const override;
    void setWBMode(int mode) override;

    int mode() const { return m_mode; }
    // 0 global, 1 manual, 2 ROI.
    QRadioButton *modeRadio(int id) const;

protected:
    void initUI() override;

private:
    void onRadioClickedWB();
    void enableGain(Channel c, bool on);

    QButtonGroup *m_group = nullptr;
    QRadioButton *m_radios[3] = {};
    int m_mode;
};

class KvROIWBPanel : public KvWBPanel
{
    Q_OBJECT
public:
    explicit KvROIWBPanel(QWidget *parent = nullptr);

    void enableWBDefault(bool on) override;
    void enableWBModes(bool on) override;
    void setAutoWB(int state) override;
    bool isManualWB() const override;
    bool isWBRectActive() const override;

    // 0 manual, 1 global auto, 2 ROI (the values of stateAutoWBChanged).
    QRadioButton *modeRadio(int state) const { return m_radios[state]; }

protected:
    void initUI() override;

private:
    void onWBRadioClicked();

    QRadioButton *m_radios[3] = {};
};
