/*
 * Keeps a list of resolutions parallel to the combo box entries, entry 0 being the custom value,
 * and answers resolution() from the current index. Choosing a calibration copies its value into
 * entry 0 and disables the edit, so going back to custom starts from the calibration last chosen.
 * OK parses the edit only for the custom entry, then checks the selected value before the dialog
 * closes.
 */
#include "canvas/kvreadcalibdlg.h"

#include "base/i18n.h"
#include "base/kvmessagebox.h"
#include "canvas/measureunits.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

KvReadCalibDlg::KvReadCalibDlg(const QList<Calibration> &calibrations, double currentResolution,
                               QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("KvReadCalibDlg"));
    setWindowTitle(i18nText("ids_res"));
    setWindowFlags(windowFlags() &
                   ~(Qt::WindowContextHelpButtonHint | Qt::WindowMaximizeButtonHint));

    // One value goes in for each combo item, in the same order, because the combo index is used
    // directly as the index here.
    m_resolutions << currentResolution;
    m_combo = new QComboBox(this);
    m_combo->setObjectName(QStringLiteral("magnificationCombo"));
    m_combo->addItem(i18nText("ids_customize"));
    for (const Calibration &c : calibrations) {
        m_resolutions << c.resolution;
        m_combo->addItem(c.magnification);
    }
    m_combo->setCurrentIndex(0);
    m_edit = new QLineEdit(twoDecimals(currentResolution), this);
    m_edit->setObjectName(QStringLiteral("resolutionEdit"));

    auto *box = new QFrame(this);
    box->setFrameShape(QFrame::StyledPanel);
    auto *grid = new QGridLayout(box);
    grid->addWidget(new QLabel(i18nText("ids_beilv"), box), 0, 0);
    grid->addWidget(m_combo, 0, 1);
    grid->addWidget(new QLabel(i18nText("ids_res"), box), 1, 0);
    grid->addWidget(m_edit, 1, 1);
    grid->addWidget(new QLabel(i18nText("IDD_CALIBRATE.pm"), box), 1, 2);

    auto *cancel = new QPushButton(i18nText("ids_cancel"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setAutoDefault(false);
    auto *ok = new QPushButton(i18nText("ids_ok"), this);
    ok->setObjectName(QStringLiteral("okButton"));
    connect(cancel, &QPushButton::released, this, &QDialog::reject);
    connect(ok, &QPushButton::released, this, &KvReadCalibDlg::onAccept);
    // Connected after the combo is filled and set to 0, so the slot does not run during
    // construction; the edit got its first text directly.
    connect(m_combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &KvReadCalibDlg::onMagnificationIndexChanged);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(box);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

double KvReadCalibDlg::resolution() const
{
    return m_resolutions.value(m_combo->currentIndex(), -1.0);
}

void KvReadCalibDlg::onMagnificationIndexChanged(int index)
{
    if (index < 0 || index >= m_resolutions.size())
        return;
    m_edit->setText(twoDecimals(m_resolutions.at(index)));
    m_edit->setEnabled(index == 0);
    if (index >= 1)
        m_resolutions[0] = m_resolutions.at(index);
}

void KvReadCalibDlg::onAccept()
{
    if (m_edit->isEnabled()) {
        bool ok = false;
        const double v = parseTypedNumber(m_edit->text(), &ok);
        // Text that does not parse becomes -1, which the check below refuses. For a calibration
        // the disabled edit is not read back, so the stored value is used as it is.
        m_resolutions[0] = ok ? v : -1.0;
    }
    const double r = resolution();
    // The negated comparison also catches NaN, for which r >= 0.0 is false.
    if (!(r >= 0.0) || !std::isfinite(r)) {
        KvMessageBox box(this, i18nText("ids_inputv"), KvMessageBox::Ok, KvMessageBox::Ok);
        box.exec();
        return;
    }
    accept();
}
