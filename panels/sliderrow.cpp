/*
 * Builds the caption, slider and value widget of a row and lets callers treat both kinds of value
 * widget alike. makeSliderRow creates exactly one of value and valueButton; the SliderRow methods
 * test both pointers, while addSliderRow places whichever exists.
 */
#include "panels/sliderrow.h"

#include "base/appglobals.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

void SliderRow::setValueText(const QString &text)
{
    if (value)
        value->setText(text);
    if (valueButton)
        valueButton->setText(text);
}

QString SliderRow::valueText() const
{
    if (value)
        return value->text();
    // A default-constructed row has neither widget and gives an empty string.
    return valueButton ? valueButton->text() : QString();
}

void SliderRow::setVisible(bool visible)
{
    // Caption and slider are dereferenced untested, so a default-constructed row must not get
    // here.
    caption->setVisible(visible);
    if (value)
        value->setVisible(visible);
    if (valueButton)
        valueButton->setVisible(visible);
    slider->setVisible(visible);
}

QString valueButtonStyle()
{
    // Looks like a right-aligned value label that shows a frame under the pointer.
    // Without "border:none" a transparent background draws black on this platform's
    // style, and "light gray" is no colour name the style sheets know.
    return QStringLiteral("QPushButton{text-align:right;background:transparent;border:none;}"
                          "QPushButton:hover{border:1px solid lightgray;}");
}

SliderRow makeSliderRow(const QString &caption, const SliderRowSpec &spec)
{
    SliderRow r;
    r.caption = new QLabel(caption);
    r.slider = new QSlider(Qt::Horizontal);
    r.slider->setMaximumHeight(dpiScale(16));
    // Range before position: a fresh slider spans 0 to 99, so a position of 500 in a 0 to 1000 row
    // would be cut to 99.
    r.slider->setRange(spec.min, spec.max);
    r.slider->setValue(spec.position);
    if (spec.valueButton) {
        r.valueButton = new QPushButton(spec.valueText);
        r.valueButton->setStyleSheet(valueButtonStyle());
    } else {
        r.value = new QLabel(spec.valueText);
    }
    return r;
}

SliderRow addSliderRow(QGridLayout *grid, int row, const QString &caption,
                       const SliderRowSpec &spec)
{
    SliderRow r = makeSliderRow(caption, spec);
    grid->addWidget(r.caption, row, 0, Qt::AlignLeft | Qt::AlignVCenter);
    QWidget *value = r.valueButton ? static_cast<QWidget *>(r.valueButton) : r.value;
    grid->addWidget(value, row, 7, Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(r.slider, row + 1, 0, 1, 8);
    return r;
}
