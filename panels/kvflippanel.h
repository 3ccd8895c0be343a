/*
 * Declares a panel with two check boxes whose clicks leave as signals carrying the new state.
 */
#pragma once

#include "panels/kvpanel.h"

class QCheckBox;

// Horizontal and vertical image flip. Only user clicks are reported.
class KvFlipPanel : public KvPanel
{
    Q_OBJECT
public:
    explicit KvFlipPanel(QWidget *parent = nullptr);

    void setHFlip(bool on);
    void setVFlip(bool on);
    void setHFlipEnabled(bool on);
    void setVFlipEnabled(bool on);

    QCheckBox *hFlipBox() const { return m_h; }
    QCheckBox *vFlipBox() const { return m_v; }

signals:
    void clickedHFlip(bool checked);
    void clickedVFlip(bool checked);

protected:
    void initTitle() override;
    void initUI() override;

private:
    QWidget *m_parent = nullptr;
    // Both boxes are created in initUI(); the setters use them without a null check, so they must
    // not run before it.
    QCheckBox *m_h = nullptr;
    QCheckBox *m_v = nullptr;
};
