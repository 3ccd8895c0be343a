#pragma once

#include "base/shelltypes.h"

#include <QDialog>
#include <QList>
#include <QMetaType>
#include <QStringList>

Q_DECLARE_METATYPE(Calibration)

class QComboBox;
class QLineEdit;
class QPushButton;

// Makes a calibration from the calibration line drawn on the current view: the user
// lays the line over a feature of known length, types that length and its unit, and
// the dialog computes the resolution (pixels per metre) from the line's pixel
// length, which the view reports at every paint (onLengthChanged).
//
// It runs without blocking, stays on top, and deletes itself when it finishes, after
// emitting calibrationComplete once: whoever keeps a pointer to it holds a QPointer.
// OK is offered only for a named calibration whose resolution is a finite number
// above 0, and refuses a name that is already in the list.
class KvCalibrationDlg : public QDialog
{
    Q_OBJECT
public:
    KvCalibrationDlg(const QList<Calibration> &calibrations, bool withApply,
                     QWidget *parent = nullptr);

    // The resolution last computed (pixels per metre).
    double resolution() const { return m_resolution; }
    QComboBox *magnificationCombo() const { return m_magnification; }
    QLineEdit *actualLengthEdit() const { return m_actualLength; }
    QComboBox *unitCombo() const { return m_unit; }
    QLineEdit *pixelLengthEdit() const { return m_pixelLength; }
    QLineEdit *resolutionEdit() const { return m_resolutionEdit; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *applyButton() const { return m_apply; }

    // r := pixel length (as shown, two decimals) / x, times the unit's factor.
    void computeResolution(double x);

signals:
    // On OK the new calibration, otherwise the empty record (no name).
    void calibrationComplete(Calibration calibration = Calibration{QString(), 1.0, 0});
    void calibrationApply(double resolution);

public slots:
    void onLengthChanged(double length);
    void onMagnificationEditChanged(const QString &text);
    void onActualLengthEditTextChanged(const QString &text);
    void onCurUnitIndexChanged(int index);
    void onOk(bool checked = false);
    void onApply();
    void onFinished(int result);

private:
    bool resolutionUsable() const;
    void updateButtons(const QString &magnification);

    QStringList m_names;
    QComboBox *m_magnification = nullptr;
    QLineEdit *m_actualLength = nullptr;
    QComboBox *m_unit = nullptr;
    QLineEdit *m_pixelLength = nullptr;
    QLineEdit *m_resolutionEdit = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_apply = nullptr;
    QString m_actualText;
    QString m_magnificationText;
    double m_lastLength = -1.0;
    double m_resolution = 0.0;
};

// The names the calibration windows suggest for a magnification.
QStringList magnificationSuggestions();
