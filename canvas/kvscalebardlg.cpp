/*
 * Builds a one-field dialog whose answer is read through length() and unitIndex(). The text is
 * parsed at each call and not stored, so OK tests the same value that the caller reads afterwards.
 * With a calibration the unit comes from a combo box; otherwise a fixed label takes its place and
 * the unit index is 0.
 */
#include "canvas/kvscalebardlg.h"

#include "base/i18n.h"
#include "base/kvmessagebox.h"
#include "canvas/measureunits.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cfloat>
#include <cmath>

KvScaleBarDlg::KvScaleBarDlg(bool withUnit, int unitIndex, QWidget *parent)
    : QDialog(parent), m_withUnit(withUnit)
{
    setObjectName(QStringLiteral("KvScaleBarDlg"));
    setWindowTitle(i18nText("ids_scalebar"));
    setWindowFlags(windowFlags() &
                   ~(Qt::WindowContextHelpButtonHint | Qt::WindowMaximizeButtonHint));

    m_lengthEdit = new QLineEdit(this);
    m_lengthEdit->setObjectName(QStringLiteral("lengthEdit"));
    auto *row = new QHBoxLayout;
    row->addWidget(m_lengthEdit);
    if (withUnit) {
        m_unitCombo = new QComboBox(this);
        m_unitCombo->setObjectName(QStringLiteral("unitCombo"));
        // Editable with a read-only line edit: an entry can be picked, but no text typed.
        m_unitCombo->setEditable(true);
        m_unitCombo->lineEdit()->setReadOnly(true);
        // Added ahead of the length units, so that index 0 means the same as the 0 that
        // unitIndex() returns without a combo box.
        m_unitCombo->addItem(i18nText("IDD_CALIBRATE.pi"));
        m_unitCombo->addItems(lengthUnitEntries(QString()));
        m_unitCombo->setCurrentIndex(unitIndex);
        row->addWidget(m_unitCombo);
    } else {
        row->addWidget(new QLabel(i18nText("IDD_CALIBRATE.pi"), this));
    }

    auto *cancel = new QPushButton(i18nText("ids_cancel"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setAutoDefault(false);
    auto *ok = new QPushButton(i18nText("ids_ok"), this);
    ok->setObjectName(QStringLiteral("okButton"));
    ok->setAutoDefault(true);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &KvScaleBarDlg::onAccept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cancel);
    buttons->addWidget(ok);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addLayout(buttons);
    m_lengthEdit->setFocus();
    resize(sizeHint());
}

float KvScaleBarDlg::length() const
{
    bool ok = false;
    const double v = parseTypedNumber(m_lengthEdit->text(), &ok);
    // Beyond the float range there is no length to draw; below it the float is 0.
    if (!ok || std::fabs(v) > double(FLT_MAX))
        return 0.0f;
    return float(v);
}

int KvScaleBarDlg::unitIndex() const
{
    return m_withUnit && m_unitCombo ? m_unitCombo->currentIndex() : 0;
}

void KvScaleBarDlg::onAccept()
{
    // Refuses 0, negative values and subnormal floats: 1e-40 survives the conversion to float but
    // lies below FLT_MIN, about 1.18e-38. After the message the dialog stays open with the text
    // kept.
    if (length() > FLT_MIN) {
        accept();
        return;
    }
    KvMessageBox box(this, i18nText("ids_inputv"), KvMessageBox::Ok, KvMessageBox::Ok);
    box.exec();
}
