#pragma once

#include <QDialog>

class KvSavePanel;
class QCheckBox;
class QRadioButton;
class QSpinBox;

// The timed-capture dialog: the naming rule of the captured images, every frame
// or a fixed interval, and an optional total count. Created once and reused, so
// the choices of the last run stay for the program's run. The main window reads
// the values while timed capture runs.
class KvAutoCaptureDlg : public QDialog
{
    Q_OBJECT
public:
    explicit KvAutoCaptureDlg(QWidget *parent = nullptr);

    // Seconds between captures; 0 for every frame.
    int interval() const;
    // Images to take; 0 for no limit.
    int count() const;

    KvSavePanel *savePanel() const { return m_savePanel; }
    QRadioButton *everyFrameButton() const { return m_everyFrame; }
    QRadioButton *intervalButton() const { return m_interval; }
    QSpinBox *intervalSpin() const { return m_intervalSpin; }
    QCheckBox *totalBox() const { return m_total; }
    QSpinBox *countSpin() const { return m_countSpin; }

private:
    KvSavePanel *m_savePanel = nullptr;
    QRadioButton *m_everyFrame = nullptr;
    QRadioButton *m_interval = nullptr;
    QSpinBox *m_intervalSpin = nullptr;
    QCheckBox *m_total = nullptr;
    QSpinBox *m_countSpin = nullptr;
};
