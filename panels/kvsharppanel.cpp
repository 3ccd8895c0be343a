/*
 * Edits three sharpening fields with sliders and exchanges them with the camera as one packed
 * integer. The field table, the handler array and the Row enum share one order, so a row index
 * selects the same field in each. A slider move goes through its handler to report, which packs
 * all three sliders again; setSharp goes the other way, unpacking value and limits into the
 * sliders.
 */
#include "panels/kvsharppanel.h"

#include "base/i18n.h"
#include "panels/silentsetters.h"

#include <QGridLayout>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

namespace {
// One row's caption, slider range with start value, and place in the packed value; the mask
// applies after the shift.
struct FieldDef
{
    const char *captionKey;
    int min, max, start;
    int shift;
    uint32_t mask;
};
// In row order: strength, radius, threshold.
const FieldDef fieldDefs[] = {{"ids_strength", 0, 500, 0, 0, 0xFFFF},
                              {"ids_radius", 1, 10, 2, 16, 0xFF},
                              {"ids_threshold", 0, 255, 0, 24, 0xFF}};

// Shifts before masking: 0x80020064 gives strength 0x64 = 100, radius 2 and threshold 0x80 = 128.
int field(uint32_t packed, const FieldDef &d)
{
    return int((packed >> d.shift) & d.mask);
}
} // namespace

// Each field is made unsigned before its shift, because 128 << 24 does not fit a signed int. The
// masks keep an oversized field from spilling into its neighbour.
uint32_t KvSharpPanel::pack(const Fields &f)
{
    return (uint32_t(f.strength) & 0xFFFF) | (uint32_t(f.radius) & 0xFF) << 16 |
           (uint32_t(f.threshold) & 0xFF) << 24;
}

KvSharpPanel::Fields KvSharpPanel::unpack(uint32_t packed)
{
    return {field(packed, fieldDefs[Strength]), field(packed, fieldDefs[Radius]),
            field(packed, fieldDefs[Threshold])};
}

KvSharpPanel::KvSharpPanel(QWidget *parent) : KvPanel(parent), m_parent(parent)
{
    init();
}

void KvSharpPanel::initTitle()
{
    makeTitle("usm", "ids_sharpen", m_parent);
}

void KvSharpPanel::initUI()
{
    void (KvSharpPanel::*const handlers[RowCount])(int) = {&KvSharpPanel::onValueChangedStrength,
                                                           &KvSharpPanel::onValueChangedRadius,
                                                           &KvSharpPanel::onValueChangedThreshold};
    auto *grid = new QGridLayout;
    for (int r = 0; r < RowCount; ++r) {
        const FieldDef &d = fieldDefs[r];
        m_rows[r] = addSliderRow(grid, 2 * r + 1, i18nText(d.captionKey),
                                 {d.min, d.max, d.start, QString::number(d.start)});
        connect(m_rows[r].slider, &QSlider::valueChanged, this, handlers[r]);
    }
    m_defaults = new QPushButton(i18nText("ids_defaults"));
    connect(m_defaults, &QPushButton::clicked, this, &KvSharpPanel::clickedSharpDft);
    auto *content = new QVBoxLayout;
    content->addLayout(grid);
    content->addWidget(m_defaults);
    setContent(content);
}

int KvSharpPanel::packedValue() const
{
    // With a threshold of 128 or more the int is negative; receivers must convert it back to
    // uint32_t before unpacking.
    return int(pack({m_rows[Strength].slider->value(), m_rows[Radius].slider->value(),
                     m_rows[Threshold].slider->value()}));
}

// The slider already holds its new value when valueChanged arrives, so packedValue includes it.
void KvSharpPanel::report(Row row, int value)
{
    emit valueSharpChanged(packedValue());
    m_rows[row].setValueText(QString::number(value));
}

void KvSharpPanel::onValueChangedStrength(int value)
{
    report(Strength, value);
}
void KvSharpPanel::onValueChangedRadius(int value)
{
    report(Radius, value);
}
void KvSharpPanel::onValueChangedThreshold(int value)
{
    report(Threshold, value);
}

void KvSharpPanel::setSharpEnabled(bool on)
{
    for (const SliderRow &r : m_rows)
        r.slider->setEnabled(on);
    m_defaults->setEnabled(on);
}

// Limits are packed like the value: min 0x00010000 and max 0xFF0A01F4 give strength 0 to 500,
// radius 1 to 10 and threshold 0 to 255. The caption is written here from the returned position,
// as the silent setter does not run the handlers.
void KvSharpPanel::setSharp(int packed, int min, int max)
{
    const bool withLimits = min != 0 || max != 0;
    for (int r : {Threshold, Radius, Strength}) {
        const FieldDef &d = fieldDefs[r];
        int lo = 0, hi = 0;
        if (withLimits) {
            lo = field(uint32_t(min), d);
            hi = field(uint32_t(max), d);
        }
        const int position =
            setSliderSilently(m_rows[r].slider, field(uint32_t(packed), d), lo, hi);
        m_rows[r].setValueText(QString::number(position));
    }
}
