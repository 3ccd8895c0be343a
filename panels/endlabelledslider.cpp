/*
 * Builds a horizontal slider with end labels and an optional value label, and hands all the parts
 * back in one struct. Nothing is connected here, so the value label keeps the starting position
 * until the caller updates it.
 */
#include "panels/endlabelledslider.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>

EndLabelledSlider makeEndLabelledSlider(EndLabelStyle style, const QString &lowText,
                                        const QString &highText, const EndSliderSpec &spec)
{
    EndLabelledSlider e;
    e.low = new QLabel(lowText);
    e.high = new QLabel(highText);
    e.slider = new QSlider(Qt::Horizontal);
    // The range comes first because setValue clamps to it; with range 0 to 31 and position 40 the
    // slider and its label show 31.
    e.slider->setRange(spec.min, spec.max);
    e.slider->setValue(spec.position);
    if (style != EndLabelStyle::NoValue)
        e.value = new QLabel(QString::number(e.slider->value()));

    e.layout = new QVBoxLayout;
    auto *ends = new QHBoxLayout;
    ends->addWidget(e.low, 0, Qt::AlignLeft);
    ends->addStretch();
    if (style == EndLabelStyle::ValueAbove) {
        auto *top = new QHBoxLayout;
        top->addStretch();
        top->addWidget(e.value, 0, Qt::AlignRight);
        e.layout->addLayout(top);
    } else if (style == EndLabelStyle::ValueBetween) {
        ends->addWidget(e.value);
        ends->addStretch();
    }
    ends->addWidget(e.high, 0, Qt::AlignRight);
    e.layout->addLayout(ends);
    e.layout->addWidget(e.slider);
    return e;
}
