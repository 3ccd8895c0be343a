/*
 * Shows the black balance of each channel as a slider row and reports changes per channel. The
 * rows sit in one array indexed by Channel, and the caption and handler tables in this code follow
 * the same order. A setter moves the slider, whose valueChanged runs the channel's handler, and
 * that emits the signal and rewrites the value text. Ranges should be set before values, as a
 * slider clamps to the range it has.
 */
#include "panels/kvbbpanel.h"

#include "base/i18n.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

namespace {
// The order must match the Channel enum, since initUI() uses the channel as the index.
const char *const captionKeys[KvBBPanel::ChannelCount] = {"ids_red", "ids_green", "ids_blue",
                                                          "ids_gray"};
} // namespace

KvBBPanel::KvBBPanel(QWidget *parent) : KvPanel(parent), m_parent(parent)
{
    init();
}

void KvBBPanel::initTitle()
{
    makeTitle("bb", "ids_blackbalance", m_parent);
}

void KvBBPanel::hideStatusChanged()
{
    emit bbPanelHideStatusChanged(2);
}

void KvBBPanel::initUI()
{
    m_bb = new QPushButton(i18nText("ids_blackbalance"));
    m_defaults = new QPushButton(i18nText("ids_defaults"));
    // Signal is joined to signal, so the button's checked flag is passed on as it comes.
    connect(m_bb, &QPushButton::clicked, this, &KvBBPanel::clickedBB);
    connect(m_defaults, &QPushButton::clicked, this, &KvBBPanel::clickedBBDft);

    auto *grid = new QGridLayout;
    // One slot per channel, again in enum order; a swapped entry would report one colour as
    // another.
    void (KvBBPanel::*const handlers[ChannelCount])(int) = {
        &KvBBPanel::onValueChangedBBRed, &KvBBPanel::onValueChangedBBGreen,
        &KvBBPanel::onValueChangedBBBlue, &KvBBPanel::onValueChangedBBGray};
    // The channels are given grid rows 1, 3, 5 and 7.
    for (int c = 0; c < ChannelCount; ++c) {
        // The sliders keep the toolkit's range until the camera's bit depth sets one.
        m_rows[c] = addSliderRow(grid, 2 * c + 1, i18nText(captionKeys[c]),
                                 {0, 99, 0, QStringLiteral("0")});
        connect(m_rows[c].slider, &QSlider::valueChanged, this, handlers[c]);
    }
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_bb);
    buttons->addWidget(m_defaults);
    auto *content = new QVBoxLayout;
    content->addLayout(grid);
    content->addLayout(buttons);
    setContent(content);
}

int KvBBPanel::bbRedValue() const
{
    return m_rows[Red].slider->value();
}
int KvBBPanel::bbGreenValue() const
{
    return m_rows[Green].slider->value();
}
int KvBBPanel::bbBlueValue() const
{
    return m_rows[Blue].slider->value();
}
int KvBBPanel::bbGrayValue() const
{
    return m_rows[Gray].slider->value();
}

void KvBBPanel::setBBRedRange(int min, int max)
{
    // Narrowing the range can move the value: a slider at 99 given 0 to 31 drops to 31, and the
    // handler emits that as a change. The other range setters do the same.
    m_rows[Red].slider->setRange(min, max);
}
void KvBBPanel::setBBGreenRange(int min, int max)
{
    m_rows[Green].slider->setRange(min, max);
}
void KvBBPanel::setBBBlueRange(int min, int max)
{
    m_rows[Blue].slider->setRange(min, max);
}
void KvBBPanel::setBBGrayRange(int min, int max)
{
    m_rows[Gray].slider->setRange(min, max);
}

void KvBBPanel::setBBRedValue(int value)
{
    // An unchanged value emits nothing, and one outside the range is clamped: 200 on a range of 0
    // to 99 becomes 99.
    m_rows[Red].slider->setValue(value);
}
void KvBBPanel::setBBGreenValue(int value)
{
    m_rows[Green].slider->setValue(value);
}
void KvBBPanel::setBBBlueValue(int value)
{
    m_rows[Blue].slider->setValue(value);
}
void KvBBPanel::setBBGrayValue(int value)
{
    m_rows[Gray].slider->setValue(value);
}

void KvBBPanel::showColorRows()
{
    // Relies on Red, Green and Blue being consecutive in the enum. Hidden rows keep their value
    // and range.
    for (int c = Red; c <= Blue; ++c)
        m_rows[c].setVisible(true);
    m_rows[Gray].setVisible(false);
}

void KvBBPanel::showGrayRow()
{
    for (int c = Red; c <= Blue; ++c)
        m_rows[c].setVisible(false);
    m_rows[Gray].setVisible(true);
}

void KvBBPanel::onValueChangedBBRed(int value)
{
    // Blocking the panel's signals silences this emit but not the slider's own signal, so the
    // value text below still follows a value set from the camera. The other three handlers work
    // alike.
    emit valueBBRedChanged(value);
    m_rows[Red].setValueText(QString::number(value));
}

void KvBBPanel::onValueChangedBBGreen(int value)
{
    emit valueBBGreenChanged(value);
    m_rows[Green].setValueText(QString::number(value));
}

void KvBBPanel::onValueChangedBBBlue(int value)
{
    emit valueBBBlueChanged(value);
    m_rows[Blue].setValueText(QString::number(value));
}

void KvBBPanel::onValueChangedBBGray(int value)
{
    emit valueBBGrayChanged(value);
    m_rows[Gray].setValueText(QString::number(value));
}
