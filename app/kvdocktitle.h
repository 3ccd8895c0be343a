#pragma once

#include <QWidget>

class QPushButton;

// The camera dock's title bar: one button that folds the dock away. panelArea
// is the dock's side (2 right, anything else left) and picks the arrow.
class KvDockTitle : public QWidget
{
    Q_OBJECT
public:
    explicit KvDockTitle(int index, QWidget *parent = nullptr, int panelArea = 1);

    int index() const { return m_index; }
    QPushButton *hideButton() const { return m_hideButton; }

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

signals:
    void hideDock();
    void closeDock(int index);

public slots:
    // Closes the dock this title belongs to and reports its index.
    void onClickClose();

private:
    int m_index;
    QPushButton *m_hideButton = nullptr;
};
