/*
 * Puts values into widgets under a QSignalBlocker that lasts until the function returns; only
 * setComboIndex with silent false lets the widget's signals reach connected slots.
 */
#include "panels/silentsetters.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>

#include <cstdlib>

void setSliderRangeSilently(QSlider *slider, int min, int max)
{
    if (min == 0 && max == 0)
        return;
    const QSignalBlocker blocker(slider);
    slider->setRange(min, max);
}

int setSliderSilently(QSlider *slider, int value, int min, int max)
{
    const QSignalBlocker blocker(slider);
    // The blocker inside this call finds the signals already blocked and restores that state, so
    // the setValue below stays silent too.
    setSliderRangeSilently(slider, min, max);
    slider->setValue(value);
    return slider->value();
}

int setSliderSilently(QSlider *slider, int value, int min, int max, int tolerance)
{
    const QSignalBlocker blocker(slider);
    setSliderRangeSilently(slider, min, max);
    // The 64-bit difference cannot overflow for ints far apart. With tolerance 2, a slider at 50
    // stays there for 52 and moves for 53.
    if (std::abs(qint64(value) - slider->value()) > tolerance)
        slider->setValue(value);
    return slider->value();
}

void setSpinSilently(QSpinBox *box, int value)
{
    const QSignalBlocker blocker(box);
    box->setValue(value);
}

void setCheckedSilently(QAbstractButton *button, bool checked)
{
    const QSignalBlocker blocker(button);
    button->setChecked(checked);
}

void setComboIndex(QComboBox *combo, int index, bool silent)
{
    if (!silent) {
        combo->setCurrentIndex(index);
        return;
    }
    const QSignalBlocker blocker(combo);
    combo->setCurrentIndex(index);
}

void appendSilently(QComboBox *combo, const QString &text, const QVariant &data)
{
    const QSignalBlocker blocker(combo);
    combo->addItem(text, data);
}
