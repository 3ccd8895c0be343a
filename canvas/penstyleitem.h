#pragma once

#include <QComboBox>

// The pen style of a shape: solid, dashed, dotted, dash-dot, dash-dot-dot (the
// entry index is the shape's pen style).
class PenStyleItem : public QComboBox
{
    Q_OBJECT
public:
    explicit PenStyleItem(int style, QWidget *parent = nullptr);

signals:
    void penStyleDidChange();
};
