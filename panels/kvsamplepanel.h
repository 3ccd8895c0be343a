#pragma once

#include "panels/kvpanel.h"

class QRadioButton;

// Sub-sampling by binning (0) or by skipping (1).
class KvSamplePanel : public KvPanel
{
    Q_OBJECT
public:
    explicit KvSamplePanel(QWidget *parent = nullptr);

    // Mode 0 or 1 sets the radios silently; any other mode greys out the content.
    void setSampling(int mode, bool checked);

    QRadioButton *binRadio() const { return m_bin; }
    QRadioButton *skipRadio() const { return m_skip; }

signals:
    void clickedSubSample(int index, bool checked);

private slots:
    void onClickedSubsample(bool checked = false);

protected:
    void initTitle() override;
    void initUI() override;

private:
    QWidget *m_parent = nullptr;
    QRadioButton *m_bin = nullptr;
    QRadioButton *m_skip = nullptr;
};
