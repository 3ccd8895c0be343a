/*
 * Offers the bit depth either as two radios or as a combo box of pixel formats, with one of the
 * two shown at a time. A click on a radio goes out as clickedBitdepth, while setBitdepth() applies
 * the camera's state without emitting it, because setChecked() does not raise clicked.
 */
#include "panels/kvbitdepthpanel.h"

#include "panels/panelformat.h"

#include <QComboBox>
#include <QRadioButton>
#include <QVBoxLayout>

KvBitdepthPanel::KvBitdepthPanel(QWidget *parent) : KvPanel(parent), m_parent(parent)
{
    init();
}

void KvBitdepthPanel::initTitle()
{
    makeTitle("bitdepth", "ids_bitdepth", m_parent);
}

void KvBitdepthPanel::initUI()
{
    m_low = new QRadioButton(bitsText(8));
    m_high = new QRadioButton(bitsText(16));
    for (QRadioButton *r : {m_low, m_high})
        connect(r, &QRadioButton::clicked, this,
                qOverload<bool>(&KvBitdepthPanel::onClickedBitdepth));
    m_formats = new QComboBox;
    m_formats->hide();
    auto *box = new QVBoxLayout;
    box->addWidget(m_low);
    box->addWidget(m_high);
    box->addWidget(m_formats);
    setContent(box);
}

void KvBitdepthPanel::onClickedBitdepth(bool checked)
{
    // Reports 0 for the low radio, 1 for the high one and -1 when neither is checked.
    const int which = m_low->isChecked() ? 0 : m_high->isChecked() ? 1 : -1;
    emit clickedBitdepth(which, checked);
}

void KvBitdepthPanel::onClickedBitdepth()
{
    onClickedBitdepth(false);
}

void KvBitdepthPanel::showBitdepthRadios()
{
    m_low->show();
    m_high->show();
    m_formats->hide();
}

void KvBitdepthPanel::showPixelFormats()
{
    m_low->hide();
    m_high->hide();
    m_formats->show();
    // Emptied before the signal, so entries a receiver adds in response are not wiped.
    m_formats->clear();
    emit showPixelFormatName();
}

void KvBitdepthPanel::setBitdepth(int maximum, int value, bool checked)
{
    // With a maximum of 8 the high radio is disabled but still reads 16 bits; a maximum of 12
    // labels it 12 bits.
    const QString text = bitsText(maximum == 8 ? 16 : maximum);
    switch (maximum) {
    case 8:
        m_low->setEnabled(true);
        m_high->setEnabled(false);
        m_high->setText(text);
        break;
    case 10:
    case 12:
    case 14:
    case 16:
        m_low->setEnabled(true);
        m_high->setEnabled(true);
        m_high->setText(text);
        break;
    default:
        break;
    }
    // Both radios are auto-exclusive siblings: check the chosen one, the other follows.
    if (value == 0) {
        // An exclusive group does not let its checked button be unchecked directly, so clearing
        // one radio is done by checking the other.
        m_low->setChecked(checked);
        if (!checked)
            m_high->setChecked(true);
    } else if (value == 1) {
        m_high->setChecked(checked);
        if (!checked)
            m_low->setChecked(true);
    } else {
        setContentEnabled(false);
    }
}
