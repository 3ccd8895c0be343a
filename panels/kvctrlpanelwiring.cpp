// The connections between the open camera, the current panel variants and the
// control panel: made by connectCamera once the variants are chosen, removed by
// disconnectCamera before the camera goes. Every one is compile-checked and of the
// automatic type, so a camera signal emitted on another thread arrives queued.
#include "panels/kvctrlpanel.h"

#include "camera/kvcamera.h"
#include "panels/kvafpanel.h"
#include "panels/kvbbpanel.h"
#include "panels/kvbitdepthpanel.h"
#include "panels/kvblacklevelpanel.h"
#include "panels/kvbpspanel.h"
#include "panels/kvcapturepanel.h"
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
#include "panels/kvpowerpanel.h"
#include "panels/kvsamplepanel.h"
#include "panels/kvsharppanel.h"
#include "panels/kvtecpanel.h"
#include "panels/kvwbpanel.h"

// The connections in their fixed order: the camera's reports (1 to 20), the capture
// panel (21 to 46), the exposure panel (47 to 59), the colour panels (60 to 84), the
// device panels (85 to 136) and the control panel's own requests (137, 138). The
// inspection edition's training and AI panels add theirs (139 to 145).
void KvCtrlPanel::connectCamera()
{
    // Running it again for the same camera (after a project was loaded) leaves each
    // connection once, made from the variants current now.
    disconnectCamera();
    // The pointer is read once, so every link below uses the same camera. A later change of
    // m_camera moves none of them until this method runs again.
    KvCamera *cam = m_camera;
    // With no camera open the method ends with the old links removed and no new ones made. That
    // includes the links that run only from a variant to the control panel, such as
    // captureModeChanged to onCaptureModeChanged, so those slots are not reached through this
    // wiring either.
    if (!cam)
        return;
    // Makes one connection and keeps its handle in m_cameraLinks, the list disconnectCamera walks.
    // A link added here with a bare connect would not be in that list: it would outlive the
    // disconnect, and the next run would add a second one, so its slot would run twice per signal.
    auto link = [this](auto *sender, auto signal, auto *receiver, auto slot) {
        m_cameraLinks << connect(sender, signal, receiver, slot);
    };

    // 1-20: the camera to the control panel and the shell.
    link(cam, &KvCamera::saveDone, this, &KvCtrlPanel::saveDone);
    link(cam, &KvCamera::preciseFramerate, this, &KvCtrlPanel::UpdateFrameRange);
    link(cam, &KvCamera::setPixelFormatName, this, &KvCtrlPanel::UpdatePixelFormatList);
    link(cam, &KvCamera::setPrePixelFormat, this, &KvCtrlPanel::OnsetPrePixelFormat);
    // One bit depth report feeds three slots. Qt calls slots in the order they were connected, so
    // the black balance range and the black level range are updated before the format content;
    // moving these lines changes that order.
    link(cam, &KvCamera::getBitdepth, this, &KvCtrlPanel::UpdateBlackBalanceRange);
    link(cam, &KvCamera::getBitdepth, this, &KvCtrlPanel::UpdateBlackLevelRange);
    link(cam, &KvCamera::getBitdepth, this, &KvCtrlPanel::UpdateFormatContent);
    link(cam, &KvCamera::imageCaptured, this, &KvCtrlPanel::onImageCaptured);
    link(cam, &KvCamera::imageAutoCaptured, this, &KvCtrlPanel::onImageAutoCaptured);
    link(cam, &KvCamera::sendEvent, this, &KvCtrlPanel::handleEvent);
    link(cam, &KvCamera::startedRecVideo, this, &KvCtrlPanel::onStartedRecVideo);
    link(cam, &KvCamera::stopedRecVideo, this, &KvCtrlPanel::onStopedRecVideo);
    link(cam, &KvCamera::recordingFinishing, this, &KvCtrlPanel::onRecordingFinishing);
    link(cam, &KvCamera::auxRectChanged, this, &KvCtrlPanel::onAuxRectChanged);
    // The shell's trigger road; the panel is the context, so it ends with the panel.
    KvCtrlPanelHost *host = m_host;
    // The lambda copies the m_host pointer as it is now, so a host set later is used only after
    // the next connectCamera. Passing this as the context also makes the lambda run in the panel's
    // thread. When the call is queued, Qt copies the image, so the reference stays valid until the
    // lambda returns.
    link(cam, &KvCamera::multiTriggerd, this,
         [host](const QImage &image) { host->onMultiTrigger(image); });
    // The reports of the three corrections all end at the control panel, although their capture
    // buttons take different routes further down: the DFC button goes to the control panel, the
    // FFC and FPNC buttons straight to the camera.
    link(cam, &KvCamera::dfcCaptureCallback, this, &KvCtrlPanel::onDfcCaptureCallback);
    link(cam, &KvCamera::ffcCapture, this, &KvCtrlPanel::onFfcCapture);
    link(cam, &KvCamera::fpncCapture, this, &KvCtrlPanel::onFpncCapture);
    link(cam, &KvCamera::setBbVal, this, &KvCtrlPanel::onSetBlackBalanceValue);
    link(cam, &KvCamera::histLevelChanged, this, &KvCtrlPanel::onLevelChanged);
    link(cam, &KvCamera::afFeedback, this, &KvCtrlPanel::onafFeedback);

    // 21-46: the current capture panel.
    KvCapturePanel *cap = m_capture;
    // The capture mode has two receivers. This link comes before the one to the camera's
    // onCaptureModeChanged below, so with direct delivery the control panel handles the new mode
    // first.
    link(cap, &KvCapturePanel::captureModeChanged, this, &KvCtrlPanel::onCaptureModeChanged);
    link(cap, &KvCapturePanel::curPrevResIndexChanged, cam, &KvCamera::onCurPreviewResIndexChanged);
    link(cap, &KvCapturePanel::curSnapResIndexChanged, cam, &KvCamera::onCurSnapResIndexChanged);
    link(cap, &KvCapturePanel::curFormatIndexChanged, cam, &KvCamera::onCurFormatIndexChanged);
    link(cap, &KvCapturePanel::clickedBtnRecord, cam, &KvCamera::onRecordVideoClicked);
    link(cap, &KvCapturePanel::clickedBtnCapture, cam, &KvCamera::onCaptureImageClicked);
    link(cap, &KvCapturePanel::sliderPressed, cam, &KvCamera::onSliderPressed);
    link(cap, &KvCapturePanel::sliderReleased, cam, &KvCamera::onSliderReleased);
    // Auto exposure also has two receivers, but here the camera is linked first and the control
    // panel second. The exposure panel's stateAEChanged keeps the same order with the same two
    // slots, so both variants behave alike.
    link(cap, &KvCapturePanel::aexpStateChanged, cam, &KvCamera::onAutoExpStateChanged);
    link(cap, &KvCapturePanel::expPanelHideStatusChanged, cam, &KvCamera::onPanelHideStatusChanged);
    link(cap, &KvCapturePanel::aexpStateChanged, this, &KvCtrlPanel::onAutoExpStateChanged);
    link(cap, &KvCapturePanel::expTgtValueChanged, cam, &KvCamera::onExpTgtValueChanged);
    // Exposure time changes, slider releases and typed values go to the control panel and not
    // straight to the camera, unlike the exposure target and gain. A direct link to the camera
    // would bypass the control panel's slots.
    link(cap, &KvCapturePanel::expTimeValueChanged, this, &KvCtrlPanel::onSliderExpTimeChanged);
    link(cap, &KvCapturePanel::expTimeSliderReleased, this, &KvCtrlPanel::onSliderExpTimeReleased);
    link(cap, &KvCapturePanel::expGainValueChanged, cam, &KvCamera::onExpGainValueChanged);
    link(cap, &KvCapturePanel::captureModeChanged, cam, &KvCamera::onCaptureModeChanged);
    link(cap, &KvCapturePanel::triggerTimeChange, cam, &KvCamera::onTriggerTimeChanged);
    link(cap, &KvCapturePanel::triggerSourceChange, cam, &KvCamera::onTriggerSourceChanged);
    link(cap, &KvCapturePanel::triggerNumberChange, cam, &KvCamera::onTriggerNumberChanged);
    link(cap, &KvCapturePanel::trigger, this, &KvCtrlPanel::onTrigger);
    link(cap, &KvCapturePanel::btnOptionClicked, this, &KvCtrlPanel::openTriggerOptionDlg);
    link(cap, &KvCapturePanel::valueExpTimeEdit, this, &KvCtrlPanel::onValueExpTimeEdit);
    // Focus and light can also be set from panels of their own. Light shares the slot
    // onLightValueChanged with the light panel, while focus has its own slot here, apart from the
    // onAfPositionChanged that the focus panel uses.
    link(cap, &KvCapturePanel::focusValueChanged, cam, &KvCamera::onFocusValueChanged);
    link(cap, &KvCapturePanel::lightValueChanged, cam, &KvCamera::onLightValueChanged);
    link(cap, &KvCapturePanel::startCapture, this, &KvCtrlPanel::onStartCapture);
    link(cap, &KvCapturePanel::showWatermark, this, &KvCtrlPanel::onShowWatermark);

    // 47-59: the current exposure panel.
    KvExpPanel *exp = m_exp;
    // The same press and release pair comes from the capture, exposure, focus, bit rate and light
    // panels and ends in the same two camera slots. The pair must stay together: without the
    // release link the camera would hear that a drag began but not that it ended.
    link(exp, &KvExpPanel::sliderPressed, cam, &KvCamera::onSliderPressed);
    link(exp, &KvExpPanel::sliderReleased, cam, &KvCamera::onSliderReleased);
    link(exp, &KvExpPanel::stateAEChanged, cam, &KvCamera::onAutoExpStateChanged);
    link(exp, &KvExpPanel::stateAEChanged, this, &KvCtrlPanel::onAutoExpStateChanged);
    link(exp, &KvExpPanel::stateLLCChanged, cam, &KvCamera::onLowLightCompStateChanged);
    // A click on the exposure default reaches the camera first and the control panel second, so
    // with direct delivery the camera's slot has returned when the control panel's onExpDftClicked
    // starts.
    link(exp, &KvExpPanel::clickedExpDft, cam, &KvCamera::onExpDftClicked);
    link(exp, &KvExpPanel::clickedExpDft, this, &KvCtrlPanel::onExpDftClicked);
    link(exp, &KvExpPanel::valueAETgtChanged, cam, &KvCamera::onExpTgtValueChanged);
    link(exp, &KvExpPanel::valueExpTimeChanged, this, &KvCtrlPanel::onSliderExpTimeChanged);
    link(exp, &KvExpPanel::expTimeSliderReleased, this, &KvCtrlPanel::onSliderExpTimeReleased);
    link(exp, &KvExpPanel::valueExpGainChanged, cam, &KvCamera::onExpGainValueChanged);
    link(exp, &KvExpPanel::expPanelHideStatusChanged, cam, &KvCamera::onPanelHideStatusChanged);
    link(exp, &KvExpPanel::valueExpTimeEdit, this, &KvCtrlPanel::onValueExpTimeEdit);

    // 60-68: black balance and black level.
    link(m_bb, &KvBBPanel::clickedBB, cam, &KvCamera::onBBClicked);
    // The black balance default goes to the control panel alone, whereas the white balance,
    // colour, histogram, misc, sharpening and bit rate defaults below go straight to the camera.
    link(m_bb, &KvBBPanel::clickedBBDft, this, &KvCtrlPanel::onDefBlackBalance);
    link(m_bb, &KvBBPanel::valueBBRedChanged, cam, &KvCamera::onBBRedValueChanged);
    link(m_bb, &KvBBPanel::valueBBGreenChanged, cam, &KvCamera::onBBGreenValueChanged);
    link(m_bb, &KvBBPanel::valueBBBlueChanged, cam, &KvCamera::onBBBlueValueChanged);
    link(m_bb, &KvBBPanel::valueBBGrayChanged, cam, &KvCamera::onBBGrayValueChanged);
    link(m_bb, &KvBBPanel::bbPanelHideStatusChanged, cam, &KvCamera::onPanelHideStatusChanged);
    // The black level slider drives two slots of the same name in different classes, the camera's
    // before the control panel's.
    link(m_blackLevel, &KvBlackLevelPanel::sliderValChanged, cam,
         &KvCamera::onBlackBlanceValueChanged);
    link(m_blackLevel, &KvBlackLevelPanel::sliderValChanged, this,
         &KvCtrlPanel::onBlackBlanceValueChanged);

    // 69-78: the current white-balance panel.
    KvWBPanel *wb = m_wb;
    link(wb, &KvWBPanel::stateAutoWBChanged, cam, &KvCamera::onAWBStateChanged);
    link(wb, &KvWBPanel::clickedWB, cam, &KvCamera::onWBClicked);
    link(wb, &KvWBPanel::clickedWBDft, cam, &KvCamera::onWBDftClicked);
    link(wb, &KvWBPanel::valueWBTempChanged, cam, &KvCamera::onWBTempValueChanged);
    link(wb, &KvWBPanel::valueWBTintChanged, cam, &KvCamera::onWBTintValueChanged);
    link(wb, &KvWBPanel::valueWBRChanged, cam, &KvCamera::onWBRValueChanged);
    link(wb, &KvWBPanel::valueWBGChanged, cam, &KvCamera::onWBGValueChanged);
    link(wb, &KvWBPanel::valueWBBChanged, cam, &KvCamera::onWBBValueChanged);
    link(wb, &KvWBPanel::wbPanelHideStatusChanged, cam, &KvCamera::onPanelHideStatusChanged);
    link(wb, &KvWBPanel::wbMode, cam, &KvCamera::onWBMode);

    // 79-84: colour.
    link(m_color, &KvColorPanel::clickedColorDft, cam, &KvCamera::onColorDftClicked);
    link(m_color, &KvColorPanel::valueHueChanged, cam, &KvCamera::onHueValueChanged);
    link(m_color, &KvColorPanel::valueSatChanged, cam, &KvCamera::onSatValueChanged);
    link(m_color, &KvColorPanel::valueBriChanged, cam, &KvCamera::onBriValueChanged);
    link(m_color, &KvColorPanel::valueConChanged, cam, &KvCamera::onContrastValueChanged);
    link(m_color, &KvColorPanel::valueGamChanged, cam, &KvCamera::onGammaValueChanged);

    // 85-100: mains frequency, frame rate, chroma, sampling, bit depth, flip, histogram.
    link(m_power, &KvPowerPanel::clickedLightFrequency, cam, &KvCamera::onLightFrequencyClicked);
    // The mains frequency choice goes to the camera, but the change of exposure time step stays
    // between this panel and the control panel.
    link(m_power, &KvPowerPanel::expTimeStepChanged, this, &KvCtrlPanel::onExpTimeStepChanged);
    link(m_frame, &KvFramePanel::valueFrameSpeedChanged, cam, &KvCamera::onFrameSpeedLevelChanged);
    link(m_frame, &KvFramePanel::valueBandWidthChanged, cam, &KvCamera::onBandWidthValueChanged);
    link(m_chroma, &KvChromaPanel::clickedColorMode, cam, &KvCamera::onColorModeClicked);
    link(m_sample, &KvSamplePanel::clickedSubSample, cam, &KvCamera::onSubsampleClicked);
    link(m_bitdepth, &KvBitdepthPanel::clickedBitdepth, cam, &KvCamera::onBitdepthClicked);
    link(m_bitdepth, &KvBitdepthPanel::showPixelFormatName, cam, &KvCamera::onShowPixelFormatName);
    // Both flips are linked to the camera before either is linked to the control panel, so for
    // each click the camera's slot is called ahead of the panel's.
    link(m_flip, &KvFlipPanel::clickedHFlip, cam, &KvCamera::onHFlipClicked);
    link(m_flip, &KvFlipPanel::clickedVFlip, cam, &KvCamera::onVFlipClicked);
    link(m_flip, &KvFlipPanel::clickedHFlip, this, &KvCtrlPanel::onHFlipClicked);
    link(m_flip, &KvFlipPanel::clickedVFlip, this, &KvCtrlPanel::onVFlipClicked);
    // This is the outgoing half of the level traffic. The incoming half is histLevelChanged,
    // linked at the top to the control panel's own onLevelChanged, a different slot from the
    // camera's of that name.
    link(m_hist, &KvHistPanel::levelChanged, cam, &KvCamera::onLevelChanged);
    link(m_hist, &KvHistPanel::currentIndexChanged, cam, &KvCamera::onCurHistChanneltIndexChanged);
    link(m_hist, &KvHistPanel::clickedHisDft, cam, &KvCamera::onHistDftClicked);
    link(m_hist, &KvHistPanel::clickedHisAuto, cam, &KvCamera::onHistAutoClicked);

    // 101-108: the current misc panel.
    KvMiscPanel *misc = m_misc;
    link(misc, &KvMiscPanel::valueSharpnessChanged, cam, &KvCamera::onSharpnessValueChanged);
    link(misc, &KvMiscPanel::valueDenoiseChanged, cam, &KvCamera::onDenoiseValueChanged);
    link(misc, &KvMiscPanel::clickedMiscDefault, cam, &KvCamera::onMiscDftClicked);
    link(misc, &KvMiscPanel::enableLowNoise, cam, &KvCamera::onEnableLowNoise);
    link(misc, &KvMiscPanel::setAntiShutter, cam, &KvCamera::onSetAntiShutter);
    link(misc, &KvMiscPanel::ShutterCbbIndexChanged, cam, &KvCamera::onShutterCbbIndexChanged);
    link(misc, &KvMiscPanel::ToneMappingCbbIndexChanged, cam,
         &KvCamera::onToneMappingCbbIndexChanged);
    link(misc, &KvMiscPanel::DebayerCbbIndexChanged, cam, &KvCamera::onDebayerCbbIndexChanged);

    // 109-119: cooling, heater, histogram visibility, corrections.
    link(m_tec, &KvTecPanel::tecStatusChanged, cam, &KvCamera::onTecStatusChanged);
    link(m_tec, &KvTecPanel::tecTempChanged, cam, &KvCamera::onTecTempChanged);
    link(m_tec, &KvTecPanel::fanSpeedLevelChanged, cam, &KvCamera::onFanSpeedLevelChanged);
    link(m_heat, &KvHeatPanel::heatvalchanged, cam, &KvCamera::onHeatLevelChanged);
    // Unlike the capture, exposure, black balance, white balance and focus panels, whose hide
    // signals go to the camera's onPanelHideStatusChanged, the histogram panel reports its
    // visibility to the control panel.
    link(m_hist, &KvHistPanel::histPanelHideStatusChanged, this,
         &KvCtrlPanel::onHistPanelHideStatusChanged);
    // Capture and enabling of DFC both pass through the control panel. The FFC and FPNC links
    // below send the same two requests directly to the camera.
    link(m_dfc, &KvDfcPanel::clickedDfcCapture, this, &KvCtrlPanel::onDfcCaptureClicked);
    link(m_dfc, &KvDfcPanel::dfcStatusChanged, this, &KvCtrlPanel::onDfcEnabled);
    link(m_ffc, &KvFfcPanel::clickedFfcCapture, cam, &KvCamera::onCaptureFfc);
    link(m_ffc, &KvFfcPanel::ffcStatusChanged, cam, &KvCamera::onFfcEnabled);
    link(m_fpnc, &KvFpncPanel::clickedFpncCapture, cam, &KvCamera::onCaptureFpnc);
    link(m_fpnc, &KvFpncPanel::fpncStatusChanged, cam, &KvCamera::onFpncEnabled);

    // 120-136: conversion gain, sharpening, focus and zoom, bit rate, binning, light.
    link(m_gain, &KvGainPanel::clickedGain, cam, &KvCamera::onGainClicked);
    link(m_sharp, &KvSharpPanel::clickedSharpDft, cam, &KvCamera::onSharpDftClicked);
    link(m_sharp, &KvSharpPanel::valueSharpChanged, cam, &KvCamera::onSharpValueChanged);
    link(m_af, &KvAfPanel::clickedAfMode, cam, &KvCamera::onAfModeChanged);
    link(m_af, &KvAfPanel::valuePositionChanged, cam, &KvCamera::onAfPositionChanged);
    link(m_af, &KvAfPanel::valueZoomChanged, cam, &KvCamera::onZoomChanged);
    link(m_af, &KvAfPanel::sliderPressed, cam, &KvCamera::onSliderPressed);
    link(m_af, &KvAfPanel::sliderReleased, cam, &KvCamera::onSliderReleased);
    link(m_af, &KvAfPanel::afPanelHideStatusChanged, cam, &KvCamera::onPanelHideStatusChanged);
    link(m_bps, &KvBpsPanel::clickedBpsDft, cam, &KvCamera::onBpsDftClicked);
    link(m_bps, &KvBpsPanel::valueBpsChanged, cam, &KvCamera::onBpsValueChanged);
    link(m_bps, &KvBpsPanel::sliderPressed, cam, &KvCamera::onSliderPressed);
    link(m_bps, &KvBpsPanel::sliderReleased, cam, &KvCamera::onSliderReleased);
    link(m_hbinning, &KvHBinningPanel::curHBinningChanged, cam, &KvCamera::onHBinningChanged);
    link(m_light, &KvLightPanel::valueLightChanged, cam, &KvCamera::onLightValueChanged);
    link(m_light, &KvLightPanel::sliderPressed, cam, &KvCamera::onSliderPressed);
    link(m_light, &KvLightPanel::sliderReleased, cam, &KvCamera::onSliderReleased);

    // 137, 138: the control panel's trigger commands and stage offsets.
    link(this, &KvCtrlPanel::eventTrigger, cam, &KvCamera::onEventTrigger);
    link(this, &KvCtrlPanel::platformPosChanged, cam, &KvCamera::onPlatformPosChanged);

    // 139-145: the inspection edition's training and AI panels.
    connectInspection();
}

// Undoes the wiring through the stored handles, without touching m_camera. A second call in a row
// finds an empty list and does nothing more. It stops new signals only: a queued call already
// posted to the panel is still delivered afterwards.
void KvCtrlPanel::disconnectCamera()
{
    // Disconnecting by handle removes just that connection and leaves others between the same
    // objects alone. A handle whose sender or receiver has already been destroyed is accepted and
    // ignored. qAsConst keeps the loop from detaching the shared Qt container.
    for (const QMetaObject::Connection &link : qAsConst(m_cameraLinks))
        disconnect(link);
    // Without this the list would keep dead handles and grow at each rewiring: after three runs it
    // would hold three sets, with only the last one live.
    m_cameraLinks.clear();
    // This handle is kept outside the list, so it needs its own call. As connectCamera starts
    // here, each rewiring ends this connection too.
    disconnect(m_pixelFormatLink);
}
