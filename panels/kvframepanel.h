#pragma once

#include "panels/kvpanel.h"

class QLabel;
class QSlider;

// Frame rate: a speed level (0..3, low to high) or, for cameras that offer it, a precise
// frame rate with a USB bandwidth share. The control panel gives the precise slider its
// range, value and connections and writes the frame-rate labels itself.
class KvFramePanel : public KvPanel
{
    Q_OBJECT
public:
    explicit KvFramePanel(QWidget *parent = nullptr);

    // Range first (when min or max is non-zero), then the level; emits nothing.
    void setFrameSpeed(int value, int min, int max);
    void showLevelMode();
    void showPreciseMode(bool bandwidth);

    QSlider *speedSlider() const { return m_speed; }
    QSlider *preciseSlider() const { return m_precise; }
    QSlider *bandWidthSlider() const { return m_bandwidth; }
    QLabel *bandWidthValueLabel() const { return m_bandValue; }
    QLabel *bandWidthMaxLabel() const { return m_bandMax; }
    QLabel *frameRateValueLabel() const { return m_rateValue; }
    QLabel *frameRateRangeLabel() const { return m_rateRange; }

signals:
    void valueFrameSpeedChanged(int value);
    void valueBandWidthChanged(int value);

private slots:
    void onValueChangedFrameSpeedLevel(int value);
    void onValueChangedBandWidth(int value);

protected:
    void initTitle() override;
    void initUI() override;

private:
    QWidget *m_parent = nullptr;
    QSlider *m_speed = nullptr;
    QLabel *m_low = nullptr;
    QLabel *m_high = nullptr;
    QSlider *m_bandwidth = nullptr;
    QLabel *m_bandCaption = nullptr;
    QLabel *m_bandValue = nullptr;
    QLabel *m_bandMax = nullptr;
    QLabel *m_rateCaption = nullptr;
    QLabel *m_rateValue = nullptr;
    QLabel *m_rateRange = nullptr;
    QSlider *m_precise = nullptr;
};
