#pragma once

#include "base/shelltypes.h"

#include <QDialog>
#include <QList>
#include <QVector>

class QComboBox;
class QLineEdit;

// Sets the resolution of the current view: a stored calibration's, or a value typed
// as "custom". OK accepts a custom value that is a finite number of at least 0
// (0 means no calibration).
class KvReadCalibDlg : public QDialog
{
    Q_OBJECT
public:
    KvReadCalibDlg(const QList<Calibration> &calibrations, double currentResolution,
                   QWidget *parent = nullptr);

    // The resolution of the chosen entry (after an accepted run).
    double resolution() const;

    QComboBox *magnificationCombo() const { return m_combo; }
    QLineEdit *resolutionEdit() const { return m_edit; }

public slots:
    void onMagnificationIndexChanged(int index);
    void onAccept();

private:
    // Element 0 the custom value, then one per calibration.
    QVector<double> m_resolutions;
    QComboBox *m_combo = nullptr;
    QLineEdit *m_edit = nullptr;
};
