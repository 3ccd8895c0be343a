#pragma once

#include <QString>

class QGridLayout;
class QLabel;
class QPushButton;
class QSlider;

// One captioned slider row of the eight-column panel grid: caption in column 0 (left),
// value in column 7 (right), the horizontal slider across all columns of the next row
// (maximum height 16, scaled).
//
//   SliderRow gain = addSliderRow(grid, 6, i18nText("ids_gain"), {0, 99, 0, "1.00"});
//   connect(gain.slider, &QSlider::valueChanged, this, &MyPanel::onGainChanged);
//
// With valueButton set, a flat right-aligned push button takes the value label's place
// (the exposure-time rows: the button opens the exposure-time dialog).
struct SliderRowSpec
{
    int min = 0;
    int max = 99; // the toolkit's default range, for sliders the camera sets later
    int position = 0;
    QString valueText;
    bool valueButton = false;
};

struct SliderRow
{
    QLabel *caption = nullptr;
    QLabel *value = nullptr;            // null for a button row
    QPushButton *valueButton = nullptr; // null for a label row
    QSlider *slider = nullptr;

    void setValueText(const QString &text);
    QString valueText() const;
    // Caption, value and slider together.
    void setVisible(bool visible);
};

// The row's widgets without placing them (a row a variant keeps but never shows).
SliderRow makeSliderRow(const QString &caption, const SliderRowSpec &spec);
// Builds the row in grid rows row and row + 1. The slider gets range and position
// before anything can be connected to it, so the start values emit nothing.
SliderRow addSliderRow(QGridLayout *grid, int row, const QString &caption,
                       const SliderRowSpec &spec);
// The style of value buttons, for panels that place one elsewhere.
QString valueButtonStyle();
