#pragma once

#include <QString>
#include <QVariant>

class QAbstractButton;
class QComboBox;
class QSlider;
class QSpinBox;

// Setters for controls whose changes are connected to the camera. A value that comes
// from the camera must not travel back to it, and a value must never be clamped by a
// range that is about to change. So every setter here blocks the control's signals
// (restoring the previous blocked state afterwards) and a slider gets its new range
// before its value:
//
//   m_gain.slider value/range: setSliderSilently(m_gain.slider, value, min, max);
//   then update the value label yourself: m_gain.value->setText(hundredthsText(value, 2));
//
// min == max == 0 means "no range given" (camera events) and keeps the range.

// Range (when min or max is non-zero), then value. Returns the position afterwards.
int setSliderSilently(QSlider *slider, int value, int min, int max);
// The same, but the position moves only when it differs from the current one by more
// than tolerance (the exposure-time sliders, whose positions are rounded mappings).
int setSliderSilently(QSlider *slider, int value, int min, int max, int tolerance);
// Range only, when min or max is non-zero.
void setSliderRangeSilently(QSlider *slider, int min, int max);

void setSpinSilently(QSpinBox *box, int value);
void setCheckedSilently(QAbstractButton *button, bool checked);
// silent false lets the change be emitted as usual (none when the index is current).
void setComboIndex(QComboBox *combo, int index, bool silent);
void appendSilently(QComboBox *combo, const QString &text, const QVariant &data = QVariant());
