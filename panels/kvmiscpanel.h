#pragma once

#include "panels/kvpanel.h"
#include "panels/sliderrow.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

// Image-processing settings without a panel of their own: sharpness (first variant
// only), denoise, low noise, anti-shutter, debayer method, tone mapping and shutter
// mode, with a defaults button.
//
// The shutter combo is filled silently: emptying and refilling it on a camera open must
// not send -1 and 0 to the device; the camera's own mode is then selected silently.
class KvMiscPanel : public KvPanel
{
    Q_OBJECT
public:
    KvMiscPanel(QWidget *parent, bool withoutSharpness);

    // Range first (when min or max is non-zero), then the value; emits nothing.
    void setSharpness(int value, int min, int max);
    void setDenoise(int value, int min, int max);
    void setDebayer(int index, bool silent);
    void setToneMapping(int index, bool silent);
    // Camera events change the mode and emit as usual; silent for the camera's own value.
    void setShutter(int index, bool silent = false);
    void clearShutterItems();
    void addShutterItem(const QString &text);
    void setSharpnessEnabled(bool on);
    void setDenoiseEnabled(bool on);
    void setLowNoiseEnabled(bool on);
    void setDebayerEnabled(bool on);
    void setToneMappingEnabled(bool on);
    void setAntiShutterEnabled(bool on);

    bool hasSharpness() const { return !m_withoutSharpness; }
    const SliderRow &sharpnessRow() const { return m_sharpness; }
    const SliderRow &denoiseRow() const { return m_denoise; }
    QCheckBox *lowNoiseBox() const { return m_lowNoise; }
    QCheckBox *antiShutterBox() const { return m_antiShutter; }
    QComboBox *debayerCombo() const { return m_debayer; }
    QComboBox *toneMappingCombo() const { return m_toneMapping; }
    QComboBox *shutterCombo() const { return m_shutter; }
    QPushButton *defaultsButton() const { return m_defaults; }

signals:
    void valueSharpnessChanged(int value);
    void valueDenoiseChanged(int value);
    void clickedMiscDefault();
    void enableLowNoise(int on);
    void setAntiShutter(int state);
    void DebayerCbbIndexChanged(int index);
    void ToneMappingCbbIndexChanged(int index);
    void ShutterCbbIndexChanged(int index);

private slots:
    void onValueSharpnessChanged(int value);
    void onValueDenoiseChanged(int value);
    void OnLowNoise(int val);

protected:
    void initTitle() override;
    void initUI() override;

private:
    QWidget *m_parent = nullptr;
    bool m_withoutSharpness = false;
    SliderRow m_sharpness;
    SliderRow m_denoise;
    QCheckBox *m_lowNoise = nullptr;
    QCheckBox *m_antiShutter = nullptr;
    QComboBox *m_debayer = nullptr;
    QComboBox *m_toneMapping = nullptr;
    QComboBox *m_shutter = nullptr;
    QLabel *m_shutterCaption = nullptr;
    QPushButton *m_defaults = nullptr;
};
