#pragma once

#include "panels/kvpanel.h"
#include "panels/sliderrow.h"

class QPushButton;

// Hue, saturation, brightness, contrast and gamma (in hundredths, shown as 1.00), with a
// defaults button. The setters never echo a value back to the camera.
class KvColorPanel : public KvPanel
{
    Q_OBJECT
public:
    enum Row
    {
        Hue,
        Saturation,
        Brightness,
        Contrast,
        Gamma,
        RowCount
    };

    explicit KvColorPanel(QWidget *parent = nullptr);

    // Range first (when min or max is non-zero), then the value, signals blocked; the
    // label shows the value as given.
    void setHue(int value, int min, int max);
    void setSaturation(int value, int min, int max);
    void setBrightness(int value, int min, int max);
    void setContrast(int value, int min, int max);
    void setGamma(int value, int min, int max);
    void enableHue(bool on);
    void enableSaturation(bool on);
    void enableBrightness(bool on);
    void enableContrast(bool on);
    void enableGamma(bool on);
    void setGammaText(int value);

    const SliderRow &row(Row r) const { return m_rows[r]; }
    QPushButton *defaultsButton() const { return m_defaults; }

signals:
    void sliderPressed();
    void sliderReleased();
    void clickedColorDft(bool checked);
    void valueHueChanged(int value);
    void valueSatChanged(int value);
    void valueBriChanged(int value);
    void valueConChanged(int value);
    void valueGamChanged(int value);

private slots:
    void onValueChangedHue(int value);
    void onValueChangedSat(int value);
    void onValueChangedBri(int value);
    void onValueChangedContrast(int value);
    void onValueChangedGamma(int value);

protected:
    void initTitle() override;
    void initUI() override;

private:
    void setRow(Row r, int value, int min, int max);

    QPushButton *m_defaults = nullptr;
    SliderRow m_rows[RowCount];
    QWidget *m_parent = nullptr;
};
