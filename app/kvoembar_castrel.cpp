/*
 * Keeps one checkable action, its text and the m_aiOn flag in step from two directions. A toggle
 * by the user runs onAIActionClicked, which stores the state and emits process; a call to
 * onPredictEnable updates the same three without emitting. The action starts disabled and waits
 * for setActionEnabled.
 */
#include "app/kvoembar_castrel.h"

#include "base/appglobals.h"
#include "base/shellcodes.h"

#include <QAction>
#include <QIcon>

namespace {
QString aiText(bool on)
{
    return on ? QStringLiteral("AI ON") : QStringLiteral("AI OFF");
}
} // namespace

KvOemBar_castrel::KvOemBar_castrel(QWidget *parent) : QToolBar(parent)
{
    setObjectName(QStringLiteral("oemBar"));
    setIconSize(QSize(toolIconSize, toolIconSize));
    setAllowedAreas(Qt::TopToolBarArea);
    setFloatable(false);

    QIcon icon;
    icon.addFile(QStringLiteral(":/images/aitool.png"), QSize(), QIcon::Normal, QIcon::Off);
    icon.addFile(QStringLiteral(":/images/aitool_on.png"), QSize(), QIcon::Normal, QIcon::On);
    m_aiAction = addAction(icon, QStringLiteral("AI off"));
    m_aiAction->setCheckable(true);
    m_aiAction->setChecked(false);
    m_aiAction->setEnabled(false);
    connect(m_aiAction, &QAction::toggled, this, &KvOemBar_castrel::onAIActionClicked);
}

void KvOemBar_castrel::onAIActionClicked(bool on)
{
    m_aiOn = on;
    m_aiAction->setText(aiText(on));
    emit process(AdvAi);
}

void KvOemBar_castrel::onPredictEnable(bool on)
{
    m_aiOn = on;
    m_aiAction->setText(aiText(on));
    // setChecked would emit toggled, run onAIActionClicked and send process as if the user had
    // switched. The earlier block state is put back afterwards, so a block set by a caller
    // survives.
    const bool wasBlocked = m_aiAction->blockSignals(true);
    m_aiAction->setChecked(on);
    m_aiAction->blockSignals(wasBlocked);
}

void KvOemBar_castrel::clearAi()
{
    m_aiOn = false;
    const bool wasBlocked = m_aiAction->blockSignals(true);
    m_aiAction->setChecked(false);
    m_aiAction->blockSignals(wasBlocked);
}

void KvOemBar_castrel::setActionEnabled(bool enabled)
{
    m_aiAction->setEnabled(enabled);
}
