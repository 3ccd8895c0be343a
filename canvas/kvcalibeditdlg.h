#pragma once

#include "base/shelltypes.h"

#include <QDialog>
#include <QList>

class QComboBox;
class QLineEdit;

// Edits one calibration of the calibration page's list: its name, resolution and
// unit. OK accepts a name that is not empty and not another entry's, and a
// resolution that is a finite number above 0; the caller then reads the fields.
class KvCalibEditDlg : public QDialog
{
    Q_OBJECT
public:
    KvCalibEditDlg(const Calibration &calibration, const QList<Calibration> &calibrations,
                   QWidget *parent = nullptr);

    QString magnificationText() const;
    QString resolutionText() const;
    // The unit combo's index (the calibration's unit - 1), -1 when none is chosen.
    int unitIndex() const;
    // The edited calibration as the fields give it.
    Calibration calibration() const;

    QComboBox *magnificationCombo() const { return m_magnification; }
    QLineEdit *resolutionEdit() const { return m_resolution; }
    QComboBox *unitCombo() const { return m_unit; }

public slots:
    void onAccept();

private:
    QString m_originalName;
    QList<Calibration> m_calibrations;
    QComboBox *m_magnification = nullptr;
    QLineEdit *m_resolution = nullptr;
    QComboBox *m_unit = nullptr;
};
