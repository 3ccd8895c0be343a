/*
 * Closes the views held as tabs, asking first about those with unsaved changes. The close button,
 * the menu and a double click on a tab all lead to closeWidgetAt, while closeAll walks the tabs
 * and can remember one answer for the rest. Both ask the view to close itself, and only after it
 * agrees is its tab removed and the view deleted.
 */
#include "canvas/kvtabwidget.h"

#include "base/i18n.h"
#include "base/kvmessagebox.h"
#include "canvas/kvview.h"

#include <QCursor>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QTabBar>

namespace {

constexpr int kMaskSingle = KvMessageBox::Yes | KvMessageBox::No | KvMessageBox::Cancel;
// The two extra answers hold for all modified views still to come, so closeAll offers them only
// while others may follow.
constexpr int kMaskMany = kMaskSingle | KvMessageBox::SaveYes | KvMessageBox::SaveNo;

int askSave(QWidget *parent, int mask)
{
    KvMessageBox box(parent, i18nText("IDD_PROMTSAVE.com"), mask, KvMessageBox::Yes);
    return box.exec();
}

} // namespace

KvTabWidget::KvTabWidget(QWidget *parent) : QTabWidget(parent)
{
    setTabsClosable(true);
    setUsesScrollButtons(true);
    setStyleSheet(QStringLiteral("QStackedWidget{background-color:rgb(171,171,171);border:none;}"));
    tabBar()->installEventFilter(this);
    tabBar()->setContextMenuPolicy(Qt::CustomContextMenu);

    m_menu = new QMenu(tabBar());
    connect(m_menu->addAction(i18nText("nccls")), &QAction::triggered, this,
            &KvTabWidget::onCloseAct);
    connect(m_menu->addAction(i18nText("nccla")), &QAction::triggered, this,
            &KvTabWidget::onCloseOtherAct);
    connect(tabBar(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint &) { m_menu->popup(QCursor::pos()); });
    connect(this, &QTabWidget::tabCloseRequested, this, &KvTabWidget::closeWidgetAt);
}

KvView *KvTabWidget::viewAt(int index) const
{
    // Null for an index out of range and for a page that is not a KvView, so callers test the
    // result.
    return qobject_cast<KvView *>(widget(index));
}

void KvTabWidget::removeView(int index, KvView *view)
{
    // removeTab does not delete the page, hence the delete below. The index is -1 when the view
    // has already left the tabs.
    if (index >= 0)
        removeTab(index);
    delete view;
}

void KvTabWidget::closeWidgetAt(int index)
{
    KvView *view = viewAt(index);
    if (!view)
        return;
    bool save = false;
    if (view->isModified()) {
        const int answer = askSave(this, kMaskSingle);
        // Any answer but Yes or No, such as Cancel, leaves the view open.
        if (answer != KvMessageBox::Yes && answer != KvMessageBox::No)
            return;
        save = answer == KvMessageBox::Yes;
    }
    // A save that fails or is cancelled keeps the view with its work. The close
    // request may have led its receiver to delete the view already.
    QPointer<KvView> guard(view);
    if (!view->closeView(save) || !guard)
        return;
    removeView(indexOf(view), view);
}

void KvTabWidget::onCloseAct()
{
    closeWidgetAt(currentIndex());
}

void KvTabWidget::onCloseOtherAct()
{
    closeAll(currentIndex());
}

bool KvTabWidget::closeAll(int exceptIndex)
{
    KvView *except = exceptIndex >= 0 ? viewAt(exceptIndex) : nullptr;
    int remembered = 0; // 0 none, SaveYes or SaveNo
    // Runs from the last tab down, so that removing one does not shift those still to be visited.
    for (int i = count() - 1; i >= 0; --i) {
        if (i == exceptIndex)
            continue;
        KvView *view = viewAt(i);
        if (!view || view == except)
            continue;
        bool save = false;
        const bool modified = view->isModified();
        if (modified && remembered == 0) {
            // The view at index 0 is the last one visited, so its question has no answers for the
            // rest.
            const int answer = askSave(this, i == 0 ? kMaskSingle : kMaskMany);
            if (answer == KvMessageBox::SaveYes || answer == KvMessageBox::SaveNo)
                remembered = answer;
            else if (answer != KvMessageBox::Yes && answer != KvMessageBox::No)
                return false;
            save = answer == KvMessageBox::Yes || answer == KvMessageBox::SaveYes;
        } else if (modified) {
            save = remembered == KvMessageBox::SaveYes;
        }
        // An unchanged view is never rewritten, whatever was remembered; a view
        // whose save failed or was cancelled stays, and the close counts as
        // cancelled.
        QPointer<KvView> guard(view);
        if (!view->closeView(save))
            return false;
        // The guard is null if the view was deleted while closing; there is nothing left to remove
        // then, and the loop goes on.
        if (guard)
            removeView(indexOf(view), view);
    }
    return true;
}

void KvTabWidget::markCurrentModified(const bool &changed)
{
    const int index = currentIndex();
    QString text = tabText(index);
    // Also covers an empty tab widget, where the index is -1 and the text comes back empty.
    if (text.isEmpty())
        return;
    if (changed) {
        if (!text.endsWith(QLatin1Char('*')))
            text += QLatin1Char('*');
    } else {
        // Takes out every asterisk in the text, not just one at the end.
        text.remove(QLatin1Char('*'));
    }
    setTabText(index, text);
}

bool KvTabWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == tabBar() && event->type() == QEvent::MouseButtonDblClick) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton) {
            const int index = tabBar()->tabAt(mouse->pos());
            if (index >= 0)
                closeWidgetAt(index);
            // A left double click is consumed even beside the tabs; other buttons go on to the
            // base class.
            return true;
        }
    }
    return QTabWidget::eventFilter(watched, event);
}
