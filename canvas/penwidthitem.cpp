/*
 * Limits a pen width to its range and signals changes without the value.
 */
#include "canvas/penwidthitem.h"

PenWidthItem::PenWidthItem(int width, QWidget *parent) : QSpinBox(parent)
{
    setRange(0, 8);
    connect(this, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &PenWidthItem::penWidthDidChange);
    setValue(width);
}
