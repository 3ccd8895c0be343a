#pragma once

#include <QSpinBox>

// A spin box that shows its allowed range ("min ~ max") as a tip when its text is
// clicked. The click itself goes on to the line edit as usual.
class RangeSpinBox : public QSpinBox
{
    Q_OBJECT
public:
    explicit RangeSpinBox(QWidget *parent = nullptr);

    // The tip's text for the current range.
    QString rangeText() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
