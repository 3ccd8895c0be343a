/*
 * Turns the reported line length, a typed length and a unit into a resolution and hands it over by
 * signals. A new line length, new typed text or another unit recomputes the resolution from the
 * fields' text and then sets the buttons again. The typed length and the name are also kept as
 * strings beside the widgets, and the checks and the final record read those copies. OK and Cancel
 * both end in QDialog::finished, where onFinished emits the record or the empty one.
 */
#include "canvas/kvcalibrationdlg.h"

#include "base/i18n.h"
#include "base/kvmessagebox.h"
#include "canvas/measureunits.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

QStringList magnificationSuggestions()
{
    return {QStringLiteral("4X"), QStringLiteral("10X"), QStringLiteral("20X"),
            QStringLiteral("40X"), QStringLiteral("100X")};
}

KvCalibrationDlg::KvCalibrationDlg(const QList<Calibration> &calibrations, bool withApply,
                                   QWidget *parent)
    : QDialog(parent)
{
    // Registers the type at run time, which a queued connection to calibrationComplete needs to
    // store its argument.
    qRegisterMetaType<Calibration>();
    setObjectName(QStringLiteral("KvCalibrationDlg"));
    // The dialog must be created with new. Qt defers this deletion to the event loop, so finished
    // still reaches onFinished.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(i18nText("ids_calibrate"));
    setWindowFlags((windowFlags() | Qt::WindowStaysOnTopHint) &
                   ~(Qt::WindowContextHelpButtonHint | Qt::WindowMaximizeButtonHint));
    // The names are copied once, so the duplicate check in onOk does not see later changes to the
    // caller's list.
    for (const Calibration &c : calibrations)
        m_names << c.magnification;

    m_magnification = new QComboBox(this);
    m_magnification->setObjectName(QStringLiteral("magnificationCombo"));
    m_magnification->setEditable(true);
    m_magnification->addItems(magnificationSuggestions());
    // Filling an empty combo box selects its first entry. Clearing index and text makes the dialog
    // start without a name, in step with the empty m_magnificationText.
    m_magnification->setCurrentIndex(-1);
    m_magnification->setEditText(QString());
    m_actualLength = new QLineEdit(this);
    m_actualLength->setObjectName(QStringLiteral("actualLengthEdit"));
    m_unit = new QComboBox(this);
    m_unit->setObjectName(QStringLiteral("unitCombo"));
    // Editable with a read-only line edit: the unit is shown in an edit field but can only be
    // picked from the list.
    m_unit->setEditable(true);
    m_unit->lineEdit()->setReadOnly(true);
    // The position in this list is the unit's identity: it selects the factor in computeResolution
    // and is stored in the record, so the order must match pixelsPerMetreFactor.
    m_unit->addItems(lengthUnitEntries(QStringLiteral(" ")));
    m_unit->setCurrentIndex(0);
    m_pixelLength = new QLineEdit(this);
    m_pixelLength->setObjectName(QStringLiteral("pixelLengthEdit"));
    m_pixelLength->setEnabled(false);
    m_resolutionEdit = new QLineEdit(this);
    m_resolutionEdit->setObjectName(QStringLiteral("resolutionEdit"));
    m_resolutionEdit->setEnabled(false);

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(i18nText("ids_beilv"), this), 0, 0);
    grid->addWidget(m_magnification, 0, 1);
    grid->addWidget(new QLabel(i18nText("IDD_CALIBRATE.ac"), this), 1, 0);
    grid->addWidget(m_actualLength, 1, 1);
    grid->addWidget(m_unit, 1, 2);
    grid->addWidget(new QLabel(i18nText("IDD_CALIBRATE.pi"), this), 2, 0);
    grid->addWidget(m_pixelLength, 2, 1);
    grid->addWidget(new QLabel(i18nText("ids_res"), this), 3, 0);
    grid->addWidget(m_resolutionEdit, 3, 1);
    grid->addWidget(new QLabel(i18nText("IDD_CALIBRATE.pm"), this), 3, 2);

    auto *cancel = new QPushButton(i18nText("ids_cancel"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    // Buttons in a dialog are auto-default, so Enter in a field could press Cancel. Only OK keeps
    // that role.
    cancel->setAutoDefault(false);
    m_ok = new QPushButton(i18nText("ids_ok"), this);
    m_ok->setObjectName(QStringLiteral("okButton"));
    m_ok->setEnabled(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(m_ok);
    // Without Apply, m_apply stays null, which updateButtons tests for.
    if (withApply) {
        m_apply = new QPushButton(i18nText("ids_apply"), this);
        m_apply->setObjectName(QStringLiteral("applyButton"));
        m_apply->setAutoDefault(false);
        m_apply->setEnabled(false);
        buttons->addWidget(m_apply);
        connect(m_apply, &QPushButton::clicked, this, &KvCalibrationDlg::onApply);
    }
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Connected only after the fields are filled, so the set-up above does not run the slots.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ok, &QPushButton::clicked, this, &KvCalibrationDlg::onOk);
    connect(m_magnification, &QComboBox::currentTextChanged, this,
            &KvCalibrationDlg::onMagnificationEditChanged);
    connect(m_actualLength, &QLineEdit::textChanged, this,
            &KvCalibrationDlg::onActualLengthEditTextChanged);
    connect(m_unit, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &KvCalibrationDlg::onCurUnitIndexChanged);
    connect(this, &QDialog::finished, this, &KvCalibrationDlg::onFinished);
    m_magnification->setFocus();
}

void KvCalibrationDlg::onLengthChanged(double length)
{
    // Repaints with the same length stop here. The start value of -1 lets a first report of 0
    // through, and the negated comparison also drops NaN, for which every comparison is false.
    if (!(std::fabs(length - m_lastLength) > 1e-6))
        return;
    m_lastLength = length;
    m_pixelLength->setText(twoDecimals(length));
    // Runs the text slot with the unchanged text, so the resolution and the buttons follow the new
    // pixel length.
    onActualLengthEditTextChanged(m_actualText);
}

void KvCalibrationDlg::computeResolution(double x)
{
    // Reads the rounded text, so the result agrees with what the user sees: 123.456 pixels shown
    // as 123.46 over a typed 10 give 12.346 before the unit factor. A zero x yields infinity or
    // NaN, which resolutionUsable rejects.
    double r = parseTypedNumber(m_pixelLength->text()) / x;
    r *= pixelsPerMetreFactor(m_unit->currentIndex());
    m_resolution = r;
    m_resolutionEdit->setText(twoDecimals(r));
}

void KvCalibrationDlg::onActualLengthEditTextChanged(const QString &text)
{
    // Stored first, because resolutionUsable reads it through updateButtons below. Clearing the
    // text leaves the old number in m_resolution, so that number alone does not tell whether a
    // resolution is in force.
    m_actualText = text;
    if (!text.isEmpty())
        computeResolution(parseTypedNumber(text));
    else
        m_resolutionEdit->clear();
    updateButtons(m_magnificationText);
}

// The index argument is ignored, since computeResolution asks the combo box itself. With no typed
// length there is nothing to convert.
void KvCalibrationDlg::onCurUnitIndexChanged(int)
{
    if (!m_actualText.isEmpty())
        computeResolution(parseTypedNumber(m_actualText));
    updateButtons(m_magnificationText);
}

void KvCalibrationDlg::onMagnificationEditChanged(const QString &text)
{
    // The new text goes in as an argument because m_magnificationText still holds the previous
    // name at this point.
    updateButtons(text);
    m_magnificationText = m_magnification->currentText();
}

// A resolution is usable when it is shown (an actual length is typed) and is a
// finite number above 0: 0 / 0, a length of 0 and negative lengths give none.
bool KvCalibrationDlg::resolutionUsable() const
{
    return !m_actualText.isEmpty() && !m_resolutionEdit->text().isEmpty() &&
           std::isfinite(m_resolution) && m_resolution > 0.0;
}

void KvCalibrationDlg::updateButtons(const QString &magnification)
{
    // Only OK needs a name. Apply passes on the bare number, so a usable resolution is enough.
    m_ok->setEnabled(resolutionUsable() && !magnification.isEmpty());
    if (m_apply)
        m_apply->setEnabled(resolutionUsable());
}

void KvCalibrationDlg::onOk(bool)
{
    // The slot is public and can be called without the button, so it repeats the button's
    // conditions.
    if (!resolutionUsable() || m_magnificationText.isEmpty())
        return;
    // The comparison is exact and case-sensitive: "10x" is accepted beside "10X". On a match the
    // dialog stays open for another name.
    if (m_names.contains(m_magnificationText)) {
        KvMessageBox box(this,
                         i18nFormat("ids_calibratedlgmagnificationexists", {m_magnificationText}),
                         KvMessageBox::Ok, KvMessageBox::Ok);
        box.exec();
        return;
    }
    accept();
}

void KvCalibrationDlg::onApply()
{
    if (resolutionUsable())
        emit calibrationApply(m_resolution);
}

void KvCalibrationDlg::onFinished(int result)
{
    if (result == QDialog::Accepted)
        emit calibrationComplete(
            Calibration{m_magnificationText, m_resolution, m_unit->currentIndex() + 1});
    else
        emit calibrationComplete();
}
