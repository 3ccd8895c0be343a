/*
 * Builds the bar's two toggle actions and turns clicks into the process signal. A click flips that
 * session's running flag and disables the other action while the session runs, so the user cannot
 * start both. The same signal code announces start and stop.
 */
#include "app/kvadvbar.h"

#include "base/appglobals.h"
#include "base/i18n.h"
#include "base/shellcodes.h"

#include <QAction>
#include <QIcon>

KvAdvBar::KvAdvBar(QWidget *parent) : QToolBar(parent)
{
    setObjectName(QStringLiteral("advBar"));
    setIconSize(QSize(toolIconSize, toolIconSize));
    setAllowedAreas(Qt::TopToolBarArea);
    setFloatable(false);

    m_stitchAction = addAction(QIcon(QStringLiteral(":/images/evf.svg")), i18nText("ids_stitch"));
    m_stitchAction->setShortcut(QKeySequence(Qt::ALT + Qt::Key_T));
    m_stitchAction->setEnabled(false);
    connect(m_stitchAction, &QAction::triggered, this, &KvAdvBar::onEVFActionClicked);

    m_edfAction = addAction(QIcon(QStringLiteral(":/images/edf.svg")), i18nText("ids_edf"));
    m_edfAction->setShortcut(QKeySequence(Qt::ALT + Qt::Key_F));
    m_edfAction->setEnabled(false);
    connect(m_edfAction, &QAction::triggered, this, &KvAdvBar::onEDFActionClicked);
}

void KvAdvBar::onEVFActionClicked()
{
    // The flag changes before the signal goes out, so a receiver can tell start from stop by
    // reading stitchRunning().
    m_stitchRunning = !m_stitchRunning;
    m_edfAction->setEnabled(!m_stitchRunning);
    emit process(AdvStitch);
}

void KvAdvBar::onEDFActionClicked()
{
    m_edfRunning = !m_edfRunning;
    m_stitchAction->setEnabled(!m_edfRunning);
    emit process(AdvEdf);
}

void KvAdvBar::stopRunning()
{
    // Clearing the flag first makes this signal look like the user's second click. With neither
    // flag set, nothing is emitted.
    if (m_stitchRunning) {
        m_stitchRunning = false;
        emit process(AdvStitch);
    } else if (m_edfRunning) {
        m_edfRunning = false;
        emit process(AdvEdf);
    }
}

// Changes only whether the actions can be clicked; the running flags keep their values.
void KvAdvBar::setActionsEnabled(bool enabled)
{
    m_stitchAction->setEnabled(enabled);
    m_edfAction->setEnabled(enabled);
}
