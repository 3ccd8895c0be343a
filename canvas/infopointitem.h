#pragma once

#include <QPointF>
#include <QWidget>

class InfoBaseItem;
class QLabel;

// A point cell: "(" x "," y ")" with two number cells; (0, 0), the point that does
// not apply, shows only "--".
class InfoPointItem : public QWidget
{
    Q_OBJECT
public:
    explicit InfoPointItem(QWidget *parent = nullptr);

    void setPoint(QPointF p);
    QPointF point() const { return m_point; }
    InfoBaseItem *xItem() const { return m_x; }
    InfoBaseItem *yItem() const { return m_y; }

signals:
    void pointChannged();

public slots:
    void onBaseContentChanged();

private:
    QPointF m_point;
    QLabel *m_open = nullptr;
    QLabel *m_comma = nullptr;
    QLabel *m_close = nullptr;
    InfoBaseItem *m_x = nullptr;
    InfoBaseItem *m_y = nullptr;
};
