#pragma once

#include <QToolBar>

class QHBoxLayout;
class QPushButton;
class KvToolButton;

// Title bar of a panel: icon and caption on the left, a collapse button on the right.
// A release of any mouse button anywhere on it emits switchHideStatus, except in
// compact mode, where the caption sits centred alone and clicks are ignored.
class KvNavBar : public QToolBar
{
    Q_OBJECT
public:
    KvNavBar(const QIcon &icon, const QString &label, QWidget *parent = nullptr);

    void setCompact(bool on);
    void toggleCompact();
    void relayout(bool compact);
    void setCollapsedIcon(bool collapsed);

    bool isCompact() const { return m_compact; }
    KvToolButton *titleButton() const { return m_titleButton; }
    QPushButton *collapseButton() const { return m_collapseButton; }

signals:
    void switchHideStatus();

public slots:
    void initBar(const QIcon &icon, const QString &label);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyCompact(bool on);

    QWidget *m_container = nullptr;
    QHBoxLayout *m_row = nullptr;
    KvToolButton *m_titleButton = nullptr;
    QPushButton *m_collapseButton = nullptr;
    bool m_compact = false;
};
