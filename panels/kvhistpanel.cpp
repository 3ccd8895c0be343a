/*
 * Joins a histogram display with a channel list and two buttons, and passes their signals on to
 * its own listeners. Bins, levels and channel go down to the display; dragged levels, list choices
 * and clicks come up. A choice in the list does not change the display by itself: a listener has
 * to answer it with setHistChannel.
 */
#include "panels/kvhistpanel.h"

#include "base/appglobals.h"
#include "base/i18n.h"
#include "panels/kvhistwidget.h"

#include <QComboBox>
#include <QGridLayout>
#include <QPushButton>

namespace {
// In the order of widget channels 0 to 3, so a list index doubles as a channel number; gray,
// channel 4, sits at index 0 of its own list.
const char *const colourChannelKeys[] = {"ids_red", "ids_green", "ids_blue", "ids_rgb"};
constexpr int RgbIndex = 3;
constexpr int GrayChannel = 4;
} // namespace

KvHistPanel::KvHistPanel(QWidget *parent) : KvPanel(parent), m_parent(parent)
{
    init();
}

void KvHistPanel::initTitle()
{
    makeTitle("histogram", "ids_histogram", m_parent);
}

void KvHistPanel::hideStatusChanged()
{
    emit histPanelHideStatusChanged(9);
}

void KvHistPanel::fillColourChannels()
{
    for (const char *key : colourChannelKeys)
        m_channelBox->addItem(i18nText(key));
}

void KvHistPanel::initUI()
{
    m_hist = new KvHistWidget;
    m_hist->setFixedHeight(dpiScale(120));
    // The level arrays live only during the emission: direct, never queued.
    connect(m_hist, &KvHistWidget::levelChanged, this, &KvHistPanel::levelChanged,
            Qt::DirectConnection);

    m_channelBox = new QComboBox;
    fillColourChannels();
    m_channelBox->setCurrentIndex(RgbIndex);
    m_hist->setChannel(RgbIndex);
    connect(m_channelBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &KvHistPanel::currentIndexChanged);

    m_defaults = new QPushButton(i18nText("ids_defaults"));
    m_auto = new QPushButton(i18nText("ids_auto"));
    connect(m_defaults, &QPushButton::clicked, this, &KvHistPanel::clickedHisDft);
    connect(m_auto, &QPushButton::clicked, this, &KvHistPanel::clickedHisAuto);

    auto *grid = new QGridLayout;
    // Eight columns: the display spans them all, and the row below splits them 2 + 3 + 3.
    grid->addWidget(m_hist, 0, 0, 7, 8);
    grid->addWidget(m_channelBox, 7, 0, 1, 2);
    grid->addWidget(m_defaults, 7, 2, 1, 3);
    grid->addWidget(m_auto, 7, 5, 1, 3);
    setContent(grid);
}

void KvHistPanel::setColorMode(int mode)
{
    // The list is still connected here: refilling it for colour emits -1 (if something was
    // selected), 0 and then 3. The widget's channel is set last, so it overrides whatever a
    // directly connected listener did with those indices.
    m_channelBox->clear();
    if (mode == 1) {
        m_channelBox->addItem(i18nText("ids_gray"));
        m_hist->setChannel(GrayChannel);
    } else if (mode == 0) {
        fillColourChannels();
        m_channelBox->setCurrentIndex(RgbIndex);
        m_hist->setChannel(RgbIndex);
    }
}

void KvHistPanel::setHistChannel(int channel)
{
    m_hist->setChannel(channel);
}

void KvHistPanel::setHistData(const float *bins)
{
    m_hist->setHistData(bins);
}

void KvHistPanel::postHistData(const uint32_t *red, const uint32_t *green, const uint32_t *blue,
                               const uint32_t *gray)
{
    m_hist->postHistData(red, green, blue, gray);
}

void KvHistPanel::setLevels(const ushort *low, const ushort *high)
{
    m_hist->setLevels(low, high);
}
