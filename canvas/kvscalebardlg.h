#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;

// Asks for the length of a new scale bar and, when a calibration is in force, the
// unit of that length. OK accepts only a length above the smallest normal float.
class KvScaleBarDlg : public QDialog
{
    Q_OBJECT
public:
    KvScaleBarDlg(bool withUnit, int unitIndex, QWidget *parent = nullptr);

    // The typed length (full-width forms allowed, a point as decimal separator);
    // 0 when it is not a finite number that a float holds.
    float length() const;
    // The chosen UnitIndex; 0 (pixels) without a calibration.
    int unitIndex() const;

    QLineEdit *lengthEdit() const { return m_lengthEdit; }
    QComboBox *unitCombo() const { return m_unitCombo; }

public slots:
    void onAccept();

private:
    bool m_withUnit;
    QLineEdit *m_lengthEdit = nullptr;
    QComboBox *m_unitCombo = nullptr;
};
