/*
 * Lets the user pick a project and switch classification on and off, and reports the choices by
 * signal. A click without a ready model emits clickedBtnInit, and the answer must arrive at
 * onInitPredictModelFini, which alone sets m_modelReady to true. A signalled change of the combo's
 * index drops that state through showOff.
 */
#include "panels/inspection/kvpredictpanel.h"

#include "base/appglobals.h"
#include "base/classifierbinding.h"
#include "canvas/kvcanvasservices.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLibrary>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int HideCode = 15;
// The button names what the next click does, so it reads "AI ON" while prediction is off.
const char *const AiOn = "AI ON";
const char *const AiOff = "AI OFF";
} // namespace

KvPredictPanel::KvPredictPanel(QWidget *parent) : KvPanel(parent), m_owner(parent)
{
    // init runs here because virtual calls reach this class's overrides only once the base is
    // constructed; m_owner is already set for initTitle.
    init();
    bindClassifier();
}

bool KvPredictPanel::bindClassifier(const QString &folder)
{
    // One record for the program's life; a second binding keeps the first.
    static ClassifierBinding record;
    if (classifierBinding)
        return true;
    const QString base = folder.isEmpty() ? programFolder() : folder;
    // Until both entries are found the library object belongs to this scope, so an early return
    // frees it and a later call can try again.
    auto library = std::make_unique<QLibrary>(base + QStringLiteral("/VexoClass"));
    if (!library->load())
        return false;
    const auto init = reinterpret_cast<PFN_initNorvSmartPredictTool>(
        library->resolve("initNorvSmartPredictTool"));
    const auto classify = reinterpret_cast<PFN_VexoExcuteCls>(library->resolve("VexoExcuteCls"));
    // Published only when both entries are there: no caller ever meets a null entry.
    if (!init || !classify)
        return false;
    record.library = library.release();
    record.initNorvSmartPredictTool = init;
    record.VexoExcuteCls = classify;
    classifierBinding = &record;
    KvCanvasServices::instance().classify = record.VexoExcuteCls;
    return true;
}

void KvPredictPanel::initTitle()
{
    makeTitle("ai", QStringLiteral("AI"), m_owner);
}

void KvPredictPanel::initUI()
{
    m_projectCombo = new QComboBox;
    m_aiButton = new QPushButton(QString::fromLatin1(AiOn));
    connect(m_projectCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &KvPredictPanel::onProjectComboIndexChanged);
    connect(m_aiButton, &QPushButton::clicked, this, &KvPredictPanel::onAiButtonClicked);
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(m_aiButton);
    auto *content = new QVBoxLayout;
    content->addWidget(m_projectCombo);
    content->addLayout(row);
    setContent(content);
    m_aiButton->setEnabled(false);
    m_projectCombo->setEnabled(false);
}

void KvPredictPanel::hideStatusChanged()
{
    emit predictPanelHideStatusChanged(HideCode);
}

// Emits nothing: a caller that must stop running classification sends clickedPredictEnable(false)
// itself.
void KvPredictPanel::showOff()
{
    m_aiButton->setText(QString::fromLatin1(AiOn));
    m_modelReady = false;
    m_predicting = false;
}

void KvPredictPanel::onAiButtonClicked()
{
    m_predicting = !m_predicting;
    m_aiButton->setText(QString::fromLatin1(m_predicting ? AiOff : AiOn));
    if (m_modelReady)
        emit clickedPredictEnable(m_predicting);
    else
        emit clickedBtnInit(m_projectCombo->currentText());
}

void KvPredictPanel::onInitPredictModelFini(int ret)
{
    if (ret >= 0) {
        m_modelReady = true;
        m_predicting = true;
        m_aiButton->setText(QString::fromLatin1(AiOff));
        emit clickedPredictEnable(true);
    } else {
        showOff();
    }
}

void KvPredictPanel::onProjectComboIndexChanged(int index)
{
    // The state is reset before the signals go out, so a slot that asks isModelReady or
    // isPredicting already gets false.
    showOff();
    emit clickedPredictEnable(false);
    emit curProjectChanged(index);
}

void KvPredictPanel::setProjects(const QStringList &names)
{
    // Read before clear, which sets the index to -1. Signals stay on: with 1 remembered and three
    // names the index goes -1, 0, 1, and onProjectComboIndexChanged runs each time.
    const int remembered = m_projectCombo->currentIndex();
    showOff();
    m_projectCombo->clear();
    if (!names.isEmpty()) {
        m_projectCombo->addItems(names);
        m_projectCombo->setCurrentIndex(remembered < 0 ? 0 : remembered);
    }
    m_aiButton->setEnabled(!names.isEmpty());
    m_projectCombo->setEnabled(!names.isEmpty());
}

void KvPredictPanel::setCurrentProject(int index, bool quiet)
{
    // The previous blocking state is put back, not simply false, so a block set by a caller
    // survives.
    const bool blocked = quiet ? m_projectCombo->blockSignals(true) : false;
    m_projectCombo->setCurrentIndex(index);
    if (quiet)
        m_projectCombo->blockSignals(blocked);
}
