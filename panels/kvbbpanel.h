#pragma once

#include "panels/kvpanel.h"
#include "panels/sliderrow.h"

class QPushButton;

// Black balance: one slider per colour channel and a gray slider for monochrome
// cameras, a one-push button and a defaults button. The value setters emit like a
// user change (the control panel blocks the panel's signals when the value comes from
// the camera, and leaves them open for the defaults, which must reach it).
class KvBBPanel : public KvPanel
{
    Q_OBJECT
public:
    enum Channel
    {
        Red,
        Green,
        Blue,
        Gray,
        ChannelCount
    };

    explicit KvBBPanel(QWidget *parent = nullptr);

    int bbRedValue() const;
    int bbGreenValue() const;
    int bbBlueValue() const;
    int bbGrayValue() const;
    void setBBRedRange(int min, int max);
    void setBBGreenRange(int min, int max);
    void setBBBlueRange(int min, int max);
    void setBBGrayRange(int min, int max);
    void setBBRedValue(int value);
    void setBBGreenValue(int value);
    void setBBBlueValue(int value);
    void setBBGrayValue(int value);
    void showColorRows();
    void showGrayRow();

    const SliderRow &row(Channel c) const { return m_rows[c]; }
    QPushButton *bbButton() const { return m_bb; }
    QPushButton *defaultsButton() const { return m_defaults; }

signals:
    void bbPanelHideStatusChanged(int code);
    void clickedBB(bool checked);
    void clickedBBDft(bool checked);
    void valueBBRedChanged(int value);
    void valueBBGreenChanged(int value);
    void valueBBBlueChanged(int value);
    void valueBBGrayChanged(int value);

private slots:
    void onValueChangedBBRed(int value);
    void onValueChangedBBGreen(int value);
    void onValueChangedBBBlue(int value);
    void onValueChangedBBGray(int value);

protected:
    void initTitle() override;
    void initUI() override;
    void hideStatusChanged() override;

private:
    QPushButton *m_defaults = nullptr;
    QPushButton *m_bb = nullptr;
    SliderRow m_rows[ChannelCount];
    QWidget *m_parent = nullptr;
};
