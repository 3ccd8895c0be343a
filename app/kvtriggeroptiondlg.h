#pragma once

#include "base/shelltypes.h"

#include <QDialog>

class KvSavePanel;
class QButtonGroup;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QWidget;

// What happens to triggered frames (shown in the live view, opened in new tabs or
// saved under the image naming rule) and the camera's trigger and IO-line options.
// The main window fills it before each run (show mode, save rule, IO tab, options)
// and reads it back after an accept; the combo boxes keep their choices between
// runs, the spin boxes take the record's values.
class KvTriggerOptionDlg : public QDialog
{
    Q_OBJECT
public:
    explicit KvTriggerOptionDlg(QWidget *parent = nullptr);

    void setShowMode(int mode);
    int showMode() const { return m_showMode; }
    // Removes the IO tab (false) or appends it again as the last tab (true).
    void setIoTabVisible(bool visible);
    bool ioTabVisible() const { return m_ioTabPresent; }
    // Takes the record and shows its values in the spin boxes; the debouncer shows
    // the field of the line the line combo holds.
    void setOptions(const TriggerIoOptions &options);
    // The dialog's copy, complete after an accept.
    TriggerIoOptions options() const { return m_options; }
    KvSavePanel *savePanel() const { return m_savePanel; }

    // The IO page's controls, in the order of their record fields.
    enum Control
    {
        LineCombo,
        GpioModeCombo,
        InverterCombo,
        ActivationCombo,
        DebouncerSpin,
        TriggerDelaySpin,
        OutputModeCombo,
        StrobeDelayModeCombo,
        StrobeDelaySpin,
        StrobeDurationSpin,
        UserValueSpin,
        CounterSourceCombo,
        CounterSpin,
        PsSelectCombo,
        ControlCount,
    };
    QWidget *control(Control c) const { return m_controls[c]; }
    QLabel *circuitLabel() const { return m_circuit; }
    QTabWidget *tabs() const { return m_tabs; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *resetButton() const { return m_reset; }

signals:
    void counterReset();

public slots:
    void onTriggerModeClicked(int id);
    void onLsComboIndexChanged(int index);
    void onGmComboIndexChanged(int index);
    void onOmComboIndexChanged(int index);
    void onAccept();

private:
    QWidget *buildShowPage();
    QWidget *buildIoPage();
    QComboBox *combo(Control c) const;
    QSpinBox *spin(Control c) const;
    void setEnabled(std::initializer_list<Control> controls, bool enabled);

    TriggerIoOptions m_options;
    int m_showMode = 0;
    bool m_ioTabPresent = true;
    QTabWidget *m_tabs = nullptr;
    QWidget *m_ioPage = nullptr;
    QButtonGroup *m_modes = nullptr;
    KvSavePanel *m_savePanel = nullptr;
    QWidget *m_controls[ControlCount] = {};
    QLabel *m_circuit = nullptr;
    QPushButton *m_reset = nullptr;
    QPushButton *m_ok = nullptr;
};
