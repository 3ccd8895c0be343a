/*
 * Shows a point in two number cells and keeps it in m_point. An edit in either cell reaches
 * onBaseContentChanged(), which joins both values, passes them back through setPoint() and emits
 * pointChannged(). setPoint() itself emits nothing, so filling the cell from outside raises no
 * signal.
 */
#include "canvas/infopointitem.h"

#include "canvas/infobaseitem.h"
#include "canvas/measuretypes.h"

#include <QHBoxLayout>
#include <QLabel>

InfoPointItem::InfoPointItem(QWidget *parent) : QWidget(parent)
{
    m_open = new QLabel(QStringLiteral("("), this);
    m_open->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_comma = new QLabel(QStringLiteral(","), this);
    m_close = new QLabel(QStringLiteral(")"), this);
    m_close->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_x = new InfoBaseItem(ItemNumber, this);
    m_x->setObjectName(QStringLiteral("xItem"));
    m_y = new InfoBaseItem(ItemNumber, this);
    m_y->setObjectName(QStringLiteral("yItem"));
    auto *layout = new QHBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(5, 0, 5, 0);
    layout->addWidget(m_open, 1);
    layout->addWidget(m_x, 4);
    layout->addWidget(m_comma, 0);
    layout->addWidget(m_y, 4);
    layout->addWidget(m_close, 1);
    connect(m_x, &InfoBaseItem::contentDidChange, this, &InfoPointItem::onBaseContentChanged);
    connect(m_y, &InfoBaseItem::contentDidChange, this, &InfoPointItem::onBaseContentChanged);
    setPoint(QPointF());
}

void InfoPointItem::setPoint(QPointF p)
{
    m_point = p;
    const bool none = p.x() == 0.0 && p.y() == 0.0;
    m_open->setVisible(!none);
    m_comma->setVisible(!none);
    m_close->setVisible(!none);
    m_y->setVisible(!none);
    // A negative number makes the x cell read "--". The hidden y cell gets 0, so typing 5 into an
    // unset point yields (5, 0) and brings the y cell into view.
    m_x->setValue(none ? -1.0 : p.x());
    m_y->setValue(none ? 0.0 : p.y());
}

void InfoPointItem::onBaseContentChanged()
{
    double x = m_x->value();
    // The "--" of a point that does not apply stands for 0, not for -1.
    if (m_point.isNull() && x < 0)
        x = 0.0;
    const double y = m_y->value();
    // (0, 0) is reserved for no point, so it is neither stored nor announced.
    if (x == 0.0 && y == 0.0)
        return;
    setPoint(QPointF(x, y));
    emit pointChannged();
}
