/*
 * Turns a text label into a clickable row: for a non-zero kind it swaps style and cursor as the
 * pointer enters and leaves, and emits its row number on clicks.
 */
#include "panels/kvlabel.h"

#include <QMouseEvent>

KvLabel::KvLabel(const QString &text, int kind, int row, QWidget *parent)
    : QLabel(parent), m_kind(kind), m_row(row)
{
    setText(text);
}

void KvLabel::mousePressEvent(QMouseEvent *event)
{
    if (m_kind != 0 && event->button() == Qt::LeftButton)
        emit onCamClicked(m_row);
    // Runs after the signal, so a directly connected slot must not delete the label on the spot.
    QLabel::mousePressEvent(event);
}

void KvLabel::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_kind != 0 && event->button() == Qt::RightButton)
        emit onRightClicked(event->globalPos(), m_row);
    QLabel::mouseReleaseEvent(event);
}

void KvLabel::enterEvent(QEvent *event)
{
    if (m_kind != 0) {
        setStyleSheet(QStringLiteral("QLabel{color:rgb(0, 100, 255); text-decoration: underline}"));
        setCursor(Qt::PointingHandCursor);
    }
    QLabel::enterEvent(event);
}

void KvLabel::leaveEvent(QEvent *event)
{
    if (m_kind != 0) {
        setStyleSheet(QStringLiteral("color:rgb(38, 38, 38);"));
        setCursor(Qt::ArrowCursor);
    }
    QLabel::leaveEvent(event);
}
