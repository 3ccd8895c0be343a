/*
 * Gives a control panel without a shell its fallback answers, so callers must cope with null,
 * false and empty results. A null live view makes KvCtrlPanel::openCamera fail before it calls the
 * camera's open().
 */
#include "panels/kvctrlpanelhost.h"

KvCtrlPanelHost::~KvCtrlPanelHost() = default;

KvVideoView *KvCtrlPanelHost::newVideoView()
{
    return nullptr;
}

KvImageView *KvCtrlPanelHost::newImageView()
{
    return nullptr;
}

bool KvCtrlPanelHost::addViewTab(KvView *, const QString &, int, int, double, bool, int)
{
    return false;
}

bool KvCtrlPanelHost::closeVideoView(KvView *)
{
    // False tells onCamClicked and removeVanishedCamera that no tab took the camera down with it,
    // so they call closeCamera themselves.
    return false;
}

void KvCtrlPanelHost::markVideoViewStopped(KvView *, const QString &) {}

KvView *KvCtrlPanelHost::currentView()
{
    return nullptr;
}

KvView *KvCtrlPanelHost::firstVideoView()
{
    return nullptr;
}

Calibration KvCtrlPanelHost::currentCalibration()
{
    return Calibration();
}

bool KvCtrlPanelHost::measureWithLayer() const
{
    // Unlike the other yes-or-no answers here this one is true: measurements stay a separate
    // layer.
    return true;
}

QString KvCtrlPanelHost::nextAutoCaptureFile()
{
    return QString();
}

void KvCtrlPanelHost::showStatusMessage(const QString &) {}

void KvCtrlPanelHost::reportSaveFailed(const QString &) {}

void KvCtrlPanelHost::resetAdvBar(bool) {}

void KvCtrlPanelHost::resetOemBar(bool) {}

void KvCtrlPanelHost::setAutoCapActionEnabled(bool) {}

void KvCtrlPanelHost::setPanelTimedCapture(bool) {}

void KvCtrlPanelHost::updateStatusItems() {}

void KvCtrlPanelHost::reLayoutActions() {}

void KvCtrlPanelHost::onMultiTrigger(const QImage &) {}

bool KvCtrlPanelHost::isStageConnected()
{
    return false;
}
