#pragma once

#include <QDialog>

class QDoubleSpinBox;
class QPushButton;
class QSpinBox;

// Modal entry of an exposure time in minutes, seconds and milliseconds (two decimals),
// checked against the camera's limits. Times are in the camera's unit: microseconds,
// or milliseconds when inMilliseconds is set. All arithmetic is done in 64-bit
// microseconds and the entered milliseconds are rounded to whole microseconds, so
// every time up to the maximum itself is accepted exactly.
//
//   KvExpTimeEditDialog dlg(current, min, max, inMs, this);
//   if (dlg.exec() == QDialog::Accepted) apply(dlg.time());
class KvExpTimeEditDialog : public QDialog
{
    Q_OBJECT
public:
    KvExpTimeEditDialog(int time, int minimum, int maximum, bool inMilliseconds,
                        QWidget *parent = nullptr);

    // The time on entry; the accepted time once exec() returned Accepted.
    int time() const { return m_time; }
    QString minimumText() const { return m_minText; }
    QString maximumText() const { return m_maxText; }

    QSpinBox *minutesBox() const { return m_minutes; }
    QSpinBox *secondsBox() const { return m_seconds; }
    QDoubleSpinBox *millisecondsBox() const { return m_milliseconds; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }

    // The entered time in the camera's unit (64 bits: it may lie beyond any limit).
    qint64 enteredTime() const;
    // The text of v in the dialog's unit, e.g. "01s500.50ms".
    QString limitText(qint64 v) const;

private:
    void onOk();
    uint64_t toMicroseconds(qint64 v) const;

    QString m_minText;
    QString m_maxText;
    int m_time;
    int m_minimum;
    int m_maximum;
    bool m_inMs;
    QSpinBox *m_minutes = nullptr;
    QSpinBox *m_seconds = nullptr;
    QDoubleSpinBox *m_milliseconds = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
};
