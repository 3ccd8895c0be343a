#pragma once

#include <QSpinBox>

// The pen width of a shape, 0 to 8 image pixels (0: one screen pixel).
class PenWidthItem : public QSpinBox
{
    Q_OBJECT
public:
    explicit PenWidthItem(int width, QWidget *parent = nullptr);

signals:
    void penWidthDidChange();
};
