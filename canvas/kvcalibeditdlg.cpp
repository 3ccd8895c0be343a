/*
 * Loads one calibration into three input fields and checks them when OK is released. A failed
 * check shows a message and returns without closing, so the typed text stays for correction; only
 * a passed check reaches accept(). The list handed in is a private copy used to find duplicate
 * names, and nothing is written back to it: the caller fetches the result through calibration()
 * after the dialog was accepted.
 */
#include "canvas/kvcalibeditdlg.h"

#include "base/i18n.h"
#include "base/kvmessagebox.h"
#include "canvas/kvcalibrationdlg.h"
#include "canvas/measureunits.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

KvCalibEditDlg::KvCalibEditDlg(const Calibration &calibration,
                               const QList<Calibration> &calibrations, QWidget *parent)
    : QDialog(parent), m_originalName(calibration.magnification), m_calibrations(calibrations)
{
    setObjectName(QStringLiteral("KvCalibEditDlg"));
    setWindowTitle(i18nText("ids_edit"));
    setWindowFlags(windowFlags() &
                   ~(Qt::WindowContextHelpButtonHint | Qt::WindowMaximizeButtonHint));

    m_magnification = new QComboBox(this);
    m_magnification->setObjectName(QStringLiteral("magnificationCombo"));
    m_magnification->setEditable(true);
    m_magnification->addItems(magnificationSuggestions());
    // Adding items to an empty combo selects the first one; this undoes that before the
    // calibration's own name, which need not be among the suggestions, is put in.
    m_magnification->setCurrentIndex(-1);
    m_magnification->setEditText(calibration.magnification);
    m_resolution = new QLineEdit(twoDecimals(calibration.resolution), this);
    m_resolution->setObjectName(QStringLiteral("resolutionEdit"));
    m_unit = new QComboBox(this);
    m_unit->setObjectName(QStringLiteral("unitCombo"));
    m_unit->setEditable(true);
    // The unit can be picked but not typed.
    m_unit->lineEdit()->setReadOnly(true);
    m_unit->addItems(lengthUnitEntries(QString()));
    // Units count from 1 and combo rows from 0: unit 3 selects row 2, and a unit outside 1 to 6
    // selects none.
    m_unit->setCurrentIndex(calibration.unit >= 1 && calibration.unit <= 6 ? calibration.unit - 1
                                                                           : -1);

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(i18nText("ids_beilv"), this), 0, 0);
    grid->addWidget(m_magnification, 0, 1);
    grid->addWidget(new QLabel(i18nText("ids_res"), this), 1, 0);
    grid->addWidget(m_resolution, 1, 1);
    grid->addWidget(new QLabel(i18nText("IDD_CALIBRATE.pm"), this), 1, 2);
    grid->addWidget(new QLabel(i18nText("ids_unit"), this), 2, 0);
    grid->addWidget(m_unit, 2, 1);

    auto *cancel = new QPushButton(i18nText("ids_cancel"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    // Leaves OK as the button that the Enter key presses.
    cancel->setAutoDefault(false);
    auto *ok = new QPushButton(i18nText("ids_ok"), this);
    ok->setObjectName(QStringLiteral("okButton"));
    connect(cancel, &QPushButton::released, this, &QDialog::reject);
    connect(ok, &QPushButton::released, this, &KvCalibEditDlg::onAccept);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    // Ties the dialog to the size its layout asks for, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

QString KvCalibEditDlg::magnificationText() const
{
    return m_magnification->currentText();
}

QString KvCalibEditDlg::resolutionText() const
{
    return m_resolution->text();
}

int KvCalibEditDlg::unitIndex() const
{
    return m_unit->currentIndex();
}

Calibration KvCalibEditDlg::calibration() const
{
    // The reverse of the constructor's mapping; with no unit chosen, -1 becomes unit 0. The number
    // is not checked here, so rely on it only after onAccept has passed.
    return Calibration{magnificationText(), parseTypedNumber(resolutionText()), unitIndex() + 1};
}

void KvCalibEditDlg::onAccept()
{
    const QString name = magnificationText();
    bool ok = false;
    const double r = parseTypedNumber(resolutionText(), &ok);
    // Written as a negated comparison so that NaN, for which every comparison is false, is refused
    // as well.
    if (name.isEmpty() || !ok || !(r > 0.0)) {
        KvMessageBox box(this, i18nText("ids_inputv"), KvMessageBox::Ok, KvMessageBox::Ok);
        box.exec();
        return;
    }
    // The list also holds the entry being edited, so an unchanged name would collide with itself.
    // The comparison is exact: 10x and 10X are different names.
    if (name != m_originalName) {
        for (const Calibration &c : qAsConst(m_calibrations)) {
            if (c.magnification == name) {
                KvMessageBox box(this, i18nFormat("ids_calibratedlgmagnificationexists", {name}),
                                 KvMessageBox::Ok, KvMessageBox::Ok);
                box.exec();
                return;
            }
        }
    }
    accept();
}
