#include "panels/kvctrlpanel.h"

#include "base/appglobals.h"
#include "base/sdkbinding.h"
#include "camera/directshow/kvscmoscamerawin.h"
#include "camera/kvcamera.h"
#include "camera/kvscamera.h"
#include "camera/kvucamera.h"
#include "canvas/kvmeasuremanager.h"
#include "canvas/kvvideoview.h"
#include "panels/camerarows.h"
#include "panels/kvafpanel.h"
#include "panels/kvbbpanel.h"
#include "panels/kvbitdepthpanel.h"
#include "panels/kvblacklevelpanel.h"
#include "panels/kvbpspanel.h"
#include "panels/kvcamlistpanel.h"
#include "panels/kvchromapanel.h"
#include "panels/kvcolorpanel.h"
#include "panels/kvcorrectionpanel.h"
#include "panels/kvctrlpanelhost.h"
#include "panels/kvexppanel.h"
#include "panels/kvflippanel.h"
#include "panels/kvframepanel.h"
#include "panels/kvgainpanel.h"
#include "panels/kvhbinningpanel.h"
#include "panels/kvheatpanel.h"
#include "panels/kvhistpanel.h"
#include "panels/kvmiscpanel.h"
#include "panels/kvncapturepanel.h"
#include "panels/kvoemcapturepanel_tovik.h"
#include "panels/kvpowerpanel.h"
#include "panels/kvsamplepanel.h"
#include "panels/kvsharppanel.h"
#include "panels/kvtecpanel.h"
#include "panels/kvtriggerpanel.h"
#include "panels/kvwbpanel.h"
#include "panels/xy/kvxypanel.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Whether the open camera (its title) vanished between two camera lists: every
// row gone; or fewer rows, and the first old name missing from the new list is
// part of the title (an empty name, when every old name is still listed, counts
// as part of any title); or a single row that became the no-device row.
bool openCameraGone(const QList<KVCamList> &before, const QList<KVCamList> &after,
                    const QString &title)
{
    if (after.isEmpty())
        return true;
    if (after.size() < before.size()) {
        QString missing;
        for (const KVCamList &old : before) {
            const bool listed =
                std::any_of(after.begin(), after.end(),
                            [&old](const KVCamList &row) { return row.name == old.name; });
            if (!listed) {
                missing = old.name;
                break;
            }
        }
        return title.contains(missing);
    }
    return before.size() == 1 && after.size() == 1 && after.front().kind == CameraKindNone &&
           before.front().kind != CameraKindNone;
}

} // namespace

KvCtrlPanel::KvCtrlPanel(KvCtrlPanelHost *host, QWidget *parent) : QWidget(parent)
{
    static KvCtrlPanelHost plainHost;
    m_host = host ? host : &plainHost;
    setObjectName(QStringLiteral("ctrlPanel"));
    buildPanels();
    buildScrollArea();
    enablePanels(false);

    // eventHotPlug may come from a library thread: the rebuild runs queued on the
    // panel's own thread.
    connect(this, &KvCtrlPanel::eventHotPlug, this, &KvCtrlPanel::onEventHotPlug,
            Qt::QueuedConnection);
    connect(m_camList, &KvCamListPanel::camClicked, this, &KvCtrlPanel::onCamClicked);
    rebuildCameraList();
}

// The panels in the order of the column and of the dock bar's actions. Variants
// that a camera may choose later start hidden; most panels start collapsed.
void KvCtrlPanel::buildPanels()
{
    m_camList = new KvCamListPanel(this);
    auto *capture = new KvNCapturePanel(this);
    auto *trigger = new KvTriggerPanel(this);
    trigger->hide();
    m_capture = capture;
#if defined(OSTREL_EDITION_Tovik)
    m_oemCapture = new KvOemCapturePanel_TOVIK(this);
    // The OEM panel is built without a parent; as a child of the column it is
    // not hidden, so it counts among the visible panels like the one it replaces.
    m_oemCapture->setParent(this);
    capture->hide();
    m_capture = m_oemCapture;
#endif
    auto *exposure = new KvNExpPanel(this);
    auto *lowLight = new KvLLExpPanel(this);
    lowLight->hide();
    auto *twb = new KvTWBPanel(this);
    QList<KvPanel *> hiddenWb = {new KvAWBPanel(this), new KvRGBWBPanel(this, 0),
                                 new KvRGBWBPanel(this, 1), new KvROIWBPanel(this)};
    for (KvPanel *p : hiddenWb)
        p->hide();
    auto *blackLevel = new KvBlackLevelPanel(this);
    auto *blackBalance = new KvBBPanel(this);
    auto *colour = new KvColorPanel(this);
    auto *power = new KvPowerPanel(this);
    auto *frame = new KvFramePanel(this);
    auto *chroma = new KvChromaPanel(this, false);
    auto *chromaNegative = new KvChromaPanel(this, true);
    chromaNegative->hide();
    auto *flip = new KvFlipPanel(this);
    auto *sample = new KvSamplePanel(this);
    auto *bitDepth = new KvBitdepthPanel(this);
    auto *hist = new KvHistPanel(this);
    auto *dfc = new KvDfcPanel(this);
    auto *ffc = new KvFfcPanel(this);
    auto *fpnc = new KvFpncPanel(this);
    auto *tec = new KvTecPanel(this);
    auto *heat = new KvHeatPanel(this);
    auto *misc = new KvMiscPanel(this, false);
    auto *miscWithoutSharpness = new KvMiscPanel(this, true);
    miscWithoutSharpness->hide();
    auto *gain = new KvGainPanel(this);
    auto *sharp = new KvSharpPanel(this);
    auto *af = new KvAfPanel(this);
    auto *bps = new KvBpsPanel(this);
    auto *binning = new KvHBinningPanel(this);
    auto *light = new KvLightPanel(this);
    // The stage panel exists only with the accessory library; it shows once the
    // stage is ready (onInitFinished).
    if (sdkBinding && sdkBinding->accessoryLibrary) {
        m_xyPanel = new KvXYPanel(this);
        m_xyPanel->hide();
        connect(m_xyPanel, &KvXYPanel::btnOptionClicked, this, &KvCtrlPanel::openXYOptionDlg);
        connect(m_xyPanel, &KvXYPanel::stepMove, this, &KvCtrlPanel::moveStep);
        m_xyPanel->hideGroupBox();
    }

    for (KvPanel *p : std::initializer_list<KvPanel *>{
             exposure, blackBalance, blackLevel, twb,  colour, power, frame,   chroma,
             flip,     sample,       bitDepth,   hist, dfc,    ffc,   fpnc,    tec,
             heat,     af,           misc,       gain, sharp,  bps,   binning, light})
        p->hideGroupBox();

    m_allPanels << m_camList << capture << trigger;
    if (m_oemCapture)
        m_allPanels << m_oemCapture;
    m_allPanels << exposure << lowLight << af << twb << hiddenWb << binning << blackLevel
                << blackBalance << colour << power << bps << light << frame << chroma
                << chromaNegative << flip << sample << bitDepth << hist << dfc << ffc << fpnc
                << gain << tec << heat << sharp << misc << miscWithoutSharpness;
    if (m_xyPanel)
        m_allPanels << m_xyPanel;
    indexPanelCaptions();
    for (KvPanel *p : qAsConst(m_allPanels)) {
        if (!p->isHidden())
            m_panels << p;
    }
}

void KvCtrlPanel::buildScrollArea()
{
    auto *scroll = new QScrollArea(this);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    scroll->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    scroll->setMinimumWidth(dpiScale(320));
    auto *inner = new QWidget(scroll);
    inner->setContentsMargins(0, 0, 0, 0);
    m_column = new QVBoxLayout(inner);
    for (KvPanel *p : qAsConst(m_allPanels))
        m_column->addWidget(p);
    m_column->addStretch(1);
    m_column->setSizeConstraint(QLayout::SetMinimumSize);
    m_column->setSpacing(1);
    m_column->setContentsMargins(1, 1, 1, 1);
    scroll->setWidget(inner);
    connect(scroll->verticalScrollBar(), &QScrollBar::valueChanged, inner,
            [inner] { inner->repaint(); });
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(scroll);
    setMaximumWidth(dpiScale(640));
}

// One group per caption, in order of first appearance; the last panel of a group
// decides its flags.
void KvCtrlPanel::indexPanelCaptions()
{
    m_groups.clear();
    m_groupCaptions.clear();
    for (int i = 0; i < m_allPanels.size(); ++i) {
        KvPanel *p = m_allPanels.at(i);
        const QString caption = p->caption();
        if (!m_groupCaptions.contains(caption))
            m_groupCaptions << caption;
        PanelGroup &group = m_groups[caption];
        group.panels << i;
        group.caption = caption;
        group.flags =
            (p->isUserHidden() ? 4 : 0) | (p->isHidden() ? 2 : 0) | (p->hideStatus() ? 1 : 0);
    }
}

KvCtrlPanel::~KvCtrlPanel()
{
    m_destroying = true;
    closeCamera();
}

QList<PanelGroup> KvCtrlPanel::panelGroupList() const
{
    QList<PanelGroup> groups;
    for (const QString &caption : m_groupCaptions)
        groups.append(m_groups.value(caption));
    return groups;
}

void KvCtrlPanel::applyPanelGroupList(const QList<PanelGroup> &groups)
{
    for (const PanelGroup &element : groups) {
        auto it = m_groups.find(element.caption);
        if (it == m_groups.end())
            continue;
        it->flags = (it->flags & 3) | (element.flags & 4);
        for (int i : qAsConst(it->panels))
            m_allPanels.value(i)->setUserHidden((element.flags & 4) != 0);
    }
}

// Every panel back into the column in list order (the dock bar's pop-up may
// hold one), then the visible ones shown.
void KvCtrlPanel::restorePanels()
{
    for (int i = m_allPanels.size() - 1; i >= 0; --i)
        m_column->insertWidget(0, m_allPanels.at(i));
    for (KvPanel *p : qAsConst(m_panels))
        p->show();
}

// Without a camera only the camera list is usable.
void KvCtrlPanel::enablePanels(bool enable)
{
    // The stage panel follows the stage, not the camera (onInitFinished).
    for (KvPanel *p : qAsConst(m_allPanels)) {
        if (p != m_camList && p != m_xyPanel)
            p->setContentEnabled(enable);
    }
}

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

// --- Camera life ------------------------------------------------------------

void KvCtrlPanel::onCamClicked(const KVCamList &item)
{
    if (m_camera)
        return;
    switch (item.kind) {
    case CameraKindKelvo:
        if (item.index < 0 || size_t(item.index) >= m_devices.size())
            return;
        m_openRecord = m_devices[size_t(item.index)];
        m_ioLineCount = m_openRecord.model ? m_openRecord.model->ioLineCount : 0;
        m_camera = new KvUCamera(m_openRecord);
        break;
    case CameraKindScmos:
        if (item.index < 0 || item.index >= m_scmosDevices.size())
            return;
        m_openScmos = m_scmosDevices[item.index];
        m_camera = new KvSCamera(m_openScmos);
        break;
    default:
        // The network and DirectShow cameras join here once their classes exist.
        return;
    }
    openCamera();
}

void KvCtrlPanel::openCamera()
{
    m_statusTimer = new QTimer(this);
    m_statusTimer->setInterval(1000);
    connect(m_statusTimer, &QTimer::timeout, this, &KvCtrlPanel::onShowVideoInfo);

    KvVideoView *view = m_host->newVideoView();
    const BITMAPINFOHEADER &frame = m_camera->frameHeader;
    if (!view || m_camera->open() != 0 ||
        !m_host->addViewTab(view, m_camera->title(), frame.biWidth, frame.biHeight,
                            m_host->currentCalibration().resolution, true, QImage::Format_RGB888)) {
        // The view never became a tab: it is ours to delete.
        delete view;
        closeCamera();
        emit errorOccured(ErrorOpenFailed);
        return;
    }
    m_cameraView = view;
    m_host->resetAdvBar(true);
    m_host->resetOemBar(true);
    m_host->setAutoCapActionEnabled(true);
    enablePanels(true);
    connectCamera();

    KvCamera *cam = m_camera;
    m_cameraLinks << connect(view, &KvView::mousePress, cam, &KvCamera::onAfRectChanged)
                  << connect(view, &KvVideoView::auxRectChanged, cam, &KvCamera::onAuxRectChanged)
                  << connect(view, &KvVideoView::auxRectChangedFini, cam,
                             &KvCamera::onAuxRectChangedFini);
    m_statusTimer->start();
}

// The camera's reports to the panel. The settings panels' wiring joins here.
void KvCtrlPanel::connectCamera()
{
    m_cameraLinks << connect(m_camera, &KvCamera::sendEvent, this, &KvCtrlPanel::handleEvent);
}

void KvCtrlPanel::disconnectCamera()
{
    for (const QMetaObject::Connection &link : qAsConst(m_cameraLinks))
        disconnect(link);
    m_cameraLinks.clear();
}

void KvCtrlPanel::closeCamera()
{
    m_capture->stopTrigger();
    if (!m_destroying) {
        m_host->resetAdvBar(false);
        m_host->resetOemBar(false);
        m_host->setAutoCapActionEnabled(false);
    }
    delete m_statusTimer;
    m_statusTimer = nullptr;
    // Taken out first: whatever close() reports cannot reach this camera again.
    if (KvCamera *cam = m_camera) {
        m_camera = nullptr;
        cam->close();
        disconnectCamera();
        // Inside handleEvent the camera's own emission is still on the stack.
        if (m_eventDepth > 0)
            cam->deleteLater();
        else
            delete cam;
    }
    m_cameraView = nullptr;
    enablePanels(false);
}

KvVideoView *KvCtrlPanel::cameraView() const
{
    return m_cameraView.data();
}

void KvCtrlPanel::onShowVideoInfo()
{
    KvView *view = m_host->currentView();
    if (!m_camera || !view || view->viewType() != ViewVideo)
        return;
    emit notifyFpsInfo(m_camera->statusText());
    emit notifyTempInfo(m_camera->temperatureText(true));
    emit notifyRecordInfo(m_camera->recordInfoText());
    emit notifyAutoCapInfo(m_camera->autoCaptureInfoText());
}

// --- Camera events ------------------------------------------------------------

void KvCtrlPanel::handleEvent(eEvent event, int value)
{
    using Effect = void (KvCtrlPanel::*)(int);
    static const struct
    {
        eEvent code;
        Effect effect;
    } effects[] = {
        {EventError, &KvCtrlPanel::onCameraError},
        {EventWarning, &KvCtrlPanel::onCameraWarning},
        {EventStreamStarted, &KvCtrlPanel::onStreamStarted},
    };
    for (const auto &e : effects) {
        if (e.code == event) {
            ++m_eventDepth;
            (this->*e.effect)(value);
            --m_eventDepth;
            return;
        }
    }
}

// Camera-library cameras keep running after an error and only report it.
void KvCtrlPanel::onCameraError(int value)
{
    if (m_camera && m_camera->cameraType() != 1)
        closeCamera();
    emit errorOccured(eErrors(value));
}

void KvCtrlPanel::onCameraWarning(int value)
{
    emit warnOccured(eWarnings(value));
}

// Streaming restarted, perhaps at another frame size: the live view starts over
// at the camera's size.
void KvCtrlPanel::onStreamStarted(int)
{
    if (!m_camera)
        return;
    KvView *view = m_host->currentView();
    if (!view || view->viewType() != ViewVideo)
        return;
    if (KvMeasureManager *manager = view->measureManager())
        manager->clearShapesAndHistory();
    view->initCanvas(m_camera->frameHeader.biWidth, m_camera->frameHeader.biHeight,
                     QImage::Format_RGB888);
    view->fitWindow();
    m_host->updateStatusItems();
}

void KvCtrlPanel::onQuickSaveImage() {}

void KvCtrlPanel::onProcess(int mode)
{
    // Stitching and depth of field start or stop on the open camera.
    if (m_camera && (mode == AdvStitch || mode == AdvEdf))
        m_camera->toggleStitchEdf(mode);
}

// A finished stage move, in motor steps, as an offset in image pixels: 1.25 um a
// step at the calibration in force (pixels per metre).
void KvCtrlPanel::onMovePlatform(int, int offsetX, int offsetY)
{
    const double pixelsPerMicrometre = m_host->currentCalibration().resolution / 1000000.0;
    emit platformPosChanged(int(offsetX * 1.25 * pixelsPerMicrometre),
                            int(offsetY * 1.25 * pixelsPerMicrometre));
}

// The stage became ready or was lost.
void KvCtrlPanel::onInitFinished(bool ok)
{
    if (!m_xyPanel)
        return;
    m_xyPanel->setControlsEnabled(ok);
    m_xyPanel->setVisible(ok);
}

void KvCtrlPanel::onValueWheel(int) {}

// A closed video view closes the camera; a closed processing view gives the
// processing actions back to an open camera.
void KvCtrlPanel::onViewClose(int type)
{
    if (type == ViewVideo) {
        closeCamera();
        m_capture->clearResolutions();
    } else if (type == ViewProcess) {
        m_host->resetAdvBar(m_camera != nullptr);
    }
}

void KvCtrlPanel::onNetCameraEvent(uint event, uint)
{
    if (event == 1)
        rebuildCameraList();
}

// The camera stays open when it vanished; the user is told and closes its view.
void KvCtrlPanel::onEventHotPlug(const QString &)
{
    const QList<KVCamList> before = m_camList->cameraItems();
    rebuildCameraList();
    if (m_camera && openCameraGone(before, m_camList->cameraItems(), m_camera->title()))
        emit errorOccured(ErrorCameraRemoved);
}

void KvCtrlPanel::rebuildCameraList()
{
    ++m_listRebuilds;
    m_camList->refresh({[this] {
                            return sdkBinding ? kelvoCameraRows(*sdkBinding, m_devices)
                                              : QList<KVCamList>();
                        },
                        [this] { return scmosCameraRows(); }});
}

// One row per video-class camera of a new enumeration; the enumerator's hot-plug
// signal is connected exactly once.
QList<KVCamList> KvCtrlPanel::scmosCameraRows()
{
    KVSCMOSCAMERAWIN *enumerator = KVSCMOSCAMERAWIN::instance();
    m_scmosDevices = enumerator->enumerateDevices();
    QList<KVCamList> rows;
    for (int i = 0; i < m_scmosDevices.size(); ++i)
        rows.append(KVCamList{CameraKindScmos, m_scmosDevices[i].friendlyName, i});
    disconnect(enumerator, &KVSCMOSCAMERA::scmosHotPlug, this, &KvCtrlPanel::onEventHotPlug);
    connect(enumerator, &KVSCMOSCAMERA::scmosHotPlug, this, &KvCtrlPanel::onEventHotPlug);
    return rows;
}
