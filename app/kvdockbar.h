#pragma once

#include <QList>
#include <QToolBar>

class KvPanel;
class QActionGroup;
class QVBoxLayout;

// The narrow side tool bar shown while the camera dock is folded away: one
// checkable icon per camera panel; an icon shows its panel alone in a pop-up
// beside the bar, a second click hides it, and the top action brings the dock
// back. The pop-up is a child of the bar's parent (the main window).
class KvDockBar : public QToolBar
{
    Q_OBJECT
public:
    explicit KvDockBar(QWidget *parent = nullptr, int panelArea = 1);

    void addPanelAction(KvPanel *panel);
    // The same for any widget, with its icon path and caption.
    void addPanelEntry(QWidget *panel, const QString &iconPath, const QString &caption);
    void rebuild();

    QAction *showAction() const { return m_showAction; }
    QActionGroup *panelGroup() const { return m_group; }
    QList<QWidget *> panels() const { return m_panels; }
    QWidget *popup() const { return m_popup; }
    QWidget *shownPanel() const { return m_shownPanel; }

signals:
    void sideBarHidden(bool bFolder);
    // A panel was shown in or taken out of the pop-up (the control panel follows
    // the histogram panel's visibility through this).
    void panelPopupChanged(QWidget *panel);

public slots:
    void onActionTriggered(QAction *action);
    void onHide();

private:
    void placePopup(QAction *action);

    int m_panelArea;
    QAction *m_showAction = nullptr;
    QAction *m_anchor = nullptr;
    QActionGroup *m_group = nullptr;
    QList<QWidget *> m_panels;
    QWidget *m_popup = nullptr;
    QVBoxLayout *m_popupLayout = nullptr;
    QWidget *m_shownPanel = nullptr;
};
