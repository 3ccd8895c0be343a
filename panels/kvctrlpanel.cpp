#include "panels/kvctrlpanel.h"

#include <QVBoxLayout>

KvCtrlPanel::KvCtrlPanel(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ctrlPanel"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addStretch(1);

    // eventHotPlug may come from a library thread: the rebuild runs queued on the
    // panel's own thread.
    connect(this, &KvCtrlPanel::eventHotPlug, this, &KvCtrlPanel::onEventHotPlug,
            Qt::QueuedConnection);
    rebuildCameraList();
}

KvCtrlPanel::~KvCtrlPanel()
{
    closeCamera();
}

QList<PanelGroup> KvCtrlPanel::panelGroupList() const
{
    QList<PanelGroup> groups;
    for (int i = 0; i < m_groupCaptions.size(); ++i)
        groups.append(PanelGroup());
    return groups;
}

void KvCtrlPanel::applyPanelGroupList(const QList<PanelGroup> &) {}

void KvCtrlPanel::restorePanels() {}

void KvCtrlPanel::enablePanels(bool) {}

QString KvCtrlPanel::cameraInfoText() const
{
    return QString();
}

int KvCtrlPanel::exposureRangeText(QString *, QString *) const
{
    return 0;
}

void KvCtrlPanel::applyIoControl(const TriggerIoOptions &) {}

void KvCtrlPanel::resetIoCounter() {}

void KvCtrlPanel::closeCamera()
{
    m_camera = nullptr;
}

void KvCtrlPanel::onQuickSaveImage() {}

void KvCtrlPanel::onProcess(int) {}

void KvCtrlPanel::onMovePlatform(int, int, int) {}

void KvCtrlPanel::onInitFinished(bool) {}

void KvCtrlPanel::onValueWheel(int) {}

void KvCtrlPanel::onViewClose(int) {}

void KvCtrlPanel::onNetCameraEvent(uint event, uint)
{
    if (event == 1)
        rebuildCameraList();
}

void KvCtrlPanel::onEventHotPlug(const QString &)
{
    rebuildCameraList();
}

void KvCtrlPanel::rebuildCameraList()
{
    ++m_listRebuilds;
}
