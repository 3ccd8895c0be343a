#include "panels/kvnavbar.h"

#include "base/appglobals.h"
#include "panels/kvtoolbutton.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollBar>

KvNavBar::KvNavBar(const QIcon &icon, const QString &label, QWidget *parent) : QToolBar(parent)
{
    initBar(icon, label);
    setMouseTracking(true);
    installEventFilter(this);
}

void KvNavBar::initBar(const QIcon &icon, const QString &label)
{
    m_row = new QHBoxLayout;
    m_row->setContentsMargins(0, 0, 0, 0);

    m_titleButton = new KvToolButton(icon, label, this);
    m_titleButton->installEventFilter(this);

    m_collapseButton = new QPushButton;
    m_collapseButton->setIcon(QIcon(QStringLiteral(":/images/collapse.png")));
    m_collapseButton->setFlat(true);
    m_collapseButton->setStyleSheet(QStringLiteral(
        "QPushButton{border:0px;background-color: qlineargradient(spread:reflect, x1:0, y1:0, "
        "x2:0, y2:1, stop:0 rgba(90, 90, 90, 0), stop:1 rgba(50, 50, 50, 0));}"));
    m_collapseButton->installEventFilter(this);
    // A button ignores releases of other mouse buttons; without this they would reach
    // the bar as well and fold the panel twice.
    m_collapseButton->setAttribute(Qt::WA_NoMousePropagation);
    m_titleButton->setAttribute(Qt::WA_NoMousePropagation);

    m_container = new QWidget;
    relayout(false);
    m_container->setLayout(m_row);
    addWidget(m_container);

    setFixedHeight(dpiScale(28));
    setAutoFillBackground(true);
    // The bar's own cursor instead of an application override cursor: it cannot be
    // left on when the bar changes mode or disappears under the pointer.
    setCursor(Qt::PointingHandCursor);
}

void KvNavBar::relayout(bool compact)
{
    while (QLayoutItem *item = m_row->takeAt(0))
        delete item;
    if (compact) {
        m_row->addStretch();
        m_row->addWidget(m_titleButton, 0, Qt::AlignLeft | Qt::AlignVCenter);
        m_row->addStretch();
    } else {
        m_row->addWidget(m_titleButton, 0, Qt::AlignLeft | Qt::AlignVCenter);
        m_row->addStretch();
        m_row->addWidget(m_collapseButton, 0, Qt::AlignRight | Qt::AlignVCenter);
    }
}

void KvNavBar::applyCompact(bool on)
{
    m_compact = on;
    m_titleButton->setCompactIcon(on);
    m_collapseButton->setVisible(!on);
    relayout(on);
    if (on)
        unsetCursor();
    else
        setCursor(Qt::PointingHandCursor);
}

void KvNavBar::setCompact(bool on)
{
    applyCompact(on);
}

void KvNavBar::toggleCompact()
{
    applyCompact(!m_compact);
}

void KvNavBar::setCollapsedIcon(bool collapsed)
{
    m_collapseButton->setIcon(QIcon(collapsed ? QStringLiteral(":/images/expansion.png")
                                              : QStringLiteral(":/images/collapse.png")));
}

bool KvNavBar::eventFilter(QObject *watched, QEvent *event)
{
    // A bar in the scrolling panel column scrolls it with the wheel, as the panels'
    // contents do: the tool bar and its buttons would keep the wheel to themselves.
    if (event->type() == QEvent::Wheel)
        for (QWidget *w = parentWidget(); w; w = w->parentWidget())
            if (auto *area = qobject_cast<QAbstractScrollArea *>(w))
                return QCoreApplication::sendEvent(area->verticalScrollBar(), event);
    if (m_compact)
        return false;
    if (event->type() == QEvent::MouseButtonRelease &&
        (watched == this || watched == m_titleButton || watched == m_collapseButton))
        emit switchHideStatus();
    return false;
}
