#pragma once

#include <QColor>
#include <QComboBox>
#include <QStringList>

// A pen or label colour: 21 named colours, each shown as a swatch.
class PenColorItem : public QComboBox
{
    Q_OBJECT
public:
    explicit PenColorItem(const QColor &start, QWidget *parent = nullptr);

    // The first entry with the colour's red, green and blue (alpha ignored), else
    // the first entry.
    void setColor(const QColor &color);
    // The named colour of the chosen entry.
    QColor color() const;

    static const QStringList &colorNames();

signals:
    void penColorDidChange();
};
