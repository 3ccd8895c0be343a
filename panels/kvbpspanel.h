#pragma once

#include "panels/endlabelledslider.h"
#include "panels/kvpanel.h"

class QPushButton;

// Stream bit rate of network and video-class cameras. Ranges reaching 2000 or more are
// shown divided by 1000 with one decimal.
class KvBpsPanel : public KvPanel
{
    Q_OBJECT
public:
    explicit KvBpsPanel(QWidget *parent = nullptr);

    // Range first (when min or max is non-zero), then the value; emits nothing.
    void setBitRate(int value, int min, int max);
    int divisor() const { return m_divisor; }

    QSlider *slider() const { return m_bps.slider; }
    QLabel *valueLabel() const { return m_bps.value; }
    QLabel *minimumLabel() const { return m_bps.low; }
    QLabel *maximumLabel() const { return m_bps.high; }
    QPushButton *defaultsButton() const { return m_defaults; }

signals:
    void valueBpsChanged(int value);
    void clickedBpsDft();
    void sliderPressed();
    void sliderReleased();

protected:
    void initTitle() override;
    void initUI() override;

private:
    QString displayText(int value) const;
    void showBitRate(int value);
    void onSliderValueChanged(int value);

    QWidget *m_parent = nullptr;
    EndLabelledSlider m_bps;
    QPushButton *m_defaults = nullptr;
    int m_divisor = 1;
};

// Level of the camera's light source.
class KvLightPanel : public KvPanel
{
    Q_OBJECT
public:
    explicit KvLightPanel(QWidget *parent = nullptr);

    // Limits (when min or max is non-zero) to the end labels and the range first, then
    // the level; emits nothing.
    void setLightLevel(int value, int min, int max);

    QSlider *slider() const { return m_light.slider; }
    QLabel *valueLabel() const { return m_light.value; }
    QLabel *minimumLabel() const { return m_light.low; }
    QLabel *maximumLabel() const { return m_light.high; }

signals:
    void valueLightChanged(int value);
    void sliderPressed();
    void sliderReleased();

protected:
    void initTitle() override;
    void initUI() override;

private:
    void onSliderValueChanged(int value);

    QWidget *m_parent = nullptr;
    EndLabelledSlider m_light;
};
