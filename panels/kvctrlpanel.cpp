// The control panel's structure: construction, the panel column and its groups, the
// panel status in the settings store, the camera list and hot plug, the status timer.
#include "panels/kvctrlpanel.h"

#include "base/appglobals.h"
#include "base/sdkbinding.h"
#include "base/settingshelpers.h"
#include "camera/directshow/kvscmoscamerawin.h"
#include "camera/kvcamera.h"
#include "canvas/kvview.h"
#include "panels/camerarows.h"
#include "panels/hotplugdecision.h"
#include "panels/inspection/kvpredictpanel.h"
#include "panels/inspection/kvsavepanel_castrel.h"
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
#include <QSettings>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

constexpr const char *panelStatusGroup = "PanelStatus";

} // namespace

KvCtrlPanel::KvCtrlPanel(KvCtrlPanelHost *host, QWidget *parent) : QWidget(parent)
{
    static KvCtrlPanelHost plainHost;
    m_host = host ? host : &plainHost;
    setObjectName(QStringLiteral("ctrlPanel"));
    qRegisterMetaType<eErrors>("eErrors");
    qRegisterMetaType<eWarnings>("eWarnings");
    buildPanels();
    buildScrollArea();
    enablePanels(false);
    // Network cameras are not enumerated at start-up.
    refreshCameraList(true);

    // eventHotPlug may come from a library thread: the rebuild runs queued on the
    // panel's own thread.
    connect(this, &KvCtrlPanel::eventHotPlug, this, &KvCtrlPanel::onEventHotPlug,
            Qt::QueuedConnection);
}

KvCtrlPanel::~KvCtrlPanel()
{
    writePanelStatus();
    m_destroying = true;
    closeCamera();
}

// The panels in the order of the column and of the dock bar's actions. Variants
// that a camera may choose later start hidden; the setting panels start collapsed.
void KvCtrlPanel::buildPanels()
{
    m_camList = new KvCamListPanel(this);
    connect(m_camList, &KvCamListPanel::camClicked, this, &KvCtrlPanel::onCamClicked);
    connect(m_camList, &KvCamListPanel::rightClicked, this, &KvCtrlPanel::onRightClicked);

    m_nCapture = new KvNCapturePanel(this);
    m_trigger = new KvTriggerPanel(this);
    m_trigger->hide();
    m_capture = m_nCapture;
#if defined(OSTREL_EDITION_Tovik)
    m_oemCapture = new KvOemCapturePanel_TOVIK(this);
    // The OEM panel is built without a parent; as a child of the column it is
    // not hidden, so it counts among the visible panels like the one it replaces.
    m_oemCapture->setParent(this);
    m_nCapture->hide();
    m_capture = m_oemCapture;
#endif
    m_nExp = new KvNExpPanel(this);
    m_llExp = new KvLLExpPanel(this);
    m_llExp->hide();
    m_exp = m_nExp;

    m_twb = new KvTWBPanel(this);
    m_awb = new KvAWBPanel(this);
    m_rgbwb0 = new KvRGBWBPanel(this, 0);
    m_rgbwb1 = new KvRGBWBPanel(this, 1);
    m_roiwb = new KvROIWBPanel(this);
    for (KvPanel *p : std::initializer_list<KvPanel *>{m_awb, m_rgbwb0, m_rgbwb1, m_roiwb})
        p->hide();
    m_wb = m_twb;

    m_blackLevel = new KvBlackLevelPanel(this);
    m_bb = new KvBBPanel(this);
    m_color = new KvColorPanel(this);
    m_power = new KvPowerPanel(this);
    m_frame = new KvFramePanel(this);
    m_chroma0 = new KvChromaPanel(this, false);
    m_chroma1 = new KvChromaPanel(this, true);
    m_chroma1->hide();
    m_chroma = m_chroma0;

    m_flip = new KvFlipPanel(this);
    m_sample = new KvSamplePanel(this);
    m_bitdepth = new KvBitdepthPanel(this);
    m_hist = new KvHistPanel(this);
    m_dfc = new KvDfcPanel(this);
    m_ffc = new KvFfcPanel(this);
    m_fpnc = new KvFpncPanel(this);
    m_tec = new KvTecPanel(this);
    m_heat = new KvHeatPanel(this);
    m_misc0 = new KvMiscPanel(this, false);
    m_misc1 = new KvMiscPanel(this, true);
    m_misc1->hide();
    m_misc = m_misc0;

    m_gain = new KvGainPanel(this);
    m_sharp = new KvSharpPanel(this);
    m_af = new KvAfPanel(this);
    m_bps = new KvBpsPanel(this);
    m_hbinning = new KvHBinningPanel(this);
    m_light = new KvLightPanel(this);
    // The stage panel exists only with the accessory library; it shows once the
    // stage is ready (onInitFinished).
    if (sdkBinding && sdkBinding->accessoryLibrary) {
        m_xyPanel = new KvXYPanel(this);
        connect(m_xyPanel, &KvXYPanel::btnOptionClicked, this, &KvCtrlPanel::openXYOptionDlg);
        connect(m_xyPanel, &KvXYPanel::stepMove, this, &KvCtrlPanel::moveStep);
    }
    buildInspectionPanels();

    for (KvPanel *p : std::initializer_list<KvPanel *>{
             m_exp,    m_bb,       m_blackLevel, m_wb,       m_color,     m_power,  m_frame,
             m_chroma, m_flip,     m_sample,     m_bitdepth, m_hist,      m_dfc,    m_ffc,
             m_fpnc,   m_tec,      m_heat,       m_af,       m_misc,      m_gain,   m_sharp,
             m_bps,    m_hbinning, m_light,      m_xyPanel,  m_savePanel, m_predict})
        if (p)
            p->hideGroupBox();

    m_allPanels << m_camList;
    // The inspection edition's AI and training panels join here, in that order.
    if (m_predict)
        m_allPanels << m_predict;
    if (m_savePanel)
        m_allPanels << m_savePanel;
    m_allPanels << m_nCapture << m_trigger;
    if (m_oemCapture)
        m_allPanels << m_oemCapture;
    m_allPanels << m_nExp << m_llExp << m_af << m_twb << m_awb << m_rgbwb0 << m_rgbwb1 << m_roiwb
                << m_hbinning << m_blackLevel << m_bb << m_color << m_power << m_bps << m_light
                << m_frame << m_chroma0 << m_chroma1 << m_flip << m_sample << m_bitdepth << m_hist
                << m_dfc << m_ffc << m_fpnc << m_gain << m_tec << m_heat << m_sharp << m_misc0
                << m_misc1;
    if (m_xyPanel)
        m_allPanels << m_xyPanel;

    readPanelStatus(true);
    if (m_xyPanel && !m_host->isStageConnected())
        m_xyPanel->hide();
    indexPanelCaptions();
    m_panels.clear();
    for (KvPanel *p : qAsConst(m_allPanels))
        if (!p->isHidden())
            m_panels << p;
}

void KvCtrlPanel::buildScrollArea()
{
    auto *scroll = new QScrollArea(this);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    scroll->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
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
    // The widest panel (a title bar is 300 pixels and its fold button) and the
    // vertical scroll bar beside it fit in the column: otherwise, once the panels
    // grow taller than the dock, the scroll bar covers their value labels.
    scroll->setMinimumWidth(
        std::max(dpiScale(320), inner->minimumSizeHint().width() +
                                    scroll->verticalScrollBar()->sizeHint().width() +
                                    2 * scroll->frameWidth()));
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

// The visible list from the panels a camera shows: user-hidden ones are hidden.
void KvCtrlPanel::rebuildVisibleList()
{
    m_panels.clear();
    for (KvPanel *p : qAsConst(m_allPanels)) {
        if (p->isHidden())
            continue;
        if (p->isUserHidden())
            p->hide();
        else
            m_panels << p;
    }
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
        PanelGroup &group = m_groups[element.caption];
        group.caption = element.caption;
        group.flags = (group.flags & 1) | (element.flags & 4) | (group.flags & 2);
        for (int i : qAsConst(group.panels))
            if (KvPanel *p = m_allPanels.value(i))
                p->setUserHidden((element.flags & 4) != 0);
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

// --- Panel status -----------------------------------------------------------------

namespace {

struct StatusKey
{
    const char *key;
    int64_t fallback;
};

// The keys of the "PanelStatus" group in the order of statusPanels(), with their
// defaults.
constexpr StatusKey statusKeys[] = {
    {"PanelCamList", 0},    {"PanelCapture", 0}, {"PanelExposure", 1},    {"PanelBb", 1},
    {"PanelBlacklevel", 1}, {"PanelWb", 1},      {"PanelColor", 1},       {"PanelChroma", 1},
    {"PanelFrameSpeed", 1}, {"PanelFlip", 1},    {"PanelPower", 1},       {"PanelSample", 1},
    {"PanelBitdepth", 1},   {"PanelHist", 1},    {"PanelDfc", 1},         {"PanelFfc", 1},
    {"PanelFpnc", 1},       {"PanelMisc", 1},    {"PanelTec", 1},         {"PanelHeat", 1},
    {"PanelGain", 1},       {"PanelSharp", 1},   {"PanelAf", 1},          {"PanelBps", 1},
    {"PanelHBinning", 1},   {"PanelLight", 1},   {"PanelSaveCastrel", 1}, {"PanelPredict", 1},
    {"PanelXYControl", 1},
};
static_assert(sizeof(statusKeys) / sizeof(statusKeys[0]) == KvCtrlPanel::StatusKeyCount,
              "one key per status panel");

} // namespace

// The panel of each status key: the current variants for capture, exposure, white
// balance, chroma and misc; null for panels that are not built, which are skipped.
std::array<KvPanel *, KvCtrlPanel::StatusKeyCount> KvCtrlPanel::statusPanels() const
{
    return {m_camList,  m_capture, m_exp,       m_bb,      m_blackLevel, m_wb,    m_color, m_chroma,
            m_frame,    m_flip,    m_power,     m_sample,  m_bitdepth,   m_hist,  m_dfc,   m_ffc,
            m_fpnc,     m_misc,    m_tec,       m_heat,    m_gain,       m_sharp, m_af,    m_bps,
            m_hbinning, m_light,   m_savePanel, m_predict, m_xyPanel};
}

void KvCtrlPanel::readPanelStatus(bool applyVisibility)
{
    const auto panels = statusPanels();
    for (int i = 0; i < StatusKeyCount; ++i) {
        KvPanel *p = panels[size_t(i)];
        if (!p)
            continue;
        const int64_t bits =
            readSetting(panelStatusGroup, statusKeys[i].key, statusKeys[i].fallback, 0, 7);
        if (((bits & 1) != 0) != p->hideStatus())
            p->hideGroupBox();
        if (applyVisibility)
            p->setVisible((bits & 6) == 0);
        p->setUserHidden((bits & 4) != 0);
    }
}

// One store for all keys: it is written to disk once, not once a key.
void KvCtrlPanel::writePanelStatus() const
{
    QSettings store;
    store.beginGroup(QLatin1String(panelStatusGroup));
    const auto panels = statusPanels();
    for (int i = 0; i < StatusKeyCount; ++i)
        if (KvPanel *p = panels[size_t(i)])
            store.setValue(QLatin1String(statusKeys[i].key),
                           qlonglong((p->isHidden() ? 2 : 0) | (p->isUserHidden() ? 4 : 0) |
                                     (p->hideStatus() ? 1 : 0)));
    store.endGroup();
}

// --- Enable state -------------------------------------------------------------------

// Without a camera only the camera list is usable; the correction panels follow the
// capture mode.
void KvCtrlPanel::enablePanels(bool on)
{
    m_capture->setItemEnabled(0, on);
    m_capture->setItemEnabled(1, on);
    m_capture->setItemEnabled(2, on && m_camera && m_camera->resolutionCountsEqual);
    for (int item : {3, 4, 9, 6, 7, 8, 15, 16})
        m_capture->setItemEnabled(item, on);
    for (KvPanel *p :
         std::initializer_list<KvPanel *>{m_exp, m_bb, m_blackLevel, m_wb, m_color, m_power,
                                          m_frame, m_chroma, m_flip, m_sample, m_bitdepth, m_hist})
        p->setContentEnabled(on);
    const bool video = !m_capture->isTriggerMode();
    for (KvPanel *p : std::initializer_list<KvPanel *>{m_dfc, m_ffc, m_fpnc})
        p->setContentEnabled(video);
    for (KvPanel *p :
         std::initializer_list<KvPanel *>{m_tec, m_heat, m_misc, m_gain, m_sharp, m_af, m_bps,
                                          m_hbinning, m_light, m_savePanel, m_predict})
        if (p)
            p->setContentEnabled(on);
}

// --- Camera list and hot plug -----------------------------------------------------

void KvCtrlPanel::refreshCameraList(bool skipNetwork)
{
    ++m_listRebuilds;
    // Every device the enumeration gives, with its id, also where the list shows one
    // row for two cameras of one name; network cameras not enumerated again stay.
    QList<KVCamList> kept;
    if (skipNetwork)
        std::copy_if(m_enumerated.begin(), m_enumerated.end(), std::back_inserter(kept),
                     [](const KVCamList &row) { return row.kind == CameraKindNetwork; });
    m_enumerated = kept;
    QList<KvCamListPanel::RowSource> sources;
    sources << [this] {
        return enumerated(sdkBinding ? kelvoCameraRows(*sdkBinding, m_devices)
                                     : QList<KVCamList>());
    };
    sources << [this] {
        enumScmosCameras();
        return enumerated(scmosCameraRows(m_scmosDevices));
    };
    if (!skipNetwork)
        sources << [this] {
            return enumerated(sdkBinding ? networkCameraRows(*sdkBinding, m_netDevices)
                                         : QList<KVCamList>());
        };
    m_camList->refresh(sources);
}

QList<KVCamList> KvCtrlPanel::enumerated(const QList<KVCamList> &rows)
{
    m_enumerated += rows;
    return rows;
}

// The video-class cameras of a new enumeration; the enumerator's hot-plug signal
// is connected exactly once.
void KvCtrlPanel::enumScmosCameras()
{
    KVSCMOSCAMERAWIN *enumerator = KVSCMOSCAMERAWIN::instance();
    m_scmosDevices = enumerator->enumerateDevices();
    disconnect(enumerator, &KVSCMOSCAMERA::scmosHotPlug, this, &KvCtrlPanel::onEventHotPlug);
    connect(enumerator, &KVSCMOSCAMERA::scmosHotPlug, this, &KvCtrlPanel::onEventHotPlug);
}

void KvCtrlPanel::enumNetworkCameras()
{
    if (sdkBinding)
        networkCameraRows(*sdkBinding, m_netDevices);
    else
        m_netDevices.clear();
}

// A vanished open camera is closed with its view, so that it can be opened again
// when it comes back, and the user is told.
void KvCtrlPanel::onEventHotPlug(const QString &)
{
    refreshCameraList(false);
    if (m_camera && openCameraGone(m_enumerated, m_openItem))
        removeVanishedCamera();
}

bool KvCtrlPanel::openCameraVanished()
{
    refreshCameraList(false);
    return !isListed(m_enumerated, m_openItem);
}

// The network library's device list changed: an open network camera that is no
// longer listed is closed with its view.
void KvCtrlPanel::onEventEnum()
{
    enumNetworkCameras();
    if (m_camera && m_camera->cameraType() == CameraKindNetwork) {
        const bool listed =
            std::any_of(m_netDevices.begin(), m_netDevices.end(), [this](const NetDeviceRecord &r) {
                return std::memcmp(r.id, m_netOpenRecord.id, sizeof(r.id)) == 0;
            });
        if (!listed)
            removeVanishedCamera();
    }
    refreshCameraList(false);
}

void KvCtrlPanel::onNetCameraEvent(uint event, uint value)
{
    if (event == 1) {
        onEventEnum();
        return;
    }
    if (m_camera && m_camera->cameraType() == CameraKindNetwork)
        emit m_camera->eventOccurred(event, value);
}

// --- Status texts -------------------------------------------------------------------

QString KvCtrlPanel::cameraInfoText() const
{
    return m_camera ? m_camera->statusText() : QString();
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
