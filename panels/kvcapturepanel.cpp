/*
 * Shared half of the capture panels: it creates the snap and record buttons and the two resolution
 * combos, wires them to the panel's signals and offers the setters that act on them. Variants
 * place the pieces by calling makeCaptureButtons and makeResolutionGrid. Apart from
 * setItemEnabled, the functions that touch these widgets do not check for null, so both makers
 * must have run first.
 */
#include "panels/kvcapturepanel.h"

#include "base/appglobals.h"
#include "base/i18n.h"
#include "panels/silentsetters.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

// init() is not called here: a virtual call made during this constructor would not reach a
// variant's overrides.
KvCapturePanel::KvCapturePanel(QWidget *parent) : KvPanel(parent), m_parent(parent)
{
    qRegisterMetaType<eTriggerType>("eTriggerType");
}

void KvCapturePanel::initTitle()
{
    makeTitle("res", "ids_capres", m_parent);
}

QHBoxLayout *KvCapturePanel::makeCaptureButtons()
{
    const QSize iconSize(dpiScale(45), dpiScale(45));
    m_snapButton = new QPushButton(QIcon(QStringLiteral(":/images/capture.png")),
                                   i18nText("ids_snap"), m_parent);
    m_recordButton = new QPushButton(QIcon(QStringLiteral(":/images/record_start.png")),
                                     i18nText("ids_reco"), m_parent);
    for (QPushButton *b : {m_snapButton, m_recordButton}) {
        // Both stay disabled until setItemEnabled is called with code 0 or 1.
        b->setEnabled(false);
        b->setFixedHeight(bigButtonSize);
        b->setIconSize(iconSize);
    }
    connect(m_snapButton, &QPushButton::clicked, this, &KvCapturePanel::clickedBtnCapture);
    connect(m_recordButton, &QPushButton::clicked, this, &KvCapturePanel::clickedBtnRecord);
    m_snapButton->setShortcut(QKeySequence(Qt::Key_F8));
    m_recordButton->setShortcut(QKeySequence(Qt::Key_F9));
    auto *row = new QHBoxLayout;
    row->addWidget(m_snapButton);
    row->addWidget(m_recordButton);
    return row;
}

QGridLayout *KvCapturePanel::makeResolutionGrid(int comboSpan)
{
    auto *grid = new QGridLayout;
    auto *live = new QLabel(i18nText("IDD_CAMERATRIGGER.live"));
    auto *snap = new QLabel(i18nText("ids_snap") + QLatin1Char(':'));
    m_previewCombo = new QComboBox;
    m_snapCombo = new QComboBox;
    connect(m_previewCombo, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &KvCapturePanel::curPrevResIndexChanged);
    connect(m_snapCombo, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &KvCapturePanel::curSnapResIndexChanged);
    grid->addWidget(live, 0, 0, Qt::AlignLeft | Qt::AlignVCenter);
    grid->addWidget(m_previewCombo, 0, 1, 1, comboSpan);
    grid->addWidget(snap, 1, 0, Qt::AlignLeft | Qt::AlignVCenter);
    grid->addWidget(m_snapCombo, 1, 1, 1, comboSpan);
    return grid;
}

void KvCapturePanel::resetSelections()
{
    // Signals are not blocked here, so a combo that had a selection emits its index change with
    // -1; receivers must accept that. The same holds for clearResolutions.
    m_previewCombo->setCurrentIndex(-1);
    m_snapCombo->setCurrentIndex(-1);
}

void KvCapturePanel::clearResolutions()
{
    m_previewCombo->clear();
    m_snapCombo->clear();
}

void KvCapturePanel::setItemEnabled(int item, bool enabled)
{
    // The array position is the item code, so the order must not change: code 2 is the snap combo.
    // Other codes, such as 7, and widgets not yet created are ignored.
    QWidget *const items[] = {m_snapButton, m_recordButton, m_snapCombo, m_previewCombo};
    if (item >= 0 && item < 4 && items[item])
        items[item]->setEnabled(enabled);
}

void KvCapturePanel::addPreviewResolution(const QString &text)
{
    // Adding the first entry to an empty combo moves its index from -1 to 0, which would look like
    // a user's choice if signals were not held back.
    appendSilently(m_previewCombo, text);
}

void KvCapturePanel::addSnapResolution(const QString &text)
{
    appendSilently(m_snapCombo, text);
}

void KvCapturePanel::setPreviewResIndex(int index, bool silent)
{
    setComboIndex(m_previewCombo, index, silent);
}

void KvCapturePanel::setSnapResIndex(int index, bool silent)
{
    setComboIndex(m_snapCombo, index, silent);
}

void KvCapturePanel::setRecording(bool recording)
{
    m_recordButton->setIcon(QIcon(recording ? QStringLiteral(":/images/record_stop.png")
                                            : QStringLiteral(":/images/record_start.png")));
    m_recordButton->setText(i18nText(recording ? "ids_stop" : "ids_reco"));
    // QPushButton::setText replaces the shortcut with the text's mnemonic, or with none, so F9 has
    // to be set again after each change of text.
    m_recordButton->setShortcut(QKeySequence(Qt::Key_F9));
}
