/*
 * Lets the user pick one of a fixed list of named colours from swatches. The entries carry no text
 * or data, so the index into colorNames is the sole link between an entry and its colour.
 */
#include "canvas/pencoloritem.h"

#include <QIcon>
#include <QPixmap>

const QStringList &PenColorItem::colorNames()
{
    static const QStringList names = {
        "red",      "brown",  "darkred",    "orangered", "pink",        "deeppink", "purple",
        "indigo",   "yellow", "gold",       "darkgreen", "forestgreen", "green",    "lime",
        "darkblue", "blue",   "mediumblue", "lightblue", "gray",        "black",    "white"};
    return names;
}

PenColorItem::PenColorItem(const QColor &start, QWidget *parent) : QComboBox(parent)
{
    setIconSize(QSize(64, 16));
    for (const QString &name : colorNames()) {
        QPixmap swatch(64, 14);
        swatch.fill(QColor(name));
        addItem(QIcon(swatch), QString());
    }
    // Connected after the filling, since the first addItem already moves the index from -1 to 0
    // and would emit.
    connect(this, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &PenColorItem::penColorDidChange);
    setColor(start);
}

void PenColorItem::setColor(const QColor &color)
{
    int index = 0;
    const QStringList &names = colorNames();
    // An invalid colour skips the search: its components read as 0, so it would otherwise match
    // "black" instead of falling back to entry 0.
    for (int i = 0; i < names.size() && color.isValid(); ++i) {
        const QColor c(names.at(i));
        if (c.red() == color.red() && c.green() == color.green() && c.blue() == color.blue()) {
            index = i;
            break;
        }
    }
    setCurrentIndex(index);
}

QColor PenColorItem::color() const
{
    // An index of -1, no current entry, reads as the first colour.
    return QColor(colorNames().value(qMax(0, currentIndex())));
}
