/*
 * Runs the folded dock's icon bar and the pop-up that shows one panel at a time. Each entry puts
 * an action into the group and a widget into m_panels at the same index, and a click finds its
 * panel through that index. m_shownPanel remembers what the pop-up holds, which is how a second
 * click on the same icon is recognised.
 */
#include "app/kvdockbar.h"

#include "base/appglobals.h"
#include "panels/kvhistpanel.h"
#include "panels/kvpanel.h"

#include <QActionGroup>
#include <QIcon>
#include <QVBoxLayout>

KvDockBar::KvDockBar(QWidget *parent, int panelArea) : QToolBar(parent), m_panelArea(panelArea)
{
    setObjectName(QStringLiteral("dockBar"));
    m_group = new QActionGroup(this);
    m_group->setExclusive(true);
    connect(m_group, &QActionGroup::triggered, this, &KvDockBar::onActionTriggered);

    setIconSize(QSize(dpiScale(20), dpiScale(20)));
    setFloatable(false);
    setMovable(false);
    // The bar stays on the camera dock's side.
    setAllowedAreas(panelArea == 2 ? Qt::RightToolBarArea : Qt::LeftToolBarArea);
    setOrientation(Qt::Vertical);

    m_showAction = addAction(QIcon(panelArea == 2 ? QStringLiteral(":/images/show_r.png")
                                                  : QStringLiteral(":/images/show.png")),
                             QString());
    connect(m_showAction, &QAction::triggered, this, &KvDockBar::onHide);
    addSeparator();
    // An empty, disabled action that marks the end of the bar. Entries are inserted before it and
    // so appear in the order they were added.
    m_anchor = addAction(QString());
    m_anchor->setEnabled(false);

    m_popup = new QWidget(parent);
    m_popupLayout = new QVBoxLayout(m_popup);
    m_popupLayout->setSpacing(3);
    m_popupLayout->setContentsMargins(1, 1, 1, 1);
    m_popup->hide();

    setStyleSheet(QStringLiteral(";") + QStringLiteral("border-bottom: none;"));
}

void KvDockBar::addPanelAction(KvPanel *panel)
{
    if (panel)
        addPanelEntry(panel, panel->iconPath(), panel->caption());
}

void KvDockBar::addPanelEntry(QWidget *panel, const QString &iconPath, const QString &caption)
{
    if (!panel)
        return;
    // Giving the group as parent also adds the action to it. The append to m_panels must stay
    // paired with this, or later clicks would open the wrong panel.
    auto *action = new QAction(QIcon(iconPath), caption, m_group);
    action->setCheckable(true);
    action->setChecked(false);
    m_panels.append(panel);
    insertAction(m_anchor, action);
}

// Empties the bar so that entries can be added afresh. The actions are deleted, but the panel
// widgets are only forgotten.
void KvDockBar::rebuild()
{
    m_popup->hide();
    // This list is a copy, so removing actions from the group does not disturb the loop.
    const QList<QAction *> actions = m_group->actions();
    for (QAction *action : actions) {
        m_group->removeAction(action);
        removeAction(action);
        delete action;
    }
    m_panels.clear();
    m_shownPanel = nullptr;
}

void KvDockBar::onActionTriggered(QAction *action)
{
    const int c = m_group->actions().indexOf(action);
    for (QWidget *panel : qAsConst(m_panels))
        panel->hide();
    // An exclusive group leaves its checked action checked when it is clicked again, so the check
    // is cleared here and set again only if a panel is shown.
    if (c >= 0)
        action->setChecked(false);
    m_popup->hide();
    if (c < 0 || c >= m_panels.size())
        return;

    QWidget *panel = m_panels.at(c);
    // Clicking A shows A, then clicking B replaces it with B, and clicking B again hides it and
    // resets m_shownPanel to null.
    if (panel != m_shownPanel) {
        action->setChecked(true);
        m_popup->show();
        // Adding the panel to the layout also makes it a child of the pop-up.
        m_popupLayout->addWidget(panel);
        panel->show();
        // The size must be settled first, because placePopup computes the position from the
        // pop-up's width and height.
        m_popup->adjustSize();
        placePopup(action);
        m_popup->raise();
        m_shownPanel = panel;
    } else {
        m_shownPanel = nullptr;
    }
    // The control panel follows the histogram panel's visibility to switch the
    // camera's histogram reports.
    if (auto *hist = qobject_cast<KvHistPanel *>(panel))
        emit hist->histPanelHideStatusChanged(9);
    emit panelPopupChanged(panel);
}

void KvDockBar::placePopup(QAction *action)
{
    QWidget *button = widgetForAction(action);
    const int top = button ? button->geometry().top() : 0;
    // Beside the bar, towards the window's inside.
    const int x = m_panelArea == 2 ? -m_popup->width() - 2 : width() + 2;
    // The pop-up starts level with its button and moves up if it would pass the bar's lower end.
    // With a bar 600 high, a button at 300 and a pop-up 400 high, y becomes 200.
    int y = top;
    if (top + m_popup->height() > height())
        y = height() - m_popup->height();
    const QPoint local(x, y);
    // A child widget is positioned in its parent's coordinates, but without a parent the pop-up is
    // a window of its own and needs screen coordinates.
    m_popup->move(parentWidget() ? mapTo(parentWidget(), local) : mapToGlobal(local));
}

void KvDockBar::onHide()
{
    for (QAction *action : m_group->actions())
        action->setChecked(false);
    m_popup->hide();
    hide();
    m_shownPanel = nullptr;
    emit sideBarHidden(false);
}
