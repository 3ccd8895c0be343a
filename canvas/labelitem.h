#pragma once

#include <QComboBox>

// The choice of what a shape's label shows: "None", "All support", then one entry per
// measurement the shape type can show (MeasureBits), in the order 256, 128, 64, 32,
// 16, 8, 4, 2, 1.
class LabelItem : public QComboBox
{
    Q_OBJECT
public:
    explicit LabelItem(QWidget *parent = nullptr);

    // The entries for the bits a type can show; nothing for 0 or the same bits.
    void setAvailable(int bits);
    int availableBits() const { return m_available; }
    int chosenBits() const { return m_chosen; }
    // Chooses the entry that stands for bits: "None" for 0, "All support" for all
    // available bits, else the first available bit that bits holds (a set of
    // several bits that is not the full set ends up as that bit alone).
    void setChosenBits(int bits);

signals:
    void labelStatesDidChange();

public slots:
    void onCurrentIndexChanged(int index);

private:
    int bitsForIndex(int index) const;

    int m_available = 0;
    int m_chosen = 0;
};
