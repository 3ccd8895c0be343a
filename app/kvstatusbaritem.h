#pragma once

#include <QLabel>

// One permanent field of the main window's status bar: a label that is hidden
// exactly while its text is empty.
class KvStatusBarItem : public QLabel
{
    Q_OBJECT
public:
    explicit KvStatusBarItem(const QString &text = QString(), QWidget *parent = nullptr);

public slots:
    void setItemText(const QString &text);

signals:
    void itemDoubleClicked();

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
};
