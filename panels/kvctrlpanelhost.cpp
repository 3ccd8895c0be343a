#include "panels/kvctrlpanelhost.h"

KvCtrlPanelHost::~KvCtrlPanelHost() = default;

KvVideoView *KvCtrlPanelHost::newVideoView()
{
    return nullptr;
}

bool KvCtrlPanelHost::addViewTab(KvView *, const QString &, int, int, double, bool, int)
{
    return false;
}

KvView *KvCtrlPanelHost::currentView()
{
    return nullptr;
}

Calibration KvCtrlPanelHost::currentCalibration()
{
    return Calibration();
}

void KvCtrlPanelHost::resetAdvBar(bool) {}

void KvCtrlPanelHost::resetOemBar(bool) {}

void KvCtrlPanelHost::setAutoCapActionEnabled(bool) {}

void KvCtrlPanelHost::updateStatusItems() {}
