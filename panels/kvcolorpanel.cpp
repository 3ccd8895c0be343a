/*
 * Five slider rows built from one table and kept in an array indexed by Row. User moves go through
 * a handler per row, which emits that row's signal and then writes its label. Values from the
 * camera go through setRow, which changes range and position without signals and writes the label
 * itself. Gamma differs only in its text, shown in hundredths.
 */
#include "panels/kvcolorpanel.h"

#include "base/i18n.h"
#include "panels/panelformat.h"
#include "panels/silentsetters.h"

#include <QGridLayout>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

namespace {
// Caption key, range and start value a row has until a setter supplies the camera's own.
struct RowDef
{
    const char *captionKey;
    int min, max, start;
};
// Entries must follow the order of the Row enum, which indexes this table.
const RowDef rowDefs[KvColorPanel::RowCount] = {{"ids_hue", -180, 180, 0},
                                                {"ids_sat", 0, 255, 128},
                                                {"ids_bri", -255, 255, 0},
                                                {"ids_con", -255, 255, 0},
                                                {"ids_gamma", 20, 180, 100}};
} // namespace

KvColorPanel::KvColorPanel(QWidget *parent) : KvPanel(parent), m_parent(parent)
{
    init();
}

void KvColorPanel::initTitle()
{
    makeTitle("color", "ids_coloradjust", m_parent);
}

void KvColorPanel::initUI()
{
    m_defaults = new QPushButton(i18nText("ids_defaults"));
    connect(m_defaults, &QPushButton::clicked, this, &KvColorPanel::clickedColorDft);

    // Also in Row order; a swapped entry would send one slider's moves out as another setting.
    void (KvColorPanel::*const handlers[RowCount])(int) = {
        &KvColorPanel::onValueChangedHue, &KvColorPanel::onValueChangedSat,
        &KvColorPanel::onValueChangedBri, &KvColorPanel::onValueChangedContrast,
        &KvColorPanel::onValueChangedGamma};
    auto *grid = new QGridLayout;
    for (int r = 0; r < RowCount; ++r) {
        const RowDef &d = rowDefs[r];
        // Gamma's start of 100 is shown as "1.00", the other starts as plain integers.
        const QString start = r == Gamma ? hundredthsText(d.start, 2) : QString::number(d.start);
        // The rows are given grid rows 1, 3, 5, 7 and 9.
        m_rows[r] =
            addSliderRow(grid, 2 * r + 1, i18nText(d.captionKey), {d.min, d.max, d.start, start});
        connect(m_rows[r].slider, &QSlider::valueChanged, this, handlers[r]);
        connect(m_rows[r].slider, &QSlider::sliderPressed, this, &KvColorPanel::sliderPressed);
        connect(m_rows[r].slider, &QSlider::sliderReleased, this, &KvColorPanel::sliderReleased);
    }
    auto *content = new QVBoxLayout;
    content->addLayout(grid);
    content->addWidget(m_defaults);
    setContent(content);
}

void KvColorPanel::setRow(Row r, int value, int min, int max)
{
    // With signals blocked no handler runs, so the label is set below. It takes the value as
    // passed: 300 on a 0..255 slider leaves the handle at 255 and the text at 300.
    setSliderSilently(m_rows[r].slider, value, min, max);
    if (r == Gamma)
        setGammaText(value);
    else
        m_rows[r].setValueText(QString::number(value));
}

void KvColorPanel::setHue(int value, int min, int max)
{
    setRow(Hue, value, min, max);
}
void KvColorPanel::setSaturation(int value, int min, int max)
{
    setRow(Saturation, value, min, max);
}
void KvColorPanel::setBrightness(int value, int min, int max)
{
    setRow(Brightness, value, min, max);
}
void KvColorPanel::setContrast(int value, int min, int max)
{
    setRow(Contrast, value, min, max);
}
void KvColorPanel::setGamma(int value, int min, int max)
{
    setRow(Gamma, value, min, max);
}

void KvColorPanel::enableHue(bool on)
{
    // Only the slider is switched; the row's texts keep their look. The other enable functions do
    // the same.
    m_rows[Hue].slider->setEnabled(on);
}
void KvColorPanel::enableSaturation(bool on)
{
    m_rows[Saturation].slider->setEnabled(on);
}
void KvColorPanel::enableBrightness(bool on)
{
    m_rows[Brightness].slider->setEnabled(on);
}
void KvColorPanel::enableContrast(bool on)
{
    m_rows[Contrast].slider->setEnabled(on);
}
void KvColorPanel::enableGamma(bool on)
{
    m_rows[Gamma].slider->setEnabled(on);
}

void KvColorPanel::setGammaText(int value)
{
    // Integer hundredths to text: 85 reads "0.85". setRow and the slider handler both come here,
    // so the two paths show gamma alike.
    m_rows[Gamma].setValueText(hundredthsText(value, 2));
}

void KvColorPanel::onValueChangedHue(int value)
{
    // The signal goes out before the label is written, so directly connected receivers have
    // finished by then. The other handlers keep this order.
    emit valueHueChanged(value);
    m_rows[Hue].setValueText(QString::number(value));
}

void KvColorPanel::onValueChangedSat(int value)
{
    emit valueSatChanged(value);
    m_rows[Saturation].setValueText(QString::number(value));
}

void KvColorPanel::onValueChangedBri(int value)
{
    emit valueBriChanged(value);
    m_rows[Brightness].setValueText(QString::number(value));
}

void KvColorPanel::onValueChangedContrast(int value)
{
    emit valueConChanged(value);
    m_rows[Contrast].setValueText(QString::number(value));
}

void KvColorPanel::onValueChangedGamma(int value)
{
    emit valueGamChanged(value);
    setGammaText(value);
}
