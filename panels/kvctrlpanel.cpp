#include "panels/kvctrlpanel.h"

#include "app/sdkbinding.h"
#include "camera/kvcamera.h"
#include "panels/camerarows.h"
#include "panels/kvcamlistpanel.h"

#include <QVBoxLayout>

KvCtrlPanel::KvCtrlPanel(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ctrlPanel"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    m_camList = new KvCamListPanel(this);
    m_panels << m_camList;
    for (KvPanel *panel : qAsConst(m_panels))
        m_column->addWidget(panel);
    m_column->addStretch(1);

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

void KvCtrlPanel::restorePanels()
{
    for (int i = 0; i < m_panels.size(); ++i) {
        m_column->insertWidget(i, m_panels.at(i));
        m_panels.at(i)->show();
    }
}

void KvCtrlPanel::enablePanels(bool) {}

QString KvCtrlPanel::cameraInfoText() const
{
    return m_camera ? m_camera->statusText() : QString();
}

int KvCtrlPanel::exposureRangeText(QString *, QString *) const
{
    return 0;
}

void KvCtrlPanel::applyIoControl(const TriggerIoOptions &options)
{
    if (m_camera)
        m_camera->applyIoControl(options);
}

void KvCtrlPanel::resetIoCounter()
{
    if (m_camera)
        m_camera->resetIoCounter();
}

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
    m_camList->refresh({[this] {
        return sdkBinding ? kelvoCameraRows(*sdkBinding, m_devices) : QList<KVCamList>();
    }});
}
