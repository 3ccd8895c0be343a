#pragma once

#include <QString>

class QLabel;
class QSlider;
class QVBoxLayout;

// A slider with labels at its two ends and, optionally, its current value:
//   ValueAbove:   a row with the value at the right, a row "low ... high", the slider
//                 (black level, bit rate, light source);
//   ValueBetween: a row "low ... value ... high", the slider (OEM light level);
//   NoValue:      a row "low ... high", the slider (heater, fan).
//
//   EndLabelledSlider bl = makeEndLabelledSlider(EndLabelStyle::ValueAbove, "0", "31",
//                                                {0, 31, 0});
//   outer->addLayout(bl.layout);
enum class EndLabelStyle
{
    ValueAbove,
    ValueBetween,
    NoValue
};

struct EndSliderSpec
{
    int min = 0;
    int max = 99;
    int position = 0;
};

struct EndLabelledSlider
{
    QLabel *value = nullptr; // null for NoValue
    QLabel *low = nullptr;
    QLabel *high = nullptr;
    QSlider *slider = nullptr;
    QVBoxLayout *layout = nullptr;
};

// The value label starts with the position in decimal.
EndLabelledSlider makeEndLabelledSlider(EndLabelStyle style, const QString &lowText,
                                        const QString &highText, const EndSliderSpec &spec);
