#pragma once

#include <QTabWidget>

class KvView;
class QMenu;

// The tab widget in the centre of the main window; every page is a view. It closes
// views (close button, double click, context menu, all at once) after asking
// whether modified views should be saved, and marks the current tab with "*"
// while its measurements can be undone.
class KvTabWidget : public QTabWidget
{
    Q_OBJECT
public:
    explicit KvTabWidget(QWidget *parent = nullptr);

    // Closes every view but the one at exceptIndex (-1: all); false when the user
    // cancelled or a save failed, the remaining views then stay open.
    bool closeAll(int exceptIndex);
    void markCurrentModified(const bool &changed);
    KvView *viewAt(int index) const;

protected slots:
    void closeWidgetAt(int index);
    void onCloseAct();
    void onCloseOtherAct();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void removeView(int index, KvView *view);

    QMenu *m_menu;
};
