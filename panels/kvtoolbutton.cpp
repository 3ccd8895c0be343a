#include "panels/kvtoolbutton.h"

#include <QToolBar>

KvToolButton::KvToolButton(const QIcon &icon, const QString &text, QToolBar *parent)
    : QToolButton(parent), m_icon(icon)
{
    setFixedWidth(300); // deliberately not scaled
    setIcon(m_icon);
    // The caption is shown as it stands: an "&" in a translation is no mnemonic.
    setText(QString(text).replace(QLatin1Char('&'), QStringLiteral("&&")));
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setAutoRaise(true);
    setEnabled(false);
}

void KvToolButton::setCompactIcon(bool compact)
{
    setIcon(compact ? QIcon() : m_icon);
}
