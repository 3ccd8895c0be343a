#pragma once

#include "panels/kvpanel.h"

class QComboBox;
class QRadioButton;

// The sample depth: two radios (8 bits, the camera's high depth) for cameras with a
// "bitdepth" entry, or a combo of the camera's pixel-format names for cameras with a
// "pixelFormat" entry. The control panel fills and connects the combo itself.
class KvBitdepthPanel : public KvPanel
{
    Q_OBJECT
public:
    explicit KvBitdepthPanel(QWidget *parent = nullptr);

    void showBitdepthRadios();
    // Radios hidden, the combo shown and emptied, then the names are asked for.
    void showPixelFormats();
    // maximum 8: high radio disabled (16-bit text); 10-16: both enabled with the
    // maximum's text. value 0 / 1 checks low / high; any other value greys out the panel.
    void setBitdepth(int maximum, int value, bool checked);

    QRadioButton *lowRadio() const { return m_low; }
    QRadioButton *highRadio() const { return m_high; }
    QComboBox *pixelFormatCombo() const { return m_formats; }

signals:
    void clickedBitdepth(int which, bool checked);
    void showPixelFormatName();
    void pixelFormatChanged(int index);

public slots:
    void onClickedBitdepth(bool checked);
    void onClickedBitdepth();

protected:
    void initTitle() override;
    void initUI() override;

private:
    QRadioButton *m_low = nullptr;
    QRadioButton *m_high = nullptr;
    QComboBox *m_formats = nullptr;
    QWidget *m_parent;
};
