#pragma once

#include "panels/kvpanel.h"

#include <cstdint>

class QComboBox;
class QPushButton;
class KvHistWidget;

// Histogram panel: the histogram widget, a channel choice (red, green, blue, RGB; or
// gray alone for monochrome cameras), defaults and auto buttons.
class KvHistPanel : public KvPanel
{
    Q_OBJECT
public:
    explicit KvHistPanel(QWidget *parent = nullptr);

    // 1 monochrome (gray alone, widget channel 4), 0 colour (RGB current, channel 3);
    // any other mode only empties the channel box.
    void setColorMode(int mode);
    void setHistChannel(int channel);
    // GUI thread.
    void setHistData(const float *bins);
    // Any thread (the camera library's histogram callback): copied and handed over.
    void postHistData(const uint32_t *red, const uint32_t *green, const uint32_t *blue,
                      const uint32_t *gray);
    void setLevels(const ushort *low, const ushort *high);

    KvHistWidget *histWidget() const { return m_hist; }
    QComboBox *channelBox() const { return m_channelBox; }
    QPushButton *defaultsButton() const { return m_defaults; }
    QPushButton *autoButton() const { return m_auto; }

signals:
    void levelChanged(ushort *low, ushort *high);
    void currentIndexChanged(int index);
    void clickedHisDft(bool checked);
    void clickedHisAuto(bool checked);
    void histPanelHideStatusChanged(int code);

protected:
    void initTitle() override;
    void initUI() override;
    void hideStatusChanged() override;

private:
    void fillColourChannels();

    KvHistWidget *m_hist = nullptr;
    QComboBox *m_channelBox = nullptr;
    QPushButton *m_defaults = nullptr;
    QPushButton *m_auto = nullptr;
    QWidget *m_parent = nullptr;
};
