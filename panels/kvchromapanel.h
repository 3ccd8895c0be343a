#pragma once

#include "panels/kvpanel.h"

class QButtonGroup;
class QRadioButton;

// Colour or gray output; the second variant (negative flag) adds negative. Ids in the
// button group: colour 0, gray 1, negative 2.
class KvChromaPanel : public KvPanel
{
    Q_OBJECT
public:
    KvChromaPanel(QWidget *parent, bool negative);

    // Emits nothing.
    void setColorMode(bool colour);
    // Shows the negative mode (second variant) only for a camera that has it.
    void setNegativeAvailable(bool available);

    QRadioButton *colourRadio() const { return m_colour; }
    QRadioButton *grayRadio() const { return m_gray; }
    QRadioButton *negativeRadio() const { return m_negative; } // null in the first variant

signals:
    void clickedColorMode(int id, bool colour);

private slots:
    void onClickedColorMode();

protected:
    void initTitle() override;
    void initUI() override;

private:
    QWidget *m_parent = nullptr;
    bool m_withNegative = false;
    QButtonGroup *m_group = nullptr;
    QRadioButton *m_colour = nullptr;
    QRadioButton *m_gray = nullptr;
    QRadioButton *m_negative = nullptr;
};
