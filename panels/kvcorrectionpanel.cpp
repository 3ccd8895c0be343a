/*
 * One panel layout serves three corrections, which differ in the icon, caption and optional tip
 * passed in their Definition. The base stores the definition and builds the widgets from it; the
 * derived constructors then call init(). Until that has run the widgets do not exist, so the
 * setters and quantity() must not be used earlier.
 */
#include "panels/kvcorrectionpanel.h"

#include "base/i18n.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

KvCorrectionPanel::KvCorrectionPanel(QWidget *parent, const Definition &definition)
    : KvPanel(parent), m_parent(parent), m_def(definition)
{
}

void KvCorrectionPanel::initTitle()
{
    makeTitle(m_def.icon, m_def.captionKey, m_parent);
}

void KvCorrectionPanel::initUI()
{
    m_enable = new QCheckBox(i18nText("ids_en"));
    // Stays disabled until setCorrectionAvailable(true).
    m_enable->setEnabled(false);
    m_status = new QLabel;
    m_capture = new QPushButton(i18nText("ids_capture"));
    m_quantity = new QSpinBox;
    // quantity() therefore returns 1 to 99, and 10 until it is changed.
    m_quantity->setRange(1, 99);
    m_quantity->setValue(10);
    connect(m_capture, &QPushButton::clicked, this, [this] { captureClicked(); });
    connect(m_enable, &QCheckBox::stateChanged, this,
            [this](int) { statusChanged(m_enable->isChecked()); });

    auto *quantityRow = new QHBoxLayout;
    quantityRow->addWidget(new QLabel(i18nText("ids_qu")));
    quantityRow->addWidget(m_quantity);
    auto *grid = new QGridLayout;
    // The grid has eight columns: the status sits in the last, and the quantity spans 5 to 7, so
    // both end at the right edge.
    grid->addWidget(m_enable, 0, 0, 1, 7, Qt::AlignLeft);
    grid->addWidget(m_status, 0, 7, Qt::AlignRight);
    grid->addWidget(m_capture, 1, 0, 1, 4, Qt::AlignLeft);
    grid->addLayout(quantityRow, 1, 5, 1, 3, Qt::AlignRight);
    auto *content = new QVBoxLayout;
    content->addLayout(grid);
    // A null tip key means no tip label, as for KvFpncPanel.
    if (m_def.tipKey) {
        auto *tip = new QLabel(i18nText(m_def.tipKey));
        tip->setWordWrap(true);
        content->addWidget(tip);
    }
    setContent(content);
}

int KvCorrectionPanel::quantity() const
{
    return m_quantity->value();
}

void KvCorrectionPanel::setStatusText(const QString &text)
{
    m_status->setText(text);
}

void KvCorrectionPanel::setCorrectionChecked(bool on)
{
    // Not silent: a change of state runs statusChanged just as a user's click does, while setting
    // the present state does nothing.
    m_enable->setChecked(on);
}

void KvCorrectionPanel::setCorrectionAvailable(bool on)
{
    m_enable->setEnabled(on);
}

KvDfcPanel::KvDfcPanel(QWidget *parent)
    : KvCorrectionPanel(parent, {"dfc", "ids_dfc", "IDD_CAMERADFC.tip"})
{
    init();
}

void KvDfcPanel::setCaptureText(const QString &text)
{
    captureButton()->setText(text);
}

KvFfcPanel::KvFfcPanel(QWidget *parent)
    : KvCorrectionPanel(parent, {"ffc", "ids_ffc", "IDD_CAMERAFFC.tip"})
{
    init();
}

KvFpncPanel::KvFpncPanel(QWidget *parent) : KvCorrectionPanel(parent, {"fpnc", "ids_fpnc", nullptr})
{
    init();
}
