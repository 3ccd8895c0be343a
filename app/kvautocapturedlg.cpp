/*
 * Builds the timed-capture dialog and turns its boxes into two numbers for the caller. The radio
 * buttons and the check box enable or disable their spin boxes, and the getters read that enabled
 * state, so a disabled spin box means 0. This makes the signal connections part of the result and
 * not just of the look.
 */
#include "app/kvautocapturedlg.h"

#include "app/kvsavepanel.h"
#include "base/i18n.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

KvAutoCaptureDlg::KvAutoCaptureDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("autoCapDlg"));
    setWindowTitle(i18nText("IDD_AUTO.tl"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint |
                   Qt::WindowCloseButtonHint);

    auto *saveGroup = new QGroupBox(this);
    auto *saveLayout = new QHBoxLayout(saveGroup);
    m_savePanel = new KvSavePanel(false, saveGroup);
    saveLayout->addWidget(m_savePanel);

    auto *modeGroup = new QGroupBox(i18nText("IDD_AUTO.cm"), this);
    auto *grid = new QGridLayout(modeGroup);
    m_everyFrame = new QRadioButton(i18nText("IDD_AUTO.ef"), modeGroup);
    m_interval = new QRadioButton(i18nText("IDD_AUTO.time"), modeGroup);
    // Both default checks are set before the connections below exist. That is fine because new
    // spin boxes start enabled, which already matches a checked interval button and a checked
    // total box.
    m_interval->setChecked(true);
    m_intervalSpin = new QSpinBox(modeGroup);
    // The range starts at 1, which leaves 0 free as the getter's answer for every frame. The count
    // box below follows the same rule.
    m_intervalSpin->setRange(1, 3600);
    m_intervalSpin->setValue(5);
    m_total = new QCheckBox(i18nText("IDD_AUTO.tt"), modeGroup);
    m_total->setChecked(true);
    m_countSpin = new QSpinBox(modeGroup);
    m_countSpin->setRange(1, 9999);
    m_countSpin->setValue(10);
    grid->addWidget(m_everyFrame, 0, 0);
    grid->addWidget(m_interval, 1, 0);
    grid->addWidget(m_intervalSpin, 1, 1);
    grid->addWidget(m_total, 2, 0);
    grid->addWidget(m_countSpin, 2, 1);
    // The two radio buttons share the group box, which makes them exclusive.
    auto follow = [this] { m_intervalSpin->setEnabled(m_interval->isChecked()); };
    // Switching from one radio button to the other toggles both, so follow runs twice. It reads
    // the current state each time, and the last run settles the spin box.
    connect(m_everyFrame, &QRadioButton::toggled, this, follow);
    connect(m_interval, &QRadioButton::toggled, this, follow);
    connect(m_total, &QCheckBox::toggled, m_countSpin, &QSpinBox::setEnabled);

    auto *cancel = new QPushButton(i18nText("ids_cancel"), this);
    auto *ok = new QPushButton(i18nText("ids_ok"), this);
    ok->setObjectName(QStringLiteral("okButton"));
    connect(ok, &QPushButton::released, this, &QDialog::accept);
    connect(cancel, &QPushButton::released, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(ok);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(saveGroup);
    layout->addWidget(modeGroup);
    layout->addLayout(buttons);
    resize(sizeHint());
}

// Read from the boxes' own states, not from whether the dialog is shown.
int KvAutoCaptureDlg::interval() const
{
    // isEnabledTo looks at the box and its parents below the dialog, so a dialog that is itself
    // disabled does not turn the value into 0. With the interval button checked and 5 in the box
    // the result is 5; with every frame checked it is 0.
    return m_intervalSpin->isEnabledTo(const_cast<KvAutoCaptureDlg *>(this))
               ? m_intervalSpin->value()
               : 0;
}

int KvAutoCaptureDlg::count() const
{
    return m_countSpin->isEnabledTo(const_cast<KvAutoCaptureDlg *>(this)) ? m_countSpin->value()
                                                                          : 0;
}
