#include "panels/kvctrlpanel.h"

#include "app/appglobals.h"
#include "app/sdkbinding.h"
#include "camera/kvcamera.h"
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

#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

KvCtrlPanel::KvCtrlPanel(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ctrlPanel"));
    buildPanels();
    buildScrollArea();
    enablePanels(false);

    // eventHotPlug may come from a library thread: the rebuild runs queued on the
    // panel's own thread.
    connect(this, &KvCtrlPanel::eventHotPlug, this, &KvCtrlPanel::onEventHotPlug,
            Qt::QueuedConnection);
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
    for (KvPanel *p : qAsConst(m_allPanels)) {
        if (p != m_camList)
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
