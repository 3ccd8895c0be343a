#pragma once

#include "panels/kvpanel.h"

class QCheckBox;
class QPushButton;
class XyArrowPad;

// The XY stage panel of the panel column: the arrow pad, a continuous-move switch
// and a button that opens the settings dialog's XY page. It never talks to the
// stage: its jog steps travel through the control panel and the settings dialog to
// the stage controller. Built only when the accessory library is loaded; the control
// panel shows and enables it while the stage is ready.
class KvXYPanel : public KvPanel
{
    Q_OBJECT
public:
    explicit KvXYPanel(QWidget *parent = nullptr);

    // continuousMode and the arrows; the option button stays as it is, and a running
    // jog goes on (a disabled, pressed arrow reports its release and ends it).
    void setControlsEnabled(bool enable);

    QCheckBox *continuousMode() const { return m_continuousMode; }
    QPushButton *optionButton() const { return m_optionButton; }
    XyArrowPad *arrowPad() const { return m_pad; }

signals:
    void btnOptionClicked();
    void stepMove(int axis, int dir);

public slots:
    void onJogTimeout();

protected:
    void initTitle() override;
    void initUI() override;

private:
    QWidget *m_owner = nullptr;
    QCheckBox *m_continuousMode = nullptr;
    QPushButton *m_optionButton = nullptr;
    XyArrowPad *m_pad = nullptr;
};
