#pragma once

#include <QLabel>

// One row of the camera list. A row of a real camera (kind not 0) underlines under the
// pointer, reports a left press and a right release with its row; the no-device row
// (kind 0) behaves as a plain label.
class KvLabel : public QLabel
{
    Q_OBJECT
public:
    KvLabel(const QString &text, int kind, int row, QWidget *parent = nullptr);

    int kind() const { return m_kind; }
    int row() const { return m_row; }

signals:
    void onCamClicked(int index);
    void onRightClicked(const QPoint &pos, int index);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    int m_kind;
    int m_row;
};
