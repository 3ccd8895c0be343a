// The life of one camera in the control panel: the camera of a list row, open, the
// panel variants and visibility for that camera, its values into the panels, close.
#include "panels/kvctrlpanel.h"

#include "base/i18n.h"
#include "camera/kvcamera.h"
#include "camera/kvncamera.h"
#include "camera/kvscamera.h"
#include "camera/kvucamera.h"
#include "canvas/kvvideoview.h"
#include "panels/camerarows.h"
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
#include "panels/kvpowerpanel.h"
#include "panels/kvsamplepanel.h"
#include "panels/kvsharppanel.h"
#include "panels/kvtecpanel.h"
#include "panels/kvtriggerpanel.h"
#include "panels/kvwbpanel.h"
#include "panels/panelvariants.h"
#include "panels/silentsetters.h"
#include "panels/xy/kvxypanel.h"

#include <QComboBox>
#include <QLabel>
#include <QSlider>
#include <QTimer>

namespace {

constexpr int imageFormatRgb24 = 13; // QImage::Format_RGB888

bool valid(const CameraParamBlock &p, int index)
{
    return p[index].valid;
}

// Narrows to int without looking at the valid flag, so callers for whom an absent entry matters
// must test valid() themselves.
int value(const CameraParamBlock &p, int index)
{
    return int(p[index].value);
}

} // namespace

// --- The camera of a row --------------------------------------------------------

void KvCtrlPanel::setCameraFactory(CameraFactory factory)
{
    // An empty factory is allowed: cameraFor then builds the camera with defaultCameraFor.
    m_cameraFactory = std::move(factory);
}

// The row's device record is copied into the open camera's slot of its kind first,
// so that what the panel later reads of it (the network flags, the identifiers of a
// right-clicked row) is the record the camera was built from.
KvCamera *KvCtrlPanel::cameraFor(const KVCamList &item)
{
    // A negative index becomes SIZE_MAX, so the single >= test in each case rejects it along with
    // indexes past the end. The test comes before the copy, so a refused row leaves the stored
    // record untouched.
    const size_t i = item.index < 0 ? SIZE_MAX : size_t(item.index);
    switch (item.kind) {
    case CameraKindKelvo:
        if (i >= m_devices.size())
            return nullptr;
        m_openRecord = m_devices[i];
        // A record without a model counts as having no I/O lines.
        m_ioLineCount = m_openRecord.model ? m_openRecord.model->ioLineCount : 0;
        break;
    case CameraKindNetwork:
        if (i >= m_netDevices.size())
            return nullptr;
        m_netOpenRecord = m_netDevices[i];
        break;
    case CameraKindScmos:
        if (i >= size_t(m_scmosDevices.size()))
            return nullptr;
        m_scmosOpenEntry = m_scmosDevices.at(int(i));
        break;
    default:
        return nullptr;
    }
    return m_cameraFactory ? m_cameraFactory(item) : defaultCameraFor(item);
}

// One camera class per kind, built from the record stored by cameraFor.
KvCamera *KvCtrlPanel::defaultCameraFor(const KVCamList &item)
{
    // The caller owns the new camera; onCamClicked keeps it in m_camera and closeCamera hands it
    // to deleteCamera. An unknown kind gives null, which onCamClicked treats as nothing to open.
    switch (item.kind) {
    case CameraKindKelvo:
        return new KvUCamera(m_openRecord);
    case CameraKindNetwork:
        return new KvNCamera(m_netOpenRecord);
    case CameraKindScmos:
        return new KvSCamera(m_scmosOpenEntry);
    default:
        return nullptr;
    }
}

void KvCtrlPanel::onCamClicked(const KVCamList &item)
{
    // The row of a camera stopped by its device error opens it anew: closed with
    // its tab first.
    if (m_camera && m_cameraStopped && item.kind == m_openItem.kind &&
        item.index == m_openItem.index && item.name == m_openItem.name) {
        // Closing the tab normally closes the camera through onViewClosed. When there is no view,
        // or the host knows no such tab, the camera is closed directly; either way m_camera should
        // be null for the test that follows.
        if (!m_cameraView || !m_host->closeVideoView(m_cameraView))
            closeCamera();
    }
    // One camera is open at a time: a click on another row changes nothing until the present
    // camera is closed.
    if (m_camera)
        return;
    KvCamera *camera = cameraFor(item);
    if (!camera)
        return;
    // Set before openCamera, which works on m_camera throughout. Should the opening fail,
    // closeCamera clears both the pointer and m_openItem again.
    m_camera = camera;
    m_openItem = item;
    m_openItem.id = openDeviceId(item.kind);
    openCamera();
}

QString KvCtrlPanel::openDeviceId(int kind) const
{
    // Reads the slot that cameraFor filled, not the device list, so it is meaningful only after
    // cameraFor accepted a row of that kind.
    switch (kind) {
    case CameraKindKelvo:
        return deviceText(m_openRecord.id);
    case CameraKindNetwork:
        return deviceText(m_netOpenRecord.id, NET_DEVICE_TEXT);
    case CameraKindScmos:
        return m_scmosOpenEntry.displayName;
    default:
        return QString();
    }
}

// --- Open -------------------------------------------------------------------------

void KvCtrlPanel::openCamera()
{
    // Made before the open but started only at the end, so no status tick arrives from a
    // half-opened camera. The failure path removes it through closeCamera.
    m_statusTimer = new QTimer(this);
    m_statusTimer->setInterval(1000);
    connect(m_statusTimer, &QTimer::timeout, this, &KvCtrlPanel::onShowVideoInfo);

    KvVideoView *view = m_host->newVideoView();
    KvCamera *cam = m_camera;
    // The bit depth the device reports while it opens reaches the black balance and
    // black level; connectCamera replaces these by its own.
    m_cameraLinks << connect(cam, &KvCamera::getBitdepth, this,
                             &KvCtrlPanel::UpdateBlackBalanceRange)
                  << connect(cam, &KvCamera::getBitdepth, this,
                             &KvCtrlPanel::UpdateBlackLevelRange);
    // The order matters: without a view the camera is never opened, and open() reports success as
    // 0. Only after it is the frame header read for the tab's size.
    const bool opened = view && cam->open() == 0;
    if (!opened ||
        !m_host->addViewTab(view, cam->title(), cam->frameHeader.biWidth, cam->frameHeader.biHeight,
                            m_host->currentCalibration().resolution, true, imageFormatRgb24)) {
        // The view never became a tab: it is ours to delete.
        delete view;
        // Undoes everything done so far, including the two bit depth links and the camera itself;
        // close() is called even when open() failed. The error is reported afterwards, when the
        // panel is already back in its closed state.
        closeCamera();
        reportError(ErrorOpenFailed);
        return;
    }
    // Remembered only once the view is a tab, because later closing goes through the host, which
    // finds the view by its tab.
    m_cameraView = view;
    m_host->resetAdvBar(true);
    m_host->resetOemBar(true);
    m_host->setAutoCapActionEnabled(true);
    setupCameraPanels();
    onAuxRectChanged();
    // Kept apart from m_cameraLinks because these last for the whole session. A project load runs
    // setupCameraPanels again and replaces the camera links, while the view and its links stay as
    // they are.
    m_sessionLinks << connect(view, &KvView::mousePress, cam, &KvCamera::onAfRectChanged)
                   << connect(view, &KvVideoView::auxRectChanged, cam, &KvCamera::onAuxRectChanged)
                   << connect(view, &KvVideoView::auxRectChangedFini, cam,
                              &KvCamera::onAuxRectChangedFini);
    m_statusTimer->start();
    openInspection();
}

// --- Panel variants -------------------------------------------------------------

void KvCtrlPanel::setupCameraPanels()
{
    // Call this only with an open camera: the type tolerates a null pointer, but the parameter
    // block below is read straight from m_camera.
    const int type = m_camera ? m_camera->cameraType() : 0;
    // All variants are hidden first, since the choice below only re-points the current ones and
    // the previous camera's variant would otherwise stay visible beside the new one. Some are not
    // built in every setup, hence the null test.
    for (KvPanel *p : std::initializer_list<KvPanel *>{
             m_nCapture, m_trigger, m_oemCapture, m_nExp, m_llExp, m_awb, m_twb, m_rgbwb0, m_rgbwb1,
             m_roiwb, m_bb, m_chroma0, m_chroma1, m_misc0, m_misc1})
        if (p)
            p->hide();
    // Must precede showCameraPanels, which shows panels through m_capture, m_exp, m_wb and m_misc
    // and would otherwise act on the previous camera's variants.
    chooseVariants(type);
    showCameraPanels();

    const CameraParamBlock &p = m_camera->currentParams;
    m_capture->clearResolutions();
    // Both combos take the camera's resolutions in its own order, because ParamResSnap and
    // ParamResPre are used as row numbers in them. A pair of 1920 and 1080 reads "1920 x 1080".
    for (const auto &r : qAsConst(m_camera->resolutions)) {
        const QString text = QStringLiteral("%1 x %2").arg(r.first).arg(r.second);
        m_capture->addSnapResolution(text);
        m_capture->addPreviewResolution(text);
    }
    // Emptied first: a second camera, or the same one set up again after a project
    // was loaded, must not find the formats of the one before.
    m_capture->clearFormats();
    m_capture->addFormat(QStringLiteral("RGB24"));
    // The bit depth value is also the row chosen in loadCaptureValues: 0 leaves RGB24 alone at row
    // 0, and 1 adds RGB48 and selects it at row 1.
    if (value(p, ParamBitDepth) > 0)
        m_capture->addFormat(QStringLiteral("RGB48"));
    m_capture->resetSelections();
    // Both entries are required here and again in loadDeviceValues, so a selection is only made in
    // lists that were filled.
    if (valid(p, ParamHBinningValue) && valid(p, ParamHBinningMethod)) {
        m_hbinning->clearItems();
        for (const QString &v : qAsConst(m_camera->binningValues))
            m_hbinning->addValueItem(v);
        for (const QString &m : qAsConst(m_camera->binningMethods))
            m_hbinning->addMethodItem(m);
        m_hbinning->clearSelection();
    }
    // Follows the visibility set above; the dock bar's actions are then laid out from the panels
    // now visible.
    rebuildVisibleList();
    m_host->reLayoutActions();
    enablePanels(true);
    // The camera is wired before its values are loaded because some loads depend on the answers:
    // the pixel format names come from the camera, and the mains frequency sets the exposure step
    // through the panel's report.
    connectCamera();
    loadCameraValues();
}

// Re-points the current variants by the camera's type and parameter block.
void KvCtrlPanel::chooseVariants(int type)
{
    CameraCapabilities caps;
    caps.type = type;
    caps.networkFlags = m_netOpenRecord.flags;
    caps.oemCaptureBuilt = m_oemCapture != nullptr;
    caps.hasAeRoi = m_camera && m_camera->hasAeRoi();
    const PanelVariants v = choosePanelVariants(caps, m_camera->currentParams);

    // Every pointer here may be left as it was: an "unchanged" answer keeps the variant used for
    // the previous camera.
    switch (v.capture) {
    case PanelVariants::CaptureStandard:
        m_capture = m_nCapture;
        break;
    case PanelVariants::CaptureTrigger:
        m_capture = m_trigger;
        break;
    case PanelVariants::CaptureOem:
        m_capture = m_oemCapture;
        break;
    case PanelVariants::CaptureUnchanged:
        break;
    }
    if (v.exposure != PanelVariants::ExposureUnchanged) {
        // The cast gives both branches of the conditional a common type, as the two panels are of
        // different classes.
        m_exp = v.exposure == PanelVariants::ExposureStandard ? static_cast<KvExpPanel *>(m_nExp)
                                                              : m_llExp;
        m_exp->expTimeInMs = v.exposureInMs;
    }
    // Indexed directly by the white balance value of PanelVariants, so the order of this table and
    // of that enum must change together.
    KvWBPanel *const wb[] = {nullptr, m_twb, m_awb, m_rgbwb0, m_rgbwb1, m_roiwb};
    if (v.whiteBalance != PanelVariants::WbUnchanged)
        m_wb = wb[v.whiteBalance];
    // A negative choice keeps the current chroma panel. Visibility is set after the choice so that
    // it applies to the chosen panel; setupCameraPanels has hidden both.
    if (v.chroma >= 0)
        m_chroma = v.chroma == 0 ? m_chroma0 : m_chroma1;
    m_chroma->setVisible(v.chromaShown);
    m_misc = v.misc == 0 ? m_misc0 : m_misc1;
    if (v.extras != PanelVariants::ExtrasUntouched) {
        const bool shown = v.extras == PanelVariants::ExtrasShown;
        for (KvPanel *panel :
             std::initializer_list<KvPanel *>{m_hist, m_dfc, m_ffc, m_fpnc, m_sharp})
            panel->setVisible(shown);
        // The black balance is only shown here, never hidden, because setupCameraPanels already
        // hid it. The five panels in the loop are not in that list and need their visibility set
        // both ways.
        if (shown) {
            m_bb->show();
            m_sharp->setContentEnabled(v.sharpenEnabled);
        }
    }
    // Goes with the capture variant: when that is kept, its trigger support is kept too.
    if (v.capture != PanelVariants::CaptureUnchanged)
        m_triggerSupported = v.triggerSupported;
}

// Which panels the camera shows, by the entries of its parameter block.
void KvCtrlPanel::showCameraPanels()
{
    const CameraParamBlock &p = m_camera->currentParams;
    m_camList->show();
    m_capture->show();
    // A camera with a trigger entry gets no separate exposure panel. The exposure values are still
    // loaded into both the exposure and the capture panel.
    m_exp->setVisible(!valid(p, ParamTrigger));
    m_color->show();
    m_blackLevel->setVisible(valid(p, ParamBlackLevel));
    m_wb->setVisible(m_camera->hasWhiteBalance());
    m_sample->setVisible(valid(p, ParamSampling));
    // A pixel format entry counts only when its maximum is above 1: with 1 and no bit depth entry
    // the panel stays hidden, with 2 it shows.
    m_bitdepth->setVisible(valid(p, ParamBitDepth) ||
                           (valid(p, ParamPixelFormat) && p[ParamPixelFormat].max > 1));
    m_misc->setVisible(valid(p, ParamSharpness) || valid(p, ParamDenoise));
    m_flip->setVisible(valid(p, ParamHFlip) || valid(p, ParamVFlip));
    m_power->setVisible(valid(p, ParamHz));
    m_frame->setVisible(valid(p, ParamFrameRate));
    m_tec->setVisible(valid(p, ParamTecTemp) || valid(p, ParamFanSpeed));
    m_heat->setVisible(valid(p, ParamHeat));
    m_gain->setVisible(valid(p, ParamGain));
    m_af->setVisible(valid(p, ParamAfMode));
    m_bps->setVisible(valid(p, ParamBps));
    m_hbinning->setVisible(valid(p, ParamHBinningValue));
    // The OEM capture panel has a light control of its own.
    m_light->setVisible(valid(p, ParamLightSource) && !m_oemCapture);
    // Depends on the stage and not on the camera, and is looked up only when a camera is set up.
    if (m_xyPanel)
        m_xyPanel->setVisible(m_host->isStageConnected());
    for (KvPanel *panel : std::initializer_list<KvPanel *>{m_savePanel, m_predict})
        if (panel)
            panel->setVisible(classifierBound());
}

// --- The camera's values into the panels ------------------------------------------

void KvCtrlPanel::loadCameraValues()
{
    // The groups follow the numbered load order. The exposure time is shown exactly as the camera
    // holds it; the exposure step is settled later, in loadDeviceValues.
    loadCaptureValues();
    loadExposureValues();
    loadColourValues();
    loadDeviceValues();
}

// The capture panel and the exposure panel (steps 1 to 6 of the load order).
void KvCtrlPanel::loadCaptureValues()
{
    const CameraParamBlock &p = m_camera->currentParams;
    m_capture->expTimeEditAvailable = valid(p, ParamExpTimeEdit);
    m_exp->expTimeEditable = valid(p, ParamExpTimeEdit);
    m_capture->setItemEnabled(0, true);
    m_capture->setItemEnabled(1, true);
    // These are row numbers into the combos that setupCameraPanels has just refilled, so the
    // refill must come first.
    m_capture->setPreviewResIndex(value(p, ParamResPre), false);
    m_capture->setSnapResIndex(value(p, ParamResSnap), false);
    m_capture->setFormatIndex(value(p, ParamBitDepth));
    m_capture->setCaptureMode(true);
    m_capture->setRecording(false);
    m_capture->setItemEnabled(4, true);
    m_capture->setItemEnabled(15, true);

    // The target belongs to automatic exposure: it is enabled only when the camera has the entry
    // and auto exposure is on, so a valid target with auto exposure at 0 stays disabled.
    const bool autoExp = value(p, ParamAexp) != 0;
    m_exp->enableAETarget(valid(p, ParamExpTgt) && autoExp);
    m_exp->enableExpTime(valid(p, ParamExpTime));
    m_exp->enableExpGain(valid(p, ParamExpGain));
    m_exp->enableLowLightComp(valid(p, ParamExpComp));
    m_exp->enableAutoExp(valid(p, ParamAexp));
    // Items 6 to 9 repeat the conditions for target, time, gain and auto exposure given to the
    // exposure panel above; change both places together.
    m_capture->setItemEnabled(6, valid(p, ParamExpTgt) && autoExp);
    m_capture->setItemEnabled(7, valid(p, ParamExpTime));
    m_capture->setItemEnabled(8, valid(p, ParamExpGain));
    m_capture->setItemEnabled(9, valid(p, ParamAexp));
}

// The exposure ranges and values (steps 4 to 6).
void KvCtrlPanel::loadExposureValues()
{
    const CameraParamBlock &p = m_camera->currentParams;
    const CameraParamEntry &tgt = p[ParamExpTgt];
    const CameraParamEntry &time = p[ParamExpTime];
    const CameraParamEntry &gain = p[ParamExpGain];
    // Value, minimum and maximum together set the control's range for this camera. The events that
    // come later pass zeros for the range and rely on the one set here.
    m_exp->setAETarget(int(tgt.value), int(tgt.min), int(tgt.max));

    const int limit = exposureCeiling();
    int sliderMin = 0;
    int sliderMax = 0;
    // The upper limit is exposureCeiling(), not the entry's own maximum. The camera takes the
    // range first and returns the slider's ends, so the position asked for next belongs to the
    // same scale.
    m_camera->setExpTimeRange(int(time.min), limit, &sliderMin, &sliderMax);
    const int position = m_camera->expTimeToSlider(int(time.value));
    // The slider works in positions of the camera's scale while the text shows the time itself, so
    // the two calls take different numbers.
    m_exp->setExpTime(position, sliderMin, sliderMax);
    m_exp->setExpTimeText(int(time.value));
    // Seeds the comparison made by the exposure events: if the camera starts at 10000 and reports
    // 10000 again, onExposureTimeText returns without touching the panels.
    m_lastExpTime = int(time.value);
    m_exp->setExpGain(int(gain.value), int(gain.min), int(gain.max));
    m_exp->setAutoExp(value(p, ParamAexp) != 0);
    m_exp->setLowLightComp(value(p, ParamExpComp) != 0);

    m_capture->setExpTarget(int(tgt.value), int(tgt.min), int(tgt.max));
    m_capture->setExpTimeSlider(position, sliderMin, sliderMax);
    m_capture->setExpTimeText(qulonglong(time.value));
    m_capture->setGain(int(gain.value), int(gain.min), int(gain.max));
    m_capture->setAutoExposure(value(p, ParamAexp) != 0);
    m_capture->setTriggerTime(qulonglong(p[ParamTrigger].value), int(p[ParamTrigger].max));
    m_capture->setTriggerNumber(value(p, ParamTriggerNum), valid(p, ParamTriggerNum));
    m_capture->setTriggerSources(p[ParamTriggerIO].value, valid(p, ParamTriggerIO));
    m_capture->setTriggerSource(value(p, ParamTriggerSource), valid(p, ParamTriggerSource));
    const CameraParamEntry &focus = p[ParamFocusMotor];
    m_capture->setFocusPosition(int(focus.value), int(focus.min), int(focus.max));
    const CameraParamEntry &light = p[ParamLightSource];
    m_capture->setLightValue(int(light.value), int(light.min), int(light.max));
    m_capture->setGainVisible(gain.valid);
}

// Black balance, frame rate, white balance and colour (steps 7 to 12).
void KvCtrlPanel::loadColourValues()
{
    const CameraParamBlock &p = m_camera->currentParams;
    // Decides both the rows shown here and the entries read further down, so it must be set before
    // either.
    m_bbGray = !valid(p, ParamColorBlackBalance);
    if (m_bbGray)
        m_bb->showGrayRow();
    else
        m_bb->showColorRows();

    if (valid(p, ParamPreciseFramerate)) {
        m_frame->showPreciseMode(valid(p, ParamBandWidth));
        m_frame->bandWidthSlider()->setValue(value(p, ParamBandWidth));
        m_frame->bandWidthValueLabel()->setText(QString::number(value(p, ParamBandWidth)));
        // The rate is asked from the camera and counts in tenths: the slider takes 305 as it is
        // while the label shows 30.5, and 300 shows as 30.
        const int rate = m_camera->preciseFrameRate();
        m_frame->preciseSlider()->setValue(rate);
        m_frame->frameRateValueLabel()->setText(QString::number(rate / 10.0, 'g', 6));
    } else {
        m_frame->showLevelMode();
    }

    m_wb->enableAutoWB(valid(p, ParamAwb));
    m_wb->enableWBTemp(valid(p, ParamWbTemp));
    m_wb->enableWBTint(valid(p, ParamWbTint));
    m_wb->enableWBRed(valid(p, ParamWbR));
    m_wb->enableWBGreen(valid(p, ParamWbG));
    m_wb->enableWBBlue(valid(p, ParamWbB));
    using WbSetter = void (KvWBPanel::*)(int, int, int);
    // Pairs each setter with its entry so that all five rows get value and range in the same way;
    // a mismatched pair would put one channel's range on another's slider.
    const std::pair<WbSetter, int> wbRows[] = {{&KvWBPanel::setWBTemp, ParamWbTemp},
                                               {&KvWBPanel::setWBTint, ParamWbTint},
                                               {&KvWBPanel::setWBRed, ParamWbR},
                                               {&KvWBPanel::setWBGreen, ParamWbG},
                                               {&KvWBPanel::setWBBlue, ParamWbB}};
    for (const auto &row : wbRows) {
        const CameraParamEntry &e = p[row.second];
        (m_wb->*row.first)(int(e.value), int(e.min), int(e.max));
    }
    m_wb->setAutoWB(value(p, ParamAwb));

    if (m_bbGray) {
        // A gray camera's single level is kept in the red entry.
        m_bb->setBBGrayValue(value(p, ParamBlackBalanceR));
    } else {
        m_bb->setBBRedValue(value(p, ParamBlackBalanceR));
        m_bb->setBBGreenValue(value(p, ParamBlackBalanceG));
        m_bb->setBBBlueValue(value(p, ParamBlackBalanceB));
    }

    using ColourEnable = void (KvColorPanel::*)(bool);
    using ColourSetter = void (KvColorPanel::*)(int, int, int);
    // One table drives both the enabling and the loading pass, so a further colour control needs
    // one row and cannot be enabled without also getting its values.
    const struct
    {
        ColourEnable enable;
        ColourSetter set;
        int index;
    } colourRows[] = {
        {&KvColorPanel::enableHue, &KvColorPanel::setHue, ParamHue},
        {&KvColorPanel::enableSaturation, &KvColorPanel::setSaturation, ParamSaturation},
        {&KvColorPanel::enableBrightness, &KvColorPanel::setBrightness, ParamBrightness},
        {&KvColorPanel::enableContrast, &KvColorPanel::setContrast, ParamContrast},
        {&KvColorPanel::enableGamma, &KvColorPanel::setGamma, ParamGamma},
    };
    for (const auto &row : colourRows)
        (m_color->*row.enable)(valid(p, row.index));
    for (const auto &row : colourRows) {
        const CameraParamEntry &e = p[row.index];
        (m_color->*row.set)(int(e.value), int(e.min), int(e.max));
    }

    const CameraParamEntry &rate = p[ParamFrameRate];
    m_frame->setFrameSpeed(int(rate.value), int(rate.min), int(rate.max));
    // The chroma panel takes a yes or no, true for value 0, while the histogram below gets the
    // mode number itself: a value of 1 gives false here and 1 there.
    m_chroma->setColorMode(value(p, ParamColor) == 0);
    // Mode 2 (negative) only where the camera's colour modes reach it.
    m_chroma->setNegativeAvailable(p[ParamColor].max >= 2);
    m_hist->setColorMode(value(p, ParamColor));
    m_sample->setSampling(value(p, ParamSampling), true);
}

// Bit depth, mains frequency, flip, cooling, misc, gain, focus, bit rate, light and
// binning (steps 13 to 20).
void KvCtrlPanel::loadDeviceValues()
{
    const CameraParamBlock &p = m_camera->currentParams;
    if (valid(p, ParamPixelFormat)) {
        // The camera answers with its format names and its current one (connections
        // 3 and 4).
        m_bitdepth->showPixelFormats();
        // The stored format value is not a row number; the camera translates it into the row of
        // its own list.
        setComboIndex(m_bitdepth->pixelFormatCombo(),
                      m_camera->pixelFormatIndex(value(p, ParamPixelFormat)), false);
    }
    if (valid(p, ParamBitDepth)) {
        m_bitdepth->setBitdepth(int(p[ParamBitDepth].max), value(p, ParamBitDepth), true);
        m_bitdepth->showBitdepthRadios();
    }
    // The mains frequency sets the exposure step through the panel's report. A camera
    // without one keeps its exposure times as they are (the panel's first choice
    // would round them to 60 Hz steps).
    if (valid(p, ParamHz))
        m_power->setLightFrequency(value(p, ParamHz), true);
    else
        m_expStep = 1;

    m_flip->setVFlipEnabled(valid(p, ParamVFlip));
    m_flip->setHFlipEnabled(valid(p, ParamHFlip));
    m_flip->setVFlip(value(p, ParamVFlip) != 0);
    m_flip->setHFlip(value(p, ParamHFlip) != 0);

    m_tec->setTecAvailable(valid(p, ParamTecOn));
    m_tec->setFanEnabled(valid(p, ParamFanSpeed));
    const CameraParamEntry &tecTemp = p[ParamTecTemp];
    m_tec->setTargetTemperature(int(tecTemp.value), int(tecTemp.min), int(tecTemp.max));
    // The fan gets the camera's range before a cooler that is on drives it to its
    // maximum: the maximum of the range before may lie beyond this camera's.
    const CameraParamEntry &fan = p[ParamFanSpeed];
    setSliderRangeSilently(m_tec->fanSlider(), int(fan.min), int(fan.max));
    m_tec->setTecOn(value(p, ParamTecOn) != 0);
    // Comes after setTecOn, which may have driven the fan to its maximum, so that the control ends
    // on the speed the camera reported.
    m_tec->setFanSpeed(int(fan.value), int(fan.min), int(fan.max));
    const CameraParamEntry &heat = p[ParamHeat];
    m_heat->setHeatLevel(int(heat.value), int(heat.min), int(heat.max));

    m_misc->setSharpnessEnabled(valid(p, ParamSharpness));
    m_misc->setDenoiseEnabled(valid(p, ParamDenoise));
    m_misc->setLowNoiseEnabled(valid(p, ParamLowNoise));
    m_misc->setDebayerEnabled(valid(p, ParamDebayer));
    // A camera without the entry shows choice 0 and not whatever value the absent entry holds;
    // tone mapping below is treated alike.
    m_misc->setDebayer(valid(p, ParamDebayer) ? value(p, ParamDebayer) : 0, true);
    m_misc->setToneMappingEnabled(valid(p, ParamToneMapping));
    m_misc->setToneMapping(valid(p, ParamToneMapping) ? value(p, ParamToneMapping) : 0, true);
    m_misc->clearShutterItems();
    // The first valid entry decides: global reset offers two shutter kinds, either of the other
    // two entries offers a single one, and with none of them the list stays empty.
    if (valid(p, ParamGlobalReset)) {
        m_misc->addShutterItem(i18nText("ids_rosh"));
        m_misc->addShutterItem(i18nText("ids_globalrs"));
    } else if (valid(p, ParamModelPairA)) {
        m_misc->addShutterItem(i18nText("ids_glsh"));
    } else if (valid(p, ParamModelPairB)) {
        m_misc->addShutterItem(i18nText("ids_rosh"));
    }
    m_misc->setAntiShutterEnabled(valid(p, ParamAntiShutter));
    const CameraParamEntry &sharp = p[ParamSharpness];
    m_misc->setSharpness(int(sharp.value), int(sharp.min), int(sharp.max));
    const CameraParamEntry &denoise = p[ParamDenoise];
    m_misc->setDenoise(int(denoise.value), int(denoise.min), int(denoise.max));

    if (valid(p, ParamGain)) {
        // Variant B is tested first and wins if both flags are set: B gives 1, A alone gives 2,
        // neither gives 0.
        const int variant = valid(p, ParamGainVariantB) ? 1 : valid(p, ParamGainVariantA) ? 2 : 0;
        m_gain->setGain(variant, value(p, ParamGain), true);
    }
    if (valid(p, ParamAfMode)) {
        m_af->setAfMode(value(p, ParamAfMode));
        const CameraParamEntry &pos = p[ParamAfPosition];
        const CameraParamEntry &abs = p[ParamAfAbsolutePosition];
        // The absolute position entry contributes only its limits; the position shown is that of
        // the first entry.
        m_af->setFocusPosition(int(pos.value), int(pos.min), int(pos.max), int(abs.min),
                               int(abs.max));
    }
    const CameraParamEntry &zoom = p[ParamZoom];
    m_af->setZoom(int(zoom.value), int(zoom.min), int(zoom.max));
    if (valid(p, ParamBps)) {
        const CameraParamEntry &bps = p[ParamBps];
        m_bps->setBitRate(int(bps.value), int(bps.min), int(bps.max));
    }
    if (valid(p, ParamLightSource)) {
        // Loaded even where showCameraPanels hides this panel in favour of the OEM capture panel,
        // which received the same entry in loadExposureValues.
        const CameraParamEntry &light = p[ParamLightSource];
        m_light->setLightLevel(int(light.value), int(light.min), int(light.max));
    }
    if (valid(p, ParamHBinningValue) && valid(p, ParamHBinningMethod))
        m_hbinning->setHBinning(value(p, ParamHBinningValue), value(p, ParamHBinningMethod));
}

// --- Close ------------------------------------------------------------------------

void KvCtrlPanel::closeCamera()
{
    // While the camera is still wired, so that it stops its trigger too.
    m_capture->stopTrigger();
    // While the panel itself is being destroyed the host is no longer called.
    if (!m_destroying) {
        m_host->resetAdvBar(false);
        m_host->resetOemBar(false);
        m_host->setAutoCapActionEnabled(false);
    }
    // Deleting a null timer is harmless, and clearing the pointer lets closeCamera run again or
    // without an open camera.
    delete m_statusTimer;
    m_statusTimer = nullptr;
    // Taken out first: whatever close() reports cannot reach this camera again.
    if (KvCamera *cam = m_camera) {
        // From here on the local pointer is the only way to the camera: a nested closeCamera finds
        // m_camera null and does not close or delete it a second time.
        m_camera = nullptr;
        cam->close();
        // Needs the camera's title, so it must run before the camera is deleted.
        closeInspection(cam);
        // All links go before the deletion, because a camera deleted later still lives for a while
        // and must not reach the panel or receive the view's signals.
        disconnectCamera();
        for (const QMetaObject::Connection &link : qAsConst(m_sessionLinks))
            disconnect(link);
        m_sessionLinks.clear();
        deleteCamera(cam);
    }
    m_cameraView = nullptr;
    m_cameraStopped = false;
    // Forgets the last time shown, so that the next camera's first report is not dropped for
    // matching this one's.
    m_lastExpTime = -1;
    m_openItem = KVCamList();
    enablePanels(false);
}

// Inside one of the camera's own emissions the camera is deleted once it returned.
void KvCtrlPanel::deleteCamera(KvCamera *camera)
{
    // handleEvent raises m_eventDepth while it runs an effect. Deleting the camera then would
    // return into a destroyed object, so the deletion is left to the event loop.
    if (m_eventDepth > 0)
        camera->deleteLater();
    else
        delete camera;
}

KvVideoView *KvCtrlPanel::cameraView() const
{
    return m_cameraView.data();
}

// Receives the close report of a view, whether the user or the host closed it. For a live view
// this is the usual way to closeCamera.
void KvCtrlPanel::onViewClosed(int type)
{
    if (type == ViewVideo) {
        // The stale tab of a closed camera: a camera opened since stays open.
        if (m_closingStaleView && m_camera)
            return;
        closeCamera();
        // Done here and not in closeCamera, so the resolution lists are emptied when the live view
        // goes, while a camera closed in another way leaves them until the next setup.
        m_capture->clearResolutions();
    } else if (type == ViewProcess) {
        // Closing a process view leaves the camera alone; the bar is merely set again by whether
        // one is open.
        m_host->resetAdvBar(m_camera != nullptr);
    }
}
