/*
 * Draws the dock's title strip with its fold button. A click only emits hideDock, leaving the
 * folding to the receiver, while onClickClose closes the dock itself.
 */
#include "app/kvdocktitle.h"

#include <QDockWidget>
#include <QHBoxLayout>
#include <QIcon>
#include <QPushButton>

KvDockTitle::KvDockTitle(int index, QWidget *parent, int panelArea)
    : QWidget(parent), m_index(index)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_hideButton = new QPushButton(this);
    m_hideButton->setMinimumSize(20, 20);
    m_hideButton->setStyleSheet(QStringLiteral("border: 0px"));
    const bool right = panelArea == 2;
    m_hideButton->setIcon(
        QIcon(right ? QStringLiteral(":/images/hide_r.png") : QStringLiteral(":/images/hide.png")));
    // The button sits at the edge towards the window's inside: left for a right-hand dock, right
    // otherwise.
    layout->addWidget(m_hideButton, 0, right ? Qt::AlignLeft : Qt::AlignRight);
    connect(m_hideButton, &QPushButton::clicked, this, &KvDockTitle::hideDock);
}

QSize KvDockTitle::minimumSizeHint() const
{
    return QSize(250, 20);
}

QSize KvDockTitle::sizeHint() const
{
    return minimumSizeHint();
}

void KvDockTitle::onClickClose()
{
    // A dock is closed only if it is the direct parent; closeDock is emitted either way.
    if (auto *dock = qobject_cast<QDockWidget *>(parentWidget()))
        dock->close();
    emit closeDock(m_index);
}
