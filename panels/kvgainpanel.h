#pragma once

#include "panels/kvpanel.h"

class QRadioButton;

// Conversion gain: low (LCG, mode 0), high (HCG, 1) and a third mode (2) that is HDR on
// some cameras (variant 2) and a medium gain (MCG) on others (variant 1); variant 0
// has no third mode.
class KvGainPanel : public KvPanel
{
    Q_OBJECT
public:
    explicit KvGainPanel(QWidget *parent = nullptr);

    // Shows the variant's radios and checks the mode's one, silently; a mode the
    // variant lacks greys out the content.
    void setGain(int variant, int mode, bool checked);

    QRadioButton *hcgRadio() const { return m_hcg; }
    QRadioButton *mcgRadio() const { return m_mcg; }
    QRadioButton *lcgRadio() const { return m_lcg; }
    QRadioButton *hdrRadio() const { return m_hdr; }

signals:
    void clickedGain(int mode, bool checked);

private slots:
    void onClickedGain(bool checked = false);

protected:
    void initTitle() override;
    void initUI() override;

private:
    QWidget *m_parent = nullptr;
    QRadioButton *m_hcg = nullptr;
    QRadioButton *m_mcg = nullptr;
    QRadioButton *m_lcg = nullptr;
    QRadioButton *m_hdr = nullptr;
};
