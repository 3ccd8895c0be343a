#pragma once

#include "app/sdkloader.h"
#include "base/appglobals.h"
#include "base/i18n.h"
#include "base/sdkbinding.h"
#include "panels/kvcamlistpanel.h"
#include "panels/kvctrlpanel.h"
#include "panels/kvtriggerpanel.h"
#include "support/fakectrlpanelhost.h"
#include "support/recordingcamera.h"
#include "support/shellsetup.h"
#include "support/simkelvo.h"

#include <QCoreApplication>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <functional>
#include <memory>

// The control panel over the built simulated camera library's camera list, opening a
// RecordingCamera for a row. Call ctrlPanelTestSetUp() once per test program.
inline bool ctrlPanelTestSetUp(SdkBinding &binding, QTemporaryDir &configDir)
{
    setUpShellTest(ShellTexts::English);
    QSettings().clear();
    // Two camera-library cameras; no video-class ones.
    if (!useKelvoConfig(configDir.filePath(QStringLiteral("kelvo.ini")),
                        "[library]\nmodels = KV-P130, KV-M400C\n"))
        return false;
    qputenv("OSTREL_SIM_VIDEO", "off");
    return bindSdkLibraries(&binding, QStringLiteral(OSTREL_BIN_DIR));
}

// A parameter block in which every entry is valid, with ranges and values that differ
// from one another (so a swapped entry shows).
inline CameraParamBlock fullParamBlock()
{
    CameraParamBlock b;
    auto set = [&b](int index, int64_t value, int64_t min, int64_t max) {
        b[index] = CameraParamEntry{value, min, max, true};
    };
    for (int i = 0; i < CameraParamCount; ++i)
        set(i, 0, 0, 1);
    set(ParamResPre, 0, 0, 2);
    set(ParamResSnap, 0, 0, 2);
    set(ParamExpTgt, 120, 16, 235);
    set(ParamExpTime, 20000, 100, 2000000);
    set(ParamExpGain, 150, 100, 500);
    set(ParamWbTemp, 6003, 2500, 12000);
    set(ParamWbTint, 1100, 300, 2000);
    set(ParamBlackLevel, 3, 0, 31);
    set(ParamWbR, 11, -255, 255);
    set(ParamWbG, 12, -255, 255);
    set(ParamWbB, 13, -255, 255);
    set(ParamSharpness, 40, 0, 100);
    set(ParamDenoise, 6, 0, 10);
    set(ParamSaturation, 130, 0, 255);
    set(ParamGamma, 110, 20, 180);
    set(ParamContrast, 7, -100, 100);
    set(ParamHue, -9, -180, 180);
    set(ParamBrightness, 5, -64, 64);
    set(ParamHz, 2, 0, 2); // DC: exposure times are not rounded
    set(ParamBitDepth, 0, 0, 12);
    set(ParamFrameRate, 2, 0, 3);
    set(ParamTecTemp, -100, -500, 300);
    set(ParamFanSpeed, 1, 0, 3);
    set(ParamHeat, 2, 0, 5);
    set(ParamTrigger, 20000, 10, 5000000);
    set(ParamTriggerNum, 3, 1, 100);
    set(ParamTriggerIO, 0x180000, 0, 0x180000);
    set(ParamAfPosition, 50, 0, 100);
    set(ParamAfAbsolutePosition, 0, 0, 1000);
    set(ParamZoom, 15, 10, 50);
    set(ParamLightSource, 4, 0, 10);
    set(ParamPreciseFramerate, 150, 10, 300);
    set(ParamBandWidth, 90, 0, 100);
    set(ParamBps, 1000, 500, 8000);
    set(ParamBlackBalanceR, 7, 0, 255);
    set(ParamBlackBalanceG, 5, 0, 255);
    set(ParamBlackBalanceB, 3, 0, 255);
    b[ParamPixelFormat].valid = false;
    return b;
}

// The trigger capture panel when it is the current capture panel (a camera of the
// camera library with trigger support); null in the OEM edition, whose capture panel
// every such camera gets.
inline KvTriggerPanel *currentTriggerPanel(KvCtrlPanel &panel)
{
    return panel.capturePanel() == panel.triggerPanel() ? panel.triggerPanel() : nullptr;
}

// The capture panel a camera of the camera library with trigger support gets.
inline KvCapturePanel *triggerCameraCapturePanel(KvCtrlPanel &panel)
{
    return panel.hasOemCapturePanel() ? panel.oemCapturePanel() : panel.triggerPanel();
}

// One control panel with its shell; open() builds a RecordingCamera of the type and
// block given and opens it through a click on the first camera row.
struct CtrlPanelRig
{
    FakeCtrlPanelHost host;
    std::unique_ptr<KvCtrlPanel> panel;
    RecordingCamera *camera = nullptr; // owned by the panel while open
    int type = 1;
    CameraParamBlock params = fullParamBlock();
    std::function<void(RecordingCamera &)> prepare;

    CtrlPanelRig() : panel(std::make_unique<KvCtrlPanel>(&host))
    {
        host.panel = panel.get();
        panel->setCameraFactory([this](const KVCamList &) {
            camera = new RecordingCamera(type);
            camera->currentParams = params;
            camera->defaultParams = params;
            camera->resolutions = {{640, 480}, {320, 240}, {160, 120}};
            camera->binningValues = QStringList{QStringLiteral("1x1"), QStringLiteral("2x2")};
            camera->binningMethods = QStringList{QStringLiteral("Average"), QStringLiteral("Add")};
            if (prepare)
                prepare(*camera);
            return camera;
        });
    }
    ~CtrlPanelRig() { panel.reset(); }

    // Closes the camera as its view's tab would, drops the views and what the shell
    // recorded, and opens a new camera on the same panel.
    bool reopen()
    {
        panel->onViewClosed(ViewVideo);
        while (host.tabs->count() > 0) {
            QWidget *w = host.tabs->widget(0);
            host.tabs->removeTab(0);
            delete w;
        }
        host.asked = FakeCtrlPanelHost::Records();
        return open();
    }

    bool open()
    {
        const QList<KVCamList> rows = panel->cameraList()->cameraItems();
        if (rows.isEmpty() || rows.first().kind == CameraKindNone)
            return false;
        panel->onCamClicked(rows.first());
        return panel->camera() != nullptr;
    }
};

// What a test program of the control panel holds from its start to its end: the
// program set up over the simulated library, and one control panel its tests share
// (each opens a new camera on it).
class SharedCtrlPanel
{
public:
    bool setUp()
    {
        if (!ctrlPanelTestSetUp(binding, configDir))
            return false;
        rig = std::make_unique<CtrlPanelRig>();
        return true;
    }
    void tearDown()
    {
        rig.reset();
        tearDownShellTest();
    }
    CtrlPanelRig &operator*() { return *rig; }
    CtrlPanelRig *operator->() { return rig.get(); }

private:
    SdkBinding binding;
    QTemporaryDir configDir;
    std::unique_ptr<CtrlPanelRig> rig;
};
